/*
 * Checks how classifyTiles sorts decoded tiles into transparent, mixed and opaque, and the totals
 * it logs. The tests decode an image first, which fills the shared gameGraphics, may then
 * overwrite single pixels there, and classify last. The class depends on pen 15, the transparent
 * one: a tile of nothing else is transparent, and a 16 or 32 pixel tile without it is opaque.
 */
#include <cstring>

#include "board_fixture.h"

namespace {

class TileClassTest : public BoardFixture {
 protected:
  // Decodes sets of the given counts from an all-0xFF image (every pen 15).
  void decodeTransparent(uint32_t characters, uint32_t tiles16, uint32_t tiles32) {
    image.assign(0x10000, 0xFF);
    GraphicsImage g{image.data(), uint32_t(image.size()), false};
    ASSERT_FALSE(decodeCharacters(g, characters, 0, 0));
    ASSERT_FALSE(decodeTiles16(g, Tiles16Set::Scroll2, tiles16, 0, 0, 0, true));
    ASSERT_FALSE(decodeTiles32(g, tiles32, 0, 0, 0, true));
  }
  std::vector<uint8_t> image;
};

TEST_F(TileClassTest, ClassesAndStatisticLines) {
  decodeTransparent(3, 3, 3);
  // A character has 64 pixels, so this is the last pixel of character 1; a scan that stopped early
  // would miss it.
  gameGraphics.scroll1.pixels[64 * 1 + 63] = 0;           // one pixel drawn: mixed
  std::memset(gameGraphics.scroll1.pixels + 128, 2, 64);  // no pen 15: still mixed for characters
  // With 256 pixels per tile this touches tile 1, and the next line fills tile 2 completely.
  gameGraphics.scroll2.pixels[256 + 100] = 3;
  std::memset(gameGraphics.scroll2.pixels + 512, 0, 256);
  std::memset(gameGraphics.scroll3.pixels, 7, 1024);
  // Set beforehand so that the check after the call shows classifyTiles clearing it.
  video.rowScrollEnabled = 1;
  ASSERT_FALSE(classifyTiles(3, 0, 3, 3));
  EXPECT_EQ(video.rowScrollEnabled, 0);
  const uint8_t chars[] = {TILE_TRANSPARENT, TILE_MIXED, TILE_MIXED};
  const uint8_t tiles16[] = {TILE_TRANSPARENT, TILE_MIXED, TILE_OPAQUE};
  const uint8_t tiles32[] = {TILE_OPAQUE, TILE_TRANSPARENT, TILE_TRANSPARENT};
  EXPECT_EQ(std::memcmp(gameGraphics.scroll1Classes, chars, 3), 0);
  EXPECT_EQ(std::memcmp(gameGraphics.scroll2Classes, tiles16, 3), 0);
  EXPECT_EQ(std::memcmp(gameGraphics.scroll3Classes, tiles32, 3), 0);
  std::string log = logText();
  EXPECT_NE(log.find("Transparent chars: 1/3\r\n"), std::string::npos);
  EXPECT_NE(log.find("Transparent tiles16: 1/3\r\nOpaque      tiles16: 1/3\r\n"), std::string::npos);
  EXPECT_NE(log.find("Transparent tiles32: 2/3\r\nOpaque      tiles32: 1/3\r\n"), std::string::npos);
}

TEST_F(TileClassTest, CountsAreCutToTheTilesDecoded) {
  decodeTransparent(2, 100, 0);
  // Requests of 50, 8192 and 7 are cut to the 2, 100 and 0 tiles decoded; an empty set still logs
  // its 0/0 lines.
  ASSERT_FALSE(classifyTiles(50, 0, 8192, 7));
  EXPECT_EQ(gameGraphics.scroll1ClassCount, 2u);
  EXPECT_EQ(gameGraphics.scroll2ClassCount, 100u);
  EXPECT_EQ(gameGraphics.scroll3ClassCount, 0u);
  std::string log = logText();
  EXPECT_NE(log.find("Transparent chars: 2/2\r\n"), std::string::npos);
  EXPECT_NE(log.find("Transparent tiles32: 0/0\r\nOpaque      tiles32: 0/0\r\n"), std::string::npos);
}

TEST_F(TileClassTest, PlanarSetClassifiesOnlyItsCountArgument) {
  // Zero bytes decode to pen 0 throughout, so each classified tile is opaque.
  std::vector<uint8_t> big(0x220000, 0);
  GraphicsImage g{big.data(), uint32_t(big.size()), false};
  ASSERT_FALSE(decodeTiles16Planar(g, 100, 0, 0, 0, 0, 0, 0));
  ASSERT_FALSE(classifyTiles(0, 0, 100, 0));
  // The planar decoder produces 8192 tiles although it was given 100; the class count follows the
  // argument of classifyTiles instead.
  EXPECT_EQ(gameGraphics.scroll2.count, 8192u);
  EXPECT_EQ(gameGraphics.scroll2ClassCount, 100u);
  EXPECT_NE(logText().find("Opaque      tiles16: 100/100\r\n"), std::string::npos);
}

}  // namespace
