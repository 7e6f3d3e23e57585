#include "desktop/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "control/engine.h"
#include "desktop/desktop_state.h"
#include "desktop/events.h"
#include "desktop/frame_loop.h"
#include "desktop/host.h"
#include "desktop/main_window.h"
#include "desktop/menu.h"
#include "platform/platform.h"

namespace {

// Every message box also goes into the message log, as one line.
void logMessageBox(const char* text, const char* caption) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  messageLogWrite("%s: %s\n", caption, line.c_str());
}

// The message boxes still up are shown until the user has dismissed them
// (a close request dismisses them too).
void waitForMessageBoxes(DesktopState& state) {
  while (state.windowOpen && state.display.ready && hostMessageBoxShown()) {
    pumpEvents(state);
    present(state);
    hostSleep(15);
  }
}

void shutdown(DesktopState& state) {
  if (state.windowOpen) saveWindowViewNow(state.view, state.display, state.choices);
  displayTerminate(state.display, state.log);
  closeMainWindow(state.log, state.windowOpen);
  state.windowOpen = false;
  diagnosticsClose(state.log);
}

// After the engine started: the game, the window and the engine closed in turn.
int endRun(DesktopState& state, int status) {
  engineShowMessages(engineUnloadGame());
  waitForMessageBoxes(state);
  shutdown(state);
  engineStop();
  platformObserveMessageBoxes(nullptr);
  return status;
}

// The choices file is read once, with the recent games; every other choice
// comes from the same copy.
void takeChoices(DesktopState& state) {
  readRecentGames(state.recent, state.choices);
  takeSoundChoices(state.sound, state.choices);
  takeInputChoices(state.players, state.choices);
  takeStateSlot(state.slots, state.choices);
  restoreWindowView(state.view, state.display, state.log, state.choices);
}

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

int runProgram(const char* game) {
  DesktopState state;
  state.menu = makeMainMenu();
  platformObserveMessageBoxes(logMessageBox);
  diagnosticsOpen(state.log, PROGRAM_TITLE);
  // The window opens at 1x and 8 bits, as it always did; the remembered mode
  // and the settings' colour depth follow.
  const ViewSize size = modeViewSize(WINDOW_1X, state.view.fit);
  state.windowOpen = openMainWindow(state.log, size.width, size.height);
  if (!displaySetup(state.display, state.log, state.windowOpen, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT,
                    8) ||
      !engineStart()) {
    shutdown(state);
    platformObserveMessageBoxes(nullptr);
    return 1;
  }
  if (!state.log.problem.empty()) messageLogWrite("%s\n", state.log.problem.c_str());
  takeChoices(state);
  // A game named on the command line that does not load ends the run, once
  // the user has seen why: the check first, whose message names the set,
  // the file and the folder searched.
  const bool named = game && *game;
  if (named) {
    if (Failure checked = engineCheckGame(game, engineSettingsDirectories())) {
      engineShowMessages(EngineMessages{{}, checked});
      waitForMessageBoxes(state);
      return endRun(state, 1);
    }
  }
  EngineMessages loaded = loadShowingProgress(state, named ? game : "");
  engineShowMessages(loaded);
  if (named && (loaded.failure || !engineGameLoaded())) {
    waitForMessageBoxes(state);
    return endRun(state, 1);
  }
  const int ended = frameLoop(state);
  return endRun(state, ended == 2 ? 0 : 1);
}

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
