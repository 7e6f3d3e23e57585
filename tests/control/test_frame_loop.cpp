#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/emulation.h"
#include "control/frame_loop.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/startup_image.h"
#include "platform/ddraw.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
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
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, scanlines " << c.scanlines);
    std::vector<uint8_t> surface(size_t(c.pitch) * 492, SENTINEL);
    ASSERT_TRUE(copyToSurface(bytes, surface.data(), c.pitch, c.width, c.scanlines, 32));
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
  EXPECT_FALSE(copyToSurface(bytes, narrow.data(), 1535, 390, false, 32));
  EXPECT_FALSE(copyToSurface(bytes, narrow.data(), 1535, 774, false, 32));
  for (uint8_t byte : narrow) ASSERT_EQ(byte, SENTINEL);
}

// Widening goes through the fixed palette and narrowing keeps the top bits:
// every byte comes back, and a full-colour picture narrows to the 3:3:2 form.
TEST(FrameBufferConversion, BothWaysInPlace) {
  std::vector<uint8_t> buffer(frameBufferBytes(32));
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) buffer[i] = uint8_t(i * 7 + i / 400);
  std::vector<uint8_t> original(buffer.begin(), buffer.begin() + FRAME_BUFFER_SIZE);
  convertFrameBuffer(buffer.data(), 8, 32);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint8_t red, green, blue;
    paletteColour(original[i], &red, &green, &blue);
    uint32_t pixel;
    std::memcpy(&pixel, &buffer[4 * size_t(i)], 4);
    ASSERT_EQ(pixel, uint32_t(red) << 16 | uint32_t(green) << 8 | blue) << i;
  }
  convertFrameBuffer(buffer.data(), 32, 8);
  ASSERT_TRUE(std::equal(original.begin(), original.end(), buffer.begin()));

  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint32_t pixel = convertColour32(uint16_t(i));
    std::memcpy(&buffer[4 * size_t(i)], &pixel, 4);
  }
  convertFrameBuffer(buffer.data(), 32, 8);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], convertColour(uint16_t(i))) << i;
  convertFrameBuffer(buffer.data(), 8, 8);  // the same depth: nothing to do
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], convertColour(uint16_t(i))) << i;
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

// In full colour the logo shows each of its bytes as the fixed palette does.
TEST(StartupPicture, FullColourShowsThePaletteColours) {
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_32));
  std::vector<uint32_t> frame(FRAME_BUFFER_SIZE, 0x12345678);
  showStartupPicture(reinterpret_cast<uint8_t*>(frame.data()));
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_8));
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint8_t red, green, blue;
    paletteColour(logo[i], &red, &green, &blue);
    ASSERT_EQ(frame[i], uint32_t(red) << 16 | uint32_t(green) << 8 | blue) << i;
  }
  EXPECT_EQ(frame[(40 + 30) * FRAME_BUFFER_WIDTH + 20 + 30], 0x808080u);  // the grey banner
  EXPECT_EQ(frame[0], 0xFFFFFFu);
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
  int32_t surfaceDepth = 8;
  bool rebuildFails = false;
  std::vector<int32_t> rebuilds;  // depths asked of changeDepth
  std::function<void(int pass)> duringPresent;
  std::vector<uint8_t> surface = std::vector<uint8_t>(4 * 776 * 492, SENTINEL);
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
  rig->lastFrame.assign(loopFrame, loopFrame + FRAME_BUFFER_SIZE);
  if (rig->duringPresent) rig->duringPresent(rig->passes);
  return rig->passes >= rig->stopAfter ? 2 : 0;
}
int32_t rigWidth() { return rig->width; }
bool rigScanlines() { return rig->scanlines; }
int32_t rigDepth() { return rig->surfaceDepth; }
int rigChangeDepth(int32_t depth) {
  rig->rebuilds.push_back(depth);
  if (rig->rebuildFails) return 0;
  rig->surfaceDepth = depth;
  rig->lockPitch = depth == 32 ? 1560 : 392;
  return 1;
}
const FrameLoopDisplay RIG_DISPLAY = {rigLock,      rigUnlock, rigPresent,    rigWidth,
                                      rigScanlines, rigDepth,  rigChangeDepth};

