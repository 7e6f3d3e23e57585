#include "desktop/player_input.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "desktop/choices_file.h"
#include "platform/gamepad.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

InputSetup setup = defaultInputSetup();

// Taps waiting for their frame: more than this many within one frame are
// more than any hand makes, and are dropped.
constexpr int MOST_WAITING_TAPS = 9;

struct ControlState {
  int waiting = 0;         // presses not yet handed to a frame
  bool lastFrame = false;  // pressed in the previous frame's controls
};
ControlState states[PLAYER_COUNT][PLAYER_CONTROL_COUNT];

// The host's state at the start of a frame, read once, so that players on
// the same device see the same presses.
struct SourceSnapshot {
  bool keyDown[256];
  int keyPresses[256];
  bool padDown[PAD_SLOT_COUNT][PAD_BUTTON_COUNT];
  int padPresses[PAD_SLOT_COUNT][PAD_BUTTON_COUNT];
};

void takeSnapshot(SourceSnapshot* s) {
  for (int k = 0; k < 256; ++k) {
    s->keyDown[k] = (platformAsyncKeyState(k) & 0x8000) != 0;
    s->keyPresses[k] = platformKeyPresses(k);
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

Source sourceOf(const SourceSnapshot& s, InputDevice device, int control) {
  if (device == DEVICE_KEYBOARD_1 || device == DEVICE_KEYBOARD_2) {
    int key = setup.bindings[device == DEVICE_KEYBOARD_1 ? SET_KEYBOARD_1 : SET_KEYBOARD_2][control];
    if (key <= 0 || key > 255) return {false, 0};
    return {s.keyDown[key], s.keyPresses[key]};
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
  if (state.waiting > MOST_WAITING_TAPS) state.waiting = MOST_WAITING_TAPS;
  bool pressed;
  if (state.waiting > 0 && state.lastFrame) {
    pressed = false;
  } else if (state.waiting > 0) {
    pressed = true;
    --state.waiting;
  } else {
    pressed = source.down;
  }
  state.lastFrame = pressed;
  return pressed;
}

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

struct KeyNameEntry {
  int key;
  const char* name;
};
const KeyNameEntry KEY_NAMES[] = {
    {VK_BACK_KEY, "Backspace"},
    {VK_TAB_KEY, "Tab"},
    {VK_RETURN_KEY, "Enter"},
    {VK_PAUSE_KEY, "Pause"},
    {VK_ESCAPE_KEY, "Escape"},
    {VK_SPACE_KEY, "Space"},
    {VK_PAGE_UP_KEY, "Page Up"},
    {VK_PAGE_DOWN_KEY, "Page Down"},
    {VK_END_KEY, "End"},
    {VK_HOME_KEY, "Home"},
    {VK_LEFT_KEY, "Left"},
    {VK_UP_KEY, "Up"},
    {VK_RIGHT_KEY, "Right"},
    {VK_DOWN_KEY, "Down"},
    {VK_INSERT_KEY, "Insert"},
    {VK_DELETE_KEY, "Delete"},
    {VK_MULTIPLY_KEY, "Keypad *"},
    {VK_ADD_KEY, "Keypad +"},
    {VK_SUBTRACT_KEY, "Keypad -"},
    {VK_DECIMAL_KEY, "Keypad ."},
    {VK_DIVIDE_KEY, "Keypad /"},
    {VK_LEFT_SHIFT_KEY, "Left Shift"},
    {VK_RIGHT_SHIFT_KEY, "Right Shift"},
    {VK_LEFT_CONTROL_KEY, "Left Ctrl"},
    {VK_RIGHT_CONTROL_KEY, "Right Ctrl"},
    {VK_SEMICOLON_KEY, ";"},
    {VK_EQUALS_KEY, "="},
    {VK_COMMA_KEY, ","},
    {VK_MINUS_KEY, "-"},
    {VK_PERIOD_KEY, "."},
    {VK_SLASH_KEY, "/"},
    {VK_LEFT_BRACKET_KEY, "["},
    {VK_BACKSLASH_KEY, "\\"},
    {VK_RIGHT_BRACKET_KEY, "]"},
    {VK_QUOTE_KEY, "'"},
};

// The names of the keys made of a letter, a digit or a number.
char madeNames[256][12];

const char* const PAD_BUTTON_NAMES[PAD_BUTTON_COUNT] = {"Up", "Down", "Left", "Right", "A",     "B",
                                                        "X",  "Y",    "LB",   "RB",    "Start", "Back"};
const char* const CONTROL_KEYS[PLAYER_CONTROL_COUNT] = {"up",      "down",    "left",    "right",
                                                        "button1", "button2", "button3", "button4",
                                                        "button5", "button6", "start",   "coin"};
const char* const CONTROL_CAPTIONS[PLAYER_CONTROL_COUNT] = {"Opp",     "Ned",     "Venstre", "Høyre",
                                                            "Knapp 1", "Knapp 2", "Knapp 3", "Knapp 4",
                                                            "Knapp 5", "Knapp 6", "Start",   "Mynt"};
const char* const DEVICE_CAPTIONS[DEVICE_COUNT] = {
    "tastatur 1",      "tastatur 2", "spillkontroll 1", "spillkontroll 2", "spillkontroll 3",
    "spillkontroll 4", "ingen"};
const char* const DEVICE_KEYS[DEVICE_COUNT] = {"keyboard1", "keyboard2", "pad1", "pad2",
                                               "pad3",      "pad4",      "none"};
const char* const SET_KEYS[BINDING_SET_COUNT] = {"keyboard1", "keyboard2", "pad"};

std::string playerKey(int player) { return "player" + std::to_string(player + 1) + ".device"; }
std::string bindingKey(int set, int control) {
  return std::string(SET_KEYS[set]) + "." + CONTROL_KEYS[control];
}
std::string bindingName(int set, int value) {
  if (set == SET_PAD) return padButtonName(value);
  return value == 0 ? "none" : keyName(value);
}
bool fieldValid(int set, int value) {
  if (set == SET_PAD) return value >= 0 && value < PAD_BUTTON_COUNT;
  return value == 0 || (*keyName(value) && !isProgramKey(value));
}

bool keptFaultShown = false;

}  // namespace

InputSetup defaultInputSetup() {
  InputSetup s{};
  s.devices[0] = DEVICE_KEYBOARD_1;
  s.devices[1] = DEVICE_KEYBOARD_2;
  s.devices[2] = DEVICE_NONE;
  s.devices[3] = DEVICE_NONE;
  const int32_t keyboard1[PLAYER_CONTROL_COUNT] = {VK_UP_KEY, VK_DOWN_KEY, VK_LEFT_KEY, VK_RIGHT_KEY,
                                                   VK_X_KEY,  VK_C_KEY,    VK_V_KEY,    VK_D_KEY,
                                                   VK_F_KEY,  VK_G_KEY,    VK_F1_KEY,   VK_F3_KEY};
  const int32_t keyboard2[PLAYER_CONTROL_COUNT] = {'I', 'K', 'J', 'L', 'A',       'S',
                                                   'Q', 'W', 'E', 'R', VK_F2_KEY, VK_F4_KEY};
  const int32_t pad[PLAYER_CONTROL_COUNT] = {
      PAD_UP, PAD_DOWN, PAD_LEFT,          PAD_RIGHT,          PAD_A,     PAD_B,
      PAD_X,  PAD_Y,    PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_START, PAD_BACK};
  std::memcpy(s.bindings[SET_KEYBOARD_1], keyboard1, sizeof keyboard1);
  std::memcpy(s.bindings[SET_KEYBOARD_2], keyboard2, sizeof keyboard2);
  std::memcpy(s.bindings[SET_PAD], pad, sizeof pad);
  return s;
}

InputSetup& inputSetup() { return setup; }

EngineInput playerInput(bool swapArrows) {
  SourceSnapshot snapshot;
  takeSnapshot(&snapshot);
  EngineInput input{};
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    InputDevice device = setup.devices[player];
    for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
      bool pressed = nextFrameState(states[player][control], sourceOf(snapshot, device, control));
      bool* target = controlOf(input.players[player], control, swapArrows);
      *target = *target || pressed;
    }
  }
  return input;
}

