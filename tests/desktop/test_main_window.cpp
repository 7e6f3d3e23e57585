// The window's menu and keys: every entry and what it does, the greyed and
// checked ones, the program's keys, activation, and the window's own
// events.
#include <functional>
#include <set>

#include "desktop/recent_games.h"
#include "desktop/title.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// Posts host events to a headless window and checks what they leave in the run state, the log and
// the shown menu. The tables pair menu identifiers with their expected results. The behaviour
// tests walk them row by row, and the coverage test merges their identifiers, so a new row serves
// both. Some entries only fill state.pendingCommand, which a later step carries out, while window
// sizes and dialogs have taken effect once choose returns. Check marks are read after a present,
// since that is what refreshes them.
class MainWindow : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    openWindow();
    activate();
  }
};

// Eight entries: the six dump kinds, whose identifiers must stay consecutive from IDM_DUMP_RAM,
// and the two state entries. The "Dump" heading is greyed too but is not listed here, because the
// coverage test counts only MENU_ITEM rows.
const std::set<int32_t> GREYED_IDENTIFIERS = {IDM_DUMP_RAM,     IDM_DUMP_RAM + 1, IDM_DUMP_RAM + 2,
                                              IDM_DUMP_RAM + 3, IDM_DUMP_RAM + 4, IDM_DUMP_RAM + 5,
                                              IDM_SAVE_STATE,   IDM_LOAD_STATE};
// The picture's entries (test_window_view).
const std::set<int32_t> VIEW_IDENTIFIERS = {IDM_FULLSCREEN_8,      IDM_FULLSCREEN_8 + 1,
                                            IDM_FULLSCREEN_8 + 2,  IDM_FULLSCREEN_8 + 3,
                                            IDM_FULLSCREEN_16,     IDM_FULLSCREEN_16 + 1,
                                            IDM_FULLSCREEN_16 + 2, IDM_FULLSCREEN_16 + 3,
                                            IDM_STRETCH,           IDM_SMOOTH};

// The command is the value expected in state.pendingCommand after the choice, not the result of
// running it.
struct CommandCase {
  int32_t identifier;
  int32_t command;
};
// The frame skip commands are consecutive, so entry 3 must leave CMD_FRAMESKIP_0 + 3. Zero means
// an empty slot, so no command here can have that value.
const CommandCase COMMANDS[] = {
    {IDM_PAUSE, CMD_PAUSE},
    {IDM_RESET, CMD_RESET},
    {IDM_FRAMESKIP_0, CMD_FRAMESKIP_0},
    {IDM_FRAMESKIP_1, CMD_FRAMESKIP_0 + 1},
    {IDM_FRAMESKIP_2, CMD_FRAMESKIP_0 + 2},
    {IDM_FRAMESKIP_3, CMD_FRAMESKIP_0 + 3},
    {IDM_FRAMESKIP_4, CMD_FRAMESKIP_0 + 4},
    {IDM_SWAP_KEYS, CMD_SWAPKEYS},
    {IDM_ROW_SCROLL, CMD_ROWSCROLL},
};
struct LayerCase {
  int32_t identifier;
  EngineLayer layer;
};
// The toggle test expects each of these layers to be on when its row begins.
const LayerCase LAYERS[] = {{IDM_SCROLL_1, ENGINE_SCROLL1},
                            {IDM_SCROLL_2, ENGINE_SCROLL2},
                            {IDM_SCROLL_3, ENGINE_SCROLL3},
                            {IDM_SPRITES, ENGINE_SPRITES}};
struct WindowCase {
  int32_t identifier;
  int32_t width;
  bool scanlines;
};
// The order matters, because every row starts from the mode the row before it left. The scanlines
// entry comes twice so that both 1x and plain 2x are reached with scanlines on and have to clear
// them. In the coverage set the repeated identifier counts once, so the four rows add three.
const WindowCase WINDOW_SIZES[] = {{IDM_WINDOW_2X_SCANLINES, 768, true},
                                   {IDM_WINDOW_1X, 384, false},
                                   {IDM_WINDOW_2X_SCANLINES, 768, true},
                                   {IDM_WINDOW_2X, 768, false}};
