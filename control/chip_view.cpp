// The inspector of the video chip: tile sets, colour table, object list,
// layer maps and the frame inspector, all read from the memories the
// renderers read (video/layer_view.h) when asked, never while a frame runs.
#include "control/chip_view.h"

#include <algorithm>

#include "control/engine.h"
#include "control/game.h"
#include "machine/memory_map.h"
#include "video/colour.h"
#include "video/frame_buffer.h"
#include "video/layer_view.h"

namespace {

// Picture row 0 is window row 16, so code that goes from picture to window coordinates adds this
// and the reverse subtracts it.
constexpr int32_t PICTURE_TOP = 16;  // the picture's first row in the drawing window
constexpr int32_t PICTURE_WIDTH = ENGINE_PICTURE_WIDTH, PICTURE_HEIGHT = ENGINE_PICTURE_HEIGHT;
// Maps are 64 by 64 tiles, which makes their sides 512, 1024 and 2048 pixels for tiles of 8, 16
// and 32.
constexpr uint32_t MAP_TILES = 64;

// The helpers below read palette RAM without a null check of their own, so the public functions
// that reach them ask this first.
bool haveGame() { return gameLoaded && board.videoRegisters && board.paletteRam; }
bool validLayer(InspectLayer layer) { return layer >= 0 && layer < INSPECT_LAYER_COUNT; }
// Relies on the three scroll layers being consecutive enumerators. Their values also serve as
// indices 0 to 2 into the scroll arrays below.
bool scrollLayer(InspectLayer layer) { return layer >= INSPECT_SCROLL1 && layer <= INSPECT_SCROLL3; }

const TileSet& tileSetOf(InspectLayer layer) {
  switch (layer) {
    case INSPECT_SCROLL1:
      return gameGraphics.scroll1;
    case INSPECT_SCROLL2:
      return gameGraphics.scroll2;
    case INSPECT_SCROLL3:
      return gameGraphics.scroll3;
    default:
      return gameGraphics.sprites;
  }
}

// A 68000 word of a directly mapped block (host order).
uint16_t word68k(const uint8_t* block, uint32_t offset) {
  // The low byte comes first: bytes 34 12 read as 0x1234. Palette RAM is read the other way round,
  // in paletteWord.
  return uint16_t(block[offset] | block[offset + 1] << 8);
}

// The high byte comes first here: bytes 12 34 read as 0x1234. The mask wraps an index past the
// table instead of reading beyond it.
uint16_t paletteWord(uint32_t index) {
  index &= COLOUR_TABLE_SIZE - 1;
  return uint16_t(board.paletteRam[2 * index] << 8 | board.paletteRam[2 * index + 1]);
}

// The colour the picture shows a colour-table entry as, at the current depth.
uint32_t shownColour(uint32_t index) {
  index &= COLOUR_TABLE_SIZE - 1;
  // Only the table of the current depth is consulted. If it is not there the colour is 0, and an
  // 8-bit entry is widened from 3-3-2 to RGB so that callers see one format.
  if (videoColourDepth() == COLOUR_DEPTH_32) return board.colourTable32 ? board.colourTable32[index] : 0;
  return board.colourTable ? xrgbOf332(board.colourTable[index]) : 0;
}

// The bus address of a byte of a directly mapped block: where the driver's
// map puts it (the first region that reaches it); 0 when none does.
uint32_t busAddressOf(const uint8_t* host) {
  for (DataTable table : {READ_WORD_TABLE, READ_BYTE_TABLE, WRITE_WORD_TABLE, WRITE_BYTE_TABLE}) {
    bool writes = table == WRITE_WORD_TABLE || table == WRITE_BYTE_TABLE;
    for (const DataRegion& r : dataTable(table)) {
      if (r.firstAddress == REGION_END) break;
      // A region with a handler for this direction is not plain memory, so its host block cannot
      // give an address.
      if ((writes ? r.handler.write != nullptr : r.handler.read != nullptr) || !r.hostBlock) continue;
      const uint8_t* first = static_cast<const uint8_t*>(r.hostBlock);
      // The last address is inclusive, hence <=. For a region starting at 0x900000, a host pointer
      // 0x100 bytes into its block gives 0x900100.
      if (host >= first && host - first <= ptrdiff_t(r.lastAddress - r.firstAddress))
        return r.firstAddress + uint32_t(host - first);
    }
  }
  return 0;
}

// Bus address of the first byte of the object list (layer 3) or of scroll
// layer 0-2's map.
uint32_t sourceAddress(int layer) {
  // In this mode the register holds the address divided by 256, so 0x9000 means 0x900000. The
  // scroll layers' registers lie two indices apart.
  if (baseRegisterMode()) {
    uint32_t index = layer == 3 ? OBJECT_BASE_REGISTER : SCROLL1_BASE_REGISTER + 2 * uint32_t(layer);
    return uint32_t(videoRegisterWord(index)) * 256;
  }
  const uint8_t* blocks[] = {board.scroll1Ram, board.scroll2Ram, board.scroll3Ram, board.objectRam};
  return busAddressOf(blocks[layer]);
}

// A tile of pens drawn at (left, top) of a picture: flips as a tile
// attribute's bits 5 and 6, colours 16 pens, pen 15 as transparent.
void drawTile(InspectPicture& picture, int32_t left, int32_t top, int32_t size, const uint8_t* pens,
              const uint32_t (&colours)[16], bool flipX, bool flipY) {
  // Nothing is clipped, so the caller must place the whole tile inside the picture. A flip only
  // mirrors the source position: with size 16 and flipY, row 0 is read from pen row 15.
  for (int32_t v = 0; v < size; ++v) {
    uint32_t* row = picture.pixels.data() + size_t(top + v) * size_t(picture.width) + size_t(left);
    const uint8_t* source = pens + size_t(flipY ? size - 1 - v : v) * size_t(size);
    for (int32_t u = 0; u < size; ++u) row[u] = colours[source[flipX ? size - 1 - u : u] & 15];
  }
}

// A negative palette asks for a grey ramp, where pen 10 becomes 0xAAAAAA. Otherwise palette 3 of
// scroll 2 starts at colour 16 * (64 + 3) = 1072.
void paletteColours(uint32_t (&colours)[16], InspectLayer layer, int32_t palette, uint32_t transparent) {
  for (uint32_t pen = 0; pen < 16; ++pen)
    colours[pen] = palette < 0
                       ? 0x111111 * pen
                       : shownColour(16 * (inspectPaletteGroup(layer) + (uint32_t(palette) & 31)) + pen);
  // Set after the loop because the loop fills pen 15 like the others.
  colours[15] = transparent;
}

InspectPicture blankPicture(int32_t width, int32_t height, uint32_t fill) {
  InspectPicture picture;
  picture.width = width, picture.height = height;
  picture.pixels.assign(size_t(width) * size_t(height), fill);
  return picture;
}

}  // namespace

