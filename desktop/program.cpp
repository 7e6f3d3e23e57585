#include "desktop/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "control/debug.h"
#include "control/engine.h"
#include "control/symbols.h"
#include "desktop/debugger_windows.h"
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
  debugGdbStop();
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
  restoreDebugWindows(state.debugWindows, state.choices);
  restoreReloadOnChange(state.reload, state.choices);
}

// What the command line asks for, checked before anything runs: at most one
// game, and of the options only --help (-h), --version and --symbols FILE.
struct CommandLine {
  std::string game;
  bool help = false, version = false;
  bool symbolsGiven = false;
  std::string symbols;
  std::string problem;  // "" when the line is one the program takes
};

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size() && line.problem.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (argument == "--symbols") {
      if (i + 1 >= arguments.size()) {
        line.problem = "--symbols needs a value";
      } else {
        line.symbols = arguments[++i];
        line.symbolsGiven = true;
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      line.problem = "unknown option: " + argument;
    } else if (!line.game.empty()) {
      line.problem = "only one game may be named: " + argument;
    } else if (argument.empty()) {
      line.problem = "GAME is an empty name";
    } else if (argument.size() > ENGINE_GAME_NAME_LIMIT) {
      line.problem = "GAME is longer than " + std::to_string(ENGINE_GAME_NAME_LIMIT) + " bytes";
    } else {
      line.game = argument;
    }
  }
  return line;
}

}  // namespace

int runProgram(const char* game) { return runProgram(portableRunFolders(), game); }

int runProgram(const RunFolders& folders, const char* game) {
  DesktopState state;
  state.folders = folders;
  state.choices.path = inDataFolder(folders, CHOICES_FILE_NAME);
  state.menu = makeMainMenu();
  platformObserveMessageBoxes(logMessageBox);
  diagnosticsOpen(state.log, PROGRAM_TITLE, inDataFolder(folders, ""));
  // The window opens at 1x and 8 bits, as it always did; the remembered mode
  // and the settings' colour depth follow.
  const ViewSize size = modeViewSize(WINDOW_1X, state.view.fit);
  state.windowOpen = openMainWindow(state.log, size.width, size.height);
  // The engine's log takes the decision's notes; its problems come as
  // message boxes below, each a line of the log as every box is.
  RunFolders started = folders;
  started.problems.clear();
  if (!displaySetup(state.display, state.log, state.windowOpen, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT,
                    8) ||
      !engineStart(started)) {
    shutdown(state);
    platformObserveMessageBoxes(nullptr);
    return 1;
  }
  for (const std::string& problem : folders.problems) platformMessageBox((problem + ".").c_str(), "Error");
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

int runProgramWithArguments(const std::vector<std::string>& arguments) {
  const char* usage =
      "Usage: bravik32 [--symbols FILE] [GAME]\n"
      "       bravik32 --help | --version\n"
      "  GAME       a driver to load at start: its file name in Drvdir (or among the installed\n"
      "             drivers), with or without .drv, or its path\n"
      "  --symbols FILE  the program's symbols for the debugger: its ELF file or ld map (by\n"
      "             default SET.elf or SET.map beside the driver or in Romdir)\n"
      "  --help     this text, -h as well\n"
      "  --version  the program's version\n"
#ifdef _WIN32
      "Every file is in the current folder: bravik.ini, the logs, EEPROM files, states,\n"
      "snapshots, dumps and bravik-menu.cfg.\n";
#else
      "Portable (bravik.ini in the current folder, or a program not installed), every file is in\n"
      "the current folder; installed, bravik.ini is in $XDG_CONFIG_HOME/bravik32/ and the logs,\n"
      "EEPROM files, states, snapshots, dumps and bravik-menu.cfg in $XDG_DATA_HOME/bravik32/.\n";
#endif
  CommandLine line = readCommandLine(arguments);
  if (line.problem.empty() && line.symbolsGiven) line.problem = symbolFileOptionProblem(line.symbols);
  if (!line.problem.empty()) {
    std::fprintf(stderr, "bravik32: %s\n%s", line.problem.c_str(), usage);
    return 2;
  }
  // Decided once; --help and --version only tell it and make nothing.
  RunFolders folders = decideRunFolders(runEnvironment());
  if (line.help || line.version) {
    if (line.version) std::printf("bravik32 (Bravik32) %s\n", PROGRAM_VERSION);
    if (line.help) std::fputs(usage, stdout);
    std::fputs(describeRunFolders(folders).c_str(), stdout);
    return 0;
  }
  prepareRunFolders(folders);
  gameSymbolsSetFile(line.symbols);
  return runProgram(folders, line.game.c_str());
}
