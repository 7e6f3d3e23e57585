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

class Players : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    messageLogOpen(std::nullopt);
    openWindow();
    activate();
  }
  // A new run in the same folder: the choices file read again.
  void restart() {
    resetRecentGames();
    resetPlayerInput();
    readRecentGames();
    takeInputChoices();
    showPlayerDevices();
  }
  std::string log() {
    messageLogFlush();
    return readFile("bravik.log");
  }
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
  const int keyboard1Keys[SCRIPT_KEY_COUNT] = {VK_LEFT_KEY, VK_RIGHT_KEY, VK_UP_KEY, VK_DOWN_KEY, VK_X_KEY,
                                               VK_C_KEY,    VK_V_KEY,     VK_D_KEY,  VK_F_KEY,    VK_G_KEY,
                                               VK_F1_KEY,   VK_F2_KEY,    VK_F3_KEY, VK_F4_KEY};
  for (int scriptKey = 0; scriptKey < SCRIPT_KEY_COUNT; ++scriptKey) {
    const int key = keyboard1Keys[scriptKey];
    SCOPED_TRACE(key);
    EngineInput expected{};
    setScriptKey(expected, scriptKey, true);
    headlessSetKey(key, true);
    EngineInput got = playerInput(false);
    headlessSetKey(key, false);
    playerInput(false);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  }
  const InputSetup setup = defaultInputSetup();
  std::set<int> keyboard1(std::begin(setup.bindings[SET_KEYBOARD_1]),
                          std::end(setup.bindings[SET_KEYBOARD_1]));
  for (int key : setup.bindings[SET_KEYBOARD_2]) {
    EXPECT_FALSE(keyboard1.count(key)) << keyName(key);
    EXPECT_FALSE(isProgramKey(key)) << keyName(key);
    EXPECT_STRNE(keyName(key), "");
  }
  EXPECT_EQ(
      std::set<int>(std::begin(setup.bindings[SET_KEYBOARD_2]), std::end(setup.bindings[SET_KEYBOARD_2]))
          .size(),
      size_t(PLAYER_CONTROL_COUNT));
  // Keyboard 2's stick and buttons move player 2 only.
  for (int key : {'I', 'L', 'A', 'R'}) headlessSetKey(key, true);
  EngineInput two = playerInput(false);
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
  inputSetup().devices[0] = DEVICE_PAD_1;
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
    EngineInput input = playerInput(false);
    const EnginePlayer& p1 = input.players[0];
    EXPECT_TRUE(c.buttonIndex < 0 ? p1.*(c.field) : p1.buttons[c.buttonIndex]);
    EngineInput only = input;
    if (c.buttonIndex < 0)
      only.players[0].*(c.field) = false;
    else
      only.players[0].buttons[c.buttonIndex] = false;
    EXPECT_FALSE(anyPressed(only));
    headlessSetPadButton(slot, c.button, false);
    EXPECT_FALSE(anyPressed(playerInput(false)));
  }
  inputSetup().devices[0] = DEVICE_KEYBOARD_1;
  inputSetup().devices[1] = DEVICE_PAD_1;
  headlessSetPadButton(slot, PAD_RIGHT, true);
  EngineInput second = playerInput(false);
  EXPECT_TRUE(second.players[1].right);
  EXPECT_FALSE(second.players[0].right);
  EXPECT_TRUE(playerInput(true).players[1].up);  // turned with the arrows: right acts as up
  headlessDisconnectPad(slot);
  EXPECT_FALSE(anyPressed(playerInput(false)));
  // Player 1 on none: keyboard 1's keys give nothing.
  inputSetup().devices[0] = DEVICE_NONE;
  headlessSetKey(VK_LEFT_KEY, true);
  headlessSetKey(VK_F1_KEY, true);
  EXPECT_FALSE(anyPressed(playerInput(false)));
}

