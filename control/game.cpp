#include "control/game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/message_log.h"
#include "base/settings.h"
#include "control/input_ports.h"
#include "control/startup.h"
#include "control/symbols.h"
#include "machine/cps_driver.h"
#include "machine/driver_check.h"
#include "machine/eeprom.h"
#include "machine/rom_loader.h"
#include "platform/platform.h"

int32_t gameLoaded = 0;
char gameName[ENGINE_GAME_NAME_LIMIT + 1];
int32_t cyclesPerSlice = 66666;

namespace {

constexpr const char* DEFAULT_DRIVER_DIRECTORY = "./drv/";

DriverFile driverFile;
std::string eepromFileName;
EepromFileCheck eepromFile{EepromFileState::Missing, 0};
bool eepromSaves = false;  // the unload replaces the EEPROM file
bool eepromLost = false;
// eepromWriteCount when the file last held the device's contents, or when a
// saved state replaced them (eepromFromState): the unload keeps the file as
// long as the game has not written a state's contents, since the record on
// disk may be newer than the state's.
uint64_t eepromWritesSynced = 0;
bool eepromFromState = false;
// The loaded game's driver file as it was opened, and the folders it was
// loaded with: a reload and the watch of its files use them.
std::string loadedDriver;
EngineDirectories loadedWith{std::nullopt, std::nullopt};

Failure driverMissing(const char* name) {
  return failure(FailureCause::DriverMissing,
                 std::string("The driver '") + name + "' does not exists or cannot be opened\n", "Erreur");
}

Failure driverTooLarge(const std::string& path) {
  return failure(FailureCause::DriverRefused,
                 "The driver file '" + path + "' is larger than " +
                     std::to_string(MAX_DRIVER_FILE_SIZE / 1024) +
                     " KB: it is no driver file and was not read",
                 "Erreur");
}

// The names in turn: the name itself, under the drivers folder, with ".drv"
// there, then the same two under the shared folder when there is one; the
// first regular file of driver size wins. A file too large to be a driver is
// named in the failure.
Failure openDriver(DriverFile& file, const char* name, const EngineDirectories& directories,
                   std::string* opened = nullptr) {
  const std::string directory = directories.drivers.value_or(DEFAULT_DRIVER_DIRECTORY);
  std::vector<std::string> paths = {name, directory + name, directory + name + ".drv"};
  if (directories.sharedDrivers) {
    paths.push_back(*directories.sharedDrivers + name);
    paths.push_back(*directories.sharedDrivers + name + ".drv");
  }
  std::string tooLarge;
  for (const std::string& path : paths) {
    if (file.open(path.c_str())) {
      if (opened) *opened = path;
      return {};
    }
    if (file.openProblem == FileProblem::TooLarge && tooLarge.empty()) tooLarge = path;
  }
  return tooLarge.empty() ? driverMissing(name) : driverTooLarge(tooLarge);
}

// The user learns in a message box and in the message log, in the same words,
// that the high scores of this run stay unsaved.
void tellEepromUnsaved(EngineMessages& messages, const std::string& text) {
  messages.notices.push_back(EngineNotice{text, "Message"});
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
    case EepromFileState::WrongSize:
      return file + "is " + std::to_string(check.size) + " bytes long, not the " +
             std::to_string(eepromSize()) + " bytes of an EEPROM record: it is left as it is, and " +
             NOT_SAVED;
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
void settleEepromFile(EngineMessages& messages) {
  if (eepromFile.state == EepromFileState::Missing) {
    WriteResult created = eepromCreate(eepromFileName.c_str());
    eepromSaves = created.ok();
    eepromFile.error = created.error;
    // Another program sharing the folder made it meanwhile: it is read as if
    // it had been there at the load.
    if (created.problem == WriteProblem::Taken) {
      eepromFile = eepromRestore(eepromFileName.c_str());
      eepromSaves = eepromFile.state == EepromFileState::Usable;
    }
  }
  if (!eepromSaves) tellEepromUnsaved(messages, eepromProblemText(eepromFile, eepromFileName));
}

Failure refuseSetName(const char* what, const std::string& value) {
  return failure(FailureCause::DriverRefused,
                 std::string("The driver's ") + what + " '" + value + "' is not a plain file name", "Erreur");
}

// The one reader of [general], for the load, its check and the game list:
// by position, GAMENAME, the display name, DIRECTORY, the set's short name,
// then optionally PARENT and the parent's short name. Both names become file
// names, so they are checked before anything is loaded.
Failure readGeneral(DriverFile& file, EngineDriverHeader& header) {
  header = EngineDriverHeader{};
  file.seekToken("[general]");
  const bool titleKeyword = tokenEquals(file.nextToken(), "GAMENAME");
  header.title = file.nextToken();
  const bool setKeyword = tokenEquals(file.nextToken(), "DIRECTORY");
  header.setName = file.nextToken();
  header.titleNamed = titleKeyword && !header.title.empty();
  header.setNamed = setKeyword && !header.setName.empty();
  header.plainSetName = isPlainSetName(header.setName);
  if (tokenEquals(file.nextToken(), "PARENT")) {
    header.parentName = file.nextToken();
    if (!isPlainSetName(header.parentName)) return refuseSetName("parent set name", header.parentName);
  }
  if (!isPlainSetName(header.setName)) return refuseSetName("ROM set name", header.setName);
  return {};
}

void prepareSet(const std::string& setName, const std::string& parentName,
                const std::optional<std::string>& saves) {
  gameLoaded = 1;
  setDirectory(setName.c_str());
  eepromFileName = saves.value_or("") + setName + ".EPM";
  eepromInit();
  eepromFile = eepromRestore(eepromFileName.c_str());
  eepromSaves = eepromFile.state == EepromFileState::Usable;
  eepromWritesSynced = eepromWriteCount();
  eepromFromState = false;
  setParent(parentName.empty() ? nullptr : parentName.c_str());
}

// The name chooses the clock; a driver's own clock replaces it after init.
void chooseClockByName() {
  bool fast = std::strncmp(gameName, "sf2", 3) == 0;
  cyclesPerSlice = fast ? 100000 : 66666;
  messageLogWrite(fast ? "Switching to 12 Mhz\n" : "Switching to 8 Mhz\n");
}

void useDriverClock() {
  if (!driverCpuClock) return;
  cyclesPerSlice = sliceCyclesOfClock(driverCpuClock);
  messageLogWrite("Switching to %u Hz (CPUCLOCK)\n", driverCpuClock);
}

// Driver, set names and machine; the driver file is open for init.
Failure buildGame(const EngineDirectories& directories, EngineMessages& messages) {
  EngineDriverHeader header;
  Failure general = readGeneral(driverFile, header);
  consolePrintf("Loading %s \n", header.title.c_str());
  if (general) return general;
  prepareSet(header.setName, header.parentName, directories.saves);
  installInputPorts();
  Failure built = cpsInit(
      driverFile, RomSet{directories.roms, header.setName, header.parentName, directories.sharedRoms});
  platformSetWindowTitle(PROGRAM_TITLE);
  if (built) {
    // A failed init left no machine, and the set's names go with it: there
    // is no game to run.
    gameLoaded = 0;
    setDirectory(nullptr);
    setParent(nullptr);
    return built;
  }
  useDriverClock();
  settleEepromFile(messages);
  if (!cpsReset()) return failure(FailureCause::ResetFailed, "Reset failed", "Message");
  return {};
}

}  // namespace

// 59.64 frames a second is 1491 frames in 25 seconds: exact in integers.
int32_t sliceCyclesOfClock(uint32_t hz) { return int32_t((uint64_t(hz) * 25 + 1491) / (2 * 1491)); }

EngineMessages loadGame(const char* name, const EngineDirectories& directories) {
  EngineMessages messages;
  if (!name || !*name) return messages;
  if (std::strlen(name) >= sizeof gameName) {
    messages.failure = driverMissing(name);
    return messages;
  }
  std::strcpy(gameName, name);
  chooseClockByName();
  std::string opened;
  messages.failure = openDriver(driverFile, gameName, directories, &opened);
  if (messages.failure) return messages;
  messages.failure = buildGame(directories, messages);
  driverFile.close();
  if (!gameLoaded) return messages;
  loadedDriver = opened;
  loadedWith = directories;
  // Symbols the game cannot use are told; the game runs without them.
  if (std::string refused = gameSymbolsLoad(); !refused.empty()) {
    messages.notices.push_back(EngineNotice{refused, "Message"});
    messageLogWrite("%s\n", refused.c_str());
  }
  return messages;
}

EngineMessages loadGame(const char* name) {
  if (name && *name && !settings.drvdir) settings.drvdir = DEFAULT_DRIVER_DIRECTORY;
  return loadGame(name, engineSettingsDirectories());
}

Failure checkGame(const char* name, const EngineDirectories& directories) {
  if (!name || !*name) return {};
  if (std::strlen(name) >= sizeof gameName) return driverMissing(name);
  DriverFile file;
  if (Failure f = openDriver(file, name, directories)) return f;
  EngineDriverHeader header;
  if (Failure f = readGeneral(file, header)) return f;
  return cpsCheck(file, RomSet{directories.roms, header.setName, header.parentName, directories.sharedRoms});
}

namespace {

// The driver file at path with its header and set: false, with the failure
// (and why the file cannot be read), when it cannot be read or its
// [general] is refused.
bool openForStatus(const char* path, const EngineDirectories& directories, DriverFile& file,
                   EngineDriverHeader& header, RomSet& set, Failure& refused, FileProblem& problem) {
  if (!path || !file.open(path)) {
    problem = path ? file.openProblem : FileProblem::Missing;
    refused = failure(FailureCause::DriverMissing,
                      std::string("The driver '") + (path ? path : "") + "' cannot be read", "Erreur");
    return false;
  }
  refused = readGeneral(file, header);
  set = RomSet{directories.roms, header.setName, header.parentName, directories.sharedRoms};
  return !refused;
}

}  // namespace

EngineSetStatus gameSetStatus(const char* path, const EngineDirectories& directories) {
  EngineSetStatus status;
  DriverFile file;
  RomSet set;
  if (!openForStatus(path, directories, file, status.header, set, status.driver, status.file)) return status;
  SetFiles files;
  status.driver = cpsSetFiles(file, set, files);
  if (status.driver) return status;
  status.missing = std::move(files.missing);
  status.tooShort = std::move(files.tooShort);
  // The plan was read above: the check cannot refuse it now.
  (void)checkDriver(file, set, status.warnings, false);
  return status;
}

const std::string& loadedDriverPath() { return loadedDriver; }
const EngineDirectories& loadedDirectories() { return loadedWith; }

std::vector<std::string> loadedGameFiles() {
  if (!gameLoaded) return {};
  DriverFile file;
  EngineDriverHeader header;
  RomSet set;
  Failure refused;
  FileProblem problem = FileProblem::None;
  std::vector<std::string> paths{loadedDriver};
  SetFiles files;
  if (openForStatus(loadedDriver.c_str(), loadedWith, file, header, set, refused, problem) &&
      !cpsSetFiles(file, set, files))
    paths.insert(paths.end(), files.sources.begin(), files.sources.end());
  return paths;
}

EngineDriverCheck gameCheckDriver(const char* path, const EngineDirectories& directories) {
  EngineDriverCheck check;
  DriverFile file;
  EngineDriverHeader header;
  RomSet set;
  FileProblem problem = FileProblem::None;
  if (openForStatus(path, directories, file, header, set, check.driver, problem))
    check.driver = checkDriver(file, set, check.warnings, true);
  return check;
}

bool eepromLostAtUnload() { return eepromLost; }

std::string eepromBeforeStateLoad() {
  if (!gameLoaded || !eepromSaves || eepromWriteCount() == eepromWritesSynced) return {};
  const WriteResult stored = eepromStore(eepromFileName.c_str());
  if (!stored.ok())
    return "the EEPROM file '" + eepromFileName + "' could not be written first (" +
           writeProblemText(stored) +
           "), and the state would replace the high scores the game has written since";
  eepromWritesSynced = eepromWriteCount();
  messageLogWrite("The EEPROM file '%s' was written before a saved state replaced its contents.\n",
                  eepromFileName.c_str());
  return {};
}

void eepromAfterStateLoad() {
  eepromWritesSynced = eepromWriteCount();
  eepromFromState = true;
}

EngineMessages unloadGame() {
  EngineMessages messages;
  if (!gameLoaded) return messages;
  const bool keepFile = eepromFromState && eepromWriteCount() == eepromWritesSynced;
  if (eepromSaves && keepFile)
    messageLogWrite(
        "The EEPROM file '%s' is kept as it is: the EEPROM holds a saved state's contents, which "
        "the game has not written since.\n",
        eepromFileName.c_str());
  const WriteResult stored = eepromSaves && !keepFile ? eepromStore(eepromFileName.c_str()) : WriteResult{};
  eepromLost = !stored.ok();
  if (eepromLost) {
    const std::string reason = writeProblemText(stored);
    tellEepromUnsaved(messages, "The EEPROM file '" + eepromFileName + "' could not be written (" + reason +
                                    "): the high scores of this run are not saved; the file keeps what it "
                                    "held before.");
  }
  cpsExit();
  gameLoaded = 0;
  gameSymbolsClear();
  return messages;
}

void releaseGameMachine() {
  cpsRelease();
  setDirectory(nullptr);
  setParent(nullptr);
}

void showGameMessages(const EngineMessages& messages) {
  for (const EngineNotice& notice : messages.notices)
    platformMessageBox(notice.text.c_str(), notice.caption.c_str());
  if (!messages.failure) return;
  if (!messages.failure.console.empty()) {
    consoleWrite(messages.failure.console.data(), messages.failure.console.size());
    consoleFlush();
  }
  platformMessageBox(messages.failure.text.c_str(), messages.failure.caption.c_str());
}
