// The demo game on the whole emulator, in process: its graphics ROMs decode
// to exactly the pictures the asset tool drew, and for every frame of a long
// scripted run the renderers' picture equals the reference renderer's
// picture of the same board state, at both colour depths. BRAVIK_BLIT
// chooses the tile copies (CTest runs each path). The same for the demo built
// for the sf2 board (drv/sf2.drv, base-register mode), whose tiles lie at
// other tile numbers of the SDK's larger sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/emulation.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/startup.h"
#include "platform/headless/headless_platform.h"
#include "tests/demo/demo_folder.h"
#include "tests/test_support.h"
#include "tests/video/reference_render.h"
#include "tools/headless/runner.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// The run folder of scripts/run.sh in small: settings, the driver, the ROM set.
class DemoBoard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempDir;
    folder->enter();
    makeDemoFolders();
    writeFile("bravik.ini", "Frameskip 0\nuseSwap no\ndebugMode no\nDrvdir drv/\nRomdir roms/\n");
    frameBuffer = startupCore();  // full colour: room for either pixel form
  }
  static void TearDownTestSuite() {
    trackedFree(frameBuffer);
    messageLogClose();
    setVideoColourDepth(COLOUR_DEPTH_8);
    folder->leave();
    delete folder;
  }
  // Each test runs its game from its start.
  void start(const char* game) {
    ASSERT_NE(frameBuffer, nullptr);
    testing::internal::CaptureStdout();
    bool loaded = !loadGame(game).failure && gameLoaded;
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << game << " did not load";
  }
  void TearDown() override { unloadGame(); }

  static TempDir* folder;
  static uint8_t* frameBuffer;
};
TempDir* DemoBoard::folder = nullptr;
uint8_t* DemoBoard::frameBuffer = nullptr;

struct DrawnSet {
  const char* file;
  const TileSet* set;
  uint32_t count;  // the tiles the driver decodes
  uint32_t first;  // where the drawn tiles begin in the set
  uint32_t bytesPerTile;
};

