#include <set>

#include "desktop/recent_games.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class MainWindow : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    openWindow();
    activate();
  }
};

const std::set<int32_t> GREYED_IDENTIFIERS = {IDM_DUMP_RAM,     IDM_DUMP_RAM + 1, IDM_DUMP_RAM + 2,
                                              IDM_DUMP_RAM + 3, IDM_DUMP_RAM + 4, IDM_DUMP_RAM + 5,
                                              IDM_SAVE_STATE,   IDM_LOAD_STATE};
// The picture's entries (test_window_view).
const std::set<int32_t> VIEW_IDENTIFIERS = {IDM_FULLSCREEN_8,      IDM_FULLSCREEN_8 + 1,
                                            IDM_FULLSCREEN_8 + 2,  IDM_FULLSCREEN_8 + 3,
                                            IDM_FULLSCREEN_16,     IDM_FULLSCREEN_16 + 1,
                                            IDM_FULLSCREEN_16 + 2, IDM_FULLSCREEN_16 + 3,
                                            IDM_STRETCH,           IDM_SMOOTH};

struct CommandCase {
  int32_t identifier;
  int32_t command;
};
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
const LayerCase LAYERS[] = {{IDM_SCROLL_1, ENGINE_SCROLL1},
                            {IDM_SCROLL_2, ENGINE_SCROLL2},
                            {IDM_SCROLL_3, ENGINE_SCROLL3},
                            {IDM_SPRITES, ENGINE_SPRITES}};
struct WindowCase {
  int32_t identifier;
  int32_t width;
  uint8_t scanlines;
};
const WindowCase WINDOW_SIZES[] = {{IDM_WINDOW_2X_SCANLINES, 774, 1},
                                   {IDM_WINDOW_1X, 390, 0},
                                   {IDM_WINDOW_2X_SCANLINES, 774, 1},
                                   {IDM_WINDOW_2X, 774, 0}};
struct DialogCase {
  int32_t identifier;
  int32_t resource;
};
const DialogCase DIALOGS[] = {{IDM_LOAD, IDD_LOAD_GAME},
                              {IDM_SWITCHES, IDD_SWITCHES},
                              {IDM_SOUND_SETUP, IDD_SOUND},
                              {IDM_KEY_SETUP, IDD_KEYS},
                              {IDM_ABOUT, IDD_ABOUT}};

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
  int items = 0;
  for (int i = 0; i < mainMenuCount; ++i)
    if (mainMenu[i].kind == MENU_ITEM) {
      ++items;
      EXPECT_TRUE(covered.count(mainMenu[i].identifier)) << mainMenu[i].caption;
    }
  EXPECT_EQ(items, int(covered.size()));
}

TEST_F(MainWindow, GreyedAndCheckedEntriesAreTheResourcesOwn) {
  std::set<std::string> greyed, checked;
  for (int i = 0; i < mainMenuCount; ++i) {
    if (mainMenu[i].flags & MENU_GRAYED) greyed.insert(mainMenu[i].caption);
    if (mainMenu[i].flags & MENU_CHECKED) checked.insert(mainMenu[i].caption);
  }
  EXPECT_EQ(greyed, (std::set<std::string>{"Dump", "Ram", "Rom", "Qsound ram", "Meldinger", "Eeprom",
                                           "Z80 ram", "&Spar status", "&Last status"}));
  EXPECT_EQ(checked, std::set<std::string>{"&Strekk"});
}

TEST_F(MainWindow, FrameLoopCommandsAreLeftInTheSlot) {
  for (const CommandCase& c : COMMANDS) {
    pendingCommand = 0;
    command(c.identifier);
    EXPECT_EQ(pendingCommand, c.command) << c.identifier;
  }
}

