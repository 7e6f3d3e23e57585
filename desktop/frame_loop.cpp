#include "desktop/frame_loop.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "base/settings.h"
#include "desktop/audio_output.h"
#include "desktop/display.h"
#include "desktop/main_window.h"
#include "desktop/player_input.h"
#include "desktop/state_slots.h"
#include "platform/platform.h"
#include "platform/window.h"

int32_t pendingCommand = 0;
int32_t paused = 0;
int32_t swapKeys = 0;
int32_t fastForward = 0;

namespace {

std::string chosenDriver;

int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int32_t toggled(int32_t flag) { return flag == 0 ? 1 : 0; }

// The load's progress bar, drawn again at most every 20 ms and at the end.
int64_t lastProgressShown = 0;

void showLoadProgress(uint32_t done, uint32_t total) {
  const int64_t now = monotonicNanoseconds();
  if (done != 0 && done < total && now - lastProgressShown < 20000000) return;
  lastProgressShown = now;
  platformSetWindowProgress(mainWindow, done, total);
}

// The chosen game's driver and ROM files are checked before the running game
// is unloaded: a game that cannot load leaves the running one (or the logo)
// as it was, with the message saying why. The load starts the game afresh,
// so it ends a pause.
void loadChosenGame() {
  if (chosenDriver.empty()) return;
  if (Failure checked = engineCheckGame(chosenDriver.c_str(), engineSettingsDirectories())) {
    engineShowMessages(EngineMessages{{}, checked});
    return;
  }
  paused = 0;
  audioOutputClear();
  if (engineGameLoaded()) engineShowMessages(engineUnloadGame());
  engineShowMessages(loadShowingProgress(chosenDriver.c_str()));
}

void runCommand(int32_t command) {
  switch (command) {
    // A reset or a load starts the game afresh, so neither stays paused.
    case CMD_RESET:
      engineReset();  // without a game it fails, which changes nothing
      paused = 0;
      audioOutputClear();
      dropWaitingPresses();
      break;
    case CMD_PAUSE:
      paused = toggled(paused);
      break;
    case CMD_LOAD:
      loadChosenGame();
      dropWaitingPresses();
      break;
    case CMD_ROWSCROLL:
      engineSetRowScroll(!engineRowScroll());
      break;
    case CMD_SWAPKEYS:
      swapKeys = toggled(swapKeys);
      break;
    case CMD_SAVE_STATE:
      saveStateToSlot();
      break;
    // The loaded moment's sound starts afresh, as after a reset; a refused
    // load changes nothing, the sound included.
    case CMD_LOAD_STATE:
      if (loadStateFromSlot()) audioOutputClear();
      break;
    default:
      if (command >= CMD_FRAMESKIP_0 && command <= CMD_FRAMESKIP_0 + 4)
        engineSetFrameSkip(command - CMD_FRAMESKIP_0);
      if (command >= CMD_LAYER_0 && command <= CMD_LAYER_0 + int32_t(ENGINE_SPRITES)) {
        auto layer = EngineLayer(command - CMD_LAYER_0);
        engineSetLayer(layer, !engineLayer(layer));
      }
      break;
  }
}

template <typename Pixel>
void doubleRow(const Pixel* source, Pixel* out, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    out[2 * x] = source[x];
    out[2 * x + 1] = source[x];
  }
}

// Surface rows are written with memcpy: a pitch need not keep 32-bit pixels aligned.
template <typename Pixel>
void copyRows(const EngineFrame& frame, uint8_t* surface, int32_t pitch, bool single, bool scanlineMode) {
  const size_t row = size_t(frame.width) * sizeof(Pixel);
  Pixel doubled[2 * 384];
  for (int32_t y = 0; y < frame.height; ++y) {
    const auto* source = reinterpret_cast<const Pixel*>(frame.pixels + size_t(y) * frame.pitch);
    if (single) {
      std::memcpy(surface + size_t(y) * pitch, source, row);
      continue;
    }
    uint8_t* first = surface + size_t(2 * y) * pitch;
    doubleRow(source, doubled, frame.width);
    std::memcpy(first, doubled, 2 * row);
    if (scanlineMode)
      std::memset(first + pitch, 0, 2 * row);
    else
      std::memcpy(first + pitch, doubled, 2 * row);
  }
}