const char* inspectLayerName(InspectLayer layer) {
  static const char* const names[] = {"scroll1", "scroll2", "scroll3", "objects"};
  return validLayer(layer) ? names[layer] : "";
}

int32_t inspectTileSize(InspectLayer layer) {
  static const int32_t sizes[] = {8, 16, 32, 16};
  return validLayer(layer) ? sizes[layer] : 0;
}

// Counted in palettes of 16 colours: scroll 1 starts at colour 512, scroll 2 at 1024, scroll 3 at
// 1536 and the objects at 0.
uint32_t inspectPaletteGroup(InspectLayer layer) {
  static const uint32_t groups[] = {32, 64, 96, 0};
  return validLayer(layer) ? groups[layer] : 0;
}

// ---- Tile sets ----------------------------------------------------------------

uint32_t inspectTileCount(InspectLayer layer) {
  // Tiles come from the loaded graphics and not from the board's memories, so a loaded game is
  // enough here and haveGame is not asked.
  if (!gameLoaded || !validLayer(layer)) return 0;
  const TileSet& set = tileSetOf(layer);
  return set.pixels ? set.count : 0;
}

namespace {

struct SheetLayout {
  uint32_t count, perRow, rows;
};

// Cuts the request to the tiles that exist. The test on first comes before the subtraction, which
// would otherwise wrap round. Rows are rounded up: 100 tiles at 16 per row take (100 + 15) / 16 =
// 7 rows. An all-zero layout means there is nothing to show.
SheetLayout sheetLayout(const InspectTileSheet& sheet) {
  uint32_t total = inspectTileCount(sheet.layer);
  if (sheet.first >= total || sheet.perRow == 0) return {0, 0, 0};
  uint32_t count = std::min(sheet.count, total - sheet.first);
  uint32_t perRow = std::min(sheet.perRow, 256u);
  return {count, perRow, (count + perRow - 1) / perRow};
}

}  // namespace

