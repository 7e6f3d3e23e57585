// The game list: the driver files of Drvdir, then in an installed run those
// of the installed share folder, each read with the engine's one reader of a
// driver's header (engineSetStatus), listed by title with its ROM set's
// state beside it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/driver_file.h"
#include "base/host_paths.h"
#include "base/text_case.h"
#include "desktop/dialog_kinds.h"
#include "desktop/dialogs.h"
#include "desktop/recent_games.h"
#include "platform/platform.h"

namespace {

bool isDriverFileName(const std::string& name) {
  return name.size() > 4 && endsWithIgnoringCase(name, ".drv");
}

// The folders the list is read from, the user's own first: Drvdir as a
// directory to enter (no trailing separator needed), or in a portable run
// the current directory when Drvdir is unset or cannot be entered; then an
// installed run's shipped drivers, which the load looks in after Drvdir.
struct DriverFolder {
  std::string path;
  bool shipped = false;
};
std::vector<DriverFolder> driverFolders(const RunFolders& folders) {
  const EngineDirectories directories = engineSettingsDirectories();
  std::vector<DriverFolder> found;
  if (directories.drivers && isFolder(*directories.drivers))
    found.push_back({*directories.drivers});
  else if (folders.mode == RunMode::Portable)
    found.push_back({"."});
  if (directories.sharedDrivers && isFolder(*directories.sharedDrivers))
    found.push_back({*directories.sharedDrivers, true});
  return found;
}

// The "*.drv" files of the folder, read by path: the current directory never
// changes, so ROM, EEPROM and swap paths keep resolving where they should.
std::vector<std::string> driverFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : folderEntries(folder))
    if (isDriverFileName(entry.name) && !entry.folder) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The file's path in the folder (which may or may not end in a separator).
std::string inFolder(const std::string& folder, const std::string& file) {
  return folder.empty() || isPathSeparator(folder.back()) ? folder + file : folder + "/" + file;
}

std::string fileProblemText(FileProblem problem) {
  switch (problem) {
    case FileProblem::Missing:
      return "cannot be read: it has gone";
    case FileProblem::DanglingLink:
      return "cannot be read: a link to a file that does not exist";
    case FileProblem::NotRegular:
      return "cannot be read: not a regular file";
    case FileProblem::TooLarge:
      return "cannot be read: larger than " + std::to_string(MAX_DRIVER_FILE_SIZE / 1024) + " KB";
    default:
      return "cannot be read";
  }
}

// Why the file cannot be offered for loading ("" when it can): it cannot be
// read, or its header lacks GAMENAME or DIRECTORY where they stand, or its
// DIRECTORY would lead out of the driver folder (the load takes it as the
// driver's name).
std::string listingProblem(const EngineSetStatus& status) {
  if (status.file != FileProblem::None) return fileProblemText(status.file);
  const EngineDriverHeader& header = status.header;
  if (!header.titleNamed) return "no GAMENAME";
  if (!header.setNamed) return "no DIRECTORY";
  if (!header.plainSetName) return "its DIRECTORY '" + header.setName + "' is not a plain file name";
  return "";
}

// Up to three names, then how many more.
std::string someNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < 3; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
  return text;
}

// The set's state beside its title: complete, or the files it lacks; then
// how many warnings the driver check has (bravik-headless --check-driver
// names them).
std::string setStatusText(const EngineSetStatus& status) {
  if (status.driver) {
    std::string reason = status.driver.text.substr(0, status.driver.text.find('\n'));
    return "driver refused: " + reason;
  }
  std::string text = status.complete() ? "complete" : "";
  if (!status.missing.empty()) text = "missing " + someNames(status.missing);
  if (!status.tooShort.empty())
    text += (text.empty() ? "" : "; ") + std::string("too short ") + someNames(status.tooShort);
  const size_t warnings = status.warnings.size();
  if (warnings)
    text += "; " + std::to_string(warnings) + (warnings == 1 ? " driver warning" : " driver warnings");
  return text;
}

