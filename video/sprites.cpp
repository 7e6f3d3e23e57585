// Sprites: the object list (OBJECTRAM, or GFXRAM at the object base), drawn from its last entry to its
// first so that entry 0 is in front; blocks are grids of consecutive codes.
#include "video/layers.h"
#include "video/tile_blit.h"

namespace {

// Compared with the whole attribute word, so 0xFF01 is still a 16 x 16 block, not the end.
constexpr uint16_t END_MARKER = 0xFF00;

}  // namespace

// The list also ends where GFXRAM does.
uint32_t objectListLength(const LayerSources& sources) {
  uint32_t n = 0;
  while (n < sources.objectEntries && ramWord(sources.objects, 8 * n + 6) != END_MARKER) ++n;
  return n;
}

template <typename Pixel>
void drawSprite(Pixel* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute) {
  const TileSet& set = gameGraphics.sprites;
  int left, top;
  if (!objectTilePlace(x, y, left, top) || !set.pixels || set.count == 0) return;
  if (left + 16 < 0 || left >= WINDOW_WIDTH || top >= WINDOW_HEIGHT) return;
  uint32_t index = code % set.count;
  placeTile(window, left, top, 16, tileCopies<Pixel>().tile16[flipCode(attribute)], set.pixels + 256 * index,
            paletteColours<Pixel>(0, attribute));
}

template <typename Pixel>
void drawSprites(Pixel* window) {
  const uint8_t* list = layerSources.objects;
  for (int k = int(objectListLength(layerSources)) - 1; k >= 0; --k) {
    const uint8_t* entry = list + 8 * k;
    uint16_t tileAttribute = ramWord(entry, 6) & 0xFF;
    forEachBlockTile(
        ramWord(entry, 0), ramWord(entry, 2), ramWord(entry, 4), ramWord(entry, 6),
        [&](uint16_t x, uint16_t y, uint16_t code) { drawSprite(window, x, y, code, tileAttribute); });
  }
}

// The template bodies live here, so other files can link only to these pixel forms.
template void drawSprite(uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t);
template void drawSprite(uint32_t*, uint16_t, uint16_t, uint16_t, uint16_t);
template void drawSprites(uint8_t*);
template void drawSprites(uint32_t*);
