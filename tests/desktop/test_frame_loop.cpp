// The desktop's frame loop: the copy of the engine's picture into the back
// surface, and the loop itself on the headless display with the stripes test
// game, its commands, pauses and colour depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "control/engine.h"
#include "control/frame_picture.h"
#include "desktop/frame_loop.h"
#include "desktop/player_input.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"
#include "video/frame_buffer.h"

namespace {

constexpr int SENTINEL = 0xA5;

std::vector<uint8_t> patternedFrame() {
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frame[i] = uint8_t(i * 31 + i / 400 * 7);
  return frame;
}

// The engine's picture over a frame buffer of the given pixel form.
EngineFrame pictureOf(const void* frameBuffer, int32_t depth) {
  int32_t pixel = depth == 32 ? 4 : 1;
  return EngineFrame{static_cast<const uint8_t*>(frameBuffer) + size_t(DISPLAY_OFFSET) * pixel,
                     384,
                     232,
                     FRAME_BUFFER_WIDTH * pixel,
                     depth,
                     true};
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
    ASSERT_TRUE(copyToSurface(pictureOf(frame.data(), 8), surface.data(), c.pitch, c.width, c.scanlines));
    for (int y = 0; y < 492; ++y)
      for (int x = 0; x < c.pitch; ++x)
        ASSERT_EQ(surface[size_t(y) * c.pitch + x], expectedOutput(frame, c.single, c.scanlines, y, x))
            << "row " << y << " column " << x;
  }
}

TEST(FrameCopy, PitchNarrowerThanTheRowsIsRefused) {
  std::vector<uint8_t> frame = patternedFrame();
  const EngineFrame picture = pictureOf(frame.data(), 8);
  std::vector<uint8_t> surface(392 * 492, SENTINEL);
  EXPECT_FALSE(copyToSurface(picture, surface.data(), 392, 774, false));  // 2x rows are 768 bytes
  EXPECT_FALSE(copyToSurface(picture, surface.data(), 383, 390, false));
  EXPECT_FALSE(copyToSurface(picture, surface.data(), 0, 390, false));
  EXPECT_FALSE(copyToSurface(picture, nullptr, 392, 390, false));
  for (uint8_t byte : surface) ASSERT_EQ(byte, SENTINEL);
  EXPECT_TRUE(copyToSurface(picture, surface.data(), 384, 390, false));
}

// The same three modes with 32-bit pixels: each output pixel is four bytes.
TEST(FrameCopy, FullColourModesArePixelExactAndTouchNothingElse) {
  struct Case {
    int32_t width, pitch;  // pitch in bytes
    bool scanlines;
    bool single;
  };
  const Case cases[] = {{390, 1560, false, true}, {774, 3096, false, false}, {774, 3100, true, false}};
  std::vector<uint32_t> frame(FRAME_BUFFER_SIZE);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const EngineFrame picture = pictureOf(frame.data(), 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, scanlines " << c.scanlines);
    std::vector<uint8_t> surface(size_t(c.pitch) * 492, SENTINEL);
    ASSERT_TRUE(copyToSurface(picture, surface.data(), c.pitch, c.width, c.scanlines));
    for (int y = 0; y < 492; ++y)
      for (int x = 0; x < c.pitch / 4; ++x) {
        uint32_t expected = 0xA5A5A5A5u;
        bool inside = c.single ? y < 232 && x < 384 : y < 464 && x < 768;
        if (inside && !(c.scanlines && y % 2 == 1))
          expected = c.single ? frame[(24 + y) * 400 + 8 + x] : frame[(24 + y / 2) * 400 + 8 + x / 2];
        else if (inside)
          expected = 0;
        uint32_t got;
        std::memcpy(&got, &surface[size_t(y) * c.pitch + 4 * size_t(x)], 4);
        ASSERT_EQ(got, expected) << "row " << y << " column " << x;
      }
  }
  std::vector<uint8_t> narrow(1535 * 232, SENTINEL);  // one byte short of a 1x row of 32-bit pixels
  EXPECT_FALSE(copyToSurface(picture, narrow.data(), 1535, 390, false));
  EXPECT_FALSE(copyToSurface(picture, narrow.data(), 1535, 774, false));
  for (uint8_t byte : narrow) ASSERT_EQ(byte, SENTINEL);
}

// ---- Keyboard 1 -----------------------------------------------------------------
class Keyboard : public WinTest {};

