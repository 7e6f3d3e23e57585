// The loaded game: the load, its check and the unload, each returning what
// the user is to be told; showGameMessages tells it the way the emulator
// always has (message boxes, the standard output's lines).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"

extern int32_t gameLoaded;
extern char gameName[256];
// Cycles of each of the frame's two CPU slices: the driver's CPUCLOCK over
// two slices of a 59.64 Hz frame, or without one 100000 (12 MHz) for "sf2"
// drivers and 66666 (8 MHz) for the others.
extern int32_t cyclesPerSlice;

// The slice length of a 68000 clock in Hz, rounded: clock / (2 x 59.64).
int32_t sliceCyclesOfClock(uint32_t hz);

// Where a load looks, as prefixes put before the names: driver files under
// drivers ("./drv/" when unset), ROM files and archives under roms (the
// current folder when unset).
struct GameDirectories {
  std::optional<std::string> drivers;
  std::optional<std::string> roms;
};
// Drvdir and Romdir of the settings.
GameDirectories settingsDirectories();

// Something the user is told that does not stop the game: an EEPROM file
// that cannot be saved this run.
struct GameNotice {
  std::string text;
  std::string caption;
};

// What a load or an unload has to say: the notices in the order they arose,
// then the failure (none after a success).
struct GameMessages {
  std::vector<GameNotice> notices;
  Failure failure;
};

// Loads the named driver (the empty name loads nothing and succeeds). The
// driver is tried as the name itself, under drivers, and under drivers with
// ".drv". After any failure but a failed reset no game is loaded and nothing
// of the failed one is left; after a failed reset (ResetFailed) the game
// stays loaded. The EEPROM notices also go to the message log.
GameMessages loadGame(const char* name, const GameDirectories& directories);
// The same with the settings' directories; an unset Drvdir becomes "./drv/"
// in the settings, as the game list then lists it.
GameMessages loadGame(const char* name);
// Whether loadGame would build the game: the driver found and every section
// of it accepted, every ROM file present and long enough. Changes nothing:
// the loaded game, its EEPROM and the window title stay as they are.
Failure checkGame(const char* name, const GameDirectories& directories);
// Saves the EEPROM file and releases the game; with nothing loaded it does
// nothing. A save that fails leaves a notice (also in the message log).
GameMessages unloadGame();
// True when the last unload could not save the EEPROM file.
bool eepromLostAtUnload();
// Releases all the last game left for the next load (program ROM, memory
// map, set names): the end of a run.
void releaseGameMachine();

// Shows the notices as message boxes, then the failure: its standard output
// lines, then its message box.
void showGameMessages(const GameMessages& messages);
