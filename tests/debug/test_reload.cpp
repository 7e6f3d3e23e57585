// The reload of the running game from its files, and the watch of those
// files on the disk, on the debugger's test game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/engine.h"
#include "control/reload_watch.h"
#include "control/symbols.h"
#include "tests/debug/debug_fixture.h"
#include "tests/test_support.h"

namespace {

int64_t fakeNow(void* user) { return *static_cast<int64_t*>(user); }

EngineMessages reloadQuietly() {
  testing::internal::CaptureStdout();
  EngineMessages reloaded = engineReloadGame();
  testing::internal::GetCapturedStdout();
  return reloaded;
}

}  // namespace

using Reload = DebugGame;

// The files watched: the driver, the ROM files in the load's order, the
// symbols file; the same again after a reload.
TEST_F(Reload, WatchesTheDriverTheRomFilesAndTheSymbols) {
  const std::vector<std::string> files{"drv/dbgtest.drv", "roms/g.bin", "roms/p.bin", "roms/z.bin"};
  EXPECT_EQ(reloadWatchGameFiles(), files);
  std::filesystem::copy_file(std::string(DEBUG_TEST_PROGRAMS) + "/debug_game.map", "roms/dbgtest.map");
  ASSERT_FALSE(reloadQuietly().failure);
  std::vector<std::string> withSymbols = files;
  withSymbols.push_back("roms/dbgtest.map");
  EXPECT_EQ(reloadWatchGameFiles(), withSymbols);
  engineUnloadGame();
  EXPECT_TRUE(reloadWatchGameFiles().empty());
}

// A ROM file changed on the disk: the watch (its clock the test's, the
// files the disk's) asks for the reload half a second after it saw the
// change, and the reload starts the game from the new file.
TEST_F(Reload, AChangedRomFileIsSeenAndLoaded) {
  runFrames(5);
  ASSERT_EQ(engineFrameCount(), 5u);
  int64_t now = 0;
  ReloadWatch watch;
  reloadWatchStart(watch, reloadWatchGameFiles(), ReloadWatchHooks{fakeNow, nullptr, &now});
  now = RELOAD_POLL_NANOSECONDS;
  EXPECT_FALSE(reloadWatchPoll(watch));
  // The build writes a longer program ROM, whose first reset vector differs.
  std::string program = readFile("roms/p.bin");
  program[0] ^= 0x01;
  writeFile("roms/p.bin", program + std::string(0x10, '\0'));
  now += RELOAD_POLL_NANOSECONDS;
  EXPECT_FALSE(reloadWatchPoll(watch)) << "seen, but not yet quiet";
  now += RELOAD_QUIET_NANOSECONDS;
  ASSERT_TRUE(reloadWatchPoll(watch));
  EngineMessages reloaded = reloadQuietly();
  ASSERT_FALSE(reloaded.failure) << reloaded.failure.text;
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_EQ(engineFrameCount(), 0u);
  uint8_t first = 0;
  debugPeek(DEBUG_68000, 1, &first, 1);  // the host layout swapped the bytes of each word
  EXPECT_EQ(first, uint8_t(program[0]));
}

// A reload whose files would not load keeps the running game as it was,
// and its failure says why, as a failed load does.
TEST_F(Reload, AFailedReloadKeepsTheRunningGame) {
  runFrames(3);
  struct Case {
    const char* what;
    void (*breakIt)();
    FailureCause cause;
    const char* named;
  } cases[] = {
      {"a ROM file removed", [] { std::filesystem::rename("roms/z.bin", "roms/z.old"); },
       FailureCause::RomMissing, "z.bin"},
      {"a ROM file cut short", [] { writeFile("roms/p.bin", "short"); }, FailureCause::RomShort, "p.bin"},
      {"a driver refused", [] { writeFile("drv/dbgtest.drv", "[general] GAMENAME x DIRECTORY ../up\n"); },
       FailureCause::DriverRefused, "../up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t frames = engineFrameCount();
    const std::vector<uint8_t> before = state();
    c.breakIt();
    EngineMessages reloaded = reloadQuietly();
    EXPECT_EQ(reloaded.failure.cause, c.cause);
    EXPECT_NE(reloaded.failure.text.find(c.named), std::string::npos) << reloaded.failure.text;
    ASSERT_TRUE(engineGameLoaded());
    EXPECT_EQ(engineFrameCount(), frames);
    EXPECT_EQ(state(), before) << "the game is as it was";
    runFrames(1);
    EXPECT_EQ(engineFrameCount(), frames + 1);
  }
  engineUnloadGame();
  EXPECT_FALSE(reloadQuietly().failure) << "without a game nothing is reloaded";
  EXPECT_FALSE(engineGameLoaded());
}
