// The driver's [sound] section, the sound ROMs it loads and the two latches
// it puts first in the 68000's write tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "video/video.h"

namespace {

// Each test runs in its own temporary folder with default settings, because the code under test
// keeps its state in globals: the settings, the message records, the region tables and the sound
// board. A Failure tests as true when something went wrong, so ASSERT_FALSE around a call here
// means that the call must succeed.
class SoundSection : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
    messageLogOpen(std::nullopt);
    // A program of 0x1000 bytes without load lines needs no ROM file, so the program loads in an
    // empty folder and the memory map can be built on it afterwards.
    ProgramPlan program;
    program.romSize = 0x1000;
    testing::internal::CaptureStdout();
    ASSERT_FALSE(loadProgram(program, RomSet{}));
    testing::internal::GetCapturedStdout();
  }
  // The sound board outlives the test body, so it is dropped here; otherwise the next test would
  // find it through gameSoundBoard().
  void TearDown() override {
    dropSound();
    messageLogClose();
    dir.leave();
  }
  static Failure read(const std::string& text, SoundPlan& plan) {
    DriverFile file;
    file.openText(text);
    return readSoundSection(file, plan);
  }
  // Parses the region sections and then replaces the global tables with them; latches tells the
  // parser that the driver has a sound board. The function returns void because ASSERT_FALSE
  // leaves with a bare return, which ends only this helper and not the test that called it.
  static void build(const std::string& regions, bool latches) {
    DriverFile file;
    file.openText(regions);
    RegionPlan plan;
    ASSERT_FALSE(readRegionSections(file, plan, latches));
    ASSERT_FALSE(buildMemoryMap(plan));
  }
  // Scans from the front and returns the first entry that holds the address, both ends included,
  // so where ranges overlap the earlier entry wins. The result is null when no entry covers the
  // address.
  static const DataRegion* lookUp(DataTable table, uint32_t address) {
    for (const DataRegion& r : dataTable(table)) {
      if (r.firstAddress <= address && address <= r.lastAddress) return &r;
    }
    return nullptr;
  }
  TempDir dir;
};

TEST_F(SoundSection, ReadsItsBuffersAndLoadLinesUpToTheNextSection) {
  SoundPlan plan;
  // Section names and keywords match in either case, and numbers are hexadecimal with or without
  // 0x. A load line goes to the buffer opened last, so one file lands in the program and two in
  // the samples. The pair puts twice 0x10000 bytes at 0x20000 and so ends exactly at 0x40000, the
  // size of the buffer.
  ASSERT_FALSE(
      read("[program] LOADROM16SWAP p 10 0\n"
           "[Sound]\nz80rom 10000\nLOADROM sf2_9.12a 10000 0\n"
           "SAMPLEROM 0x40000\nLOADROM sf2_18.11c 20000 0\nLOADROMEVENODD a b 10000 20000\n"
           "[programRegions] 0 ffff MAINROM\n",
           plan));
  EXPECT_TRUE(plan.present);
  EXPECT_EQ(plan.programSize, 0x10000u);
  EXPECT_EQ(plan.sampleSize, 0x40000u);
  ASSERT_EQ(plan.programLoads.size(), 1u);
  EXPECT_EQ(plan.programLoads[0].file1, "sf2_9.12a");
  ASSERT_EQ(plan.sampleLoads.size(), 2u);
  EXPECT_TRUE(plan.sampleLoads[1].pair);
  EXPECT_EQ(plan.sampleLoads[1].file2, "b");
  EXPECT_EQ(plan.sampleLoads[1].offset, 0x20000u);
  EXPECT_TRUE(headlessMessageBoxes().empty());

  // A driver without the section is no error: the read succeeds and present stays false.
  SoundPlan none;
  ASSERT_FALSE(read("[program] LOADROM16SWAP p 10 0 [programRegions]", none));
  EXPECT_FALSE(none.present);
  // The section may end the file; the sample ROM is optional.
  SoundPlan last;
  ASSERT_FALSE(read("[sound] Z80ROM 8000 LOADROM16SWAP z.bin 8000 0", last));
  EXPECT_EQ(last.sampleSize, 0u);
  EXPECT_EQ(last.programLoads.size(), 1u);
}

