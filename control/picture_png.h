// Pictures of either frame-buffer pixel form as 24-bit RGB PNG: R3:G3:B2
// bytes (depth 8) in the colours they stand for (video/colour.h), and
// XRGB8888 words (depth 32) as they are. The headless runner's frames, the
// render goldens and the desktop's snapshots all come out of these.
#pragma once
#include <cstdint>
#include <vector>

// The PNG file's bytes of width x height pixels read with the given pitch
// (in pixels); empty when libpng refuses.
std::vector<uint8_t> encodeRgb332Png(const uint8_t* pixels, int width, int height, int pitch);
std::vector<uint8_t> encodeXrgbPng(const uint32_t* pixels, int width, int height, int pitch);

// The same written to a file; false when the file cannot be written.
bool writeRgb332Png(const char* path, const uint8_t* pixels, int width, int height, int pitch);
bool writeXrgbPng(const char* path, const uint32_t* pixels, int width, int height, int pitch);
