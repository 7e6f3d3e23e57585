/*
 * Keeps the state of each key in arrays indexed by keyPlace, so each function first turns the code
 * into a place and does nothing for a code without one.
 */
#include "desktop/keyboard.h"

bool noteKey(Keyboard& keyboard, int32_t key, bool down, bool repeat) {
  const int place = keyPlace(key);
  if (place < 0) return false;
  // Swallowing lasts for one hold: the release ends it.
  if (!down) keyboard.swallowed[place] = false;
  // Must come before down is stored, as it compares with the state before this event.
  if (down && !repeat && !keyboard.down[place]) ++keyboard.presses[place];
  keyboard.down[place] = down;
  return true;
}

bool keyDown(const Keyboard& keyboard, int32_t key) {
  const int place = keyPlace(key);
  return place >= 0 && keyboard.down[place];
}

int takeKeyPresses(Keyboard& keyboard, int32_t key) {
  const int place = keyPlace(key);
  if (place < 0) return 0;
  const int presses = keyboard.presses[place];
  keyboard.presses[place] = 0;
  return presses;
}

void swallowKey(Keyboard& keyboard, int32_t key) {
  const int place = keyPlace(key);
  if (place >= 0) keyboard.swallowed[place] = true;
}

bool keySwallowed(const Keyboard& keyboard, int32_t key) {
  const int place = keyPlace(key);
  return place >= 0 && keyboard.swallowed[place];
}