// A layer entry is a command like the others: the layer changes at the
// loop's next pass, between frames; twice restores it.
TEST_F(MainWindow, LayerEntriesToggleAtTheNextPass) {
  for (const LayerCase& c : LAYERS) {
    SCOPED_TRACE(c.identifier);
    command(c.identifier);
    EXPECT_EQ(pendingCommand, CMD_LAYER_0 + int32_t(c.layer));
    EXPECT_TRUE(engineLayer(c.layer));
    runPendingCommand();
    EXPECT_FALSE(engineLayer(c.layer));
    EXPECT_EQ(video.layerEnables[c.layer], 0);
    command(c.identifier);
    runPendingCommand();
    EXPECT_EQ(video.layerEnables[c.layer], 1);
    EXPECT_EQ(pendingCommand, 0);
  }
}

TEST_F(MainWindow, WindowEntriesChangeModeAndScanlines) {
  for (const WindowCase& c : WINDOW_SIZES) {
    SCOPED_TRACE(c.identifier);
    command(c.identifier);
    EXPECT_EQ(displayWidth, c.width);
    EXPECT_EQ(scanlineMode, c.scanlines);
  }
}

// "&Full farge" switches between depth 8 and 32 and shows the depth by its
// check mark; the window sizes are then rebuilt at the run's depth.
TEST_F(MainWindow, FullColourEntrySwitchesTheDepthAndShowsIt) {
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_FALSE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  command(IDM_FULL_COLOUR);
  EXPECT_EQ(videoColourDepth(), 32);
  EXPECT_EQ(displayPresent(), 0);  // the present brings the check marks up to date
  EXPECT_TRUE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  EXPECT_EQ(pendingCommand, 0);
  command(IDM_WINDOW_2X_SCANLINES);
  EXPECT_EQ(displayDepth, 32);
  EXPECT_EQ(surfacePitch, 774 * 4);
  EXPECT_EQ(scanlineMode, 1);
  headlessPostKeyDown(VK_SUBTRACT_KEY, false);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(displayDepth, 32);
  EXPECT_EQ(displayWidth, 390);
  command(IDM_FULL_COLOUR);
  EXPECT_EQ(videoColourDepth(), 8);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_FALSE(headlessMenuItem(IDM_FULL_COLOUR).checked);
  EXPECT_FALSE(switchColourDepth(16));
  EXPECT_EQ(videoColourDepth(), 8);
  command(IDM_WINDOW_1X);
  EXPECT_EQ(displayDepth, 8);
}

TEST_F(MainWindow, DialogEntriesOpenTheirDialogs) {
  for (const DialogCase& c : DIALOGS) {
    SCOPED_TRACE(c.resource);
    headlessQueueDialogClick(IDC_OK);
    command(c.identifier);
    ASSERT_FALSE(headlessDialogsCreated().empty());
    EXPECT_EQ(headlessDialogsCreated().back(), c.resource);
    EXPECT_FALSE(dialogIsOpen());
  }
  EXPECT_EQ(headlessDialogStarved(), 0);
}

TEST_F(MainWindow, GreyedEntriesDoNothing) {
  std::string before = logBody();
  for (int32_t identifier : GREYED_IDENTIFIERS) command(identifier);
  EXPECT_EQ(pendingCommand, 0);
  EXPECT_TRUE(headlessDialogsCreated().empty());
  EXPECT_EQ(displayWidth, 390);
  EXPECT_EQ(quitRequested, 0);
  EXPECT_EQ(logBody(), before);
}

TEST_F(MainWindow, EscapeCloseBoxAndExitEndTheLoopAtTheNextPresent) {
  const std::function<void()> ways[] = {
      [] { headlessPostKeyDown(VK_ESCAPE_KEY, false); },
      [] { platformPostMessage(mainWindow, WM_CLOSE, 0, 0); },
      [] { platformPostMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0); },
  };
  for (const auto& way : ways) {
    headlessResetHost();
    resetMainWindowState();
    openWindow();
    activate();
    EXPECT_EQ(displayPresent(), 0);
    way();
    EXPECT_EQ(displayPresent(), 2);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_NE(logBody().find("\r\nWM_CLOSE\r\nWM_QUIT"), std::string::npos);
  }
}

