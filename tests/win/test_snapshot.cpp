// F12's snapshots: the displayed picture read back from the back surface as
// the headless runner's PNG would hold it, the next free snaps/SET-NNNN.png,
// never a file written over, and every failure told.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/host_files.h"
#include "control/game.h"
#include "control/picture_png.h"
#include "tests/win/win_fixture.h"
#include "video/frame_buffer.h"
#include "win/snapshot.h"

namespace {

// A frame buffer whose every displayed pixel differs from its neighbours.
std::vector<uint8_t> patternFrame(int32_t depth) {
  std::vector<uint8_t> frame(frameBufferBytes(depth));
  // The cast keeps the low 8 bits, so neighbouring bytes differ by 37 modulo 256, or by 48 where i
  // crosses a multiple of 512: byte 511 is 219 and byte 512 is 11.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + (i >> 9) * 11);
  return frame;
}

// Builds the expected PNG straight from the frame buffer, without the display surface. At depth 32
// the cast comes before DISPLAY_OFFSET is added, so the offset counts pixels rather than bytes.
// The last argument is the full buffer width, as each 384-pixel row is followed by undisplayed
// pixels.
std::vector<uint8_t> headlessPng(const std::vector<uint8_t>& frame, int32_t depth) {
  if (depth == 32)
    return encodeXrgbPng(reinterpret_cast<const uint32_t*>(frame.data()) + DISPLAY_OFFSET, 384, 224,
                         FRAME_BUFFER_WIDTH);
  return encodeRgb332Png(frame.data() + DISPLAY_OFFSET, 384, 224, FRAME_BUFFER_WIDTH);
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class Snapshot : public WinTest {
 protected:
  // The base set-up goes first: it enters the temporary folder and resets the display state that
  // openWindow then builds on.
  void SetUp() override {
    WinTest::SetUp();
    openWindow();
    activate();
  }
  // The frame copied to the back surface as the frame loop copies it.
  static void show(const std::vector<uint8_t>& frame) {
    int32_t pitch = 0;
    uint8_t* surface = displayLock(&pitch);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(copyToSurface(frame.data(), surface, pitch, displayWidth, scanlineMode != 0, displayDepth));
    ASSERT_EQ(displayUnlock(), 1);
  }
  static std::vector<uint8_t> surfacePng() {
    int32_t pitch = 0;
    uint8_t* surface = displayLock(&pitch);
    // The PNG is encoded while the surface is still locked, since the pointer and pitch belong to
    // that lock; the vector holds its own bytes and outlives it.
    std::vector<uint8_t> png = snapshotPng(surface, pitch, displayWidth, displayDepth);
    displayUnlock();
    return png;
  }
};

TEST_F(Snapshot, ThePictureOfEveryWindowModeAndDepthIsTheHeadlessPng) {
  const struct {
    int32_t entry;
    const char* name;
  } modes[] = {{IDM_WINDOW_1X, "1x"}, {IDM_WINDOW_2X, "2x"}, {IDM_WINDOW_2X_SCANLINES, "2x scanlines"}};
  for (int32_t depth : {8, 32}) {
    ASSERT_TRUE(switchColourDepth(depth));
    const std::vector<uint8_t> frame = patternFrame(depth);
    // One expected PNG serves all three window modes, so the snapshot has to undo the doubling and
    // the scanlines and come back to 384 by 224.
    const std::vector<uint8_t> expected = headlessPng(frame, depth);
    // Two empty results would compare equal below, so an encoder that gave nothing must stop the
    // test here.
    ASSERT_FALSE(expected.empty());
    for (const auto& mode : modes) {
      SCOPED_TRACE(testing::Message() << mode.name << " at depth " << depth);
      command(mode.entry);
      // A mode change must keep the depth; otherwise the frame would be copied with the wrong
      // pixel size.
      ASSERT_EQ(displayDepth, depth);
      show(frame);
      EXPECT_EQ(surfacePng(), expected);
    }
  }
}

TEST_F(Snapshot, NumbersFollowTheHighestAndTheFolderIsMade) {
  const std::vector<uint8_t> png = bytesOf("picture");
  SnapshotResult first = writeSnapshot("snaps", "sf2", png);
  ASSERT_TRUE(first.written) << first.error;
  EXPECT_EQ(first.path, "snaps/sf2-0001.png");
  EXPECT_EQ(readFile("snaps/sf2-0001.png"), "picture");

  // Other sets, other names and a gap do not count; the highest does.
  for (const char* name : {"sf2-0007.png", "sf2ce-0042.png", "sf2-12.png", "sf2-0x10.png", "sf2-0099.PNG"})
    writeFile(std::string("snaps/") + name, "old");
  // Only 0001 and 0007 count, giving 0008 rather than the free 0002. The others fail on the set
  // name, the two-digit number, the non-digit x and the upper-case extension.
  SnapshotResult next = writeSnapshot("snaps", "sf2", png);
  ASSERT_TRUE(next.written) << next.error;
  EXPECT_EQ(next.path, "snaps/sf2-0008.png");
  EXPECT_EQ(readFile("snaps/sf2-0007.png"), "old");

  // 9999 is the highest four-digit number, so the next write is refused even though 0002 to 0006
  // are still free.
  writeFile("snaps/sf2-9999.png", "last");
  SnapshotResult full = writeSnapshot("snaps", "sf2", png);
  EXPECT_FALSE(full.written);
  EXPECT_NE(full.error.find("no number is left"), std::string::npos) << full.error;
  EXPECT_EQ(readFile("snaps/sf2-9999.png"), "last");
}

TEST_F(Snapshot, FailuresWriteNothingAndSayWhy) {
  writeFile("snaps", "a file where the folder belongs");
  SnapshotResult notAFolder = writeSnapshot("snaps", "demo", bytesOf("picture"));
  EXPECT_FALSE(notAFolder.written);
  EXPECT_NE(notAFolder.error.find("cannot make the folder snaps"), std::string::npos) << notAFolder.error;
  EXPECT_EQ(readFile("snaps"), "a file where the folder belongs");

  std::filesystem::create_directory("shots");
  // The failure is armed after the folder exists, right before the call, so that it hits the write
  // of the picture itself.
  hostFilesFailNextWrite(ENOSPC);
  SnapshotResult diskFull = writeSnapshot("shots", "demo", bytesOf("picture"));
  EXPECT_FALSE(diskFull.written);
  EXPECT_NE(diskFull.error.find(std::strerror(ENOSPC)), std::string::npos) << diskFull.error;
  EXPECT_TRUE(std::filesystem::is_empty("shots")) << "the partial file goes again";

  // An empty picture is refused too, rather than leaving a file of no bytes.
  EXPECT_FALSE(writeSnapshot("shots", "demo", {}).written);
}

// F12 in the window: with the demo loaded its picture goes to
// snaps/demo-NNNN.png, named in the title and the message log; a full disk
// is told in a message box. Without a game nothing is written.
TEST_F(Snapshot, F12WritesTheShownPictureOfTheLoadedGame) {
  messageLogOpen(std::nullopt);
  headlessPostKeyDown(VK_F12_KEY, false);
  // The posted key has been handled by the time displayPresent returns, so each press is followed
  // by this call before its result is checked.
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_FALSE(fileExists(SNAPSHOT_FOLDER));

  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  // The skip comes after the check without a game, which therefore runs even where the ROM set is
  // missing.
  if (!fileExists(archive)) GTEST_SKIP() << "the demo ROM set is not built";
  std::filesystem::create_directories("drv");
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(archive, "roms/demo.zip");
  // The folders are set directly because this test does not go through runProgram and its
  // bravik.ini; loadGame needs them in place.
  settings.drvdir = "drv/";
  settings.romdir = "roms/";
  ASSERT_EQ(loadGame("demo"), 1);
  ASSERT_STREQ(loadedSetName(), "demo");

  const std::vector<uint8_t> frame = patternFrame(8);
  // The known pattern replaces whatever is on the back surface, so the file can be compared byte
  // for byte with headlessPng.
  show(frame);
  headlessPostKeyDown(VK_F12_KEY, false);
  headlessPostKeyDown(VK_F12_KEY, true);  // held: one picture
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(bytesOf(readFile("snaps/demo-0001.png")), headlessPng(frame, 8));
  EXPECT_FALSE(fileExists("snaps/demo-0002.png"));
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - snaps/demo-0001.png");

  // 0001 is taken, so this attempt aims at 0002 and fails there; the message box must name that
  // path and no such file may remain.
  hostFilesFailNextWrite(ENOSPC);
  headlessPostKeyDown(VK_F12_KEY, false);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_FALSE(fileExists("snaps/demo-0002.png"));
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessMessageBoxes().back().caption, "Error");
  EXPECT_NE(headlessMessageBoxes().back().text.find("The snapshot was not written: cannot write "
                                                    "snaps/demo-0002.png"),
            std::string::npos)
      << headlessMessageBoxes().back().text;
  // The log is closed before it is read back, so that its last lines are in the file.
  unloadGame();
  messageLogClose();
  EXPECT_NE(readFile("bravik.log").find("Snapshot written: snaps/demo-0001.png\r\n"), std::string::npos);
}

}  // namespace
