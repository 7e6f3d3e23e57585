// Scroll 2: 16 x 16 tiles with fine scroll, drawn whole or line by line with
// row scroll, and the priority pass that puts chosen pens over the sprites.
#include "video/layers.h"
#include "video/tile_blit.h"

namespace {

constexpr uint32_t SCROLL2_PALETTES = 64;

LayerTiles scroll2Tiles() { return scrollLayerTiles(1); }

// Calls draw(x, y, code, attribute) for the 25 x 17 grid of tiles that covers
// the window at the current scroll-2 offsets.
template <typename Draw>
void forEachScroll2Tile(Draw draw) {
  const uint8_t* map = layerSources.scrollMaps[1];
  const uint32_t limit = layerSources.mapEntryLimits[1];
  int x0 = (video.scroll2X >> 4) + 4, y0 = video.scroll2Y >> 4;
  int fx = video.scroll2X & 15, fy = video.scroll2Y & 15;
  for (int r = 0; r < 17; ++r) {
    for (int c = 0; c < 25; ++c) {
      uint32_t e = mapEntry(uint32_t(x0 + c), uint32_t(y0 + r), 16);
      if (e >= limit) continue;  // past the end of GFXRAM
      draw(16 * c - fx, 16 * r - fy, ramWord(map, e), ramWord(map, e + 2));
    }
  }
}

template <typename Pixel>
void drawScroll2Whole(Pixel* window) {
  LayerTiles tiles = scroll2Tiles();
  if (!tiles.classes) return;
  const TileCopies<Pixel>& copies = tileCopies<Pixel>();
  forEachScroll2Tile([&](int x, int y, uint16_t code, uint16_t attribute) {
    int32_t index = tileIndex(tiles, code);
    if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) return;
    // A tile without pen 15 draws the same through the quicker opaque copy.
    const BlitTile<Pixel>* copy = tiles.classes[index] == TILE_OPAQUE ? copies.tile16Opaque : copies.tile16;
    placeTile(window, x, y, 16, copy[flipCode(attribute)], tiles.pens + 256 * index,
              paletteColours<Pixel>(SCROLL2_PALETTES, attribute));
  });
}

int16_t rowScrollValue(uint32_t entry) {
  const uint8_t* memory = layerSources.rowScroll + 2 * (entry & 1023);
  return int16_t(uint16_t(memory[0] << 8 | memory[1]));
}

// Draws count window pixels of one line from a tile row, starting at tile
// pixel column u: the partial tiles at the two ends of a line. Pen 15 keeps
// the pixel, except in the opaque copy of a tile that has no pen 15.
template <typename Pixel>
void drawPartialSpan(Pixel* out, int count, int u, bool opaque, bool flipX, const uint8_t* row,
                     const Pixel* colours) {
  for (int p = 0; p < count; ++p) {
    uint8_t pen = row[flipX ? 15 - (u + p) : u + p] & 15;
    if (opaque || pen != 15) out[p] = colours[pen];
  }
}

}  // namespace

int16_t rowScrollShift(int line) {
  return video.rowScrollEnabled ? rowScrollValue(uint32_t(line) + video.rowScrollOffset) : 0;
}

template <typename Pixel>
void drawScroll2Line(Pixel* window, int line) {
  LayerTiles tiles = scroll2Tiles();
  if (!tiles.classes) return;
  const TileCopies<Pixel>& copies = tileCopies<Pixel>();
  int x = int16_t(uint16_t(video.scroll2X + rowScrollValue(uint32_t(line) + video.rowScrollOffset)));
  int y = line + video.scroll2Y;
  int mapRow = y >> 4, tileLine = y & 15;
  int x0 = (x >> 4) + 4, fx = x & 15;
  const uint8_t* map = layerSources.scrollMaps[1];
  const uint32_t limit = layerSources.mapEntryLimits[1];
  Pixel* out = window + line * PITCH;
  for (int k = 0; k < 25; ++k) {
    int from = 16 * k - fx, to = from + 16;
    if (from < 0) from = 0;
    if (to > WINDOW_WIDTH) to = WINDOW_WIDTH;
    if (from >= to) continue;
    uint32_t e = mapEntry(uint32_t(x0 + k), uint32_t(mapRow), 16);
    if (e >= limit) continue;  // past the end of GFXRAM
    uint16_t attribute = ramWord(map, e + 2);
    int32_t index = tileIndex(tiles, ramWord(map, e));
    if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) continue;
    int v = (attribute & 0x40) ? 15 - tileLine : tileLine;
    bool flipX = (attribute & 0x20) != 0;
    const uint8_t* row = tiles.pens + 256 * index + 16 * v;
    const Pixel* colours = paletteColours<Pixel>(SCROLL2_PALETTES, attribute);
    bool opaque = tiles.classes[index] == TILE_OPAQUE;
    if (to - from == 16)
      copies.row16[opaque][flipX](out + from, row, colours);
    else
      drawPartialSpan(out + from, to - from, (from + fx) & 15, opaque, flipX, row, colours);
  }
}

template <typename Pixel>
void drawScroll2(Pixel* window) {
  if (!video.rowScrollEnabled) {
    drawScroll2Whole(window);
    return;
  }
  for (int line = 0; line < WINDOW_HEIGHT; ++line) drawScroll2Line(window, line);
}

// Tiles of priority groups 1-3 are drawn again over the sprites, keeping only
// the pens whose bits their group's mask sets.
template <typename Pixel>
void drawScroll2Priority(Pixel* window) {
  LayerTiles tiles = scroll2Tiles();
  tiles.classes = nullptr;
  if (!tiles.pens) return;
  const TileCopyPath& path = tileCopyPath();
  const BlitTile<Pixel>* copies = tileCopies<Pixel>().tile16;
  // Per group, each pen or 15 where the group's mask clears the pen's bit.
  alignas(16) uint8_t keptPens[4][16];
  for (int group = 1; group < 4; ++group)
    for (int pen = 0; pen < 16; ++pen)
      keptPens[group][pen] = (video.priorityMasks[group] >> pen) & 1 ? uint8_t(pen) : 15;
  forEachScroll2Tile([&](int x, int y, uint16_t code, uint16_t attribute) {
    uint32_t group = (attribute >> 7) & 3;
    if (group == 0) return;
    int32_t index = tileIndex(tiles, code);
    if (index < 0) return;
    alignas(32) uint8_t masked[256];
    if (!path.maskPens(masked, tiles.pens + 256 * index, keptPens[group])) return;  // nothing left to draw
    placeTile(window, x, y, 16, copies[flipCode(attribute)], masked,
              paletteColours<Pixel>(SCROLL2_PALETTES, attribute));
  });
}

template void drawScroll2Line(uint8_t*, int);
template void drawScroll2Line(uint32_t*, int);
template void drawScroll2(uint8_t*);
template void drawScroll2(uint32_t*);
template void drawScroll2Priority(uint8_t*);
template void drawScroll2Priority(uint32_t*);
