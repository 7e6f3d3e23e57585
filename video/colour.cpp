/*
 * Turns picture rows into XRGB8888 rows: 8-bit pixels go through a table computed at compile time,
 * 32-bit ones are copied unchanged.
 */
#include "video/colour.h"

#include <cstring>

namespace {

struct ColourTable {
  uint32_t xrgb[256];
  constexpr ColourTable() : xrgb() {
    for (int c = 0; c < 256; ++c) xrgb[c] = xrgbOf332(uint8_t(c));
  }
};
constexpr ColourTable COLOURS;

// outPitch counts bytes, so the offset is added to a byte pointer before the cast back.
uint32_t* rowAt(uint32_t* out, int32_t outPitch, int32_t row) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + size_t(row) * outPitch);
}

}  // namespace

void pictureRowsToXrgb(const uint8_t* pixels, int32_t pitch, int32_t depth, int32_t width, int32_t rows,
                       uint32_t* out, int32_t outPitch, bool blackLines) {
  // With blackLines, source row 3 lands on output row 6 and row 7 is zeroed.
  const int32_t step = blackLines ? 2 : 1;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* source = pixels + size_t(y) * pitch;
    uint32_t* line = rowAt(out, outPitch, y * step);
    if (depth == 32) {
      std::memcpy(line, source, size_t(width) * 4);
    } else {
      for (int32_t x = 0; x < width; ++x) line[x] = COLOURS.xrgb[source[x]];
    }
    if (blackLines) std::memset(rowAt(out, outPitch, y * step + 1), 0, size_t(width) * 4);
  }
}