// Marks the drawing window's first pixel with the render count, in the
// pixel form of the current depth.
void countRender(uint8_t* frameBuffer) {
  ++rig->renders;
  rig->renderedPasses.push_back(rig->passes + 1);
  if (videoColourDepth() == COLOUR_DEPTH_32)
    reinterpret_cast<uint32_t*>(frameBuffer)[DRAW_WINDOW_OFFSET] = 0xABCD00u + uint32_t(rig->renders);
  else
    frameBuffer[DRAW_WINDOW_OFFSET] = uint8_t(rig->renders);
}
void noExit() {}

class FrameLoop : public testing::Test {
 protected:
  void SetUp() override {
    resetSettings();
    settings.throttle = 0;
    pendingCommand = 0;
    paused = 0;
    swapKeys = 0;
    video.rowScrollEnabled = 0;
    setVideoColourDepth(COLOUR_DEPTH_8);
    headlessClearRecords();
    rig = &state;
    loopFrame = frame.data();
  }
  void TearDown() override {
    gameLoaded = 0;
    gameDriver = GameDriver{};
    rig = nullptr;
    setVideoColourDepth(COLOUR_DEPTH_8);
  }
  // A loaded game whose frames only count renders; the CPU has no program.
  void fakeGame() {
    gameDriver = GameDriver{};
    gameDriver.render = countRender;
    gameDriver.exit = noExit;
    gameLoaded = 1;
  }
  int run(int passes) {
    state.stopAfter = passes;
    return frameLoop(frame.data(), RIG_DISPLAY);
  }
  LoopRig state;
  std::vector<uint8_t> frame = std::vector<uint8_t>(FRAME_BUFFER_SIZE);
};

TEST_F(FrameLoop, FrameSkipZeroRendersEveryFrame) {
  fakeGame();
  EXPECT_EQ(run(5), 1);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FrameLoop, FrameSkipTwoRendersTheFirstThenEveryThird) {
  settings.frameskip = 2;
  fakeGame();
  run(8);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 4, 7}));
}

TEST_F(FrameLoop, FrameSkipIsComparedAsItsLowEightBits) {
  settings.frameskip = 300;  // 44 frames left out after each drawn one
  fakeGame();
  run(91);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 46, 91}));
  EXPECT_EQ(settings.frameskip, 300);
}

TEST_F(FrameLoop, FrameSkipFromTheMenuRendersTheNextFrame) {
  fakeGame();
  state.duringPresent = [](int pass) {
    if (pass == 2) pendingCommand = CMD_FRAMESKIP_0 + 2;  // counter stands at 0
  };
  run(9);
  EXPECT_EQ(settings.frameskip, 2);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST_F(FrameLoop, PauseTwiceStopsAndResumesWithTheLastFrameShown) {
  fakeGame();
  state.duringPresent = [](int pass) {
    if (pass == 2 || pass == 5) pendingCommand = CMD_PAUSE;
  };
  run(7);
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 2, 6, 7}));
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(state.copies, 7);  // the paused frames are still shown
}

