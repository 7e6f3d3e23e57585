// The settings file "bravik.ini" and the machine switches the game reads on
// its switch port. Read once at start-up; see docs/settings.md for the keys.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Settings {
  int32_t frameskip = 0;  // frames left unrendered after each rendered one
  int32_t useSwap = 0;    // park decoded graphics in swap files while loading
  int32_t debugMode = 0;  // log unmapped accesses and video RAM base writes
  // Prefixes put directly before file names: a directory must end with "/".
  std::optional<std::string> romdir;
  std::optional<std::string> logdir;
  std::optional<std::string> drvdir;
  // The folder of the saved states (SET.s1 to SET.s9), made when a state is
  // first saved there.
  std::string statedir = "states/";
  int32_t throttle = 1;  // pace the frame loop to the board's frame rate
  // The frame buffer's pixels: 8 (R3:G3:B2 bytes) or 32 (XRGB8888 words).
  int32_t colourDepth = 32;
  // Level-2 requests per frame: 1 at the vertical blank, as the boards make
  // it; 2 after each of the frame's two CPU slices.
  int32_t interruptsPerFrame = 1;
  // The sound board's output: on or off, the rate in Hz, the volume 0-100.
  int32_t sound = 1;
  int32_t sampleRate = 48000;
  int32_t volume = 100;
  // For developers: the 68000 raises the address error of a word or long
  // access at an odd address as the chip does (the boards' program never
  // makes one, so the emulator's default is the boards' behaviour: none).
  int32_t addressErrors = 0;
  // The TCP port the window's GDB server listens on (127.0.0.1 only).
  int32_t gdbPort = 2159;
  // Not keys: what an installed run's folders add (base/run_folders.h), all
  // unset in a portable run. The folder of the files no key places (the
  // EEPROM and swap files), a prefix ending in "/" (empty: the current
  // folder); the share folder's drivers and ROM sets, searched after
  // Drvdir's and Romdir's.
  std::string datadir;
  std::optional<std::string> sharedDrvdir;
  std::optional<std::string> sharedRomdir;
};

constexpr int32_t MAX_FRAMESKIP = 255;  // the frame loop counts skipped frames in 8 bits
constexpr int32_t MIN_SAMPLE_RATE = 8000;
constexpr int32_t MAX_SAMPLE_RATE = 192000;
constexpr int32_t MAX_VOLUME = 100;

struct MachineSwitches {
  int32_t testMode = 0;
  int32_t continueMode = 0;
  int32_t demoSounds = 0;
  int32_t videoFlip = 0;
  int32_t freezeScreen = 0;
  int32_t freePlay = 0;
  uint8_t playerCount = 0;  // 0 to 3 for one to four players
};

extern Settings settings;
extern MachineSwitches machineSwitches;

// Fills settings and the six switch flags from the named file; keys that are
// missing (or the whole file) leave their defaults. A value outside its range
// is clamped to it, and a file that is no settings file (not a regular file,
// or too large) is not read; each of these leaves a note.
void readSettings(const char* path);
// The notes of the last readSettings, one line each ending in "\n", for the
// message log, which opens only after the settings are read.
const std::vector<std::string>& settingsNotes();
// Back to the defaults (for tests and a fresh start).
void resetSettings();