// Each frame queries every key once: a key tapped between two frames counts
// as held for the one frame, and the arrows turn with swapKeys.
TEST_F(Keyboard, EveryKeyOnceAFrameAndTapsCountOnce) {
  headlessTapKey(VK_X_KEY);
  headlessSetKey(VK_UP_KEY, true);
  headlessSetKey(VK_F4_KEY, true);
  EngineInput first = playerInput(swapKeys != 0);
  EXPECT_TRUE(first.players[0].buttons[0]);
  EXPECT_TRUE(first.players[0].up);
  EXPECT_TRUE(first.players[1].coin);
  EngineInput second = playerInput(swapKeys != 0);
  EXPECT_FALSE(second.players[0].buttons[0]);
  EXPECT_TRUE(second.players[0].up);
  swapKeys = 1;
  EngineInput turned = playerInput(swapKeys != 0);
  swapKeys = 0;
  EXPECT_FALSE(turned.players[0].up);
  EXPECT_TRUE(turned.players[0].left);  // Up acts as left
}

// ---- The loop -------------------------------------------------------------------
// The engine started in the test's folder with the stripes game at hand, the
// window and display open, and every pass seen from the pump.
class FrameLoop : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    runner_game::write(dir);
    writeFile("bravik.ini", "Throttle no\nColourDepth 8\n");
    openWindow();
    ASSERT_TRUE(engineStart());
    engineMeasureTimes(true);
  }
  void TearDown() override {
    headlessSetPumpHook(nullptr);
    engineShowMessages(engineUnloadGame());
    engineStop();
    WinTest::TearDown();
  }
  static void loadTestGame() {
    testing::internal::CaptureStdout();
    EngineMessages messages = engineLoadGame("stripes.drv");
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(messages.failure) << messages.failure.text;
  }
  // Runs the loop for passes passes (the last one's present asks to close);
  // duringPresent acts in each present, after the pass's frame.
  int run(uint32_t passes) {
    headlessSetPumpHook([this, passes](uint32_t round) {
      uint32_t drawn = engineTimes().framesDrawn;
      if (drawn != framesDrawn) renderedPasses.push_back(int(round));
      framesDrawn = drawn;
      if (duringPresent) duringPresent(int(round));
      if (round == passes) platformPostMessage(mainWindow, WM_CLOSE, 0, 0);
    });
    return frameLoop();
  }
  std::vector<uint8_t> shown() {
    int width = 0, height = 0;
    return headlessClientPicture(mainWindow, &width, &height);
  }
  std::function<void(int pass)> duringPresent;
  std::vector<int> renderedPasses;
  uint32_t framesDrawn = 0;
};

TEST_F(FrameLoop, FrameSkipZeroRendersEveryFrame) {
  loadTestGame();
  EXPECT_EQ(run(5), 2);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FrameLoop, FrameSkipTwoRendersTheFirstThenEveryThird) {
  settings.frameskip = 2;
  loadTestGame();
  run(8);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 4, 7}));
}

TEST_F(FrameLoop, FrameSkipIsComparedAsItsLowEightBits) {
  settings.frameskip = 300;  // 44 frames left out after each drawn one
  loadTestGame();
  run(91);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 46, 91}));
  EXPECT_EQ(engineFrameSkip(), 300);
}

TEST_F(FrameLoop, FrameSkipFromTheMenuRendersTheNextFrame) {
  loadTestGame();
  duringPresent = [](int pass) {
    if (pass == 2) pendingCommand = CMD_FRAMESKIP_0 + 2;  // counter stands at 0
  };
  run(9);
  EXPECT_EQ(engineFrameSkip(), 2);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST_F(FrameLoop, PauseTwiceStopsAndResumesWithTheLastFrameShown) {
  loadTestGame();
  int blits = headlessBlitCount();
  duringPresent = [](int pass) {
    if (pass == 2 || pass == 5) pendingCommand = CMD_PAUSE;
  };
  run(7);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 6, 7}));
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(headlessBlitCount() - blits, 6);  // the paused frames are still shown; pass 7 closes
}

// Taps while paused are no presses for later: when the game goes on, none of
// them is waiting.
TEST_F(FrameLoop, TapsWhilePausedAreDropped) {
  loadTestGame();
  duringPresent = [](int pass) {
    if (pass == 2) pendingCommand = CMD_PAUSE;
    if (pass == 4)
      for (int tap = 0; tap < 3; ++tap) headlessTapKey(VK_F3_KEY);
  };
  run(6);
  EXPECT_EQ(paused, 1);
  EXPECT_FALSE(playerInput(false).players[0].coin);
}

