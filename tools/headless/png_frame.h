// Writes pictures of either frame-buffer pixel form as 24-bit RGB PNG files:
// R3:G3:B2 bytes (depth 8) with each field scaled to 0-255, and XRGB8888
// words (depth 32) as they are.
#pragma once
#include <cstdint>

// The 8-bit red, green and blue of an R3:G3:B2 byte, each field scaled to 0-255.
void rgb332ToRgb(uint8_t colour, uint8_t rgb[3]);

// Writes width x height pixels read with the given pitch (in pixels); false
// when the file cannot be written.
bool writeRgb332Png(const char* path, const uint8_t* pixels, int width, int height, int pitch);
bool writeXrgbPng(const char* path, const uint32_t* pixels, int width, int height, int pitch);
