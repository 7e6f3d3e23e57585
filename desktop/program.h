// The desktop program from start to end: diagnostics log, window and display,
// settings, message log, frame buffer, the frame loop, and the shutdown in the
// reverse order.
#pragma once

// Returns the exit status: 0 after the user quit, 1 when set-up or the
// display failed, or the game named failed to load. game (may be null or
// "") names a driver to load at start, by the game load's own lookup.
int runProgram(const char* game = "");
// The command line of bravik32: "bravik32 [GAME]"; --help or -h prints the
// usage (status 0); anything else that is not one game name is named with
// the usage on standard error, status 2, before anything runs.
int runProgramWithArguments(int argc, char** argv);
