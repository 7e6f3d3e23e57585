// The desktop program's main loop: one command from the window and its
// dialogs, one frame of the engine with the keyboard's controls, the copy of
// the picture into the display's back surface and the present that pumps the
// window messages.
#pragma once
#include <cstdint>

#include "control/engine.h"

enum Command : int32_t {
  CMD_RESET = 1,
  CMD_PAUSE = 2,
  CMD_LOAD = 3,
  CMD_ROWSCROLL = 220,
  CMD_SWAPKEYS = 230,
  CMD_FRAMESKIP_0 = 240,  // to CMD_FRAMESKIP_0 + 4
  CMD_LAYER_0 = 250,      // to CMD_LAYER_0 + 3: toggles the layer of that EngineLayer
  CMD_SAVE_STATE = 260,   // the running game to the state slot (desktop/state_slots.h)
  CMD_LOAD_STATE = 261,
};

// Left by the window procedure and the dialogs; 0 = none. One slot: a second
// command before the next pass replaces the first.
extern int32_t pendingCommand;
// Toggled by CMD_PAUSE, cleared by CMD_RESET and by a CMD_LOAD whose game
// passes its check (a game that cannot load leaves the running one as it is).
extern int32_t paused;
// Arrow keys turned a quarter turn (menu "&Bytt taster"); kept across loads.
extern int32_t swapKeys;
// Set by the window while the user holds the fast-forward key (Tab): the
// loop then runs as fast as the host allows.
extern int32_t fastForward;
// Whether the loop paces this pass to the board's 59.64 frames per second:
// Throttle is on and no fast-forward is held. Sound for the host is wanted
// only while this holds.
bool frameLoopThrottled();

// The first step of a pass: carries out the command left in the slot (any
// other code than those above is ignored) and empties the slot.
void runPendingCommand();

// Runs until the display's present reports an end, and returns that result
// (1 the display failed, 2 a close was asked for). The host's audio device
// (desktop/audio_output.h) opens at the start and closes at the end. Each pass:
// the pending command; with a game loaded and not paused, one frame with the
// players' controls (desktop/player_input.h), heard when the pass runs at the board's pace; the
// display rebuilt at the picture's depth when they differ (a
// display that cannot rebuild sends the run back to the depth it shows); the
// copy while the two depths agree; the present; the pacing.
int frameLoop();

// Copies the displayed picture (384 x 232) into a surface of the same pixel
// form: unchanged for a 390-wide surface, else doubled to 768 x 464, with
// every second row black in scanline mode. Skipped (false) when pitch
// (bytes) is narrower than an output row.
bool copyToSurface(const EngineFrame& frame, uint8_t* surface, int32_t pitch, int32_t displayWidth,
                   bool scanlineMode);

// Loads the named game (engineLoadGame with bravik.ini's folders) with the
// window's progress bar following the load's progress marks.
EngineMessages loadShowingProgress(const char* name);

// The driver name the game list chose, for CMD_LOAD ("" = none).
void setSelectedDriver(const char* name);
const char* selectedDriver();

// Pacing to the board's 59.64 frames per second on a monotonic clock.
constexpr int64_t FRAME_PERIOD_NS = 16767270;  // 1e9 / 59.64
struct FramePacer {
  int64_t deadline = 0;  // 0: not started
};
// Nanoseconds to wait at time now before the next pass may start. Deadlines
// advance by whole periods, so waits do not drift; after a stall of more than
// a period (a dialog, a slow frame) the schedule restarts from now.
int64_t framePacerWait(FramePacer* pacer, int64_t now);