// One board to a driver: a second section, right after the first or further
// on, is refused with its line and the line's number.
TEST_F(SoundSection, ASecondSectionIsRefusedWithItsLine) {
  const std::string first = "[sound] Z80ROM 8000 LOADROM z 8000 0\n";
  struct Case {
    std::string driver;
    const char* message;
  } cases[] = {
      {first + "[sound] Z80ROM 4000\n",
       "This driver has a second [sound] section, at line 2; a driver has one:\n[sound] Z80ROM 4000"},
      {first + "[programRegions] 0 ffff MAINROM\r\n# [sound] in a comment #\n\n  [SOUND] SAMPLEROM 100\r\n",
       "This driver has a second [sound] section, at line 5; a driver has one:\n  [SOUND] SAMPLEROM 100"},
  };
  for (const Case& c : cases) {
    SoundPlan plan;
    Failure refused = read(c.driver, plan);
    EXPECT_EQ(refused.cause, FailureCause::DriverRefused) << c.driver;
    EXPECT_EQ(refused.text, c.message);
  }
  SoundPlan plan;
  // A heading inside a comment does not count, and the closing # ends that comment, so [soundx] is
  // read as a heading, though of another name.
  EXPECT_FALSE(read(first + "[programRegions] 0 ffff MAINROM # [sound] # [soundx]\n", plan));
}

TEST_F(SoundSection, BadSectionsAreRefusedWithTheirLine) {
  struct Case {
    const char* section;
    const char* message;
  };
  // The message quotes the line from its keyword on, even where the whole section shares one line
  // of text. The limits are tried one step too far: 8000 bytes at offset 1, or a pair of 81 each,
  // which makes 102 against a buffer of 100. The size ffffffff at offset 2 would wrap to 1 in 32
  // bits and seem to fit. A missing offset makes the parser take [x] for the number, so [x]
  // appears in the quote.
  const Case cases[] = {
      {"[sound] SAMPLEROM 100 LOADROM s 100 0 [x]", "This [sound] section has no Z80ROM line:\n[sound]"},
      {"[sound] LOADROM z 100 0 Z80ROM 100 [x]",
       "This [sound] line loads a file before Z80ROM or SAMPLEROM opened a buffer:\nLOADROM z 100 0"},
      {"[sound] Z80ROM 8000 LOADROM z 8000 1 [x]",
       "This [sound] line reaches past the Z80 program:\nLOADROM z 8000 1"},
      {"[sound] Z80ROM 8000 SAMPLEROM 100 LOADROMEVENODD a b 81 0 [x]",
       "This [sound] line reaches past the sample ROM:\nLOADROMEVENODD a b 81 0"},
      {"[sound] Z80ROM 8000 LOADROM z ffffffff 2 [x]",
       "This [sound] line reaches past the Z80 program:\nLOADROM z ffffffff 2"},
      {"[sound] Z80ROM 8000 Z80ROM 4000 [x]",
       "This [sound] line opens a buffer that the section has opened before:\nZ80ROM 4000"},
      {"[sound] Z80ROM 0 [x]", "This [sound] line opens an empty buffer:\nZ80ROM 0"},
      {"[sound] Z80ROM 408001 [x]",
       "This [sound] line asks for more Z80 program than the bank register reaches (408000):\nZ80ROM 408001"},
      {"[sound] Z80ROM 8000 SAMPLEROM 40001 [x]",
       "This [sound] line asks for a larger sample ROM than the OKI addresses (40000):\nSAMPLEROM 40001"},
      {"[sound] Z80ROM zz [x]",
       "This [sound] line holds a value that is not a hexadecimal number:\nZ80ROM zz"},
      {"[sound] Z80ROM -8000 [x]",
       "This [sound] line holds a value that is not a hexadecimal number:\nZ80ROM -8000"},
      {"[sound] Z80ROM 8000 LOADROM z 8000 [x]",
       "This [sound] line holds a value that is not a hexadecimal number:\nLOADROM z 8000 [x]"},
      {"[sound] Z80ROM 8000 LOADROM ../z 10 0 [x]",
       "This [sound] line names a ROM file that is not a plain file name:\nLOADROM ../z 10 0"},
      {"[sound] Z80ROM 8000 LOADFILE z 10 0 [x]",
       "This [sound] line is not a Z80ROM, SAMPLEROM or load line:\nLOADFILE"},
  };
  for (const Case& c : cases) {
    SoundPlan plan;
    Failure f = read(c.section, plan);
    EXPECT_EQ(f.cause, FailureCause::DriverRefused) << c.section;
    EXPECT_EQ(f.text, c.message);
    EXPECT_EQ(f.caption, "Erreur");
  }
}

