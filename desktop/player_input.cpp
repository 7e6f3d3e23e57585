/*
 * Turns the held keys, pad buttons and press counts into the engine's controls for one frame, and
 * moves the device and binding choices to and from the choices file. Each frame playerInput takes
 * one snapshot, finds every control's source through the player's device and its binding set, and
 * passes it through that control's ControlState, which carries waiting taps from frame to frame.
 * Reading choices lays stored values over the set-up already there, and keeping them stores only
 * what differs from the defaults. Both directions use the same name tables, so a written value can
 * be read back.
 */
#include "desktop/player_input.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "platform/gamepad.h"
#include "platform/platform.h"

namespace {

// The host's state at the start of a frame, read once, so that players on
// the same device see the same presses.
struct SourceSnapshot {
  bool keyDown[KEY_PLACES];
  int keyPresses[KEY_PLACES];
  bool padDown[PAD_SLOT_COUNT][PAD_BUTTON_COUNT];
  int padPresses[PAD_SLOT_COUNT][PAD_BUTTON_COUNT];
};

// Taking a snapshot uses up the keyboard's press counts, so a second one in the same frame would
// find the presses gone. That is why playerInput takes it once, before its loop over the players.
void takeSnapshot(Keyboard& keyboard, SourceSnapshot* s) {
  for (int place = 0; place < KEY_PLACES; ++place) {
    s->keyDown[place] = keyboard.down[place];
    s->keyPresses[place] = keyboard.presses[place];
    keyboard.presses[place] = 0;
  }
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot)
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
      s->padDown[slot][b] = platformPadButtonDown(slot, b);
      s->padPresses[slot][b] = platformPadButtonPresses(slot, b);
    }
}

struct Source {
  bool down;
  int presses;
};

// Device, then set, then binding lead to the state in the snapshot. All pad slots share the one
// SET_PAD row, so a changed pad binding holds for every pad. DEVICE_NONE, an unbound key or a
// button out of range reads as released with no presses.
Source sourceOf(const InputSetup& setup, const SourceSnapshot& s, InputDevice device, int control) {
  if (device == DEVICE_KEYBOARD_1 || device == DEVICE_KEYBOARD_2) {
    int place =
        keyPlace(setup.bindings[device == DEVICE_KEYBOARD_1 ? SET_KEYBOARD_1 : SET_KEYBOARD_2][control]);
    // A negative place means the bound key has none in the snapshot arrays, so it must not be used
    // as an index.
    if (place < 0) return {false, 0};
    return {s.keyDown[place], s.keyPresses[place]};
  }
  if (device >= DEVICE_PAD_1 && device < DEVICE_PAD_1 + PAD_SLOT_COUNT) {
    int slot = device - DEVICE_PAD_1;
    int button = setup.bindings[SET_PAD][control];
    if (button < 0 || button >= PAD_BUTTON_COUNT) return {false, 0};
    return {s.padDown[slot][button], s.padPresses[slot][button]};
  }
  return {false, 0};
}

// A press waiting goes into the frame unless the last frame had the control
// pressed: then this frame shows it released first, so the game sees a new
// press. Without presses waiting the control is as the device holds it.
bool nextFrameState(ControlState& state, const Source& source) {
  state.waiting += source.presses;
  // The limit keeps a backlog from playing on long after the hand has stopped: 7 waiting and 4 new
  // ones make 9, not 11.
  if (state.waiting > MOST_WAITING_TAPS) state.waiting = MOST_WAITING_TAPS;
  bool pressed;
  // Two taps within one frame, with the key already up again, come out over four frames as
  // pressed, released, pressed, released. The released frame uses up no tap; only the pressed ones
  // lower the count.
  if (state.waiting > 0 && state.lastFrame) {
    pressed = false;
  } else if (state.waiting > 0) {
    pressed = true;
    --state.waiting;
  } else {
    pressed = source.down;
  }
  // Remembers what the game was shown, not what the device holds, because the next frame's forced
  // release depends on the former.
  state.lastFrame = pressed;
  return pressed;
}

// Each control leads to a field of its own, with or without swapArrows, so no two directions
// collide. The default case expects one of the six buttons and does not check the index.
bool* controlOf(EnginePlayer& p, int control, bool swapArrows) {
  switch (control) {
    case CONTROL_UP:
      return swapArrows ? &p.left : &p.up;
    case CONTROL_DOWN:
      return swapArrows ? &p.right : &p.down;
    case CONTROL_LEFT:
      return swapArrows ? &p.down : &p.left;
    case CONTROL_RIGHT:
      return swapArrows ? &p.up : &p.right;
    case CONTROL_START:
      return &p.start;
    case CONTROL_COIN:
      return &p.coin;
    default:
      return &p.buttons[control - CONTROL_BUTTON_1];
  }
}

