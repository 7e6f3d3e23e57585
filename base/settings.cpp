/*
 * Fills the global settings and machineSwitches from a file of keys and values. readSettings opens
 * the file and calls one small reader per key; a reader leaves its target alone when its key is
 * absent, which is how the defaults in the structs survive. Clamped values and refused files add
 * lines to a shared list that settingsNotes hands out. Only resetSettings restores defaults, so a
 * second read without it starts from the values of the first.
 */
#include "base/settings.h"

#include <cerrno>
#include <cstdlib>

#include "base/driver_file.h"

Settings settings;
MachineSwitches machineSwitches;

namespace {

// Cleared at the start of readSettings but not by resetSettings. settingsNotes returns a reference
// to it, so lines needed after another read must be copied.
std::vector<std::string> notes;

void note(const std::string& text) { notes.push_back(text + "\n"); }

// An integer in the "%i" notation (decimal, 0x hex, leading-0 octal, a
// sign), clamped to [low, high] with a note; a token that does not start with
// a number keeps the target.
void readClamped(DriverFile& file, const char* key, int32_t low, int32_t high, int32_t& target) {
  if (!file.seekToken(key)) return;
  std::string token = file.nextToken();
  if (token.empty()) return;
  char* end = nullptr;
  // strtoll sets errno only on failure, so a stale ERANGE would pass for an overflow below. Base 0
  // reads 0x20 as 32 and 010 as 8; text after the number is ignored, so 12abc gives 12.
  errno = 0;
  long long value = std::strtoll(token.c_str(), &end, 0);
  if (end == token.c_str()) return;
  // Compared as long long, before narrowing. Volume 250 in the range 0 to 100 becomes 100; a
  // number too big for long long comes back as its extreme value and lands on the matching end.
  if (value < low || value > high || errno == ERANGE) {
    int32_t used = value < low ? low : high;
    note(std::string(key) + " " + token + " is outside " + std::to_string(low) + " to " +
         std::to_string(high) + ": " + std::to_string(used) + " is used");
    value = used;
  }
  target = int32_t(value);
}

// Any token other than yes stores 0, so a key can switch off a flag that defaults to 1, such as
// Throttle.
void readFlag(DriverFile& file, const char* key, int32_t& target) {
  if (file.seekToken(key)) target = tokenEquals(file.nextToken(), "yes") ? 1 : 0;
}

void readText(DriverFile& file, const char* key, std::optional<std::string>& target) {
  if (!file.seekToken(key)) return;
  std::string value = file.nextToken();
  // A key left without a value names no prefix.
  if (!value.empty()) target = value;
}

// 8 or 32; any other value keeps the setting, and a number that is neither
// leaves a note.
void readColourDepth(DriverFile& file, int32_t& target) {
  int32_t value = 0;
  if (!file.seekToken("ColourDepth")) return;
  std::string token = file.nextToken();
  if (!intValue(token, value)) return;
  if (value == 8 || value == 32)
    target = value;
  else
    note("ColourDepth " + token + " is not 8 or 32: " + std::to_string(target) + " is used");
}

// Only 1 and 2 are meaningful; any other value keeps the setting, and a
// number that is neither leaves a note.
void readInterruptsPerFrame(DriverFile& file, int32_t& target) {
  int32_t value = 0;
  if (!file.seekToken("InterruptsPerFrame")) return;
  std::string token = file.nextToken();
  if (!intValue(token, value)) return;
  if (value == 1 || value == 2)
    target = value;
  else
    note("InterruptsPerFrame " + token + " is not 1 or 2: " + std::to_string(target) + " is used");
}

}  // namespace

// Also clears what no key fills, such as playerCount and datadir.
void resetSettings() {
  settings = Settings{};
  machineSwitches = MachineSwitches{};
}

const std::vector<std::string>& settingsNotes() { return notes; }

void readSettings(const char* path) {
  notes.clear();
  DriverFile file;
  if (!file.open(path)) {
    // Only these two problems leave a note; any other failure to open returns silently with the
    // settings unchanged.
    if (file.openProblem == FileProblem::NotRegular)
      note(std::string(path) + " is not a regular file: it was not read, every setting keeps its default");
    if (file.openProblem == FileProblem::TooLarge)
      note(std::string(path) + " is larger than " + std::to_string(MAX_DRIVER_FILE_SIZE) +
           " bytes: it was not read, every setting keeps its default");
    return;
  }
  readClamped(file, "Frameskip", 0, MAX_FRAMESKIP, settings.frameskip);
  readFlag(file, "useSwap", settings.useSwap);
  readFlag(file, "debugMode", settings.debugMode);
  readText(file, "Romdir", settings.romdir);
  readText(file, "Logdir", settings.logdir);
  readText(file, "Drvdir", settings.drvdir);
  // settings.statedir is a plain string, so the value passes through an optional: "states/" stays
  // when the key is absent or has no value.
  std::optional<std::string> statedir;
  readText(file, "Statedir", statedir);
  if (statedir) settings.statedir = *statedir;
  readFlag(file, "testMode", machineSwitches.testMode);
  readFlag(file, "continueMode", machineSwitches.continueMode);
  readFlag(file, "demoSounds", machineSwitches.demoSounds);
  readFlag(file, "videoFlip", machineSwitches.videoFlip);
  readFlag(file, "freezeScreen", machineSwitches.freezeScreen);
  readFlag(file, "freePlay", machineSwitches.freePlay);
  readFlag(file, "Throttle", settings.throttle);
  readColourDepth(file, settings.colourDepth);
  readInterruptsPerFrame(file, settings.interruptsPerFrame);
  readFlag(file, "Sound", settings.sound);
  readClamped(file, "SampleRate", MIN_SAMPLE_RATE, MAX_SAMPLE_RATE, settings.sampleRate);
  readClamped(file, "Volume", 0, MAX_VOLUME, settings.volume);
  readFlag(file, "AddressErrors", settings.addressErrors);
  readClamped(file, "GdbPort", 0, 65535, settings.gdbPort);
  file.close();
}