void dropWaitingPresses() {
  SourceSnapshot snapshot;
  takeSnapshot(&snapshot);  // the counts so far are taken and dropped
  for (auto& player : states)
    for (ControlState& state : player) state.waiting = 0;
}

bool isProgramKey(int key) {
  switch (key) {
    case VK_ESCAPE_KEY:
    case VK_TAB_KEY:
    case VK_P_KEY:
    case VK_PAUSE_KEY:
    case VK_F5_KEY:
    case VK_F6_KEY:
    case VK_F7_KEY:
    case VK_F8_KEY:
    case VK_F10_KEY:
    case VK_F12_KEY:
    case VK_ADD_KEY:
    case VK_SUBTRACT_KEY:
    case VK_RETURN_KEY:
      return true;
    default:
      return false;
  }
}

const char* keyName(int key) {
  if (key <= 0 || key > 255) return "";
  for (const KeyNameEntry& e : KEY_NAMES)
    if (e.key == key) return e.name;
  char* made = madeNames[key];
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    std::snprintf(made, sizeof madeNames[key], "%c", char(key));
  else if (key >= VK_F1_KEY && key <= VK_F12_KEY)
    std::snprintf(made, sizeof madeNames[key], "F%d", key - VK_F1_KEY + 1);
  else if (key >= VK_NUMPAD0_KEY && key <= VK_NUMPAD0_KEY + 9)
    std::snprintf(made, sizeof madeNames[key], "Keypad %d", key - VK_NUMPAD0_KEY);
  else
    made[0] = 0;
  return made;
}

int keyByName(const std::string& name) {
  if (name.empty()) return 0;
  for (int key = 1; key < 256; ++key)
    if (name == keyName(key)) return key;
  return 0;
}

const char* padButtonName(int button) {
  return button >= 0 && button < PAD_BUTTON_COUNT ? PAD_BUTTON_NAMES[button] : "";
}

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

void takeInputChoices() {
  const Choices& choices = runChoices();
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    const std::string* text = choices.find(playerKey(player));
    if (!text) continue;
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
      int value = set == SET_PAD ? padButtonByName(*text) : (*text == "none" ? 0 : keyByName(*text));
      bool known = set == SET_PAD ? value >= 0 : (*text == "none" || value != 0);
      if (known && fieldValid(set, value))
        setup.bindings[set][control] = value;
      else
        messageLogWrite("%s: %s=%s is no %s the controls can have; the default stays\n", CHOICES_FILE_NAME,
                        key.c_str(), text->c_str(), set == SET_PAD ? "pad button" : "key");
    }
}

void keepInputChoices() {
  Choices& choices = runChoices();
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
  if (writeRunChoices(&error) || keptFaultShown) return;
  keptFaultShown = true;
  platformMessageBox(("The player and key settings could not be saved: " + error).c_str(), "Error");
}

void resetPlayerInput() {
  setup = defaultInputSetup();
  for (auto& player : states)
    for (ControlState& state : player) state = ControlState{};
  keptFaultShown = false;
}
