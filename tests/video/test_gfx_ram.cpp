// Base-register mode without the CPU: a scene built in the fixed blocks is
// copied into GFXRAM at the bases the registers name, and must draw exactly
// what the fixed blocks draw (and what the reference renderer, reading GFXRAM
// by the base registers itself, draws); data that runs past the end of GFXRAM draws
// nothing and is never read (GFXRAM is an exact-size vector, so the
// sanitizer build sees any step past it); palette uploads copy the pages the
// palette-control register chooses, and nothing else changes the colours.
#include <cstring>

#include "reference_render.h"
#include "scene.h"

namespace {

constexpr uint32_t GFX_ADDRESS = 0x900000;
constexpr uint32_t LIST_BYTES = 256 * 8;

// Where each memory of a scene is put in GFXRAM (byte offsets from its start).
struct Layout {
  const char* name;
  uint32_t gfxSize;
  uint32_t objects, scroll1, scroll2, scroll3, rowScroll;
};

class GfxRamScene : public SceneFixture {
 protected:
  void useGfxRam(uint32_t size) {
    gfxRam.assign(size, 0);
    board.gfxRam = gfxRam.data();
    board.gfxRamSize = size;
    board.gfxRamAddress = GFX_ADDRESS;
  }
  void leaveGfxRam() {
    board.gfxRam = nullptr;
    board.gfxRamSize = board.gfxRamAddress = 0;
  }
  // The base register at index holds the address of GFXRAM byte offset / 256.
  void pointBase(uint32_t index, uint32_t offset) {
    putRegister(index, uint16_t((GFX_ADDRESS + offset) >> 8));
  }

  // The bytes of a fixed block that fit at offset, in the 68000 host layout.
  void copyIn(uint32_t offset, const std::vector<uint8_t>& block, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes && offset + i < gfxRam.size(); ++i) gfxRam[offset + i] = block[i];
  }
  // The scene's memories into GFXRAM (later ones over earlier ones where a
  // layout makes them overlap), and the base registers pointing at them. The
  // row-scroll table is a handler memory (high byte first) in the fixed
  // mode and 68000 words in GFXRAM.
  void placeScene(const Layout& l) {
    useGfxRam(l.gfxSize);
    copyIn(l.objects, objectRam, LIST_BYTES);
    copyIn(l.scroll1, scroll1Ram, SCROLL_RAM_SIZE);
    copyIn(l.scroll2, scroll2Ram, SCROLL_RAM_SIZE);
    copyIn(l.scroll3, scroll3Ram, SCROLL_RAM_SIZE);
    for (uint32_t i = 0; i < ROWSCROLLRAM_SIZE; i += 2)
      if (l.rowScroll + i + 1 < gfxRam.size())
        gfxRam[l.rowScroll + i] = rowScrollRam[i + 1], gfxRam[l.rowScroll + i + 1] = rowScrollRam[i];
    pointBase(0x00, l.objects), pointBase(0x02, l.scroll1), pointBase(0x04, l.scroll2);
    pointBase(0x06, l.scroll3), pointBase(0x08, l.rowScroll);
  }
  // The fixed blocks made from what GFXRAM holds at the bases, and what lies
  // past its end made empty: map entries with a code that draws nothing, the
  // end of the object list, rows without shift.
  void fixedFromGfxRam(const Layout& l) {
    auto copyOut = [&](std::vector<uint8_t>& block, uint32_t at, uint32_t bytes, uint32_t unit) {
      for (uint32_t i = 0; i < bytes; i += unit) {
        bool inside = uint64_t(at) + i + unit <= l.gfxSize;
        for (uint32_t b = 0; b < unit; ++b) block[i + b] = inside ? gfxRam[at + i + b] : 0;
      }
    };
    copyOut(scroll1Ram, l.scroll1, SCROLL_RAM_SIZE, 4);
    copyOut(scroll2Ram, l.scroll2, SCROLL_RAM_SIZE, 4);
    copyOut(scroll3Ram, l.scroll3, SCROLL_RAM_SIZE, 4);
    copyOut(objectRam, l.objects, LIST_BYTES, 8);
    for (int k = 0; k < 256; ++k)
      if (uint64_t(l.objects) + 8 * uint32_t(k) + 8 > l.gfxSize) {
        putObject(k, 0, 0, 0, 0xFF00);
        break;
      }
    std::vector<uint8_t> table(ROWSCROLLRAM_SIZE);
    copyOut(table, l.rowScroll, ROWSCROLLRAM_SIZE, 2);
    for (uint32_t i = 0; i < ROWSCROLLRAM_SIZE; i += 2)
      rowScrollRam[i] = table[i + 1], rowScrollRam[i + 1] = table[i];
  }

