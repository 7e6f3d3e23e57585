// The tile copies shared by the layers and the sprites, in their plain and
// vector forms, and the placement of a tile through the edge clipping.
// Internal to the video library.
#pragma once
#include <cstdint>

#include "video/frame_buffer.h"
#include "video/tile_copies.h"
#include "video/video.h"

constexpr int WINDOW_WIDTH = DRAW_WINDOW_WIDTH;    // 384
constexpr int WINDOW_HEIGHT = DRAW_WINDOW_HEIGHT;  // 240
static_assert(PITCH == FRAME_BUFFER_WIDTH);

// The path in use (blitPath).
const TileCopyPath& tileCopyPath();
template <typename Pixel>
const TileCopies<Pixel>& tileCopies();
template <>
inline const TileCopies<uint8_t>& tileCopies<uint8_t>() {
  return tileCopyPath().depth8;
}
template <>
inline const TileCopies<uint32_t>& tileCopies<uint32_t>() {
  return tileCopyPath().depth32;
}

// The colour table of a pixel form.
template <typename Pixel>
const Pixel* colourTableOf();
template <>
inline const uint8_t* colourTableOf<uint8_t>() {
  return board.colourTable;
}
template <>
inline const uint32_t* colourTableOf<uint32_t>() {
  return board.colourTable32;
}

// Draws a 16 x 16 or 32 x 32 tile at window position (x, y) of the drawing
// window (window points at its top-left pixel); only the part inside the
// window is written. A tile crossing an edge is composed in TileScratch.
template <typename Pixel>
void placeTile(Pixel* window, int x, int y, int size, BlitTile<Pixel> blit, const uint8_t* pens,
               const Pixel* colours);

// Reads a 68000 word of a directly mapped RAM block (host layout).
inline uint16_t ramWord(const uint8_t* block, uint32_t offset) {
  return uint16_t(block[offset] | block[offset + 1] << 8);
}
