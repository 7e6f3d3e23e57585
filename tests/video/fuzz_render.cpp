// Renders frames from tile sets, tile maps, objects, registers and
// configuration that the input gives (a small header, then a pool of bytes
// that everything else is taken from), at the colour depth and on the
// tile-copy path the header chooses. Scroll offsets, tile positions, clips,
// row scroll, flips, priority masks and layer orders are all the input's:
// nothing may read or write outside a buffer or outside the drawing window,
// and the chosen path must draw exactly what the plain copies draw. When the
// header asks, the frame is drawn again in base-register mode: GFXRAM of the
// input's size (an exact-size block) at the input's address, base registers
// anywhere or aimed into it, and a palette upload with the input's
// palette-control register.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// Bytes of the pool, taken in turn and repeated when it runs out.
struct Pool {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return size ? data[at++ % size] : 0; }
  uint16_t word() { return uint16_t(byte() | byte() << 8); }
  void fill(uint8_t* out, size_t count) {
    if (count == 0) return;
    if (!size) return std::memset(out, 0, count), void();
    for (size_t done = 0; done < count;) {
      size_t from = at % size, length = std::min(size - from, count - done);
      std::memcpy(out + done, data + from, length);
      done += length, at += length;
    }
  }
};

struct Header {
  uint8_t bytes[32];
  uint32_t u32(int i) const {
    return uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
           uint32_t(bytes[i + 3]) << 24;
  }
};

std::vector<uint8_t> sets[4], blocks[9], gfxRam;
std::vector<uint32_t> colourTable32(COLOUR_TABLE_SIZE);

// Each tile is all pen 15, without pen 15, or mixed, as the pool says.
void makeSet(TileSet& set, std::vector<uint8_t>& pixels, int size, uint32_t count, Pool& pool) {
  const size_t area = size_t(size) * size;
  pixels.resize(area * count);
  pool.fill(pixels.data(), pixels.size());
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* tile = &pixels[area * i];
    switch (pool.byte() % 3) {
      case 0:
        std::memset(tile, 15, area);
        break;
      case 1:
        for (size_t p = 0; p < area; ++p) tile[p] = uint8_t(tile[p] % 15);
        break;
      default:
        for (size_t p = 0; p < area; ++p) tile[p] &= 15;
        break;
    }
  }
  set = {pixels.data(), count};
}

void fillBlock(std::vector<uint8_t>& block, uint32_t size, Pool& pool) {
  block.resize(size);
  pool.fill(block.data(), size);
}

// Objects placed where the window's limits lie; blocks of up to 4 x 4 tiles,
// and the end marker after count entries.
void fillObjects(Pool& pool, int count) {
  std::vector<uint8_t>& ram = blocks[4];
  for (int k = 0; k < 256; ++k) {
    uint16_t x = uint16_t(pool.word() % 512), y = uint16_t(pool.word() % 272), code = pool.word();
    uint16_t attribute = pool.word();
    if (k == count)
      attribute = 0xFF00;
    else if ((attribute & 0xFF00) != 0xFF00)
      attribute &= 0x33FF;
    const uint16_t entry[4] = {x, y, code, attribute};
    for (int w = 0; w < 4; ++w) {
      ram[size_t(8 * k + 2 * w)] = uint8_t(entry[w]);
      ram[size_t(8 * k + 2 * w + 1)] = uint8_t(entry[w] >> 8);
    }
  }
}

void buildScene(const Header& h, Pool& pool) {
  makeSet(gameGraphics.scroll1, sets[0], 8, h.bytes[0] % 65, pool);
  makeSet(gameGraphics.sprites, sets[1], 16, h.bytes[1] % 65, pool);
  makeSet(gameGraphics.scroll2, sets[2], 16, h.bytes[2] % 65, pool);
  makeSet(gameGraphics.scroll3, sets[3], 32, h.bytes[3] % 17, pool);
  if (classifyTiles(gameGraphics.scroll1.count, gameGraphics.sprites.count, gameGraphics.scroll2.count,
                    gameGraphics.scroll3.count))
    __builtin_trap();  // the class arrays are a few kilobytes
  // Main RAM plays no part in drawing: its size only.
  const uint32_t sizes[9] = {0,
                             SCROLL_RAM_SIZE,
                             SCROLL_RAM_SIZE,
                             SCROLL_RAM_SIZE,
                             OBJECTRAM_SIZE,
                             PALETTERAM_SIZE,
                             ROWSCROLLRAM_SIZE,
                             VIDEO_REGISTERS_SIZE,
                             COLOUR_TABLE_SIZE};
  blocks[0].assign(MAINRAM_SIZE, 0);
  for (int b = 1; b < 9; ++b) fillBlock(blocks[b], sizes[b], pool);
  fillObjects(pool, h.bytes[4]);
  board = {blocks[0].data(),
           blocks[1].data(),
           blocks[2].data(),
           blocks[3].data(),
           blocks[4].data(),
           blocks[5].data(),
           blocks[6].data(),
           blocks[7].data(),
           blocks[8].data(),
           colourTable32.data(),
           nullptr,
           0,
           0};
  // Base codes and tile counts near the sets' own, zero included.
  videoConfig = VideoConfig{h.bytes[5],
                            uint32_t(h.bytes[6] % 8),
                            uint32_t(h.bytes[7] % 80),
                            uint32_t(h.bytes[8] % 8),
                            uint32_t(h.bytes[9] % 80),
                            uint32_t(h.bytes[10] % 8),
                            uint32_t(h.bytes[11] % 20),
                            {h.bytes[12], h.bytes[13], h.bytes[14], h.bytes[15]},
                            h.u32(16),
                            h.u32(20),
                            uint32_t(h.bytes[24] & 1)};
  video.scroll1X = int16_t(pool.word()), video.scroll1Y = int16_t(pool.word());
  video.scroll2X = int16_t(pool.word()), video.scroll2Y = int16_t(pool.word());
  video.scroll3X = int16_t(pool.word()), video.scroll3Y = int16_t(pool.word());
  video.rowScrollOffset = pool.word();
  video.rowScrollEnabled = h.bytes[25] & 1;
  for (uint16_t& mask : video.priorityMasks) mask = pool.word();
  for (int k = 0; k < 4; ++k) video.layerEnables[k] = (h.bytes[25] >> (1 + k)) & 1;
}

