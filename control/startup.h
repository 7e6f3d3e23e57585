// The emulator's start-up steps that need no window: settings, message log,
// allocator and frame buffer. engineStart runs them for every program.
#pragma once
#include <cstdint>

#include "control/engine.h"  // PROGRAM_TITLE

// Makes every failed allocation (operator new, so also the standard
// library's) the "Not enough memory" end of the program: a message box, then
// exit status 1. startupCore installs it.
void installOutOfMemoryHandler();
// The end of a run: the handler before it comes back and the memory kept for
// the message is freed, so that nothing of the run is left in a host that
// goes on (a frontend that closes the libretro core).
void removeOutOfMemoryHandler();

// Reads "bravik.ini" from the current directory, opens the message log (and
// writes the settings' notes into it), empties the tracked allocator, takes
// the colour depth of the settings and allocates the frame buffer for it.
// Returns the frame buffer, or null when the message log cannot be created
// (after printing "Error: Cannot create the log in the current directory\n").
uint8_t* startupCore();
// The same with the given settings in place of the file's: nothing is read,
// and the log goes under their Logdir only (the current directory when it
// is unset); null, printing nothing, when it cannot be created there.
struct Settings;
uint8_t* startupCore(const Settings& given);
// The same in the folders the start-up decided: engineStart(RunFolders)
// tells what an installed run changes.
struct RunFolders;
uint8_t* startupCore(const RunFolders& folders);

// Allocates the zero-filled frame buffer of the current colour depth
// (102,400 bytes at 8, 409,600 at 32) through the tracked allocator with the
// label "Frame buffer". On failure it prints " \376 Not enough memory\n" and
// ends the program with exit status 1.
uint8_t* allocateFrameBuffer();
