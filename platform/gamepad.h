// Gamepads of the host: up to four, each in the slot it took when it was
// connected (the first free one); a pad that goes away frees its slot, and
// one plugged in later takes the first free slot again. The buttons are the
// host's game-controller layout; the d-pad and the left stick both give the
// four directions (the stick past half its travel). The backends fill the
// state while they gather the host's events (platformPeekMessage).
#pragma once
#include <cstdint>

constexpr int PAD_SLOT_COUNT = 4;

enum PadButton : int {
  PAD_UP,
  PAD_DOWN,
  PAD_LEFT,
  PAD_RIGHT,
  PAD_A,  // the face buttons by their place: A bottom, B right, X left, Y top
  PAD_B,
  PAD_X,
  PAD_Y,
  PAD_LEFT_SHOULDER,
  PAD_RIGHT_SHOULDER,
  PAD_START,
  PAD_BACK,
  PAD_BUTTON_COUNT
};

// True while a pad sits in the slot.
bool platformPadConnected(int slot);
// The pad's name as the host gives it ("" for an empty slot).
const char* platformPadName(int slot);
// Whether the button is down now (false for an empty slot or no such button).
bool platformPadButtonDown(int slot, int button);
// How often the button went down since the previous query of it; the query
// starts the count again. A pad that goes away takes its counts with it.
int platformPadButtonPresses(int slot, int button);
