// What the video chip and the sound board see, for the debugger's windows
// and bravik-headless --dump-layers: the decoded tile sets, the colour table,
// the object list, each scroll layer's whole map, the frame inspector (why a
// pixel of the last picture has its colour) and the sound chips' state.
//
// Everything is read from the memories the renderer reads (video/layers.h's
// sources: the fixed blocks, or in base-register mode the parts of GFXRAM the
// base registers point at, cut where GFXRAM ends), through the renderer's
// own code where it can be. Nothing here runs unless it is called: a frame
// costs what it costs without it. The frame inspector works the last picture
// out again from those memories when first asked about it (one composition
// in a picture of its own) and keeps that answer until the next frame is
// drawn; between frames those memories are what the picture was composed
// from (InspectPixel::matchesFrame says whether the colour agrees).
//
// Coordinates on the picture are engineFrame's: (0, 0) its top-left pixel,
// 384 x 224 pixels the board shows (the drawing window's rows 16-239).
// Pictures here are XRGB8888 (0x00RRGGBB), row after row, width pixels a row.
// Every function is for the thread that runs the frames; without a game
// they give empty answers (valid false, empty pictures and lists).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"

// The four layers of the video chip.
enum InspectLayer : int32_t {
  INSPECT_SCROLL1 = 0,  // 8 x 8 characters, palettes 32-63
  INSPECT_SCROLL2 = 1,  // 16 x 16 tiles, palettes 64-95
  INSPECT_SCROLL3 = 2,  // 32 x 32 tiles, palettes 96-127
  INSPECT_OBJECTS = 3,  // 16 x 16 tiles, palettes 0-31
};
constexpr int INSPECT_LAYER_COUNT = 4;
// "scroll1", "scroll2", "scroll3", "objects" (file names of --dump-layers).
const char* inspectLayerName(InspectLayer layer);
// 8, 16, 32, 16.
int32_t inspectTileSize(InspectLayer layer);
// The first of the layer's 32 palettes in the colour table: 32, 64, 96, 0.
uint32_t inspectPaletteGroup(InspectLayer layer);

struct InspectPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // XRGB8888, width x height
};

// ---- Tile sets ----------------------------------------------------------------
// The decoded tiles of a layer's set (index 0 the set's first tile), a page
// of them drawn side by side: perRow tiles a row from index first on, count
// tiles at most (cut at the set's end). Each pen is drawn with the colour of
// palette (0-31, the attribute's palette field: the colour table's palette
// inspectPaletteGroup + palette); palette -1 draws pen n as grey 17 x n.
// Pen 15, transparent on every layer, is drawn as `transparent`.
struct InspectTileSheet {
  InspectLayer layer = INSPECT_SCROLL1;
  uint32_t first = 0;
  uint32_t count = 256;
  uint32_t perRow = 16;
  int32_t palette = 0;
  uint32_t transparent = 0x000000;
};
// Tiles the layer's set holds (0 without a game).
uint32_t inspectTileCount(InspectLayer layer);
InspectPicture inspectTiles(const InspectTileSheet& sheet);
// The tile under a picture position of inspectTiles(sheet): its index in the
// set and the tile code a scroll map or an object entry draws it with (the
// lowest: for scroll layers the driver's base code + index, for objects the
// index). index -1: no tile there.
struct InspectTileAt {
  int32_t index = -1;
  uint32_t code = 0;
};
InspectTileAt inspectTileAt(const InspectTileSheet& sheet, int32_t x, int32_t y);

// ---- The colour table -------------------------------------------------------
// Every colour the layers may draw: in base-register mode the six pages of
// 32 palettes x 16 colours the palette uploads fill (objects, scroll 1-3,
// the two star fields: 3072 colours), otherwise the whole table (4096). Each
// with its palette RAM word and the colour the picture shows it as at the
// current colour depth (video/colour.h's one conversion).
struct InspectColour {
  uint32_t index;  // in the colour table: palette 16 x index + pen
  uint16_t word;   // the palette RAM word (brightness:R:G:B, 4 bits each)
  uint32_t rgb;    // XRGB8888
};
struct InspectColourTable {
  bool pages = false;  // base-register mode: the six upload pages
  std::vector<InspectColour> colours;
};
InspectColourTable inspectColourTable();
// One colour of the table (index below 4096); word and rgb 0 without a game.
InspectColour inspectColour(uint32_t index);

