// Scroll 3: 32 x 32 tiles with fine scroll; opaque when it is the bottom
// layer, so that pen 15 shows colour 15 of its palette.
#include "video/layers.h"
#include "video/tile_blit.h"

constexpr uint32_t SCROLL3_PALETTES = 96;  // the layer's first palette in the colour table

template <typename Pixel>
void drawScroll3(Pixel* window, bool opaque) {
  LayerTiles tiles = scrollLayerTiles(2);
  if (!tiles.classes) return;
  const TileCopies<Pixel>& all = tileCopies<Pixel>();
  const BlitTile<Pixel>* copies = opaque ? all.tile32Opaque : all.tile32;
  const uint8_t* map = layerSources.scrollMaps[2];
  const uint32_t limit = layerSources.mapEntryLimits[2];
  int x0 = (video.scroll3X >> 5) + 2, y0 = video.scroll3Y >> 5;
  int fx = video.scroll3X & 31, fy = video.scroll3Y & 31;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 13; ++c) {
      uint32_t e = mapEntry(uint32_t(x0 + c), uint32_t(y0 + r), 8);
      if (e >= limit) continue;  // past the end of GFXRAM
      uint16_t attribute = ramWord(map, e + 2);
      int32_t index = tileIndex(tiles, ramWord(map, e));
      if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) continue;
      // A tile without pen 15 draws the same through the quicker opaque copy.
      const BlitTile<Pixel>* copy = tiles.classes[index] == TILE_OPAQUE ? all.tile32Opaque : copies;
      placeTile(window, 32 * c - fx, 32 * r - fy, 32, copy[flipCode(attribute)], tiles.pens + 1024 * index,
                paletteColours<Pixel>(SCROLL3_PALETTES, attribute));
    }
  }
}

template void drawScroll3(uint8_t*, bool);
template void drawScroll3(uint32_t*, bool);
