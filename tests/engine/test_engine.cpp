// The engine interface as the desktop, the headless runner and a libretro
// core use it: a run, a game's frames with their controls, the picture and
// the sound, and the settings that matter while running.
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/tracked_alloc.h"
#include "control/frame_picture.h"
#include "tests/engine/engine_fixture.h"
#include "tools/headless/runner.h"
#include "video/frame_buffer.h"

namespace {

EngineInput holding(std::initializer_list<int> keys) {
  EngineInput input{};
  for (int key : keys) setScriptKey(input, key, true);
  return input;
}

// The first pixel of the picture as its R3:G3:B2 byte or XRGB word.
uint32_t firstPixel() {
  EngineFrame frame = engineFrame();
  if (frame.depth == 8) return frame.pixels[0];
  uint32_t pixel;
  std::memcpy(&pixel, frame.pixels, 4);
  return pixel;
}

TEST_F(EngineRun, StartShowsTheLogoAndNothingRunsWithoutAGame) {
  ASSERT_TRUE(engineStart());
  EngineFrame frame = engineFrame();
  EXPECT_EQ(frame.width, 384);
  EXPECT_EQ(frame.height, 232);
  EXPECT_EQ(frame.pitch, 400);
  EXPECT_EQ(frame.depth, 8);
  EXPECT_FALSE(frame.drawn);
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  for (int y = 0; y < frame.height; ++y)
    ASSERT_EQ(std::memcmp(frame.pixels + y * frame.pitch, &logo[size_t(DISPLAY_OFFSET + y * 400)], 384), 0)
        << y;
  EXPECT_FALSE(engineGameLoaded());
  EXPECT_STREQ(engineGameName(), "");
  EXPECT_FALSE(engineRunFrame(EngineInput{}));
  EXPECT_FALSE(engineReset());
  EXPECT_EQ(std::memcmp(engineFrame().pixels, &logo[DISPLAY_OFFSET], 384), 0);
}

// Without a run there is no frame buffer: no picture, and a loaded game's
// frames do not run.
TEST_F(EngineRun, OutsideARunThereIsNoPicture) {
  EXPECT_EQ(engineFrame().pixels, nullptr);
  EXPECT_EQ(engineFrame().width, 0);
  testing::internal::CaptureStdout();
  EngineMessages loaded = engineLoadGame("stripes", EngineDirectories{"drv/", "roms/"});
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  EXPECT_FALSE(engineRunFrame(EngineInput{}));
  EXPECT_FALSE(engineFrame().drawn);
}

// The stripes game: red and green columns, pen 1 blue while button 1 of
// player 1 is held in the frame's controls.
TEST_F(EngineRun, FramesRunWithTheirControlsAndDrawThePicture) {
  ASSERT_TRUE(engineStart());
  EngineMessages loaded = load("stripes");
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  EXPECT_STREQ(engineGameName(), "stripes");
  EXPECT_EQ(engineCyclesPerFrame(), 133332);
  engineBeginFrames();
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(engineRunFrame(EngineInput{}));
  EXPECT_TRUE(engineFrame().drawn);
  EXPECT_EQ(firstPixel(), runner_game::RED);
  EXPECT_EQ(engineFrame().pixels[8], runner_game::GREEN);
  engineRunFrame(holding({SCRIPT_X}));
  EXPECT_EQ(firstPixel(), runner_game::BLUE);
  engineRunFrame(EngineInput{});
  EXPECT_EQ(firstPixel(), runner_game::RED);
  EXPECT_TRUE(engineReset());
}

TEST_F(EngineRun, FrameSkipLeavesThePictureOfTheLastDrawnFrame) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  for (int n = 0; n < 5; ++n) engineRunFrame(EngineInput{});
  engineSetFrameSkip(2);
  EXPECT_EQ(engineFrameSkip(), 2);
  std::vector<bool> drawn;
  for (int n = 0; n < 7; ++n) {
    // Button 1 held on the skipped frames only: the picture never shows it.
    bool skipped = n % 3 != 0;
    drawn.push_back(engineRunFrame(skipped ? holding({SCRIPT_X}) : EngineInput{}));
    EXPECT_EQ(engineFrame().drawn, drawn.back());
    EXPECT_EQ(firstPixel(), runner_game::RED) << n;
  }
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true, false, false, true}));
}

