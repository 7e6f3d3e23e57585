// Scenes for the renderer tests: tile sets with recognisable patterns, a
// colour table, and helpers that place tile-map entries and objects straight
// into the RAM blocks, as the game would, with no CPU involved.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>

#include "board_fixture.h"
#include "video/frame_buffer.h"

// Tile pens: every eighth tile (from 3) is all pen 15, every eighth (from 1) has no
// pen 15, the others mix; the pattern is asymmetric so that flips show.
inline uint8_t patternPen(uint32_t index, int u, int v) {
  if (index % 8 == 3) return 15;
  if (index % 8 == 1) return uint8_t((u + 2 * v + index) % 15);
  uint32_t value = (7 * u + 3 * v * v + 5 * index) % 19;
  return uint8_t(value >= 15 ? 15 : value);
}

class SceneFixture : public BoardFixture {
 public:
  void SetUp() override {
    BoardFixture::SetUp();
    makeSet(scroll1Pixels, gameGraphics.scroll1, 8, 64);
    makeSet(spritePixels, gameGraphics.sprites, 16, 512);
    makeSet(scroll2Pixels, gameGraphics.scroll2, 16, 96);
    makeSet(scroll3Pixels, gameGraphics.scroll3, 32, 40);
    ASSERT_FALSE(classifyTiles(64, 512, 96, 40));
    // Each palette its own red and blue, the pen as green: pictures stay readable.
    for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n) {
      uint32_t palette = n >> 4, pen = n & 15;
      colourTable[n] = uint8_t(((palette * 3 + 1) & 7) << 5 | (pen >> 1) << 2 | ((palette >> 1) & 3));
    }
    videoConfig.layerControlOffset = 0x66;
    videoConfig.scroll1BaseCode = 0x20;
    videoConfig.scroll1TileCount = 64;
    videoConfig.scroll2BaseCode = 0x100;
    videoConfig.scroll2TileCount = 96;
    videoConfig.scroll3BaseCode = 0x40;
    videoConfig.scroll3TileCount = 40;
    videoConfig.scroll2EnableMask = 0x0004;
    videoConfig.scroll3EnableMask = 0x0008;
    videoConfig.priorityMaskOffsets[0] = 0x68;
    videoConfig.priorityMaskOffsets[1] = 0x6A;
    videoConfig.priorityMaskOffsets[2] = 0x6C;
    videoConfig.priorityMaskOffsets[3] = 0x6E;
    // Objects start as end markers so that a scene lists only its own.
    for (int k = 0; k < 256; ++k) putObject(k, 0, 0, 0, 0xFF00);
  }

  void makeSet(std::vector<uint8_t>& pixels, TileSet& set, int size, uint32_t count) {
    pixels.assign(size_t(size) * size * count, 0);
    for (uint32_t i = 0; i < count; ++i)
      for (int v = 0; v < size; ++v)
        for (int u = 0; u < size; ++u) pixels[(i * size + v) * size + u] = patternPen(i, u, v);
    set.pixels = pixels.data();
    set.count = count;
  }

  static void putWord(std::vector<uint8_t>& ram, uint32_t offset, uint16_t word) {
    ram[offset] = uint8_t(word);
    ram[offset + 1] = uint8_t(word >> 8);
  }
  void putScroll1(uint32_t x, uint32_t y, uint16_t code, uint16_t attribute) {
    x &= 63, y &= 63;
    uint32_t e = x * 128 + (y & 31) * 4 + (y & 32) * 256;
    putWord(scroll1Ram, e, code), putWord(scroll1Ram, e + 2, attribute);
  }
  void putScroll2(uint32_t x, uint32_t y, uint16_t code, uint16_t attribute) {
    x &= 63, y &= 63;
    uint32_t e = x * 64 + (y & 15) * 4 + (y & 48) * 256;
    putWord(scroll2Ram, e, code), putWord(scroll2Ram, e + 2, attribute);
  }
  void putScroll3(uint32_t x, uint32_t y, uint16_t code, uint16_t attribute) {
    x &= 63, y &= 63;
    uint32_t e = x * 32 + (y & 7) * 4 + (y & 56) * 256;
    putWord(scroll3Ram, e, code), putWord(scroll3Ram, e + 2, attribute);
  }
  void putObject(int k, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute) {
    putWord(objectRam, 8 * k, x), putWord(objectRam, 8 * k + 2, y);
    putWord(objectRam, 8 * k + 4, code), putWord(objectRam, 8 * k + 6, attribute);
  }
  void putRowScroll(uint32_t entry, int16_t value) {
    rowScrollRam[2 * (entry & 1023)] = uint8_t(uint16_t(value) >> 8);
    rowScrollRam[2 * (entry & 1023) + 1] = uint8_t(value);
  }
  void putRegister(uint32_t index, uint16_t word) {
    videoRegisters[index] = uint8_t(word >> 8);
    videoRegisters[(index + 1) & 0xFF] = uint8_t(word);
  }
  void setLayerControl(uint16_t word) { putRegister(videoConfig.layerControlOffset, word); }

  // Full colour: palette words with the same layout of red, green and blue
  // as the 3:3:2 table above, at brightness levels that vary by palette,
  // converted by the palette's own conversion at depth 32.
  void useFullColour() {
    for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n) {
      uint32_t palette = n >> 4, pen = n & 15;
      uint32_t word =
          (15 - palette % 6) << 12 | ((palette * 5 + 3) & 15) << 8 | pen << 4 | ((palette * 3) & 15);
      paletteRam[2 * n] = uint8_t(word >> 8), paletteRam[2 * n + 1] = uint8_t(word);
    }
    setVideoColourDepth(COLOUR_DEPTH_32);
  }

  // The frame buffer as the frame loop hands it over: a mark outside the
  // drawing rows and black rows 8-247.
  template <typename Pixel = uint8_t>
  static std::vector<Pixel> freshFrame() {
    std::vector<Pixel> frame(FRAME_BUFFER_SIZE, Pixel(0xA5A5A5A5u));
    std::fill(frame.begin() + RENDER_CLEAR_OFFSET, frame.begin() + RENDER_CLEAR_OFFSET + RENDER_CLEAR_SIZE,
              0);
    return frame;
  }
  // Rendered at the current colour depth, whose pixel form Pixel must be.
  template <typename Pixel = uint8_t>
  std::vector<Pixel> renderFrame() {
    std::vector<Pixel> frame = freshFrame<Pixel>();
    cpsRender(reinterpret_cast<uint8_t*>(frame.data()));
    return frame;
  }
  template <typename Pixel>
  static Pixel windowPixel(const std::vector<Pixel>& frame, int x, int y) {
    return frame[size_t(DRAW_WINDOW_OFFSET + y * FRAME_BUFFER_WIDTH + x)];
  }
  uint8_t colourOf(uint32_t groupBase, uint32_t palette, uint32_t pen) const {
    return colourTable[16 * (groupBase + palette) + pen];
  }

  std::vector<uint8_t> scroll1Pixels, spritePixels, scroll2Pixels, scroll3Pixels;
};

// Fields of the layer-control word from bottom to top (0 sprites, 1-3 scroll 1-3).
inline uint16_t layerOrder(int first, int second, int third, int last) {
  return uint16_t(first << 6 | second << 8 | third << 10 | last << 12);
}

// Fills a whole tile map: codes walk through and past the set from just
// below the base code, attributes through every flip and many palettes.
inline void fillScroll1(SceneFixture& s, int codeStep = 7) {
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      s.putScroll1(x, y, uint16_t(0x1E + (x * codeStep + y * 3) % 80),
                   uint16_t(((x + y) & 3) << 5 | (x * y) % 32));
}
inline void fillScroll2(SceneFixture& s, uint16_t groups = 0) {
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      uint16_t group = groups ? uint16_t(((x + 2 * y) % 4) << 7) : 0;
      s.putScroll2(x, y, uint16_t(0xFE + (x * 5 + y * 11) % 120),
                   uint16_t(((x + 3 * y) & 3) << 5 | (x + y) % 32 | group));
    }
}
inline void fillScroll3(SceneFixture& s) {
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      s.putScroll3(x, y, uint16_t(0x3F + (x * 3 + y * 7) % 50),
                   uint16_t(((x + y) & 3) << 5 | (3 * x + y) % 32));
}
