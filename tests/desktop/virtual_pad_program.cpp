// The desktop program with a virtual game controller plugged in before its
// window opens, for the real-window tests. Lines on standard input work it
// while the program runs: "button B 0|1" (an SDL game-controller button),
// "axis A VALUE" (an SDL game-controller axis), "unplug" and "plug" (the
// pad goes away, or a new one comes).
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "desktop/program.h"

namespace {

SDL_Joystick* pad = nullptr;
int padIndex = -1;

bool plug() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "Bravik test pad";
  padIndex = SDL_JoystickAttachVirtualEx(&desc);
  pad = padIndex >= 0 ? SDL_JoystickOpen(padIndex) : nullptr;
  if (!pad) std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
  return pad != nullptr;
}

void unplug() {
  if (!pad) return;
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(padIndex);
  pad = nullptr;
}

void follow() {
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    int which = 0, value = 0;
    if (std::sscanf(line, "button %d %d", &which, &value) == 2 && pad)
      SDL_JoystickSetVirtualButton(pad, which, Uint8(value));
    else if (std::sscanf(line, "axis %d %d", &which, &value) == 2 && pad)
      SDL_JoystickSetVirtualAxis(pad, which, Sint16(value));
    else if (std::strncmp(line, "unplug", 6) == 0)
      unplug();
    else if (std::strncmp(line, "plug", 4) == 0)
      plug();
  }
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_JOYSTICK) != 0 || !plug()) return 125;
  std::thread(follow).detach();
  return runProgramWithArguments(std::vector<std::string>(argv + 1, argv + argc));
}