  void buildScene() {
    fillScroll1(*this), fillScroll2(*this, 1), fillScroll3(*this);
    for (int k = 0; k < 200; ++k)
      putObject(k, uint16_t(40 + (k * 37) % 420), uint16_t((k * 23) % 250), uint16_t(k * 5),
                uint16_t((k % 3 ? 0 : 0x1100) | (k % 32) | ((k & 3) << 5)));
    for (uint32_t e = 0; e < 1024; ++e) putRowScroll(e, int16_t((e * 13) % 41 - 20));
    video.scroll1X = 21, video.scroll1Y = -9, video.scroll2X = 300, video.scroll2Y = 470;
    video.scroll3X = -77, video.scroll3Y = 1000;
    video.rowScrollOffset = 1000;
    video.priorityMasks[1] = 0x0F0F, video.priorityMasks[2] = 0xF00F, video.priorityMasks[3] = 0x8001;
    setLayerControl(layerOrder(3, 2, 0, 1) | 0x000C);
  }

  std::vector<uint8_t> gfxRam;
};

// Layouts that keep everything inside GFXRAM, and ones where a memory runs
// past its end (or starts past it).
const Layout LAYOUTS[] = {
    {"sdk_layout", 0x30000, 0x0000, 0xC000, 0x4000, 0x8000, 0x20000},
    {"list_at_the_very_end", 0x30000, 0x30000 - LIST_BYTES, 0x1C000, 0x18000, 0x10000, 0x2F000},
    {"list_and_maps_cut", 0x20000, 0x1FC00, 0x1E000, 0x1D000, 0x10000, 0x1FF00},
    {"every_memory_cut", 0x11000, 0x10C00, 0x0E000, 0x0F000, 0x10000, 0x10F00},
    {"past_the_end", 0x10000, 0x10000, 0x10000, 0x20000, 0x00000, 0x30000},
    {"small_overlapping", 0x1234, 0x0100, 0x0200, 0x0300, 0x1200, 0x0000},
    {"odd_size_cuts_a_map_entry", 0x8003, 0x0000, 0x7000, 0x0800, 0x3000, 0x6800},
    {"odd_size_cuts_an_object", 0x2105, 0x2000, 0x0000, 0x0100, 0x0200, 0x1000},
    {"odd_size_cuts_a_row_scroll_word", 0x1101, 0x0000, 0x0100, 0x0200, 0x0300, 0x1000},
};

class GfxRamLayouts : public GfxRamScene, public testing::WithParamInterface<std::tuple<size_t, bool>> {};

TEST_P(GfxRamLayouts, DrawWhatTheFixedBlocksDrawOfTheSameData) {
  auto [index, rowScroll] = GetParam();
  const Layout& l = LAYOUTS[index];
  buildScene();
  video.rowScrollEnabled = rowScroll;
  placeScene(l);
  std::vector<uint8_t> based = renderFrame();
  std::vector<uint8_t> reckoned = freshFrame();  // the reference reading GFXRAM by the base registers
  reference::render(reckoned);
  EXPECT_TRUE(based == reckoned) << l.name << ": the reference renderer draws another picture";
  leaveGfxRam();
  fixedFromGfxRam(l);
  std::vector<uint8_t> fixed = renderFrame();
  size_t drawn = 0, differences = 0;
  for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
    for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) {
      drawn += windowPixel(fixed, x, y) != 0;
      differences += windowPixel(fixed, x, y) != windowPixel(based, x, y);
    }
  EXPECT_EQ(differences, 0u) << l.name;
  EXPECT_GT(drawn, 0u) << l.name;
  EXPECT_TRUE(based == fixed) << l.name << ": the frame outside the window differs";
}

