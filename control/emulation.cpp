// One frame of the board: the frame loop and the headless runner both call
// emulateFrame, so that the two run the game the same way.
#include "control/emulation.h"

#include <chrono>
#include <cstring>

#include "base/settings.h"
#include "control/frame_sound.h"
#include "control/game.h"
#include "cpu68k/cpu68k.h"
#include "machine/game_sound.h"
#include "video/frame_buffer.h"
#include "video/video.h"

uint8_t frameSkipCounter = 0;
uint64_t emulationFrameCount = 0;
RenderTiming emulationRenderTiming;
SoundTiming emulationSoundTiming;

namespace {

void render(uint8_t* frameBuffer) {
  if (!emulationRenderTiming.on) return cpsRender(frameBuffer);
  auto start = std::chrono::steady_clock::now();
  cpsRender(frameBuffer);
  emulationRenderTiming.seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++emulationRenderTiming.frames;
}

void timed(void (*part)()) {
  if (!emulationSoundTiming.on) return part();
  auto start = std::chrono::steady_clock::now();
  part();
  emulationSoundTiming.seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sound board runs the half frame the 68000 has just run.
void runSlice() {
  gameSoundSliceBegin();
  cpuRun(cyclesPerSlice);
  timed(gameSoundSliceEnd);
}

}  // namespace

void emulationStart() {
  frameSkipCounter = uint8_t(settings.frameskip);
  frameSoundStart();
}

void emulationSetFrameSkip(int32_t n) {
  settings.frameskip = n;
  frameSkipCounter = uint8_t(n);
}

// Level 2 is the vertical blank: one request per frame, made after the
// frame's two slices so that the game's frame code runs at the start of the
// next frame. InterruptsPerFrame 2 keeps the older step, a request after each
// slice. The results of the slices and requests are not needed.
bool emulateFrame(uint8_t* frameBuffer) {
  if (!gameLoaded) return false;
  ++emulationFrameCount;
  runSlice();
  if (settings.interruptsPerFrame == 2) cpuInterrupt(2, -1);
  runSlice();
  cpuInterrupt(2, -1);
  timed(frameSoundEnd);
  if (frameSkipCounter != uint8_t(settings.frameskip)) {
    ++frameSkipCounter;
    return false;
  }
  renderFrame(frameBuffer);
  frameSkipCounter = 0;
  return true;
}

void renderFrame(uint8_t* frameBuffer) {
  uint32_t pixel = pixelBytes(videoColourDepth());
  std::memset(frameBuffer + RENDER_CLEAR_OFFSET * pixel, 0, RENDER_CLEAR_SIZE * pixel);
  render(frameBuffer);
}
