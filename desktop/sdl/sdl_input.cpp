// The host's events: SDL's own, taken at the start of each pumping round and
// turned into the frame loop's (keys as SDL's key codes, the window's close,
// focus and size), after the menu choices and dialog actions the last
// present saw; and the gamepads (SDL's game-controller API, hot-plugged),
// followed in the same round. While a message box is up, Enter and Escape
// dismiss it and no other key reaches the program.
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>

#include "desktop/keys.h"
#include "desktop/sdl/sdl_host.h"
#include "platform/gamepad.h"

// The desktop's key codes are SDL's.
constexpr int32_t SAME_KEYS[][2] = {
    {KEY_RETURN, SDLK_RETURN},
    {KEY_ESCAPE, SDLK_ESCAPE},
    {KEY_TAB, SDLK_TAB},
    {KEY_BACKSPACE, SDLK_BACKSPACE},
    {KEY_SPACE, SDLK_SPACE},
    {KEY_A, SDLK_a},
    {KEY_X, SDLK_x},
    {KEY_0, SDLK_0},
    {KEY_DELETE, SDLK_DELETE},
    {KEY_F1, SDLK_F1},
    {KEY_F12, SDLK_F12},
    {KEY_PAUSE, SDLK_PAUSE},
    {KEY_LEFT, SDLK_LEFT},
    {KEY_RIGHT, SDLK_RIGHT},
    {KEY_UP, SDLK_UP},
    {KEY_DOWN, SDLK_DOWN},
    {KEY_INSERT, SDLK_INSERT},
    {KEY_HOME, SDLK_HOME},
    {KEY_PAGE_UP, SDLK_PAGEUP},
    {KEY_END, SDLK_END},
    {KEY_PAGE_DOWN, SDLK_PAGEDOWN},
    {KEY_KEYPAD_PLUS, SDLK_KP_PLUS},
    {KEY_KEYPAD_MINUS, SDLK_KP_MINUS},
    {KEY_KEYPAD_MULTIPLY, SDLK_KP_MULTIPLY},
    {KEY_KEYPAD_DIVIDE, SDLK_KP_DIVIDE},
    {KEY_KEYPAD_ENTER, SDLK_KP_ENTER},
    {KEY_KEYPAD_PERIOD, SDLK_KP_PERIOD},
    {KEY_KEYPAD_1, SDLK_KP_1},
    {KEY_KEYPAD_1 + 8, SDLK_KP_9},
    {KEY_KEYPAD_0, SDLK_KP_0},
    {KEY_LEFT_CONTROL, SDLK_LCTRL},
    {KEY_LEFT_SHIFT, SDLK_LSHIFT},
    {KEY_LEFT_ALT, SDLK_LALT},
    {KEY_RIGHT_CONTROL, SDLK_RCTRL},
    {KEY_RIGHT_SHIFT, SDLK_RSHIFT},
    {KEY_RIGHT_ALT, SDLK_RALT},
    {KEY_SEMICOLON, SDLK_SEMICOLON},
    {KEY_EQUALS, SDLK_EQUALS},
    {KEY_COMMA, SDLK_COMMA},
    {KEY_MINUS, SDLK_MINUS},
    {KEY_PERIOD, SDLK_PERIOD},
    {KEY_SLASH, SDLK_SLASH},
    {KEY_LEFT_BRACKET, SDLK_LEFTBRACKET},
    {KEY_BACKSLASH, SDLK_BACKSLASH},
    {KEY_RIGHT_BRACKET, SDLK_RIGHTBRACKET},
    {KEY_QUOTE, SDLK_QUOTE},
};
constexpr bool keysAreSdls() {
  for (const auto& pair : SAME_KEYS)
    if (pair[0] != pair[1]) return false;
  return true;
}
static_assert(keysAreSdls());

namespace {

void post(const HostEvent& event) { sdl.events.push_back(event); }

// ---- Gamepads ---------------------------------------------------------------------
// The left stick counts as a direction past half its travel.
constexpr int STICK_THRESHOLD = 16384;

struct PadSlot {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID instance = -1;
  std::string name;
  bool buttons[PAD_BUTTON_COUNT] = {};  // the d-pad and the other buttons as SDL reports them
  bool stick[4] = {};                   // the left stick past the threshold: up, down, left, right
  bool down[PAD_BUTTON_COUNT] = {};     // what the program sees: d-pad or stick for the directions
  int presses[PAD_BUTTON_COUNT] = {};
};
PadSlot pads[PAD_SLOT_COUNT];
bool padsStarted = false;

int padButtonOf(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
      return PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
      return PAD_B;
    case SDL_CONTROLLER_BUTTON_X:
      return PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PAD_Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_START:
      return PAD_START;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PAD_BACK;
    default:
      return -1;
  }
}

PadSlot* padOf(SDL_JoystickID instance) {
  for (PadSlot& pad : pads)
    if (pad.controller && pad.instance == instance) return &pad;
  return nullptr;
}

// What the program sees follows the raw state; each new press is counted
// and told to the frame loop (the key set-up waits for one).
void settlePad(PadSlot& pad) {
  for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
    const bool down = pad.buttons[b] || (b <= PAD_RIGHT && pad.stick[b]);
    if (down && !pad.down[b]) {
      ++pad.presses[b];
      HostEvent event{HOST_PAD_BUTTON, b};
      event.value = int32_t(&pad - pads);
      if (sdl.messageBoxes.empty()) post(event);
    }
    pad.down[b] = down;
  }
}

void openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  if (padOf(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;  // already in a slot
  for (PadSlot& pad : pads) {
    if (pad.controller) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
      SDL_Log("SDL_GameControllerOpen: %s", SDL_GetError());
      return;
    }
    pad = PadSlot{};
    pad.controller = controller;
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    pad.name = name ? name : "Gamepad";
    return;
  }
}

void closePad(SDL_JoystickID instance) {
  if (PadSlot* pad = padOf(instance)) {
    SDL_GameControllerClose(pad->controller);
    *pad = PadSlot{};
  }
}

void onPadButton(const SDL_ControllerButtonEvent& event) {
  PadSlot* pad = padOf(event.which);
  const int button = padButtonOf(event.button);
  if (!pad || button < 0) return;
  pad->buttons[button] = event.state == SDL_PRESSED;
  settlePad(*pad);
}

void onPadAxis(const SDL_ControllerAxisEvent& event) {
  PadSlot* pad = padOf(event.which);
  if (!pad) return;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad->stick[PAD_LEFT] = event.value <= -STICK_THRESHOLD;
    pad->stick[PAD_RIGHT] = event.value >= STICK_THRESHOLD;
  } else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad->stick[PAD_UP] = event.value <= -STICK_THRESHOLD;
    pad->stick[PAD_DOWN] = event.value >= STICK_THRESHOLD;
  } else {
    return;
  }
  settlePad(*pad);
}

// ---- Keys and the window --------------------------------------------------------
bool isBoxKey(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE; }

bool boxKeyHeld(SDL_Keycode key) {
  return std::find(sdl.boxKeys.begin(), sdl.boxKeys.end(), key) != sdl.boxKeys.end();
}

void onKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const bool down = event.type == SDL_KEYDOWN;
  if (!down) std::erase(sdl.boxKeys, key);
  if (down && !sdl.messageBoxes.empty()) {
    // Nothing below the box reacts; Enter and Escape dismiss it.
    if (!event.repeat && isBoxKey(key)) {
      sdl.messageBoxes.front().dismissed = true;
      if (!boxKeyHeld(key)) sdl.boxKeys.push_back(key);
    }
    return;
  }
  if (down && event.repeat && boxKeyHeld(key)) return;
  HostEvent out{HOST_KEY, int32_t(key)};
  out.down = down;
  out.repeat = event.repeat != 0;
  out.alt = (event.keysym.mod & KMOD_ALT) != 0;
  out.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  // An open menu of the bar has the keyboard; a dialog's keys are the dialog's.
  out.captured = ImGui::GetIO().WantCaptureKeyboard && !sdl.dialogShown;
  post(out);
}

void onWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      dismissMessageBoxes();  // the user wants out: the close acts once the box is gone
      post(HostEvent{HOST_CLOSE});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      post(HostEvent{HOST_FOCUS, 1});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      post(HostEvent{HOST_FOCUS, 0});
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      post(HostEvent{HOST_MINIMIZED});
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      post(HostEvent{HOST_MAXIMIZED});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // Full screen's own size is not the window's; a size the program set is no news.
      const int32_t width = event.data1, height = event.data2 - sdl.menuHeight;
      if (sdl.fullScreen || height <= 0 || (width == sdl.viewWidth && height == sdl.viewHeight)) break;
      sdl.viewWidth = width;
      sdl.viewHeight = height;
      HostEvent resized{HOST_RESIZED};
      resized.width = width;
      resized.height = height;
      post(resized);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void handleEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  switch (event.type) {
    case SDL_QUIT:
      dismissMessageBoxes();
      post(HostEvent{HOST_CLOSE});
      break;
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(event.key);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openPad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      onPadButton(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      onPadAxis(event.caxis);
      break;
    default:
      break;
  }
}

bool hostNextEvent(HostEvent* event) {
  if (!sdl.roundOpen && sdl.window) {
    SDL_Event next;
    while (SDL_PollEvent(&next)) handleEvent(next);
  }
  sdl.roundOpen = true;
  if (sdl.events.empty()) {
    sdl.roundOpen = false;
    return false;
  }
  *event = sdl.events.front();
  sdl.events.pop_front();
  return true;
}

// The game-controller part of SDL is started with the window; a host
// without it still runs, with no pads.
void startPads() {
  if (padsStarted) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("SDL_InitSubSystem(GAMECONTROLLER): %s", SDL_GetError());
    return;
  }
  padsStarted = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
}

void stopPads() {
  for (PadSlot& pad : pads) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad = PadSlot{};
  }
  if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsStarted = false;
}

bool platformPadConnected(int slot) {
  return slot >= 0 && slot < PAD_SLOT_COUNT && pads[slot].controller != nullptr;
}
const char* platformPadName(int slot) { return platformPadConnected(slot) ? pads[slot].name.c_str() : ""; }
bool platformPadButtonDown(int slot, int button) {
  return platformPadConnected(slot) && button >= 0 && button < PAD_BUTTON_COUNT && pads[slot].down[button];
}
int platformPadButtonPresses(int slot, int button) {
  if (!platformPadConnected(slot) || button < 0 || button >= PAD_BUTTON_COUNT) return 0;
  const int presses = pads[slot].presses[button];
  pads[slot].presses[button] = 0;
  return presses;
}