const char* const PAD_BUTTON_NAMES[PAD_BUTTON_COUNT] = {"Up", "Down", "Left", "Right", "A",     "B",
                                                        "X",  "Y",    "LB",   "RB",    "Start", "Back"};
// Indexed by PlayerControl, so the order must follow the enum. These words are also parts of the
// keys in the choices file: renaming one leaves values stored under the old name unread.
const char* const CONTROL_KEYS[PLAYER_CONTROL_COUNT] = {"up",      "down",    "left",    "right",
                                                        "button1", "button2", "button3", "button4",
                                                        "button5", "button6", "start",   "coin"};
const char* const CONTROL_CAPTIONS[PLAYER_CONTROL_COUNT] = {"Opp",     "Ned",     "Venstre", "Høyre",
                                                            "Knapp 1", "Knapp 2", "Knapp 3", "Knapp 4",
                                                            "Knapp 5", "Knapp 6", "Start",   "Mynt"};
const char* const DEVICE_CAPTIONS[DEVICE_COUNT] = {
    "tastatur 1",      "tastatur 2", "spillkontroll 1", "spillkontroll 2", "spillkontroll 3",
    "spillkontroll 4", "ingen"};
// In the order of InputDevice; takeInputChoices turns the index found here straight into the enum
// value.
const char* const DEVICE_KEYS[DEVICE_COUNT] = {"keyboard1", "keyboard2", "pad1", "pad2",
                                               "pad3",      "pad4",      "none"};
const char* const SET_KEYS[BINDING_SET_COUNT] = {"keyboard1", "keyboard2", "pad"};

// Players count from 0 in the code and from 1 in the file: player 0 is "player1.device".
std::string playerKey(int player) { return "player" + std::to_string(player + 1) + ".device"; }
std::string bindingKey(int set, int control) {
  return std::string(SET_KEYS[set]) + "." + CONTROL_KEYS[control];
}
std::string bindingName(int set, int value) {
  if (set == SET_PAD) return padButtonName(value);
  return value == KEY_NONE ? "none" : keyName(value);
}
// Only key sets can leave a control unbound; a pad binding must be a real button.
bool fieldValid(int set, int value) {
  if (set == SET_PAD) return value >= 0 && value < PAD_BUTTON_COUNT;
  return value == KEY_NONE || isControlKey(value);
}

}  // namespace

InputSetup defaultInputSetup() {
  InputSetup s{};
  s.devices[0] = DEVICE_KEYBOARD_1;
  s.devices[1] = DEVICE_KEYBOARD_2;
  s.devices[2] = DEVICE_NONE;
  s.devices[3] = DEVICE_NONE;
  const int32_t keyboard1[PLAYER_CONTROL_COUNT] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_X,  KEY_C,
                                                   KEY_V,  KEY_D,    KEY_F,    KEY_G,     KEY_F1, KEY_F3};
  const int32_t keyboard2[PLAYER_CONTROL_COUNT] = {'i', 'k', 'j', 'l', 'a',    's',
                                                   'q', 'w', 'e', 'r', KEY_F2, KEY_F4};
  const int32_t pad[PLAYER_CONTROL_COUNT] = {
      PAD_UP, PAD_DOWN, PAD_LEFT,          PAD_RIGHT,          PAD_A,     PAD_B,
      PAD_X,  PAD_Y,    PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_START, PAD_BACK};
  // Each local array has the length and element type of one bindings row, so the copy fills
  // exactly that row.
  std::memcpy(s.bindings[SET_KEYBOARD_1], keyboard1, sizeof keyboard1);
  std::memcpy(s.bindings[SET_KEYBOARD_2], keyboard2, sizeof keyboard2);
  std::memcpy(s.bindings[SET_PAD], pad, sizeof pad);
  return s;
}

PlayerInput defaultPlayerInput() {
  PlayerInput players;
  players.setup = defaultInputSetup();
  return players;
}

EngineInput playerInput(PlayerInput& players, Keyboard& keyboard, bool swapArrows) {
  SourceSnapshot snapshot;
  takeSnapshot(keyboard, &snapshot);
  EngineInput input{};
  // Players on the same device read the same snapshot but keep their own tap states, so neither
  // uses up the other's presses.
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    InputDevice device = players.setup.devices[player];
    for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
      bool pressed =
          nextFrameState(players.states[player][control], sourceOf(players.setup, snapshot, device, control));
      bool* target = controlOf(input.players[player], control, swapArrows);
      *target = *target || pressed;
    }
  }
  return input;
}

