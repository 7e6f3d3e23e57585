// The tile layers' and sprites' edge cases, checked against hand-worked
// pixels (the golden scenes compare whole pictures with the reference).
#include <functional>

#include "scene.h"

namespace {

class LayerTest : public SceneFixture {
 public:
  void SetUp() override {
    SceneFixture::SetUp();
    // Colour n shows its pen in the low four bits, and is never black.
    for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n) colourTable[n] = uint8_t(0x80 | (n & 0x7F));
  }
  // Gives tile index of a set the pens pen(u, v) and classifies again.
  void setTile(TileSet& set, int size, uint32_t index, const std::function<uint8_t(int, int)>& pen) {
    for (int v = 0; v < size; ++v)
      for (int u = 0; u < size; ++u) set.pixels[(index * size + v) * size + u] = pen(u, v);
    ASSERT_FALSE(classifyTiles(64, 512, 96, 40));
  }
  static uint8_t penColour(uint8_t pen) { return uint8_t(0x80 | pen); }  // palette 0 of any group
};

TEST_F(LayerTest, Scroll1IgnoresFineScrollAndMovesByCharacters) {
  fillScroll1(*this);
  setLayerControl(layerOrder(1, 0, 0, 0));
  std::vector<uint8_t> at0 = renderFrame();
  video.scroll1X = 7;
  EXPECT_EQ(renderFrame(), at0);
  video.scroll1X = 8;
  std::vector<uint8_t> at8 = renderFrame();
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 376; ++x)
      ASSERT_EQ(windowPixel(at8, x, y), windowPixel(at0, x + 8, y)) << x << "," << y;
}

TEST_F(LayerTest, BaseCodeIsBlankOnScroll1AndTileZeroOnScroll2And3) {
  auto solid = [](int, int) { return uint8_t(5); };
  setTile(gameGraphics.scroll1, 8, 0, solid);
  setTile(gameGraphics.scroll2, 16, 0, solid);
  setTile(gameGraphics.scroll3, 32, 0, solid);
  putScroll1(8, 0, 0x20, 0);  // the base code: nothing
  putScroll1(9, 0, 0x60, 0);  // 0x40 past the base: tile 0 again after the wrap of 64
  putScroll2(4, 0, 0x100, 0);
  putScroll3(2, 1, 0x40, 0);
  setLayerControl(layerOrder(3, 2, 1, 0) | 0x000C);
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 3, 3), penColour(5));    // scroll 2 tile 0 at (0, 0)
  EXPECT_EQ(windowPixel(frame, 20, 40), penColour(5));  // scroll 3 tile 0 at (0, 32)
  EXPECT_EQ(windowPixel(frame, 20, 3), 0);              // scroll 1 base code: nothing over black
  putScroll2(4, 0, 0, 0);
  frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 3, 3), 0);
  EXPECT_EQ(windowPixel(frame, 10, 3), penColour(5));  // scroll 1 code 0x60 at (8, 0)
}

// Scroll 1 draws only codes above its base code; a base code at or above the
// highest code leaves the layer empty, also the largest value a driver gives.
TEST_F(LayerTest, Scroll1BaseCodeAtOrAboveEveryCodeDrawsNothing) {
  fillScroll1(*this);
  setLayerControl(layerOrder(1, 0, 0, 0));
  const std::vector<uint8_t> blank = freshFrame();
  ASSERT_NE(renderFrame(), blank);  // the map itself does draw
  for (uint32_t base : {0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    videoConfig.scroll1BaseCode = base;
    EXPECT_EQ(renderFrame(), blank) << std::hex << base;
  }
}

TEST_F(LayerTest, Scroll2CodeModuloTileCount) {
  videoConfig.scroll2TileCount = 0x400;
  setTile(gameGraphics.scroll2, 16, 0x20, [](int, int) { return uint8_t(9); });
  putScroll2(4, 0, 0x520, 0);
  putScroll2(5, 0, 0x0FF, 0);
  setLayerControl(layerOrder(2, 0, 0, 0) | 0x0004);
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 0, 0), penColour(9));
  EXPECT_EQ(windowPixel(frame, 20, 0), 0);
}

