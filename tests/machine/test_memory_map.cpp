/*
 * Builds memory maps from region sections and checks which block or handler a 68000 address
 * reaches. build() goes through the two steps in order: readRegionSections turns the text into a
 * RegionPlan or refuses it, and buildMemoryMap makes the blocks and tables from that plan. Cases
 * then search the data tables with lookUp and hostByte, or read the fetch table directly, and
 * compare host pointers and handlers. The program ROM has to be loaded before a map is built,
 * because MAINROM regions point into it. Cut and skipped lines are reported in the message log, so
 * SetUp opens it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/eeprom.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"

namespace {

// Searches from the front and returns the first entry that holds the address, so where ranges
// overlap the earlier entry wins. The result points into the table itself and must not be kept
// across another build().
const DataRegion* lookUp(DataTable table, uint32_t address) {
  for (const DataRegion& r : dataTable(table)) {
    if (r.firstAddress <= address && address <= r.lastAddress) return &r;
    // The REGION_END entry closes the table; nothing behind it is looked at.
    if (r.firstAddress == REGION_END) break;
  }
  return nullptr;
}

// Finds the host byte behind a 68000 address, or nullptr where nothing is mapped or a handler
// answers. Blocks hold each 16-bit word with its two bytes swapped, so the lowest offset bit is
// flipped: 0xFF0001 in a region from 0xFF0000 has offset 1 and becomes host byte 0, while 0xFF0000
// becomes host byte 1.
uint8_t* hostByte(DataTable table, uint32_t address) {
  const DataRegion* r = lookUp(table, address);
  if (!r || r->handler.read) return nullptr;
  return static_cast<uint8_t*>(r->hostBlock) + ((address - r->firstAddress) ^ 1);
}

// These serve as recognisable addresses: the case compares the function pointers and does not call
// them.
uint32_t fakePort(uint32_t, const DataRegion*) { return 0x1234; }
uint32_t fakePort3(uint32_t, const DataRegion*) { return 0x5678; }

class MemoryMap : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
    messageLogOpen(std::nullopt);
    ProgramPlan program;
    // A size without load lines gives a program ROM without needing any file.
    program.romSize = 0x1000;
    testing::internal::CaptureStdout();
    ASSERT_FALSE(loadProgram(program, RomSet{}));
    testing::internal::GetCapturedStdout();
    // The flag is global and may still be set by an earlier test.
    video.rowScrollDeclared = 0;
  }
  void TearDown() override {
    messageLogClose();
    dir.leave();
  }
  // The ASSERTs leave this function, not the calling test, so after a failed build the caller's
  // own checks still run. The plan and the driver file are gone when it returns; the tables stay.
  static void build(const std::string& text) {
    DriverFile file;
    file.openText(text);
    RegionPlan plan;
    ASSERT_FALSE(readRegionSections(file, plan));
    ASSERT_FALSE(buildMemoryMap(plan));
  }
  std::string log() {
    messageLogFlush();
    return readFile(dir.file("bravik.log"));
  }
  TempDir dir;
};

const char* const TYPICAL =
    "[programRegions] 0 fff MAINROM ff0000 ffffff MAINRAM 900000 92ffff OBJECTRAM [dataReadByteRegions] "
    "0 fff MAINROM ff0000 ffffff MAINRAM 800000 80001f INPUTPORT1 804000 804001 INPUTPORT2 "
    "800100 8001ff VIDEOPORTS 908000 90ffff SCROLL1RAM 660000 6607ff ROWSCROLLRAM [dataReadWordRegions] "
    "0 fff MAINROM ff0000 ffffff MAINRAM 800000 80001f INPUTPORT1 "
    "[dataWriteByteRegions] ff0000 ffffff MAINRAM 800000 80001f INPUTPORT1 804040 804041 EEPROM "
    "[dataWriteWordRegions] ff0000 ffffff MAINRAM 800100 8001ff VIDEOPORTS 900800 901fff PALETTERAM "
    "[configuration]";

TEST_F(MemoryMap, TypicalDriverReachesItsBlocks) {
  build(TYPICAL);
  // The 68000 byte at 0xFF0001 is MAINRAM host byte 0.
  EXPECT_EQ(hostByte(READ_BYTE_TABLE, 0xFF0001), board.mainRam);
  // The read and write tables lead to one block, so a byte written is the byte read back.
  EXPECT_EQ(hostByte(WRITE_BYTE_TABLE, 0xFF0001), board.mainRam);
  EXPECT_EQ(hostByte(READ_BYTE_TABLE, 0x000003), programRom() + 2);
  EXPECT_EQ(*hostByte(READ_BYTE_TABLE, 0x908000), 0xAB);  // SCROLL1RAM starts as 0xABAB words
  EXPECT_EQ(board.scroll2Ram[0], 0);

  const std::vector<FetchRegion>& fetch = fetchTable();
  // Three regions and the closing entry.
  ASSERT_EQ(fetch.size(), 4u);
  EXPECT_EQ(fetch[0].hostOffset, intptr_t(programRom()));
  EXPECT_EQ(fetch[1].firstAddress, 0xFF0000u);
  // hostOffset is the host address minus the region's first address, so adding a 68000 address
  // gives the host pointer directly. For a ROM at address 0 it equals the pointer itself.
  EXPECT_EQ(fetch[1].hostOffset + intptr_t(0xFF0000), intptr_t(board.mainRam));
  EXPECT_EQ(fetch[3].firstAddress, REGION_END);

  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x800105)->handler.read, videoPortReadByte);
  EXPECT_EQ(lookUp(WRITE_WORD_TABLE, 0x900800)->handler.write, paletteWriteWord);
  EXPECT_EQ(lookUp(WRITE_BYTE_TABLE, 0x804040)->handler.write, eepromWrite);
  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x660010)->hostBlock, board.rowScrollRam);
  // Set by the ROWSCROLLRAM line in [dataReadByteRegions].
  EXPECT_EQ(video.rowScrollDeclared, 1);
}

TEST_F(MemoryMap, FixedEntriesComeFirstAndCatchAllsLast) {
  // "[x]" is there to end the section before it, as [configuration] does in a whole driver.
  build("[dataWriteWordRegions] 800000 8fffff MAINRAM [dataWriteByteRegions] 800000 8fffff MAINRAM [x]");
  for (DataTable t : {WRITE_BYTE_TABLE, WRITE_WORD_TABLE}) {
    // 0x800182 also lies in the driver's MAINRAM range, but the fixed entry stands at index 0 and
    // is found first. The next word, 0x800184, falls through to the driver's line, whose null
    // handler marks direct memory.
    const DataRegion* ignored = lookUp(t, 0x800182);
    EXPECT_EQ(ignored, &dataTable(t)[0]);
    EXPECT_NE(ignored->handler.write, nullptr);
    EXPECT_EQ(lookUp(t, 0x800184)->handler.write, nullptr);  // the driver's direct entry
  }
  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x123456)->handler.read, unknownReadByte);
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0xFFFFFF)->handler.read, unknownReadWord);
  EXPECT_EQ(lookUp(WRITE_BYTE_TABLE, 0)->handler.write, unknownWriteByte);
  EXPECT_EQ(lookUp(WRITE_WORD_TABLE, 0x7FFFFF)->handler.write, unknownWriteWord);
  const std::vector<DataRegion>& readBytes = dataTable(READ_BYTE_TABLE);
  // No line was given for this table, so it holds the catch-all and the closing entry.
  EXPECT_EQ(readBytes.size(), 2u);
  EXPECT_EQ(readBytes.back().firstAddress, REGION_END);
  EXPECT_EQ(readBytes.back().hostBlock, nullptr);
}

TEST_F(MemoryMap, RegionNamesASectionDoesNotKnowMapNothing) {
  build(
      "[programRegions] 0 fff ROWSCROLLRAM 0 ff VIDEOPORTS 10 1f BOGUS [dataWriteByteRegions] 800000 80001f "
      "INPUTPORT1 "
      "800020 80002f INPUTPORT2 [dataWriteWordRegions] 700000 7fffff ROWSCROLLRAM [x]");
  // None of the three names can be fetched from, which leaves just the closing entry.
  EXPECT_EQ(fetchTable().size(), 1u);
  EXPECT_EQ(lookUp(WRITE_BYTE_TABLE, 0x800010)->handler.write, unknownWriteByte);
  EXPECT_EQ(lookUp(WRITE_WORD_TABLE, 0x700000)->handler.write, rowScrollWriteWord);
  EXPECT_EQ(video.rowScrollDeclared, 0);  // only [dataReadByteRegions] declares row scroll
}

TEST_F(MemoryMap, ExtraRamSlotsAreSharedSizedByTheFirstLineAndChecked) {
  // Slot 3 is first named with 400000-4000ff, which fixes its block at 100 hex bytes. The later
  // line at 600000 asks for 1 MB and gets the same block, ending at 600000 + 100 - 1 = 6000FF.
  // Slots 16 and -1 are outside 0 to 15, so their addresses stay with the catch-alls.
  build(
      "[dataReadByteRegions] 400000 4000ff EXTRARAM 3 500000 500001 EXTRARAM 16 "
      "[dataWriteWordRegions] 600000 6fffff EXTRARAM 3 610000 6100ff EXTRARAM -1 [x]");
  uint32_t size = 0;
  uint8_t* block = extraRamBlock(3, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0x100u);
  EXPECT_EQ(hostByte(READ_BYTE_TABLE, 0x400001), block);
  const DataRegion* write = lookUp(WRITE_WORD_TABLE, 0x600000);
  EXPECT_EQ(write->hostBlock, block);
  EXPECT_EQ(write->lastAddress, 0x6000FFu);  // cut to the block made by the first line
  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x500000)->handler.read, unknownReadByte);
  EXPECT_EQ(lookUp(WRITE_WORD_TABLE, 0x610000)->handler.write, unknownWriteWord);
  std::string text = log();
  EXPECT_NE(text.find("Allocating 256 bytes for Extra ram...Ok!"), std::string::npos);
  EXPECT_NE(text.find("EXTRARAM slot 16 is not 0 to 15: line skipped"), std::string::npos);
  EXPECT_NE(
      text.find(
          "Region EXTRARAM at 0x600000-0x6fffff is longer than its block of 256 bytes: cut to 0x6000ff"),
      std::string::npos);
  // 1048576 is the length of the second slot-3 line; that size must not be requested at all.
  EXPECT_EQ(text.find("Allocating 1048576"), std::string::npos);
}

// Lines above the 68000's 24-bit addresses are cut or skipped with the same
// log lines as any other region, also when they are the ones that size an
// extra RAM block.
TEST_F(MemoryMap, ExtraRamLinesAboveTheAddressSpaceAreLoggedAsCut) {
  // Slot 1 is cut at ffffff before its block is sized, giving 10000 hex bytes. Slot 2 starts at
  // the first address beyond 24 bits and slot 4 ends before it starts, so neither gets a block.
  build(
      "[dataReadByteRegions] ff0000 1ffffff EXTRARAM 1 1000000 10000ff EXTRARAM 2 8000 7000 EXTRARAM 4 "
      "[x]");
  uint32_t size = 0;
  ASSERT_NE(extraRamBlock(1, &size), nullptr);
  EXPECT_EQ(size, 0x10000u);
  EXPECT_EQ(extraRamBlock(2, nullptr), nullptr);
  EXPECT_EQ(extraRamBlock(4, nullptr), nullptr);
  std::string text = log();
  for (const char* line :
       {"Region EXTRARAM at 0xff0000-0x1ffffff is longer than its block of 65536 bytes: cut to 0xffffff",
        "Region EXTRARAM at 0x1000000-0x10000ff lies outside its block: skipped",
        "Region EXTRARAM at 0x008000-0x007000 lies outside its block: skipped"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(MemoryMap, RegionsLongerThanTheirBlocksAreCut) {
  build(
      "[programRegions] 0 ffffff MAINROM 2000 3000 MAINROM f00000 ffffff MAINRAM "
      "[dataReadWordRegions] 100 ffff MAINROM 200000 2fffff SCROLL2RAM 10 8 MAINRAM [x]");
  const std::vector<FetchRegion>& fetch = fetchTable();
  ASSERT_EQ(fetch.size(), 3u);  // the MAINROM region past ROMSIZE is skipped
  EXPECT_EQ(fetch[0].lastAddress, 0xFFFu);
  // MAINRAM is 10000 hex bytes long, so a region from F00000 ends at F0FFFF.
  EXPECT_EQ(fetch[1].lastAddress, 0xF0FFFFu);
  // The cut counts from the line's own start, not from address 0: 100 + 1000 - 1 = 10FF.
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x100)->lastAddress, 0x10FFu);
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x200000)->lastAddress, 0x203FFFu);
  // The first address after the cut belongs to the catch-all again.
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x204000)->handler.read, unknownReadWord);
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x9)->handler.read, unknownReadWord);  // ends before it starts
  std::string text = log();
  EXPECT_NE(text.find("Region MAINROM at 0x002000-0x003000 lies outside its block: skipped"),
            std::string::npos);
  EXPECT_NE(
      text.find(
          "Region SCROLL2RAM at 0x200000-0x2fffff is longer than its block of 16384 bytes: cut to 0x203fff"),
      std::string::npos);
}

TEST_F(MemoryMap, InputPortsComeFromTheirOwner) {
  // The handlers are handed over before the build that puts them into the tables. Ports 1 and 2
  // share fakePort and port 3 has its own, so a port-3 line connected to another port's handler
  // would show.
  memoryMapSetInputPorts(InputPortHandlers{fakePort, fakePort, fakePort, fakePort, fakePort3, fakePort3,
                                           fakePort, fakePort, fakePort, fakePort, fakePort3, fakePort3});
  build(
      "[dataReadByteRegions] 800000 80001f INPUTPORT1 800020 800021 INPUTPORT3 [dataReadWordRegions] 800000 "
      "80001f INPUTPORT2 800020 800021 INPUTPORT3 [dataWriteByteRegions] 800020 800021 INPUTPORT3 [x]");
  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x800000)->handler.read, fakePort);
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x800000)->handler.read, fakePort);
  EXPECT_EQ(lookUp(READ_BYTE_TABLE, 0x800021)->handler.read, fakePort3);
  EXPECT_EQ(lookUp(READ_WORD_TABLE, 0x800020)->handler.read, fakePort3);
  // Like the other two, the extra-buttons port has no write side: the write maps nothing.
  EXPECT_EQ(lookUp(WRITE_BYTE_TABLE, 0x800020)->handler.write,
            lookUp(WRITE_BYTE_TABLE, 0x700000)->handler.write);
}

TEST_F(MemoryMap, TablesAreHungIntoTheCpu) {
  build(TYPICAL);
  CpuContext context{};
  cpuGetContext(&context);
  // The CPU holds raw pointers into the vectors' storage. If a table were reallocated after being
  // handed over, these comparisons would fail. Supervisor and user mode share the fetch table.
  EXPECT_EQ(context.supervisorFetchRegions, fetchTable().data());
  EXPECT_EQ(context.userFetchRegions, fetchTable().data());
  EXPECT_EQ(context.supervisorReadByteRegions, dataTable(READ_BYTE_TABLE).data());
  EXPECT_EQ(context.userWriteWordRegions, dataTable(WRITE_WORD_TABLE).data());
  EXPECT_NE(context.resetCallback, nullptr);
}

TEST_F(MemoryMap, ValuesWithoutDigitsKeepThePreviousAddress) {
  // "zz" yields no number, so the start stays at 300000 from the line before, even though that
  // line belongs to another section.
  build("[dataReadByteRegions] 300000 30ffff MAINRAM [dataReadWordRegions] zz 30ffff OBJECTRAM [x]");
  const DataRegion* object = lookUp(READ_WORD_TABLE, 0x300000);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->firstAddress, 0x300000u);
  EXPECT_EQ(object->hostBlock, board.objectRam);
}

TEST_F(MemoryMap, TableThatWouldOverflowItsCountRefusesTheDriver) {
  // Repeats one valid line n times; the lines may be identical because the limit concerns their
  // number.
  auto linesOf = [](int n) {
    std::string text = "[dataReadByteRegions]";
    for (int i = 0; i < n; ++i) text += " 0 1 MAINRAM";
    return text + " [x]";
  };
  Failure refusals[2];
  // The table also needs its catch-all and closing entry: 65533 + 2 = 65535 still fits a 16-bit
  // count, 65534 + 2 = 65536 does not.
  for (int n : {65533, 65534}) {
    DriverFile file;
    file.openText(linesOf(n));
    RegionPlan plan;
    refusals[n - 65533] = readRegionSections(file, plan);
  }
  EXPECT_FALSE(refusals[0]);
  EXPECT_EQ(refusals[1].cause, FailureCause::DriverRefused);
  EXPECT_EQ(refusals[1].caption, "Erreur");
  EXPECT_NE(refusals[1].text.find("[dataReadByteRegions]"), std::string::npos);
}

// Without memory for a block the map fails and leaves none: no block, empty
// tables, and a CPU that reaches nothing.
TEST_F(MemoryMap, BlockThatCannotBeHadLeavesNoMap) {
  // A working map comes first, so the checks below also show that a failed build takes the
  // previous one down.
  build(TYPICAL);
  DriverFile file;
  file.openText("[dataWriteByteRegions] ff0000 ffffff MAINRAM 400000 4001ff EXTRARAM 3 [x]");
  RegionPlan plan;
  ASSERT_FALSE(readRegionSections(file, plan));
  // Armed after the sections are read, so that the failure strikes a block requested by
  // buildMemoryMap.
  trackedFailNextBlock();
  Failure f = buildMemoryMap(plan);
  EXPECT_EQ(f.cause, FailureCause::NoMemory);
  EXPECT_EQ(f.text, "Not enough memory");
  EXPECT_EQ(f.caption, "Erreur");
  EXPECT_EQ(board.mainRam, nullptr);
  EXPECT_EQ(extraRamBlock(3, nullptr), nullptr);
  EXPECT_EQ(fetchTable().size(), 1u);
  // Each table keeps its closing entry alone, without even a catch-all.
  for (int table = 0; table < DATA_TABLE_COUNT; ++table) EXPECT_EQ(dataTable(DataTable(table)).size(), 1u);
  EXPECT_NE(cpuReset(), 0);  // no fetch region holds the reset vector
}

// GFXRAM is one directly mapped block, sized and placed by its first line,
// that every section may map (a later line longer than the block is cut);
// its board switches row scroll by the video control register.
TEST_F(MemoryMap, GfxRamIsOneDirectBlockOfItsFirstLine) {
  build(
      "[programRegions] 0 fff MAINROM 900000 92ffff GFXRAM [dataReadByteRegions] 900000 92ffff GFXRAM "
      "[dataReadWordRegions] 900000 92ffff GFXRAM [dataWriteByteRegions] a00000 a3ffff GFXRAM "
      "[dataWriteWordRegions] 900000 92ffff GFXRAM [x]");
  ASSERT_NE(board.gfxRam, nullptr);
  // 900000 to 92ffff is 30000 hex, or 196608, bytes.
  EXPECT_EQ(board.gfxRamSize, 0x30000u);
  EXPECT_EQ(board.gfxRamAddress, 0x900000u);
  EXPECT_EQ(hostByte(READ_BYTE_TABLE, 0x900001), board.gfxRam);
  // Offset 2FFFE with its lowest bit flipped is 2FFFF, the last byte of the block.
  EXPECT_EQ(hostByte(READ_WORD_TABLE, 0x92FFFE), board.gfxRam + 0x2FFFF);
  EXPECT_EQ(hostByte(WRITE_WORD_TABLE, 0x910000), board.gfxRam + 0x10001);
  EXPECT_EQ(hostByte(WRITE_BYTE_TABLE, 0xA00000), board.gfxRam + 1);  // a mirror of the same block
  // The mirror line asks for 40000 hex bytes and is cut to the block: A00000 + 30000 - 1 = A2FFFF.
  EXPECT_EQ(lookUp(WRITE_BYTE_TABLE, 0xA00000)->lastAddress, 0xA2FFFFu);
  EXPECT_NE(log().find("Region GFXRAM at 0xa00000-0xa3ffff is longer than its block of 196608 bytes"),
            std::string::npos);
  EXPECT_EQ(fetchTable()[1].hostOffset + intptr_t(0x900000), intptr_t(board.gfxRam));
  // GFXRAM sets the flag although no ROWSCROLLRAM line is present.
  EXPECT_EQ(video.rowScrollDeclared, 1);
  // A driver without GFXRAM must not inherit the block or its size from the one before.
  build(TYPICAL);
  EXPECT_EQ(board.gfxRam, nullptr);
  EXPECT_EQ(board.gfxRamSize, 0u);
}

TEST_F(MemoryMap, GfxRamBesideAFixedVideoBlockOrTooLargeIsRefused) {
  // The refusal prints the GFXRAM line first, whichever line stands first in the driver, and
  // writes addresses in capitals. 900000-930000 is 30001 hex bytes, one too many, and
  // 900000-8fffff holds none.
  struct Case {
    const char* sections;
    const char* text;
  } cases[] = {
      {"[dataReadWordRegions] 900000 92ffff GFXRAM [dataWriteWordRegions] 910000 913fff SCROLL1RAM [x]",
       "This driver maps GFXRAM and a fixed video block; a board reads its video data from one or the "
       "other:\n"
       "[dataReadWordRegions] 900000 92FFFF GFXRAM\n[dataWriteWordRegions] 910000 913FFF SCROLL1RAM"},
      {"[programRegions] 900000 90ffff OBJECTRAM [dataReadByteRegions] 920000 92ffff GFXRAM [x]",
       "This driver maps GFXRAM and a fixed video block; a board reads its video data from one or the "
       "other:\n"
       "[dataReadByteRegions] 920000 92FFFF GFXRAM\n[programRegions] 900000 90FFFF OBJECTRAM"},
      {"[dataReadByteRegions] 660000 6607ff ROWSCROLLRAM 900000 92ffff GFXRAM [x]",
       "This driver maps GFXRAM and a fixed video block; a board reads its video data from one or the "
       "other:\n"
       "[dataReadByteRegions] 900000 92FFFF GFXRAM\n[dataReadByteRegions] 660000 6607FF ROWSCROLLRAM"},
      {"[dataReadByteRegions] 900000 930000 GFXRAM [x]",
       "This GFXRAM line is not a range of 1 to 30000 bytes inside the 68000's 16 MB:\n"
       "[dataReadByteRegions] 900000 930000 GFXRAM"},
      {"[dataWriteWordRegions] 900000 8fffff GFXRAM [x]",
       "This GFXRAM line is not a range of 1 to 30000 bytes inside the 68000's 16 MB:\n"
       "[dataWriteWordRegions] 900000 8FFFFF GFXRAM"},
  };
  for (const Case& c : cases) {
    DriverFile file;
    file.openText(c.sections);
    RegionPlan plan;
    // Reading the sections already refuses these drivers, so buildMemoryMap is not reached and no
    // block is requested.
    Failure f = readRegionSections(file, plan);
    EXPECT_EQ(f.cause, FailureCause::DriverRefused) << c.sections;
    EXPECT_EQ(f.text, c.text);
  }
}

TEST_F(MemoryMap, SectionsEndAtTheEndOfTheFile) {
  // The text ends inside an unfinished line, with no further section to stop at. The lone 10 maps
  // nothing and the complete line before it still counts.
  build("[dataReadByteRegions] ff0000 ffffff MAINRAM 10");
  EXPECT_EQ(hostByte(READ_BYTE_TABLE, 0xFF0001), board.mainRam);
}

}  // namespace
