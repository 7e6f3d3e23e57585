// A hundred load and unload cycles in one run: the demo, another game, and
// drivers that fail at every stage of a load. They leak nothing (these tests
// run with LeakSanitizer's leak detection on), and the hundredth load of the
// demo is the fresh start's: the same first frames, the same blocks of the
// tracked allocator, the same lines in the message log.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/tracked_alloc.h"
#include "tests/engine/engine_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAVIK_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRAVIK_LEAK_CHECK 1
#endif
#ifdef BRAVIK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int FIRST_FRAMES = 90;

// What a load of the demo gives, from the load on.
struct DemoStart {
  std::string logLines;
  uint32_t trackedTotal;
  uint32_t trackedCount;
  std::vector<uint64_t> frames;
};

// The demo driver with one line replaced.
std::string demoWith(const std::string& line, const std::string& replacement) {
  std::string text = readFile("drv/demo.drv");
  size_t at = text.find(line);
  return at == std::string::npos ? text : text.replace(at, line.size(), replacement);
}

struct FailingLoad {
  const char* name;
  FailureCause cause;
  std::function<void()> before;  // what makes it fail
  std::function<void()> after;   // put back
};

class EngineReloads : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    if (!demoBuilt()) GTEST_SKIP() << "the demo ROM set is not built";
    addDemo();
    writeFile("drv/gone.drv", demoWith("LOADROM bdemo.g3 8000 8000", "LOADROM bdemo.g9 8000 8000"));
    writeFile("drv/short.drv",
              demoWith("LOADROM16SWAP bdemo.p2 8000 8000", "LOADROM16SWAP short.p2 8000 8000"));
    writeFile("roms/short.p2", std::string(0x7FFF, '\0'));
    writeFile("drv/halfpair.drv",
              demoWith("LOADROMEVENODD bdemo.p1e bdemo.p1o", "LOADROMEVENODD bdemo.p1e bdemo.p1x"));
    writeFile("drv/shortzip.drv", demoWith("LOADROM bdemo.g3 8000 8000", "LOADROM bdemo.g3 10000 0"));
    writeFile("drv/refused.drv", demoWith("ROMSIZE 10000", "ROMSIZE 8000"));
    writeFile("drv/noreset.drv", demoWith("000000 00FFFF MAINROM\nFF0000", "001000 00FFFF MAINROM\nFF0000"));
    // The sound board's ROM is loaded after the graphics and the program.
    writeFile("drv/nosound.drv", demoWith("LOADROM bdemo.z80 8000 0", "LOADROM gone.z80 8000 0"));
    writeFile("drv/sound.drv", demoWith("LOADROM bdemo.z80 8000 0", "LOADROM halt.z80 8000 0"));
    writeFile("roms/halt.z80", std::string(0x8000, '\x76'));
  }

  // The fresh start's view of a demo load: what the log gained with it, the
  // allocator's totals after it, and the hashes of its first frames.
  static DemoStart startDemo() {
    std::remove("demo.EPM");  // the high scores a run keeps would change the first frames
    std::string before = log();
    EngineMessages messages = load("demo");
    EXPECT_FALSE(messages.failure) << messages.failure.text;
    EXPECT_TRUE(messages.notices.empty());
    DemoStart start{log().substr(before.size()), trackedTotal(), trackedCount(), {}};
    for (int n = 0; n < FIRST_FRAMES; ++n) {
      engineRunFrame(EngineInput{});
      start.frames.push_back(frameHash(engineFrame()));
    }
    return start;
  }

  std::vector<FailingLoad> failingLoads() {
    std::vector<FailingLoad> loads = {
        {"nothere", FailureCause::DriverMissing, {}, {}},
        {"refused", FailureCause::DriverRefused, {}, {}},
        {"gone", FailureCause::RomMissing, {}, {}},
        {"short", FailureCause::RomShort, {}, {}},
        {"shortzip", FailureCause::RomShort, {}, {}},
        {"halfpair", FailureCause::RomMissing, {}, {}},
        {"nosound", FailureCause::RomMissing, {}, {}},
        {"noreset", FailureCause::ResetFailed, {}, {}},
        {"demo", FailureCause::FileError,
         [] {
           settings.useSwap = 1;
           std::filesystem::create_directory("scroll2.tmp");
         },
         [] {
           settings.useSwap = 0;
           std::filesystem::remove("scroll2.tmp");
         }},
    };
    // Memory that runs out at each of the demo's tracked blocks in turn (the
    // first, the set's name, is only a record: without it the load goes on).
    for (uint32_t k = 1; k < 12; ++k)
      loads.push_back({"demo", FailureCause::NoMemory, [k] { trackedFailBlockAfter(k); }, {}});
    return loads;
  }
};

TEST_F(EngineReloads, HundredCyclesLeakNothingAndLeaveAFreshStart) {
  ASSERT_TRUE(engineStart());
  engineBeginFrames();
  const uint32_t startTotal = trackedTotal(), startCount = trackedCount();
  DemoStart fresh = startDemo();
  engineUnloadGame();

  std::vector<FailingLoad> failing = failingLoads();
  for (int cycle = 1; cycle < 100; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_FALSE(load(cycle % 3 ? "demo" : cycle % 2 ? "stripes" : "sound").failure);
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(engineRunFrame(EngineInput{}));
    engineUnloadGame();
    const FailingLoad& f = failing[size_t(cycle) % failing.size()];
    if (f.before) f.before();
    EngineMessages messages = load(f.name);
    if (f.after) f.after();
    EXPECT_EQ(messages.failure.cause, f.cause) << f.name << ": " << messages.failure.text;
    EXPECT_EQ(engineGameLoaded(), f.cause == FailureCause::ResetFailed) << f.name;
    engineUnloadGame();
  }
  DemoStart hundredth = startDemo();
  EXPECT_EQ(hundredth.logLines, fresh.logLines);
  EXPECT_EQ(hundredth.trackedTotal, fresh.trackedTotal);
  EXPECT_EQ(hundredth.trackedCount, fresh.trackedCount);
  EXPECT_EQ(hundredth.frames, fresh.frames);
  EXPECT_NE(fresh.frames.front(), fresh.frames.back());  // the demo moves
  engineUnloadGame();
  engineStop();
  // Only the run's own blocks were left, and the end of the run gave them back.
  EXPECT_EQ(trackedCount(), 0u);
  EXPECT_EQ(trackedTotal(), 0u);
  EXPECT_GT(startTotal, 0u);
  EXPECT_EQ(startCount, 1u);  // the frame buffer
#ifdef BRAVIK_LEAK_CHECK
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found blocks no one holds";
#endif
}

// Every failure leaves the allocator as the run before the load had it, so
// a failed load takes nothing from the next.
TEST_F(EngineReloads, FailedLoadsGiveBackWhatTheyTook) {
  ASSERT_TRUE(engineStart());
  const uint32_t total = trackedTotal(), count = trackedCount();
  for (const FailingLoad& f : failingLoads()) {
    if (f.cause == FailureCause::ResetFailed) continue;  // its game stays loaded
    SCOPED_TRACE(f.name);
    if (f.before) f.before();
    EngineMessages messages = load(f.name);
    if (f.after) f.after();
    EXPECT_EQ(messages.failure.cause, f.cause) << messages.failure.text;
    EXPECT_FALSE(engineGameLoaded());
    EXPECT_EQ(trackedTotal(), total);
    EXPECT_EQ(trackedCount(), count);
    EXPECT_FALSE(std::filesystem::exists("scroll1.tmp"));
  }
}

}  // namespace