struct DialogCase {
  int32_t identifier;
  int32_t resource;
};
// Each dialog listed must close on IDC_OK, since the test leaves it that way before the next row.
const DialogCase DIALOGS[] = {{IDM_LOAD, IDD_LOAD_GAME},
                              {IDM_SWITCHES, IDD_SWITCHES},
                              {IDM_SOUND_SETUP, IDD_SOUND},
                              {IDM_KEY_SETUP, IDD_KEYS},
                              {IDM_ABOUT, IDD_ABOUT}};

// A new menu entry fails here until its identifier is added to a table or to the inserts below,
// next to the test that exercises it.
TEST_F(MainWindow, EveryMenuItemIsCoveredHere) {
  std::set<int32_t> covered = GREYED_IDENTIFIERS;
  covered.insert(IDM_EXIT);
  for (const CommandCase& c : COMMANDS) covered.insert(c.identifier);
  for (const LayerCase& c : LAYERS) covered.insert(c.identifier);
  for (const WindowCase& c : WINDOW_SIZES) covered.insert(c.identifier);
  for (const DialogCase& c : DIALOGS) covered.insert(c.identifier);
  covered.insert(IDM_FULL_COLOUR);
  covered.insert(VIEW_IDENTIFIERS.begin(), VIEW_IDENTIFIERS.end());
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) covered.insert(IDM_RECENT_GAME_1 + i);  // test_recent_games
  for (int i = 0; i < 4; ++i) covered.insert(IDM_PLAYER_1 + i);                       // test_player_input
  covered.insert(IDM_RELOAD_ON_CHANGE);                                               // test_debugger_windows
  covered.insert(IDM_GDB_SERVER);                                                     // test_debugging
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id)
    covered.insert(debugWindowEntry(DebugWindowId(id)));  // test_debugger_windows
  int items = 0;
  // Rows of other kinds, such as the "Dump" heading, have no action of their own to cover.
  for (int i = 0; i < MAIN_MENU_COUNT; ++i)
    if (MAIN_MENU[i].kind == MENU_ITEM) {
      ++items;
      EXPECT_TRUE(covered.count(MAIN_MENU[i].identifier)) << MAIN_MENU[i].caption;
      EXPECT_NE(MAIN_MENU[i].choose, nullptr) << MAIN_MENU[i].caption << " does nothing";
    }
  // The loop finds menu items that nothing covers. Comparing the totals finds the opposite case, a
  // covered identifier whose entry has left the menu.
  EXPECT_EQ(items, int(covered.size()));
}

// The table's own flags are checked first, then the menu as presented. They differ: only "&Strekk"
// is checked in the table, while the marks on frame skip 0 and scroll 2 appear once the window is
// presented.
TEST_F(MainWindow, GreyedAndCheckedEntriesAreTheResourcesOwn) {
  std::set<std::string> greyed, checked;
  for (int i = 0; i < MAIN_MENU_COUNT; ++i) {
    if (MAIN_MENU[i].flags & MENU_GRAYED) greyed.insert(MAIN_MENU[i].caption);
    if (MAIN_MENU[i].flags & MENU_CHECKED) checked.insert(MAIN_MENU[i].caption);
  }
  EXPECT_EQ(greyed, (std::set<std::string>{"Dump", "Ram", "Rom", "Qsound ram", "Meldinger", "Eeprom",
                                           "Z80 ram", "&Spar status", "&Last status"}));
  EXPECT_EQ(checked, std::set<std::string>{"&Strekk"});
  // As the window first shows them.
  present(state);
  EXPECT_TRUE(headlessMenuItem(IDM_SAVE_STATE).grayed);
  EXPECT_TRUE(headlessMenuItem(IDM_DUMP_MENU).grayed);
  EXPECT_TRUE(headlessMenuItem(IDM_STRETCH).checked);
  EXPECT_TRUE(headlessMenuItem(IDM_FRAMESKIP_0).checked);
  EXPECT_TRUE(headlessMenuItem(IDM_SCROLL_2).checked);
  EXPECT_FALSE(headlessMenuItem(IDM_PAUSE).checked);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: tastatur 2");
}

