// What the renderers read and draw, for the debugger's inspector
// (control/chip_view.h): the sources of a frame, the tiles a layer may draw,
// the order of the layers, and a composition of the frame through the
// renderers' own code in which every pixel holds where it came from instead
// of its colour. Nothing here is called while a frame is composed.
#pragma once
#include <cstdint>

#include "video/video.h"

// Where the renderers read the board's video data during one frame: the
// fixed blocks, or in base-register mode the parts of GFXRAM the base
// registers point at, each cut where GFXRAM ends (what lies past the end
// draws nothing). Chosen by the frame composition before it draws.
struct LayerSources {
  const uint8_t* objects;        // 68000 words in host order
  uint32_t objectEntries;        // entries of 8 bytes the list may use (at most 256)
  const uint8_t* scrollMaps[3];  // scroll 1-3 tile maps, 68000 words in host order
  // A map entry (4 bytes) at byte offset e is drawn only when e < mapEntryLimit.
  uint32_t mapEntryLimits[3];
  const uint8_t* rowScroll;  // 1024 words, high byte first
};
extern LayerSources layerSources;
void chooseLayerSources();

// Word indices in VideoRegisters of the CPS-A base registers: the object
// list, scroll 1-3 (OBJECT_BASE + 2 * (layer + 1)), the "other" base (the
// row-scroll table) and the palette.
constexpr uint32_t OBJECT_BASE_REGISTER = 0x00, SCROLL1_BASE_REGISTER = 0x02, OTHER_BASE_REGISTER = 0x08,
                   PALETTE_BASE_REGISTER = 0x0A;
// A register word of VideoRegisters (index in bytes, even).
inline uint16_t videoRegisterWord(uint32_t index) {
  return uint16_t(board.videoRegisters[index & 0xFF] << 8 | board.videoRegisters[(index + 1) & 0xFF]);
}

// The object list's entries before its end marker (attribute 0xFF00), within
// the entries the sources allow.
uint32_t objectListLength(const LayerSources& sources);

// Which tiles of a scroll set a layer may draw: codes from firstCode on, as
// (code - baseCode) mod tileCount, and only indices the set and its class
// array hold.
struct LayerTiles {
  const uint8_t* pens;
  const uint8_t* classes;
  uint32_t firstCode;
  uint32_t baseCode;
  uint32_t tileCount;
  uint32_t limit;
};
// Scroll layer 0-2's tiles as its renderer takes them (scroll 1: a code
// equal to the base code is blank).
LayerTiles scrollLayerTiles(int layer);

// Tile index of a code, or -1 when the code draws nothing.
inline int32_t tileIndex(const LayerTiles& tiles, uint16_t code) {
  if (code < tiles.firstCode || tiles.tileCount == 0) return -1;
  uint32_t index = code - tiles.baseCode;
  if (index >= tiles.tileCount) index %= tiles.tileCount;  // the division only when it wraps
  return index < tiles.limit ? int32_t(index) : -1;
}

// Byte offset of the map entry of tile (x, y) in a 64 x 64 tile map stored
// in horizontal bands of bandRows tile rows (32, 16 or 8): inside a band
// column after column, inside a column row after row.
inline uint32_t mapEntry(uint32_t x, uint32_t y, uint32_t bandRows) {
  x &= 63, y &= 63;
  return x * 4 * bandRows + (y & (bandRows - 1)) * 4 + (y & ~(bandRows - 1)) * 256;
}
// The band rows of scroll layer 0-2's map: 32, 16, 8.
constexpr uint32_t scrollBandRows(int layer) { return 32u >> layer; }

// The layer-control word, and whether each layer is drawn this frame: its
// enable bit (scroll 2 also by forceScroll2; scroll 1 and the objects have
// none) and the layer menu's switch.
uint16_t layerControlWord();
bool layerDrawn(LayerSwitch layer);

// Calls tile(x, y, code) for each 16 x 16 tile of an object entry's block in
// the order the renderer draws them: x, y the entry's position words plus
// the tile's offset (16-bit, as the board adds them), the code that of the
// tile there with the block's flips applied.
template <typename Tile>
void forEachBlockTile(uint16_t x, uint16_t y, uint16_t code, uint16_t attribute, Tile tile) {
  if (!(attribute & 0xFF00)) return tile(x, y, code);
  int w = ((attribute >> 8) & 15) + 1, h = ((attribute >> 12) & 15) + 1;
  bool mirrorX = attribute & 0x20, mirrorY = attribute & 0x40;
  for (int i = 0; i < h; ++i) {
    int row = mirrorY ? h - 1 - i : i;
    for (int j = 0; j < w; ++j) {
      int column = mirrorX ? w - 1 - j : j;
      tile(uint16_t(x + 16 * j), uint16_t(y + 16 * i), uint16_t(code + 16 * row + column));
    }
  }
}
// The drawing window's position of an object tile at position words (x, y);
// false for a tile the renderer leaves out (at 0, 0).
inline bool objectTilePlace(uint16_t x, uint16_t y, int& left, int& top) {
  left = int(x) - 64, top = int(y);
  return !(x == 0 && y == 0);
}

// ---- The identity composition ---------------------------------------------
// The renderers' passes, in the order the layer-control word gives them.
enum ComposedPass : uint32_t {
  PASS_NONE = 0,  // no pass drew the pixel
  PASS_SCROLL1 = 1,
  PASS_SCROLL2 = 2,
  PASS_SCROLL3 = 3,
  PASS_SCROLL2_PRIORITY = 4,  // scroll 2's pens drawn again over the objects
  PASS_OBJECT = 5,
};
// A pixel of the identity composition: bits 0-11 the colour table index it
// was drawn with, bits 12-19 the object entry (PASS_OBJECT), bits 20-23 the
// pass; 0 where nothing drew. The 24 bits of an XRGB colour: the vector tile
// copies carry only those (they keep the top byte for transparency).
constexpr uint32_t identityColour(uint32_t identity) { return identity & 0xFFF; }
constexpr uint32_t identityEntry(uint32_t identity) { return (identity >> 12) & 0xFF; }
constexpr ComposedPass identityPass(uint32_t identity) { return ComposedPass((identity >> 20) & 15); }
constexpr uint32_t makeIdentity(ComposedPass pass, uint32_t entry, uint32_t colour) {
  return uint32_t(pass) << 20 | (entry & 0xFF) << 12 | (colour & 0xFFF);
}

// Composes the frame as cpsRender does, with the layers of `enables` (by
// LayerSwitch) in place of the layer menu's, into the 400 x 256 frame
// `identities` (the drawing window where the renderers draw it, everything
// else 0). The renderers run as they do for a picture at depth 32, drawing
// with a colour table of identities; the objects are drawn one entry at a
// time, last entry first.
void composeIdentities(uint32_t* identities, const int32_t (&enables)[4]);

// The map cell that scroll layer 0-2 draws at drawing-window pixel (x, y) in
// the last composition's geometry (the layer's scroll, row scroll for
// scroll 2's own pass; the priority pass ignores row scroll as its renderer
// does), and the entry's byte offset in the map.
struct ScrollCell {
  uint32_t column, row;  // 0-63
  uint32_t entry;
};
ScrollCell scrollCellAt(int layer, int x, int y, bool priorityPass);
// The shift row scroll gives scroll 2's window line (0-239), 0 with it off.
int16_t rowScrollShift(int line);
