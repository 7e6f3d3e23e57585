#include <algorithm>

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

// Full colour: each channel is 17 * floor(C * L / 15), worked by hand here
// for a few words at several brightness levels.
TEST(ConvertColour32, ExactChannelsForEachBrightness) {
  struct Case {
    uint16_t word;
    uint32_t xrgb;
  } cases[] = {
      {0xFFD9, 0xFFDD99}, {0xCFD9, 0xCCAA77}, {0x7FD9, 0x776644}, {0x1FD9, 0x110000}, {0x0FD9, 0x000000},
      {0xF83C, 0x8833CC}, {0xA83C, 0x552288}, {0x583C, 0x221144}, {0x283C, 0x110011}, {0xFFFF, 0xFFFFFF},
      {0x8FFF, 0x888888}, {0x3FFF, 0x333333}, {0xF111, 0x111111}, {0xE111, 0x000000}, {0xF000, 0x000000},
      {0xFF00, 0xFF0000}, {0xF0F0, 0x00FF00}, {0xF00F, 0x0000FF},
  };
  for (const Case& c : cases) EXPECT_EQ(convertColour32(c.word), c.xrgb) << std::hex << c.word;
}

// The 3:3:2 byte is the full colour rounded down: the top three bits of red
// and green and the top two of blue, for every word.
TEST(ConvertColour32, DepthEightIsItsTopBits) {
  for (uint32_t word = 0; word <= 0xFFFF; ++word) {
    uint32_t xrgb = convertColour32(uint16_t(word));
    ASSERT_EQ(xrgb >> 24, 0u) << std::hex << word;
    uint8_t rounded = uint8_t((xrgb >> 21 & 7) << 5 | (xrgb >> 13 & 7) << 2 | (xrgb >> 6 & 3));
    ASSERT_EQ(convertColour(uint16_t(word)), rounded) << std::hex << word;
  }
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

TEST_F(PaletteTest, FullColourWritesGoToTheWideTableOnly) {
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_32));
  colourTable[17] = 0x55;
  paletteWriteWord(0x900000 + 2 * 17, 0xFFD9, &region);
  EXPECT_EQ(colourTable32[17], 0xFFDD99u);
  EXPECT_EQ(colourTable[17], 0x55);  // the 3:3:2 table waits for a switch back
  paletteWriteByte(0x900000 + 2 * 17, 0x7F, &region);
  EXPECT_EQ(colourTable32[17], 0x776644u);
  colourTable32[17] = 0x123456;
  paletteWriteWord(0x900000 + 2 * 17, 0x7FD9, &region);  // unchanged: not converted again
  EXPECT_EQ(colourTable32[17], 0x123456u);
}

// Switching converts every palette word into the table of the new depth,
// whatever that table held; an unknown depth changes nothing.
TEST_F(PaletteTest, SwitchingDepthConvertsThePaletteAgain) {
  for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n)
    paletteWriteWord(0x900000 + 2 * n, (n * 0x9E37) & 0xFFFF, &region);
  std::fill(colourTable32.begin(), colourTable32.end(), 0xABCDEFu);
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_32));
  EXPECT_EQ(videoColourDepth(), 32);
  for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n)
    ASSERT_EQ(colourTable32[n], convertColour32(uint16_t(n * 0x9E37))) << n;
  paletteWriteWord(0x900000 + 2 * 5, 0xF00F, &region);
  std::fill(colourTable.begin(), colourTable.end(), 0x55);
  EXPECT_FALSE(setVideoColourDepth(16));
  EXPECT_EQ(videoColourDepth(), 32);
  EXPECT_EQ(colourTable[0], 0x55);
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_8));
  for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n)
    ASSERT_EQ(colourTable[n], convertColour(n == 5 ? 0xF00F : uint16_t(n * 0x9E37))) << n;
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
