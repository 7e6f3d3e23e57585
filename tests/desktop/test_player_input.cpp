// The players at the desktop: the devices of players 1-4 ("&Inntak"), the key
// sets and pad buttons, the taps that must each reach the game, the key
// set-up dialog and the choices file that remembers it all.
#include <cstring>
#include <set>

#include "desktop/choices_file.h"
#include "desktop/player_input.h"
#include "desktop/recent_games.h"
#include "platform/gamepad.h"
#include "tests/desktop/desktop_fixture.h"
#include "tools/headless/runner.h"

namespace {

class Players : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    messageLogOpen(std::nullopt);
    openWindow();
    activate();
  }
  // A new run in the same folder: the choices file read again.
  void restart() {
    state.recent = RecentGames{};
    state.players = defaultPlayerInput();
    readRecentGames(state.recent, state.choices);
    takeInputChoices(state.players, state.choices);
    present(state);
  }
  std::string log() {
    messageLogFlush();
    return readFile("bravik.log");
  }
  // A key held down (or let go) in the window.
  void hold(int32_t key, bool down = true) {
    headlessPostKey(key, down);
    pumpEvents(state);
  }
  void tap(int32_t key) {
    headlessTapKey(key);
    pumpEvents(state);
  }
  EngineInput input(bool swapArrows = false) {
    return playerInput(state.players, state.keyboard, swapArrows);
  }
  InputSetup& setup() { return state.players.setup; }
  // The key set-up's control list as shown.
  std::vector<std::string> controls() const {
    const DialogList* list = dialogList(state.dialog, IDC_KEY_CONTROL_LIST);
    return list ? list->items : std::vector<std::string>{};
  }
  // A key pressed in the open dialog, and let go.
  void dialogKey(int32_t key) { press(key); }
};

bool anyPressed(const EngineInput& input) {
  for (const EnginePlayer& p : input.players) {
    if (p.up || p.down || p.left || p.right || p.start || p.coin) return true;
    for (bool b : p.buttons)
      if (b) return true;
  }
  return false;
}

// Keyboard 1 gives what the headless runner's keys of the same names give,
// key by key; keyboard 2 is player 2's and shares no key with keyboard 1 or
// the program.
TEST_F(Players, DefaultKeySetsAreKeyboardOneAsEverAndASecondThatCollidesWithNothing) {
  const int32_t keyboard1Keys[SCRIPT_KEY_COUNT] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_X,
                                                   KEY_C,    KEY_V,     KEY_D,  KEY_F,    KEY_G,
                                                   KEY_F1,   KEY_F2,    KEY_F3, KEY_F4};
  for (int scriptKey = 0; scriptKey < SCRIPT_KEY_COUNT; ++scriptKey) {
    const int32_t key = keyboard1Keys[scriptKey];
    SCOPED_TRACE(keyName(key));
    EngineInput expected{};
    setScriptKey(expected, scriptKey, true);
    hold(key);
    EngineInput got = input();
    hold(key, false);
    input();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  }
  const InputSetup setup = defaultInputSetup();
  std::set<int32_t> keyboard1(std::begin(setup.bindings[SET_KEYBOARD_1]),
                              std::end(setup.bindings[SET_KEYBOARD_1]));
  for (int32_t key : setup.bindings[SET_KEYBOARD_2]) {
    EXPECT_FALSE(keyboard1.count(key)) << keyName(key);
    EXPECT_FALSE(isProgramKey(key)) << keyName(key);
    EXPECT_STRNE(keyName(key), "");
  }
  EXPECT_EQ(
      std::set<int32_t>(std::begin(setup.bindings[SET_KEYBOARD_2]), std::end(setup.bindings[SET_KEYBOARD_2]))
          .size(),
      size_t(PLAYER_CONTROL_COUNT));
  // Keyboard 2's stick and buttons move player 2 only.
  for (int32_t key : {'i', 'l', 'a', 'r'}) hold(key);
  EngineInput two = input();
  EXPECT_TRUE(two.players[1].up && two.players[1].right && two.players[1].buttons[0] &&
              two.players[1].buttons[5]);
  EXPECT_FALSE(two.players[0].up || two.players[0].right || two.players[0].buttons[0]);
}

