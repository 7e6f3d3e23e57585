// The work picture: 400 x 256 pixels, row pitch 400 pixels. At colour depth 8
// a pixel is one R3:G3:B2 byte (bits 7-5 red, 4-2 green, 1-0 blue); at depth
// 32 one XRGB8888 word (0x00RRGGBB in host order). Renderers draw the
// 384 x 240 drawing window from row 8, column 8; the display shows rows
// 24-255, columns 8-391. Offsets and sizes below count pixels, which are also
// bytes at depth 8.
#pragma once
#include <cstdint>

constexpr int FRAME_BUFFER_WIDTH = 400;
constexpr int FRAME_BUFFER_HEIGHT = 256;
constexpr int FRAME_BUFFER_SIZE = FRAME_BUFFER_WIDTH * FRAME_BUFFER_HEIGHT;  // 102,400
constexpr int DRAW_WINDOW_OFFSET = 8 * FRAME_BUFFER_WIDTH + 8;               // 3,208
constexpr int DRAW_WINDOW_WIDTH = 384;
constexpr int DRAW_WINDOW_HEIGHT = 240;
constexpr int DISPLAY_OFFSET = 24 * FRAME_BUFFER_WIDTH + 8;  // 9,608
constexpr int DISPLAY_ROWS = 232;
constexpr int RENDER_CLEAR_OFFSET = 8 * FRAME_BUFFER_WIDTH;  // 3,200
constexpr int RENDER_CLEAR_SIZE = 240 * FRAME_BUFFER_WIDTH;  // 96,000

// Bytes of one pixel and of the whole frame buffer at a colour depth (8 or 32).
constexpr uint32_t pixelBytes(int32_t depth) { return depth == 32 ? 4 : 1; }
constexpr uint32_t frameBufferBytes(int32_t depth) { return FRAME_BUFFER_SIZE * pixelBytes(depth); }
