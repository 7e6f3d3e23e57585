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
#include "desktop/choices_file.h"
#include "desktop/keyboard.h"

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
  // Keys (desktop/keys.h) of keyboards 1 and 2; pad buttons
  // (platform/gamepad.h) for SET_PAD. KEY_NONE in a key set: no key.
  int32_t bindings[BINDING_SET_COUNT][PLAYER_CONTROL_COUNT];
};

// Taps waiting for their frame: more than this many within one frame are
// more than any hand makes, and are dropped.
constexpr int MOST_WAITING_TAPS = 9;

struct ControlState {
  int waiting = 0;         // presses not yet handed to a frame
  bool lastFrame = false;  // pressed in the previous frame's controls
};

// The run's players: their set-up and each control's presses on the way.
struct PlayerInput {
  InputSetup setup;
  ControlState states[PLAYER_COUNT][PLAYER_CONTROL_COUNT];
  bool keptFaultShown = false;  // a choices file that cannot be written is told once a run
};

// Keyboard 1 as it always was (arrows, X C V D F G, F1 start, F3 coin),
// keyboard 2 (I K J L, A S Q W E R, F2 start, F4 coin), the pads' d-pad and
// stick, A B X Y and the shoulders, Start, Back as coin; player 1 on
// keyboard 1, player 2 on keyboard 2, players 3 and 4 on none.
InputSetup defaultInputSetup();
// Program start: the default set-up, nothing waiting.
PlayerInput defaultPlayerInput();

// The frame's controls: each player's device read through its set; with
// swapArrows every player's directions are turned a quarter turn (up acts as
// left, left as down, down as right, right as up). Takes the keyboard's and
// the pads' press counts: call it once a frame.
EngineInput playerInput(PlayerInput& players, Keyboard& keyboard, bool swapArrows);
// Forgets the presses counted so far and every tap still waiting (a dialog
// that took keys, a load or a reset).
void dropWaitingPresses(PlayerInput& players, Keyboard& keyboard);

// Keys the program keeps for itself (Escape, Tab, P, Pause, F5-F8, F10,
// F12, keypad + and -, both Enter keys): no control can have them.
bool isProgramKey(int32_t key);
// Whether a control may have the key: one with a name that the program
// does not keep.
bool isControlKey(int32_t key);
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
void takeInputChoices(PlayerInput& players, const Choices& choices);
void keepInputChoices(PlayerInput& players, Choices& choices);