// Slots left over in the last row keep the transparent colour of the blank picture.
InspectPicture inspectTiles(const InspectTileSheet& sheet) {
  SheetLayout layout = sheetLayout(sheet);
  if (layout.count == 0) return {};
  int32_t size = inspectTileSize(sheet.layer);
  InspectPicture picture =
      blankPicture(int32_t(layout.perRow) * size, int32_t(layout.rows) * size, sheet.transparent);
  uint32_t colours[16];
  paletteColours(colours, sheet.layer, sheet.palette, sheet.transparent);
  const TileSet& set = tileSetOf(sheet.layer);
  for (uint32_t i = 0; i < layout.count; ++i)
    drawTile(picture, int32_t(i % layout.perRow) * size, int32_t(i / layout.perRow) * size, size,
             set.pixels + size_t(sheet.first + i) * size_t(size * size), colours, false, false);
  return picture;
}

InspectTileAt inspectTileAt(const InspectTileSheet& sheet, int32_t x, int32_t y) {
  SheetLayout layout = sheetLayout(sheet);
  int32_t size = inspectTileSize(sheet.layer);
  // This test must precede the divisions below: an unknown layer has tile size 0, but it also has
  // a tile count of 0 and so leaves here.
  if (layout.count == 0 || x < 0 || y < 0) return {};
  uint32_t column = uint32_t(x / size), row = uint32_t(y / size);
  if (column >= layout.perRow || row >= layout.rows) return {};
  uint32_t slot = row * layout.perRow + column;
  // The last row may be only partly filled, so a position inside the grid can still have no tile.
  if (slot >= layout.count) return {};
  uint32_t index = sheet.first + slot;
  if (sheet.layer == INSPECT_OBJECTS) return {int32_t(index), index};
  LayerTiles tiles = scrollLayerTiles(sheet.layer);
  // Turns a tile index back into the code a map would hold. With baseCode 0x1000, firstCode 0x1800
  // and tileCount 0x1000, index 0x900 gives 0x1900, while index 0x200 gives 0x1200, which is below
  // firstCode and becomes 0x2200.
  uint32_t code = tiles.baseCode + index;
  if (code < tiles.firstCode) code += tiles.tileCount;
  return {int32_t(index), code & 0xFFFF};
}

// ---- The colour table -------------------------------------------------------

InspectColour inspectColour(uint32_t index) {
  // Wrapped before the game is checked, so the index handed back is in range even when there is no
  // colour to report.
  index &= COLOUR_TABLE_SIZE - 1;
  if (!haveGame()) return {index, 0, 0};
  return {index, paletteWord(index), shownColour(index)};
}

InspectColourTable inspectColourTable() {
  InspectColourTable table;
  if (!haveGame()) return table;
  table.pages = baseRegisterMode();
  // A colour is a two-byte word, so the bytes of the pages are halved to get the number of
  // colours.
  uint32_t count = table.pages ? PALETTE_PAGES * PALETTE_PAGE_BYTES / 2 : COLOUR_TABLE_SIZE;
  table.colours.reserve(count);
  for (uint32_t n = 0; n < count; ++n) table.colours.push_back(inspectColour(n));
  return table;
}

