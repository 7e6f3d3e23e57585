// What the frame inspector (control/chip_view.h) must say about each pixel,
// worked out from the reference renderer alone: each pass of the frame (a
// scroll layer, the priority pass, each object entry) drawn by itself into
// a picture where no colour was drawn yet, the pixel then belonging to the
// last pass that drew it in the layer-control word's order. For a scroll
// pass the map cell and the tile's pen come from the reference's own map
// lookup; for an object from the entry's own tiles. Depth 32 only: a colour
// of the 32-bit table never has a top byte, so NOTHING marks an undrawn pixel.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/chip_view.h"
#include "tests/video/reference_render.h"

namespace reference {

constexpr uint32_t NOTHING = 0xFF000000;

struct Owner {
  InspectSource source = InspectSource::Backdrop;
  int entry = -1;
  uint32_t colour = 0;
};

// The owner of every drawing-window pixel (W x H, row after row).
inline std::vector<Owner> owners() {
  std::vector<Owner> out(size_t(W) * H);
  auto overlay = [&](const std::vector<uint32_t>& pass, InspectSource source, int entry) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t c = pass[size_t((y + 8) * FRAME_BUFFER_WIDTH + x + 8)];
        if (c != NOTHING) out[size_t(y * W + x)] = {source, entry, c};
      }
  };
  auto fresh = [] { return std::vector<uint32_t>(FRAME_BUFFER_SIZE, NOTHING); };
  uint32_t offset = videoConfig.layerControlOffset & 0xFF;
  uint16_t lc = uint16_t(board.videoRegisters[offset] << 8 | board.videoRegisters[(offset + 1) & 0xFF]);
  bool scroll2On = (lc & videoConfig.scroll2EnableMask) || videoConfig.forceScroll2;
  bool scroll3On = lc & videoConfig.scroll3EnableMask;
  const int32_t* on = video.layerEnables;
  for (int field = 0; field < 4; ++field) {
    int code = (lc >> (6 + 2 * field)) & 3;
    std::vector<uint32_t> pass = fresh();
    if (code == 0) {
      for (int k = on[LAYER_SPRITES] ? objectCount() - 1 : -1; k >= 0; --k) {
        std::vector<uint32_t> one = fresh();
        spriteEntry(one, k);
        overlay(one, InspectSource::Object, k);
      }
      if (scroll2On && on[LAYER_SCROLL2]) scroll2Priority(pass);
      overlay(pass, InspectSource::Scroll2OverObjects, -1);
    } else if (code == 1 && on[LAYER_SCROLL1]) {
      scroll1(pass);
      overlay(pass, InspectSource::Scroll1, -1);
    } else if (code == 2 && scroll2On && on[LAYER_SCROLL2]) {
      scroll2(pass);
      overlay(pass, InspectSource::Scroll2, -1);
    } else if (code == 3 && scroll3On && on[LAYER_SCROLL3]) {
      scroll3(pass, field == 0);
      overlay(pass, InspectSource::Scroll3, -1);
    }
  }
  return out;
}

// The map cell and pen a scroll pass draws at window pixel (x, y), by the
// reference's own lookup (the same origins as its layer functions).
struct Cell {
  MapPixel pixel;
  uint32_t column, row, entry;
};

inline Cell scrollCell(InspectSource source, int x, int y) {
  int mx, my, size;
  uint32_t (*entry)(uint32_t, uint32_t);
  Memory map;
  const TileSet* set;
  uint32_t base, count;
  bool baseDrawn = true;
  if (source == InspectSource::Scroll1) {
    mx = floorDiv(video.scroll1X, 8) * 8 + 64 + x, my = floorDiv(video.scroll1Y, 8) * 8 + y, size = 8;
    entry = entry1, map = Memory::Scroll1, set = &gameGraphics.scroll1;
    base = videoConfig.scroll1BaseCode, count = videoConfig.scroll1TileCount, baseDrawn = false;
  } else if (source == InspectSource::Scroll3) {
    mx = video.scroll3X + 64 + x, my = video.scroll3Y + y, size = 32;
    entry = entry3, map = Memory::Scroll3, set = &gameGraphics.scroll3;
    base = videoConfig.scroll3BaseCode, count = videoConfig.scroll3TileCount;
  } else {
    bool priority = source == InspectSource::Scroll2OverObjects;
    mx = (priority ? video.scroll2X : lineScrollX(y)) + 64 + x, my = video.scroll2Y + y, size = 16;
    entry = entry2, map = Memory::Scroll2, set = &gameGraphics.scroll2;
    base = videoConfig.scroll2BaseCode, count = videoConfig.scroll2TileCount;
  }
  Cell c;
  c.pixel = mapPixel(map, *set, nullptr, size, entry, mx, my, base, count, baseDrawn, false);
  c.column = uint32_t(floorMod(floorDiv(mx, size), 64)), c.row = uint32_t(floorMod(floorDiv(my, size), 64));
  c.entry = entry(c.column, c.row);
  return c;
}

