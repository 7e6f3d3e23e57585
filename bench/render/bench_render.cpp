// Time per frame of cpsRender over a dense scene: all three tile maps covered
// with mixed and opaque tiles, row scroll on every line, 256 objects of which
// most are blocks, and the scroll-2 priority pass, at colour depth 8 and 32.
// Variants draw one layer at a time to show where the time goes; the
// BaseRegisters variants draw the same scene from GFXRAM, at the bases the
// registers hold (base-register mode). The tile copies are the best the CPU
// has, or those BRAVIK_BLIT names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

struct DenseScene {
  std::vector<uint8_t> ram[9];
  std::vector<uint32_t> colourTable32 = std::vector<uint32_t>(COLOUR_TABLE_SIZE, 0);
  std::vector<uint8_t> pens[4];
  std::vector<uint32_t> frame = std::vector<uint32_t>(FRAME_BUFFER_SIZE, 0);  // room for either depth
  std::vector<uint8_t> gfxRam = std::vector<uint8_t>(GFXRAM_MAX_SIZE, 0);

  DenseScene() {
    const uint32_t sizes[9] = {MAINRAM_SIZE,      SCROLL_RAM_SIZE,      SCROLL_RAM_SIZE,
                               SCROLL_RAM_SIZE,   OBJECTRAM_SIZE,       PALETTERAM_SIZE,
                               ROWSCROLLRAM_SIZE, VIDEO_REGISTERS_SIZE, COLOUR_TABLE_SIZE};
    for (int i = 0; i < 9; ++i) ram[i].assign(sizes[i], 0);
    board = {ram[0].data(),
             ram[1].data(),
             ram[2].data(),
             ram[3].data(),
             ram[4].data(),
             ram[5].data(),
             ram[6].data(),
             ram[7].data(),
             ram[8].data(),
             colourTable32.data(),
             nullptr,
             0,
             0};
    std::mt19937 random(1234);
    makeSet(gameGraphics.scroll1, pens[0], 8, 4096, random);
    makeSet(gameGraphics.sprites, pens[1], 16, 16384, random);
    makeSet(gameGraphics.scroll2, pens[2], 16, 4096, random);
    makeSet(gameGraphics.scroll3, pens[3], 32, 1024, random);
    if (classifyTiles(4096, 16384, 4096, 1024)) std::abort();
    std::fputc('\n', stdout);
    // Random colour words; each depth converts them into its own table.
    for (uint32_t i = 0; i < PALETTERAM_SIZE; ++i) board.paletteRam[i] = uint8_t(random());
    videoConfig = VideoConfig{0x66, 0, 4096, 0, 4096, 0, 1024, {0x68, 0x6A, 0x6C, 0x6E}, 0x04, 0x08, 0};
    // Every map entry holds a tile that draws (never one of class 0).
    fillMap(board.scroll1Ram, gameGraphics.scroll1Classes, 4096, random);
    fillMap(board.scroll2Ram, gameGraphics.scroll2Classes, 4096, random);
    fillMap(board.scroll3Ram, gameGraphics.scroll3Classes, 1024, random);
    for (uint32_t e = 0; e < 1024; ++e) {
      int16_t s = int16_t(random() % 64 - 32);
      board.rowScrollRam[2 * e] = uint8_t(uint16_t(s) >> 8), board.rowScrollRam[2 * e + 1] = uint8_t(s);
    }
    for (int k = 0; k < 256; ++k) {
      // Two objects in three are blocks of up to 3 x 3 tiles.
      uint16_t size = k % 3 ? uint16_t((random() % 3) << 8 | (random() % 3) << 12) : 0;
      uint16_t entry[4] = {uint16_t(64 + random() % 400), uint16_t(random() % 250), uint16_t(random()),
                           uint16_t(size | (random() & 0x7F))};
      for (int w = 0; w < 4; ++w) putWord(board.objectRam, uint32_t(8 * k + 2 * w), entry[w]);
    }
    video.scroll1X = 3, video.scroll1Y = 5, video.scroll2X = 7, video.scroll2Y = 9;
    video.scroll3X = 11, video.scroll3Y = 13;
    video.rowScrollEnabled = 1;
    video.priorityMasks[1] = 0x00FF, video.priorityMasks[2] = 0x0F0F, video.priorityMasks[3] = 0x3333;
    for (int32_t& on : video.layerEnables) on = 1;
    placeInGfxRam();
  }

  // The same memories in GFXRAM at 0x900000, where SDK programs keep them:
  // objects at 0x900000, scroll 1-3 at 0x90C000, 0x904000, 0x908000, the
  // row-scroll table (68000 words) at 0x920000.
  void placeInGfxRam() {
    const uint32_t objects = 0x0000, maps[3] = {0xC000, 0x4000, 0x8000}, rows = 0x20000;
    std::memcpy(&gfxRam[objects], board.objectRam, 256 * 8);
    const uint8_t* blocks[3] = {board.scroll1Ram, board.scroll2Ram, board.scroll3Ram};
    for (int layer = 0; layer < 3; ++layer) std::memcpy(&gfxRam[maps[layer]], blocks[layer], SCROLL_RAM_SIZE);
    for (uint32_t i = 0; i < ROWSCROLLRAM_SIZE; i += 2)
      gfxRam[rows + i] = board.rowScrollRam[i + 1], gfxRam[rows + i + 1] = board.rowScrollRam[i];
    const uint32_t bases[5] = {objects, maps[0], maps[1], maps[2], rows};
    for (int k = 0; k < 5; ++k) {
      uint32_t value = (0x900000 + bases[k]) >> 8;
      board.videoRegisters[2 * k] = uint8_t(value >> 8), board.videoRegisters[2 * k + 1] = uint8_t(value);
    }
  }
  void useGfxRam(bool on) {
    board.gfxRam = on ? gfxRam.data() : nullptr;
    board.gfxRamSize = on ? GFXRAM_MAX_SIZE : 0;
    board.gfxRamAddress = on ? 0x900000 : 0;
  }