// ---- The object list ----------------------------------------------------------
// The list as the renderer reads it: entries up to the first end marker
// (attribute 0xFF00) or the list's end (256 entries, or where GFXRAM ends).
// Entry 0 is drawn last, in front.
struct InspectObject {
  uint32_t entry;
  uint16_t x, y, code, attribute;  // the entry's four words
  uint32_t palette;                // attribute bits 0-4
  bool flipX, flipY;               // bits 5 and 6
  uint32_t width, height;          // the block in tiles (1-16 each; bits 8-11, 12-15 plus one)
  uint32_t address;                // bus address of the entry's first word
  // The screen rectangle the block covers, in picture coordinates (the
  // first tile's top-left at x - 64, y - 16; it may lie partly or wholly
  // outside the picture).
  int32_t left, top;
  int32_t pixelWidth, pixelHeight;
};
struct InspectObjectList {
  bool valid = false;
  uint32_t address = 0;  // bus address of entry 0
  uint32_t limit = 0;    // entries the list may hold here (256, fewer where GFXRAM ends)
  std::vector<InspectObject> objects;
};
InspectObjectList inspectObjectList();
// The objects layer alone, as the renderer draws it for the last frame
// (384 x 224, pixels no object draws are `backdrop`).
InspectPicture inspectObjectsPicture(uint32_t backdrop = 0x000000);

// ---- Scroll layers ----------------------------------------------------------
struct InspectRect {
  int32_t x, y, width, height;
};
// A scroll layer's whole tile map (64 x 64 tiles: 512, 1024 or 2048 pixels
// square) drawn with the colours its entries name (pen 15 as `transparent`),
// and where the picture's 384 x 224 pixels lie on it: up to four rectangles,
// the window cut where it wraps at the map's right or bottom edge. With row
// scroll on (scroll 2) the rectangles are those of the layer's own scroll;
// rowScroll holds the shift of each of the picture's 224 lines.
struct InspectLayerMap {
  bool valid = false;
  InspectLayer layer = INSPECT_SCROLL1;
  bool drawn = false;  // the layer's enable bit (or forceScroll2) and the layer menu's switch
  bool baseRegisterMode = false;
  uint32_t baseRegister = 0;  // base-register mode: the register's value (the map at value x 256)
  uint32_t address = 0;       // bus address of the map's first entry
  int16_t scrollX = 0, scrollY = 0;
  bool rowScrollOn = false;
  std::vector<int16_t> rowScroll;  // per picture line, with rowScrollOn
  InspectPicture map;
  std::vector<InspectRect> visible;
};
InspectLayerMap inspectLayerMap(InspectLayer layer, uint32_t transparent = 0x000000);
// The map cell (0-63, 0-63) under a position of the map picture, and its
// entry: code, attribute and bus address. valid false outside the map.
struct InspectMapCell {
  bool valid = false;
  int32_t column = 0, row = 0;
  uint16_t code = 0, attribute = 0;
  uint32_t address = 0;
};
InspectMapCell inspectMapCell(InspectLayer layer, int32_t x, int32_t y);

