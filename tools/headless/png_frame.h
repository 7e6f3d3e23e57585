// Writes R3:G3:B2 pictures (the frame buffer's pixel form) as RGB PNG files.
#pragma once
#include <cstdint>

// The 8-bit red, green and blue of an R3:G3:B2 byte, each field scaled to 0-255.
void rgb332ToRgb(uint8_t colour, uint8_t rgb[3]);

// Writes width x height pixels read with the given pitch; false when the file
// cannot be written.
bool writeRgb332Png(const char* path, const uint8_t* pixels, int width, int height, int pitch);
