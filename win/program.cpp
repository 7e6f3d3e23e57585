#include "win/program.h"

#include <string>

#include "base/message_log.h"
#include "control/engine.h"
#include "platform/platform.h"
#include "win/diagnostics_log.h"
#include "win/display.h"
#include "win/frame_loop.h"
#include "win/main_window.h"
#include "win/recent_games.h"

namespace {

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
  if (!displaySetup(windowReady ? mainWindow : 0, 390, 268, 8) || !engineStart()) {
    shutdown();
    return 1;
  }
  readRecentGames();
  engineShowMessages(engineLoadGame(""));
  int ended = frameLoop();
  engineShowMessages(engineUnloadGame());
  shutdown();
  engineStop();
  platformObserveMessageBoxes(nullptr);
  return ended == 2 ? 0 : 1;
}
