// Scroll 1: 8 x 8 characters with coarse scroll only; the 48 x 30 grid fills
// the drawing window exactly, so nothing is clipped.
#include "video/layers.h"
#include "video/tile_blit.h"

constexpr uint32_t SCROLL1_PALETTES = 32;  // the layer's first palette in the colour table

template <typename Pixel>
void drawScroll1(Pixel* window) {
  LayerTiles tiles = scrollLayerTiles(0);
  if (!tiles.classes) return;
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
