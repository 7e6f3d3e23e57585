#include "control/frame_loop.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "base/settings.h"
#include "control/emulation.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/startup_image.h"
#include "cpu68k/cpu68k.h"
#include "video/frame_buffer.h"
#include "video/video.h"

int32_t pendingCommand = 0;
int32_t paused = 0;

namespace {

std::string chosenDriver;

constexpr int STARTUP_IMAGE_OFFSET = 40 * FRAME_BUFFER_WIDTH + 20;  // 16,020
constexpr int DISPLAY_PIXELS = DRAW_WINDOW_WIDTH;                   // 384 per row

int32_t toggled(int32_t flag) { return flag == 0 ? 1 : 0; }

void runCommand(int32_t command) {
  switch (command) {
    case CMD_RESET:
      cpuReset();
      break;
    case CMD_PAUSE:
      paused = toggled(paused);
      break;
    case CMD_LOAD:
      if (gameLoaded) showGameMessages(unloadGame());
      showGameMessages(loadGame(chosenDriver.c_str()));
      break;
    case CMD_ROWSCROLL:
      video.rowScrollEnabled = toggled(video.rowScrollEnabled);
      break;
    case CMD_SWAPKEYS:
      swapKeys = toggled(swapKeys);
      break;
    default:
      if (command >= CMD_FRAMESKIP_0 && command <= CMD_FRAMESKIP_0 + 4)
        emulationSetFrameSkip(command - CMD_FRAMESKIP_0);
      break;
  }
}

void doubleRow(const uint8_t* source, uint8_t* out) {
  for (int x = 0; x < DISPLAY_PIXELS; ++x) {
    out[2 * x] = source[x];
    out[2 * x + 1] = source[x];
  }
}

int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void setSelectedDriver(const char* name) { chosenDriver = name ? name : ""; }
const char* selectedDriver() { return chosenDriver.c_str(); }

void showStartupPicture(uint8_t* frameBuffer) {
  std::memset(frameBuffer, 0, FRAME_BUFFER_SIZE);
  for (int row = 0; row < STARTUP_IMAGE_HEIGHT; ++row)
    std::memcpy(frameBuffer + STARTUP_IMAGE_OFFSET + row * FRAME_BUFFER_WIDTH,
                startupImage + row * STARTUP_IMAGE_WIDTH, STARTUP_IMAGE_WIDTH);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frameBuffer[i] = uint8_t(~frameBuffer[i]);
}

bool copyToSurface(const uint8_t* frameBuffer, uint8_t* surface, int32_t pitch, int32_t displayWidth,
                   bool scanlineMode) {
  bool single = !scanlineMode && displayWidth == 390;
  int32_t rowBytes = single ? DISPLAY_PIXELS : 2 * DISPLAY_PIXELS;
  if (!surface || pitch < rowBytes) return false;
  const uint8_t* source = frameBuffer + DISPLAY_OFFSET;
  for (int row = 0; row < DISPLAY_ROWS; ++row, source += FRAME_BUFFER_WIDTH) {
    if (single) {
      std::memcpy(surface + size_t(row) * pitch, source, DISPLAY_PIXELS);
      continue;
    }
    uint8_t* first = surface + size_t(2 * row) * pitch;
    doubleRow(source, first);
    if (scanlineMode)
      std::memset(first + pitch, 0, size_t(rowBytes));
    else
      std::memcpy(first + pitch, first, size_t(rowBytes));
  }
  return true;
}

int64_t framePacerWait(FramePacer* pacer, int64_t now) {
  if (pacer->deadline == 0 || now - pacer->deadline > FRAME_PERIOD_NS) pacer->deadline = now;
  int64_t wait = pacer->deadline - now;
  pacer->deadline += FRAME_PERIOD_NS;
  return wait > 0 ? wait : 0;
}

int frameLoop(uint8_t* frameBuffer, const FrameLoopDisplay& display) {
  emulationStart();
  showStartupPicture(frameBuffer);
  FramePacer pacer;
  for (;;) {
    if (pendingCommand != 0) {
      int32_t command = pendingCommand;
      pendingCommand = 0;
      runCommand(command);
    }
    if (gameLoaded && !paused) emulateFrame(frameBuffer);

    int32_t pitch = 0;
    if (uint8_t* surface = display.lock(&pitch)) {
      copyToSurface(frameBuffer, surface, pitch, display.width(), display.scanlineMode());
      display.unlock();
    }
    if (display.present() != 0) return 1;

    if (settings.throttle) {
      int64_t wait = framePacerWait(&pacer, monotonicNanoseconds());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
  }
}