// ---- The object list ----------------------------------------------------------

namespace {

// An entry is eight bytes: x, y, code and attribute words. The caller passes the list's bus
// address so that it need not be looked up again for each entry.
InspectObject objectEntry(const LayerSources& sources, uint32_t k, uint32_t listAddress) {
  const uint8_t* entry = sources.objects + 8 * k;
  InspectObject o{};
  o.entry = k;
  o.x = word68k(entry, 0), o.y = word68k(entry, 2), o.code = word68k(entry, 4),
  o.attribute = word68k(entry, 6);
  o.palette = o.attribute & 31;
  o.flipX = (o.attribute & 0x20) != 0, o.flipY = (o.attribute & 0x40) != 0;
  // A zero high byte means a single tile. Otherwise its low four bits are the width less one and
  // its high four bits the height less one: 0x2100 is 2 tiles wide and 3 high.
  bool block = (o.attribute & 0xFF00) != 0;
  o.width = block ? ((o.attribute >> 8) & 15) + 1 : 1;
  o.height = block ? ((o.attribute >> 12) & 15) + 1 : 1;
  o.address = listAddress + 8 * k;
  // Object coordinates have their origin outside the picture: x 64, y 16 is its top-left pixel,
  // and smaller values give negative positions.
  o.left = int32_t(o.x) - 64, o.top = int32_t(o.y) - PICTURE_TOP;
  o.pixelWidth = int32_t(16 * o.width), o.pixelHeight = int32_t(16 * o.height);
  return o;
}

}  // namespace

InspectObjectList inspectObjectList() {
  InspectObjectList list;
  if (!haveGame()) return list;
  // Picks the memories the layers are read from, so it has to run before layerSources is copied.
  chooseLayerSources();
  const LayerSources sources = layerSources;
  list.valid = true;
  list.address = sourceAddress(3);
  list.limit = sources.objectEntries;
  uint32_t n = objectListLength(sources);
  for (uint32_t k = 0; k < n; ++k) list.objects.push_back(objectEntry(sources, k, list.address));
  return list;
}

// ---- The identity composition the frame inspector and the objects' picture use

namespace {

// A kept composition together with the values it was made under, which frameIdentities compares to
// tell whether it still holds.
struct Composition {
  std::vector<uint32_t> identities;
  bool made = false;
  uint64_t compositions = 0, frames = 0;
  const uint8_t* registers = nullptr;
};
Composition lastFrame;

// Takes picture coordinates, which must lie inside the picture because nothing is checked here.
// The buffer's rows are FRAME_BUFFER_WIDTH entries long, wider than a plain picture's indexing
// would suggest.
uint32_t identityAt(const std::vector<uint32_t>& identities, int32_t x, int32_t y) {
  return identities[size_t(DRAW_WINDOW_OFFSET + (y + PICTURE_TOP) * FRAME_BUFFER_WIDTH + x)];
}

// Composes again only when the composition count, the frame count or the register block has
// changed, so asking about many pixels of a still frame costs one composition. The reference is to
// the shared buffer, whose contents the next recomposition replaces.
const std::vector<uint32_t>& frameIdentities() {
  Composition& c = lastFrame;
  if (!c.made || c.compositions != videoCompositions() || c.frames != engineFrameCount() ||
      c.registers != board.videoRegisters) {
    c.identities.resize(FRAME_BUFFER_SIZE);
    composeIdentities(c.identities.data(), video.layerEnables);
    c.made = true;
    c.compositions = videoCompositions(), c.frames = engineFrameCount(), c.registers = board.videoRegisters;
  }
  return c.identities;
}

}  // namespace

// Clears only the flag. The buffer stays allocated, and the next frameIdentities call composes
// anew whatever the counters say.
void inspectForget() { lastFrame.made = false; }

