// The players at the desktop: which device each of players 1-4 plays on
// (keyboard 1, keyboard 2, one of the four gamepad slots, or none), the keys
// of the two key sets and the pad buttons of the gamepads, and the frame's
// controls made from them. Short taps are never lost: every press the host
// counted between two frames reaches the game as a press of its own, with a
// released frame between two of them.
#pragma once
#include <cstdint>
#include <string>

#include "control/engine.h"

constexpr int PLAYER_COUNT = 4;

enum InputDevice : int32_t {
  DEVICE_KEYBOARD_1,
  DEVICE_KEYBOARD_2,
  DEVICE_PAD_1,  // to DEVICE_PAD_1 + 3: the gamepad slots
  DEVICE_NONE = DEVICE_PAD_1 + 4,
  DEVICE_COUNT
};

enum PlayerControl : int32_t {
  CONTROL_UP,
  CONTROL_DOWN,
  CONTROL_LEFT,
  CONTROL_RIGHT,
  CONTROL_BUTTON_1,  // to CONTROL_BUTTON_1 + 5
  CONTROL_START = CONTROL_BUTTON_1 + 6,
  CONTROL_COIN,
  PLAYER_CONTROL_COUNT
};

// The key sets and the pads' buttons: what stands for each control.
enum BindingSet : int32_t { SET_KEYBOARD_1, SET_KEYBOARD_2, SET_PAD, BINDING_SET_COUNT };

struct InputSetup {
  InputDevice devices[PLAYER_COUNT];
  // Virtual keys (platform/keys.h) of keyboards 1 and 2; pad buttons
  // (platform/gamepad.h) for SET_PAD. 0 in a key set: no key.
  int32_t bindings[BINDING_SET_COUNT][PLAYER_CONTROL_COUNT];
};

// Keyboard 1 as it always was (arrows, X C V D F G, F1 start, F3 coin),
// keyboard 2 (I K J L, A S Q W E R, F2 start, F4 coin), the pads' d-pad and
// stick, A B X Y and the shoulders, Start, Back as coin; player 1 on
// keyboard 1, player 2 on keyboard 2, players 3 and 4 on none.
InputSetup defaultInputSetup();
// The run's set-up.
InputSetup& inputSetup();

// The frame's controls: each player's device read through its set; with
// swapArrows every player's directions are turned a quarter turn (up acts as
// left, left as down, down as right, right as up). Takes the host's press
// counts: call it once a frame.
EngineInput playerInput(bool swapArrows);
// Forgets the presses counted so far and every tap still waiting (a dialog
// that took keys, a load or a reset).
void dropWaitingPresses();

// Keys the program keeps for itself (Escape, Tab, P, Pause, F5-F8, F10,
// F12, keypad + and -, Enter): no control can have them.
bool isProgramKey(int virtualKey);
// A key's name ("Left", "X", "F1", "Keypad 0", ...); "" for a key code that
// has none. keyByName is its inverse (0 for no such name).
const char* keyName(int virtualKey);
int keyByName(const std::string& name);
// A pad button's name ("A", "Start", "Up", ...) and its inverse (-1).
const char* padButtonName(int button);
int padButtonByName(const std::string& name);
// "up", "button1", "start", ...: the control's name in the choices file;
// and its caption in the key set-up ("Opp", "Knapp 1", "Start", "Mynt", ...).
const char* controlKey(int control);
const char* controlCaption(int control);
// The device's caption in the menu ("tastatur 1", "spillkontroll 2", "ingen")
// and its name in the choices file ("keyboard1", "pad2", "none").
const char* deviceCaption(InputDevice device);
const char* deviceKey(InputDevice device);

// Remembered in the choices file (desktop/choices_file.h): player1.device
// ... player4.device, keyboard1.up ... keyboard2.coin (key names), pad.up
// ... pad.coin (pad button names); only the values that differ from the
// defaults. takeInputChoices reads them at start (a value the program
// cannot take is passed over with a line in the message log);
// keepInputChoices writes the set-up's values after a change (a file that
// cannot be written is named in a message box, once a run).
void takeInputChoices();
void keepInputChoices();
// Back to the defaults, nothing waiting (tests, program start).
void resetPlayerInput();
