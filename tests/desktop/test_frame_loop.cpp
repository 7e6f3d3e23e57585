// The desktop's frame loop on the headless host with the stripes test game:
// its commands, pauses, loads and colour depths, the picture each present
// hands the host, the keyboard's taps, and the pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "control/frame_picture.h"
#include "desktop/actions.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"
#include "video/colour.h"
#include "video/frame_buffer.h"

namespace {

// ---- Keyboard 1 -----------------------------------------------------------------
class Keyboard : public DesktopTest {};

// Each frame reads every key once: a key tapped between two frames counts
// as held for the one frame, and the arrows turn with the swapped keys.
TEST_F(Keyboard, EveryKeyOnceAFrameAndTapsCountOnce) {
  headlessTapKey(KEY_X);
  headlessPostKey(KEY_UP);
  headlessPostKey(KEY_F4);
  pumpEvents(state);
  EngineInput first = playerInput(state.players, state.keyboard, false);
  EXPECT_TRUE(first.players[0].buttons[0]);
  EXPECT_TRUE(first.players[0].up);
  EXPECT_TRUE(first.players[1].coin);
  EngineInput second = playerInput(state.players, state.keyboard, false);
  EXPECT_FALSE(second.players[0].buttons[0]);
  EXPECT_TRUE(second.players[0].up);
  EngineInput turned = playerInput(state.players, state.keyboard, true);
  EXPECT_FALSE(turned.players[0].up);
  EXPECT_TRUE(turned.players[0].left);  // Up acts as left
}

// ---- The loop -------------------------------------------------------------------
// The engine started in the test's folder with the stripes game at hand, the
// window and display open, and every pass seen from the pump of the next.
class FrameLoop : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    runner_game::write(dir);
    writeFile("bravik.ini", "Throttle no\nColourDepth 8\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
    engineMeasureTimes(true);
  }
  void TearDown() override {
    headlessSetRoundHook(nullptr);
    engineShowMessages(engineUnloadGame());
    engineStop();
    DesktopTest::TearDown();
  }
  static void loadTestGame() {
    testing::internal::CaptureStdout();
    EngineMessages messages = engineLoadGame("stripes.drv");
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(messages.failure) << messages.failure.text;
  }
  // Runs the loop for passes passes; afterPass acts once each pass is done
  // (its frame run and presented), at the start of the next pass's pump, and
  // the pump after the last one takes a close.
  int run(int passes) {
    headlessSetRoundHook([this, passes](uint32_t round) {
      if (round == 1) return;
      const int done = int(round) - 1;
      const uint32_t drawn = engineTimes().framesDrawn;
      if (drawn != framesDrawn) renderedPasses.push_back(done);
      framesDrawn = drawn;
      if (afterPass) afterPass(done);
      if (done == passes) headlessPostClose();
    });
    return frameLoop(state);
  }
  std::function<void(int pass)> afterPass;
  std::vector<int> renderedPasses;
  uint32_t framesDrawn = 0;
};

TEST_F(FrameLoop, FrameSkipZeroRendersEveryFrame) {
  loadTestGame();
  EXPECT_EQ(run(5), 2);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_NE(logBody().find("\r\nWM_CLOSE\r\nWM_QUIT"), std::string::npos);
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
  afterPass = [](int pass) {
    if (pass == 2) headlessPostMenu(IDM_FRAMESKIP_2);  // counter stands at 0
  };
  run(9);
  EXPECT_EQ(engineFrameSkip(), 2);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST_F(FrameLoop, PauseTwiceStopsAndResumesWithTheLastFrameShown) {
  loadTestGame();
  const int presents = headlessShown().presents;
  afterPass = [this](int pass) {
    if (pass == 2 || pass == 5) state.pendingCommand = CMD_PAUSE;
  };
  run(7);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 6, 7}));
  EXPECT_FALSE(state.paused);
  EXPECT_EQ(headlessShown().presents - presents, 7) << "the paused frames are still shown";
}

// Taps while paused are no presses for later: when the game goes on, none of
// them is waiting.
TEST_F(FrameLoop, TapsWhilePausedAreDropped) {
  loadTestGame();
  afterPass = [this](int pass) {
    if (pass == 2) state.pendingCommand = CMD_PAUSE;
    if (pass == 4)
      for (int tap = 0; tap < 3; ++tap) headlessTapKey(KEY_F3);
  };
  run(6);
  EXPECT_TRUE(state.paused);
  EXPECT_FALSE(playerInput(state.players, state.keyboard, false).players[0].coin);
}