bool listed(const DriverList& list, const std::string& driverName) {
  return std::find(list.driverNames.begin(), list.driverNames.end(), driverName) != list.driverNames.end();
}

// A shipped driver the user's own folder has a file of the same name for is
// left out: a load by that name takes the user's. So is one whose name the
// list has already: the same game twice.
bool shadowed(const DriverList& list, const std::vector<DriverFolder>& folders, const std::string& file,
              const EngineSetStatus& status) {
  std::error_code error;
  if (!folders.front().shipped &&
      std::filesystem::exists(nativePath(inFolder(folders.front().path, file)), error))
    return true;
  return status.header.plainSetName && listed(list, status.header.setName + ".drv");
}

void listFolder(DesktopState& state, const std::vector<DriverFolder>& folders, const DriverFolder& folder,
                const EngineDirectories& directories) {
  DriverList& list = state.dialogs.driverList;
  for (const std::string& file : driverFiles(folder.path)) {
    const EngineSetStatus status = engineSetStatus(inFolder(folder.path, file).c_str(), directories);
    if (folder.shipped && shadowed(list, folders, file, status)) continue;
    const std::string problem = listingProblem(status);
    if (!problem.empty()) {
      listAdd(state.dialog, IDC_GAME_LIST, file + "\t" + problem);
      list.unusable.push_back({file, problem});
      continue;
    }
    listAdd(state.dialog, IDC_GAME_LIST, status.header.title + "\t" + setStatusText(status));
    list.driverNames.push_back(status.header.setName + ".drv");
    list.titles.push_back(status.header.title);
  }
}

void fillGameList(DesktopState& state) {
  DriverList& list = state.dialogs.driverList;
  list = DriverList{};
  state.selectedDriver.clear();
  const std::vector<DriverFolder> folders = driverFolders(state.folders);
  const EngineDirectories directories = engineSettingsDirectories();
  for (const DriverFolder& folder : folders) listFolder(state, folders, folder, directories);
  if (list.driverNames.empty() && list.unusable.empty()) platformMessageBox("No game drivers found", "Error");
}

// The selected title's driver, or entry 0's when nothing is selected; false
// for a driver file that cannot be offered, which loads nothing: the user is
// told why, and the list stays.
bool chooseSelectedGame(DesktopState& state) {
  const DriverList& list = state.dialogs.driverList;
  const int selection = listSelection(state.dialog, IDC_GAME_LIST);
  const std::string listed = listText(state.dialog, IDC_GAME_LIST, selection);
  for (const UnusableDriver& unusable : list.unusable)
    if (selection >= 0 && unusable.file + "\t" + unusable.problem == listed) {
      const std::string text =
          "The driver file '" + unusable.file + "' cannot be loaded (" + unusable.problem + ").";
      platformMessageBox(text.c_str(), "Erreur");
      return false;
    }
  const std::string chosen = listed.substr(0, listed.find('\t'));
  size_t entry = 0;
  for (size_t i = 0; i < list.titles.size() && selection >= 0; ++i)
    if (compareIgnoringCase(list.titles[i], chosen) == 0) {
      entry = i;
      break;
    }
  const bool known = entry < list.driverNames.size();
  state.selectedDriver = known ? list.driverNames[entry] : "";
  if (known) noteLoadRequest(state.recent, list.driverNames[entry], list.titles[entry]);
  state.pendingCommand = CMD_LOAD;
  return true;
}

// "&Last", Enter and a double click load the selected game; "Avbryt",
// Escape and the close box close the list without loading.
bool actOnGameList(DesktopState& state, int32_t control, uint8_t action) {
  if ((control == IDC_OK && action == DIALOG_BUTTON) ||
      (control == IDC_GAME_LIST && action == DIALOG_DOUBLE_CLICK))
    return chooseSelectedGame(state);
  return control == IDC_CANCEL && action == DIALOG_BUTTON;
}

}  // namespace

const DialogKind GAME_LIST_DIALOG = {&gameListTemplate, fillGameList, actOnGameList,
                                     nullptr,           nullptr,      nullptr};
