#include "control/game.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/input_ports.h"
#include "control/startup.h"
#include "machine/cps_driver.h"
#include "machine/eeprom.h"
#include "machine/rom_loader.h"
#include "platform/platform.h"
#include "video/video.h"

GameDriver gameDriver;
int32_t gameLoaded = 0;
char gameName[256];
int32_t cyclesPerSlice = 66666;

namespace {

constexpr const char* DEFAULT_DRIVER_DIRECTORY = "./drv/";

DriverFile driverFile;
std::string eepromFileName;

int initEntry() { return cpsInit(driverFile); }

bool openDriver(const std::string& name, const std::string& directory) {
  return driverFile.open(name.c_str()) || driverFile.open((directory + name).c_str()) ||
         driverFile.open((directory + name + ".drv").c_str());
}

void reportMissingDriver(const char* name) {
  std::string text = std::string("The driver '") + name + "' does not exists or cannot be opened\n";
  platformMessageBox(text.c_str(), "Erreur");
}

bool refuseSetName(const char* what, const std::string& value) {
  std::string text = std::string("The driver's ") + what + " '" + value + "' is not a plain file name";
  platformMessageBox(text.c_str(), "Erreur");
  return false;
}

// [general] by position: GAMENAME, the display name, DIRECTORY, the set's
// short name, then optionally PARENT and the parent's short name. Both names
// become file names, so they are checked before anything is loaded.
bool readGeneral(std::string& setName, std::string& parentName) {
  driverFile.seekToken("[general]");
  driverFile.nextToken();
  std::printf("Loading %s \n", driverFile.nextToken().c_str());
  driverFile.nextToken();
  setName = driverFile.nextToken();
  parentName.clear();
  if (tokenEquals(driverFile.nextToken(), "PARENT")) {
    parentName = driverFile.nextToken();
    if (!isPlainSetName(parentName)) return refuseSetName("parent set name", parentName);
  }
  if (!isPlainSetName(setName)) return refuseSetName("ROM set name", setName);
  return true;
}

void prepareSet(const std::string& setName, const std::string& parentName) {
  gameLoaded = 1;
  setDirectory(setName.c_str());
  eepromFileName = setName + ".EPM";
  eepromInit();
  eepromRestore(eepromFileName.c_str());
  setParent(parentName.empty() ? nullptr : parentName.c_str());
}

// A driver's own clock replaces the one its name chose.
void useDriverClock() {
  if (!driverCpuClock) return;
  cyclesPerSlice = sliceCyclesOfClock(driverCpuClock);
  messageLogWrite("Switching to %u Hz (CPUCLOCK)\n", driverCpuClock);
}

int finishLoad(int result) {
  driverFile.close();
  return result;
}

}  // namespace

// 59.64 frames a second is 1491 frames in 25 seconds: exact in integers.
int32_t sliceCyclesOfClock(uint32_t hz) { return int32_t((uint64_t(hz) * 25 + 1491) / (2 * 1491)); }

int loadGame(const char* name) {
  if (!name || !*name) return 1;
  if (!settings.drvdir) settings.drvdir = DEFAULT_DRIVER_DIRECTORY;
  const std::string directory = *settings.drvdir;
  if (std::strlen(name) >= sizeof gameName) {
    reportMissingDriver(name);
    return 0;
  }
  std::strcpy(gameName, name);
  bool fast = std::strncmp(gameName, "sf2", 3) == 0;
  cyclesPerSlice = fast ? 100000 : 66666;
  messageLogWrite(fast ? "Switching to 12 Mhz\n" : "Switching to 8 Mhz\n");
  if (!openDriver(gameName, directory)) {
    reportMissingDriver(gameName);
    return 0;
  }
  std::string setName, parentName;
  if (!readGeneral(setName, parentName)) return finishLoad(0);
  prepareSet(setName, parentName);
  gameDriver = GameDriver{initEntry, cpsReset, cpsRender, cpsExit};
  installInputPorts();
  if (!gameDriver.init()) {
    // A refused driver built nothing: there is no game to run.
    gameLoaded = 0;
    platformSetWindowTitle(PROGRAM_TITLE);
    return finishLoad(0);
  }
  useDriverClock();
  platformSetWindowTitle(PROGRAM_TITLE);
  if (!gameDriver.reset()) {
    platformMessageBox("Reset failed", "Message");
    return finishLoad(0);
  }
  return finishLoad(1);
}

int unloadGame() {
  if (!gameLoaded) return 1;
  eepromStore(eepromFileName.c_str());
  gameDriver.exit();
  gameLoaded = 0;
  return 1;
}