// A reset or a load starts afresh, paused or not. The load draws the
// window's progress bar from its marks, from none to all, and removes it.
TEST_F(FrameLoop, AResetOrALoadEndsThePause) {
  loadTestGame();
  std::vector<int32_t> pausedAtPresent;
  duringPresent = [&](int pass) {
    pausedAtPresent.push_back(paused);
    if (pass == 1 || pass == 4) pendingCommand = CMD_PAUSE;
    if (pass == 2) pendingCommand = CMD_RESET;
    if (pass == 5) {
      setSelectedDriver("stripes.drv");
      pendingCommand = CMD_LOAD;
    }
  };
  testing::internal::CaptureStdout();
  run(7);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pausedAtPresent, (std::vector<int32_t>{0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 3, 4, 6, 7}));
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_TRUE(headlessMessageBoxes().empty());
  // The stripes driver: a graphics line, a program line, the four tile stages.
  const std::vector<HeadlessProgress>& bar = headlessProgress();
  ASSERT_GE(bar.size(), 3u);
  EXPECT_EQ(bar.front().done, 0u);
  EXPECT_EQ(bar.front().total, 6u);
  EXPECT_EQ(bar[bar.size() - 2].done, 6u) << "the last mark is drawn";
  EXPECT_EQ(bar[bar.size() - 2].total, 6u);
  EXPECT_EQ(bar.back().total, 0u) << "and the bar taken away";
  EXPECT_EQ(std::count(output.begin(), output.end(), '\xFE'), 6) << "standard output here is no terminal";
}

// A game that cannot load is found out before the running one is unloaded:
// the message names the set, the file and the folder searched, and the game
// goes on from where it was, paused or not; no progress bar was shown.
TEST_F(FrameLoop, AFailedLoadLeavesTheRunningGameRunning) {
  loadTestGame();
  std::string gone = runner_game::driver();
  gone.replace(gone.find("g.bin"), 5, "x.bin");
  writeFile("gone.drv", gone);
  duringPresent = [](int pass) {
    if (pass == 2 || pass == 4) {
      setSelectedDriver(pass == 2 ? "gone.drv" : "nosuch.drv");
      pendingCommand = CMD_LOAD;
    }
    if (pass == 3) pendingCommand = CMD_PAUSE;
  };
  testing::internal::CaptureStdout();
  run(6);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(paused, 1) << "the failed load leaves the pause as it was";
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_STREQ(engineGameName(), "stripes.drv");
  ASSERT_EQ(headlessMessageBoxes().size(), 2u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Not found");
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The set 'stripes' needs the ROM file 'x.bin', which was not found.\n"
            "Searched in the folder '" +
                std::filesystem::current_path().string() + "/': x.bin, stripes.zip");
  EXPECT_EQ(headlessMessageBoxes()[1].text, "The driver 'nosuch.drv' does not exists or cannot be opened\n");
  EXPECT_NE(output.find("\nx.bin [Not found]\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Loading"), std::string::npos) << "nothing was loaded: " << output;
  EXPECT_TRUE(headlessProgress().empty());
}

TEST_F(FrameLoop, TwoCommandsBeforeAPassLeaveOnlyTheSecond) {
  loadTestGame();
  duringPresent = [](int pass) {
    if (pass == 1) {
      pendingCommand = CMD_PAUSE;
      pendingCommand = CMD_SWAPKEYS;
    }
  };
  run(3);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(swapKeys, 1);
  EXPECT_EQ(renderedPasses.size(), 3u);
}

// The toggles, the layer commands of the layer menu, and codes that are no
// command.
TEST_F(FrameLoop, TogglesAndUnknownCodes) {
  duringPresent = [](int pass) {
    const int32_t commands[] = {CMD_ROWSCROLL,   CMD_SWAPKEYS,        77,
                                CMD_ROWSCROLL,   CMD_FRAMESKIP_0 + 4, CMD_FRAMESKIP_0 + 5,
                                CMD_LAYER_0 + 1, CMD_LAYER_0 + 3,     CMD_LAYER_0 + 4,
                                CMD_LAYER_0 + 3};
    if (pass <= 10) pendingCommand = commands[pass - 1];
  };
  run(12);
  EXPECT_FALSE(engineRowScroll());
  EXPECT_EQ(swapKeys, 1);
  EXPECT_EQ(engineFrameSkip(), 4);  // 245 is not a command
  EXPECT_TRUE(engineLayer(ENGINE_SCROLL1));
  EXPECT_FALSE(engineLayer(ENGINE_SCROLL2));
  EXPECT_TRUE(engineLayer(ENGINE_SCROLL3));
  EXPECT_TRUE(engineLayer(ENGINE_SPRITES));  // toggled twice; 254 is not a layer
  EXPECT_EQ(pendingCommand, 0);
}

TEST_F(FrameLoop, ResetAndLoadWithoutAGameKeepTheLoopGoing) {
  duringPresent = [](int pass) {
    if (pass == 1) pendingCommand = CMD_RESET;  // no memory map yet: the failure is ignored
    if (pass == 2) {
      setSelectedDriver("nosuch.drv");
      pendingCommand = CMD_LOAD;
    }
  };
  EXPECT_EQ(run(4), 2);
  EXPECT_FALSE(engineGameLoaded());
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_NE(headlessMessageBoxes().back().text.find("nosuch.drv"), std::string::npos);
}