INSTANTIATE_TEST_SUITE_P(Layouts, GfxRamLayouts,
                         testing::Combine(testing::Range<size_t>(0, std::size(LAYOUTS)), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<size_t, bool>>& info) {
                           return std::string(LAYOUTS[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "_row_scroll" : "");
                         });

// A layer whose base points before GFXRAM or past its end draws nothing;
// the fixed blocks (full of the scene) are not read in this mode.
TEST_F(GfxRamScene, BasesOutsideGfxRamDrawNothing) {
  buildScene();
  useGfxRam(0x30000);
  for (uint32_t index : {0x00u, 0x02u, 0x04u, 0x06u}) putRegister(index, 0x8FFF);  // 0x8FFF00
  std::vector<uint8_t> below = renderFrame();
  for (uint32_t index : {0x00u, 0x02u, 0x04u, 0x06u}) putRegister(index, 0x9300);  // just past the end
  std::vector<uint8_t> past = renderFrame();
  for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
    for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) {
      ASSERT_EQ(windowPixel(below, x, y), 0) << x << "," << y;
      ASSERT_EQ(windowPixel(past, x, y), 0) << x << "," << y;
    }
}

class PaletteUpload : public GfxRamScene {
 protected:
  void SetUp() override {
    GfxRamScene::SetUp();
    useGfxRam(0x30000);
    keepMarkerColours();
  }
  // Every colour word holds MARKER, and the tables its conversion.
  void keepMarkerColours() {
    for (uint32_t i = 0; i < PALETTERAM_SIZE; i += 2)
      paletteRam[i] = MARKER >> 8, paletteRam[i + 1] = MARKER & 0xFF;
    convertPalette();
  }
  static constexpr uint16_t MARKER = 0xF5A5;
  // Colour n of a source area at offset: a word that differs for every
  // colour and source, brightness included.
  static uint16_t sourceWord(uint32_t offset, uint32_t n) {
    return uint16_t(0x8000 | ((n * 7 + offset / 0x400) & 0x7FFF)) ^ uint16_t(n << 12);
  }
  void fillSource(uint32_t offset, uint32_t colours) {
    for (uint32_t n = 0; n < colours && offset + 2 * n + 1 < gfxRam.size(); ++n)
      putWord(gfxRam, offset + 2 * n, sourceWord(offset, n));
  }
  void writeRegister(uint32_t index, uint16_t value) { videoPortWriteWord(0x800100 + index, value, &ports); }

  DataRegion ports = regionAt(0x800100, 0x8001FF);
};

// Which pages an upload copies and where from: the lowest page the
// palette-control register chooses comes from the base, every later page
// 0x400 further on; pages it does not choose keep their colours.
TEST_F(PaletteUpload, CopiesTheChosenPagesFromTheBase) {
  struct Case {
    uint16_t control;
    uint32_t sourcePageOf[6];  // the source slot of each page, or -1: kept
  } cases[] = {
      {0x3F, {0, 1, 2, 3, 4, 5}},
      {0x02, {~0u, 0, ~0u, ~0u, ~0u, ~0u}},
      {0x0C, {~0u, ~0u, 0, 1, ~0u, ~0u}},
      {0x25, {0, ~0u, 2, ~0u, ~0u, 5}},
      {0x00, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},
      {0xFFC0, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},  // bits above the six pages
  };
  videoConfig.paletteControlOffset = 0x70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    keepMarkerColours();
    fillSource(0x11000, 6 * 512);
    writeRegister(0x70, c.control);
    writeRegister(0x0A, 0x9110);
    for (uint32_t page = 0; page < PALETTE_PAGES; ++page)
      for (uint32_t i = 0; i < 512; i += 37) {
        uint32_t n = page * 512 + i;
        if (c.sourcePageOf[page] == ~0u) {
          ASSERT_EQ(colourTable[n], convertColour(MARKER)) << "page " << page << " colour " << i;
        } else {
          uint16_t word = sourceWord(0x11000, c.sourcePageOf[page] * 512 + i);
          ASSERT_EQ(colourTable[n], convertColour(word)) << "page " << page << " colour " << i;
          ASSERT_EQ(paletteRam[2 * n] << 8 | paletteRam[2 * n + 1], word);
        }
      }
    for (uint32_t n = 6 * 512; n < COLOUR_TABLE_SIZE; ++n)
      ASSERT_EQ(colourTable[n], convertColour(MARKER)) << n;
  }
}