// A player on a pad gets its d-pad (or stick, which the backend folds into
// the same directions), A B X Y and the shoulders as buttons 1-6, Start and
// Back as coin; the same pad moves player 2 when player 2 takes it, and a
// player on none gets nothing. A pad pulled out gives nothing more.
TEST_F(Players, PadsPlayForTheirPlayerAndNoneIsNothing) {
  int slot = headlessConnectPad("Test pad");
  ASSERT_EQ(slot, 0);
  setup().devices[0] = DEVICE_PAD_1;
  struct PadCase {
    int button;
    bool EnginePlayer::*field;
    int buttonIndex;  // -1: field
  };
  const PadCase cases[] = {
      {PAD_UP, &EnginePlayer::up, -1},
      {PAD_DOWN, &EnginePlayer::down, -1},
      {PAD_LEFT, &EnginePlayer::left, -1},
      {PAD_RIGHT, &EnginePlayer::right, -1},
      {PAD_START, &EnginePlayer::start, -1},
      {PAD_BACK, &EnginePlayer::coin, -1},
      {PAD_A, nullptr, 0},
      {PAD_B, nullptr, 1},
      {PAD_X, nullptr, 2},
      {PAD_Y, nullptr, 3},
      {PAD_LEFT_SHOULDER, nullptr, 4},
      {PAD_RIGHT_SHOULDER, nullptr, 5},
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(padButtonName(c.button));
    headlessSetPadButton(slot, c.button, true);
    EngineInput frame = input();
    const EnginePlayer& p1 = frame.players[0];
    EXPECT_TRUE(c.buttonIndex < 0 ? p1.*(c.field) : p1.buttons[c.buttonIndex]);
    EngineInput only = frame;
    if (c.buttonIndex < 0)
      only.players[0].*(c.field) = false;
    else
      only.players[0].buttons[c.buttonIndex] = false;
    EXPECT_FALSE(anyPressed(only));
    headlessSetPadButton(slot, c.button, false);
    EXPECT_FALSE(anyPressed(input()));
  }
  setup().devices[0] = DEVICE_KEYBOARD_1;
  setup().devices[1] = DEVICE_PAD_1;
  headlessSetPadButton(slot, PAD_RIGHT, true);
  EngineInput second = input();
  EXPECT_TRUE(second.players[1].right);
  EXPECT_FALSE(second.players[0].right);
  EXPECT_TRUE(input(true).players[1].up);  // turned with the arrows: right acts as up
  headlessDisconnectPad(slot);
  EXPECT_FALSE(anyPressed(input()));
  // Player 1 on none: keyboard 1's keys give nothing.
  setup().devices[0] = DEVICE_NONE;
  hold(KEY_LEFT);
  hold(KEY_F1);
  EXPECT_FALSE(anyPressed(input()));
}

// Five taps of the coin key all between two frames are five presses the
// game can see, each pressed for one frame with a released frame between;
// a tap and a hold between two frames are a press, a release and the hold.
TEST_F(Players, EveryTapReachesTheGameAsAPressOfItsOwn) {
  for (int taps = 0; taps < 5; ++taps) headlessTapKey(KEY_F3);
  pumpEvents(state);
  std::vector<bool> coin;
  for (int frame = 0; frame < 12; ++frame) coin.push_back(input().players[0].coin);
  EXPECT_EQ(coin, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false, false,
                                     false}));

  headlessTapKey(KEY_X);
  headlessPostKey(KEY_X);  // pressed again, and held
  pumpEvents(state);
  std::vector<bool> fire;
  for (int frame = 0; frame < 5; ++frame) fire.push_back(input().players[0].buttons[0]);
  EXPECT_EQ(fire, (std::vector<bool>{true, false, true, true, true}));
  hold(KEY_X, false);
  EXPECT_FALSE(input().players[0].buttons[0]);

  // A pad's taps the same; a dialog's keys or a load drop what waits.
  int slot = headlessConnectPad("Test pad");
  setup().devices[1] = InputDevice(DEVICE_PAD_1 + slot);
  for (int taps = 0; taps < 2; ++taps) {
    headlessSetPadButton(slot, PAD_BACK, true);
    headlessSetPadButton(slot, PAD_BACK, false);
  }
  EXPECT_TRUE(input().players[1].coin);
  EXPECT_FALSE(input().players[1].coin);
  EXPECT_TRUE(input().players[1].coin);
  EXPECT_FALSE(input().players[1].coin);
  for (int taps = 0; taps < 3; ++taps) headlessTapKey(KEY_F3);
  pumpEvents(state);
  dropWaitingPresses(state.players, state.keyboard);
  EXPECT_FALSE(anyPressed(input()));
}