// The decoded sets hold the drawn tiles at their tile numbers, and (sf2)
// nothing but pen 15 in the tiles no one drew.
void expectDrawnSets(const DrawnSet (&sets)[4]) {
  for (const DrawnSet& c : sets) {
    SCOPED_TRACE(c.file);
    std::string drawn = readFile(DEMO_BUILD + "/pens/" + c.file);
    ASSERT_EQ(c.set->count, c.count);
    ASSERT_LE(c.first * c.bytesPerTile + drawn.size(), size_t(c.count) * c.bytesPerTile);
    ASSERT_NE(c.set->pixels, nullptr);
    const uint8_t* pixels = c.set->pixels + size_t(c.first) * c.bytesPerTile;
    size_t differing = 0, first = drawn.size();
    for (size_t i = 0; i < drawn.size(); ++i)
      if (uint8_t(drawn[i]) != pixels[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first difference in tile " << first / c.bytesPerTile << ", pixel "
                             << first % c.bytesPerTile;
    size_t blank = 0, total = size_t(c.count) * c.bytesPerTile;
    for (size_t i = 0; i < total; ++i) {
      bool drawnHere =
          i >= size_t(c.first) * c.bytesPerTile && i < size_t(c.first) * c.bytesPerTile + drawn.size();
      blank += !drawnHere && c.set->pixels[i] == 15;
    }
    EXPECT_EQ(blank, total - drawn.size());
  }
}

TEST_F(DemoBoard, DecodedGraphicsAreTheDrawnPictures) {
  start("demo");
  expectDrawnSets({{"scroll1.pens", &gameGraphics.scroll1, 0x80, 0, 64},
                   {"sprites.pens", &gameGraphics.sprites, 0x100, 0, 256},
                   {"scroll2.pens", &gameGraphics.scroll2, 0x40, 0, 256},
                   {"scroll3.pens", &gameGraphics.scroll3, 0x20, 0, 1024}});
  // The configuration's tile counts are those of the decoded sets.
  EXPECT_EQ(videoConfig.scroll1TileCount, 0x80u);
  EXPECT_EQ(videoConfig.scroll2TileCount, 0x40u);
  EXPECT_EQ(videoConfig.scroll3TileCount, 0x20u);
}

// The ROM set write_romset.py wrote under the SDK's file names decodes, by
// drv/sf2.drv's lines, to the drawn tiles at the numbers the sf2 build's
// codes name; the board is in base-register mode with the CPS-B-11's
// palette control.
TEST_F(DemoBoard, Sf2DecodedGraphicsAreTheDrawnPictures) {
  start("sf2");
  expectDrawnSets({{"scroll1.pens", &gameGraphics.scroll1, 0x1000, 0, 64},
                   {"sprites.pens", &gameGraphics.sprites, 0x9000, 0, 256},
                   {"scroll2.pens", &gameGraphics.scroll2, 0x1000, 0x400, 256},
                   {"scroll3.pens", &gameGraphics.scroll3, 0x400, 0x100, 1024}});
  EXPECT_TRUE(baseRegisterMode());
  EXPECT_EQ(board.gfxRamSize, 0x30000u);
  EXPECT_EQ(videoConfig.layerControlOffset, 0x66u);
  EXPECT_EQ(videoConfig.paletteControlOffset, 0x70u);
}

// Key presses that take the demo through its states: coins and a start,
// a game with the ship flying about and firing, the row-scroll wave turned
// the other way and back, the game-over screen, the fades and the title again.
struct Press {
  uint32_t frame;
  int key;
  bool down;
};
const Press SCRIPT[] = {
    {70, SCRIPT_F3, true},      {72, SCRIPT_F3, false},     {75, SCRIPT_F4, true},
    {76, SCRIPT_F4, false},     {90, SCRIPT_F1, true},      {92, SCRIPT_F1, false},
    {100, SCRIPT_X, true},      {110, SCRIPT_UP, true},     {150, SCRIPT_UP, false},
    {160, SCRIPT_RIGHT, true},  {400, SCRIPT_RIGHT, false}, {410, SCRIPT_DOWN, true},
    {520, SCRIPT_DOWN, false},  {530, SCRIPT_LEFT, true},   {700, SCRIPT_LEFT, false},
    {800, SCRIPT_X + 1, true},  {802, SCRIPT_X + 1, false}, {900, SCRIPT_X + 1, true},
    {902, SCRIPT_X + 1, false}, {1250, SCRIPT_X, false},    {1600, SCRIPT_F2, true},
    {1602, SCRIPT_F2, false},   {1700, SCRIPT_DOWN, true},  {1800, SCRIPT_DOWN, false},
    {2000, SCRIPT_X, true},     {2600, SCRIPT_X, false},
};

uint32_t framesToRun() {
  const char* text = std::getenv("BRAVIK_DEMO_FRAMES");
  long frames = text ? std::strtol(text, nullptr, 10) : 0;
  return frames > 0 ? uint32_t(frames) : 3000;
}

class DemoFrames : public DemoBoard, public testing::WithParamInterface<std::tuple<const char*, int32_t>> {
 protected:
  template <typename Pixel>
  void runAgainstTheReference() {
    const uint32_t frames = framesToRun();
    std::vector<Pixel> expected(FRAME_BUFFER_SIZE);
    const Pixel* got = reinterpret_cast<const Pixel*>(frameBuffer);
    size_t next = 0;
    uint32_t rowScrolledFrames = 0;
    EngineInput input{};
    emulationStart();
    for (uint32_t frame = 1; frame <= frames; ++frame) {
      for (; next < std::size(SCRIPT) && SCRIPT[next].frame <= frame; ++next)
        setScriptKey(input, SCRIPT[next].key, SCRIPT[next].down);
      inputPortsSetState(input);
      ASSERT_TRUE(emulateFrame(frameBuffer)) << "frame skip is 0: every frame is drawn";
      std::fill(expected.begin(), expected.end(), 0);
      reference::render(expected);
      for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
        for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) {
          size_t at = size_t(DRAW_WINDOW_OFFSET + y * FRAME_BUFFER_WIDTH + x);
          ASSERT_EQ(uint32_t(got[at]), uint32_t(expected[at]))
              << "frame " << frame << ", window pixel (" << x << ", " << y << ")";
        }
      rowScrolledFrames += video.rowScrollEnabled ? 1 : 0;
    }
    // Long runs reach the row-scroll wave, which turns on at frame 518.
    if (frames >= 600) {
      EXPECT_GT(rowScrolledFrames, 0u);
    }
  }
};

TEST_P(DemoFrames, EveryFrameEqualsTheReferenceRenderer) {
  const char* path = std::getenv("BRAVIK_BLIT");
  if (path && std::strcmp(path, blitPathName(blitPath())) != 0)
    GTEST_SKIP() << "this CPU or build has no " << path << " tile copies";
  auto [game, depth] = GetParam();
  start(game);
  ASSERT_TRUE(setVideoColourDepth(depth));
  if (depth == 32)
    runAgainstTheReference<uint32_t>();
  else
    runAgainstTheReference<uint8_t>();
}

INSTANTIATE_TEST_SUITE_P(GamesAndColourDepths, DemoFrames,
                         testing::Combine(testing::Values("demo", "sf2"), testing::Values(8, 32)),
                         [](const testing::TestParamInfo<std::tuple<const char*, int32_t>>& info) {
                           return std::string(std::get<0>(info.param)) + "_depth" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
