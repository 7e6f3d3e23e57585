/*
 * Checks the handlers for row-scroll and QSound memory and for unknown addresses, by writing
 * through one access width and reading through another or straight from the backing array.
 * Handlers get an address and its region, and turn them into an index into big-endian storage that
 * wraps at the memory's size.
 */
#include "board_fixture.h"

namespace {

using IoMemoriesTest = BoardFixture;

TEST_F(IoMemoriesTest, RowScrollByteWriteReachesTheHighByteOfTheWord) {
  DataRegion region = regionAt(0x900000, 0x9007FF);
  // An even address is the high half of the word; the low half still holds zero.
  rowScrollWriteByte(0x900010, 0xAB, &region);
  EXPECT_EQ(rowScrollReadWord(0x900010, &region), 0xAB00u);
  rowScrollWriteWord(0x900020, 0x1234, &region);
  EXPECT_EQ(rowScrollRam[0x20], 0x12);
  EXPECT_EQ(rowScrollRam[0x21], 0x34);
  EXPECT_EQ(rowScrollReadByte(0x900021, &region), 0x34u);
}

TEST_F(IoMemoriesTest, MemoriesAreIndexedFromTheRegionAndWrapAtTheirSize) {
  // The region spans 0x1800 bytes, three times the 0x800-byte memory, so higher addresses repeat
  // the same bytes.
  DataRegion region = regionAt(0x900800, 0x901FFF);
  rowScrollWriteWord(0x900802, 0x5678, &region);
  EXPECT_EQ(rowScrollRam[2], 0x56);
  rowScrollWriteWord(0x901004, 0x9ABC, &region);  // 0x804 bytes in: index 4
  EXPECT_EQ(rowScrollRam[4], 0x9A);
  rowScrollWriteWord(0x900FFF, 0xCDEF, &region);  // last index: the low byte wraps
  EXPECT_EQ(rowScrollRam[0x7FF], 0xCD);
  EXPECT_EQ(rowScrollRam[0], 0xEF);
  EXPECT_EQ(rowScrollReadWord(0x900FFF, &region), 0xCDEFu);
}

TEST_F(IoMemoriesTest, TheTwoQSoundWindowsAreSeparateMemories) {
  DataRegion one = regionAt(0xF18000, 0xF19FFF);
  DataRegion two = regionAt(0xF1E000, 0xF1FFFF);
  qsound1WriteWord(0xF18010, 0x1122, &one);
  qsound2WriteWord(0xF1E010, 0x3344, &two);
  EXPECT_EQ(qsound1ReadWord(0xF18010, &one), 0x1122u);
  EXPECT_EQ(qsound2ReadWord(0xF1E010, &two), 0x3344u);
  // Both windows are used at the same offsets, so shared storage would turn the second window's
  // 0x44 into 0x99.
  qsound1WriteByte(0xF18011, 0x99, &one);
  EXPECT_EQ(qsound1ReadByte(0xF18011, &one), 0x99u);
  EXPECT_EQ(qsound2ReadByte(0xF1E011, &two), 0x44u);
  qsound2WriteWord(0xF1FFFF, 0xA1B2, &two);
  EXPECT_EQ(qsound2Memory[QSOUND_SIZE - 1], 0xA1);
  EXPECT_EQ(qsound2Memory[0], 0xB2);
}

TEST_F(IoMemoriesTest, LoggersAnswer77AndLogOnlyInDebugMode) {
  DataRegion all = regionAt(0, 0xFFFFFF);
  EXPECT_EQ(unknownReadByte(0x123456, &all), 0x77u);
  // A word read gives 0x77 in the low byte only, not in both halves.
  EXPECT_EQ(unknownReadWord(0x123456, &all), 0x0077u);
  unknownWriteByte(0x123456, 1, &all);
  unknownWriteWord(0x123456, 1, &all);
  EXPECT_EQ(logText(), "");
  // The setting takes effect on the next access, and the four calls above leave no lines behind.
  settings.debugMode = 1;
  EXPECT_EQ(unknownReadByte(0x00ABCD, &all), 0x77u);
  EXPECT_EQ(unknownReadWord(0x123456, &all), 0x0077u);
  unknownWriteByte(0xFFFFFF, 1, &all);
  unknownWriteWord(0x000002, 1, &all);
  EXPECT_EQ(logText(),
            "unknown byte read at 0x00abcd\r\nunknown word read at 0x123456\r\n"
            "unknown byte write at 0xffffff\r\nunknown word write at 0x000002\r\n");
}

}  // namespace
