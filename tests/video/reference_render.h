// A reference renderer for the tests: slow and plain, one window pixel at a
// time straight from the board's rules, sharing no code with the renderers:
// from the fixed blocks, or from GFXRAM at the base registers.
// It draws either pixel form: R3:G3:B2 bytes from the colour table, or
// XRGB8888 words from the 32-bit colour table.
#pragma once
#include <cstdint>
#include <vector>

#include "video/frame_buffer.h"
#include "video/video.h"

namespace reference {

// The size of the drawn picture, which excludes the frame buffer's border; x and y below count
// from its top left corner.
constexpr int W = DRAW_WINDOW_WIDTH, H = DRAW_WINDOW_HEIGHT;

// Joins two bytes low byte first: 0x34, 0x12 give 0x1234. Row scroll RAM and the video registers
// are joined high byte first, so they are read without this.
inline uint16_t word68k(const uint8_t* ram, uint32_t offset) {
  return uint16_t(ram[offset] | ram[offset + 1] << 8);
}
// Window pixel (0, 0) lies at row 8, column 8 of the frame. Nothing is checked here, so callers
// must keep x and y inside the window.
template <typename Pixel>
Pixel& at(std::vector<Pixel>& frame, int x, int y) {
  return frame[size_t((y + 8) * FRAME_BUFFER_WIDTH + x + 8)];
}
// Rounds down where plain division rounds towards zero, so maps continue evenly left of and above
// 0: floorDiv(-1, 8) is -1 and floorMod(-1, 8) is 7. b must be positive.
inline int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

// The memories the renderer reads: the fixed blocks, or on a board with
// GFXRAM the part of it each base register points at (register value x 256).
enum class Memory { Objects, Scroll1, Scroll2, Scroll3, RowScroll };

// The 68000 word at byte offset `at` of a memory; false where the word does
// not lie wholly inside GFXRAM. The fixed row-scroll block keeps its words
// high byte first; every other memory is a directly mapped block.
inline bool memoryWord(Memory memory, uint32_t at, uint16_t& word) {
  word = 0;
  if (!board.gfxRam) {
    const uint8_t* blocks[] = {board.objectRam, board.scroll1Ram, board.scroll2Ram, board.scroll3Ram};
    if (memory == Memory::RowScroll)
      word = uint16_t(board.rowScrollRam[at] << 8 | board.rowScrollRam[at + 1]);
    else
      word = word68k(blocks[int(memory)], at);
    return true;
  }
  uint32_t index = 2 * uint32_t(memory);  // object, scroll 1-3 and "other" base: 0x00-0x08
  uint32_t base = uint32_t(board.videoRegisters[index] << 8 | board.videoRegisters[index + 1]);
  int64_t offset = int64_t(base) * 256 - board.gfxRamAddress + at;
  if (offset < 0 || offset + 2 > int64_t(board.gfxRamSize)) return false;
  word = word68k(board.gfxRam, uint32_t(offset));
  return true;
}

// What a scroll layer shows at one map pixel.
struct MapPixel {
  // When false, the other fields are zero and the pixel below must stay as it is.
  bool drawn;
  uint8_t pen;
  uint16_t attribute;
  uint32_t index;
};

// size: tile size; entry: byte offset of the map entry for tile (x, y).
template <typename Entry>
MapPixel mapPixel(Memory map, const TileSet& set, const uint8_t* classes, int size, Entry entry, int mx,
                  int my, uint32_t base, uint32_t count, bool baseDrawn, bool useClasses) {
  int tx = floorMod(floorDiv(mx, size), 64), ty = floorMod(floorDiv(my, size), 64);
  uint32_t e = entry(uint32_t(tx), uint32_t(ty));
  uint16_t code = 0, attribute = 0;
  if (!memoryWord(map, e, code) || !memoryWord(map, e + 2, attribute)) return {false, 0, 0, 0};
  bool selected = baseDrawn ? code >= base : code > base;
  if (!selected || count == 0) return {false, 0, 0, 0};
  uint32_t index = (code - base) % count;
  if (index >= set.count || (useClasses && classes[index] == TILE_TRANSPARENT)) return {false, 0, 0, 0};
  int u = floorMod(mx, size), v = floorMod(my, size);
  if (attribute & 0x20) u = size - 1 - u;
  if (attribute & 0x40) v = size - 1 - v;
  return {true, set.pixels[(index * size + uint32_t(v)) * size + uint32_t(u)], attribute, index};
}

// Maps are stored in columns of 4-byte entries, in pages of 32 rows here, 16 in entry2 and 8 in
// entry3; the high bits of y choose the page. entry2(3, 17) is 192 + 4 + 4096 = 4292.
inline uint32_t entry1(uint32_t x, uint32_t y) { return x * 128 + (y & 31) * 4 + (y & 32) * 256; }
inline uint32_t entry2(uint32_t x, uint32_t y) { return x * 64 + (y & 15) * 4 + (y & 48) * 256; }
inline uint32_t entry3(uint32_t x, uint32_t y) { return x * 32 + (y & 7) * 4 + (y & 56) * 256; }

// Each layer has 32 palettes of 16 colours, starting at its groupBase. Scroll 2 (64) with
// attribute 3 and pen 5 reads entry 16 * 67 + 5 = 1077.
template <typename Pixel>
Pixel colour(uint32_t groupBase, uint16_t attribute, uint8_t pen) {
  uint32_t n = 16 * (groupBase + (attribute & 31)) + pen;
  if constexpr (sizeof(Pixel) == 1)
    return board.colourTable[n];
  else
    return board.colourTable32[n];
}

template <typename Pixel>
void scroll1(std::vector<Pixel>& frame) {
  // Coarse scroll: the low three bits of the offsets do not count.
  int originX = floorDiv(video.scroll1X, 8) * 8 + 64, originY = floorDiv(video.scroll1Y, 8) * 8;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      MapPixel p =
          mapPixel(Memory::Scroll1, gameGraphics.scroll1, gameGraphics.scroll1Classes, 8, entry1, originX + x,
                   originY + y, videoConfig.scroll1BaseCode, videoConfig.scroll1TileCount, false, true);
      if (p.drawn && p.pen != 15) at(frame, x, y) = colour<Pixel>(32, p.attribute, p.pen);
    }
}