// Keys typed in a dialog (a game list's letters, arrows) are the dialog's:
// the game gets none of them once it closes.
TEST_F(Players, KeysOfADialogAreNoTapsForTheGame) {
  choose(IDM_ABOUT);
  tap(KEY_F3);
  tap(KEY_LEFT);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_FALSE(anyPressed(input()));
}

// "Spiller N: ..." steps the player through the devices and back; the
// caption shows the device, and the choice is in the file for the next run.
TEST_F(Players, PlayerEntriesStepThroughTheDevicesAndAreRemembered) {
  present(state);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: tastatur 2");
  EXPECT_FALSE(headlessMenuItem(IDM_PLAYER_1 + 1).grayed);
  choose(IDM_PLAYER_1 + 1);
  present(state);
  EXPECT_EQ(setup().devices[1], DEVICE_PAD_1);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1 (ikke tilkoblet)");
  // The entry follows the pad as it is plugged in and pulled out.
  int slot = headlessConnectPad("Test pad");
  present(state);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1");
  headlessDisconnectPad(slot);
  present(state);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1 (ikke tilkoblet)");
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("player2.device=pad1\n"), std::string::npos);
  const char* const expected[] = {"spillkontroll 2 (ikke tilkoblet)", "spillkontroll 3 (ikke tilkoblet)",
                                  "spillkontroll 4 (ikke tilkoblet)", "ingen", "tastatur 1"};
  for (const char* caption : expected) {
    choose(IDM_PLAYER_1 + 1);
    present(state);
    EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, std::string("Spiller 2: ") + caption);
  }
  choose(IDM_PLAYER_1 + 3);  // player 4: none -> keyboard 1
  restart();
  EXPECT_EQ(setup().devices[1], DEVICE_KEYBOARD_1);
  EXPECT_EQ(setup().devices[3], DEVICE_KEYBOARD_1);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 3).caption, "Spiller 4: tastatur 1");
  choose(IDM_PLAYER_1 + 1);  // back to keyboard 2, the default: its line goes
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("player2.device"), std::string::npos);
}

