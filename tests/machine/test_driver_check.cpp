// The driver check: a clean driver (and every shipped one) has no warning;
// each mistake that loads silently gives its warning, and only that one;
// a refused driver is the load's refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "machine/driver_check.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"

namespace {

// A small driver that loads cleanly: every decoder reads loaded bytes, the
// 28 configuration tokens pair up, no region line overlaps another.
const char* const CLEAN = R"([general] GAMENAME Clean DIRECTORY clean
[graphics] gfx 1000 LOADROM g.bin 1000 0
  DECODECHARS 10 0 8 DECODESPRITES 4 0 8 80 DECODESCROLL2 4 0 8 80 DECODESCROLL3 1 0 8 40
ROMSIZE 1000 [program] LOADROM16SWAP p.bin 1000 0
[programRegions] 0 fff MAINROM ff0000 ffffff MAINRAM
[dataReadByteRegions] 0 fff MAINROM ff0000 ffffff MAINRAM 800000 80000f INPUTPORT1 800010 80001f INPUTPORT2
[dataWriteWordRegions] ff0000 ffffff MAINRAM 800100 8001ff VIDEOPORTS
[configuration] a 66 b 0 c 10 d 0 e 4 f 0 g 1 h 68 6a 6c 6e i 0 4 8 0 j 0 k 0
)";

// Changes the first occurrence of from. A piece that is not found fails the test, because the
// unchanged driver would otherwise be checked as if it held the mistake.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
  // cannot be used in a function that returns a string. The test below then keeps replace() from
  // being called with npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class DriverCheck : public testing::Test {
 protected:
  // Both files are exactly as long as their load lines in CLEAN read, so the file-size warnings
  // stay silent until a case changes a line.
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
    writeFile("g.bin", std::string(0x1000, '\x5A'));
    writeFile("p.bin", std::string(0x1000, '\0'));
  }
  void TearDown() override { dir.leave(); }
  // Returns the warnings of a driver that must be accepted; a refusal is reported as a test
  // failure, since it is not a warning. The set name "clean" is what makes the missing-file
  // warning speak of clean.zip.
  static std::vector<std::string> warningsOf(const std::string& text, bool absentFiles = true) {
    DriverFile file;
    file.openText(text);
    std::vector<std::string> warnings;
    Failure f = checkDriver(file, RomSet{std::nullopt, "clean", ""}, warnings, absentFiles);
    EXPECT_FALSE(f) << f.text;
    return warnings;
  }
  TempDir dir;
};

// The table below relies on this: with no warning from CLEAN itself, whatever a case reports comes
// from its one change.
TEST_F(DriverCheck, ACleanDriverHasNoWarning) { EXPECT_EQ(warningsOf(CLEAN), std::vector<std::string>{}); }