// Five taps of the coin key all between two frames are five presses the
// game can see, each pressed for one frame with a released frame between;
// a tap and a hold between two frames are a press, a release and the hold.
TEST_F(Players, EveryTapReachesTheGameAsAPressOfItsOwn) {
  for (int tap = 0; tap < 5; ++tap) headlessTapKey(VK_F3_KEY);
  std::vector<bool> coin;
  for (int frame = 0; frame < 12; ++frame) coin.push_back(playerInput(false).players[0].coin);
  EXPECT_EQ(coin, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false, false,
                                     false}));

  headlessTapKey(VK_X_KEY);
  headlessSetKey(VK_X_KEY, true);  // pressed again, and held
  std::vector<bool> fire;
  for (int frame = 0; frame < 5; ++frame) fire.push_back(playerInput(false).players[0].buttons[0]);
  EXPECT_EQ(fire, (std::vector<bool>{true, false, true, true, true}));
  headlessSetKey(VK_X_KEY, false);
  EXPECT_FALSE(playerInput(false).players[0].buttons[0]);

  // A pad's taps the same; a dialog's keys or a load drop what waits.
  int slot = headlessConnectPad("Test pad");
  inputSetup().devices[1] = InputDevice(DEVICE_PAD_1 + slot);
  for (int tap = 0; tap < 2; ++tap) {
    headlessSetPadButton(slot, PAD_BACK, true);
    headlessSetPadButton(slot, PAD_BACK, false);
  }
  EXPECT_TRUE(playerInput(false).players[1].coin);
  EXPECT_FALSE(playerInput(false).players[1].coin);
  EXPECT_TRUE(playerInput(false).players[1].coin);
  EXPECT_FALSE(playerInput(false).players[1].coin);
  for (int tap = 0; tap < 3; ++tap) headlessTapKey(VK_F3_KEY);
  dropWaitingPresses();
  EXPECT_FALSE(anyPressed(playerInput(false)));
}

// Keys typed in a dialog (a game list's letters, arrows) are the dialog's:
// the game gets none of them once it closes.
TEST_F(Players, KeysOfADialogAreNoTapsForTheGame) {
  headlessQueueDialogCall([](PlatformWindow) {
    headlessTapKey(VK_F3_KEY);
    headlessTapKey(VK_LEFT_KEY);
  });
  headlessQueueDialogClick(IDC_OK);
  command(IDM_ABOUT);
  EXPECT_EQ(headlessDialogStarved(), 0);
  EXPECT_FALSE(anyPressed(playerInput(false)));
}