TEST_F(LayerTest, Scroll2MinusOneShowsMapColumn63AtWindowColumn0) {
  // Tile column 3, pixel 15 has pen 7; every other pixel of it pen 2.
  setTile(gameGraphics.scroll2, 16, 2, [](int u, int) { return uint8_t(u == 15 ? 7 : 2); });
  putScroll2(3, 0, 0x102, 0);
  video.scroll2X = -1;
  setLayerControl(layerOrder(2, 0, 0, 0) | 0x0004);
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 0, 0), penColour(7));
  EXPECT_EQ(windowPixel(frame, 1, 0), 0);
  EXPECT_EQ(video.scroll2X, -1);
}

TEST_F(LayerTest, RowScrollOf16MovesOnlyItsLineByOneTile) {
  setTile(gameGraphics.scroll2, 16, 2, [](int, int) { return uint8_t(4); });
  putScroll2(5, 0, 0x102, 0);  // window columns 16-31
  video.rowScrollEnabled = 1;
  video.rowScrollOffset = 1000;
  putRowScroll(1000 + 6, 16);
  setLayerControl(layerOrder(2, 0, 0, 0) | 0x0004);
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 16, 5), penColour(4));
  EXPECT_EQ(windowPixel(frame, 0, 5), 0);
  EXPECT_EQ(windowPixel(frame, 0, 6), penColour(4));
  EXPECT_EQ(windowPixel(frame, 16, 6), 0);
  EXPECT_EQ(video.scroll2X, 0);
}

TEST_F(LayerTest, PriorityGroupMaskKeepsOnlyTheChosenPens) {
  setTile(gameGraphics.scroll2, 16, 2, [](int u, int) { return uint8_t(u % 4); });  // pens 0-3
  putScroll2(4, 0, 0x102, 2 << 7);
  video.priorityMasks[2] = 0x8001;
  setLayerControl(layerOrder(0, 0, 0, 0) | 0x0004);  // sprites and the pass, no scroll-2 layer
  std::vector<uint8_t> frame = renderFrame();
  for (int u = 0; u < 16; ++u) EXPECT_EQ(windowPixel(frame, u, 3), u % 4 == 0 ? penColour(0) : 0) << u;
  putScroll2(4, 0, 0x102, 0);  // group 0: never in the pass
  video.priorityMasks[0] = 0xFFFF;
  EXPECT_EQ(windowPixel(renderFrame(), 0, 3), 0);
}

TEST_F(LayerTest, Scroll3TileAtMinus8And230ShowsColumns8To31AndRows0To9) {
  setTile(gameGraphics.scroll3, 32, 2, [](int u, int v) { return uint8_t(u >= 8 && v < 10 ? 6 : 3); });
  putScroll3(2, 8, 0x42, 0);
  video.scroll3X = 8, video.scroll3Y = 26;
  setLayerControl(layerOrder(3, 0, 0, 0) | 0x0008);
  std::vector<uint8_t> frame = renderFrame();
  for (int y = 225; y < 240; ++y)
    for (int x = 0; x < 30; ++x) {
      uint8_t expected = y >= 230 && x < 24 ? penColour(6) : 0;
      ASSERT_EQ(windowPixel(frame, x, y), expected) << x << "," << y;
    }
}

TEST_F(LayerTest, OpaqueScroll3PaintsPen15AndStillSkipsEmptyTiles) {
  setTile(gameGraphics.scroll3, 32, 2, [](int u, int) { return uint8_t(u == 0 ? 1 : 15); });
  putScroll3(2, 0, 0x42, 3);  // class 1, palette 3
  putScroll3(3, 0, 0x43, 0);  // tile 3: class 0
  setLayerControl(layerOrder(3, 0, 0, 0) | 0x0008);
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 5, 5), colourTable[16 * (96 + 3) + 15]);
  EXPECT_EQ(windowPixel(frame, 40, 5), 0);
  setLayerControl(layerOrder(1, 3, 0, 0) | 0x0008);  // second field: transparent
  EXPECT_EQ(windowPixel(renderFrame(), 5, 5), 0);
}

