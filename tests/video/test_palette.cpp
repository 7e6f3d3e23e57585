#include "board_fixture.h"

namespace {

TEST(ConvertColour, ScalesByBrightnessAndKeepsTheTopBits) {
  struct Case {
    uint16_t word;
    uint8_t entry;
  } cases[] = {{0xFFFF, 0xFF}, {0x0FFF, 0x00}, {0xF800, 0x80}, {0x8F0F, 0x82},
               {0x1FFF, 0x00}, {0x7F00, 0x60}, {0xFF00, 0xE0}, {0x0F00, 0x00},
               {0xF0F0, 0x1C}, {0xF00F, 0x03}, {0xF0F3, 0x1C}, {0xF222, 0x24}};
  for (const Case& c : cases) EXPECT_EQ(convertColour(c.word), c.entry) << std::hex << c.word;
}

class PaletteTest : public BoardFixture {
 protected:
  DataRegion region = regionAt(0x900000, 0x901FFF);
};

TEST_F(PaletteTest, WordWriteConvertsTheColourAndReadsBackExactly) {
  paletteWriteWord(0x900000 + 2 * 17, 0x7F00, &region);
  EXPECT_EQ(colourTable[17], 0x60);
  paletteWriteWord(0x900000 + 2 * 17, 0xFF00, &region);
  EXPECT_EQ(colourTable[17], 0xE0);
  EXPECT_EQ(paletteReadWord(0x900000 + 2 * 17, &region), 0xFF00u);
  paletteWriteWord(0x900000 + 2 * 4095, 0x1ABC, &region);
  EXPECT_EQ(paletteReadWord(0x900000 + 2 * 4095, &region), 0x1ABCu);
  EXPECT_EQ(colourTable[4095], convertColour(0x1ABC));
}

TEST_F(PaletteTest, UnchangedWordIsNotConvertedAgain) {
  // A table entry out of step with its word shows whether the write converted.
  colourTable[5] = 0x55;
  paletteWriteWord(0x90000A, 0x0000, &region);
  EXPECT_EQ(colourTable[5], 0x55);
  paletteWriteWord(0x90000A, 0x0001, &region);
  EXPECT_EQ(colourTable[5], 0x00);
}

TEST_F(PaletteTest, ByteWritesReplaceOneHalfOfTheWord) {
  paletteWriteWord(0x900010, 0xF000, &region);
  paletteWriteByte(0x900010, 0x0F, &region);
  EXPECT_EQ(paletteReadWord(0x900010, &region), 0x0F00u);
  EXPECT_EQ(colourTable[8], 0x00);
  paletteWriteWord(0x900020, 0xF000, &region);
  paletteWriteByte(0x900021, 0xF0, &region);
  EXPECT_EQ(paletteReadWord(0x900020, &region), 0xF0F0u);
  EXPECT_EQ(colourTable[16], 0x1C);
  EXPECT_EQ(paletteReadByte(0x900020, &region), 0xF0u);
  EXPECT_EQ(paletteReadByte(0x900021, &region), 0xF0u);
}

TEST_F(PaletteTest, PaletteMayStartAnywhereAndOddWordsAreAligned) {
  DataRegion shifted = regionAt(0x900800, 0x9027FF);
  paletteWriteWord(0x900800, 0xFFFF, &shifted);
  EXPECT_EQ(colourTable[0], 0xFF);
  paletteWriteWord(0x902801 - 2, 0xF800, &shifted);  // odd address of the last word
  EXPECT_EQ(colourTable[4095], 0x80);
  EXPECT_EQ(paletteReadWord(0x9027FE, &shifted), 0xF800u);
}

}  // namespace