// "Spiller N: ..." steps the player through the devices and back; the
// caption shows the device, and the choice is in the file for the next run.
TEST_F(Players, PlayerEntriesStepThroughTheDevicesAndAreRemembered) {
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: tastatur 2");
  EXPECT_FALSE(headlessMenuItem(IDM_PLAYER_1 + 1).grayed);
  command(IDM_PLAYER_1 + 1);
  EXPECT_EQ(inputSetup().devices[1], DEVICE_PAD_1);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1 (ikke tilkoblet)");
  // The entry follows the pad as it is plugged in and pulled out.
  int slot = headlessConnectPad("Test pad");
  pumpMessages();
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1");
  headlessDisconnectPad(slot);
  pumpMessages();
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, "Spiller 2: spillkontroll 1 (ikke tilkoblet)");
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("player2.device=pad1\n"), std::string::npos);
  const char* const expected[] = {"spillkontroll 2 (ikke tilkoblet)", "spillkontroll 3 (ikke tilkoblet)",
                                  "spillkontroll 4 (ikke tilkoblet)", "ingen", "tastatur 1"};
  for (const char* caption : expected) {
    command(IDM_PLAYER_1 + 1);
    EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 1).caption, std::string("Spiller 2: ") + caption);
  }
  command(IDM_PLAYER_1 + 3);  // player 4: none -> keyboard 1
  restart();
  EXPECT_EQ(inputSetup().devices[1], DEVICE_KEYBOARD_1);
  EXPECT_EQ(inputSetup().devices[3], DEVICE_KEYBOARD_1);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 3).caption, "Spiller 4: tastatur 1");
  command(IDM_PLAYER_1 + 1);  // back to keyboard 2, the default: its line goes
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
  const InputSetup& setup = inputSetup();
  EXPECT_EQ(setup.devices[2], DEVICE_PAD_1 + 1);
  EXPECT_EQ(setup.devices[3], DEVICE_NONE);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1], VK_SPACE_KEY);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_1][CONTROL_UP], VK_UP_KEY);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_2][CONTROL_COIN], VK_NUMPAD0_KEY + 7);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_2][CONTROL_START], 0);
  EXPECT_EQ(setup.bindings[SET_PAD][CONTROL_COIN], PAD_START);
  EXPECT_EQ(setup.bindings[SET_PAD][CONTROL_START], PAD_START);
  EXPECT_EQ(headlessMenuItem(IDM_PLAYER_1 + 2).caption, "Spiller 3: spillkontroll 2 (ikke tilkoblet)");
  std::string text = log();
  for (const char* line : {"player4.device=joystick is no device", "keyboard1.up=Escape is no key",
                           "pad.start=Turbo is no pad button"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  headlessSetKey(VK_SPACE_KEY, true);
  EXPECT_TRUE(playerInput(false).players[0].buttons[0]);
  command(IDM_PLAYER_1);  // any change writes the file whole
  std::string file = readFile(CHOICES_FILE_NAME);
  for (const char* line :
       {"keyboard1.button1=Space\n", "keyboard2.coin=Keypad 7\n", "keyboard2.start=none\n",
        "pad.coin=Start\n", "player3.device=pad2\n", "player1.device=keyboard2\n", "other.key=1\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // Every key with a name reads back as itself.
  for (int key = 1; key < 256; ++key)
    if (*keyName(key)) {
      EXPECT_EQ(keyByName(keyName(key)), key) << keyName(key);
    }
}

// The key set-up: a control chosen and a key pressed gives the control that
// key (the control that had it takes the old one); Escape stops the wait and
// a program key is not taken; the pads' buttons the same way. Closing keeps
// it in the file, and the game gets the new key at once.
TEST_F(Players, KeySetupAssignsKeysAndPadButtons) {
  std::vector<std::string> shown;
  headlessQueueDialogSelect(IDC_KEY_CONTROL_LIST, CONTROL_BUTTON_1);
  headlessQueueDialogClick(IDC_KEY_CHOOSE);
  headlessQueueDialogCall(
      [&](PlatformWindow dialog) { shown = headlessListBoxItems(dialog, IDC_KEY_CONTROL_LIST); });
  headlessQueueDialogKey(VK_F5_KEY);  // the program's: not taken, still waiting
  headlessQueueDialogKey('Z');
  headlessQueueDialogDoubleClick(IDC_KEY_CONTROL_LIST, CONTROL_BUTTON_1 + 1);
  headlessQueueDialogKey(VK_ESCAPE_KEY);  // stops the wait, the dialog stays
  headlessQueueDialogDoubleClick(IDC_KEY_CONTROL_LIST, CONTROL_BUTTON_1 + 2);
  headlessQueueDialogKey('Z');  // button 1's: button 1 takes button 3's V
  headlessQueueDialogSelect(IDC_KEY_SET_LIST, SET_PAD);
  headlessQueueDialogDoubleClick(IDC_KEY_CONTROL_LIST, CONTROL_COIN);
  headlessQueueDialogKey('Q');  // no key for a pad's control
  int slot = headlessConnectPad("Test pad");
  headlessQueueDialogCall([slot](PlatformWindow) { headlessSetPadButton(slot, PAD_Y, true); });
  std::vector<std::string> padShown;
  headlessQueueDialogCall(
      [&](PlatformWindow dialog) { padShown = headlessListBoxItems(dialog, IDC_KEY_CONTROL_LIST); });
  headlessQueueDialogClick(IDC_OK);
  command(IDM_KEY_SETUP);
  EXPECT_FALSE(dialogIsOpen());
  EXPECT_EQ(headlessDialogStarved(), 0);
  ASSERT_EQ(shown.size(), size_t(PLAYER_CONTROL_COUNT));
  EXPECT_EQ(shown[CONTROL_UP], "Opp: Up");
  EXPECT_EQ(shown[CONTROL_BUTTON_1], "Knapp 1: <trykk en tast>");
  ASSERT_EQ(padShown.size(), size_t(PLAYER_CONTROL_COUNT));
  EXPECT_EQ(padShown[CONTROL_COIN], "Mynt: Y");
  EXPECT_EQ(padShown[size_t(CONTROL_BUTTON_1 + 3)], "Knapp 4: Back");  // Y's control took the coin's Back

  const InputSetup& setup = inputSetup();
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1], VK_V_KEY);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 1], VK_C_KEY);
  EXPECT_EQ(setup.bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], VK_Z_KEY);
  EXPECT_EQ(setup.bindings[SET_PAD][CONTROL_COIN], PAD_Y);
  std::string file = readFile(CHOICES_FILE_NAME);
  for (const char* line :
       {"keyboard1.button1=V\n", "keyboard1.button3=Z\n", "pad.coin=Y\n", "pad.button4=Back\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  EXPECT_EQ(file.find("keyboard1.button2"), std::string::npos);
  headlessReleaseAllKeys();
  headlessSetKey(VK_Z_KEY, true);
  EngineInput input = playerInput(false);
  EXPECT_TRUE(input.players[0].buttons[2]);
  EXPECT_FALSE(input.players[0].buttons[0]);
  restart();
  EXPECT_EQ(inputSetup().bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], VK_Z_KEY);
  EXPECT_EQ(inputSetup().bindings[SET_PAD][CONTROL_BUTTON_1 + 3], PAD_BACK);

  // "&Normal" gives the shown set its defaults back.
  headlessQueueDialogClick(IDC_NORMAL);
  headlessQueueDialogClick(IDC_OK);
  command(IDM_KEY_SETUP);
  EXPECT_EQ(inputSetup().bindings[SET_KEYBOARD_1][CONTROL_BUTTON_1 + 2], VK_V_KEY);
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("keyboard1."), std::string::npos);
}

}  // namespace
