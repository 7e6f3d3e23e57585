// One frame of the board, as every frame-loop pass and the headless runner
// run it: two CPU slices, each followed by the sound board's half frame, the
// level-2 interrupt at the vertical blank (with InterruptsPerFrame 2 also
// after the first slice), the frame's sound (control/frame_sound.h), then the
// frame-skip decision and, for a drawn frame, clearing and render. The
// debugger (control/debug.h) may hold it anywhere in its slices.
#pragma once
#include <cstdint>

extern uint8_t frameSkipCounter;
// Frames run since the game was loaded (a saved state keeps it).
extern uint64_t emulationFrameCount;

// Time spent rendering and the frames rendered, summed while on is set
// (bravik-headless --bench).
struct RenderTiming {
  bool on = false;
  double seconds = 0;
  uint32_t frames = 0;
};
extern RenderTiming emulationRenderTiming;
// Time spent in the sound board and the output stage, summed the same way.
struct SoundTiming {
  bool on = false;
  double seconds = 0;
};
extern SoundTiming emulationSoundTiming;

// At the start of the frame loop: the counter takes the low 8 bits of
// Frameskip, and the sound output opens as the settings say.
void emulationStart();
// The frame-skip menu commands: Frameskip and the counter both become n.
void emulationSetFrameSkip(int32_t n);
// Runs one frame of the loaded game; true when the frame was rendered. The
// frame buffer holds pixels of the current colour depth. While the debugger
// holds the game nothing runs; when it stops the game inside the frame, the
// call returns false with the frame in progress, and the next call goes on
// with it from where it stands. *finished (may be null) tells whether the
// frame ran to its end.
bool emulateFrame(uint8_t* frameBuffer, bool* finished = nullptr);
bool emulationFrameInProgress();
// The frame in progress is given up (a game loaded or unloaded, a state
// loaded, a reset): the next call starts a new one.
void emulationAbandonFrame();
// The render step alone: clears rows 8-247 and calls the game's render.
void renderFrame(uint8_t* frameBuffer);
