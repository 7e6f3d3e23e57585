// F12's snapshots: the displayed picture as the headless runner's PNG holds
// it, the next free snaps/SET-NNNN.png, never a file written over, and every
// failure told.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/host_files.h"
#include "desktop/snapshot.h"
#include "tests/desktop/desktop_fixture.h"
#include "video/colour.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
// An RGB PNG read back with libpng; empty when the file is not one.
Rgb readPng(const std::string& path) {
  Rgb picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return Rgb{};
  picture.width = int(image.width);
  picture.height = int(image.height);
  return picture;
}

// The picture's pixels that the PNG does not hold as the headless runner's
// PNG holds them: the colours of the R3:G3:B2 bytes at depth 8, the XRGB8888
// colours at 32.
int mismatches(const Rgb& png, const EngineFrame& frame) {
  int wrong = 0;
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 384; ++x) {
      const uint8_t* row = frame.pixels + size_t(y) * frame.pitch;
      uint8_t want[3];
      if (frame.depth == 32) {
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        want[0] = uint8_t(pixel >> 16), want[1] = uint8_t(pixel >> 8), want[2] = uint8_t(pixel);
      } else {
        const uint32_t colour = xrgbOf332(row[x]);
        want[0] = uint8_t(colour >> 16), want[1] = uint8_t(colour >> 8), want[2] = uint8_t(colour);
      }
      wrong += !std::equal(want, want + 3, &png.pixels[(size_t(y) * 384 + x) * 3]);
    }
  return wrong;
}

class Snapshot : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    openWindow();
    activate();
  }
};

TEST_F(Snapshot, NumbersFollowTheHighestAndTheFolderIsMade) {
  const std::vector<uint8_t> png = bytesOf("picture");
  SnapshotResult first = writeSnapshot("snaps", "sf2", png);
  ASSERT_TRUE(first.written) << first.error;
  EXPECT_EQ(first.path, "snaps/sf2-0001.png");
  EXPECT_EQ(readFile("snaps/sf2-0001.png"), "picture");

  // Other sets, other names and a gap do not count; the highest does.
  for (const char* name : {"sf2-0007.png", "sf2ce-0042.png", "sf2-12.png", "sf2-0x10.png", "sf2-0099.PNG"})
    writeFile(std::string("snaps/") + name, "old");
  SnapshotResult next = writeSnapshot("snaps", "sf2", png);
  ASSERT_TRUE(next.written) << next.error;
  EXPECT_EQ(next.path, "snaps/sf2-0008.png");
  EXPECT_EQ(readFile("snaps/sf2-0007.png"), "old");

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
  hostFilesFailNextWrite(ENOSPC);
  SnapshotResult diskFull = writeSnapshot("shots", "demo", bytesOf("picture"));
  EXPECT_FALSE(diskFull.written);
  EXPECT_NE(diskFull.error.find(std::strerror(ENOSPC)), std::string::npos) << diskFull.error;
  EXPECT_TRUE(std::filesystem::is_empty("shots")) << "the partial file goes again";

  EXPECT_FALSE(writeSnapshot("shots", "demo", {}).written);
}

// F12 in the window: with the demo loaded the picture it shows goes to
// snaps/demo-NNNN.png at either depth, named in the title and the message
// log; a full disk is told in a message box. Without a game nothing is
// written.
TEST_F(Snapshot, F12WritesTheShownPictureOfTheLoadedGame) {
  writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\n");
  ASSERT_TRUE(engineStart());
  press(KEY_F12);
  EXPECT_FALSE(fileExists(SNAPSHOT_FOLDER));

  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  if (!fileExists(archive)) {
    engineStop();
    GTEST_SKIP() << "the demo ROM set is not built";
  }
  std::filesystem::create_directories("drv");
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(archive, "roms/demo.zip");
  ASSERT_FALSE(engineLoadGame("demo").failure);
  ASSERT_STREQ(engineGameSetName(), "demo");
  engineBeginFrames();
  for (int depth : {8, 32}) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(engineSetColourDepth(depth));
    for (int frame = 0; frame < 30; ++frame) engineRunFrame(EngineInput{});
    const std::string path = depth == 8 ? "snaps/demo-0001.png" : "snaps/demo-0002.png";
    headlessPostKey(KEY_F12);
    headlessPostKey(KEY_F12, true, true);  // held: one picture
    headlessPostKey(KEY_F12, false);
    pumpEvents(state);
    const Rgb png = readPng(path);
    ASSERT_EQ(png.width, 384);
    ASSERT_EQ(png.height, 224);
    EXPECT_EQ(mismatches(png, engineFrame()), 0);
    EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - " + path);
  }
  EXPECT_FALSE(fileExists("snaps/demo-0003.png"));

  hostFilesFailNextWrite(ENOSPC);
  press(KEY_F12);
  EXPECT_FALSE(fileExists("snaps/demo-0003.png"));
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessMessageBoxes().back().caption, "Error");
  EXPECT_NE(headlessMessageBoxes().back().text.find("The snapshot was not written: cannot write "
                                                    "snaps/demo-0003.png"),
            std::string::npos)
      << headlessMessageBoxes().back().text;
  engineShowMessages(engineUnloadGame());
  engineStop();
  EXPECT_NE(readFile("bravik.log").find("Snapshot written: snaps/demo-0001.png\r\n"), std::string::npos);
}

}  // namespace
