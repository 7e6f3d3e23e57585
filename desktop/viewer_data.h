// What the video chip's and the sound board's windows show ("Fliser",
// "Paletter", "Objekter", "Lag", "Lyd" and the frame inspector's
// "Inspektør"), as data the frontend fills from control/chip_view.h before a
// present while the window is open (desktop/viewers.h) and the host draws.
// Pictures carry a serial that changes with their pixels, so the host
// uploads one into its texture only when it changed; a closed window's
// record is left as it is, and nothing of it is made or uploaded.
//
// The host tells the frontend what the user does as HOST_DEBUG events with a
// ViewerAction in the code. Positions on a picture go in the event's address
// as x | y << 16 (VIEWER_NOWHERE: the pointer left the picture).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/chip_view.h"

enum ViewerAction : int32_t {
  VIEWER_HOVER = 40,          // value: the window (DebugWindowId); address: the position on its picture
                              // (for "Objekter": the entry's row, or VIEWER_NOWHERE)
  VIEWER_TILES_LAYER = 41,    // value: the InspectLayer whose set "Fliser" shows
  VIEWER_TILES_PALETTE = 42,  // value: the palette (0-31; -1 grey)
  VIEWER_TILES_FIRST = 43,    // value: the first tile of the page shown
  VIEWER_LAYERS_LAYER = 44,   // value: the scroll layer "Lag" shows (0-2)
  VIEWER_INSPECT = 45,        // address: a pixel of the game's picture, clicked with the inspector on
};
constexpr uint32_t VIEWER_NOWHERE = 0xFFFFFFFF;
constexpr uint32_t viewerPosition(int32_t x, int32_t y) {
  return uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16;
}
constexpr int32_t viewerX(uint32_t position) { return int32_t(position & 0xFFFF); }
constexpr int32_t viewerY(uint32_t position) { return int32_t(position >> 16); }

struct ViewerPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // XRGB8888 (0x00RRGGBB), row after row
  uint32_t serial = 0;           // changes whenever the pixels do
};

// "Fliser": a page of a layer's decoded tile set.
constexpr uint32_t TILES_PER_ROW = 16, TILE_ROWS = 16;
struct TilesView {
  int32_t layer = INSPECT_SCROLL1;  // InspectLayer
  int32_t palette = 0;              // 0-31 of the layer's palettes; -1: pen n as grey
  uint32_t first = 0;               // index of the page's first tile (a multiple of TILES_PER_ROW)
  uint32_t count = 0;               // tiles the set holds
  int32_t tileSize = 8;
  ViewerPicture sheet;                // TILES_PER_ROW x TILE_ROWS tiles from first on
  std::string status;                 // "128 fliser, 0-255 vist"
  uint32_t hoverAt = VIEWER_NOWHERE;  // the pointer on the sheet
  std::string hovered;                // the tile under it: "Kode 0x0041 (flis 65)"; "" when none
};

// "Paletter": the colour table, one pixel a colour in the picture (the host
// draws each as a swatch): groups of 32 palettes (a palette a row of 16
// colours) side by side, PALETTE_GROUPS_PER_ROW a row.
constexpr int32_t PALETTE_GROUPS_PER_ROW = 4;
struct PalettesView {
  bool pages = false;               // base-register mode: the six upload pages
  std::vector<std::string> groups;  // each group's caption ("Objekter", "Rulling 1", ...)
  std::vector<InspectColour> colours;
  ViewerPicture table;
  uint32_t hoverAt = VIEWER_NOWHERE;  // the pointer on the picture
  int32_t hoveredIndex = -1;          // the colour under it, its index in colours
  std::string hovered;                // "Farge 0x0123 (palett 18, penn 3): ord 0xF8A2, RGB #FF8822"
};
// Where colours[n] stands in the picture, and which one stands at a place
// (-1: none).
void paletteSwatchOf(int32_t n, int32_t* x, int32_t* y);
int32_t paletteSwatchAt(const PalettesView& view, int32_t x, int32_t y);

// "Objekter": the list as the renderer reads it.
struct ObjectsView {
  InspectObjectList list;
  std::string status;              // "12 objekter, liste ved 0x900000"
  int32_t hoveredEntry = -1;       // the row under the pointer: outlined on the game's picture
  std::vector<std::string> lines;  // one per entry, as the window's rows say it
};

// "Lag": one scroll layer's whole map.
struct LayersView {
  int32_t layer = INSPECT_SCROLL1;
  InspectLayerMap map;  // its picture in picture below, the rest as inspect gives it
  ViewerPicture picture;
  std::vector<std::string> lines;     // base, address, scroll, row scroll
  uint32_t hoverAt = VIEWER_NOWHERE;  // the pointer on the map picture
  std::string hovered;                // the map cell under it
};

// "Lyd": the sound chips and the latches.
struct SoundView {
  InspectSound sound;
  std::vector<std::string> lines;
  std::vector<uint8_t> active;  // per line: a channel keyed on or a voice playing (shown in green)
};

// "Inspektør": the answer for the last pixel clicked on the game's picture.
struct InspectorView {
  bool asked = false;
  int32_t x = 0, y = 0;  // the pixel (picture coordinates)
  InspectPixel pixel;
  std::vector<std::string> lines;
};

struct ViewerWindows {
  TilesView tiles;
  PalettesView palettes;
  ObjectsView objects;
  LayersView layers;
  SoundView sound;
  InspectorView inspector;
  uint32_t passes = 0;       // presents prepared while a viewer was open: paces the costly pictures
  std::string textsWritten;  // the texts last written for a script (desktop/viewers.h)
};
