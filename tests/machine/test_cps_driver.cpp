/*
 * Loads small composed drivers through cpsInit and checks what the load leaves behind:
 * configuration, decoded sets, log lines, swap files and tracked memory. A case builds its text
 * with driver(), passes it to init() and then reads globals such as videoConfig, gameGraphics and
 * board, or the returned Failure, which tests true when the load failed. Those globals outlive a
 * load, so cases either call cpsExit between two loads or load over a running game on purpose.
 * TearDown unloads while the log is still open and the temporary folder is still current.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/cps_driver.h"
#include "machine/rom_loader.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"

namespace {

// The image and the program ROM are both 1000 hex (4096) bytes, the size of the files SetUp
// writes. graphicsHead lands between the gfx size and the load line, regions between [program] and
// [configuration]. Cases patch the result by searching for exact pieces such as "gfx 1000" or "c
// 10", so rewording this text breaks them.
std::string driver(const std::string& graphicsHead, const std::string& regions,
                   const std::string& scroll2 = "DECODESCROLL2 4 0 8 80") {
  return "[graphics] gfx 1000 " + graphicsHead +
         " LOADROM g.bin 1000 0 DECODECHARS 10 0 8 DECODESPRITES 4 0 8 80 " + scroll2 +
         " DECODESCROLL3 1 0 8 40 ROMSIZE 1000 [program] LOADROM16SWAP p.bin 1000 0 " + regions +
         " [configuration] a 0 b 0 c 10 d 0 e 4 f 0 g 1 h 0 0 0 0 i 0 8 10 0 j 0 k 0";
}

class CpsDriver : public testing::Test {
 protected:
  // The folder is entered first because the ROM files are written by relative name.
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
    messageLogOpen(std::nullopt);
    std::string gfx(0x1000, '\0');
    // i * 37 alone would repeat every 256 bytes; the i >> 5 term adds 8 per 256 bytes, so no such
    // repeat fits in the file. Byte 32 is 1184 + 1 = 1185, cut to A1 hex. A set that comes back
    // zeroed or displaced therefore compares unequal.
    for (size_t i = 0; i < gfx.size(); ++i) gfx[i] = char(i * 37 + (i >> 5));
    writeFile("g.bin", gfx);
    writeFile("p.bin", std::string(0x1000, '\0'));
  }
  void TearDown() override {
    cpsExit();
    messageLogClose();
    resetSettings();
    dir.leave();
  }
  // Loads without a ROM set, from the files in the current folder. The captured output is dropped,
  // but the capture must be ended, since googletest allows one stdout capture at a time.
  static Failure init(const std::string& text) {
    DriverFile file;
    file.openText(text);
    testing::internal::CaptureStdout();
    Failure result = cpsInit(file, RomSet{});
    testing::internal::GetCapturedStdout();
    return result;
  }
  TempDir dir;
};

TEST_F(CpsDriver, InitClearsTheFlagsThePreviousGameSet) {
  ASSERT_FALSE(
      init(driver("USEALTERNATEPIXELFORMAT", "[dataReadByteRegions] 660000 6607ff ROWSCROLLRAM [x]")));
  EXPECT_TRUE(alternatePixelFormat);
  EXPECT_EQ(video.rowScrollDeclared, 1);
  cpsExit();
  // This driver maps ROWSCROLLRAM in a write section, which does not declare row scroll, so a 1
  // left afterwards could come just from the first game.
  ASSERT_FALSE(init(driver("", "[dataWriteByteRegions] 660000 6607ff ROWSCROLLRAM [x]")));
  EXPECT_FALSE(alternatePixelFormat);
  EXPECT_EQ(video.rowScrollDeclared, 0);
}

std::string logText(const TempDir& dir) {
  messageLogFlush();
  return readFile(dir.file("bravik.log"));
}

bool logHas(const TempDir& dir, const std::string& text) {
  return logText(dir).find(text) != std::string::npos;
}

// The sets come back from their swap files as they were decoded, each read
// back whole at its exact size, and the files are gone after the load.
TEST_F(CpsDriver, SwapFilesCarryTheSetsAndAreRemovedAfterTheLoad) {
  ASSERT_FALSE(init(driver("", "")));
  // 16 characters of 64 bytes each; this load without swap supplies the reference for the one with
  // swap.
  std::string scroll1(reinterpret_cast<char*>(gameGraphics.scroll1.pixels), 16 * 64);
  std::string scroll3(reinterpret_cast<char*>(gameGraphics.scroll3.pixels), 1024);
  cpsExit();
  settings.useSwap = 1;
  ASSERT_FALSE(init(driver("", "")));
  ASSERT_NE(gameGraphics.scroll1.pixels, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(gameGraphics.scroll1.pixels), 16 * 64), scroll1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(gameGraphics.scroll3.pixels), 1024), scroll3);
  // 16 characters, 4 sprites, 4 scroll-2 tiles and one scroll-3 tile: 1024 bytes each.
  std::string log = logText(dir);
  size_t reads = 0;
  // The log covers both loads, so a total of four also shows that the load without swap wrote no
  // such line.
  for (size_t at = log.find("Allocating 1024 bytes for Swap...Ok!"); at != std::string::npos;
       at = log.find("Allocating 1024 bytes for Swap...Ok!", at + 1))
    ++reads;
  EXPECT_EQ(reads, 4u);
  for (const char* name : {"scroll1.tmp", "sprites.tmp", "scroll2.tmp", "scroll3.tmp"})
    EXPECT_FALSE(fileExists(name)) << name;
}

TEST_F(CpsDriver, PlanarScroll2WithSwapKeepsOnlyTheCountedTiles) {
  // The count is hex: 64 asks for the 100 tiles expected below, and 100 * 256 gives the 25600
  // bytes in the log.
  std::string planar = "PLANAR 64 0 0 0 0 0 0";
  std::string text = driver("", "", planar);
  text.replace(text.find("gfx 1000"), 8, "gfx 220000");
  settings.useSwap = 1;
  ASSERT_FALSE(init(text));
  EXPECT_TRUE(logHas(dir, "Allocating 25600 bytes for Swap...Ok!"));  // 100 tiles of 256 bytes
  EXPECT_EQ(gameGraphics.scroll2.count, 100u);
  EXPECT_EQ(gameGraphics.scroll2ClassCount, 100u);
  EXPECT_FALSE(fileExists("scroll2.tmp"));
}

TEST_F(CpsDriver, ConfigurationIsReadByPositionAndCutToWhatWasDecoded) {
  std::string text = driver("", "");
  // The key names differ from those in driver() and the values still arrive, because a token's
  // place decides its meaning. Values are hex and the offsets are cut to an even byte: 1ff becomes
  // FE and 16c becomes 6C. The scroll-1 count 4000 is cut to the 10 hex characters decoded.
  text.replace(text.find("[configuration]"), std::string::npos,
               "[configuration] lc 1ff s1b 20 s1c 4000 s2b 30 s2c 2 s3b 40 s3c zz pm 6a 16c 6e 70 "
               "masks 1 2 4 8 x 5 fs 3");
  // "zz" has no digits, so this value must survive the load; it also equals the one scroll-3 tile
  // decoded, so the cut leaves it alone.
  videoConfig.scroll3TileCount = 1;
  ASSERT_FALSE(init(text));
  EXPECT_EQ(videoConfig.layerControlOffset, 0xFEu);  // the whole word stays in the register file
  EXPECT_EQ(videoConfig.scroll1BaseCode, 0x20u);
  EXPECT_EQ(videoConfig.scroll1TileCount, 0x10u);  // 16 characters were decoded
  EXPECT_EQ(videoConfig.scroll2BaseCode, 0x30u);
  EXPECT_EQ(videoConfig.scroll2TileCount, 2u);
  EXPECT_EQ(videoConfig.scroll3BaseCode, 0x40u);
  EXPECT_EQ(videoConfig.scroll3TileCount, 1u);  // no digits: kept
  EXPECT_EQ(videoConfig.priorityMaskOffsets[0], 0x6Au);
  EXPECT_EQ(videoConfig.priorityMaskOffsets[1], 0x6Cu);
  EXPECT_EQ(videoConfig.priorityMaskOffsets[3], 0x70u);
  EXPECT_EQ(videoConfig.scroll2EnableMask, 2u);
  EXPECT_EQ(videoConfig.scroll3EnableMask, 4u);
  EXPECT_EQ(videoConfig.forceScroll2, 3u);
}

// The keys after the 28 positional tokens: CPSB gives a chip's layer- and
// palette-control offsets, LAYERCONTROL and PALETTECONTROL win over it, and
// a driver without either has no palette-control register.
TEST_F(CpsDriver, ConfigurationKeysSetTheControlRegisters) {
  // Each row's keys follow the 28 tokens. The positional layer-control value is 0, so 0x00 means
  // that no key changed it. LAYERCONTROL wins even when it stands before CPSB.
  struct Case {
    const char* keys;
    uint32_t layerControl;
    uint32_t paletteControl;
  } cases[] = {
      {"", 0x00, NO_PALETTE_CONTROL},
      {"CPSB 11", 0x66, 0x70},
      {"cpsb 05", 0x68, 0x72},
      {"CPSB 5 CPUCLOCK 12000000", 0x68, 0x72},
      {"CPSB 01", 0x66, 0x70},
      {"CPSB 15", 0x42, 0x4C},
      {"CPSB 18", 0x5C, 0x52},
      {"CPSB 21", 0x66, 0x70},
      {"LAYERCONTROL 6a CPSB 11", 0x6A, 0x70},
      {"CPSB 11 PALETTECONTROL 0x7c", 0x66, 0x7C},
      {"PALETTECONTROL 72 NOTES 5", 0x00, 0x72},
      {"CPSB 02 CPSB 13", 0x62, 0x6C},  // the last one stands
  };
  for (const Case& c : cases) {
    std::string text = driver("", "") + " " + c.keys;
    ASSERT_FALSE(init(text)) << c.keys;
    EXPECT_EQ(videoConfig.layerControlOffset, c.layerControl) << c.keys;
    EXPECT_EQ(videoConfig.paletteControlOffset, c.paletteControl) << c.keys;
    cpsExit();
  }
  const char* refused[][2] = {
      {"CPSB 06", "This CPSB line names no CPS-B version of the table (01-05, 11-18, 21):\nCPSB 06"},
      {"CPSB 011", "This CPSB line names no CPS-B version of the table (01-05, 11-18, 21):\nCPSB 011"},
      {"CPSB B11", "This CPSB line names no CPS-B version of the table (01-05, 11-18, 21):\nCPSB B11"},
      {"CPSB", "This CPSB line names no CPS-B version of the table (01-05, 11-18, 21):\nCPSB"},
      {"PALETTECONTROL ff",
       "This PALETTECONTROL line is not a register offset of 0 to FE in hex:\nPALETTECONTROL ff"},
      {"LAYERCONTROL x",
       "This LAYERCONTROL line is not a register offset of 0 to FE in hex:\nLAYERCONTROL x"},
  };
  // The refusal repeats the offending line. 05 and 5 name the same version, yet 011 is refused,
  // and a CPSB without a value is refused too.
  for (const auto& r : refused) {
    Failure f = init(driver("", "") + " " + r[0]);
    EXPECT_EQ(f.cause, FailureCause::DriverRefused) << r[0];
    EXPECT_EQ(f.text, r[1]);
  }
}

TEST_F(CpsDriver, TileCountZeroStaysZeroAndPriorityMasksHaveNoPreset) {
  std::string text = driver("", "[dataWriteWordRegions] 800100 8001ff VIDEOPORTS [x]");
  // An explicit zero must not be mistaken for a missing count and replaced by the 16 characters
  // decoded.
  text.replace(text.find("c 10"), 4, "c 0");
  ASSERT_FALSE(init(text));
  EXPECT_EQ(videoConfig.scroll1TileCount, 0u);
  for (uint32_t i = 0; i < VIDEO_REGISTERS_SIZE; ++i) ASSERT_EQ(board.videoRegisters[i], 0) << i;
}

TEST_F(CpsDriver, RefusedDriverLoadsNothing) {
  uint32_t before = trackedTotal();
  std::string text = driver("", "");
  // 1000 bytes from offset 2 end at 1002 hex, two past ROMSIZE.
  text.replace(text.find("LOADROM16SWAP p.bin 1000 0"), 26, "LOADROM16SWAP p.bin 1000 2");
  Failure f = init(text);
  EXPECT_EQ(f.cause, FailureCause::DriverRefused);
  EXPECT_EQ(f.caption, "Erreur");
  EXPECT_EQ(f.text, "This [program] line reaches past the program ROM:\nLOADROM16SWAP p.bin 1000 2");
  EXPECT_EQ(trackedTotal(), before);
  // cpsInit hands the refusal back to its caller without showing a message box.
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

TEST_F(CpsDriver, ResetFollowsTheCpu) {
  ASSERT_FALSE(init(driver("", "[programRegions] 0 fff MAINROM [x]")));
  EXPECT_EQ(cpsReset(), 1);
  // The 68000 fetches its stack pointer and start address from address 0. This driver maps nothing
  // there, so the reset fails, while the first one found its zero-filled ROM.
  ASSERT_FALSE(init(driver("", "[programRegions] 1000 1fff MAINRAM [x]")));
  EXPECT_EQ(cpsReset(), 0);
}

// Whatever block of the build cannot be had, the build fails with "Not
// enough memory" and leaves no machine: neither the failed game's blocks nor
// the previous game's.
TEST_F(CpsDriver, ExhaustedMemoryAnywhereLeavesNoMachine) {
  const std::string text = driver("", "[programRegions] 0 fff MAINROM [x]");
  // Taken before any load, so blocks of a replaced game that stay behind would show as a
  // difference too.
  uint32_t baseline = trackedTotal(), blocks = trackedCount();
  messageLogFlush();
  size_t logStart = logText(dir).size();
  ASSERT_FALSE(init(text));
  std::string buildLog = logText(dir).substr(logStart);
  // A successful load is used to count the requests: each "Allocating" line in its part of the log
  // stands for one block.
  uint32_t requests = 0;
  for (size_t at = buildLog.find("Allocating"); at != std::string::npos;
       at = buildLog.find("Allocating", at + 1))
    ++requests;
  ASSERT_GE(requests, 9u);  // image, four sets, three class arrays, program ROM
  for (uint32_t k = 0; k < requests; ++k) {
    SCOPED_TRACE(k);
    ASSERT_FALSE(init(text));  // a running game to replace
    // Lets k blocks through and fails the next: k = 0 fails the first request, k = requests - 1
    // the last.
    trackedFailBlockAfter(k);
    Failure f = init(text);
    EXPECT_EQ(f.cause, FailureCause::NoMemory);
    EXPECT_NE(f.text.find("Not enough memory"), std::string::npos) << f.text;
    EXPECT_EQ(trackedTotal(), baseline);
    EXPECT_EQ(trackedCount(), blocks);
    EXPECT_EQ(programRom(), nullptr);
    EXPECT_EQ(board.mainRam, nullptr);
    EXPECT_EQ(gameGraphics.scroll1.pixels, nullptr);
    EXPECT_EQ(gameGraphics.scroll3Classes, nullptr);
    EXPECT_NE(cpuReset(), 0);
  }
  // With every counted request granted the load succeeds, which confirms that the loop above
  // reached the last block and no request went uncounted.
  trackedFailBlockAfter(requests);
  EXPECT_FALSE(init(text));
  EXPECT_EQ(cpsReset(), 1);
}

// A swap file that cannot be made fails the load with its message; no swap
// file and no decoded set is left.
TEST_F(CpsDriver, SwapFileThatCannotBeMadeFailsTheLoad) {
  settings.useSwap = 1;
  // A folder holding the name makes opening the swap file fail.
  std::filesystem::create_directory("sprites.tmp");
  uint32_t baseline = trackedTotal();
  Failure f = init(driver("", ""));
  EXPECT_EQ(f.cause, FailureCause::FileError);
  EXPECT_EQ(f.console, "Cannot open 'sprites.tmp'\n");
  EXPECT_EQ(trackedTotal(), baseline);
  EXPECT_FALSE(fileExists("scroll1.tmp"));
  EXPECT_EQ(gameGraphics.scroll1.pixels, nullptr);
}

}  // namespace
