// Base-register mode: the video chip reads the object list, the tile maps
// and the row-scroll table in GFXRAM at the addresses of the CPS-A base
// registers, taken when a frame is composed. Without GFXRAM the renderers
// read the driver's fixed blocks.
#include "video/layers.h"

LayerSources layerSources{};

namespace {

constexpr uint32_t MAP_BYTES = SCROLL_RAM_SIZE;
constexpr uint32_t LIST_ENTRIES = 256, ENTRY_BYTES = 8;
constexpr uint32_t ROW_SCROLL_WORDS = ROWSCROLLRAM_SIZE / 2;

// The part of GFXRAM that a base register's data of `wanted` bytes covers:
// its start, and how many of those bytes lie inside the block (0 when the
// base points before the block or past its end).
struct GfxWindow {
  const uint8_t* start;
  uint32_t bytes;
};

GfxWindow gfxWindow(uint32_t baseIndex, uint32_t wanted) {
  int64_t offset = int64_t(videoRegisterWord(baseIndex)) * 256 - int64_t(board.gfxRamAddress);
  if (offset < 0 || offset >= int64_t(board.gfxRamSize)) return {board.gfxRam, 0};
  uint32_t left = board.gfxRamSize - uint32_t(offset);
  return {board.gfxRam + offset, left < wanted ? left : wanted};
}

uint32_t entryLimit(uint32_t bytes) { return bytes >= 4 ? bytes - 3 : 0; }

// The row-scroll table in the high-byte-first form the line renderer reads;
// words past the end of GFXRAM are 0 (no shift).
uint8_t rowScrollCopy[ROWSCROLLRAM_SIZE];

void copyRowScroll(const GfxWindow& table) {
  for (uint32_t i = 0; i < ROW_SCROLL_WORDS; ++i) {
    uint16_t word = 2 * i + 1 < table.bytes ? ramWord(table.start, 2 * i) : 0;
    rowScrollCopy[2 * i] = uint8_t(word >> 8);
    rowScrollCopy[2 * i + 1] = uint8_t(word);
  }
}

}  // namespace

void chooseLayerSources() {
  LayerSources& s = layerSources;
  if (!baseRegisterMode()) {
    s.objects = board.objectRam;
    s.objectEntries = LIST_ENTRIES;
    const uint8_t* maps[3] = {board.scroll1Ram, board.scroll2Ram, board.scroll3Ram};
    for (int layer = 0; layer < 3; ++layer) {
      s.scrollMaps[layer] = maps[layer];
      s.mapEntryLimits[layer] = entryLimit(MAP_BYTES);
    }
    s.rowScroll = board.rowScrollRam;
    return;
  }
  GfxWindow list = gfxWindow(OBJECT_BASE_REGISTER, LIST_ENTRIES * ENTRY_BYTES);
  s.objects = list.start;
  s.objectEntries = list.bytes / ENTRY_BYTES;
  for (uint32_t layer = 0; layer < 3; ++layer) {
    GfxWindow map = gfxWindow(SCROLL1_BASE_REGISTER + 2 * layer, MAP_BYTES);
    s.scrollMaps[layer] = map.start;
    s.mapEntryLimits[layer] = entryLimit(map.bytes);
  }
  // The row-scroll table starts at the "other" base; the row-scroll offset
  // register picks its first line, as with the fixed block.
  if (video.rowScrollEnabled) copyRowScroll(gfxWindow(OTHER_BASE_REGISTER, ROWSCROLLRAM_SIZE));
  s.rowScroll = rowScrollCopy;
}