void dropWaitingPresses(PlayerInput& players, Keyboard& keyboard) {
  SourceSnapshot snapshot;
  takeSnapshot(keyboard, &snapshot);  // the counts so far are taken and dropped
  // lastFrame stays as it was, so a new tap right after this still gets its released frame if the
  // control was last shown pressed.
  for (auto& player : players.states)
    for (ControlState& state : player) state.waiting = 0;
}

bool isProgramKey(int32_t key) {
  switch (key) {
    case KEY_ESCAPE:
    case KEY_TAB:
    case KEY_P:
    case KEY_PAUSE:
    case KEY_F5:
    case KEY_F6:
    case KEY_F7:
    case KEY_F8:
    case KEY_F10:
    case KEY_F12:
    case KEY_KEYPAD_PLUS:
    case KEY_KEYPAD_MINUS:
    case KEY_RETURN:
    case KEY_KEYPAD_ENTER:
      return true;
    default:
      return false;
  }
}

// An empty key name marks a key that cannot be bound, as it could not be written to the choices
// file by name.
bool isControlKey(int32_t key) { return *keyName(key) && !isProgramKey(key); }

const char* padButtonName(int button) {
  return button >= 0 && button < PAD_BUTTON_COUNT ? PAD_BUTTON_NAMES[button] : "";
}

// The match is exact, capitals included: "Start" is found, "start" gives -1.
int padButtonByName(const std::string& name) {
  for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
    if (name == PAD_BUTTON_NAMES[b]) return b;
  return -1;
}

const char* controlKey(int control) {
  return control >= 0 && control < PLAYER_CONTROL_COUNT ? CONTROL_KEYS[control] : "";
}
const char* controlCaption(int control) {
  return control >= 0 && control < PLAYER_CONTROL_COUNT ? CONTROL_CAPTIONS[control] : "";
}
const char* deviceCaption(InputDevice device) {
  return device >= 0 && device < DEVICE_COUNT ? DEVICE_CAPTIONS[device] : "";
}
const char* deviceKey(InputDevice device) {
  return device >= 0 && device < DEVICE_COUNT ? DEVICE_KEYS[device] : "";
}

// A missing or refused value leaves the set-up untouched, so the defaults must be in place before
// this is called.
void takeInputChoices(PlayerInput& players, const Choices& choices) {
  InputSetup& setup = players.setup;
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    const std::string* text = choices.find(playerKey(player));
    if (!text) continue;
    // Running through to DEVICE_COUNT means that no name matched.
    int device = 0;
    while (device < DEVICE_COUNT && *text != DEVICE_KEYS[device]) ++device;
    if (device < DEVICE_COUNT)
      setup.devices[player] = InputDevice(device);
    else
      messageLogWrite("%s: %s=%s is no device (keyboard1, keyboard2, pad1-pad4 or none); the default stays\n",
                      CHOICES_FILE_NAME, playerKey(player).c_str(), text->c_str());
  }
  for (int set = 0; set < BINDING_SET_COUNT; ++set)
    for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
      std::string key = bindingKey(set, control);
      const std::string* text = choices.find(key);
      if (!text) continue;
      int value = set == SET_PAD ? padButtonByName(*text) : (*text == "none" ? KEY_NONE : keyByName(*text));
      // KEY_NONE counts as a valid answer only when the text is "none" itself; for other text it
      // means the name was not recognised.
      bool known = set == SET_PAD ? value >= 0 : (*text == "none" || value != KEY_NONE);
      // A recognised key can still be refused here, when it is one the program keeps for itself.
      if (known && fieldValid(set, value))
        setup.bindings[set][control] = value;
      else
        messageLogWrite("%s: %s=%s is no %s the controls can have; the default stays\n", CHOICES_FILE_NAME,
                        key.c_str(), text->c_str(), set == SET_PAD ? "pad button" : "key");
    }
}

// Values equal to the defaults are erased, so setting a control back to its default also removes
// its old line. The copy in choices is changed before writing and stays changed if the write
// fails.
void keepInputChoices(PlayerInput& players, Choices& choices) {
  const InputSetup& setup = players.setup;
  const InputSetup defaults = defaultInputSetup();
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    if (setup.devices[player] == defaults.devices[player])
      choices.erase(playerKey(player));
    else
      choices.set(playerKey(player), deviceKey(setup.devices[player]));
  }
  for (int set = 0; set < BINDING_SET_COUNT; ++set)
    for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
      std::string key = bindingKey(set, control);
      if (setup.bindings[set][control] == defaults.bindings[set][control])
        choices.erase(key);
      else
        choices.set(key, bindingName(set, setup.bindings[set][control]));
    }
  std::string error;
  // Later failures return silently once the message has been shown, though each call still tries
  // to write.
  if (writeRunChoices(choices, &error) || players.keptFaultShown) return;
  players.keptFaultShown = true;
  platformMessageBox(("The player and key settings could not be saved: " + error).c_str(), "Error");
}