TEST_F(LayerTest, SpritePlacementLimits) {
  setTile(gameGraphics.sprites, 16, 2, [](int u, int v) { return uint8_t(u == 15 ? 8 : v == 0 ? 9 : 1); });
  setLayerControl(layerOrder(0, 0, 0, 0));
  struct Case {
    uint16_t x, y;
    int windowX, windowY;  // a pixel that must be drawn, or -1 for nothing at all
    uint8_t pen;
  } cases[] = {{47, 100, -1, -1, 0},  {48, 100, -1, -1, 0},     {49, 100, 0, 101, 8}, {100, 239, 37, 239, 9},
               {100, 240, -1, -1, 0}, {100, 0xFFF0, -1, -1, 0}, {0, 0, -1, -1, 0}};
  for (const Case& c : cases) {
    putObject(0, c.x, c.y, 2, 0);
    std::vector<uint8_t> frame = renderFrame();
    size_t drawn = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 384; ++x) drawn += windowPixel(frame, x, y) != 0;
    if (c.windowX < 0) {
      EXPECT_EQ(drawn, 0u) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(windowPixel(frame, c.windowX, c.windowY), penColour(c.pen)) << c.x << "," << c.y;
    }
  }
}

TEST_F(LayerTest, MirroredBlockReversesTileOrderAndEachTile) {
  std::vector<uint8_t> big(0x4000 * 256, 15);
  gameGraphics.sprites.pixels = big.data();
  gameGraphics.sprites.count = 0x4000;
  // Tile c has pen (c & 15) in column 0 only.
  for (uint32_t c : {0x100u, 0x101u, 0x110u, 0x111u, 0x1000u})
    for (int v = 0; v < 16; ++v) big[c * 256 + v * 16] = uint8_t(c & 15 ? c & 15 : 12);
  putObject(0, 164, 50, 0x100, 0x1120);
  setLayerControl(layerOrder(0, 0, 0, 0));
  std::vector<uint8_t> frame = renderFrame();
  // Mirrored, column 0 of each tile lands in its column 15.
  EXPECT_EQ(windowPixel(frame, 100 + 15, 50), penColour(1));   // code 0x101 top left
  EXPECT_EQ(windowPixel(frame, 116 + 15, 50), penColour(12));  // code 0x100 top right
  EXPECT_EQ(windowPixel(frame, 100 + 15, 66), penColour(1));   // code 0x111
  EXPECT_EQ(windowPixel(frame, 116 + 15, 66), penColour(12));  // code 0x110
  EXPECT_EQ(windowPixel(frame, 100, 50), 0);
  putObject(0, 164, 50, 0x5000, 0);  // 0x5000 mod 0x4000
  EXPECT_EQ(windowPixel(renderFrame(), 100, 60), penColour(12));
}

TEST_F(LayerTest, BlockAtOriginKeepsItsVisibleTilesAndEntryZeroIsInFront) {
  std::fill(spritePixels.begin(), spritePixels.end(), 3);
  setLayerControl(layerOrder(0, 0, 0, 0));
  putObject(0, 0, 0, 0, 0x1400);  // 5 x 2 tiles: only the column at X = 64 can show
  std::vector<uint8_t> frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 0, 0), penColour(3));
  EXPECT_EQ(windowPixel(frame, 15, 31), penColour(3));
  EXPECT_EQ(windowPixel(frame, 16, 0), 0);
  putObject(0, 100, 100, 0, 0x0001);  // palette 1
  putObject(1, 108, 104, 0, 0x0002);  // palette 2, behind entry 0
  frame = renderFrame();
  EXPECT_EQ(windowPixel(frame, 50, 110), colourTable[16 * 1 + 3]);
  EXPECT_EQ(windowPixel(frame, 58, 118), colourTable[16 * 2 + 3]);
}

}  // namespace
