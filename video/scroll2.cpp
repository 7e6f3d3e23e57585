// Scroll 2: 16 x 16 tiles with fine scroll, drawn whole or line by line with
// row scroll, and the priority pass that puts chosen pens over the sprites.
#include <cstring>

#include "video/layers.h"
#include "video/tile_blit.h"

namespace {

constexpr uint32_t SCROLL2_PALETTES = 64;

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
      uint32_t e = mapEntry(uint32_t(x0 + c), uint32_t(y0 + r), 16);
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
    // A tile without pen 15 draws the same through the quicker opaque copy.
    const BlitTile* copies = tiles.classes[index] == TILE_OPAQUE ? blitTile16Opaque : blitTile16;
    placeTile(window, x, y, 16, copies[flipCode(attribute)], tiles.pens + 256 * index,
              paletteColours(SCROLL2_PALETTES, attribute));
  });
}

int16_t rowScrollValue(uint32_t entry) {
  const uint8_t* memory = board.rowScrollRam + 2 * (entry & 1023);
  return int16_t(uint16_t(memory[0] << 8 | memory[1]));
}

// Draws window pixels [from, to) of one line from a tile row, starting at
// tile pixel column u. Pen 15 keeps the pixel through entry 15 of the colour
// list, as in the tile copies; a row of an opaque tile has no pen 15.
template <bool Opaque, bool FlipX>
void drawLineSpan(uint8_t* out, int count, int u, const uint8_t* row, const uint8_t* colours) {
  uint8_t list[16];
  std::memcpy(list, colours, 16);
  auto pixel = [&](int p, int column) {
    if constexpr (!Opaque) list[15] = out[p];
    out[p] = list[row[FlipX ? 15 - column : column] & 15];
  };
  if (count == 16) {  // a whole tile row, the common case: a loop of constant length
    for (int p = 0; p < 16; ++p) pixel(p, p);
    return;
  }
  for (int p = 0; p < count; ++p) pixel(p, u + p);
}

using LineSpan = void (*)(uint8_t* out, int count, int u, const uint8_t* row, const uint8_t* colours);
// By [opaque][horizontal flip].
constexpr LineSpan lineSpans[2][2] = {{drawLineSpan<false, false>, drawLineSpan<false, true>},
                                      {drawLineSpan<true, false>, drawLineSpan<true, true>}};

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
    uint32_t e = mapEntry(uint32_t(x0 + k), uint32_t(mapRow), 16);
    uint16_t attribute = ramWord(board.scroll2Ram, e + 2);
    int32_t index = tileIndex(tiles, ramWord(board.scroll2Ram, e));
    if (index < 0 || tiles.classes[index] == TILE_TRANSPARENT) continue;
    int v = (attribute & 0x40) ? 15 - tileLine : tileLine;
    LineSpan span = lineSpans[tiles.classes[index] == TILE_OPAQUE][(attribute & 0x20) != 0];
    span(out + from, to - from, (from + fx) & 15, tiles.pens + 256 * index + 16 * v,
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
  // Per group, each pen or 15 where the group's mask clears the pen's bit.
  uint8_t keptPens[4][16];
  for (int group = 1; group < 4; ++group)
    for (int pen = 0; pen < 16; ++pen)
      keptPens[group][pen] = (video.priorityMasks[group] >> pen) & 1 ? uint8_t(pen) : 15;
  forEachScroll2Tile([&](int x, int y, uint16_t code, uint16_t attribute) {
    uint32_t group = (attribute >> 7) & 3;
    if (group == 0) return;
    int32_t index = tileIndex(tiles, code);
    if (index < 0) return;
    const uint8_t* keep = keptPens[group];
    const uint8_t* pens = tiles.pens + 256 * index;
    uint8_t masked[256];
    uint32_t kept = 0;
    for (int i = 0; i < 256; ++i) {
      masked[i] = keep[pens[i] & 15];
      kept |= masked[i] ^ 15u;
    }
    if (!kept) return;  // nothing left to draw
    placeTile(window, x, y, 16, blitTile16[flipCode(attribute)], masked,
              paletteColours(SCROLL2_PALETTES, attribute));
  });
}
