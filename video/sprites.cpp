// Sprites: the object list (OBJECTRAM, or GFXRAM at the object base), drawn from its last entry to its
// first so that entry 0 is in front; blocks are grids of consecutive codes.
#include "video/layers.h"
#include "video/tile_blit.h"

namespace {

constexpr uint16_t END_MARKER = 0xFF00;

template <typename Pixel>
void drawBlock(Pixel* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute) {
  int w = ((attribute >> 8) & 15) + 1, h = ((attribute >> 12) & 15) + 1;
  bool mirrorX = attribute & 0x20, mirrorY = attribute & 0x40;
  uint16_t tileAttribute = attribute & 0xFF;
  for (int i = 0; i < h; ++i) {
    int row = mirrorY ? h - 1 - i : i;
    for (int j = 0; j < w; ++j) {
      int column = mirrorX ? w - 1 - j : j;
      drawSprite(window, uint16_t(x + 16 * j), uint16_t(y + 16 * i), uint16_t(code + 16 * row + column),
                 tileAttribute);
    }
  }
}

}  // namespace

template <typename Pixel>
void drawSprite(Pixel* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute) {
  const TileSet& set = gameGraphics.sprites;
  if ((x == 0 && y == 0) || !set.pixels || set.count == 0) return;
  int left = int(x) - 64, top = int(y);
  if (left + 16 < 0 || left >= WINDOW_WIDTH || top >= WINDOW_HEIGHT) return;
  uint32_t index = code % set.count;
  placeTile(window, left, top, 16, tileCopies<Pixel>().tile16[flipCode(attribute)], set.pixels + 256 * index,
            paletteColours<Pixel>(0, attribute));
}

template <typename Pixel>
void drawSprites(Pixel* window) {
  // The list also ends where GFXRAM does.
  const uint8_t* list = layerSources.objects;
  const int entries = int(layerSources.objectEntries);
  int n = 0;
  while (n < entries && ramWord(list, 8 * n + 6) != END_MARKER) ++n;
  for (int k = n - 1; k >= 0; --k) {
    const uint8_t* entry = list + 8 * k;
    uint16_t x = ramWord(entry, 0), y = ramWord(entry, 2), code = ramWord(entry, 4),
             attribute = ramWord(entry, 6);
    if (attribute & 0xFF00)
      drawBlock(window, x, y, code, attribute);
    else
      drawSprite(window, x, y, code, attribute);
  }
}

template void drawSprite(uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t);
template void drawSprite(uint32_t*, uint16_t, uint16_t, uint16_t, uint16_t);
template void drawSprites(uint8_t*);
template void drawSprites(uint32_t*);