InspectPicture inspectObjectsPicture(uint32_t backdrop) {
  if (!haveGame()) return {};
  // A buffer of its own, so that this objects-only composition does not overwrite the one kept for
  // inspectPixel.
  std::vector<uint32_t> identities(FRAME_BUFFER_SIZE);
  const int32_t objectsOnly[4] = {0, 0, 0, 1};
  composeIdentities(identities.data(), objectsOnly);
  InspectPicture picture = blankPicture(PICTURE_WIDTH, PICTURE_HEIGHT, backdrop);
  for (int32_t y = 0; y < PICTURE_HEIGHT; ++y)
    for (int32_t x = 0; x < PICTURE_WIDTH; ++x) {
      uint32_t id = identityAt(identities, x, y);
      // Pixels no object reached keep the backdrop colour.
      if (identityPass(id) == PASS_OBJECT)
        picture.pixels[size_t(y * PICTURE_WIDTH + x)] = shownColour(identityColour(id));
    }
  return picture;
}

// ---- Scroll layers ----------------------------------------------------------

namespace {

// The map picture position of the picture's top-left pixel.
void visibleOrigin(InspectLayer layer, int32_t& x, int32_t& y) {
  const int16_t sx[] = {video.scroll1X, video.scroll2X, video.scroll3X};
  const int16_t sy[] = {video.scroll1Y, video.scroll2Y, video.scroll3Y};
  int32_t coarse = layer == INSPECT_SCROLL1 ? ~7 : ~0;  // scroll 1 moves by whole characters
  // The mask rounds down, also below zero: on scroll 1 a scroll of 13 counts as 8 and gives 72,
  // and -3 counts as -8 and gives 56.
  x = (sx[layer] & coarse) + 64;
  y = (sy[layer] & coarse) + PICTURE_TOP;
}

// The picture's rectangle on a map of `size` pixels, cut where it wraps.
std::vector<InspectRect> wrappedWindow(int32_t x, int32_t y, int32_t size) {
  // The remainder of a negative number is negative in C++, so the size is added and the remainder
  // taken again: -8 on a 512-pixel map becomes 504.
  x = ((x % size) + size) % size, y = ((y % size) + size) % size;
  // The first part runs up to the map's edge and the second takes the rest: from x 504 of 512, 8
  // pixels and then the remaining width. One wrap per axis is allowed for, so the picture must not
  // be larger than the map.
  int32_t widths[2] = {std::min(PICTURE_WIDTH, size - x), 0};
  int32_t heights[2] = {std::min(PICTURE_HEIGHT, size - y), 0};
  widths[1] = PICTURE_WIDTH - widths[0], heights[1] = PICTURE_HEIGHT - heights[0];
  std::vector<InspectRect> rects;
  // Gives one, two or four rectangles. A wrapped part starts at 0, and parts without width or
  // height are left out.
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 2; ++i)
      if (widths[i] > 0 && heights[j] > 0) rects.push_back({i ? 0 : x, j ? 0 : y, widths[i], heights[j]});
  return rects;
}

// The entry is a byte offset into the layer's map, and it is filled in even when it lies past the
// limit.
struct MapEntryRead {
  bool inside;
  uint16_t code, attribute;
  uint32_t entry;
};

// Reads the shared layerSources, so they must have been chosen for the current state beforehand.
// The code word comes first and the attribute word two bytes later.
MapEntryRead mapEntryAt(int layer, uint32_t column, uint32_t row) {
  uint32_t e = mapEntry(column, row, scrollBandRows(layer));
  if (e >= layerSources.mapEntryLimits[layer]) return {false, 0, 0, e};  // past the end of GFXRAM
  const uint8_t* map = layerSources.scrollMaps[layer];
  return {true, word68k(map, e), word68k(map, e + 2), e};
}

}  // namespace