TEST_F(MainWindow, KeysActOnlyWhileActive) {
  platformSendMessage(mainWindow, WM_ACTIVATEAPP, 0, 0);
  headlessPostKeyDown(VK_ESCAPE_KEY, false);
  headlessPostKeyDown(VK_ADD_KEY, false);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(displayWidth, 390);
  EXPECT_EQ(quitRequested, 0);
}

TEST_F(MainWindow, KeypadPlusAndMinusRebuildOncePerPressAndClearScanlines) {
  headlessPostKeyDown(VK_ADD_KEY, false);
  headlessPostKeyDown(VK_ADD_KEY, true);  // held: auto-repeat
  headlessPostKeyDown(VK_ADD_KEY, true);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(count(logBody(), "\r\nADD\r\n DDRAW CHANGE... "), 1);
  EXPECT_EQ(displayWidth, 774);

  command(IDM_WINDOW_2X_SCANLINES);
  ASSERT_EQ(scanlineMode, 1);
  headlessPostKeyDown(VK_ADD_KEY, false);  // a second press in 2x rebuilds again
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(count(logBody(), "\r\nADD\r\n DDRAW CHANGE... "), 2);
  EXPECT_EQ(scanlineMode, 0);

  headlessPostKeyDown(VK_SUBTRACT_KEY, false);
  headlessPostKeyDown(VK_SUBTRACT_KEY, true);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(count(logBody(), "\r\nSUBTRACT\r\n DDRAW CHANGE... "), 1);
  EXPECT_EQ(displayWidth, 390);
}

TEST(MainWindowStart, PriorityStaysNormalUntilTheFirstActivation) {
  TempDir dir;
  dir.enter();
  headlessResetHost();
  resetMainWindowState();
  diagnosticsOpen(PROGRAM_TITLE);
  ASSERT_EQ(createMainWindow(390, 268), 1);
  EXPECT_EQ(headlessThreadPriority(), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(appActive, 0);
  diagnosticsClose();
  headlessResetHost();
  dir.leave();
}

TEST_F(MainWindow, ActivationChangesTitlePriorityAndSleep) {
  platformSendMessage(mainWindow, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(appActive, 0);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Sleeping mode");
  EXPECT_EQ(headlessThreadPriority(), THREAD_PRIORITY_LOWEST);
  uint32_t slept = headlessSleptMilliseconds();
  for (int i = 0; i < 3; ++i) displayPresent();
  EXPECT_EQ(headlessSleptMilliseconds() - slept, 300u);

  int blits = headlessBlitCount();
  platformSendMessage(mainWindow, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(appActive, 1);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_EQ(headlessThreadPriority(), THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_EQ(headlessBlitCount(), blits + 1);  // re-presented at once
  slept = headlessSleptMilliseconds();
  displayPresent();
  EXPECT_EQ(headlessSleptMilliseconds(), slept);
}

TEST_F(MainWindow, MovingRepresentsTheLastFrame) {
  int blits = headlessBlitCount();
  EXPECT_EQ(platformSendMessage(mainWindow, WM_MOVE, 0, 0), 0);
  EXPECT_EQ(headlessBlitCount(), blits + 1);
}

TEST_F(MainWindow, SystemCommandsAreLoggedAndTheKeyboardMenuIsRefused) {
  struct Case {
    uint32_t command;
    const char* text;
  };
  const Case cases[] = {{SC_MINIMIZE, "\r\nSC_MINIMIZE"},
                        {SC_MAXIMIZE, "\r\nSC_MAXIMIZE"},
                        {SC_SCREENSAVE, "\r\nSC_SCREENSAVE"},
                        {SC_MONITORPOWER, "\r\nSC_MONITORPOWER"},
                        {SC_KEYMENU, "\r\nSC_KEYMENU"}};
  for (const Case& c : cases) {
    std::string before = logBody();
    EXPECT_EQ(platformSendMessage(mainWindow, WM_SYSCOMMAND, c.command, 0), 0);
    EXPECT_EQ(logBody().substr(before.size()), c.text);
  }
}

}  // namespace
