#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/settings.h"
#include "control/emulation.h"
#include "control/frame_loop.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/startup_image.h"
#include "platform/headless/headless_platform.h"
#include "tests/headless/runner_game.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

constexpr int SENTINEL = 0xA5;

std::vector<uint8_t> patternedFrame() {
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frame[i] = uint8_t(i * 31 + i / 400 * 7);
  return frame;
}

uint8_t displayed(const std::vector<uint8_t>& frame, int row, int column) {
  return frame[(24 + row) * FRAME_BUFFER_WIDTH + 8 + column];
}

// What each output byte must be, worked out pixel by pixel.
uint8_t expectedOutput(const std::vector<uint8_t>& frame, bool single, bool scanlines, int y, int x) {
  if (single) return y < 232 && x < 384 ? displayed(frame, y, x) : SENTINEL;
  if (y >= 464 || x >= 768) return SENTINEL;
  if (scanlines && y % 2 == 1) return 0;
  return displayed(frame, y / 2, x / 2);
}

TEST(FrameCopy, ThreeModesAreByteExactAndTouchNothingElse) {
  struct Case {
    int32_t width, height, pitch;
    bool scanlines;
    bool single;
  };
  const Case cases[] = {
      {390, 268, 392, false, true},  {774, 492, 776, false, false},
      {774, 492, 776, true, false},  {390, 268, 776, true, false},  // scanlines win over the 1x width
      {391, 492, 776, false, false},                                // only exactly 390 gets the 1x copy
  };
  std::vector<uint8_t> frame = patternedFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, scanlines " << c.scanlines);
    std::vector<uint8_t> surface(size_t(c.pitch) * 492, SENTINEL);
    ASSERT_TRUE(copyToSurface(frame.data(), surface.data(), c.pitch, c.width, c.scanlines));
    for (int y = 0; y < 492; ++y)
      for (int x = 0; x < c.pitch; ++x)
        ASSERT_EQ(surface[size_t(y) * c.pitch + x], expectedOutput(frame, c.single, c.scanlines, y, x))
            << "row " << y << " column " << x;
  }
}

TEST(FrameCopy, PitchNarrowerThanTheRowsIsRefused) {
  std::vector<uint8_t> frame = patternedFrame();
  std::vector<uint8_t> surface(392 * 492, SENTINEL);
  EXPECT_FALSE(copyToSurface(frame.data(), surface.data(), 392, 774, false));  // 2x rows are 768 bytes
  EXPECT_FALSE(copyToSurface(frame.data(), surface.data(), 383, 390, false));
  EXPECT_FALSE(copyToSurface(frame.data(), surface.data(), 0, 390, false));
  EXPECT_FALSE(copyToSurface(frame.data(), nullptr, 392, 390, false));
  for (uint8_t byte : surface) ASSERT_EQ(byte, SENTINEL);
  EXPECT_TRUE(copyToSurface(frame.data(), surface.data(), 384, 390, false));
}

TEST(StartupPicture, LogoStandsCentredOnWhite) {
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE, 0x12);
  showStartupPicture(frame.data());
  int inside = 0;
  for (int row = 0; row < FRAME_BUFFER_HEIGHT; ++row)
    for (int column = 0; column < FRAME_BUFFER_WIDTH; ++column) {
      bool inPicture = row >= 40 && row < 216 && column >= 20 && column < 380;
      uint8_t expected =
          inPicture ? uint8_t(~startupImage[(row - 40) * STARTUP_IMAGE_WIDTH + column - 20]) : uint8_t(0xFF);
      ASSERT_EQ(frame[row * FRAME_BUFFER_WIDTH + column], expected) << row << "," << column;
      inside += inPicture;
    }
  EXPECT_EQ(inside, 63360);
  // The logo's grey banner and its white lettering are there.
  EXPECT_EQ(frame[(40 + 30) * FRAME_BUFFER_WIDTH + 20 + 30], 0x92);
  EXPECT_EQ(frame[(40 + 170) * FRAME_BUFFER_WIDTH + 20 + 2], 0xFF);
}

// ---- The loop, with a display and a game of its own -------------------------
struct LoopRig {
  int passes = 0;
  int stopAfter = 10;
  int renders = 0;
  std::vector<int> renderedPasses;
  bool failLock = false;
  int32_t lockPitch = 392;
  int32_t width = 390;
  bool scanlines = false;
  int copies = 0;
  std::function<void(int pass)> duringPresent;
  std::vector<uint8_t> surface = std::vector<uint8_t>(776 * 492, SENTINEL);
  std::vector<uint8_t> lastFrame;
};
LoopRig* rig = nullptr;
uint8_t* loopFrame = nullptr;