InspectLayerMap inspectLayerMap(InspectLayer layer, uint32_t transparent) {
  InspectLayerMap m;
  if (!haveGame() || !scrollLayer(layer)) return m;
  chooseLayerSources();
  m.valid = true;
  m.layer = layer;
  m.drawn = layerDrawn(LayerSwitch(layer));
  m.baseRegisterMode = baseRegisterMode();
  if (m.baseRegisterMode) m.baseRegister = videoRegisterWord(SCROLL1_BASE_REGISTER + 2 * uint32_t(layer));
  m.address = sourceAddress(layer);
  const int16_t sx[] = {video.scroll1X, video.scroll2X, video.scroll3X};
  const int16_t sy[] = {video.scroll1Y, video.scroll2Y, video.scroll3Y};
  m.scrollX = sx[layer], m.scrollY = sy[layer];
  m.rowScrollOn = layer == INSPECT_SCROLL2 && video.rowScrollEnabled;
  // The list is indexed by picture line, while rowScrollShift is asked by window line, hence the
  // added 16. It stays empty when row scroll is off.
  if (m.rowScrollOn)
    for (int32_t line = 0; line < PICTURE_HEIGHT; ++line)
      m.rowScroll.push_back(rowScrollShift(line + PICTURE_TOP));
  int32_t size = inspectTileSize(layer), side = size * int32_t(MAP_TILES);
  m.map = blankPicture(side, side, transparent);
  LayerTiles tiles = scrollLayerTiles(layer);
  for (uint32_t row = 0; row < MAP_TILES; ++row)
    for (uint32_t column = 0; column < MAP_TILES; ++column) {
      MapEntryRead cell = mapEntryAt(layer, column, row);
      // An entry past the limit and a code without a tile both end up as -1, and their cells stay
      // transparent.
      int32_t index = cell.inside ? tileIndex(tiles, cell.code) : -1;
      if (index < 0) continue;
      uint32_t colours[16];
      paletteColours(colours, layer, cell.attribute & 31, transparent);
      // Attribute bits 0 to 4 chose the palette above; 0x20 flips the tile in x and 0x40 in y.
      drawTile(m.map, int32_t(column) * size, int32_t(row) * size, size,
               tiles.pens + size_t(index) * size_t(size * size), colours, cell.attribute & 0x20,
               cell.attribute & 0x40);
    }
  int32_t x, y;
  visibleOrigin(layer, x, y);
  m.visible = wrappedWindow(x, y, side);
  return m;
}

InspectMapCell inspectMapCell(InspectLayer layer, int32_t x, int32_t y) {
  int32_t size = inspectTileSize(layer);
  // An unknown layer has size 0, so it must be turned away before the divisions below. The limit
  // of size * 64 is the side of the map.
  if (!haveGame() || !scrollLayer(layer) || x < 0 || y < 0 || x >= size * 64 || y >= size * 64) return {};
  chooseLayerSources();
  MapEntryRead cell = mapEntryAt(layer, uint32_t(x / size), uint32_t(y / size));
  if (!cell.inside) return {};
  // On scroll 1, x 70 lies in column 8. The address is the map's bus address plus the entry's byte
  // offset.
  return {true, x / size, y / size, cell.code, cell.attribute, sourceAddress(layer) + cell.entry};
}

// ---- The frame inspector ------------------------------------------------------