// Each mistake, its one warning (a part of its text).
TEST_F(DriverCheck, EachMistakeGivesItsWarning) {
  // Some rows change two places so that a single mistake remains. For the sprites at f80, gfx
  // grows to 2000 to keep the bytes inside the image: tile 0 starts at f80, its other half lies 80
  // further at 1000, just past the loaded bytes, so all 4 tiles count. The short ROM file likewise
  // needs ROMSIZE 2000 for its longer line. An overlap runs from the later start to the earlier
  // end: 800000-80000F and 800008-80001F share 800008-80000F.
  struct Case {
    const char* what;
    std::string driver;
    const char* warning;
  } cases[] = {
      {"a value missing in [configuration]", replaced(CLEAN, "h 68 6a 6c 6e", "h 68 6a 6c"),
       "[configuration]: 'i' stands where value 4 of 'h' belongs: the section has fewer values than its keys "
       "name"},
      {"[configuration] shorter than 28 tokens", replaced(CLEAN, " j 0 k 0", ""),
       "[configuration] holds 24 tokens before the next section, fewer than the 28"},
      {"a word after the 28 tokens", std::string(CLEAN) + " CPSB 11 PALETTECTRL 70",
       "[configuration]: 'PALETTECTRL' after the 28 tokens is no key (CPUCLOCK, CPSB, LAYERCONTROL, "
       "PALETTECONTROL): it and the 1 tokens after it are skipped"},
      {"tiles in bytes no line loads",
       replaced(replaced(CLEAN, "gfx 1000", "gfx 2000"), "DECODESPRITES 4 0 8 80",
                "DECODESPRITES 4 f80 8 80"),
       "DECODESPRITES 4 f80 8 80: 4 of its 4 tiles (from tile 0 on) read graphics-image bytes that no load "
       "line "
       "fills"},
      {"two decoders taking the half area for opposite sides",
       replaced(CLEAN, "DECODESCROLL2 4 0 8 80", "DECODESCROLL2X 4 100 8 80"),
       "'DECODESPRITES' and 'DECODESCROLL2X' decode the same ROMs (the load line of g.bin) with the same "
       "plane "
       "and half offsets, but the first takes the half area for the left eight pixels"},
      {"two region lines overlapping",
       replaced(CLEAN, "800010 80001f INPUTPORT2", "800008 80001f INPUTPORT2"),
       "[dataReadByteRegions] 800000 80000F INPUTPORT1 and 800008 80001F INPUTPORT2 overlap at "
       "800008-80000F"},
      {"a load keyword no one knows", replaced(CLEAN, "LOADROM g.bin", "LOADROMX g.bin"),
       "[graphics]: 'LOADROMX' is no load keyword"},
      {"a decode keyword no one knows", replaced(CLEAN, "DECODESCROLL3 1", "DECODESCROL3 1"),
       "'DECODESCROL3' is no scroll-3 decode keyword: it is read as DECODESCROLL3X"},
      {"LOADROM in [program]", replaced(CLEAN, "LOADROM16SWAP p.bin 1000 0", "LOADROM p.bin 1000 0"),
       "[program]: 'LOADROM' is no [program] keyword (LOADROMEVENODD, LOADROM16SWAP): it and the 3 tokens "
       "after "
       "it are skipped"},
      {"a region a write section does not take",
       replaced(CLEAN, "[dataWriteWordRegions]", "[dataWriteWordRegions] 800000 80000f INPUTPORT1"),
       "[dataWriteWordRegions] 800000 80000f INPUTPORT1: 'INPUTPORT1' is a region this section does not "
       "take"},
      {"a region name no one knows",
       replaced(CLEAN, "ff0000 ffffff MAINRAM 800000 80000f INPUTPORT1",
                "ff0000 ffffff WORKRAM 800000 80000f INPUTPORT1"),
       "'WORKRAM' is no region name: the line maps nothing"},
      {"GFXRAM without palette control",
       replaced(CLEAN, "[dataWriteWordRegions]", "[dataWriteWordRegions] 900000 92ffff GFXRAM"),
       "GFXRAM is mapped but [configuration] names no palette-control register"},
      {"a ROM file longer than its line",
       replaced(CLEAN, "LOADROM16SWAP p.bin 1000 0", "LOADROM16SWAP p.bin 800 0"),
       "ROM file p.bin is 1000 bytes and its load line reads 800: the rest is not loaded"},
      {"a ROM file shorter than its line",
       replaced(replaced(CLEAN, "ROMSIZE 1000", "ROMSIZE 2000"), "p.bin 1000 0", "p.bin 2000 0"),
       "ROM file p.bin is 1000 bytes, shorter than the 2000 its load line reads: the load fails (Bad size)"},
      {"a ROM file found nowhere", replaced(CLEAN, "p.bin 1000 0", "q.bin 1000 0"),
       "ROM file q.bin is neither a file in the current folder nor a member of clean.zip: the load fails"},
      {"[general] keys out of place",
       replaced(CLEAN, "GAMENAME Clean DIRECTORY clean", "DIRECTORY clean GAMENAME Clean"),
       "[general] does not begin with GAMENAME, the name, DIRECTORY and the set"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings = warningsOf(c.driver);
    // Exactly one warning: a second would mean that the mistake also trips another check. ASSERT
    // is needed because the next line reads warnings[0], and the message guards the same access
    // for an empty list. A failure here ends the loop, so later rows are not tried.
    ASSERT_EQ(warnings.size(), 1u) << c.what << ": " << (warnings.empty() ? "none" : warnings[0]);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << c.what << ": " << warnings[0];
  }
}

// The game list names missing and short files on its own: without
// absentFiles the check leaves them out (a longer file is still named).
TEST_F(DriverCheck, AbsentFilesAreLeftToTheGameList) {
  std::string text = replaced(CLEAN, "p.bin 1000 0", "q.bin 1000 0");
  EXPECT_TRUE(warningsOf(text, false).empty());
  // p.bin holds 1000 hex bytes and the line reads 800, so the file is too long rather than absent,
  // and its warning stays.
  EXPECT_EQ(warningsOf(replaced(CLEAN, "p.bin 1000 0", "p.bin 800 0"), false).size(), 1u);
}

TEST_F(DriverCheck, ARefusedDriverIsTheLoadsRefusal) {
  DriverFile file;
  // The line asks for 2000 hex bytes from offset 0 while the image has 1000.
  file.openText(replaced(CLEAN, "LOADROM g.bin 1000 0", "LOADROM g.bin 2000 0"));
  // Starts with an entry so that the last check proves checkDriver empties the caller's list even
  // when it refuses the driver.
  std::vector<std::string> warnings{"left over"};
  Failure f = checkDriver(file, RomSet{}, warnings);
  EXPECT_EQ(f.cause, FailureCause::DriverRefused);
  EXPECT_EQ(f.text, "This [graphics] line reaches past the graphics image:\nLOADROM g.bin 2000 0");
  EXPECT_TRUE(warnings.empty());
}

// The shipped drivers are clean (their ROM files aside).
TEST_F(DriverCheck, TheShippedDriversHaveNoWarning) {
  for (const char* name : {"demo.drv", "sf2.drv", "sf2ud.drv"}) {
    DriverFile file;
    // The path starts from BRAVIK_SOURCE_DIR because the current folder is the fixture's temporary
    // one. ASSERT stops here if a driver cannot be opened, before an empty result could pass for a
    // clean one.
    ASSERT_TRUE(file.open((std::string(BRAVIK_SOURCE_DIR) + "/drv/" + name).c_str())) << name;
    std::vector<std::string> warnings;
    ASSERT_FALSE(checkDriver(file, RomSet{}, warnings, false)) << name;
    EXPECT_EQ(warnings, std::vector<std::string>{}) << name;
  }
}

// A driver of thousands of mistakes gives a bounded list, quickly.
TEST_F(DriverCheck, ManyMistakesGiveABoundedList) {
  std::string text = CLEAN;
  std::string lines;
  // Each round adds an unknown name and a MAINRAM range equal to that of every other round. The
  // 20000 equal ranges alone form 199,990,000 overlapping pairs, so listing each pair is out of
  // the question. The 40000 lines stay below the number at which a region section is refused, so
  // the driver still reaches the warnings.
  for (int i = 0; i < 20000; ++i) lines += " 800000 8000ff MAINRAM 800000 80000f NOTHING";
  text = replaced(text, "[dataWriteWordRegions]", "[dataWriteWordRegions]" + lines);
  // The list stops at 100 entries however many mistakes follow.
  EXPECT_EQ(warningsOf(text).size(), 100u);
}

}  // namespace