// A reset or a load starts afresh, paused or not; a failed load ends the
// pause too.
TEST_F(FrameLoop, AResetOrALoadEndsThePause) {
  TempDir dir;  // the unload writes the EEPROM file
  dir.enter();
  fakeGame();
  std::vector<int32_t> pausedAtPresent;
  state.duringPresent = [&](int pass) {
    pausedAtPresent.push_back(paused);
    if (pass == 1 || pass == 4) pendingCommand = CMD_PAUSE;
    if (pass == 2) pendingCommand = CMD_RESET;
    if (pass == 5) {
      setSelectedDriver("nosuch.drv");
      pendingCommand = CMD_LOAD;
    }
  };
  run(6);
  EXPECT_EQ(pausedAtPresent, (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(state.renderedPasses, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(gameLoaded, 0);
}

TEST_F(FrameLoop, TwoCommandsBeforeAPassLeaveOnlyTheSecond) {
  fakeGame();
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
    if (pass == 2) fakeGame();
  };
  run(3);
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  // Before the game: the picture went out as it is.
  for (int y = 0; y < 232; ++y)
    for (int x = 0; x < 384; ++x)
      ASSERT_EQ(firstShown[y * 392 + x], logo[(24 + y) * 400 + 8 + x]) << y << "," << x;
  // After a render: rows 8-247 were cleared and drawn, rows 248-255 keep the white fill.
  EXPECT_EQ(state.lastFrame[DRAW_WINDOW_OFFSET], 1);
  EXPECT_EQ(state.lastFrame[100 * 400 + 200], 0);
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

// A pixel of frame-buffer row 248, which no render clears, as the 1x surface
// shows it (output row 224), at the surface's depth.
uint32_t shownCorner(const LoopRig& r) {
  if (r.surfaceDepth == 8) return r.surface[224 * 392];
  uint32_t pixel;
  std::memcpy(&pixel, &r.surface[224 * 1560], 4);
  return pixel;
}

// Switching to full colour during a run: at the next pass the picture is
// drawn again in the new form, in a buffer of the loop's own (the caller's
// holds only bytes), the display is rebuilt at 32 bits and the copy goes on;
// switching back returns to the caller's buffer. Nothing is drawn twice
// unless the depth changed.
TEST_F(FrameLoop, SwitchingDepthRedrawsThePictureAndRebuildsTheDisplay) {
  TempDir logs;
  ASSERT_TRUE(messageLogOpen(logs.path() + "/"));
  fakeGame();
  paused = 1;  // no emulation: only the switches draw
  std::vector<uint32_t> shown;
  std::vector<int32_t> depths;
  state.duringPresent = [&](int pass) {
    shown.push_back(shownCorner(state));
    depths.push_back(state.surfaceDepth);
    if (pass == 1) {
      EXPECT_TRUE(setColourDepth(32));
    } else if (pass == 3) {
      EXPECT_TRUE(setColourDepth(8));
    } else if (pass == 4) {
      EXPECT_FALSE(setColourDepth(24));
    }
  };
  uint32_t before = trackedTotal();
  run(5);
  EXPECT_EQ(state.renders, 2);  // once per switch, as the game is paused
  EXPECT_EQ(state.rebuilds, (std::vector<int32_t>{32, 8}));
  EXPECT_EQ(depths, (std::vector<int32_t>{8, 32, 32, 8, 8}));
  // The start-up fill of the rows no render clears, in each form.
  EXPECT_EQ(shown, (std::vector<uint32_t>{0xFF, 0xFFFFFF, 0xFFFFFF, 0xFF, 0xFF}));
  EXPECT_EQ(frame[DRAW_WINDOW_OFFSET], 2);  // the second render went to the caller's buffer
  EXPECT_EQ(trackedTotal(), before);        // the loop's own buffer went back at the end
  messageLogClose();
  EXPECT_NE(readFile(logs.file("bravik.log")).find("Allocating 409600 bytes for Frame buffer...Ok!"),
            std::string::npos);
}

// Rows 248-255 are never rendered: they show the start-up fill converted.
// Drawing window row 16 is the first displayed row.
TEST_F(FrameLoop, FullColourPassesCopyThirtyTwoBitPixels) {
  fakeGame();
  ASSERT_TRUE(setColourDepth(32));
  std::vector<uint32_t> wide(FRAME_BUFFER_SIZE);
  std::vector<uint8_t> firstShown;
  state.duringPresent = [&](int pass) {
    if (pass == 2) firstShown = state.surface;
  };
  frameLoop(reinterpret_cast<uint8_t*>(wide.data()), RIG_DISPLAY);
  EXPECT_EQ(state.rebuilds, std::vector<int32_t>{32});  // the display was set up at 8 bits
  EXPECT_EQ(wide[DRAW_WINDOW_OFFSET], 0xABCD00u + uint32_t(state.renders));
  uint32_t bottom;
  std::memcpy(&bottom, &firstShown[size_t(231) * 1560 + 4 * 100], 4);
  EXPECT_EQ(bottom, 0xFFFFFFu);
  uint32_t drawn;
  std::memcpy(&drawn, &firstShown[size_t(100) * 1560 + 4 * 100], 4);
  EXPECT_EQ(drawn, 0u);  // cleared by the render
}

// A display that cannot rebuild at 32 bits sends the run back to depth 8:
// the picture keeps going out.
TEST_F(FrameLoop, ADisplayThatCannotRebuildKeepsTheOldDepth) {
  state.rebuildFails = true;
  state.duringPresent = [](int pass) {
    if (pass == 1) setColourDepth(32);
  };
  run(4);
  EXPECT_EQ(state.rebuilds, std::vector<int32_t>{32});
  EXPECT_EQ(videoColourDepth(), 8);
  EXPECT_EQ(state.copies, 3);  // the pass in which the depths differed copied nothing
  EXPECT_EQ(shownCorner(state), 0xFFu);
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