const char* inspectSourceName(InspectSource source) {
  switch (source) {
    case InspectSource::Backdrop:
      return "backdrop";
    case InspectSource::Scroll1:
      return "scroll 1";
    case InspectSource::Scroll2:
      return "scroll 2";
    case InspectSource::Scroll3:
      return "scroll 3";
    case InspectSource::Scroll2OverObjects:
      return "scroll 2 (priority)";
    case InspectSource::Object:
      return "object";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

namespace {

uint32_t framePixel(const EngineFrame& frame, int32_t x, int32_t y) {
  // The pitch counts bytes, so the row is found on the byte pointer before it is read as 32-bit
  // pixels. At any other depth a pixel is one byte.
  const uint8_t* row = frame.pixels + size_t(y) * size_t(frame.pitch);
  if (frame.depth == 32) return reinterpret_cast<const uint32_t*>(row)[x];
  return xrgbOf332(row[x]);
}

// The object entry's tile under window pixel (wx, wy): the last of its block
// drawn there.
void objectTile(InspectPixel& p, const InspectObject& o, int32_t wx, int32_t wy) {
  // Each tile that covers the pixel overwrites the code, so the last one visited remains.
  forEachBlockTile(o.x, o.y, o.code, o.attribute, [&](uint16_t x, uint16_t y, uint16_t code) {
    int left, top;
    if (objectTilePlace(x, y, left, top) && wx >= left && wx < left + 16 && wy >= top && wy < top + 16)
      p.code = code;
  });
  const TileSet& set = gameGraphics.sprites;
  // The remainder keeps the code inside the tile set, and an empty set gives 0 instead of a
  // division by zero.
  p.tile = set.count ? p.code % set.count : 0;
}

void scrollTile(InspectPixel& p, int layer, int32_t wx, int32_t wy, bool priorityPass) {
  ScrollCell cell = scrollCellAt(layer, wx, wy, priorityPass);
  MapEntryRead entry = mapEntryAt(layer, cell.column, cell.row);
  p.code = entry.code, p.attribute = entry.attribute;
  // tileIndex can be negative when the code has no tile; the unsigned field then gets 0 instead of
  // a huge number.
  p.tile = uint32_t(std::max(tileIndex(scrollLayerTiles(layer), entry.code), 0));
  p.address = sourceAddress(layer) + cell.entry;
  p.mapColumn = int32_t(cell.column), p.mapRow = int32_t(cell.row);
}

}  // namespace

// Looks up which pass drew the pixel in the identity composition, then fills in the colour from
// the identity and the tile from the map or object entry behind it. Outside the picture, or
// without a game or frame, the result comes back with its defaults.
InspectPixel inspectPixel(int32_t x, int32_t y) {
  InspectPixel p;
  EngineFrame frame = engineFrame();
  if (!haveGame() || !frame.pixels || x < 0 || y < 0 || x >= PICTURE_WIDTH || y >= PICTURE_HEIGHT) return p;
  uint32_t id = identityAt(frameIdentities(), x, y);
  p.valid = true;
  ComposedPass pass = identityPass(id);
  if (pass != PASS_NONE) {
    p.colourIndex = identityColour(id);
    // The index splits into pen, palette and layer group: 1077 is 0x435, so pen 5 of palette 3, in
    // the group at 64 that belongs to scroll 2.
    p.pen = p.colourIndex & 15;
    p.palette = (p.colourIndex >> 4) & 31;
    p.word = paletteWord(p.colourIndex);
    p.rgb = shownColour(p.colourIndex);
  }
  // The tile lookups below work in window coordinates, which differ from the picture's only in the
  // row.
  int32_t wx = x, wy = y + PICTURE_TOP;
  switch (pass) {
    case PASS_NONE:
      p.source = InspectSource::Backdrop;
      break;
    case PASS_SCROLL1:
      p.source = InspectSource::Scroll1;
      scrollTile(p, 0, wx, wy, false);
      break;
    case PASS_SCROLL2:
      p.source = InspectSource::Scroll2;
      scrollTile(p, 1, wx, wy, false);
      break;
    case PASS_SCROLL3:
      p.source = InspectSource::Scroll3;
      scrollTile(p, 2, wx, wy, false);
      break;
    case PASS_SCROLL2_PRIORITY:
      p.source = InspectSource::Scroll2OverObjects;
      scrollTile(p, 1, wx, wy, true);
      break;
    case PASS_OBJECT: {
      p.source = InspectSource::Object;
      p.objectEntry = int32_t(identityEntry(id));
      InspectObject o = objectEntry(layerSources, identityEntry(id), sourceAddress(3));
      p.attribute = o.attribute;
      p.address = o.address;
      objectTile(p, o, wx, wy);
      break;
    }
  }
  // The identities come from a composition apart from the frame's own pixels, so this tells
  // whether the explanation agrees with what is shown. At 8-bit depth both sides are widened by
  // xrgbOf332 and can be compared directly.
  p.matchesFrame = p.rgb == framePixel(frame, x, y);
  return p;
}