// What the file gives is taken where it is a device, a key a control may
// have or a pad button; anything else is named in the log and the default
// stays. Other programs' keys in the file are kept.
TEST_F(Players, ChoicesFileValuesAreTakenOrPassedOver) {
  writeFile(CHOICES_FILE_NAME,
            "player3.device=pad2\nplayer4.device=joystick\nkeyboard1.button1=Space\nkeyboard1.up=Escape\n"
            "keyboard2.coin=Keypad 7\nkeyboard2.start=none\npad.coin=Start\npad.start=Turbo\nother.key=1\n");
  restart();
  const InputSetup& taken = setup();
  EXPECT_EQ(taken.devices[2], DEVICE_PAD_1 + 1);
  EXPECT_EQ(taken.devices[3], DEVICE_NONE);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1], KEY_SPACE);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_1][CONTROL_UP], KEY_UP);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_2][CONTROL_COIN], KEY_KEYPAD_1 + 6);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_2][CONTROL_START], KEY_NONE);
  EXPECT_EQ(taken.bindings[SET_PAD][CONTROL_COIN], PAD_START);
  EXPECT_EQ(taken.bindings[SET_PAD][CONTROL_START], PAD_START);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 2).caption, "Spiller 3: spillkontroll 2 (ikke tilkoblet)");
  std::string text = log();
  for (const char* line : {"player4.device=joystick is no device", "keyboard1.up=Escape is no key",
                           "pad.start=Turbo is no pad button"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  hold(KEY_SPACE);
  EXPECT_TRUE(input().players[0].buttons[0]);
  choose(IDM_PLAYER_1);  // any change writes the file whole
  std::string file = readFile(CHOICES_FILE_NAME);
  for (const char* line :
       {"keyboard1.button1=Space\n", "keyboard2.coin=Keypad 7\n", "keyboard2.start=none\n",
        "pad.coin=Start\n", "player3.device=pad2\n", "player1.device=keyboard2\n", "other.key=1\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // Every key with a name reads back as itself, and only the known keys have one.
  int named = 0;
  for (int place = 0; place < KEY_PLACES; ++place) {
    const int32_t key = keyAtPlace(place);
    if (!*keyName(key)) continue;
    ++named;
    EXPECT_EQ(keyByName(keyName(key)), key) << keyName(key);
    EXPECT_EQ(keyPlace(key), place);
  }
  EXPECT_EQ(named, 26 + 10 + 12 + 10 + 35) << "letters, digits, F1-F12, the keypad's digits, the named keys";
  EXPECT_STREQ(keyName(KEY_KEYPAD_1 + 6), "Keypad 7");
  EXPECT_STREQ(keyName(KEY_F1 + 10), "F11");
  EXPECT_STREQ(keyName('A'), "") << "SDL gives letters in lower case";
  EXPECT_EQ(keyPlace(0x40000100), -1);
}

// The key set-up: a control chosen and a key pressed gives the control that
// key (the control that had it takes the old one); Escape stops the wait and
// a program key is not taken; the pads' buttons the same way. Closing keeps
// it in the file, and the game gets the new key at once.
TEST_F(Players, KeySetupAssignsKeysAndPadButtons) {
  choose(IDM_KEY_SETUP);
  ASSERT_TRUE(dialogIsOpen(state));
  inDialog(IDC_KEY_CONTROL_LIST, DIALOG_SELECT, CONTROL_BUTTON_1);
  inDialog(IDC_KEY_CHOOSE, DIALOG_BUTTON);
  const std::vector<std::string> shown = controls();
  dialogKey(KEY_F5);      // the program's: not taken, still waiting
  dialogKey(KEY_A + 25);  // Z
  inDialog(IDC_KEY_CONTROL_LIST, DIALOG_DOUBLE_CLICK, CONTROL_BUTTON_1 + 1);
  dialogKey(KEY_ESCAPE);  // stops the wait, the dialog stays
  EXPECT_TRUE(dialogIsOpen(state));
  inDialog(IDC_KEY_CONTROL_LIST, DIALOG_DOUBLE_CLICK, CONTROL_BUTTON_1 + 2);
  dialogKey(KEY_A + 25);  // button 1's: button 1 takes button 3's V
  inDialog(IDC_KEY_SET_LIST, DIALOG_SELECT, SET_PAD);
  inDialog(IDC_KEY_CONTROL_LIST, DIALOG_DOUBLE_CLICK, CONTROL_COIN);
  dialogKey(KEY_A + 16);  // Q: no key for a pad's control
  headlessPostPadButton(0, PAD_Y);
  pumpEvents(state);
  const std::vector<std::string> padShown = controls();
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_FALSE(dialogIsOpen(state));
  ASSERT_EQ(shown.size(), size_t(PLAYER_CONTROL_COUNT));
  EXPECT_EQ(shown[CONTROL_UP], "Opp: Up");
  EXPECT_EQ(shown[CONTROL_BUTTON_1], "Knapp 1: <trykk en tast>");
  ASSERT_EQ(padShown.size(), size_t(PLAYER_CONTROL_COUNT));
  EXPECT_EQ(padShown[CONTROL_COIN], "Mynt: Y");
  EXPECT_EQ(padShown[size_t(CONTROL_BUTTON_1 + 3)], "Knapp 4: Back");  // Y's control took the coin's Back

  const InputSetup& taken = setup();
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1], KEY_V);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 1], KEY_C);
  EXPECT_EQ(taken.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], KEY_A + 25);
  EXPECT_EQ(taken.bindings[SET_PAD][CONTROL_COIN], PAD_Y);
  std::string file = readFile(CHOICES_FILE_NAME);
  for (const char* line :
       {"keyboard1.button1=V\n", "keyboard1.button3=Z\n", "pad.coin=Y\n", "pad.button4=Back\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  EXPECT_EQ(file.find("keyboard1.button2"), std::string::npos);
  hold(KEY_A + 25);
  EngineInput frame = input();
  EXPECT_TRUE(frame.players[0].buttons[2]);
  EXPECT_FALSE(frame.players[0].buttons[0]);
  restart();
  EXPECT_EQ(setup().bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], KEY_A + 25);
  EXPECT_EQ(setup().bindings[SET_PAD][CONTROL_BUTTON_1 + 3], PAD_BACK);

  // "&Normal" gives the shown set its defaults back.
  choose(IDM_KEY_SETUP);
  inDialog(IDC_NORMAL, DIALOG_BUTTON);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(setup().bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], KEY_V);
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("keyboard1."), std::string::npos);
}

}  // namespace
