// Weak stand-ins for the board-side entry points the desktop program calls
// that are built on other branches (game loading, the emulation step, the
// 68000 reset, the input ports' key rotation). They let the window, display
// and frame loop build and be tested before those land; the real definitions
// replace them at link time, and this file goes once they are all in.
#include "platform/platform.h"
#include "control/emulation.h"
#include "control/game.h"

#define INTERIM __attribute__((weak))

INTERIM GameDriver gameDriver;
INTERIM int32_t gameLoaded;
INTERIM char gameName[256];
INTERIM int32_t cyclesPerSlice = 66666;
INTERIM uint8_t frameSkipCounter;
INTERIM int32_t swapKeys;

INTERIM int loadGame(const char* name) {
  if (!name || !*name) return 1;
  platformMessageBox("Game loading is not part of this build", "Error");
  return 0;
}
INTERIM int unloadGame() { return 1; }
INTERIM void emulationStart() {}
INTERIM void emulationSetFrameSkip(int32_t) {}
INTERIM bool emulateFrame(uint8_t*) { return false; }
INTERIM int32_t cpuReset() { return 1; }
