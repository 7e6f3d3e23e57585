// The layer and sprite renderers that the frame composition calls. Each takes
// the drawing window's top-left pixel (frame buffer + DRAW_WINDOW_OFFSET) in
// the pixel form of the colour depth (uint8_t at depth 8, uint32_t at 32) and
// draws with that form's colour table. Internal to the video library.
#pragma once
#include <cstdint>

#include "video/tile_blit.h"
#include "video/video.h"

// Where the renderers read the board's video data during one frame: the
// fixed blocks, or in base-register mode the parts of GFXRAM the base
// registers point at, each cut where GFXRAM ends (what lies past the end
// draws nothing). Chosen by the frame composition before it draws.
struct LayerSources {
  const uint8_t* objects;        // 68000 words in host order
  uint32_t objectEntries;        // entries of 8 bytes the list may use (at most 256)
  const uint8_t* scrollMaps[3];  // scroll 1-3 tile maps, 68000 words in host order
  // A map entry (4 bytes) at byte offset e is drawn only when e < mapEntryLimit.
  uint32_t mapEntryLimits[3];
  const uint8_t* rowScroll;  // 1024 words, high byte first
};
extern LayerSources layerSources;
void chooseLayerSources();

template <typename Pixel>
void drawScroll1(Pixel* window);
// Whole layer, or line by line when row scroll is on.
template <typename Pixel>
void drawScroll2(Pixel* window);
template <typename Pixel>
void drawScroll2Line(Pixel* window, int line);
template <typename Pixel>
void drawScroll2Priority(Pixel* window);
template <typename Pixel>
void drawScroll3(Pixel* window, bool opaque);
template <typename Pixel>
void drawSprites(Pixel* window);
template <typename Pixel>
void drawSprite(Pixel* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute);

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
template <typename Pixel>
const Pixel* paletteColours(uint32_t groupBase, uint16_t attribute) {
  return colourTableOf<Pixel>() + 16 * (groupBase + (attribute & 31));
}