// The game stands still while a dialog or a message box is open, and the
// keys typed meanwhile are no taps for later.
TEST_F(FrameLoop, TheGameStandsStillBehindADialogOrAMessageBox) {
  loadTestGame();
  afterPass = [](int pass) {
    if (pass == 2) headlessPostMenu(IDM_ABOUT);
    if (pass == 3) headlessTapKey(KEY_F3);
    if (pass == 4) headlessPostDialog(IDC_OK, DIALOG_BUTTON);
    if (pass == 6) headlessSetMessageBoxShown(true);
    if (pass == 7) headlessSetMessageBoxShown(false);
  };
  run(9);
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 5, 6, 8, 9}));
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_FALSE(playerInput(state.players, state.keyboard, false).players[0].coin);
}

// A reset or a load starts afresh, paused or not. The load draws the
// window's progress bar from its marks, from none to all, and removes it.
TEST_F(FrameLoop, AResetOrALoadEndsThePause) {
  loadTestGame();
  std::vector<bool> pausedAfterPass;
  afterPass = [&](int pass) {
    pausedAfterPass.push_back(state.paused);
    if (pass == 1 || pass == 4) state.pendingCommand = CMD_PAUSE;
    if (pass == 2) state.pendingCommand = CMD_RESET;
    if (pass == 5) {
      state.selectedDriver = "stripes.drv";
      state.pendingCommand = CMD_LOAD;
    }
  };
  testing::internal::CaptureStdout();
  run(7);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pausedAfterPass, (std::vector<bool>{false, true, false, false, true, false, false}));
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
  afterPass = [this](int pass) {
    if (pass == 2 || pass == 4) {
      state.selectedDriver = pass == 2 ? "gone.drv" : "nosuch.drv";
      state.pendingCommand = CMD_LOAD;
    }
    if (pass == 3) state.pendingCommand = CMD_PAUSE;
  };
  testing::internal::CaptureStdout();
  run(6);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(renderedPasses, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(state.paused) << "the failed load leaves the pause as it was";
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

// Two menu commands the pump takes in one round: the slot keeps the second.
TEST_F(FrameLoop, TwoCommandsBeforeAPassLeaveOnlyTheSecond) {
  loadTestGame();
  afterPass = [](int pass) {
    if (pass == 1) {
      headlessPostMenu(IDM_PAUSE);
      headlessPostMenu(IDM_SWAP_KEYS);
    }
  };
  run(3);
  EXPECT_FALSE(state.paused);
  EXPECT_TRUE(state.swapKeys);
  EXPECT_EQ(renderedPasses.size(), 3u);
}

// The toggles, the layer commands of the layer menu, and codes that are no
// command.
TEST_F(FrameLoop, TogglesAndUnknownCodes) {
  afterPass = [this](int pass) {
    const int32_t commands[] = {CMD_ROWSCROLL,   CMD_SWAPKEYS,        77,
                                CMD_ROWSCROLL,   CMD_FRAMESKIP_0 + 4, CMD_FRAMESKIP_0 + 5,
                                CMD_LAYER_0 + 1, CMD_LAYER_0 + 3,     CMD_LAYER_0 + 4,
                                CMD_LAYER_0 + 3};
    if (pass <= 10) state.pendingCommand = commands[pass - 1];
  };
  run(12);
  EXPECT_FALSE(engineRowScroll());
  EXPECT_TRUE(state.swapKeys);
  EXPECT_EQ(engineFrameSkip(), 4);  // 245 is not a command
  EXPECT_TRUE(engineLayer(ENGINE_SCROLL1));
  EXPECT_FALSE(engineLayer(ENGINE_SCROLL2));
  EXPECT_TRUE(engineLayer(ENGINE_SCROLL3));
  EXPECT_TRUE(engineLayer(ENGINE_SPRITES));  // toggled twice; 254 is not a layer
  EXPECT_EQ(state.pendingCommand, 0);
}

TEST_F(FrameLoop, ResetAndLoadWithoutAGameKeepTheLoopGoing) {
  afterPass = [this](int pass) {
    if (pass == 1) state.pendingCommand = CMD_RESET;  // no memory map yet: the failure is ignored
    if (pass == 2) {
      state.selectedDriver = "nosuch.drv";
      state.pendingCommand = CMD_LOAD;
    }
  };
  EXPECT_EQ(run(4), 2);
  EXPECT_FALSE(engineGameLoaded());
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_NE(headlessMessageBoxes().back().text.find("nosuch.drv"), std::string::npos);
}

// The start-up picture goes out until the game's first render; each present
// hands the host the engine's picture, its 8-bit bytes in their colours.
TEST_F(FrameLoop, StartupPictureStaysUntilAGameRenders) {
  std::vector<uint32_t> first, later;
  afterPass = [&](int pass) {
    if (pass == 2) {
      first = headlessShown().picture;
      loadTestGame();
    }
    if (pass == 9) later = headlessShown().picture;
  };
  run(9);
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  ASSERT_EQ(first.size(), size_t(ENGINE_PICTURE_WIDTH) * ENGINE_PICTURE_HEIGHT);
  for (int y = 0; y < ENGINE_PICTURE_HEIGHT; ++y)
    for (int x = 0; x < ENGINE_PICTURE_WIDTH; ++x)
      ASSERT_EQ(first[size_t(y) * ENGINE_PICTURE_WIDTH + x], xrgbOf332(logo[(24 + y) * 400 + 8 + x]))
          << y << "," << x;
  EXPECT_EQ(renderedPasses.front(), 3);
  EXPECT_EQ(later[0], xrgbOf332(runner_game::RED));
  EXPECT_EQ(later[8], xrgbOf332(runner_game::GREEN));
}

// "2x scanlinjer": the host's texture has a black line after each of the
// picture's; 1x and 2x give the texture the picture as it is (the host scales it).
TEST_F(FrameLoop, ScanlinesGiveTheTextureABlackLineAfterEachRow) {
  loadTestGame();
  const struct {
    int32_t entry;
    int32_t rows;
  } modes[] = {{IDM_WINDOW_2X_SCANLINES, 448}, {IDM_WINDOW_2X, 224}, {IDM_WINDOW_1X, 224}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.entry);
    afterPass = [&](int pass) {
      if (pass == 1) headlessPostMenu(mode.entry);
    };
    headlessResetRounds();
    renderedPasses.clear();
    run(3);
    state.quitRequested = false;
    EXPECT_EQ(headlessTextureRows(), mode.rows);
    EXPECT_EQ(headlessShown().rows, mode.rows);
    for (int y = 0; y < mode.rows; ++y) {
      const bool black = mode.rows == 448 && y % 2 == 1;
      ASSERT_EQ(headlessPixel(0, y), black ? 0u : xrgbOf332(runner_game::RED)) << y;
      ASSERT_EQ(headlessPixel(8, y), black ? 0u : xrgbOf332(runner_game::GREEN)) << y;
    }
  }
}

