#include "win/program.h"

#include "base/message_log.h"
#include "base/tracked_alloc.h"
#include "control/frame_loop.h"
#include "control/game.h"
#include "control/startup.h"
#include "win/diagnostics_log.h"
#include "win/display.h"
#include "win/main_window.h"

namespace {

int lastPresent = 0;

int presentAndNote() {
  lastPresent = displayPresent();
  return lastPresent;
}

int32_t currentWidth() { return displayWidth; }
bool currentScanlineMode() { return scanlineMode != 0; }

const FrameLoopDisplay DISPLAY = {displayLock, displayUnlock, presentAndNote, currentWidth,
                                  currentScanlineMode};

void shutdown() {
  if (mainWindow) platformPostMessage(mainWindow, WM_CLOSE, 0, 0);
  displayTerminate();
  windowTeardown();
  diagnosticsClose();
}

}  // namespace

int runProgram() {
  diagnosticsOpen(PROGRAM_TITLE);
  bool windowReady = createMainWindow(390, 268);
  if (!displaySetup(windowReady ? mainWindow : 0, 390, 268, 8)) {
    shutdown();
    return 1;
  }
  uint8_t* frameBuffer = startupCore();
  if (!frameBuffer) {
    shutdown();
    return 1;
  }
  loadGame("");
  lastPresent = 0;
  frameLoop(frameBuffer, DISPLAY);
  unloadGame();
  shutdown();
  messageLogClose();
  trackedFree(frameBuffer);
  return lastPresent == 2 ? 0 : 1;
}
