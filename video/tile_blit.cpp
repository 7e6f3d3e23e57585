// The plain tile copies, the reference for the vector paths, and the choice
// of path. Every plain transparent copy is branch-free: before each pixel,
// colour-list entry 15 becomes the destination pixel, so pen 15 rewrites what
// is there. The loops have constant bounds and unroll per row.
#include "video/tile_blit.h"

#include <cstdlib>
#include <cstring>

namespace {

// A Width x Height block of pens, Width pens per row.
template <typename Pixel, int Width, int Height, bool FlipX, bool FlipY, bool Opaque>
void copyPens(Pixel* dest, const uint8_t* pens, const Pixel* colours) {
  Pixel list[16];
  std::memcpy(list, colours, sizeof list);
  for (int v = 0; v < Height; ++v) {
    const uint8_t* row = pens + (FlipY ? Height - 1 - v : v) * Width;
    Pixel* out = dest + v * PITCH;
    for (int u = 0; u < Width; ++u) {
      uint8_t pen = row[FlipX ? Width - 1 - u : u];
      if constexpr (!Opaque) list[15] = out[u];
      out[u] = list[pen & 15];
    }
  }
}

template <typename Pixel, int Size, bool FlipX, bool FlipY, bool Opaque>
void blit(Pixel* dest, const uint8_t* pens, const Pixel* colours) {
  copyPens<Pixel, Size, Size, FlipX, FlipY, Opaque>(dest, pens, colours);
}

template <typename Pixel, bool Opaque, bool FlipX>
void row16(Pixel* dest, const uint8_t* pens, const Pixel* colours) {
  copyPens<Pixel, 16, 1, FlipX, false, Opaque>(dest, pens, colours);
}

bool maskPens(uint8_t* out, const uint8_t* pens, const uint8_t* penList) {
  uint32_t kept = 0;
  for (int i = 0; i < 256; ++i) {
    out[i] = penList[pens[i] & 15];
    kept |= out[i] ^ 15u;
  }
  return kept != 0;
}

template <typename Pixel>
constexpr TileCopies<Pixel> plainCopies() {
  return {{blit<Pixel, 8, false, false, false>, blit<Pixel, 8, true, false, false>,
           blit<Pixel, 8, false, true, false>, blit<Pixel, 8, true, true, false>},
          {blit<Pixel, 16, false, false, false>, blit<Pixel, 16, true, false, false>,
           blit<Pixel, 16, false, true, false>, blit<Pixel, 16, true, true, false>},
          {blit<Pixel, 16, false, false, true>, blit<Pixel, 16, true, false, true>,
           blit<Pixel, 16, false, true, true>, blit<Pixel, 16, true, true, true>},
          {blit<Pixel, 32, false, false, false>, blit<Pixel, 32, true, false, false>,
           blit<Pixel, 32, false, true, false>, blit<Pixel, 32, true, true, false>},
          {blit<Pixel, 32, false, false, true>, blit<Pixel, 32, true, false, true>,
           blit<Pixel, 32, false, true, true>, blit<Pixel, 32, true, true, true>},
          {{row16<Pixel, false, false>, row16<Pixel, false, true>},
           {row16<Pixel, true, false>, row16<Pixel, true, true>}}};
}

constexpr TileCopyPath PLAIN = {plainCopies<uint8_t>(), plainCopies<uint32_t>(), maskPens};

// ---- Choosing the path ----------------------------------------------------
bool cpuHas(BlitPath path) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // also safe before the library's own constructors ran
  switch (path) {
    case BlitPath::Scalar:
      return true;
    case BlitPath::Sse2:
      return __builtin_cpu_supports("sse2");
    case BlitPath::Ssse3:
      return __builtin_cpu_supports("ssse3");
    case BlitPath::Avx2:
      return __builtin_cpu_supports("avx2");
  }
  return false;
#else
  return path == BlitPath::Scalar;
#endif
}

const TileCopyPath* pathTable(BlitPath path) {
  if (!cpuHas(path)) return nullptr;
  switch (path) {
    case BlitPath::Scalar:
      return &PLAIN;
    case BlitPath::Sse2:
      return sse2TileCopies();
    case BlitPath::Ssse3:
      return ssse3TileCopies();
    case BlitPath::Avx2:
      return avx2TileCopies();
  }
  return nullptr;
}

// BRAVIK_BLIT names a path; without it (or when the CPU lacks that path)
// the best path the CPU has.
BlitPath startingPath() {
  if (const char* name = std::getenv("BRAVIK_BLIT"))
    for (BlitPath path : BLIT_PATHS)
      if (std::strcmp(name, blitPathName(path)) == 0 && pathTable(path)) return path;
  constexpr BlitPath BEST_FIRST[] = {BlitPath::Avx2, BlitPath::Ssse3, BlitPath::Sse2};
  for (BlitPath path : BEST_FIRST)
    if (pathTable(path)) return path;
  return BlitPath::Scalar;
}

struct ChosenPath {
  BlitPath path;
  const TileCopyPath* table;
};

ChosenPath& chosen() {
  static ChosenPath current = [] {
    BlitPath path = startingPath();
    return ChosenPath{path, pathTable(path)};
  }();
  return current;
}

// ---- Edge clipping --------------------------------------------------------
template <typename Pixel>
struct TileScratch {
  Pixel pixels[32 * PITCH];
};

template <typename Pixel>
TileScratch<Pixel> scratch;

template <typename Pixel>
void copyRect(Pixel* to, const Pixel* from, int w, int h) {
  // Rows of at most 32 pixels: a plain loop, which the compiler vectorises;
  // a memcpy of a variable size became a string move, slow at this length.
  for (int row = 0; row < h; ++row, to += PITCH, from += PITCH)
    for (int x = 0; x < w; ++x) to[x] = from[x];
}

}  // namespace

const TileCopyPath& scalarTileCopies() { return PLAIN; }

const char* blitPathName(BlitPath path) {
  switch (path) {
    case BlitPath::Scalar:
      return "scalar";
    case BlitPath::Sse2:
      return "sse2";
    case BlitPath::Ssse3:
      return "ssse3";
    case BlitPath::Avx2:
      return "avx2";
  }
  return "?";
}

bool blitPathSupported(BlitPath path) { return pathTable(path) != nullptr; }

BlitPath blitPath() { return chosen().path; }

bool setBlitPath(BlitPath path) {
  const TileCopyPath* table = pathTable(path);
  if (!table) return false;
  chosen() = {path, table};
  return true;
}

const TileCopyPath& tileCopyPath() { return *chosen().table; }

// A tile inside the window is copied straight; one crossing an edge is
// composed in TileScratch over the window pixels it covers, and only the
// visible rectangle goes back.
template <typename Pixel>
void placeTile(Pixel* window, int x, int y, int size, BlitTile<Pixel> blit, const uint8_t* pens,
               const Pixel* colours) {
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
  Pixel* visible = window + dy * PITCH + dx;
  Pixel* inScratch = scratch<Pixel>.pixels + sy * PITCH + sx;
  copyRect(inScratch, visible, w, h);
  blit(scratch<Pixel>.pixels, pens, colours);
  copyRect(visible, inScratch, w, h);
}

template void placeTile(uint8_t*, int, int, int, BlitTile<uint8_t>, const uint8_t*, const uint8_t*);
template void placeTile(uint32_t*, int, int, int, BlitTile<uint32_t>, const uint8_t*, const uint32_t*);