uint8_t* rigLock(int32_t* pitch) {
  *pitch = rig->lockPitch;
  return rig->failLock ? nullptr : rig->surface.data();
}
int rigUnlock() {
  ++rig->copies;
  return 1;
}
int rigPresent() {
  ++rig->passes;
  if (emulationRenderTiming.frames != uint32_t(rig->renders)) {
    rig->renders = int(emulationRenderTiming.frames);
    rig->renderedPasses.push_back(rig->passes);
  }
  rig->lastFrame.assign(loopFrame, loopFrame + FRAME_BUFFER_SIZE);
  if (rig->duringPresent) rig->duringPresent(rig->passes);
  return rig->passes >= rig->stopAfter ? 2 : 0;
}
int32_t rigWidth() { return rig->width; }
bool rigScanlines() { return rig->scanlines; }
const FrameLoopDisplay RIG_DISPLAY = {rigLock, rigUnlock, rigPresent, rigWidth, rigScanlines};

class FrameLoop : public testing::Test {
 protected:
  void SetUp() override {
    runner_game::write(dir);
    dir.enter();
    resetSettings();
    emulationRenderTiming = RenderTiming{true, 0, 0};
    settings.throttle = 0;
    pendingCommand = 0;
    paused = 0;
    swapKeys = 0;
    video.rowScrollEnabled = 0;
    headlessClearRecords();
    rig = &state;
    loopFrame = frame.data();
  }
  void TearDown() override {
    unloadGame();
    emulationRenderTiming = RenderTiming{};
    rig = nullptr;
    dir.leave();
  }
  // The stripes game of the runner's tests; the rig counts its renders.
  static void loadTestGame() {
    testing::internal::CaptureStdout();
    GameMessages messages = loadGame("stripes.drv");
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(messages.failure) << messages.failure.text;
  }
  int run(int passes) {
    state.stopAfter = passes;
    return frameLoop(frame.data(), RIG_DISPLAY);
  }
  TempDir dir;
  LoopRig state;
  std::vector<uint8_t> frame = std::vector<uint8_t>(FRAME_BUFFER_SIZE);
};

TEST_F(FrameLoop, FrameSkipZeroRendersEveryFrame) {
  loadTestGame();
  EXPECT_EQ(run(5), 1);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FrameLoop, FrameSkipTwoRendersTheFirstThenEveryThird) {
  settings.frameskip = 2;
  loadTestGame();
  run(8);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 4, 7}));
}

TEST_F(FrameLoop, FrameSkipIsComparedAsItsLowEightBits) {
  settings.frameskip = 300;  // 44 frames left out after each drawn one
  loadTestGame();
  run(91);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 46, 91}));
  EXPECT_EQ(settings.frameskip, 300);
}

TEST_F(FrameLoop, FrameSkipFromTheMenuRendersTheNextFrame) {
  loadTestGame();
  state.duringPresent = [](int pass) {
    if (pass == 2) pendingCommand = CMD_FRAMESKIP_0 + 2;  // counter stands at 0
  };
  run(9);
  EXPECT_EQ(settings.frameskip, 2);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST_F(FrameLoop, PauseTwiceStopsAndResumesWithTheLastFrameShown) {
  loadTestGame();
  state.duringPresent = [](int pass) {
    if (pass == 2 || pass == 5) pendingCommand = CMD_PAUSE;
  };
  run(7);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 6, 7}));
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(state.copies, 7);  // the paused frames are still shown
}

TEST_F(FrameLoop, TwoCommandsBeforeAPassLeaveOnlyTheSecond) {
  loadTestGame();
  state.duringPresent = [](int pass) {
    if (pass == 1) {
      pendingCommand = CMD_PAUSE;
      pendingCommand = CMD_SWAPKEYS;
    }
  };
  run(3);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(swapKeys, 1);
  EXPECT_EQ(state.renders, 3);
}

