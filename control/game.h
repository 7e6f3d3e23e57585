// The loaded game: its driver entry points and the load and unload steps.
#pragma once
#include <cstdint>

struct GameDriver {
  int (*init)();                         // builds the machine from the driver file; nonzero = success
  int (*reset)();                        // resets the 68000; nonzero = success
  void (*render)(uint8_t* frameBuffer);  // draws one frame
  void (*exit)();                        // releases the decoded graphics
};

extern GameDriver gameDriver;
extern int32_t gameLoaded;
extern char gameName[256];
// The loaded game's ROM set name (its driver's DIRECTORY), "" with none.
const char* loadedSetName();
// Cycles of each of the frame's two CPU slices: the driver's CPUCLOCK over
// two slices of a 59.64 Hz frame, or without one 100000 (12 MHz) for "sf2"
// drivers and 66666 (8 MHz) for the others.
extern int32_t cyclesPerSlice;

// The slice length of a 68000 clock in Hz, rounded: clock / (2 x 59.64).
int32_t sliceCyclesOfClock(uint32_t hz);

// Loads the named driver (empty name: nothing). 1 for success or the empty
// name, 0 for failure; the reasons are shown where they happen.
int loadGame(const char* name);
// Saves the EEPROM file and releases the game; always 1. A save that fails is
// reported (message box and message log).
int unloadGame();
// True when the last unload could not save the EEPROM file.
bool eepromLostAtUnload();
