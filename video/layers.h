// The layer and sprite renderers that the frame composition calls. Each takes
// the drawing window's top-left pixel (frame buffer + DRAW_WINDOW_OFFSET).
// Internal to the video library.
#pragma once
#include <cstdint>

#include "video/video.h"

void drawScroll1(uint8_t* window);
// Whole layer, or line by line when row scroll is on.
void drawScroll2(uint8_t* window);
void drawScroll2Line(uint8_t* window, int line);
void drawScroll2Priority(uint8_t* window);
void drawScroll3(uint8_t* window, bool opaque);
void drawSprites(uint8_t* window);
void drawSprite(uint8_t* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute);

// Which tiles of a scroll set a layer may draw: codes from firstCode on, as
// (code - baseCode) mod tileCount, and only indices the set and its class
// array hold.
struct LayerTiles {
  const uint8_t* pens;
  const uint8_t* classes;
  uint32_t firstCode;
  uint32_t baseCode;
  uint32_t tileCount;
  uint32_t limit;
};

LayerTiles layerTiles(const TileSet& set, const uint8_t* classes, uint32_t classCount, uint32_t baseCode,
                      uint32_t tileCount, uint32_t firstCode);

// Tile index of a code, or -1 when the code draws nothing.
inline int32_t tileIndex(const LayerTiles& tiles, uint16_t code) {
  if (code < tiles.firstCode || tiles.tileCount == 0) return -1;
  uint32_t index = code - tiles.baseCode;
  if (index >= tiles.tileCount) index %= tiles.tileCount;  // the division only when it wraps
  return index < tiles.limit ? int32_t(index) : -1;
}

// Byte offset of the map entry of tile (x, y) in a 64 x 64 tile map stored
// in horizontal bands of bandRows tile rows (32, 16 or 8): inside a band
// column after column, inside a column row after row.
inline uint32_t mapEntry(uint32_t x, uint32_t y, uint32_t bandRows) {
  x &= 63, y &= 63;
  return x * 4 * bandRows + (y & (bandRows - 1)) * 4 + (y & ~(bandRows - 1)) * 256;
}

// Attribute fields shared by tiles and sprites.
inline int flipCode(uint16_t attribute) { return (attribute >> 5) & 3; }
inline const uint8_t* paletteColours(uint32_t groupBase, uint16_t attribute) {
  return board.colourTable + 16 * (groupBase + (attribute & 31));
}
