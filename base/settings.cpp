#include "base/settings.h"

#include "base/driver_file.h"

Settings settings;
MachineSwitches machineSwitches;

namespace {

void readFlag(DriverFile& file, const char* key, int32_t& target) {
  if (file.seekToken(key)) target = tokenEquals(file.nextToken(), "yes") ? 1 : 0;
}

void readText(DriverFile& file, const char* key, std::optional<std::string>& target) {
  if (!file.seekToken(key)) return;
  std::string value = file.nextToken();
  // A key left without a value names no prefix.
  if (!value.empty()) target = value;
}

// 8 or 32; any other value leaves the default.
void readColourDepth(DriverFile& file) {
  int32_t depth = 0;
  if (file.seekToken("ColourDepth") && intValue(file.nextToken(), depth) && (depth == 8 || depth == 32))
    settings.colourDepth = depth;
}

// Only 1 and 2 are meaningful; any other value keeps the setting.
void readInterruptsPerFrame(DriverFile& file, int32_t& target) {
  int32_t value = 0;
  if (file.seekToken("InterruptsPerFrame") && intValue(file.nextToken(), value) && (value == 1 || value == 2))
    target = value;
}

}  // namespace

void resetSettings() {
  settings = Settings{};
  machineSwitches = MachineSwitches{};
}

void readSettings(const char* path) {
  DriverFile file;
  if (!file.open(path)) return;
  if (file.seekToken("Frameskip")) intValue(file.nextToken(), settings.frameskip);
  readFlag(file, "useSwap", settings.useSwap);
  readFlag(file, "debugMode", settings.debugMode);
  readText(file, "Romdir", settings.romdir);
  readText(file, "Logdir", settings.logdir);
  readText(file, "Drvdir", settings.drvdir);
  readFlag(file, "testMode", machineSwitches.testMode);
  readFlag(file, "continueMode", machineSwitches.continueMode);
  readFlag(file, "demoSounds", machineSwitches.demoSounds);
  readFlag(file, "videoFlip", machineSwitches.videoFlip);
  readFlag(file, "freezeScreen", machineSwitches.freezeScreen);
  readFlag(file, "freePlay", machineSwitches.freePlay);
  readFlag(file, "Throttle", settings.throttle);
  readColourDepth(file);
  readInterruptsPerFrame(file, settings.interruptsPerFrame);
  file.close();
}