// VIDEOPORTS covers 800100 to 8001ff and so overlaps the latch addresses; only the order of the
// entries decides which of them gets a write there.
constexpr const char* REGIONS =
    "[dataWriteByteRegions] 800100 8001ff VIDEOPORTS ff0000 ffffff MAINRAM "
    "[dataWriteWordRegions] 800100 8001ff VIDEOPORTS ff0000 ffffff MAINRAM [x]";

// Without [sound] the tables are those of every driver before: the ignored
// writes first. With it the two latches take that place, and the rest of the
// tables is the same.
TEST_F(SoundSection, LatchesTakeThePlaceOfTheIgnoredWrites) {
  // Each build makes new blocks: an entry's block is compared by its name.
  auto named = [](std::vector<DataRegion> table) {
    // Puts one fixed address in place of the current main RAM pointer, which differs from build to
    // build. It has to run before the next build, while board.mainRam still is the block that the
    // entries point to.
    for (DataRegion& r : table) r.hostBlock = r.hostBlock == board.mainRam ? &board : r.hostBlock;
    return table;
  };
  // These are copies, since the second build replaces the tables they are taken from.
  std::vector<DataRegion> plain[DATA_TABLE_COUNT];
  build(REGIONS, false);
  for (int t = 0; t < DATA_TABLE_COUNT; ++t) plain[t] = named(dataTable(DataTable(t)));
  build(REGIONS, true);
  for (DataTable t : {WRITE_BYTE_TABLE, WRITE_WORD_TABLE}) {
    const std::vector<DataRegion> withSound = named(dataTable(t));
    // Two latch entries replace one entry of ignored writes, so the table grows by one, and entry
    // i of the plain table is found at i + 1 here.
    ASSERT_EQ(withSound.size(), plain[t].size() + 1);
    EXPECT_EQ(plain[t][0].firstAddress, 0x800180u);
    EXPECT_EQ(plain[t][0].lastAddress, 0x800183u);
    EXPECT_EQ(withSound[0].firstAddress, SOUND_COMMAND_FIRST);
    EXPECT_EQ(withSound[0].lastAddress, SOUND_COMMAND_LAST);
    EXPECT_EQ(withSound[1].firstAddress, SOUND_FADE_FIRST);
    EXPECT_EQ(withSound[1].lastAddress, SOUND_FADE_LAST);
    for (size_t i = 1; i < plain[t].size(); ++i) {
      EXPECT_EQ(withSound[i + 1].firstAddress, plain[t][i].firstAddress) << i;
      EXPECT_EQ(withSound[i + 1].lastAddress, plain[t][i].lastAddress) << i;
      EXPECT_EQ(withSound[i + 1].handler.write, plain[t][i].handler.write) << i;
      EXPECT_EQ(withSound[i + 1].hostBlock, plain[t][i].hostBlock) << i;
    }
  }
  for (DataTable t : {READ_BYTE_TABLE, READ_WORD_TABLE}) EXPECT_EQ(dataTable(t).size(), plain[t].size());
  // The video ports keep the addresses past the latches.
  EXPECT_EQ(lookUp(WRITE_WORD_TABLE, 0x800190)->firstAddress, 0x800100u);
}

TEST_F(SoundSection, LatchesTakeOddBytesAndTheLowByteOfWords) {
  writeFile("z.bin", std::string(0x8000, '\x76'));  // HALT
  SoundPlan plan;
  ASSERT_FALSE(read("[sound] Z80ROM 8000 LOADROM z.bin 8000 0", plan));
  testing::internal::CaptureStdout();
  ASSERT_FALSE(loadSound(plan, RomSet{}));
  testing::internal::GetCapturedStdout();
  // This local hides the global board that the test above uses.
  SoundBoard* board = gameSoundBoard();
  ASSERT_NE(board, nullptr);
  build(REGIONS, true);
  // Calls the handler as a 68000 write would, with the entry passed along. The address must lie in
  // the table, since the result of lookUp is used directly.
  auto write = [&](DataTable table, uint32_t address, uint32_t value) {
    const DataRegion* r = lookUp(table, address);
    r->handler.write(address, value, r);
  };
  // The 68000 keeps the high byte of a word at the even address, so the byte writes to 800180 and
  // 80018E reach no latch. The word 0x1244 passes on its low byte, 0x44. Five writes thus leave
  // three pending values, in the order they were made.
  write(WRITE_BYTE_TABLE, 0x800180, 0x11);  // the high byte: no latch
  write(WRITE_BYTE_TABLE, 0x800181, 0x22);
  write(WRITE_BYTE_TABLE, 0x800187, 0x33);  // the window's last odd byte
  write(WRITE_WORD_TABLE, 0x800188, 0x1244);
  write(WRITE_BYTE_TABLE, 0x80018E, 0x55);
  ASSERT_EQ(board->state.pendingCount, 3);
  const uint8_t latch[] = {SOUND_COMMAND_LATCH, SOUND_COMMAND_LATCH, SOUND_FADE_LATCH};
  const uint8_t value[] = {0x22, 0x33, 0x44};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(board->state.pending[i].latch, latch[i]) << i;
    EXPECT_EQ(board->state.pending[i].value, value[i]) << i;
  }
}

