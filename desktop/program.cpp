#include "desktop/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "control/engine.h"
#include "desktop/diagnostics_log.h"
#include "desktop/display.h"
#include "desktop/frame_loop.h"
#include "desktop/main_window.h"
#include "desktop/player_input.h"
#include "desktop/recent_games.h"
#include "desktop/sound_choices.h"
#include "desktop/state_slots.h"
#include "desktop/window_view.h"
#include "platform/platform.h"

namespace {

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

// After the engine started: the game, the window and the engine closed in turn.
int endRun(int status) {
  engineShowMessages(engineUnloadGame());
  shutdown();
  engineStop();
  platformObserveMessageBoxes(nullptr);
  return status;
}

}  // namespace

int runProgram(const char* game) {
  platformObserveMessageBoxes(logMessageBox);
  diagnosticsOpen(PROGRAM_TITLE);
  bool windowReady = createMainWindow(390, 268);
  if (!displaySetup(windowReady ? mainWindow : 0, 390, 268, 8) || !engineStart()) {
    shutdown();
    return 1;
  }
  // The choices file is read once, with the recent games; the window's own
  // choices come from the same copy.
  readRecentGames();
  takeSoundChoices();
  takeInputChoices();
  showPlayerDevices();
  takeStateSlot();
  restoreWindowView();
  // A game named on the command line that does not load ends the run, once
  // the user has seen why: the check first, whose message names the set,
  // the file and the folder searched.
  const bool named = game && *game;
  if (named) {
    if (Failure checked = engineCheckGame(game, engineSettingsDirectories())) {
      engineShowMessages(EngineMessages{{}, checked});
      return endRun(1);
    }
  }
  EngineMessages loaded = loadShowingProgress(named ? game : "");
  engineShowMessages(loaded);
  if (named && (loaded.failure || !engineGameLoaded())) return endRun(1);
  int ended = frameLoop();
  return endRun(ended == 2 ? 0 : 1);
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
