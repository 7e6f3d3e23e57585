// The work picture: 400 x 256 bytes, one R3:G3:B2 colour per byte (bits 7-5
// red, 4-2 green, 1-0 blue). Renderers draw the 384 x 240 drawing window from
// row 8, column 8; the display shows rows 24-255, columns 8-391.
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
