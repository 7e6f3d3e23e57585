#include "base/run_folders.h"

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/driver_file.h"
#include "base/host_files.h"
#include "base/host_paths.h"

namespace {

// The folder as a prefix of its files' names: a separator at its end (a
// backslash on Windows, as the user sees folders there).
std::string withSlash(std::string folder) {
#ifdef _WIN32
  if (folder.empty() || !isPathSeparator(folder.back())) folder += '\\';
#else
  if (folder.empty() || folder.back() != '/') folder += '/';
#endif
  return folder;
}

bool isAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && (*path)[0] == '/';
}

// The folder holding path, without its last part ("/" for a top one).
std::string parentOf(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

// bin/../share/bravik32/ of the program's own file, when that is a folder.
std::string installedShareFolder(const std::string& program) {
  if (program.empty() || program[0] != '/') return {};
  std::string prefix = parentOf(parentOf(program));
  std::string share = withSlash(prefix) + "share/" + RUN_FOLDER_NAME + "/";
  return isFolder(share) ? share : std::string();
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules have a relative one ignored), else HOME's default under it.
std::optional<std::string> xdgBase(const char* name, const std::optional<std::string>& variable,
                                   const std::optional<std::string>& home, const char* underHome,
                                   std::vector<std::string>& notes) {
  if (isAbsolute(variable)) return withSlash(*variable);
  if (variable && !variable->empty())
    notes.push_back(std::string(name) + " '" + *variable + "' is not an absolute path: it is ignored\n");
  if (!home) return std::nullopt;
  return withSlash(*home) + underHome;
}

std::optional<std::string> homeFolder(const RunEnvironment& environment) {
  if (isAbsolute(environment.home)) return environment.home;
  if (!environment.accountHome.empty() && environment.accountHome[0] == '/') return environment.accountHome;
  return std::nullopt;
}

// A run decided portable has every folder of a fresh RunFolders.
void portable(RunFolders& folders, const RunEnvironment& environment, const std::string& why) {
  folders.why = why;
  folders.notes.push_back("Portable run: " + why + "; settings " + withSlash(environment.currentFolder) +
                          SETTINGS_FILE_NAME + ", the run's files in " +
                          withSlash(environment.currentFolder) + "\n");
}

// Each missing folder of path in turn, so that every new one gets the mode.
bool makeFolders(const std::string& path, mode_t mode) {
#ifdef _WIN32
  // Windows gives a new folder the rights of the one it is in.
  (void)mode;
  std::error_code error;
  if (::makeFolders(path, error)) return true;
  errno = error ? error.value() : ENOTDIR;
  return false;
#else
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (part.empty() || part.back() == '/') continue;
    struct stat info;
    if (stat(part.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) continue;
      errno = ENOTDIR;
      return false;
    }
    if (mkdir(part.c_str(), mode) != 0 && !(errno == EEXIST && isFolder(part))) return false;
  }
  return true;
#endif
}

std::string reason() { return std::string(" (") + std::strerror(errno) + ")"; }

// The installed default copied to where the settings live, as a new file:
// a run starting at the same moment may have made it already, which is as
// good. Empty, or why it could not be made.
std::string copyDefaultSettings(const std::string& from, const std::string& to) {
  FileOpenResult opened;
  FILE* file = openRegularFile(from.c_str(), &opened);
  if (!file) return std::strerror(opened.error ? opened.error : ENOENT);
  std::vector<char> bytes(MAX_DRIVER_FILE_SIZE + 1);
  size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
  bool read = !std::ferror(file);
  std::fclose(file);
  if (!read || count > MAX_DRIVER_FILE_SIZE) return std::strerror(read ? EFBIG : EIO);
  WriteResult written = writeNewFile(to.c_str(), bytes.data(), count, 0644);
  return written.ok() || written.problem == WriteProblem::Taken ? std::string() : writeProblemText(written);
}

void prepareSettings(RunFolders& folders) {
  const std::string installed = folders.shareFolder + SETTINGS_FILE_NAME;
  if (!makeFolders(folders.configFolder, 0700)) {
    folders.problems.push_back("The settings folder '" + folders.configFolder + "' cannot be made" +
                               reason() + ": the installed settings '" + installed + "' are read");
    folders.settingsFile = installed;
    return;
  }
  uint64_t size = 0;
  FileProblem found = inspectRegularFile(folders.settingsFile.c_str(), size).problem;
  if (found != FileProblem::Missing && found != FileProblem::DanglingLink) return;
  if (entryExists(folders.settingsFile)) {
    // The user's own link (to a file kept elsewhere) is not replaced.
    folders.problems.push_back("The settings file '" + folders.settingsFile +
                               "' is a link to a file that does not exist: the installed settings '" +
                               installed + "' are read");
    folders.settingsFile = installed;
    return;
  }
  const std::string why = copyDefaultSettings(installed, folders.settingsFile);
  if (why.empty()) {
    folders.notes.push_back(folders.settingsFile + " made from " + installed + "\n");
    return;
  }
  folders.problems.push_back("The settings file '" + folders.settingsFile + "' cannot be made from '" +
                             installed + "' (" + why + "): the installed settings are read");
  folders.settingsFile = installed;
}

