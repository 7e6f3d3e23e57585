// The tile copies shared by the layers and the sprites, and the placement of
// a tile through the edge clipping. Internal to the video library.
#pragma once
#include <cstdint>

#include "video/frame_buffer.h"

constexpr int WINDOW_WIDTH = DRAW_WINDOW_WIDTH;    // 384
constexpr int WINDOW_HEIGHT = DRAW_WINDOW_HEIGHT;  // 240
constexpr int PITCH = FRAME_BUFFER_WIDTH;          // 400, also the pitch of TileScratch

// Copies one size x size tile of pens through a 16-entry colour list into a
// 400-pitch buffer. Transparent copies keep the destination where the pen is
// 15; the colours are copied by value since entry 15 changes during the copy.
using BlitTile = void (*)(uint8_t* dest, const uint8_t* pens, const uint8_t* colours);

// By flip code (0 none, 1 horizontal, 2 vertical, 3 both).
extern const BlitTile* const blitTile8;
extern const BlitTile* const blitTile16;
extern const BlitTile* const blitTile16Opaque;  // for tiles without pen 15
extern const BlitTile* const blitTile32;
extern const BlitTile* const blitTile32Opaque;

// The work area in which a tile crossing a window edge is composed.
struct TileScratch {
  uint8_t pixels[32 * PITCH];
};

// Draws a 16 x 16 or 32 x 32 tile at window position (x, y) of the drawing
// window (window points at its top-left pixel); only the part inside the
// window is written.
void placeTile(uint8_t* window, int x, int y, int size, BlitTile blit, const uint8_t* pens,
               const uint8_t* colours);

// Reads a 68000 word of a directly mapped RAM block (host layout).
inline uint16_t ramWord(const uint8_t* block, uint32_t offset) {
  return uint16_t(block[offset] | block[offset + 1] << 8);
}
