// The watch of a loaded set's files, and the reload (control/reload_watch.h).
#include "control/reload_watch.h"

#include <algorithm>
#include <chrono>

#include "control/game.h"
#include "control/symbols.h"

namespace {

int64_t steadyNanoseconds(void*) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FileStamp hostStamp(const std::string& path, void*) { return fileStamp(path); }

std::vector<FileStamp> look(const ReloadWatch& watch) {
  std::vector<FileStamp> stamps;
  stamps.reserve(watch.files.size());
  for (const std::string& file : watch.files) stamps.push_back(watch.hooks.stamp(file, watch.hooks.user));
  return stamps;
}

// A file that was there when the watch began and is gone now: a build in the
// middle of replacing it. No reload until it is back.
bool anyGone(const ReloadWatch& watch) {
  for (size_t i = 0; i < watch.stamps.size(); ++i)
    if (watch.loaded[i].present && !watch.stamps[i].present) return true;
  return false;
}

}  // namespace

void reloadWatchStart(ReloadWatch& watch, std::vector<std::string> files, const ReloadWatchHooks& hooks) {
  watch = ReloadWatch{};
  watch.hooks = hooks;
  if (!watch.hooks.now) watch.hooks.now = steadyNanoseconds;
  if (!watch.hooks.stamp) watch.hooks.stamp = hostStamp;
  watch.files = std::move(files);
  watch.stamps = look(watch);
  watch.loaded = watch.stamps;
  watch.watching = true;
  watch.nextLook = watch.hooks.now(watch.hooks.user) + RELOAD_POLL_NANOSECONDS;
}

void reloadWatchStop(ReloadWatch& watch) {
  const ReloadWatchHooks hooks = watch.hooks;
  watch = ReloadWatch{};
  watch.hooks = hooks;
}

// Any difference between two looks is a change, even one that brings a
// file back as it was: what was read in between is not known.
bool reloadWatchPoll(ReloadWatch& watch) {
  if (!watch.watching) return false;
  const int64_t now = watch.hooks.now(watch.hooks.user);
  if (now < watch.nextLook) return false;
  std::vector<FileStamp> stamps = look(watch);
  if (stamps != watch.stamps) {
    watch.stamps = std::move(stamps);
    watch.changed = true;
    watch.lastChange = now;
    watch.nextLook = now + RELOAD_QUIET_NANOSECONDS;
    return false;
  }
  if (!watch.changed || anyGone(watch) || now - watch.lastChange < RELOAD_QUIET_NANOSECONDS) {
    watch.nextLook = now + (watch.changed ? RELOAD_QUIET_NANOSECONDS : RELOAD_POLL_NANOSECONDS);
    return false;
  }
  watch.changed = false;
  watch.loaded = watch.stamps;
  watch.nextLook = now + RELOAD_POLL_NANOSECONDS;
  return true;
}

std::vector<std::string> reloadWatchGameFiles() {
  std::vector<std::string> files = loadedGameFiles();
  const std::string& symbols = gameSymbols().file;
  if (!files.empty() && !symbols.empty() && std::find(files.begin(), files.end(), symbols) == files.end())
    files.push_back(symbols);
  return files;
}

EngineMessages engineReloadGame() {
  if (!engineGameLoaded()) return {};
  const std::string name = engineGameName();
  const EngineDirectories directories = loadedDirectories();
  if (Failure checked = engineCheckGame(name.c_str(), directories)) return EngineMessages{{}, checked};
  EngineMessages messages = engineUnloadGame();
  EngineMessages loaded = engineLoadGame(name.c_str(), directories);
  messages.notices.insert(messages.notices.end(), loaded.notices.begin(), loaded.notices.end());
  messages.failure = std::move(loaded.failure);
  return messages;
}
