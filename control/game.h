// The loaded game: the load, its check and the unload, each returning what
// the user is to be told (the records of control/engine.h); showGameMessages
// tells it the way the emulator always has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"
#include "control/engine.h"

extern int32_t gameLoaded;
extern char gameName[ENGINE_GAME_NAME_LIMIT + 1];
// Cycles of each of the frame's two CPU slices: the driver's CPUCLOCK over
// two slices of a 59.64 Hz frame, or without one 100000 (12 MHz) for "sf2"
// drivers and 66666 (8 MHz) for the others.
extern int32_t cyclesPerSlice;

// The slice length of a 68000 clock in Hz, rounded: clock / (2 x 59.64).
int32_t sliceCyclesOfClock(uint32_t hz);

// Loads the named driver (the empty name loads nothing and succeeds). The
// driver is tried as the name itself, under drivers, and under drivers with
// ".drv". After any failure but a failed reset no game is loaded and nothing
// of the failed one is left; after a failed reset (ResetFailed) the game
// stays loaded. The EEPROM notices also go to the message log.
EngineMessages loadGame(const char* name, const EngineDirectories& directories);
// The same with the settings' directories; an unset Drvdir becomes "./drv/"
// in the settings, as the game list then lists it.
EngineMessages loadGame(const char* name);
// Whether loadGame would build the game: the driver found and every section
// of it accepted, every ROM file present and long enough. Changes nothing:
// the loaded game, its EEPROM and the window title stay as they are.
Failure checkGame(const char* name, const EngineDirectories& directories);
// The set status of the driver file at path (engineSetStatus).
EngineSetStatus gameSetStatus(const char* path, const EngineDirectories& directories);
// The driver check of the driver file at path (engineCheckDriver).
EngineDriverCheck gameCheckDriver(const char* path, const EngineDirectories& directories);
// The loaded game's driver file as the load opened it, and the folders it
// was loaded with (the last load's while no game is loaded).
const std::string& loadedDriverPath();
const EngineDirectories& loadedDirectories();
// The driver file and every file its ROM files are read from (plain files,
// the set's and the parent's archives), each once; empty without a game.
std::vector<std::string> loadedGameFiles();
// Saves the EEPROM file and releases the game; with nothing loaded it does
// nothing. A save that fails leaves a notice (also in the message log).
EngineMessages unloadGame();
// True when the last unload could not save the EEPROM file.
bool eepromLostAtUnload();
// The EEPROM file and saved states (docs/states.md, "The EEPROM file"):
// before a state replaces the device's contents, what the game has written
// since the file last got them is written to the file ("" when done or
// nothing is to be done; otherwise why it failed, and the state must not be
// loaded); after the state replaced them, the unload keeps the file until
// the game writes its EEPROM again.
std::string eepromBeforeStateLoad();
void eepromAfterStateLoad();
// Releases all the last game left for the next load (program ROM, memory
// map, set names): the end of a run.
void releaseGameMachine();

// Shows the notices as message boxes, then the failure: its standard output
// lines, then its message box.
void showGameMessages(const EngineMessages& messages);
