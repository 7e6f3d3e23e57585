// The keyboard as the window saw it: which keys are down and how often each
// went down since the frame loop last took its presses (auto-repeats do
// not count, so a tap too short for any frame to see still counts once).
#pragma once
#include <cstdint>

#include "desktop/keys.h"

struct Keyboard {
  bool down[KEY_PLACES] = {};
  int presses[KEY_PLACES] = {};
  // Keys a message box or a dialog took: their auto-repeats go nowhere until
  // they are released, so a held Escape does not go on to the window.
  bool swallowed[KEY_PLACES] = {};
};

// A key event; false for a key of no place.
bool noteKey(Keyboard& keyboard, int32_t key, bool down, bool repeat);
bool keyDown(const Keyboard& keyboard, int32_t key);
// The presses counted since the last call for the key; the count starts again.
int takeKeyPresses(Keyboard& keyboard, int32_t key);
void swallowKey(Keyboard& keyboard, int32_t key);
bool keySwallowed(const Keyboard& keyboard, int32_t key);
