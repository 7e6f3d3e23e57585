// The reload watch on a clock and files of the test's own: sequences of
// changes as a build makes them, polled once a frame, and when the watch
// asks for the reload.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "control/reload_watch.h"

namespace {

constexpr int64_t MS = 1000000;
constexpr int64_t FRAME = 16667 * 1000;  // about 60 frames a second

// The files as a file system would stamp them: a write changes the size
// and both times, a removal takes the file away, a file made again under
// the old name keeps what it is told to keep and gets a new change time.
struct World {
  int64_t now = 0;
  std::map<std::string, FileStamp> files;
  std::map<std::string, FileStamp> removed;
  int looks = 0;
};

int64_t worldNow(void* user) { return static_cast<World*>(user)->now; }

FileStamp worldStamp(const std::string& path, void* user) {
  World& world = *static_cast<World*>(user);
  ++world.looks;
  auto found = world.files.find(path);
  return found == world.files.end() ? FileStamp{} : found->second;
}

enum class Act { Write, Remove, Recreate };

struct Event {
  int64_t at;  // ms
  const char* file;
  Act act;
};

void apply(World& world, const Event& event) {
  FileStamp& stamp = world.files[event.file];
  switch (event.act) {
    case Act::Write:
      stamp = FileStamp{true, stamp.size + 1, world.now, world.now};
      break;
    case Act::Remove:
      world.removed[event.file] = stamp;
      world.files.erase(event.file);
      break;
    case Act::Recreate:  // the old size and modification time, as a copy that keeps them makes it
      stamp = world.removed[event.file];
      stamp.changed = world.now;
      break;
  }
}

struct Sequence {
  const char* what;
  std::vector<Event> events;
  int64_t runFor;  // ms
  int reloads;
  int64_t earliest, latest;  // ms: when the (one) reload may come
};

// Runs the sequence a frame at a time; the times of the reloads (ms).
std::vector<int64_t> run(const Sequence& sequence, World& world) {
  world.files["drv/game.drv"] = FileStamp{true, 900, 1, 1};
  world.files["roms/game.zip"] = FileStamp{true, 70000, 1, 1};
  ReloadWatch watch;
  reloadWatchStart(watch, {"drv/game.drv", "roms/game.zip"}, ReloadWatchHooks{worldNow, worldStamp, &world});
  std::vector<int64_t> reloads;
  size_t next = 0;
  for (world.now = 0; world.now <= sequence.runFor * MS; world.now += FRAME) {
    while (next < sequence.events.size() && sequence.events[next].at * MS <= world.now)
      apply(world, sequence.events[next++]);
    if (reloadWatchPoll(watch)) reloads.push_back(world.now / MS);
  }
  return reloads;
}

std::vector<Event> everyThreeTenths() {
  std::vector<Event> events;
  for (int64_t at = 1000; at <= 4000; at += 300) events.push_back({at, "roms/game.zip", Act::Write});
  return events;
}

}  // namespace

TEST(ReloadWatch, ReloadsOnceAChangeHasStayedForHalfASecond) {
  const Sequence sequences[] = {
      {"no change", {}, 10000, 0, 0, 0},
      {"one change, then quiet", {{2300, "roms/game.zip", Act::Write}}, 8000, 1, 2800, 3800 + 17},
      // A build writing the file in parts: no reload until the last part has stayed.
      {"changes every 0.3 s for 3 s, then quiet", everyThreeTenths(), 10000, 1, 4500, 5500 + 17},
      {"a file removed", {{2050, "drv/game.drv", Act::Remove}}, 10000, 0, 0, 0},
      {"removed, seen missing, then back with its old size and time",
       {{2050, "roms/game.zip", Act::Remove}, {3500, "roms/game.zip", Act::Recreate}},
       10000,
       1,
       4000,
       5000 + 17},
      {"removed and back between two looks",
       {{2100, "roms/game.zip", Act::Remove}, {2300, "roms/game.zip", Act::Recreate}},
       10000,
       1,
       2800,
       3800 + 17},
      {"both files changed at once",
       {{1500, "drv/game.drv", Act::Write}, {1500, "roms/game.zip", Act::Write}},
       8000,
       1,
       2000,
       3000 + 17},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.what);
    World world;
    const std::vector<int64_t> reloads = run(sequence, world);
    ASSERT_EQ(int(reloads.size()), sequence.reloads);
    if (sequence.reloads == 1) {
      EXPECT_GE(reloads[0], sequence.earliest);
      EXPECT_LE(reloads[0], sequence.latest);
      // The promise to the developer: within 2 s of the last change.
      EXPECT_LE(reloads[0] - sequence.events.back().at, 2000);
    }
  }
}

// About once a second while nothing changes (no look between frames), and
// half a second after a look that saw a change; nothing once stopped.
TEST(ReloadWatch, LooksAboutOnceASecond) {
  World world;
  const std::vector<int64_t> none = run({"quiet", {}, 10000, 0, 0, 0}, world);
  EXPECT_TRUE(none.empty());
  EXPECT_GE(world.looks, 2 * (1 + 9));  // the start's look and one a second, two files each
  EXPECT_LE(world.looks, 2 * (1 + 10));

  World changed;
  changed.files["a"] = FileStamp{true, 1, 1, 1};
  ReloadWatch watch;
  reloadWatchStart(watch, {"a"}, ReloadWatchHooks{worldNow, worldStamp, &changed});
  std::vector<int64_t> lookTimes;
  for (changed.now = 0; changed.now <= 4000 * MS; changed.now += FRAME) {
    if (changed.now >= 1200 * MS && changed.files["a"].size == 1) apply(changed, {0, "a", Act::Write});
    const int before = changed.looks;
    reloadWatchPoll(watch);
    if (changed.looks != before) lookTimes.push_back(changed.now / MS);
  }
  // Looks at 1 s and 2 s (sees the change), 2.5 s (quiet: the reload), 3.5 s.
  ASSERT_EQ(lookTimes.size(), 4u);
  EXPECT_NEAR(double(lookTimes[0]), 1000, 17);
  EXPECT_NEAR(double(lookTimes[1]), 2000, 34);
  EXPECT_NEAR(double(lookTimes[2] - lookTimes[1]), 500, 17);
  EXPECT_NEAR(double(lookTimes[3] - lookTimes[2]), 1000, 17);

  reloadWatchStop(watch);
  const int stopped = changed.looks;
  changed.now += 5000 * MS;
  EXPECT_FALSE(reloadWatchPoll(watch));
  EXPECT_EQ(changed.looks, stopped);
}