// The picture changes its pixel form at once and is drawn again; a depth
// that does not exist, or a larger buffer that cannot be had, changes nothing.
TEST_F(EngineRun, ColourDepthConvertsThePictureAtOnce) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  for (int n = 0; n < 5; ++n) engineRunFrame(EngineInput{});
  trackedFailNextBlock();
  EXPECT_FALSE(engineSetColourDepth(32));
  EXPECT_EQ(engineColourDepth(), 8);
  EXPECT_EQ(firstPixel(), runner_game::RED);
  EXPECT_FALSE(engineSetColourDepth(24));
  uint32_t total = trackedTotal();
  ASSERT_TRUE(engineSetColourDepth(32));
  EXPECT_EQ(trackedTotal(), total + 3 * FRAME_BUFFER_SIZE);
  EXPECT_EQ(engineFrame().pitch, 1600);
  EXPECT_EQ(firstPixel(), 0xFF0000u);
  EXPECT_TRUE(engineRunFrame(EngineInput{}));
  EXPECT_EQ(firstPixel(), 0xFF0000u);
  ASSERT_TRUE(engineSetColourDepth(8));
  EXPECT_EQ(firstPixel(), runner_game::RED);
  EXPECT_EQ(engineFrame().pitch, 400);
  EXPECT_EQ(trackedTotal(), total + 3 * FRAME_BUFFER_SIZE);  // the larger buffer stays for the run
}

TEST_F(EngineRun, LayersAndRowScrollAreTheMenusSwitches) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  for (int n = 0; n < 5; ++n) engineRunFrame(EngineInput{});
  for (EngineLayer layer : {ENGINE_SCROLL1, ENGINE_SCROLL2, ENGINE_SCROLL3, ENGINE_SPRITES})
    EXPECT_TRUE(engineLayer(layer));
  engineSetLayer(ENGINE_SCROLL1, false);
  engineRunFrame(EngineInput{});
  EXPECT_EQ(firstPixel(), 0u);  // the stripes are scroll 1's
  EXPECT_FALSE(engineLayer(ENGINE_SCROLL1));
  engineSetLayer(ENGINE_SCROLL1, true);
  engineRunFrame(EngineInput{});
  EXPECT_EQ(firstPixel(), runner_game::RED);
  EXPECT_FALSE(engineLayer(EngineLayer(7)));
  engineSetRowScroll(true);
  EXPECT_TRUE(engineRowScroll());
  engineSetRowScroll(false);
  EXPECT_FALSE(engineRowScroll());
}

// A game without a sound board gives each frame its share of silence at the
// output rate; with the sound off there is none.
TEST_F(EngineRun, SoundOfAFrame) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  engineRunFrame(EngineInput{});
  EngineSound sound = engineFrameSound();
  EXPECT_EQ(sound.count, 0u);
  EXPECT_EQ(sound.rate, 0u);
  engineSetSound(true);
  uint32_t total = 0;
  for (int n = 0; n < 1491; ++n) {
    engineRunFrame(EngineInput{});
    sound = engineFrameSound();
    ASSERT_EQ(sound.rate, 48000u);
    for (uint32_t i = 0; i < sound.count; ++i) ASSERT_EQ(sound.samples[i], 0) << n;
    total += sound.count;
  }
  EXPECT_NEAR(double(total), 48000.0 * 25, 2.0);  // 1491 frames are 25 seconds
  engineSetSound(false);
  engineRunFrame(EngineInput{});
  EXPECT_EQ(engineFrameSound().count, 0u);
}