// Nothing but a word write of the palette base uploads: colours written to
// GFXRAM, the palette-control register and a byte write of the base leave
// the colours alone; without a palette-control register every page is copied.
TEST_F(PaletteUpload, OnlyTheBaseWordWriteUploads) {
  fillSource(0x100, 6 * 512);
  videoConfig.paletteControlOffset = 0x70;
  writeRegister(0x70, 0x3F);
  videoPortWriteByte(0x80010A, 0x90, &ports);
  videoPortWriteByte(0x80010B, 0x01, &ports);
  for (uint32_t n = 0; n < COLOUR_TABLE_SIZE; ++n) ASSERT_EQ(colourTable[n], convertColour(MARKER)) << n;
  writeRegister(0x0A, 0x9001);
  EXPECT_EQ(colourTable[5], convertColour(sourceWord(0x100, 5)));
  putWord(gfxRam, 0x100 + 2 * 5, 0xFFFF);  // a new colour, not yet uploaded
  EXPECT_EQ(colourTable[5], convertColour(sourceWord(0x100, 5)));

  videoConfig.paletteControlOffset = NO_PALETTE_CONTROL;
  writeRegister(0x70, 0x00);
  writeRegister(0x0A, 0x9001);
  EXPECT_EQ(colourTable[5], 0xFF);
  EXPECT_EQ(colourTable[6 * 512 - 1], convertColour(sourceWord(0x100, 6 * 512 - 1)));
}

// Pages whose source lies past the end of GFXRAM (or before it) upload as
// colour word 0; the upload reads nothing outside the block.
TEST_F(PaletteUpload, ColoursOutsideGfxRamUploadAsZero) {
  setVideoColourDepth(COLOUR_DEPTH_32);
  fillSource(0x2F800, 0x400);  // GFXRAM's last 0x800 bytes: pages 0 and 1
  writeRegister(0x0A, 0x92F8);
  EXPECT_EQ(colourTable32[0], convertColour32(sourceWord(0x2F800, 0)));
  EXPECT_EQ(colourTable32[1023], convertColour32(sourceWord(0x2F800, 1023)));
  for (uint32_t n = 1024; n < 6 * 512; ++n) ASSERT_EQ(colourTable32[n], 0u) << n;
  EXPECT_EQ(colourTable32[6 * 512], convertColour32(MARKER));
  writeRegister(0x0A, 0x8FFF);  // below GFXRAM
  for (uint32_t n = 0; n < 6 * 512; ++n) ASSERT_EQ(colourTable32[n], 0u) << n;
}

// The uploaded colours are what a colour-depth switch converts again.
TEST_F(PaletteUpload, ADepthSwitchConvertsTheUploadedColours) {
  fillSource(0, 6 * 512);
  writeRegister(0x0A, 0x9000);
  setVideoColourDepth(COLOUR_DEPTH_32);
  for (uint32_t n = 0; n < 6 * 512; n += 11) ASSERT_EQ(colourTable32[n], convertColour32(sourceWord(0, n)));
}

}  // namespace
