#include "win/program.h"

#include <string>

#include "base/message_log.h"
#include "base/tracked_alloc.h"
#include "control/frame_loop.h"
#include "control/game.h"
#include "control/startup.h"
#include "platform/platform.h"
#include "win/diagnostics_log.h"
#include "win/display.h"
#include "win/main_window.h"
#include "win/recent_games.h"

namespace {

int lastPresent = 0;

int presentAndNote() {
  lastPresent = displayPresent();
  return lastPresent;
}

int32_t currentWidth() { return displayWidth; }
bool currentScanlineMode() { return scanlineMode != 0; }
int32_t currentDepth() { return displayDepth; }

// The window keeps its size and scanlines when the colour depth changes.
int rebuildAtDepth(int32_t depth) {
  uint8_t scanlines = scanlineMode;
  int done = displayChangeMode(displayWidth, displayHeight, depth);
  scanlineMode = scanlines;
  return done;
}

const FrameLoopDisplay DISPLAY = {displayLock,         displayUnlock, presentAndNote, currentWidth,
                                  currentScanlineMode, currentDepth,  rebuildAtDepth};

// Every message box also goes into the message log, as one line.
void logMessageBox(const char* text, const char* caption) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  messageLogWrite("%s: %s\n", caption, line.c_str());
}

void shutdown() {
  if (mainWindow) platformPostMessage(mainWindow, WM_CLOSE, 0, 0);
  displayTerminate();
  windowTeardown();
  diagnosticsClose();
}

}  // namespace

int runProgram() {
  platformObserveMessageBoxes(logMessageBox);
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
  readRecentGames();
  loadGame("");
  lastPresent = 0;
  frameLoop(frameBuffer, DISPLAY);
  unloadGame();
  shutdown();
  messageLogClose();
  platformObserveMessageBoxes(nullptr);
  trackedFree(frameBuffer);
  return lastPresent == 2 ? 0 : 1;
}