// The start-up picture goes out until the game's first render. (A present
// pumps the messages before it blits, so each pass sees its predecessor's
// picture in the window.)
TEST_F(FrameLoop, StartupPictureStaysUntilAGameRenders) {
  std::vector<uint8_t> first, later;
  duringPresent = [&](int pass) {
    if (pass == 2) {
      first = shown();
      loadTestGame();
    }
    if (pass == 9) later = shown();
  };
  run(9);
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  int width = 0, height = 0;
  headlessClientPicture(mainWindow, &width, &height);
  ASSERT_EQ(first.size(), size_t(width) * height);
  ASSERT_GE(height, 224);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 384; ++x)
      ASSERT_EQ(first[size_t(y) * width + x], logo[(24 + y) * 400 + 8 + x]) << y << "," << x;
  EXPECT_EQ(renderedPasses.front(), 3);
  EXPECT_EQ(later[0], runner_game::RED);
  EXPECT_EQ(later[8], runner_game::GREEN);
}

// Passes 1-3 cannot lock, passes 4-6 lock without a pitch: none of them
// writes the game's stripes; from pass 7 on the copy goes out again.
TEST_F(FrameLoop, FailedLockOrMissingPitchSkipsTheCopy) {
  loadTestGame();
  headlessFailDdCall(DD_LOCK, DDERR_GENERIC);
  std::vector<uint8_t> blocked, unpitched, copied;
  duringPresent = [&](int pass) {
    if (pass == 3) {
      blocked = shown();
      headlessFailDdCall(DD_LOCK, DD_OK);
      headlessLockReportsPitch(false);
    } else if (pass == 6) {
      unpitched = shown();
      headlessLockReportsPitch(true);
    } else if (pass == 9) {
      copied = shown();
    }
  };
  run(9);
  for (uint8_t pixel : blocked) ASSERT_NE(pixel, runner_game::RED);
  for (uint8_t pixel : unpitched) ASSERT_NE(pixel, runner_game::RED);
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(copied[0], runner_game::RED);
  EXPECT_NE(readFile("logfile.txt").find("ERROR! Cannot lock surface"), std::string::npos);
}

// Switching to full colour during a run: the picture is drawn again in the
// new form at once, the display rebuilt at 32 bits at the next pass, and the
// copy goes on; switching back returns to 8. A paused game is drawn only for
// the switches.
TEST_F(FrameLoop, SwitchingDepthRedrawsThePictureAndRebuildsTheDisplay) {
  loadTestGame();
  paused = 1;
  std::vector<int32_t> depths;
  duringPresent = [&](int pass) {
    depths.push_back(displayDepth);
    if (pass == 1) {
      EXPECT_TRUE(switchColourDepth(32));
    } else if (pass == 3) {
      EXPECT_TRUE(switchColourDepth(8));
    } else if (pass == 4) {
      EXPECT_FALSE(switchColourDepth(24));
    }
  };
  run(5);
  EXPECT_EQ(renderedPasses.size(), 2u);  // once per switch, as the game is paused
  EXPECT_EQ(depths, (std::vector<int32_t>{8, 32, 32, 8, 8}));
  EXPECT_EQ(headlessClientDepth(mainWindow), 8);
}

// In full colour the 32-bit picture reaches the window as it is.
TEST_F(FrameLoop, FullColourPassesCopyThirtyTwoBitPixels) {
  loadTestGame();
  ASSERT_TRUE(engineSetColourDepth(32));
  run(6);
  EXPECT_EQ(headlessClientDepth(mainWindow), 32);
  std::vector<uint8_t> picture = shown();
  uint32_t first, ninth;
  std::memcpy(&first, &picture[0], 4);
  std::memcpy(&ninth, &picture[4 * 8], 4);
  EXPECT_EQ(first, 0xFF0000u);  // the red stripe of the test game
  EXPECT_EQ(ninth, 0x00FF00u);
}

// A display that cannot be rebuilt at the new depth ends the loop as a
// failed display does, and the run goes back to the depth it showed.
TEST_F(FrameLoop, ADisplayThatCannotRebuildEndsTheLoopAtItsOldDepth) {
  duringPresent = [](int pass) {
    if (pass != 1) return;
    headlessFailDdCall(DD_SET_COOPERATIVE_LEVEL, DDERR_GENERIC);
    switchColourDepth(32);
  };
  EXPECT_EQ(run(5), 1);
  headlessFailDdCall(DD_SET_COOPERATIVE_LEVEL, DD_OK);
  EXPECT_EQ(engineColourDepth(), 8);
  EXPECT_NE(readFile("logfile.txt").find("ERROR! Cannot set normal cooperative level"), std::string::npos);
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
