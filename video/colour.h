// The colours of the 8-bit picture. Its bytes are R3:G3:B2 (bits 7-5 red,
// 4-2 green, 1-0 blue), each field the top bits of the board's full-colour
// channel (video/palette.cpp). A field of n bits stands for its share of
// full intensity, v / (2^n - 1); the 8-bit channel nearest that share is the
// field's bits repeated: 0, 36, 73, 109, 146, 182, 219, 255 for red and
// green, 0, 85, 170, 255 for blue. So black is black, 0xFF is white, every
// channel lies among the full-colour values whose top bits the byte keeps,
// and 8 -> 32 -> 8 bits gives every byte back. The window, the PNG writer
// and the libretro core all show an 8-bit picture through these.
#pragma once
#include <cstdint>

constexpr uint8_t expandThreeBits(uint32_t field) { return uint8_t(field << 5 | field << 2 | field >> 1); }
constexpr uint8_t expandTwoBits(uint32_t field) { return uint8_t(field * 0x55); }

// An R3:G3:B2 byte as XRGB8888 (0x00RRGGBB).
constexpr uint32_t xrgbOf332(uint8_t colour) {
  return uint32_t(expandThreeBits(colour >> 5)) << 16 | uint32_t(expandThreeBits(colour >> 2 & 7)) << 8 |
         expandTwoBits(colour & 3);
}

// An XRGB8888 colour as the 8-bit picture keeps it: the top bits of each channel.
constexpr uint8_t rgb332Of(uint32_t xrgb) {
  return uint8_t((xrgb >> 21 & 7) << 5 | (xrgb >> 13 & 7) << 2 | (xrgb >> 6 & 3));
}

// Rows of a picture of either depth (8: R3:G3:B2 bytes; 32: XRGB8888 words)
// as XRGB8888 rows: width x rows pixels read with pitch bytes a row, written
// with outPitch bytes a row. With blackLines every row is followed by a black
// one (2 x rows rows written).
void pictureRowsToXrgb(const uint8_t* pixels, int32_t pitch, int32_t depth, int32_t width, int32_t rows,
                       uint32_t* out, int32_t outPitch, bool blackLines);
