// The desktop program's main loop. Each pass: the host's events (the pump),
// the command left in the slot, one frame of the engine with the players'
// controls when a game runs (not paused, no dialog or message box open),
// the frame's sound, the display following the picture's colour depth, and
// the present of the engine's picture with the menu and the open dialog.
// Throttled, the passes keep to the board's 59.64 frames a second.
#pragma once
#include <cstdint>

#include "desktop/desktop_state.h"

// Whether the loop paces this pass to the board's 59.64 frames per second:
// Throttle is on and no fast-forward is held. Sound for the host is wanted
// only while this holds.
bool frameLoopThrottled(const DesktopState& state);

// Carries out the command left in the slot (any other code than the
// commands is ignored) and empties the slot.
void runPendingCommand(DesktopState& state);

// One pass: 0 to go on, 1 when the display failed, 2 when a close was asked
// for ("WM_QUIT" in the diagnostics log).
int framePass(DesktopState& state);
// Presents the engine's picture with the menu, the dialog, the banner and
// the progress bar as the state has them now; asleep (another application
// active) the present then sleeps 100 ms.
void present(DesktopState& state);

// Runs passes until one ends the loop, and returns its result. The host's
// audio device (desktop/audio_output.h) opens at the start and closes at the
// end.
int frameLoop(DesktopState& state);

// Loads the named game (engineLoadGame with bravik.ini's folders) with the
// window's progress bar following the load's progress marks.
EngineMessages loadShowingProgress(DesktopState& state, const char* name);

// Pacing to the board's 59.64 frames per second on a monotonic clock.
constexpr int64_t FRAME_PERIOD_NS = 16767270;  // 1e9 / 59.64
struct FramePacer {
  int64_t deadline = 0;  // 0: not started
};
// Nanoseconds to wait at time now before the next pass may start. Deadlines
// advance by whole periods, so waits do not drift; after a stall of more than
// a period (a dialog, a slow frame) the schedule restarts from now.
int64_t framePacerWait(FramePacer* pacer, int64_t now);