// A host with settings of its own (the libretro core): bravik.ini is not
// read, the given values are kept within their ranges, the log goes under
// the given Logdir and the EEPROM file under the load's saves folder.
TEST_F(EngineRun, HostSettingsReplaceTheSettingsFile) {
  std::filesystem::create_directories("logs");
  std::filesystem::create_directories("saves");
  EngineRunSettings given;
  given.logdir = "logs/";
  given.frameskip = 999;
  given.colourDepth = 16;
  given.sound = true;
  given.sampleRate = 1;
  ASSERT_TRUE(engineStart(given));
  EXPECT_EQ(engineColourDepth(), 32);  // bravik.ini's ColourDepth 8 is not read
  EXPECT_EQ(engineFrameSkip(), 255);
  EXPECT_TRUE(fileExists("logs/bravik.log"));
  EXPECT_FALSE(fileExists("bravik.log"));
  testing::internal::CaptureStdout();
  EngineMessages loaded = engineLoadGame("stripes", EngineDirectories{"drv/", "roms/", "saves/"});
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  engineBeginFrames();
  engineRunFrame(EngineInput{});
  EXPECT_EQ(engineFrameSound().rate, 8000u);  // Sound no of bravik.ini is not read either
  EXPECT_TRUE(fileExists("saves/stripes.EPM"));
  EXPECT_FALSE(fileExists("stripes.EPM"));
  EXPECT_FALSE(engineUnloadGame().failure);
  engineStop();
  given.colourDepth = 8;
  given.sampleRate = 500000;
  ASSERT_TRUE(engineStart(given));
  EXPECT_EQ(engineColourDepth(), 8);
  testing::internal::CaptureStdout();
  loaded = engineLoadGame("stripes", EngineDirectories{"drv/", "roms/", "saves/"});
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  engineBeginFrames();
  engineRunFrame(EngineInput{});
  EXPECT_EQ(engineFrameSound().rate, 192000u);
  EXPECT_FALSE(engineUnloadGame().failure);
  engineStop();
  // A Logdir that takes no file is the failure: no log in the current folder.
  given.logdir = "missing/";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(engineStart(given));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fileExists("bravik.log"));
}

// A state needs a buffer of its size, and a few zero bytes are no state.
TEST_F(EngineRun, StatesNeedTheirSizeAndRefuseWhatIsNoState) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  EXPECT_GT(engineStateSize(), 200000u);
  uint8_t buffer[16] = {};
  EXPECT_EQ(engineSaveState(buffer, sizeof buffer).cause, FailureCause::NotAvailable);
  Failure refused = engineLoadState(buffer, sizeof buffer);
  EXPECT_EQ(refused.cause, FailureCause::StateRefused);
  EXPECT_FALSE(refused.text.empty());
  EXPECT_TRUE(engineGameLoaded());
}

// The check by the engine's directories, with the demo running: a missing
// ROM file is found before anything is unloaded.
TEST_F(EngineRun, CheckBeforeUnloadingTheRunningGame) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  writeFile("drv/gone.drv", std::string(runner_game::driver())
                                .replace(std::string(runner_game::driver()).find("g.bin"), 5, "x.bin"));
  EXPECT_FALSE(engineCheckGame("stripes", engineSettingsDirectories()));
  Failure missing = engineCheckGame("gone", engineSettingsDirectories());
  EXPECT_EQ(missing.cause, FailureCause::RomMissing);
  EXPECT_EQ(missing.text,
            "The set 'stripes' needs the ROM file 'x.bin', which was not found.\nSearched in the folder '" +
                std::filesystem::current_path().string() + "/roms/': x.bin, stripes.zip");
  EXPECT_EQ(engineCheckGame("stripes", EngineDirectories{"drv/", "elsewhere/"}).cause,
            FailureCause::RomMissing);
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_STREQ(engineGameName(), "stripes");
  EXPECT_TRUE(engineRunFrame(EngineInput{}));
}

}  // namespace
