// Reload on change: the loaded set's files (its driver file, every ROM file
// or archive its load lines name, the parent's archive, and the symbols
// file) are looked at about once a second from the frame loop (no thread),
// by size and modification time. Once one has changed, the watch waits for
// the files to stay the same for half a second (a file a build is still
// writing is not loaded) and then says "reload now", once. A file that
// disappears counts as a change, and so does one that comes back, even
// with its old size and time; while one is missing no reload is asked for.
//
// The clock and the file look-up are given, so the tests run without
// sleeping; the defaults are the monotonic clock and base/'s fileStamp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/host_files.h"
#include "control/engine.h"

// How often the files are looked at while nothing changes, and how long a
// change must stay as it is before the reload.
constexpr int64_t RELOAD_POLL_NANOSECONDS = 1000000000;
constexpr int64_t RELOAD_QUIET_NANOSECONDS = 500000000;

struct ReloadWatchHooks {
  int64_t (*now)(void* user) = nullptr;                               // nanoseconds, monotonic
  FileStamp (*stamp)(const std::string& path, void* user) = nullptr;  // base/host_files.h
  void* user = nullptr;
};

// The files are looked at every RELOAD_POLL_NANOSECONDS while nothing
// changes, and RELOAD_QUIET_NANOSECONDS after a look that saw a change: a
// reload comes at most 1.5 s (and a frame) after the last change.
struct ReloadWatch {
  std::vector<std::string> files;
  std::vector<FileStamp> stamps;  // as last looked at
  std::vector<FileStamp> loaded;  // as they were at the start or the last reload
  ReloadWatchHooks hooks;
  bool watching = false;
  int64_t nextLook = 0;    // when the files are looked at next
  int64_t lastChange = 0;  // when a look last saw something change
  bool changed = false;    // a look saw a change since the start or the last reload
};

// Starts watching these files, as they are now (hooks left null are the
// defaults).
void reloadWatchStart(ReloadWatch& watch, std::vector<std::string> files, const ReloadWatchHooks& hooks = {});
void reloadWatchStop(ReloadWatch& watch);
// Called from the frame loop once a pass (between looks it only reads the
// clock): true once, when the changed files have stayed the same for
// RELOAD_QUIET_NANOSECONDS and none that was there at the start is missing.
// The watch then goes on from the files as they are; after a reload start it
// again with reloadWatchGameFiles(), since the driver may name other files.
bool reloadWatchPoll(ReloadWatch& watch);

// The loaded game's files as above, each once, in the load's order; empty
// without a game.
std::vector<std::string> reloadWatchGameFiles();

// Loads the running game again from its files, with the directories it was
// loaded with: the driver and ROM files are checked first, and a game that
// would not load leaves the running one as it was, the failure saying why
// (the desktop's rule for a failed load). Without a game nothing happens.
EngineMessages engineReloadGame();