// Switching to full colour during a run: the picture is drawn again in the
// new form at once, the display rebuilt at 32 bits at the next pass, and the
// present goes on; switching back returns to 8. A paused game is drawn only
// for the switches.
TEST_F(FrameLoop, SwitchingDepthRedrawsThePictureAndRebuildsTheDisplay) {
  loadTestGame();
  state.paused = true;
  std::vector<int32_t> depths;
  afterPass = [&](int pass) {
    depths.push_back(state.display.depth);
    if (pass == 1) {
      EXPECT_TRUE(engineSetColourDepth(32));
    } else if (pass == 3) {
      EXPECT_TRUE(engineSetColourDepth(8));
    } else if (pass == 4) {
      EXPECT_FALSE(engineSetColourDepth(24));
    }
  };
  run(5);
  EXPECT_EQ(renderedPasses.size(), 2u);  // once per switch, as the game is paused
  EXPECT_EQ(depths, (std::vector<int32_t>{8, 32, 32, 8, 8}));
  EXPECT_EQ(count(logBody(), "\r\n DDRAW CHANGE... "), 2);
}

// In full colour the 32-bit picture reaches the host as it is.
TEST_F(FrameLoop, FullColourPassesHandOverThirtyTwoBitPixels) {
  loadTestGame();
  ASSERT_TRUE(engineSetColourDepth(32));
  run(6);
  EXPECT_EQ(state.display.depth, 32);
  EXPECT_EQ(headlessPixel(0, 0), 0xFF0000u);  // the red stripe of the test game
  EXPECT_EQ(headlessPixel(8, 0), 0x00FF00u);
}

// A display that cannot be rebuilt at the new depth ends the loop as a
// failed display does, and the run goes back to the depth it showed.
TEST_F(FrameLoop, ADisplayThatCannotRebuildEndsTheLoopAtItsOldDepth) {
  afterPass = [](int pass) {
    if (pass != 1) return;
    headlessFailPicture(true);
    engineSetColourDepth(32);
  };
  EXPECT_EQ(run(5), 1);
  EXPECT_EQ(engineColourDepth(), 8);
  const std::string log = logBody();
  EXPECT_NE(log.find("ERROR! Cannot create secondary surface\r\n DDRAW TERM... OK!"), std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\nERROR! Cannot flip without primary buffer set"), std::string::npos) << log;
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