// ---- The frame inspector ------------------------------------------------------
enum class InspectSource : int32_t {
  Backdrop,  // no layer drew the pixel (the frame's clear colour, 0)
  Scroll1,
  Scroll2,
  Scroll3,
  Scroll2OverObjects,  // scroll 2's priority pass, over the objects
  Object,
};
// "backdrop", "scroll 1", "scroll 2", "scroll 3", "scroll 2 (priority)", "object".
const char* inspectSourceName(InspectSource source);
struct InspectPixel {
  bool valid = false;  // a game, a picture and the position inside it
  InspectSource source = InspectSource::Backdrop;
  int32_t objectEntry = -1;             // Object: the list entry
  uint16_t code = 0;                    // the tile code drawn (for a block: the code of its tile there)
  uint32_t tile = 0;                    // its index in the layer's decoded set
  uint16_t attribute = 0;               // the map entry's or object entry's attribute word
  uint32_t palette = 0;                 // the attribute's palette field (0-31)
  uint32_t pen = 0;                     // 0-15
  uint32_t colourIndex = 0;             // in the colour table
  uint16_t word = 0;                    // the palette RAM word there
  uint32_t rgb = 0;                     // XRGB8888 as the picture shows it
  uint32_t address = 0;                 // bus address of the map entry or the object entry
  int32_t mapColumn = -1, mapRow = -1;  // scroll layers: the map cell
  // The colour agrees with the picture's pixel (false when the memories
  // changed since the picture was drawn: a frame left undrawn by the frame
  // skip, a stop inside a frame, a write while paused).
  bool matchesFrame = false;
};
InspectPixel inspectPixel(int32_t x, int32_t y);
// The inspector's composition is made again at the next question (after a
// write while paused, say).
void inspectForget();

// ---- The sound board ----------------------------------------------------------
struct InspectFmChannel {
  bool keyOn;              // any of the four operators keyed
  uint8_t operatorsOn;     // the key-on register's operator bits (M1, C1, M2, C2 as bits 0-3)
  uint8_t keyCode;         // register 0x28 + channel (octave in bits 4-6, note in 0-3)
  uint8_t keyFraction;     // register 0x30 + channel, bits 2-7
  uint8_t algorithm;       // 0-7
  uint8_t feedback;        // 0-7
  uint8_t totalLevels[4];  // M1, M2, C1, C2: 0 (loudest) to 127
  bool left, right;        // the channel's outputs
};
struct InspectFmTimer {
  uint32_t value;   // the register value (A 10 bits, B 8 bits)
  bool running;     // its load bit
  bool irqEnabled;  // its IRQ enable bit
  bool overflow;    // its status flag
};
struct InspectOkiVoice {
  bool playing;
  int32_t phrase;         // the phrase table entry whose end it plays towards (-1: none found)
  uint32_t attenuation;   // 0-15 as written (0: 0 dB, 8 and above: -24 dB)
  uint32_t address, end;  // the sample ROM byte it stands at and the phrase's last
};
struct InspectSound {
  bool present = false;  // the game has a sound board
  InspectFmChannel channels[8]{};
  InspectFmTimer timerA{}, timerB{};
  InspectOkiVoice voices[4]{};
  uint8_t latches[2]{};  // the command and the fade latch as the Z80 reads them
  uint32_t bank = 0;     // the bank register (the last value written to 0xF004)
};
InspectSound inspectSound();

// ---- Dumps -----------------------------------------------------------------------
// bravik-headless --dump-layers: into folder, for the last frame,
// scroll1.png, scroll2.png, scroll3.png (inspectLayerMap, the visible
// rectangles outlined in white), objects.png (inspectObjectsPicture),
// objects.txt (one line per entry) and palette.png (the colour table as
// swatches of 8 x 8 pixels, a palette a row of 16, 32 palettes a column).
// Each file is replaced whole (base/host_files.h). written gets the paths.
// The files, in the order they are written:
constexpr const char* INSPECT_DUMP_FILES[] = {"scroll1.png", "scroll2.png", "scroll3.png",
                                              "objects.png", "objects.txt", "palette.png"};
// Fails with the file's problem (FileError) or without a game (NotAvailable).
Failure inspectDumpLayers(const std::string& folder, std::vector<std::string>* written);
// The line of objects.txt for an entry.
std::string inspectObjectLine(const InspectObject& object);