  static void putWord(uint8_t* ram, uint32_t offset, uint16_t word) {
    ram[offset] = uint8_t(word), ram[offset + 1] = uint8_t(word >> 8);
  }

  // Half the tiles are opaque, the rest mixed with about a third pen 15.
  static void makeSet(TileSet& set, std::vector<uint8_t>& pixels, int size, uint32_t count,
                      std::mt19937& random) {
    pixels.resize(size_t(size) * size * count);
    for (uint32_t i = 0; i < count; ++i)
      for (int p = 0; p < size * size; ++p) {
        uint8_t pen = uint8_t(random() % 15);
        if (i % 2 && random() % 3 == 0) pen = 15;
        pixels[size_t(i) * size * size + p] = pen;
      }
    set = {pixels.data(), count};
  }

  static void fillMap(uint8_t* ram, const uint8_t* classes, uint32_t count, std::mt19937& random) {
    for (uint32_t e = 0; e < SCROLL_RAM_SIZE; e += 4) {
      uint16_t code;
      do code = uint16_t(random() % count + 1);
      while (code >= count || classes[code] == TILE_TRANSPARENT);
      putWord(ram, e, code);
      putWord(ram, e + 2, uint16_t(random() & 0x1FF));  // palette, flips, priority group
    }
  }

  void setLayerControl(uint16_t word) {
    board.videoRegisters[0x66] = uint8_t(word >> 8), board.videoRegisters[0x67] = uint8_t(word);
  }
};

DenseScene& scene() {
  static DenseScene dense;
  return dense;
}

uint16_t order(int a, int b, int c, int d) { return uint16_t(a << 6 | b << 8 | c << 10 | d << 12); }

// enabledLayers: bit n for LayerSwitch n (the menu's layer switches). The
// frame is cleared as the frame loop clears it before each render.
void renderWith(benchmark::State& state, uint16_t layerControl, int enabledLayers = 15, int32_t depth = 8,
                bool baseRegisters = false) {
  DenseScene& s = scene();
  s.useGfxRam(baseRegisters);
  setVideoColourDepth(depth);
  s.setLayerControl(layerControl);
  for (int n = 0; n < 4; ++n) video.layerEnables[n] = (enabledLayers >> n) & 1;
  auto* bytes = reinterpret_cast<uint8_t*>(s.frame.data());
  for (auto _ : state) {
    std::memset(bytes + RENDER_CLEAR_OFFSET * pixelBytes(depth), 0, RENDER_CLEAR_SIZE * pixelBytes(depth));
    cpsRender(bytes);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int SCROLL1 = 1 << LAYER_SCROLL1, SCROLL2 = 1 << LAYER_SCROLL2, SCROLL3 = 1 << LAYER_SCROLL3,
              SPRITES = 1 << LAYER_SPRITES;

// Scroll 3 opaque, scroll 2 with row scroll, sprites and the priority pass, scroll 1.
void BM_DenseFrame(benchmark::State& state) { renderWith(state, order(3, 2, 0, 1) | 0x0C); }
void BM_DenseFrame32(benchmark::State& state) { renderWith(state, order(3, 2, 0, 1) | 0x0C, 15, 32); }
// The same frame from GFXRAM by the base registers.
void BM_DenseFrameBaseRegisters(benchmark::State& state) {
  renderWith(state, order(3, 2, 0, 1) | 0x0C, 15, 8, true);
}
void BM_DenseFrameBaseRegisters32(benchmark::State& state) {
  renderWith(state, order(3, 2, 0, 1) | 0x0C, 15, 32, true);
}
// Each layer once: the other fields name a layer that is switched off.
void BM_Scroll1(benchmark::State& state) { renderWith(state, order(1, 2, 2, 2) | 0x04, SCROLL1); }
void BM_Scroll2RowScroll(benchmark::State& state) { renderWith(state, order(2, 1, 1, 1) | 0x04, SCROLL2); }
void BM_Scroll3Opaque(benchmark::State& state) { renderWith(state, order(3, 1, 1, 1) | 0x08, SCROLL3); }
void BM_Sprites(benchmark::State& state) { renderWith(state, order(0, 1, 1, 1), SPRITES); }
void BM_PriorityPass(benchmark::State& state) { renderWith(state, order(0, 1, 1, 1) | 0x04, SCROLL2); }
void BM_Scroll1_32(benchmark::State& state) { renderWith(state, order(1, 2, 2, 2) | 0x04, SCROLL1, 32); }
void BM_Scroll2RowScroll32(benchmark::State& state) {
  renderWith(state, order(2, 1, 1, 1) | 0x04, SCROLL2, 32);
}
void BM_Scroll3Opaque32(benchmark::State& state) { renderWith(state, order(3, 1, 1, 1) | 0x08, SCROLL3, 32); }
void BM_Sprites32(benchmark::State& state) { renderWith(state, order(0, 1, 1, 1), SPRITES, 32); }
void BM_PriorityPass32(benchmark::State& state) { renderWith(state, order(0, 1, 1, 1) | 0x04, SCROLL2, 32); }

}  // namespace

BENCHMARK(BM_DenseFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseFrameBaseRegisters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseFrameBaseRegisters32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll2RowScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll3Opaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriorityPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll1_32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll2RowScroll32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll3Opaque32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriorityPass32)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("tile copies", blitPathName(blitPath()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