// The window keeps its size and scanlines when the colour depth changes.
bool rebuildAtDepth(int32_t depth) {
  uint8_t scanlines = scanlineMode;
  int done = displayChangeMode(displayWidth, displayHeight, depth);
  scanlineMode = scanlines;
  return done != 0;
}

// The display follows the picture's depth, once for each depth the picture
// takes; one that cannot rebuild sends the run back to the depth it shows.
void matchDisplay(int32_t& depthAsked) {
  int32_t depth = engineColourDepth();
  if (depth == depthAsked) return;
  depthAsked = depth;
  if (displayDepth == depth || rebuildAtDepth(depth)) return;
  if (displayDepth != depth) engineSetColourDepth(displayDepth);
}

void copyFrame() {
  EngineFrame frame = engineFrame();
  if (displayDepth != frame.depth) return;
  int32_t pitch = 0;
  if (uint8_t* surface = displayLock(&pitch)) {
    copyToSurface(frame, surface, pitch, displayWidth, scanlineMode != 0);
    displayUnlock();
  }
}

}  // namespace

EngineMessages loadShowingProgress(const char* name) {
  engineObserveLoadProgress(showLoadProgress);
  EngineMessages loaded = engineLoadGame(name);
  engineObserveLoadProgress(nullptr);
  platformSetWindowProgress(mainWindow, 0, 0);
  return loaded;
}

void runPendingCommand() {
  int32_t command = pendingCommand;
  pendingCommand = 0;
  if (command != 0) runCommand(command);
}

bool frameLoopThrottled() { return settings.throttle && !fastForward; }

void setSelectedDriver(const char* name) { chosenDriver = name ? name : ""; }
const char* selectedDriver() { return chosenDriver.c_str(); }

bool copyToSurface(const EngineFrame& frame, uint8_t* surface, int32_t pitch, int32_t displayWidth,
                   bool scanlineMode) {
  bool single = !scanlineMode && displayWidth == 390;
  int32_t pixel = frame.depth == 32 ? 4 : 1;
  int32_t rowBytes = (single ? frame.width : 2 * frame.width) * pixel;
  if (!surface || pitch < rowBytes || frame.width > 384) return false;
  if (frame.depth == 32)
    copyRows<uint32_t>(frame, surface, pitch, single, scanlineMode);
  else
    copyRows<uint8_t>(frame, surface, pitch, single, scanlineMode);
  return true;
}

int64_t framePacerWait(FramePacer* pacer, int64_t now) {
  if (pacer->deadline == 0 || now - pacer->deadline > FRAME_PERIOD_NS) pacer->deadline = now;
  int64_t wait = pacer->deadline - now;
  pacer->deadline += FRAME_PERIOD_NS;
  return wait > 0 ? wait : 0;
}

int frameLoop() {
  engineBeginFrames();
  audioOutputStart();
  int32_t depthAsked = displayDepth;
  FramePacer pacer;
  for (;;) {
    runPendingCommand();
    const bool running = engineGameLoaded() && !paused;
    // Keys pressed while paused (or with no game) are no taps for later.
    if (running)
      engineRunFrame(playerInput(swapKeys != 0));
    else
      dropWaitingPresses();
    audioOutputPass(running && frameLoopThrottled());
    matchDisplay(depthAsked);
    copyFrame();
    if (int result = displayPresent()) {
      audioOutputClose();
      return result;
    }
    if (frameLoopThrottled()) {
      int64_t wait = framePacerWait(&pacer, monotonicNanoseconds());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
  }
}
