// The desktop program from start to end: diagnostics log, window and display,
// settings, message log, frame buffer, the frame loop, and the shutdown in the
// reverse order.
#pragma once
#include <string>
#include <vector>

#include "base/run_folders.h"

// A run in the folders the start-up decided and prepared (base/run_folders.h):
// the settings file they name is read; the logs, bravik-menu.cfg, the EEPROM
// files, states/, snaps/ and dumps/ go to their data folder (the current
// folder of a portable run). The folders' problems are shown as message
// boxes, which the message log takes as it takes every box, and the run goes
// on. Returns the exit status: 0 after the user quit, 1 when set-up or the
// display failed, or the game named failed to load. game (may be null or
// "") names a driver to load at start, by the game load's own lookup.
int runProgram(const RunFolders& folders, const char* game = "");
// Today's portable run in the current folder, as the tests run it.
int runProgram(const char* game = "");
// The command line of bravik32: "bravik32 [--symbols FILE] [GAME]". --help
// (or -h) prints the usage, --version the version, each with the way of
// running and the folders in use; they make no folder and open no window
// (status 0). --symbols names the program's symbols file (control/symbols.h),
// checked as a file an option names. Anything else that is not one game name
// is named with the usage on standard error, status 2, before anything runs. Otherwise the way of
// running is decided, its folders made, and the program runs.
// arguments: those after the program's own name.
int runProgramWithArguments(const std::vector<std::string>& arguments);
