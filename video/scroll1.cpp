// Scroll 1: 8 x 8 characters with coarse scroll only; the 48 x 30 grid fills
// the drawing window exactly, so nothing is clipped.
#include "video/layers.h"
#include "video/tile_blit.h"

constexpr uint32_t SCROLL1_PALETTES = 32;  // the layer's first palette in the colour table

LayerTiles layerTiles(const TileSet& set, const uint8_t* classes, uint32_t classCount, uint32_t baseCode,
                      uint32_t tileCount, uint32_t firstCode) {
  uint32_t limit = set.pixels ? set.count : 0;
  if (classes && classCount < limit) limit = classCount;
  return {set.pixels, classes, firstCode, baseCode, tileCount, limit};
}

template <typename Pixel>
void drawScroll1(Pixel* window) {
  const GameGraphics& g = gameGraphics;
  if (!g.scroll1Classes) return;
  // A code equal to the base code is blank on this layer. Codes are 16-bit,
  // so a base code of 0xFFFF or more leaves nothing to draw (and its
  // successor must not wrap to 0).
  uint32_t base = videoConfig.scroll1BaseCode;
  uint32_t firstCode = (base < 0xFFFF ? base : 0xFFFF) + 1;
  LayerTiles tiles = layerTiles(g.scroll1, g.scroll1Classes, g.scroll1ClassCount, base,
                                videoConfig.scroll1TileCount, firstCode);
  const BlitTile<Pixel>* copies = tileCopies<Pixel>().tile8;
  const uint8_t* map = layerSources.scrollMaps[0];
  const uint32_t limit = layerSources.mapEntryLimits[0];
  int x0 = (video.scroll1X >> 3) + 8, y0 = video.scroll1Y >> 3;
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 48; ++c) {
      uint32_t e = mapEntry(uint32_t(x0 + c), uint32_t(y0 + r), 32);
      if (e >= limit) continue;  // past the end of GFXRAM
      uint16_t attribute = ramWord(map, e + 2);
      int32_t index = tileIndex(tiles, ramWord(map, e));
      if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) continue;
      copies[flipCode(attribute)](window + 8 * r * PITCH + 8 * c, tiles.pens + 64 * index,
                                  paletteColours<Pixel>(SCROLL1_PALETTES, attribute));
    }
  }
}

template void drawScroll1(uint8_t*);
template void drawScroll1(uint32_t*);
