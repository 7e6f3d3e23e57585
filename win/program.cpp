#include "win/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "control/engine.h"
#include "platform/platform.h"
#include "win/diagnostics_log.h"
#include "win/display.h"
#include "win/frame_loop.h"
#include "win/main_window.h"
#include "win/player_input.h"
#include "win/recent_games.h"
#include "win/sound_choices.h"
#include "win/state_slots.h"
#include "win/window_view.h"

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
  if (!diagnosticsProblem().empty()) messageLogWrite("%s\n", diagnosticsProblem().c_str());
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

namespace {

// What is wrong with the command line ("" when it names at most one game
// and nothing else), checked before anything runs.
std::string commandLineProblem(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.size() > 1 && argument[0] == '-') return "unknown option: " + argument;
    if (i > 1) return "only one game may be named: " + argument;
    if (argument.empty()) return "GAME is an empty name";
    if (argument.size() > ENGINE_GAME_NAME_LIMIT)
      return "GAME is longer than " + std::to_string(ENGINE_GAME_NAME_LIMIT) + " bytes";
  }
  return "";
}

}  // namespace

int runProgramWithArguments(int argc, char** argv) {
  const char* usage =
      "Usage: bravik32 [GAME]\n  GAME  a driver to load at start: its file name in Drvdir, with or without "
      ".drv, or its path\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (const std::string problem = commandLineProblem(argc, argv); !problem.empty()) {
    std::fprintf(stderr, "bravik32: %s\n%s", problem.c_str(), usage);
    return 2;
  }
  return runProgram(argc == 2 ? argv[1] : "");
}
