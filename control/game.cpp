#include "control/game.h"

#include <cerrno>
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
EepromFileCheck eepromFile{EepromFileState::Missing, 0};
bool eepromSaves = false;  // the unload replaces the EEPROM file
bool eepromLost = false;

int initEntry() { return cpsInit(driverFile); }

// The three names in turn; the first regular file of driver size wins. A file
// too large to be a driver is remembered for the message.
bool openDriver(const std::string& name, const std::string& directory, std::string& tooLarge) {
  for (const std::string& path : {name, directory + name, directory + name + ".drv"}) {
    if (driverFile.open(path.c_str())) return true;
    if (driverFile.openProblem == FileProblem::TooLarge && tooLarge.empty()) tooLarge = path;
  }
  return false;
}

void reportMissingDriver(const char* name) {
  std::string text = std::string("The driver '") + name + "' does not exists or cannot be opened\n";
  platformMessageBox(text.c_str(), "Erreur");
}

void reportLargeDriver(const std::string& path) {
  std::string text = "The driver file '" + path + "' is larger than " +
                     std::to_string(MAX_DRIVER_FILE_SIZE / 1024) +
                     " KB: it is no driver file and was not read";
  platformMessageBox(text.c_str(), "Erreur");
}

// The user learns in a message box and in the message log, in the same words,
// that the high scores of this run stay unsaved.
void tellEepromUnsaved(const std::string& text) {
  platformMessageBox(text.c_str(), "Message");
  messageLogWrite("%s\n", text.c_str());
}

constexpr const char* NOT_SAVED = "high scores will not be saved for this run.";

std::string eepromProblemText(const EepromFileCheck& check, const std::string& name) {
  const std::string file = "The EEPROM file '" + name + "' ";
  const std::string reason = std::string(" (") + std::strerror(check.error) + ")";
  switch (check.state) {
    case EepromFileState::ReadOnly:
      return file + "is read-only: its contents are used, but " + NOT_SAVED;
    case EepromFileState::FolderNotWritable:
      return file + "is in a folder that takes no new file" + reason + ": its contents are used, but " +
             NOT_SAVED;
    case EepromFileState::Unreadable:
      return file + "cannot be read" + reason + ": it is left as it is, and " + NOT_SAVED;
    case EepromFileState::NotAFile:
      return file +
             (check.error == ENOENT ? "is a link to a file that does not exist"
                                    : "is not a regular file (a folder, FIFO or device)") +
             ": it is left as it is, and " + NOT_SAVED;
    default:
      return file + "cannot be created" + reason + ": " + NOT_SAVED;
  }
}

// After a successful init: a missing file is created now (a refused load
// leaves none), and every file the run cannot save is reported.
void settleEepromFile() {
  if (eepromFile.state == EepromFileState::Missing) {
    eepromSaves = eepromCreate(eepromFileName.c_str());
    if (!eepromSaves) eepromFile.error = errno;
  }
  if (!eepromSaves) tellEepromUnsaved(eepromProblemText(eepromFile, eepromFileName));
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
  eepromFile = eepromRestore(eepromFileName.c_str());
  eepromSaves = eepromFile.state == EepromFileState::Usable;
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
  std::string tooLarge;
  if (!openDriver(gameName, directory, tooLarge)) {
    if (tooLarge.empty())
      reportMissingDriver(gameName);
    else
      reportLargeDriver(tooLarge);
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
  settleEepromFile();
  if (!gameDriver.reset()) {
    platformMessageBox("Reset failed", "Message");
    return finishLoad(0);
  }
  return finishLoad(1);
}

bool eepromLostAtUnload() { return eepromLost; }

const char* loadedSetName() {
  const char* name = gameLoaded ? setDirectoryName() : nullptr;
  return name ? name : "";
}

int unloadGame() {
  if (!gameLoaded) return 1;
  eepromLost = eepromSaves && !eepromStore(eepromFileName.c_str());
  if (eepromLost) {
    const std::string reason = std::strerror(errno);
    tellEepromUnsaved("The EEPROM file '" + eepromFileName + "' could not be written (" + reason +
                      "): the high scores of this run are not saved; the file keeps what it held before.");
  }
  gameDriver.exit();
  gameLoaded = 0;
  return 1;
}