// The pen of object entry k's tile `code` at window pixel (x, y); false when
// the code is not one of the entry's tiles there.
inline bool objectPen(int k, uint16_t code, int x, int y, uint8_t& pen) {
  uint16_t words[4] = {};
  if (!objectEntry(k, words)) return false;
  uint16_t attribute = words[3];
  int w = ((attribute >> 8) & 15) + 1, h = (attribute >> 12) + 1;
  int offset = uint16_t(code - words[2]), row = offset / 16, column = offset % 16;
  if (row >= h || column >= w) return false;
  int i = (attribute & 0x40) ? h - 1 - row : row, j = (attribute & 0x20) ? w - 1 - column : column;
  int u = x - (uint16_t(words[0] + 16 * j) - 64), v = y - uint16_t(words[1] + 16 * i);
  if (u < 0 || u > 15 || v < 0 || v > 15) return false;
  if (attribute & 0x20) u = 15 - u;
  if (attribute & 0x40) v = 15 - v;
  const TileSet& set = gameGraphics.sprites;
  pen = set.pixels[(code % set.count) * 256 + uint32_t(v * 16 + u)];
  return true;
}

// The bus address of a memory's first byte: its base register's value x 256
// in base-register mode, otherwise where the caller's driver maps the block.
inline uint32_t memoryAddress(Memory memory, uint32_t fixedAddress) {
  if (!board.gfxRam) return fixedAddress;
  uint32_t index = 2 * uint32_t(memory);
  return uint32_t(board.videoRegisters[index] << 8 | board.videoRegisters[index + 1]) * 256;
}

// Checks inspectPixel for every pixel of the picture (224 rows from the
// window's row 16) against the owners; fixed[] are the bus addresses of the
// object list and scroll 1-3 maps without base registers. Counts the pixels
// of each source into seen (by InspectSource).
inline void expectInspectorAgrees(const uint32_t (&fixed)[4], int (&seen)[6], const std::string& what) {
  std::vector<Owner> expected = owners();
  const TileSet* sets[] = {nullptr,
                           &gameGraphics.scroll1,
                           &gameGraphics.scroll2,
                           &gameGraphics.scroll3,
                           &gameGraphics.scroll2,
                           &gameGraphics.sprites};
  int failures = 0;
  for (int y = 0; y < 224 && failures < 10; ++y)
    for (int x = 0; x < W && failures < 10; ++x) {
      int wy = y + 16;
      const Owner& o = expected[size_t(wy * W + x)];
      InspectPixel p = inspectPixel(x, y);
      std::string at = what + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      ++seen[int(o.source)];
      bool ok = p.valid && p.source == o.source && p.matchesFrame;
      ok = ok && p.rgb == (o.source == InspectSource::Backdrop ? 0 : o.colour);
      if (ok && o.source == InspectSource::Object) {
        uint8_t pen = 0;
        ok = p.objectEntry == o.entry && objectPen(o.entry, p.code, x, wy, pen) && pen == p.pen &&
             p.address == memoryAddress(Memory::Objects, fixed[0]) + 8 * uint32_t(o.entry) &&
             p.tile == p.code % sets[5]->count;
      } else if (ok && o.source != InspectSource::Backdrop) {
        Cell c = scrollCell(o.source, x, wy);
        int layer = o.source == InspectSource::Scroll1 ? 1 : o.source == InspectSource::Scroll3 ? 3 : 2;
        ok = c.pixel.drawn && c.pixel.pen == p.pen && c.pixel.index == p.tile &&
             c.pixel.attribute == p.attribute && int32_t(c.column) == p.mapColumn &&
             int32_t(c.row) == p.mapRow && p.address == memoryAddress(Memory(layer), fixed[layer]) + c.entry;
      }
      if (ok && o.source != InspectSource::Backdrop)
        ok = board.colourTable32[p.colourIndex] == o.colour && p.colourIndex % 16 == p.pen &&
             (p.colourIndex / 16) % 32 == p.palette && (p.attribute & 31) == p.palette &&
             p.word ==
                 uint16_t(board.paletteRam[2 * p.colourIndex] << 8 | board.paletteRam[2 * p.colourIndex + 1]);
      if (!ok) {
        ++failures;
        ADD_FAILURE() << at << ": expected " << inspectSourceName(o.source) << " entry " << o.entry
                      << " colour " << std::hex << o.colour << ", the inspector says "
                      << inspectSourceName(p.source) << " entry " << std::dec << p.objectEntry << " code "
                      << p.code << " tile " << p.tile << " pen " << p.pen << " rgb " << std::hex << p.rgb
                      << " address " << p.address << (p.matchesFrame ? "" : " (not the frame's colour)");
      }
    }
}

}  // namespace reference
