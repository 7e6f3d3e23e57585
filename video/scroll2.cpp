// Scroll 2: 16 x 16 tiles with fine scroll, drawn whole or line by line with
// row scroll, and the priority pass that puts chosen pens over the sprites.
#include "video/layers.h"
#include "video/tile_blit.h"

namespace {

constexpr uint32_t SCROLL2_PALETTES = 64;

uint32_t scroll2Entry(uint32_t x, uint32_t y) {
  x &= 63, y &= 63;
  return x * 64 + (y & 15) * 4 + (y & 48) * 256;
}

LayerTiles scroll2Tiles() {
  const GameGraphics& g = gameGraphics;
  return layerTiles(g.scroll2, g.scroll2Classes, g.scroll2ClassCount, videoConfig.scroll2BaseCode,
                    videoConfig.scroll2TileCount, videoConfig.scroll2BaseCode);
}

// Calls draw(x, y, code, attribute) for the 25 x 17 grid of tiles that covers
// the window at the current scroll-2 offsets.
template <typename Draw>
void forEachScroll2Tile(Draw draw) {
  int x0 = (video.scroll2X >> 4) + 4, y0 = video.scroll2Y >> 4;
  int fx = video.scroll2X & 15, fy = video.scroll2Y & 15;
  for (int r = 0; r < 17; ++r) {
    for (int c = 0; c < 25; ++c) {
      uint32_t e = scroll2Entry(uint32_t(x0 + c), uint32_t(y0 + r));
      draw(16 * c - fx, 16 * r - fy, ramWord(board.scroll2Ram, e), ramWord(board.scroll2Ram, e + 2));
    }
  }
}

void drawScroll2Whole(uint8_t* window) {
  LayerTiles tiles = scroll2Tiles();
  if (!tiles.classes) return;
  forEachScroll2Tile([&](int x, int y, uint16_t code, uint16_t attribute) {
    int32_t index = tileIndex(tiles, code);
    if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) return;
    placeTile(window, x, y, 16, blitTile16[flipCode(attribute)], tiles.pens + 256 * index,
              paletteColours(SCROLL2_PALETTES, attribute));
  });
}

int16_t rowScrollValue(uint32_t entry) {
  const uint8_t* memory = board.rowScrollRam + 2 * (entry & 1023);
  return int16_t(uint16_t(memory[0] << 8 | memory[1]));
}

// Draws window pixels [from, to) of one line from a tile row, whose pixel
// column for window pixel p is (p + fx) AND 15.
void drawLineSpan(uint8_t* out, int from, int to, int fx, const uint8_t* row, bool flipX, const uint8_t* colours) {
  uint8_t list[16];
  for (int i = 0; i < 16; ++i) list[i] = colours[i];
  for (int p = from; p < to; ++p) {
    int u = (p + fx) & 15;
    list[15] = out[p];
    out[p] = list[row[flipX ? 15 - u : u] & 15];
  }
}

}  // namespace

void drawScroll2Line(uint8_t* window, int line) {
  LayerTiles tiles = scroll2Tiles();
  if (!tiles.classes) return;
  int x = int16_t(uint16_t(video.scroll2X + rowScrollValue(uint32_t(line) + video.rowScrollOffset)));
  int y = line + video.scroll2Y;
  int mapRow = y >> 4, tileLine = y & 15;
  int x0 = (x >> 4) + 4, fx = x & 15;
  uint8_t* out = window + line * PITCH;
  for (int k = 0; k < 25; ++k) {
    int from = 16 * k - fx, to = from + 16;
    if (from < 0) from = 0;
    if (to > WINDOW_WIDTH) to = WINDOW_WIDTH;
    if (from >= to) continue;
    uint32_t e = scroll2Entry(uint32_t(x0 + k), uint32_t(mapRow));
    uint16_t attribute = ramWord(board.scroll2Ram, e + 2);
    int32_t index = tileIndex(tiles, ramWord(board.scroll2Ram, e));
    if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) continue;
    int v = (attribute & 0x40) ? 15 - tileLine : tileLine;
    drawLineSpan(out, from, to, fx, tiles.pens + 256 * index + 16 * v, attribute & 0x20,
                 paletteColours(SCROLL2_PALETTES, attribute));
  }
}

void drawScroll2(uint8_t* window) {
  if (!video.rowScrollEnabled) {
    drawScroll2Whole(window);
    return;
  }
  for (int line = 0; line < WINDOW_HEIGHT; ++line) drawScroll2Line(window, line);
}

// Tiles of priority groups 1-3 are drawn again over the sprites, keeping only
// the pens whose bits their group's mask sets.
void drawScroll2Priority(uint8_t* window) {
  LayerTiles tiles = scroll2Tiles();
  tiles.classes = nullptr;
  if (!tiles.pens) return;
  forEachScroll2Tile([&](int x, int y, uint16_t code, uint16_t attribute) {
    uint32_t group = (attribute >> 7) & 3;
    if (group == 0) return;
    int32_t index = tileIndex(tiles, code);
    if (index < 0) return;
    uint16_t mask = video.priorityMasks[group];
    const uint8_t* pens = tiles.pens + 256 * index;
    uint8_t masked[256];
    for (int i = 0; i < 256; ++i) masked[i] = (mask >> (pens[i] & 15)) & 1 ? pens[i] : 15;
    placeTile(window, x, y, 16, blitTile16[flipCode(attribute)], masked,
              paletteColours(SCROLL2_PALETTES, attribute));
  });
}
