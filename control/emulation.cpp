// One frame of the board: the frame loop and the headless runner both call
// emulateFrame, so that the two run the game the same way.
#include "control/emulation.h"

#include <chrono>
#include <cstring>

#include "base/settings.h"
#include "control/debugger.h"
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

// Where the frame stands: the debugger may hold the game inside a 68000
// slice or inside the sound board's, and the frame then goes on from there.
enum class FramePart : uint8_t { Idle, CpuSlice, SoundSlice };
struct FrameProgress {
  FramePart part = FramePart::Idle;
  int slice = 0;
  uint32_t sliceStart = 0;  // cpuCyclesRun at the slice's start
};
FrameProgress progress;

void beginCpuSlice(int slice) {
  progress.part = FramePart::CpuSlice;
  progress.slice = slice;
  gameSoundSliceBegin();
  progress.sliceStart = cpuCyclesRun();
}

int32_t cyclesIntoSlice() { return int32_t(cpuCyclesRun() - progress.sliceStart); }

// The 68000's part of the slice (the rest of it, after a hold); false when
// the debugger holds it with cycles of the slice still to run (a run that
// ended otherwise, a fetch fault or a RESET, ends the slice as it always
// has).
bool runCpuSlice() {
  debuggerPrepare();
  cpuRun(cyclesPerSlice - cyclesIntoSlice());
  return !debuggerHolding() || cyclesIntoSlice() >= cyclesPerSlice;
}

// The sound board runs the half frame the 68000 has just run; false when
// the debugger holds it inside.
bool runSoundSlice() {
  debuggerPrepare();
  if (!emulationSoundTiming.on) return gameSoundBoardSliceContinue();
  auto start = std::chrono::steady_clock::now();
  bool done = gameSoundBoardSliceContinue();
  emulationSoundTiming.seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done;
}

// Level 2 is the vertical blank: one request per frame, made after the
// frame's two slices so that the game's frame code runs at the start of the
// next frame. InterruptsPerFrame 2 keeps the older step, a request after each
// slice. The results of the slices and requests are not needed.
bool runFrameParts() {
  while (!debuggerHolding()) {
    switch (progress.part) {
      case FramePart::Idle:
        ++emulationFrameCount;
        beginCpuSlice(0);
        break;
      case FramePart::CpuSlice:
        if (!runCpuSlice()) return false;
        gameSoundBoardSliceBegin();
        progress.part = FramePart::SoundSlice;
        break;
      case FramePart::SoundSlice:
        if (!runSoundSlice()) return false;
        if (progress.slice == 0) {
          if (settings.interruptsPerFrame == 2) cpuInterrupt(2, -1);
          beginCpuSlice(1);
        } else {
          cpuInterrupt(2, -1);
          progress.part = FramePart::Idle;
          return true;
        }
        break;
    }
  }
  return false;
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

bool emulateFrame(uint8_t* frameBuffer, bool* finished) {
  if (finished) *finished = false;
  if (!gameLoaded || !runFrameParts()) return false;
  if (finished) *finished = true;
  timed(frameSoundEnd);
  debuggerFrameEnded();
  if (frameSkipCounter != uint8_t(settings.frameskip)) {
    ++frameSkipCounter;
    return false;
  }
  renderFrame(frameBuffer);
  frameSkipCounter = 0;
  return true;
}

bool emulationFrameInProgress() { return progress.part != FramePart::Idle; }

void emulationAbandonFrame() { progress = FrameProgress{}; }

void renderFrame(uint8_t* frameBuffer) {
  uint32_t pixel = pixelBytes(videoColourDepth());
  std::memset(frameBuffer + RENDER_CLEAR_OFFSET * pixel, 0, RENDER_CLEAR_SIZE * pixel);
  render(frameBuffer);
}