void prepareData(RunFolders& folders) {
  const std::string nothingSaved = ": nothing of this run can be saved";
  if (!makeFolders(folders.dataFolder, 0700)) {
    folders.problems.push_back("The data folder '" + folders.dataFolder + "' cannot be made" + reason() +
                               nothingSaved);
    return;
  }
  if (!mayCreateFilesIn(folders.dataFolder)) {
    folders.problems.push_back("The data folder '" + folders.dataFolder + "' takes no new files" + reason() +
                               nothingSaved);
    return;
  }
  // Where the user's own drivers and ROM sets go; a run needs neither.
  for (const char* own : {"drv", "roms"})
    if (!makeFolders(folders.dataFolder + own, 0700))
      folders.problems.push_back("The folder '" + folders.dataFolder + own + "/' cannot be made" + reason());
}

}  // namespace

#ifdef _WIN32
// A Windows run is a portable one: its folder is the program's, unpacked
// from the zip, with no installed share folder to find.
RunEnvironment runEnvironment() {
  RunEnvironment environment;
  environment.currentFolder = currentFolder();
  return environment;
}
#else
RunEnvironment runEnvironment() {
  RunEnvironment environment;
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size())) environment.currentFolder = buffer.data();
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length > 0) environment.program.assign(buffer.data(), size_t(length));
  auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  environment.configHome = variable("XDG_CONFIG_HOME");
  environment.dataHome = variable("XDG_DATA_HOME");
  environment.home = variable("HOME");
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> text(16384);
  if (getpwuid_r(getuid(), &entry, text.data(), text.size(), &found) == 0 && found && found->pw_dir)
    environment.accountHome = found->pw_dir;
  return environment;
}
#endif

RunFolders portableRunFolders() { return RunFolders{}; }

RunFolders decideRunFolders(const RunEnvironment& environment) {
  RunFolders folders;
  folders.currentFolder = environment.currentFolder.empty() ? "" : withSlash(environment.currentFolder);
  folders.shareFolder = installedShareFolder(environment.program);
  std::optional<std::string> home = homeFolder(environment);
  std::vector<std::string> notes;
  std::optional<std::string> config =
      xdgBase("XDG_CONFIG_HOME", environment.configHome, home, ".config/", notes);
  std::optional<std::string> data =
      xdgBase("XDG_DATA_HOME", environment.dataHome, home, ".local/share/", notes);
  std::string configFolder = config ? *config + RUN_FOLDER_NAME + "/" : std::string();
  const std::string here = withSlash(environment.currentFolder) + SETTINGS_FILE_NAME;

#ifdef _WIN32
  // Windows has no installed tree to find: the folder unpacked from the zip
  // is the one a run is started in.
  portable(folders, environment,
           entryExists(here) ? "bravik.ini is in the current folder" : "as every run on Windows");
  return folders;
#endif
  if (entryExists(here)) {
    portable(folders, environment, "bravik.ini is in the current folder");
    if (!folders.shareFolder.empty() && config && entryExists(configFolder + SETTINGS_FILE_NAME))
      folders.notes.push_back(here + " wins over " + configFolder + SETTINGS_FILE_NAME +
                              ", which is not read\n");
    return folders;
  }
  if (folders.shareFolder.empty()) {
    portable(folders, environment,
             "the program " +
                 (environment.program.empty() ? std::string("(its place unknown)") : environment.program) +
                 " is not installed, with no share/" + RUN_FOLDER_NAME + "/ beside its folder");
    return folders;
  }
  folders.notes.insert(folders.notes.end(), notes.begin(), notes.end());
  if (!config || !data) {
    folders.problems.push_back(
        "No home folder is known (HOME is unset and the account has none), so the settings and data folders "
        "are not known: the run is portable, in the current folder");
    portable(folders, environment, "no home folder");
    return folders;
  }
  folders.mode = RunMode::Installed;
  folders.configFolder = configFolder;
  folders.settingsFile = configFolder + SETTINGS_FILE_NAME;
  folders.dataFolder = *data + RUN_FOLDER_NAME + "/";
  folders.notes.push_back("Installed run: settings " + folders.settingsFile + ", the run's files in " +
                          folders.dataFolder + ", drivers and ROM sets also from " + folders.shareFolder +
                          "\n");
  return folders;
}

void prepareRunFolders(RunFolders& folders) {
  if (folders.mode != RunMode::Installed) return;
  prepareSettings(folders);
  prepareData(folders);
}

std::string inDataFolder(const RunFolders& folders, const std::string& path) {
  if (folders.mode != RunMode::Installed || (!path.empty() && path[0] == '/')) return path;
  return folders.dataFolder + path;
}

std::string describeRunFolders(const RunFolders& folders) {
  if (folders.mode == RunMode::Portable) {
    const std::string here = folders.currentFolder.empty() ? "./" : folders.currentFolder;
    const std::string why = folders.why.empty() ? "" : " (" + folders.why + ")";
    return "Running portable" + why + ":\n  settings  " + here + SETTINGS_FILE_NAME + "\n  data      " +
           here + "\n";
  }
  return "Running installed:\n  settings  " + folders.settingsFile + "\n  data      " + folders.dataFolder +
         "\n  shipped   " + folders.shareFolder + "\n";
}
