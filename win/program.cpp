#include "win/program.h"

#include <cstdio>
#include <cstring>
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
#include "win/window_view.h"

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
  if (mainWindow) saveWindowViewNow();
  if (mainWindow) platformPostMessage(mainWindow, WM_CLOSE, 0, 0);
  displayTerminate();
  windowTeardown();
  diagnosticsClose();
}

// After the core started: the game, the window and the logs closed in turn.
int endRun(uint8_t* frameBuffer, int status) {
  unloadGame();
  shutdown();
  messageLogClose();
  platformObserveMessageBoxes(nullptr);
  trackedFree(frameBuffer);
  return status;
}

}  // namespace

int runProgram(const char* game) {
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
  // The choices file is read once, with the recent games; the window's own
  // choices come from the same copy.
  readRecentGames();
  restoreWindowView();
  // A game named on the command line that does not load ends the run, once
  // the user has seen why.
  if (game && *game && (!loadGame(game) || !gameLoaded)) return endRun(frameBuffer, 1);
  lastPresent = 0;
  frameLoop(frameBuffer, DISPLAY);
  return endRun(frameBuffer, lastPresent == 2 ? 0 : 1);
}

int runProgramWithArguments(int argc, char** argv) {
  const char* usage =
      "Usage: bravik32 [GAME]\n  GAME  a driver to load at start: its file name in Drvdir, with or without "
      ".drv, or its path\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fputs(usage, stderr);
    return 1;
  }
  return runProgram(argc == 2 ? argv[1] : "");
}
