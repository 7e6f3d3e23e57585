/*
 * Checks the video register ports, where a word write does two things: it stores two bytes in
 * videoRegisters, high byte first, and updates the value in video that belongs to that register. A
 * byte write does only the first. The index is the address minus the start of the region, and
 * videoConfig decides which indices hold the priority masks.
 */
#include "board_fixture.h"

namespace {

class VideoPortsTest : public BoardFixture {
 protected:
  // Both ends are included, so the region spans the 256 register indices 0x00 to 0xFF.
  DataRegion ports = regionAt(0x800100, 0x8001FF);
};

TEST_F(VideoPortsTest, WordWriteStoresHighByteFirstAndSetsScrollValue) {
  videoPortWriteWord(0x80010C, 0x1234, &ports);
  EXPECT_EQ(videoRegisters[0x0C], 0x12);
  EXPECT_EQ(videoRegisters[0x0D], 0x34);
  EXPECT_EQ(video.scroll1X, 0x1234);
  EXPECT_EQ(videoPortReadWord(0x80010C, &ports), 0x1234u);
  EXPECT_EQ(videoPortReadByte(0x80010C, &ports), 0x12u);
  EXPECT_EQ(videoPortReadByte(0x80010D, &ports), 0x34u);
}

TEST_F(VideoPortsTest, EveryScrollRegisterKeepsItsSignedValue) {
  struct Case {
    uint32_t index;
    const int16_t* value;
  } cases[] = {{0x0C, &video.scroll1X}, {0x0E, &video.scroll1Y}, {0x10, &video.scroll2X},
               {0x12, &video.scroll2Y}, {0x14, &video.scroll3X}, {0x16, &video.scroll3Y}};
  for (const Case& c : cases) {
    // 0xFFF0 is 65520, or -16 as a signed word; the row scroll offset below stays unsigned.
    videoPortWriteWord(0x800100 + c.index, 0xFFF0, &ports);
    EXPECT_EQ(*c.value, -16) << std::hex << c.index;
  }
  videoPortWriteWord(0x800120, 0x8123, &ports);
  EXPECT_EQ(video.rowScrollOffset, 0x8123);
}

TEST_F(VideoPortsTest, ByteWriteChangesOnlyTheStoredRegister) {
  videoPortWriteWord(0x80010C, 0x0010, &ports);
  videoPortWriteByte(0x80010C, 0xAB, &ports);
  EXPECT_EQ(videoRegisters[0x0C], 0xAB);
  EXPECT_EQ(video.scroll1X, 0x0010);
}

TEST_F(VideoPortsTest, RowScrollSwitchNeedsTheDeclaredTable) {
  // Without a declared table the switch is ignored. With one, bit 0 alone decides: 0x0003 turns
  // row scroll on and 0x0002 turns it off.
  videoPortWriteWord(0x800122, 0x0001, &ports);
  EXPECT_EQ(video.rowScrollEnabled, 0);
  video.rowScrollDeclared = 1;
  videoPortWriteWord(0x800122, 0x0003, &ports);
  EXPECT_EQ(video.rowScrollEnabled, 1);
  videoPortWriteWord(0x800122, 0x0002, &ports);
  EXPECT_EQ(video.rowScrollEnabled, 0);
}

TEST_F(VideoPortsTest, PriorityMaskOffsetSharedWithScrollRegisterSetsBoth) {
  videoConfig.priorityMaskOffsets[0] = 0x66;
  // 0x0C is also the index of scroll1X, so one word write has to reach both values.
  videoConfig.priorityMaskOffsets[1] = 0x0C;
  videoConfig.priorityMaskOffsets[2] = 0x68;
  videoConfig.priorityMaskOffsets[3] = 0x6A;
  videoPortWriteWord(0x80010C, 0x8001, &ports);
  EXPECT_EQ(video.priorityMasks[1], 0x8001);
  EXPECT_EQ(video.scroll1X, int16_t(0x8001));
  videoPortWriteWord(0x80016A, 0x00F0, &ports);
  EXPECT_EQ(video.priorityMasks[3], 0x00F0);
  EXPECT_EQ(video.priorityMasks[0], 0);
  // A byte write reaches the stored register only.
  videoPortWriteByte(0x800166, 0xFF, &ports);
  EXPECT_EQ(video.priorityMasks[0], 0);
  // The byte went to the high half at index 0x66 and the low half is still 0, hence 0xFF00.
  EXPECT_EQ(videoPortReadWord(0x800166, &ports), 0xFF00u);
}

TEST_F(VideoPortsTest, IndexIsRelativeToTheRegionStart) {
  DataRegion shifted = regionAt(0x800140, 0x80023F);
  // 0x80014C minus 0x800140 is index 0x0C, the same register that 0x80010C reaches in the usual
  // region.
  videoPortWriteWord(0x80014C, 0x0042, &shifted);
  EXPECT_EQ(video.scroll1X, 0x42);
  EXPECT_EQ(videoRegisters[0x0D], 0x42);
}

TEST_F(VideoPortsTest, WordAtTheLastIndexStaysInsideTheFile) {
  // The high byte lands at index 0xFF and the low byte wraps round to index 0x00.
  videoPortWriteWord(0x8001FF, 0xBEEF, &ports);
  EXPECT_EQ(videoRegisters[0xFF], 0xBE);
  EXPECT_EQ(videoRegisters[0x00], 0xEF);
  EXPECT_EQ(videoPortReadWord(0x8001FF, &ports), 0xBEEFu);
}

TEST_F(VideoPortsTest, BaseRegistersAreLoggedOnlyInDebugMode) {
  videoPortWriteWord(0x800100, 0x9100, &ports);
  EXPECT_EQ(logText(), "");
  settings.debugMode = 1;
  // The register holds the address divided by 256: 0x9100 stands for 0x00910000. The lines follow
  // the register order, indices 0x00 to 0x0A in steps of 2.
  const char* lines[] = {"Object ram @ 0x00910000\r\n",    "Scroll 1 ram @ 0x00910000\r\n",
                         "Scroll 2 ram @ 0x00910000\r\n",  "Scroll 3 ram @ 0x00910000\r\n",
                         "Rowscroll ram @ 0x00910000\r\n", "Palette ram @ 0x00910000\r\n"};
  std::string expected;
  for (uint32_t k = 0; k < 6; ++k) {
    videoPortWriteWord(0x800100 + 2 * k, 0x9100, &ports);
    expected += lines[k];
  }
  // A scroll register is no base address, so this write must add no line even in debug mode.
  videoPortWriteWord(0x80010C, 0x9100, &ports);
  EXPECT_EQ(logText(), expected);
}

}  // namespace