TEST_F(MainWindow, FrameLoopCommandsAreLeftInTheSlot) {
  for (const CommandCase& c : COMMANDS) {
    // No pass runs in this test, so the slot is emptied by hand and a value left by the previous
    // row cannot count as this row's.
    state.pendingCommand = 0;
    choose(c.identifier);
    EXPECT_EQ(state.pendingCommand, c.command) << c.identifier;
  }
}

// A layer entry is a command like the others: the layer changes at the
// loop's next pass, between frames; twice restores it.
TEST_F(MainWindow, LayerEntriesToggleAtTheNextPass) {
  for (const LayerCase& c : LAYERS) {
    SCOPED_TRACE(c.identifier);
    choose(c.identifier);
    EXPECT_EQ(state.pendingCommand, CMD_LAYER_0 + int32_t(c.layer));
    // Still on: the choice alone must not touch the layer before the pending command runs.
    EXPECT_TRUE(engineLayer(c.layer));
    runPendingCommand(state);
    EXPECT_FALSE(engineLayer(c.layer));
    EXPECT_EQ(video.layerEnables[c.layer], 0);
    // The second toggle also puts the layer back, so the next row starts with it on.
    choose(c.identifier);
    runPendingCommand(state);
    EXPECT_EQ(video.layerEnables[c.layer], 1);
    EXPECT_EQ(state.pendingCommand, 0);
  }
}

TEST_F(MainWindow, WindowEntriesChangeModeAndScanlines) {
  for (const WindowCase& c : WINDOW_SIZES) {
    SCOPED_TRACE(c.identifier);
    choose(c.identifier);
    EXPECT_EQ(state.display.width, c.width);
    EXPECT_EQ(state.display.blackLines, c.scanlines);
    present(state);
    EXPECT_TRUE(headlessMenuItem(c.identifier).checked);
  }
}

// "&Full farge" switches between depth 8 and 32 and shows the depth by its
// check mark; the window sizes are then rebuilt at the run's depth.
TEST_F(MainWindow, FullColourEntrySwitchesTheDepthAndShowsIt) {
  present(state);
  EXPECT_FALSE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  choose(IDM_FULL_COLOUR);
  EXPECT_EQ(videoColourDepth(), 32);
  present(state);  // the present brings the check marks up to date
  EXPECT_TRUE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  EXPECT_EQ(state.pendingCommand, 0);
  choose(IDM_WINDOW_2X_SCANLINES);
  EXPECT_EQ(state.display.depth, 32);
  // The pitch follows the 384-pixel picture at four bytes a pixel, 1536 bytes, although this
  // entry's window is 768 wide.
  EXPECT_EQ(state.display.pitch, 384 * 4);
  EXPECT_TRUE(state.display.blackLines);
  press(KEY_KEYPAD_MINUS);
  EXPECT_EQ(state.display.depth, 32);
  EXPECT_EQ(state.display.width, 384);
  choose(IDM_FULL_COLOUR);
  EXPECT_EQ(videoColourDepth(), 8);
  present(state);
  EXPECT_FALSE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  // A depth of 16 is refused and must leave the current depth of 8 in place.
  EXPECT_FALSE(engineSetColourDepth(16));
  EXPECT_EQ(videoColourDepth(), 8);
  choose(IDM_WINDOW_1X);
  EXPECT_EQ(state.display.depth, 8);
}

