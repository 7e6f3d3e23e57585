/*
 * Builds small planar graphics images byte by byte, decodes them and checks the pens, block sizes,
 * labels and failures that result. A test fills the shared byte vector, wraps it as an image and
 * passes it to a decoder, whose output lands in the global gameGraphics sets. Those are read back
 * directly as one pen per byte, row after row and tile after tile. Classification of real tiles
 * needs their set decoded first. A Failure that tests false means success, hence ASSERT_FALSE
 * around calls that must work.
 */
#include <cstring>
#include <functional>

#include "base/tracked_alloc.h"
#include "board_fixture.h"

namespace {

class DecodeTest : public BoardFixture {
 protected:
  // The image borrows the vector's storage, so one made before bytes is reassigned or cleared
  // would hold a stale pointer or size; make it afresh for the decoder call.
  GraphicsImage imageOf(bool alternate = false) {
    return GraphicsImage{bytes.data(), uint32_t(bytes.size()), alternate};
  }
  std::string label(const void* block) {
    const char* text = nullptr;
    return trackedFind(block, nullptr, &text) ? text : "";
  }
  std::vector<uint8_t> bytes;
};

// One plane group whose four bytes each set a different pixel's bit: pixel 0
// has plane 0, pixel 1 plane 1, pixel 2 plane 2, pixel 3 plane 3.
void putGroup(std::vector<uint8_t>& bytes, uint32_t g, uint32_t planeOffset) {
  // Bit 7 is the leftmost pixel, so 0x80, 0x40, 0x20 and 0x10 mark pixels 0 to 3. Planes 2 and 3
  // lie planeOffset bytes after planes 0 and 1.
  bytes[g] = 0x80;
  bytes[g + 1] = 0x40;
  bytes[g + planeOffset] = 0x20;
  bytes[g + planeOffset + 1] = 0x10;
}

TEST_F(DecodeTest, PlaneGroupPensInBothPixelFormats) {
  struct Case {
    bool alternate;
    // The alternate format swaps the two bytes of each pair: byte g feeds plane 1 and g + 1 plane
    // 0, so pens 1, 2 become 2, 1 and pens 4, 8 become 8, 4.
    uint8_t pens[8];
  } cases[] = {{false, {1, 2, 4, 8, 0, 0, 0, 0}}, {true, {2, 1, 8, 4, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    bytes.assign(64, 0);
    putGroup(bytes, 0, 32);
    ASSERT_FALSE(decodeCharacters(imageOf(c.alternate), 1, 0, 32));
    EXPECT_EQ(std::memcmp(gameGraphics.scroll1.pixels, c.pens, 8), 0) << c.alternate;
  }
  bytes.assign(64, 0xFF);
  ASSERT_FALSE(decodeCharacters(imageOf(), 1, 0, 32));
  for (int k = 0; k < 64; ++k) EXPECT_EQ(gameGraphics.scroll1.pixels[k], 15);
}

TEST_F(DecodeTest, CharacterRowsFollowEachOtherTwoBytesApart) {
  bytes.assign(0x200, 0);
  // Character 1 of offset 0x10 starts at 0x20; its row 5 is the group at 0x2A.
  putGroup(bytes, 0x2A, 0x100);
  ASSERT_FALSE(decodeCharacters(imageOf(), 2, 0x10, 0x100));
  EXPECT_EQ(gameGraphics.scroll1.count, 2u);
  EXPECT_EQ(label(gameGraphics.scroll1.pixels), "Decoded scroll 1");
  const uint8_t* row = gameGraphics.scroll1.pixels + 64 + 8 * 5;
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[3], 8);
  for (int k = 0; k < 128; ++k) {
    // Row 5 of character 1 begins at pixel 64 + 8 * 5 = 104, so only pixels 104 to 107 may be set;
    // a wrong row stride would leave pens elsewhere.
    bool marked = k >= 64 + 40 && k <= 64 + 43;
    if (!marked) {
      EXPECT_EQ(gameGraphics.scroll1.pixels[k], 0) << k;
    }
  }
}

TEST_F(DecodeTest, Tiles16HalvesSwapWithHalfAreaFirst) {
  bytes.assign(0x400, 0);
  // A row is two groups of eight pixels, one in each area, and a tile takes 32 bytes per area.
  // Tile 1 row 3 is therefore at 0x20 + 6 = 0x26, with its other half at 0x126.
  bytes[0x20 + 2 * 3] = 0xFF;              // tile 1 row 3, base group: pen 1 everywhere
  bytes[0x20 + 0x100 + 2 * 3 + 1] = 0xFF;  // same row, half group: pen 2
  ASSERT_FALSE(decodeTiles16(imageOf(), Tiles16Set::Sprites, 2, 0, 0x200, 0x100, true));
  const uint8_t* row = gameGraphics.sprites.pixels + 256 + 16 * 3;
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(row[15], 1);
  EXPECT_EQ(label(gameGraphics.sprites.pixels), "Decoded sprites");
  // With the flag cleared the base group supplies pixels 0 to 7 and the half group pixels 8 to 15,
  // the reverse of the sprite call on the same bytes.
  ASSERT_FALSE(decodeTiles16(imageOf(), Tiles16Set::Scroll2, 2, 0, 0x200, 0x100, false));
  row = gameGraphics.scroll2.pixels + 256 + 16 * 3;
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[8], 2);
  EXPECT_EQ(label(gameGraphics.scroll2.pixels), "Decoded scroll 2");
}

TEST_F(DecodeTest, Tiles32GroupOrderAndLabels) {
  bytes.assign(0x1000, 0);
  uint32_t h = 0x400, p = 0x800, row = 4 * 7;
  bytes[row] = 0xFF;      // S+4r: pen 1
  bytes[h + row] = 0xFF;  // S+H+4r: pen 1 then pen 2 below
  bytes[h + row + 1] = 0xFF;
  bytes[row + 2 + p] = 0xFF;          // S+4r+2: pen 4
  bytes[h + row + 2 + p + 1] = 0xFF;  // S+H+4r+2: pen 8
  struct Case {
    bool halfAreaFirst;
    uint8_t pens[4];
    const char* label;
  } cases[] = {{true, {3, 1, 8, 4}, "Decoded scroll 3"}, {false, {1, 3, 4, 8}, "Decoded Scroll 3"}};
  for (const Case& c : cases) {
    ASSERT_FALSE(decodeTiles32(imageOf(), 1, 0, p, h, c.halfAreaFirst));
    const uint8_t* pixels = gameGraphics.scroll3.pixels + 32 * 7;
    for (int group = 0; group < 4; ++group)
      for (int k = 0; k < 8; ++k) EXPECT_EQ(pixels[8 * group + k], c.pens[group]) << group;
    EXPECT_EQ(label(gameGraphics.scroll3.pixels), c.label);
  }
}

TEST_F(DecodeTest, PlanarAlwaysDecodes8192TilesFromFourAreas) {
  bytes.assign(0x300000, 0);  // the last read is 0x21FFFF + 0x60000 + 0x80000
  uint32_t planes[4] = {0, 0x20000, 0x40000, 0x60000};
  uint32_t left = 0x80000;
  // The offset argument below is 0, yet tiles are read from 0x200000 onwards. At 16 bytes per tile
  // in each area, row 2 of tile 8191 is at 0x21FFF2.
  uint32_t q = 0x200000 + 16 * 8191 + 2;  // last tile, row 2
  bytes[q + planes[3]] = 0x80;            // right half, pixel 8: pen 8
  bytes[q + left + planes[1]] = 0x01;     // left half, pixel 7: pen 2
  ASSERT_FALSE(decodeTiles16Planar(imageOf(), 100, 0, planes[0], planes[1], planes[2], planes[3], left));
  // The requested count of 100 has no effect: 8192 tiles of 256 pixels make the 0x200000 bytes
  // checked below.
  EXPECT_EQ(gameGraphics.scroll2.count, 8192u);
  uint32_t size = 0;
  ASSERT_TRUE(trackedFind(gameGraphics.scroll2.pixels, &size, nullptr));
  EXPECT_EQ(size, 0x200000u);
  const uint8_t* row = gameGraphics.scroll2.pixels + 256 * 8191 + 16 * 2;
  EXPECT_EQ(row[7], 2);
  EXPECT_EQ(row[8], 8);
  EXPECT_EQ(row[0], 0);
}

TEST_F(DecodeTest, ArgumentsReachingPastTheImageDecodeNothing) {
  bytes.assign(0x100, 0);
  // Characters: 16 bytes each, the last group reads offset + 16 * count + P - 1.
  EXPECT_FALSE(decodeCharacters(imageOf(), 8, 0, 0x80));
  EXPECT_EQ(decodeCharacters(imageOf(), 8, 1, 0x80).cause, FailureCause::DriverRefused);
  EXPECT_EQ(decodeCharacters(imageOf(), 8, 0, 0x81).cause, FailureCause::DriverRefused);
  EXPECT_EQ(gameGraphics.scroll1.count, 8u);  // the refused calls left the set alone
  // Two tiles of 32 bytes plus 0x40 and 0x80 end exactly at 0x100, so one more byte of half
  // distance must fail.
  EXPECT_FALSE(decodeTiles16(imageOf(), Tiles16Set::Sprites, 2, 0, 0x40, 0x80, true));
  EXPECT_EQ(decodeTiles16(imageOf(), Tiles16Set::Sprites, 2, 0, 0x40, 0x81, true).cause,
            FailureCause::DriverRefused);
  // In 32-bit arithmetic 0xFFFFFFF0 + 32 would wrap to 0x10 and seem to fit, so the bounds check
  // must not wrap. The 32-pixel case with two 0xFFFFFFFF distances would likewise wrap to 0x7E.
  EXPECT_EQ(decodeTiles16(imageOf(), Tiles16Set::Scroll2, 1, 0xFFFFFFF0u, 0, 0, true).cause,
            FailureCause::DriverRefused);
  EXPECT_FALSE(decodeTiles32(imageOf(), 1, 0, 0x40, 0x40, false));
  EXPECT_EQ(decodeTiles32(imageOf(), 1, 0, 0x40, 0x41, false).cause, FailureCause::DriverRefused);
  EXPECT_EQ(decodeTiles32(imageOf(), 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, false).cause,
            FailureCause::DriverRefused);
  EXPECT_EQ(decodeTiles16Planar(imageOf(), 1, 0, 0, 0, 0, 0, 0).cause, FailureCause::DriverRefused);
  // 0x200000 + 8192 * 16 = 0x220000 is the smallest image that fits when all distances are zero; a
  // distance of 1 already reaches past it.
  std::vector<uint8_t> big(0x220000, 0);
  GraphicsImage planarImage{big.data(), uint32_t(big.size()), false};
  EXPECT_FALSE(decodeTiles16Planar(planarImage, 1, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(decodeTiles16Planar(planarImage, 1, 0, 0, 0, 1, 0, 0).cause, FailureCause::DriverRefused);
  EXPECT_EQ(decodeTiles16Planar(planarImage, 1, 0, 0, 0, 0, 0, 1).cause, FailureCause::DriverRefused);
}

TEST_F(DecodeTest, CountsAbove65535AreRefusedAndZeroIsAnEmptySet) {
  // The largest request here needs 65536 * 128 bytes, or 8 MiB, so with 32 MiB available only the
  // count can cause a refusal.
  bytes.assign(0x2000000, 0);
  EXPECT_EQ(decodeCharacters(imageOf(), 65536, 0, 0).cause, FailureCause::DriverRefused);
  EXPECT_EQ(decodeTiles16(imageOf(), Tiles16Set::Sprites, 65536, 0, 0, 0, true).cause,
            FailureCause::DriverRefused);
  EXPECT_EQ(decodeTiles32(imageOf(), 65536, 0, 0, 0, true).cause, FailureCause::DriverRefused);
  EXPECT_FALSE(decodeCharacters(imageOf(), 65535, 0, 0));
  EXPECT_EQ(gameGraphics.scroll1.count, 65535u);
  bytes.clear();
  EXPECT_FALSE(decodeCharacters(imageOf(), 0, 0, 0));
  EXPECT_EQ(gameGraphics.scroll1.count, 0u);
}

TEST_F(DecodeTest, ReleaseGivesEverySetAndClassArrayBack) {
  bytes.assign(0x1000, 0);
  uint32_t before = trackedCount();
  ASSERT_FALSE(decodeCharacters(imageOf(), 4, 0, 0));
  ASSERT_FALSE(decodeTiles16(imageOf(), Tiles16Set::Sprites, 4, 0, 0, 0, true));
  ASSERT_FALSE(decodeTiles16(imageOf(), Tiles16Set::Scroll2, 4, 0, 0, 0, true));
  ASSERT_FALSE(decodeTiles32(imageOf(), 4, 0, 0, 0, true));
  ASSERT_FALSE(classifyTiles(4, 4, 4, 4));
  // Four pixel blocks come from the decoders and three from classification, although classifyTiles
  // takes four counts.
  EXPECT_EQ(trackedCount(), before + 7);
  releaseGameGraphics();
  EXPECT_EQ(trackedCount(), before);
  EXPECT_EQ(gameGraphics.scroll3.pixels, nullptr);
  EXPECT_EQ(gameGraphics.scroll2Classes, nullptr);
  EXPECT_EQ(gameGraphics.scroll1ClassCount, 0u);
}

}  // namespace

namespace {

// A decoder without memory fails with the line standard output gets and
// keeps the set it had.
TEST_F(DecodeTest, DecoderWithoutMemoryFailsWithItsLine) {
  bytes.assign(0x400, 0);
  ASSERT_FALSE(decodeCharacters(imageOf(), 2, 0, 0));
  const uint8_t* kept = gameGraphics.scroll1.pixels;
  struct Case {
    std::function<Failure()> decode;
    // Expected console text in full. For sprites with the flag cleared it begins with a size line,
    // 3 * 256 = 768 bytes; with the flag set that line is absent.
    const char* console;
  };
  const Case cases[] = {
      {[&] { return decodeCharacters(imageOf(), 4, 0, 0); }, "Not enough memory!\n"},
      {[&] { return decodeTiles16(imageOf(), Tiles16Set::Sprites, 3, 0, 0, 0, false); },
       "\n3 sprites (16*16) for a total of 768 bytes\nNot enough memory!\n"},
      {[&] { return decodeTiles16(imageOf(), Tiles16Set::Sprites, 3, 0, 0, 0, true); },
       "Not enough memory!\n"},
      {[&] { return decodeTiles32(imageOf(), 1, 0, 0, 0, true); }, "Not enough memory!\n"},
  };
  for (const Case& c : cases) {
    // Armed again for each case, because one request makes only the next tracked allocation fail.
    trackedFailNextBlock();
    Failure f = c.decode();
    EXPECT_EQ(f.cause, FailureCause::NoMemory) << c.console;
    EXPECT_EQ(f.console, c.console);
    EXPECT_EQ(f.text, "Not enough memory");
    EXPECT_EQ(f.caption, "Erreur");
  }
  // The failed call asked for 4 characters, so the old pointer and a count of 2 show that the set
  // is replaced only once its new block exists.
  EXPECT_EQ(gameGraphics.scroll1.pixels, kept);
  EXPECT_EQ(gameGraphics.scroll1.count, 2u);
}

TEST_F(DecodeTest, ClassArrayWithoutMemoryFailsWithItsMessageBox) {
  bytes.assign(0x400, 0);
  ASSERT_FALSE(decodeCharacters(imageOf(), 4, 0, 0));
  trackedFailNextBlock();
  // Classification prints progress marks; capturing them keeps raw bytes out of the test output.
  testing::internal::CaptureStdout();
  Failure f = classifyTiles(4, 0, 0, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.cause, FailureCause::NoMemory);
  EXPECT_EQ(f.text, "CPS: Not enough memory");
  EXPECT_EQ(f.caption, "erreur");
  EXPECT_EQ(gameGraphics.scroll1Classes, nullptr);
  EXPECT_EQ(gameGraphics.scroll1ClassCount, 0u);
}

TEST_F(DecodeTest, ClassificationWritesFourProgressMarks) {
  testing::internal::CaptureStdout();
  // Even with every count zero the four marks appear, so they do not depend on there being tiles.
  EXPECT_FALSE(classifyTiles(0, 0, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xFE\xFE\xFE\xFE");
}

}  // namespace