inline int lineScrollX(int y) {
  if (!video.rowScrollEnabled) return video.scroll2X;
  uint32_t entry = (uint32_t(y) + video.rowScrollOffset) & 1023;
  uint16_t s = 0;  // no shift past the end of GFXRAM
  memoryWord(Memory::RowScroll, 2 * entry, s);
  return int16_t(uint16_t(video.scroll2X + int16_t(s)));
}

template <typename Pixel>
void scroll2(std::vector<Pixel>& frame) {
  for (int y = 0; y < H; ++y) {
    int originX = lineScrollX(y) + 64;
    for (int x = 0; x < W; ++x) {
      MapPixel p = mapPixel(Memory::Scroll2, gameGraphics.scroll2, gameGraphics.scroll2Classes, 16, entry2,
                            originX + x, video.scroll2Y + y, videoConfig.scroll2BaseCode,
                            videoConfig.scroll2TileCount, true, true);
      if (p.drawn && p.pen != 15) at(frame, x, y) = colour<Pixel>(64, p.attribute, p.pen);
    }
  }
}

template <typename Pixel>
void scroll2Priority(std::vector<Pixel>& frame) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      MapPixel p = mapPixel(Memory::Scroll2, gameGraphics.scroll2, nullptr, 16, entry2,
                            video.scroll2X + 64 + x, video.scroll2Y + y, videoConfig.scroll2BaseCode,
                            videoConfig.scroll2TileCount, true, false);
      uint32_t group = (p.attribute >> 7) & 3;
      if (!p.drawn || group == 0 || p.pen == 15) continue;
      if ((video.priorityMasks[group] >> p.pen) & 1) at(frame, x, y) = colour<Pixel>(64, p.attribute, p.pen);
    }
}

template <typename Pixel>
void scroll3(std::vector<Pixel>& frame, bool opaque) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      MapPixel p = mapPixel(Memory::Scroll3, gameGraphics.scroll3, gameGraphics.scroll3Classes, 32, entry3,
                            video.scroll3X + 64 + x, video.scroll3Y + y, videoConfig.scroll3BaseCode,
                            videoConfig.scroll3TileCount, true, true);
      if (p.drawn && (opaque || p.pen != 15)) at(frame, x, y) = colour<Pixel>(96, p.attribute, p.pen);
    }
}