TEST_F(MainWindow, DialogEntriesOpenTheirDialogs) {
  for (const DialogCase& c : DIALOGS) {
    SCOPED_TRACE(c.resource);
    choose(c.identifier);
    // Fatal on failure, because the next line reads through the open dialog's resource.
    ASSERT_TRUE(dialogIsOpen(state));
    EXPECT_EQ(state.dialog.resource->resource, c.resource);
    // Closing is needed for the next row: with a dialog still open, its menu choice would do
    // nothing.
    inDialog(IDC_OK, DIALOG_BUTTON);
    EXPECT_FALSE(dialogIsOpen(state));
  }
}

// While a dialog is open the menu bar is greyed: a choice that still comes
// (one the host had on its way) does nothing.
TEST_F(MainWindow, TheMenuDoesNothingWhileADialogIsOpen) {
  choose(IDM_ABOUT);
  present(state);
  EXPECT_FALSE(headlessShown().menuActive);
  // One entry that would fill the command slot and one that would open a dialog, so both kinds of
  // choice are seen to be dropped. The About dialog still being the open one shows that the second
  // did not replace it.
  choose(IDM_PAUSE);
  choose(IDM_SWITCHES);
  EXPECT_EQ(state.pendingCommand, 0);
  EXPECT_EQ(state.dialog.resource->resource, IDD_ABOUT);
  inDialog(IDC_OK, DIALOG_BUTTON);
  present(state);
  EXPECT_TRUE(headlessShown().menuActive);
}

TEST_F(MainWindow, GreyedEntriesDoNothing) {
  // Comparing the whole log also catches an entry that changes none of the checked state but still
  // writes a line.
  std::string before = logBody();
  for (int32_t identifier : GREYED_IDENTIFIERS) choose(identifier);
  EXPECT_EQ(state.pendingCommand, 0);
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_EQ(state.display.width, 384);
  EXPECT_FALSE(state.quitRequested);
  EXPECT_EQ(logBody(), before);
}

TEST_F(MainWindow, EscapeCloseBoxAndExitEndTheLoopAtTheNextPass) {
  const std::function<void()> ways[] = {
      [] { headlessPostKey(KEY_ESCAPE); },
      [] { headlessPostClose(); },
      [] { headlessPostMenu(IDM_EXIT); },
  };
  for (const auto& way : ways) {
    // The previous way has left quitRequested set and its text in the log, so each way needs a new
    // state, host and window.
    freshState();
    headlessHostReset();
    openWindow();
    activate();
    // A pass returns 0 while the loop goes on and 2 when it has ended. This first pass shows that
    // the end comes from the event posted next.
    EXPECT_EQ(pass(), 0);
    way();
    EXPECT_EQ(pass(), 2);
    EXPECT_TRUE(state.quitRequested);
    EXPECT_NE(logBody().find("\r\nWM_CLOSE\r\nWM_QUIT"), std::string::npos);
  }
}

TEST_F(MainWindow, KeysActOnlyWhileActive) {
  deactivate();
  press(KEY_ESCAPE);
  press(KEY_KEYPAD_PLUS);
  // Had Escape been taken, this pass would return 2; had keypad plus been taken, the width below
  // would be 768.
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(state.display.width, 384);
  EXPECT_FALSE(state.quitRequested);
}

