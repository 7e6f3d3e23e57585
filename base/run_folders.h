// Where a run reads its settings and keeps its files, decided once at
// start-up. There are two ways of running:
//
//   portable   "bravik.ini" in the current folder, or a program that is not
//              installed (no share/bravik32 beside its bin folder): the
//              settings file and every file the run writes are in the current
//              folder, as they always were.
//   installed  otherwise: the settings in $XDG_CONFIG_HOME/bravik32/bravik.ini
//              (made from the installed default at the first start); the
//              message log, EEPROM files, states/, snaps/, dumps/ and the
//              desktop's own files in $XDG_DATA_HOME/bravik32/; drivers and
//              ROM sets from its drv/ and roms/ and from the installed share
//              folder, found from the program's own place
//              (bin/../share/bravik32/), so that a tree unpacked or moved
//              elsewhere works as one in /usr does.
//
// The decision reads only; preparing the installed folders makes them.
#pragma once
#include <optional>
#include <string>
#include <vector>

enum class RunMode { Portable, Installed };

// What the decision looks at. runEnvironment() gives the process's own; the
// tests give theirs.
struct RunEnvironment {
  std::string currentFolder;              // absolute
  std::string program;                    // the program's own file, "" when unknown
  std::optional<std::string> configHome;  // XDG_CONFIG_HOME
  std::optional<std::string> dataHome;    // XDG_DATA_HOME
  std::optional<std::string> home;        // HOME
  std::string accountHome;                // the account's home folder, for an unset HOME
};
RunEnvironment runEnvironment();

// Every folder is a prefix ending in "/" (empty: the current folder).
struct RunFolders {
  RunMode mode = RunMode::Portable;
  std::string settingsFile = "bravik.ini";  // the settings file the run reads
  std::string configFolder;                 // installed: where settingsFile lives
  std::string dataFolder;                   // where the run's files go
  std::string shareFolder;                  // the installed share folder, "" when none
  std::string currentFolder;                // the folder the run started in, "" when unknown
  std::string why;                          // a portable run's reason
  // What the decision found, for the message log: one line each ending in "\n".
  std::vector<std::string> notes;
  // Folders that could not be made or take no files, one sentence each
  // (without a line end), for the user and the log. The run goes on; what
  // it cannot write is reported where it is written.
  std::vector<std::string> problems;
};

constexpr const char* SETTINGS_FILE_NAME = "bravik.ini";
constexpr const char* RUN_FOLDER_NAME = "bravik32";  // under the XDG folders and share/

// Portable or installed, and the folders of that mode; nothing is made.
RunFolders decideRunFolders(const RunEnvironment& environment);
// Today's run: everything in the current folder.
RunFolders portableRunFolders();
// For an installed run: makes the settings and data folders (mode 0700) and
// the data folder's drv/ and roms/, and the settings file from the share
// folder's default when it is missing. A settings file that can be neither
// found nor made leaves the share folder's default as the one read. Each
// folder that cannot be had is a problem; nothing is made anywhere else.
void prepareRunFolders(RunFolders& folders);

// A relative path of a run's file placed in the data folder; an absolute
// one, or any path in a portable run, as it is.
std::string inDataFolder(const RunFolders& folders, const std::string& path);

// Lines naming the way of running and the folders in use, for --help and
// --version.
std::string describeRunFolders(const RunFolders& folders);