template <typename Pixel>
void spriteTile(std::vector<Pixel>& frame, uint16_t X, uint16_t Y, uint16_t code, uint16_t attribute) {
  // A tile at exactly (0, 0) is not drawn. sprites() passes every tile of a block through here, so
  // this holds per tile, not per object.
  if (X == 0 && Y == 0) return;
  int left = int(X) - 64, top = int(Y);
  // The count test must come before the modulo below. X and Y are unsigned, so a tile can hang
  // over the left edge but never over the top.
  if (left + 16 < 0 || left >= W || top >= H || gameGraphics.sprites.count == 0) return;
  uint32_t index = code % gameGraphics.sprites.count;
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 16; ++u) {
      int x = left + ((attribute & 0x20) ? 15 - u : u), y = top + ((attribute & 0x40) ? 15 - v : v);
      uint8_t pen = gameGraphics.sprites.pixels[index * 256 + uint32_t(v * 16 + u)];
      if (x >= 0 && x < W && y >= 0 && y < H && pen != 15) at(frame, x, y) = colour<Pixel>(0, attribute, pen);
    }
}

// An object entry's four words; false when the entry does not lie wholly in
// its memory (the list ends there).
inline bool objectEntry(int k, uint16_t (&words)[4]) {
  for (uint32_t w = 0; w < 4; ++w)
    if (!memoryWord(Memory::Objects, 8 * uint32_t(k) + 2 * w, words[w])) return false;
  return true;
}

// The entries of the list before its end marker.
inline int objectCount() {
  uint16_t words[4] = {};
  int n = 0;
  while (n < 256 && objectEntry(n, words) && words[3] != 0xFF00) ++n;
  return n;
}

// Entry k's block of tiles.
template <typename Pixel>
void spriteEntry(std::vector<Pixel>& frame, int k) {
  uint16_t words[4] = {};
  objectEntry(k, words);
  uint16_t X = words[0], Y = words[1], code = words[2], attribute = words[3];
  int w = ((attribute >> 8) & 15) + 1, h = (attribute >> 12) + 1;
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      int row = (attribute & 0x40) ? h - 1 - i : i;
      int column = (attribute & 0x20) ? w - 1 - j : j;
      spriteTile(frame, uint16_t(X + 16 * j), uint16_t(Y + 16 * i), uint16_t(code + 16 * row + column),
                 uint16_t(attribute & 0xFF));
    }
}

template <typename Pixel>
void sprites(std::vector<Pixel>& frame) {
  for (int k = objectCount() - 1; k >= 0; --k) spriteEntry(frame, k);
}

// Paints over what the frame already holds, without clearing it; pixels no layer covers keep their
// old value.
template <typename Pixel>
void render(std::vector<Pixel>& frame) {
  uint32_t offset = videoConfig.layerControlOffset & 0xFF;
  uint16_t lc = uint16_t(board.videoRegisters[offset] << 8 | board.videoRegisters[(offset + 1) & 0xFF]);
  bool scroll2On = (lc & videoConfig.scroll2EnableMask) || videoConfig.forceScroll2;
  bool scroll3On = lc & videoConfig.scroll3EnableMask;
  const int32_t* on = video.layerEnables;
  // Fields run from back to front, two bits each from bit 6. With both scroll layers enabled,
  // 0x12C0 gives codes 3, 2, 0, 1: scroll 3, scroll 2, sprites, scroll 1.
  for (int field = 0; field < 4; ++field) {
    int code = (lc >> (6 + 2 * field)) & 3;
    // The priority pass must follow the sprites it covers. It runs even if the sprites are
    // switched off or no field selects scroll 2.
    if (code == 0) {
      if (on[LAYER_SPRITES]) sprites(frame);
      if (scroll2On && on[LAYER_SCROLL2]) scroll2Priority(frame);
    } else if (code == 1 && on[LAYER_SCROLL1]) {
      scroll1(frame);
    } else if (code == 2 && scroll2On && on[LAYER_SCROLL2]) {
      scroll2(frame);
    } else if (code == 3 && scroll3On && on[LAYER_SCROLL3]) {
      // Only the rearmost field draws scroll 3 opaque; further forward, its pen 15 lets the layers
      // behind show.
      scroll3(frame, field == 0);
    }
  }
}

}  // namespace reference