TEST_F(MainWindow, KeypadPlusAndMinusRebuildOncePerPressAndClearScanlines) {
  headlessPostKey(KEY_KEYPAD_PLUS);
  headlessPostKey(KEY_KEYPAD_PLUS, true, true);  // held: auto-repeat
  headlessPostKey(KEY_KEYPAD_PLUS, true, true);
  headlessPostKey(KEY_KEYPAD_PLUS, false);
  pumpEvents(state);
  // Three key-down events, two of them repeats, give one rebuild. The pattern starts with the
  // key's own log line, so rebuilds made from the menu are not counted.
  EXPECT_EQ(count(logBody(), "\r\nADD\r\n DDRAW CHANGE... "), 1);
  EXPECT_EQ(state.display.width, 768);

  // The width is already 768 here, so only the log count and the cleared scanlines can show that
  // the next press rebuilds.
  choose(IDM_WINDOW_2X_SCANLINES);
  ASSERT_TRUE(state.display.blackLines);
  press(KEY_KEYPAD_PLUS);  // a second press in 2x rebuilds again
  EXPECT_EQ(count(logBody(), "\r\nADD\r\n DDRAW CHANGE... "), 2);
  EXPECT_FALSE(state.display.blackLines);

  headlessPostKey(KEY_KEYPAD_MINUS);
  headlessPostKey(KEY_KEYPAD_MINUS, true, true);
  pumpEvents(state);
  EXPECT_EQ(count(logBody(), "\r\nSUBTRACT\r\n DDRAW CHANGE... "), 1);
  EXPECT_EQ(state.display.width, 384);
}

// Uses the base fixture, because MainWindow's SetUp already activates the window.
TEST_F(DesktopTest, PriorityStaysNormalUntilTheFirstActivation) {
  openWindow();
  EXPECT_EQ(headlessThreadPriority(), PRIORITY_NORMAL);
  EXPECT_FALSE(state.active);
}

TEST_F(MainWindow, ActivationChangesTitlePriorityAndSleep) {
  deactivate();
  EXPECT_FALSE(state.active);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Sleeping mode");
  EXPECT_EQ(headlessThreadPriority(), PRIORITY_LOWEST);
  uint32_t slept = headlessSleptMilliseconds();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pass(), 0);
  // The counter is cumulative, so differences are compared: three inactive passes sleep 100 ms
  // each, 300 in all, while the active pass below adds nothing.
  EXPECT_EQ(headlessSleptMilliseconds() - slept, 300u);

  activate();
  EXPECT_TRUE(state.active);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_EQ(headlessThreadPriority(), PRIORITY_ABOVE_NORMAL);
  slept = headlessSleptMilliseconds();
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(headlessSleptMilliseconds(), slept);
}

// Minimising and maximising are logged; Alt and F10 ask for the keyboard
// menu, which the window refuses (and logs).
TEST_F(MainWindow, WindowEventsAreLoggedAndTheKeyboardMenuIsRefused) {
  struct Case {
    std::function<void()> post;
    const char* text;
  };
  const Case cases[] = {{[] { headlessPost(HostEvent{HOST_MINIMIZED}); }, "\r\nSC_MINIMIZE"},
                        {[] { headlessPost(HostEvent{HOST_MAXIMIZED}); }, "\r\nSC_MAXIMIZE"},
                        {[] { headlessTapKey(KEY_F10); }, "\r\nSC_KEYMENU"},
                        {[] { headlessTapKey(KEY_LEFT_ALT); }, "\r\nSC_KEYMENU"},
                        {[] { headlessTapKey(KEY_RIGHT_ALT); }, "\r\nSC_KEYMENU"}};
  for (const Case& c : cases) {
    // The log grows from row to row. Only the part added after this point is compared, and it must
    // match exactly, so an extra line fails too.
    std::string before = logBody();
    c.post();
    pumpEvents(state);
    EXPECT_EQ(logBody().substr(before.size()), c.text);
  }
  EXPECT_FALSE(dialogIsOpen(state));
}

// A key taken by an open menu of the bar is no key of the window's.
TEST_F(MainWindow, KeysAnOpenMenuTookAreNotTheWindows) {
  HostEvent escape{HOST_KEY, KEY_ESCAPE};
  // The event has to be a real press: an uncaptured Escape press ends the loop with a pass of 2,
  // so the 0 below is due to the captured mark.
  escape.down = true;
  escape.captured = true;
  headlessPost(escape);
  EXPECT_EQ(pass(), 0);
  EXPECT_FALSE(state.quitRequested);
}

}  // namespace