// A byte-wide pair puts file1 on the even addresses; the bytes no line fills
// read 0.
TEST_F(SoundSection, LoadLinesFillTheBuffersTheBoardReads) {
  writeFile("even.bin", "ACEG");
  writeFile("odd.bin", "BDFH");
  writeFile("s.bin", "samples");
  SoundPlan plan;
  // The pair fills 8 bytes from 8ff8 and ends exactly at 9000, the end of the program buffer. Its
  // bytes alternate: A from even.bin at 8ff8, B from odd.bin at 8ff9, and so on.
  ASSERT_FALSE(read(
      "[sound] Z80ROM 9000 LOADROMEVENODD even.bin odd.bin 4 8ff8 SAMPLEROM 100 LOADROM s.bin 7 10", plan));
  testing::internal::CaptureStdout();
  ASSERT_FALSE(loadSound(plan, RomSet{}));
  testing::internal::GetCapturedStdout();
  SoundBoard* board = gameSoundBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(board->program) + 0x8FF8, 8), "ABCDEFGH");
  EXPECT_EQ(board->program[0x8FF7], 0);
  EXPECT_EQ(board->programSize, 0x9000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(board->samples.bytes) + 0x10, 7), "samples");
  EXPECT_EQ(board->samples.size, 0x100u);
}

// A sound ROM missing or too short fails the load as a program ROM does,
// and leaves no board and no sound ROM buffer.
TEST_F(SoundSection, MissingOrShortRomsFailTheLoadAsProgramRomsDo) {
  writeFile("short.bin", "abc");
  writeFile("z.bin", std::string(0x8000, '\x76'));
  SoundPlan missing, shortFile;
  // Reading the section opens no ROM file, so a plan that names a missing file is still accepted;
  // the failure comes from loadSound.
  ASSERT_FALSE(read("[sound] Z80ROM 8000 LOADROM gone.bin 4 0", missing));
  // The Z80 program of this plan is complete and only the sample ROM falls short, with 3 bytes
  // where 4 are asked for. The good half must not stay behind either.
  ASSERT_FALSE(
      read("[sound] Z80ROM 8000 LOADROM z.bin 8000 0 SAMPLEROM 100 LOADROM short.bin 4 0", shortFile));
  // Counted after both plans are read, so a difference at the end can come only from the two
  // loads.
  uint32_t blocks = trackedCount();
  testing::internal::CaptureStdout();
  Failure gone = loadSound(missing, RomSet{});
  Failure cut = loadSound(shortFile, RomSet{});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(gone.cause, FailureCause::RomMissing);
  EXPECT_EQ(gone.text, "gone.bin");
  EXPECT_EQ(gone.console, "\ngone.bin [Not found]\n");
  EXPECT_EQ(cut.cause, FailureCause::RomShort);
  EXPECT_EQ(cut.caption, "Bad size");
  EXPECT_EQ(gameSoundBoard(), nullptr);
  EXPECT_EQ(trackedCount(), blocks);
}

TEST_F(SoundSection, LatchesCountInTheTablesSizeLimit) {
  // The same short region line is repeated n times, because only the number of entries matters
  // here.
  auto linesOf = [](int n) {
    std::string text = "[dataWriteByteRegions]";
    for (int i = 0; i < n; ++i) text += " 0 1 MAINRAM";
    return text + " [x]";
  };
  // 65,535 entries at most: the two latches, the catch-all and the terminator besides the lines.
  for (int n : {65531, 65532}) {
    headlessClearRecords();
    DriverFile file;
    file.openText(linesOf(n));
    RegionPlan plan;
    // With latches, 65,531 lines make 65,531 + 2 + 1 + 1 = 65,535 entries, which just fits, and
    // one more line is refused.
    EXPECT_EQ(bool(readRegionSections(file, plan, true)), n == 65532) << n;
    // Without latches the single entry of ignored writes stands in their place, so 65,532 lines
    // still fit: 65,532 + 1 + 1 + 1 = 65,535.
    EXPECT_FALSE(readRegionSections(file, plan, false)) << n;
  }
}

}  // namespace