// The frame before a render: a mark outside the drawing window, black inside.
template <typename Pixel>
const std::vector<Pixel>& blankFrame() {
  static const std::vector<Pixel> frame = [] {
    std::vector<Pixel> f(FRAME_BUFFER_SIZE, Pixel(0xA5A5A5A5u));
    for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
      std::fill_n(f.begin() + DRAW_WINDOW_OFFSET + y * FRAME_BUFFER_WIDTH, DRAW_WINDOW_WIDTH, Pixel(0));
    return f;
  }();
  return frame;
}

bool same(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// A frame buffer of exactly one frame, so that the sanitizer sees any step
// past its end; nothing outside the drawing window may change.
template <typename Pixel>
std::vector<Pixel> renderOnce() {
  const std::vector<Pixel>& blank = blankFrame<Pixel>();
  std::vector<Pixel> frame = blank;
  cpsRender(reinterpret_cast<uint8_t*>(frame.data()));
  constexpr size_t MARGIN = 8 * sizeof(Pixel), TOP = size_t(DRAW_WINDOW_OFFSET - 8) * sizeof(Pixel);
  const size_t bottom = size_t(DRAW_WINDOW_OFFSET - 8 + DRAW_WINDOW_HEIGHT * FRAME_BUFFER_WIDTH);
  bool kept = same(frame.data(), blank.data(), TOP) && same(frame.data() + bottom, blank.data() + bottom,
                                                            (FRAME_BUFFER_SIZE - bottom) * sizeof(Pixel));
  for (int y = 0; kept && y < DRAW_WINDOW_HEIGHT; ++y) {
    size_t left = size_t(DRAW_WINDOW_OFFSET - 8 + y * FRAME_BUFFER_WIDTH),
           right = left + 8 + DRAW_WINDOW_WIDTH;
    kept = same(&frame[left], &blank[left], MARGIN) && same(&frame[right], &blank[right], MARGIN);
  }
  if (!kept) __builtin_trap();
  return frame;
}

// A path the CPU lacks leaves the plain copies in place.
template <typename Pixel>
void renderOnPath(BlitPath path) {
  setBlitPath(BlitPath::Scalar);
  const std::vector<Pixel> plain = renderOnce<Pixel>();
  if (path == BlitPath::Scalar || !setBlitPath(path)) return;
  if (!same(renderOnce<Pixel>().data(), plain.data(), plain.size() * sizeof(Pixel))) __builtin_trap();
}

}  // namespace

// GFXRAM from the pool, bases from the register file (anywhere) or aimed at
// GFXRAM's first 64 KB, and the palette uploaded from where its base points.
void useGfxRam(const Header& h, Pool& pool) {
  uint32_t size = 1 + (uint32_t(h.bytes[28]) | uint32_t(h.bytes[29]) << 8 | uint32_t(h.bytes[30]) << 16) %
                          GFXRAM_MAX_SIZE;
  fillBlock(gfxRam, size, pool);
  uint32_t address = (uint32_t(pool.word()) << 8 | pool.byte()) & 0xFFFFFF;
  board.gfxRam = gfxRam.data();
  board.gfxRamSize = size;
  board.gfxRamAddress = address;
  uint8_t* registers = board.videoRegisters;
  if (h.bytes[31] & 1)
    for (uint32_t index = 0; index <= 0x0A; index += 2) {
      uint32_t base = (address >> 8) + pool.byte();
      registers[index] = uint8_t(base >> 8), registers[index + 1] = uint8_t(base);
    }
  videoConfig.paletteControlOffset = (h.bytes[31] & 2) ? NO_PALETTE_CONTROL : uint32_t(pool.byte() & 0xFE);
  uploadPalette();
}

void leaveGfxRam() {
  board.gfxRam = nullptr;
  board.gfxRamSize = board.gfxRamAddress = 0;
  videoConfig.paletteControlOffset = NO_PALETTE_CONTROL;
}

template <typename Pixel>
void renderBothModes(const Header& header, Pool& pool, BlitPath path) {
  renderOnPath<Pixel>(path);
  if (!(header.bytes[27] & 1)) return;
  useGfxRam(header, pool);
  renderOnPath<Pixel>(path);
  leaveGfxRam();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Header header{};
  std::memcpy(header.bytes, data, std::min(size, sizeof header.bytes));
  size_t start = std::min(size, sizeof header.bytes);
  Pool pool{data + start, size - start};
  buildScene(header, pool);
  BlitPath path = BLIT_PATHS[header.bytes[26] & 3];
  if (header.bytes[26] & 4) {
    setVideoColourDepth(COLOUR_DEPTH_32);  // the 32-bit table from the palette block
    renderBothModes<uint32_t>(header, pool, path);
  } else {
    const std::vector<uint8_t> inputTable = blocks[8];
    setVideoColourDepth(COLOUR_DEPTH_8);
    std::copy(inputTable.begin(), inputTable.end(), blocks[8].begin());
    renderBothModes<uint8_t>(header, pool, path);
  }
  releaseGameGraphics();
  return 0;
}
