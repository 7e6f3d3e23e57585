// The renderers' view for the inspector: the tiles each scroll layer takes,
// the map cell under a window pixel, and the identity composition (the
// renderers drawing with a colour table whose entries name themselves).
#include <algorithm>
#include <cstring>

#include "video/frame_buffer.h"
#include "video/layers.h"

namespace {

LayerTiles layerTiles(const TileSet& set, const uint8_t* classes, uint32_t classCount, uint32_t baseCode,
                      uint32_t tileCount, uint32_t firstCode) {
  uint32_t limit = set.pixels ? set.count : 0;
  if (classes && classCount < limit) limit = classCount;
  return {set.pixels, classes, firstCode, baseCode, tileCount, limit};
}

}  // namespace

LayerTiles scrollLayerTiles(int layer) {
  const GameGraphics& g = gameGraphics;
  const VideoConfig& c = videoConfig;
  switch (layer) {
    case 0: {
      // A code equal to the base code is blank on this layer. Codes are
      // 16-bit, so a base code of 0xFFFF or more leaves nothing to draw (and
      // its successor must not wrap to 0).
      uint32_t base = c.scroll1BaseCode;
      uint32_t firstCode = (base < 0xFFFF ? base : 0xFFFF) + 1;
      return layerTiles(g.scroll1, g.scroll1Classes, g.scroll1ClassCount, base, c.scroll1TileCount,
                        firstCode);
    }
    case 1:
      return layerTiles(g.scroll2, g.scroll2Classes, g.scroll2ClassCount, c.scroll2BaseCode,
                        c.scroll2TileCount, c.scroll2BaseCode);
    default:
      return layerTiles(g.scroll3, g.scroll3Classes, g.scroll3ClassCount, c.scroll3BaseCode,
                        c.scroll3TileCount, c.scroll3BaseCode);
  }
}

ScrollCell scrollCellAt(int layer, int x, int y, bool priorityPass) {
  int sx, sy, size, extra;  // the layer's offsets, tile size, and the map columns left of the window
  if (layer == 0) {
    sx = video.scroll1X & ~7, sy = video.scroll1Y & ~7, size = 8, extra = 8;
  } else if (layer == 1) {
    sx = video.scroll2X, sy = video.scroll2Y, size = 16, extra = 4;
    if (!priorityPass) sx = int16_t(uint16_t(sx + rowScrollShift(y)));
  } else {
    sx = video.scroll3X, sy = video.scroll3Y, size = 32, extra = 2;
  }
  // The renderers step whole tiles from the offset's tile and then the fine
  // offset: the same as the floor of (offset + pixel) / size.
  int shift = layer == 0 ? 3 : layer == 1 ? 4 : 5;
  uint32_t column = uint32_t((sx >> shift) + extra + ((x + (sx & (size - 1))) >> shift)) & 63;
  uint32_t row = uint32_t((sy >> shift) + ((y + (sy & (size - 1))) >> shift)) & 63;
  return {column, row, mapEntry(column, row, scrollBandRows(layer))};
}

namespace {

uint32_t identities[COLOUR_TABLE_SIZE];

void nameColours(ComposedPass pass, uint32_t entry, uint32_t count) {
  for (uint32_t n = 0; n < count; ++n) identities[n] = makeIdentity(pass, entry, n);
}

constexpr uint32_t OBJECT_COLOURS = 32 * 16;  // the objects' palettes 0-31

struct IdentityPasses {
  void scroll1(uint32_t* window) {
    nameColours(PASS_SCROLL1, 0, COLOUR_TABLE_SIZE);
    drawScroll1(window);
  }
  void scroll2(uint32_t* window) {
    nameColours(PASS_SCROLL2, 0, COLOUR_TABLE_SIZE);
    drawScroll2(window);
  }
  void scroll3(uint32_t* window, bool opaque) {
    nameColours(PASS_SCROLL3, 0, COLOUR_TABLE_SIZE);
    drawScroll3(window, opaque);
  }
  void scroll2Priority(uint32_t* window) {
    nameColours(PASS_SCROLL2_PRIORITY, 0, COLOUR_TABLE_SIZE);
    drawScroll2Priority(window);
  }
  // Each entry alone, as a list of one entry and the end marker, in the
  // order the whole list draws them.
  void objects(uint32_t* window) {
    const LayerSources whole = layerSources;
    uint8_t single[16] = {};
    single[15] = 0xFF;  // the second entry's attribute word, 0xFF00 in host order
    for (int k = int(objectListLength(whole)) - 1; k >= 0; --k) {
      std::memcpy(single, whole.objects + 8 * k, 8);
      layerSources.objects = single;
      layerSources.objectEntries = 2;
      nameColours(PASS_OBJECT, uint32_t(k), OBJECT_COLOURS);
      drawSprites(window);
    }
    layerSources = whole;
  }
};

}  // namespace

void composeIdentities(uint32_t* frame, const int32_t (&enables)[4]) {
  std::fill(frame, frame + FRAME_BUFFER_SIZE, 0u);
  if (!board.videoRegisters) return;
  uint32_t* colours = board.colourTable32;
  board.colourTable32 = identities;
  chooseLayerSources();
  IdentityPasses passes;
  composeLayers(frame + DRAW_WINDOW_OFFSET, enables, passes);
  board.colourTable32 = colours;
}
