// The emulation step on the stripes test game, loaded in this process.
// Built only when the game loading and the 68000 core are.
#ifdef BRAVIK_HEADLESS_PROGRAM
#include <gtest/gtest.h>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/emulation.h"
#include "control/game.h"
#include "cpu68k/cpu68k.h"
#include "runner_game.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

class EmulationStep : public testing::Test {
 protected:
  void SetUp() override {
    runner_game::write(dir);
    dir.enter();
    resetSettings();
    messageLogOpen(std::nullopt);
    testing::internal::CaptureStdout();
    loaded = loadGame("stripes.drv").failure ? 0 : 1;
    testing::internal::GetCapturedStdout();
    frame.assign(FRAME_BUFFER_SIZE, 0x55);
  }
  void TearDown() override {
    unloadGame();
    messageLogClose();
    resetSettings();
    dir.leave();
  }
  // The level-2 handler's count (a 68000 long word in MAINRAM's host layout).
  static uint32_t interruptsTaken() {
    const uint8_t* ram = board.mainRam;
    return uint32_t(ram[0] | ram[1] << 8) << 16 | uint32_t(ram[2] | ram[3] << 8);
  }
  TempDir dir;
  int loaded = 0;
  std::vector<uint8_t> frame;
};

TEST_F(EmulationStep, EveryFrameIsDrawnWithoutFrameSkip) {
  ASSERT_EQ(loaded, 1);
  emulationStart();
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(emulateFrame(frame.data())) << n;
  // Rows 8-247 were cleared and drawn; the rows around them are untouched.
  EXPECT_EQ(frame[RENDER_CLEAR_OFFSET - 1], 0x55);
  EXPECT_EQ(frame[RENDER_CLEAR_OFFSET + RENDER_CLEAR_SIZE], 0x55);
  EXPECT_EQ(frame[RENDER_CLEAR_OFFSET], 0x00);             // column 0 of row 8: cleared only
  EXPECT_EQ(frame[DRAW_WINDOW_OFFSET], runner_game::RED);  // the window's first pixel
  EXPECT_EQ(frame[DRAW_WINDOW_OFFSET + 8], runner_game::GREEN);
}

TEST_F(EmulationStep, FrameSkipTwoDrawsOneFrameInThree) {
  ASSERT_EQ(loaded, 1);
  settings.frameskip = 2;
  emulationStart();
  const bool drawn[] = {true, false, false, true, false, false, true};
  const uint8_t counter[] = {0, 1, 2, 0, 1, 2, 0};
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(emulateFrame(frame.data()), drawn[n]) << n;
    EXPECT_EQ(frameSkipCounter, counter[n]) << n;
  }
  // Choosing 2 again while the counter stands at 0 draws the next frame.
  emulationSetFrameSkip(2);
  EXPECT_TRUE(emulateFrame(frame.data()));
  EXPECT_EQ(settings.frameskip, 2);
}

TEST_F(EmulationStep, SkippedFrameLeavesTheBufferAlone) {
  ASSERT_EQ(loaded, 1);
  settings.frameskip = 1;
  emulationStart();
  ASSERT_TRUE(emulateFrame(frame.data()));  // the first frame is always drawn
  std::fill(frame.begin(), frame.end(), 0x77);
  EXPECT_FALSE(emulateFrame(frame.data()));
  EXPECT_EQ(frame, std::vector<uint8_t>(FRAME_BUFFER_SIZE, 0x77));
}

// Level 2 is the vertical blank: one request a frame, made after both slices,
// so a request is still pending when the frame returns. InterruptsPerFrame 2
// adds one after the first slice, which the game takes within the frame.
TEST_F(EmulationStep, LevelTwoComesOncePerFrameOrAfterEachSlice) {
  ASSERT_EQ(loaded, 1);
  for (int32_t perFrame : {1, 2}) {
    SCOPED_TRACE(perFrame);
    settings.interruptsPerFrame = perFrame;
    emulationStart();
    for (int n = 0; n < 3; ++n) emulateFrame(frame.data());
    uint32_t before = interruptsTaken();
    for (int n = 0; n < 60; ++n) {
      emulateFrame(frame.data());
      CpuContext context;
      cpuGetContext(&context);
      ASSERT_TRUE(context.interruptState[0] & (1u << 2)) << "frame " << n << ": no request left at its end";
    }
    EXPECT_EQ(interruptsTaken() - before, 60u * uint32_t(perFrame));
  }
}

TEST_F(EmulationStep, NothingRunsWithoutAGame) {
  unloadGame();
  ASSERT_EQ(gameLoaded, 0);
  EXPECT_FALSE(emulateFrame(frame.data()));
  EXPECT_EQ(frame, std::vector<uint8_t>(FRAME_BUFFER_SIZE, 0x55));
}

}  // namespace
#endif
