// One frame of the board, as every frame-loop pass and the headless runner
// run it: two CPU slices, the level-2 interrupt at the vertical blank (with
// InterruptsPerFrame 2 also after the first slice), then the frame-skip
// decision and, for a drawn frame, clearing and render.
#pragma once
#include <cstdint>

extern uint8_t frameSkipCounter;

// Time spent rendering and the frames rendered, summed while on is set
// (bravik-headless --bench).
struct RenderTiming {
  bool on = false;
  double seconds = 0;
  uint32_t frames = 0;
};
extern RenderTiming emulationRenderTiming;

// At the start of the frame loop: the counter takes the low 8 bits of Frameskip.
void emulationStart();
// The frame-skip menu commands: Frameskip and the counter both become n.
void emulationSetFrameSkip(int32_t n);
// Runs one frame of the loaded game; true when the frame was rendered.
bool emulateFrame(uint8_t* frameBuffer);
