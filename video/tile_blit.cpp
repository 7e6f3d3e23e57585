// The blitTile family. Every transparent copy is branch-free: before each
// pixel, colour-list entry 15 becomes the destination pixel, so pen 15
// rewrites what is there. The loops have constant bounds and unroll per row.
#include "video/tile_blit.h"

#include <cstring>

namespace {

template <int Size, bool FlipX, bool FlipY, bool Opaque>
void blit(uint8_t* dest, const uint8_t* pens, const uint8_t* colours) {
  uint8_t list[16];
  std::memcpy(list, colours, 16);
  for (int v = 0; v < Size; ++v) {
    const uint8_t* row = pens + (FlipY ? Size - 1 - v : v) * Size;
    uint8_t* out = dest + v * PITCH;
    for (int u = 0; u < Size; ++u) {
      uint8_t pen = row[FlipX ? Size - 1 - u : u];
      if constexpr (!Opaque) list[15] = out[u];
      out[u] = list[pen & 15];
    }
  }
}

template <int Size, bool Opaque>
constexpr BlitTile flipVariants[4] = {blit<Size, false, false, Opaque>, blit<Size, true, false, Opaque>,
                                      blit<Size, false, true, Opaque>, blit<Size, true, true, Opaque>};

TileScratch scratch;

void copyRect(uint8_t* to, const uint8_t* from, int w, int h) {
  for (int row = 0; row < h; ++row) std::memcpy(to + row * PITCH, from + row * PITCH, size_t(w));
}

}  // namespace

const BlitTile* const blitTile8 = flipVariants<8, false>;
const BlitTile* const blitTile16 = flipVariants<16, false>;
const BlitTile* const blitTile16Opaque = flipVariants<16, true>;
const BlitTile* const blitTile32 = flipVariants<32, false>;
const BlitTile* const blitTile32Opaque = flipVariants<32, true>;

// A tile inside the window is copied straight; one crossing an edge is
// composed in TileScratch over the window pixels it covers, and only the
// visible rectangle goes back.
void placeTile(uint8_t* window, int x, int y, int size, BlitTile blit, const uint8_t* pens,
               const uint8_t* colours) {
  if (x >= 0 && y >= 0 && x + size < WINDOW_WIDTH && y + size < WINDOW_HEIGHT) {
    blit(window + y * PITCH + x, pens, colours);
    return;
  }
  int w = size, h = size, dx = x, dy = y, sx = 0, sy = 0;
  if (x < 0) w = x + size, dx = 0, sx = -x;
  if (y < 0) h = y + size, dy = 0, sy = -y;
  if (dx + w >= WINDOW_WIDTH) w = WINDOW_WIDTH - dx;
  if (dy + h >= WINDOW_HEIGHT) h = WINDOW_HEIGHT - dy;
  if (w <= 0 || h <= 0) return;
  uint8_t* visible = window + dy * PITCH + dx;
  uint8_t* inScratch = scratch.pixels + sy * PITCH + sx;
  copyRect(inScratch, visible, w, h);
  blit(scratch.pixels, pens, colours);
  copyRect(visible, inScratch, w, h);
}