TEST_F(FrameLoop, TogglesAndUnknownCodes) {
  state.duringPresent = [](int pass) {
    const int32_t commands[] = {CMD_ROWSCROLL, CMD_SWAPKEYS,        77,
                                CMD_ROWSCROLL, CMD_FRAMESKIP_0 + 4, CMD_FRAMESKIP_0 + 5};
    if (pass <= 6) pendingCommand = commands[pass - 1];
  };
  run(8);
  EXPECT_EQ(video.rowScrollEnabled, 0);
  EXPECT_EQ(swapKeys, 1);
  EXPECT_EQ(settings.frameskip, 4);  // 245 is not a command
  EXPECT_EQ(pendingCommand, 0);
}

TEST_F(FrameLoop, ResetAndLoadWithoutAGameKeepTheLoopGoing) {
  state.duringPresent = [](int pass) {
    if (pass == 1) pendingCommand = CMD_RESET;  // no memory map yet: the failure is ignored
    if (pass == 2) {
      setSelectedDriver("nosuch.drv");
      pendingCommand = CMD_LOAD;
    }
  };
  EXPECT_EQ(run(4), 1);
  EXPECT_EQ(state.passes, 4);
  EXPECT_EQ(gameLoaded, 0);
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_NE(headlessMessageBoxes().back().text.find("nosuch.drv"), std::string::npos);
}

TEST_F(FrameLoop, StartupPictureStaysUntilAGameRendersAndRows248To255AreKept) {
  std::vector<uint8_t> firstShown;
  state.duringPresent = [&](int pass) {
    if (pass == 1) firstShown = state.surface;
    if (pass == 2) loadTestGame();
  };
  run(8);
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  // Before the game: the picture went out as it is.
  for (int y = 0; y < 232; ++y)
    for (int x = 0; x < 384; ++x)
      ASSERT_EQ(firstShown[y * 392 + x], logo[(24 + y) * 400 + 8 + x]) << y << "," << x;
  // After a render: rows 8-247 were cleared and drawn, rows 248-255 keep the white fill.
  EXPECT_EQ(state.renderedPasses.front(), 3);
  EXPECT_EQ(state.lastFrame[DRAW_WINDOW_OFFSET], runner_game::RED);
  EXPECT_EQ(state.lastFrame[RENDER_CLEAR_OFFSET], 0);
  for (int row = 248; row < 256; ++row)
    for (int column = 0; column < 400; ++column) ASSERT_EQ(state.lastFrame[row * 400 + column], 0xFF);
  for (int x = 0; x < 384; ++x) EXPECT_EQ(state.surface[224 * 392 + x], 0xFF);
}

TEST_F(FrameLoop, FailedLockOrMissingPitchSkipsTheCopy) {
  state.failLock = true;
  run(2);
  EXPECT_EQ(state.copies, 0);
  state = LoopRig{};
  state.lockPitch = 0;  // a lock that reported no pitch
  run(2);
  EXPECT_EQ(state.copies, 2);                                    // locked and unlocked ...
  for (uint8_t byte : state.surface) ASSERT_EQ(byte, SENTINEL);  // ... but nothing written
}

TEST(FramePacer, DeadlinesAdvanceByWholePeriodsWithoutDrift) {
  FramePacer pacer;
  int64_t now = 5'000'000'000;
  const int64_t start = now;
  for (int pass = 0; pass < 10000; ++pass) {
    now += 3'000'000 + pass % 7 * 100'000;  // the work of a pass
    now += framePacerWait(&pacer, now);
  }
  // Pass 0 started at once; each later one exactly a period after the last.
  EXPECT_EQ(now, start + 3'000'000 + 9999 * FRAME_PERIOD_NS);
}

TEST(FramePacer, ALateFrameCatchesUpAndAStallRestartsTheSchedule) {
  FramePacer pacer;
  EXPECT_EQ(framePacerWait(&pacer, 1000), 0);
  EXPECT_EQ(framePacerWait(&pacer, 1000 + FRAME_PERIOD_NS + 5'000'000), 0);  // late: no wait
  EXPECT_EQ(framePacerWait(&pacer, 1000 + FRAME_PERIOD_NS + 6'000'000), FRAME_PERIOD_NS - 6'000'000);
  int64_t stalled = 1000 + 50 * FRAME_PERIOD_NS;  // a dialog was open
  EXPECT_EQ(framePacerWait(&pacer, stalled), 0);
  EXPECT_EQ(framePacerWait(&pacer, stalled + 1'000'000), FRAME_PERIOD_NS - 1'000'000);
}

}  // namespace
