// The CPS video and I/O hardware as the rest of the program sees it: the
// board memories the renderers read, the decoded tile sets, the register
// state, the memory handlers the memory map wires in, and render.
#pragma once
#include <cstdint>

#include "base/failure.h"
#include "cpu68k/cpu68k.h"

// ---- Board memories -------------------------------------------------------
// Sizes in bytes. MAINRAM, OBJECTRAM and the three scroll RAMs are reached by
// the CPU directly and hold 68000 words in host order (the byte at 68000
// address a at host offset a ^ 1). The palette RAM, row-scroll RAM, video
// registers and QSound windows are reached only through handlers and store
// their words high byte first.
constexpr uint32_t MAINRAM_SIZE = 65536;
constexpr uint32_t SCROLL_RAM_SIZE = 16384;
constexpr uint32_t OBJECTRAM_SIZE = 65536;
constexpr uint32_t PALETTERAM_SIZE = 8192;
constexpr uint32_t ROWSCROLLRAM_SIZE = 2048;
constexpr uint32_t VIDEO_REGISTERS_SIZE = 256;
constexpr uint32_t COLOUR_TABLE_SIZE = 4096;
constexpr uint32_t QSOUND_SIZE = 8192;
// Graphics RAM (GFXRAM): the one block of a board in base-register mode,
// where the program keeps its object lists, tile maps, row-scroll tables and
// palettes, and the base registers say which part the video chip reads.
constexpr uint32_t GFXRAM_MAX_SIZE = 0x30000;
// A palette upload copies pages of 32 palettes of 16 colour words: 0 objects,
// 1-3 scroll 1-3, 4 and 5 the two star fields.
constexpr uint32_t PALETTE_PAGES = 6;
constexpr uint32_t PALETTE_PAGE_BYTES = 0x400;

// Made by the memory map at every game load (null before the first).
struct BoardMemory {
  uint8_t* mainRam;
  uint8_t* scroll1Ram;
  uint8_t* scroll2Ram;
  uint8_t* scroll3Ram;
  uint8_t* objectRam;
  uint8_t* paletteRam;
  uint8_t* rowScrollRam;
  uint8_t* videoRegisters;  // VideoRegisters
  uint8_t* colourTable;     // ColourTable: colour n as R3:G3:B2
  // ColourTable at depth 32: colour n as XRGB8888 (0x00RRGGBB, the top byte
  // always 0). Only the table of the current colour depth is kept up to date.
  uint32_t* colourTable32;
  // Base-register mode only (null otherwise): GFXRAM, reached by the CPU
  // directly, its size in bytes and the bus address of its first byte (the
  // first GFXRAM line's first address).
  uint8_t* gfxRam;
  uint32_t gfxRamSize;
  uint32_t gfxRamAddress;
};
extern BoardMemory board;

// A driver that maps GFXRAM runs the board in base-register mode: the
// renderers read the object list, the tile maps and the row-scroll table at
// the addresses the base registers hold, and the colours change only by
// palette uploads. Without GFXRAM they read the fixed blocks from their first
// byte, and palette writes change the colours at once.
inline bool baseRegisterMode() { return board.gfxRam != nullptr; }

// The two QSound windows exist for the whole run.
extern uint8_t qsound1Memory[QSOUND_SIZE];
extern uint8_t qsound2Memory[QSOUND_SIZE];

// ---- Video configuration and register state -------------------------------
constexpr uint32_t NO_PALETTE_CONTROL = 0x100;  // past the register file

// From the driver's [configuration] section (hex values).
struct VideoConfig {
  uint32_t layerControlOffset;
  uint32_t scroll1BaseCode;
  uint32_t scroll1TileCount;
  uint32_t scroll2BaseCode;
  uint32_t scroll2TileCount;
  uint32_t scroll3BaseCode;
  uint32_t scroll3TileCount;
  uint32_t priorityMaskOffsets[4];
  uint32_t scroll2EnableMask;
  uint32_t scroll3EnableMask;
  uint32_t forceScroll2;
  // Index in VideoRegisters of the CPS-B palette-control word (PALETTECONTROL
  // or CPSB); NO_PALETTE_CONTROL: a palette upload copies all six pages.
  uint32_t paletteControlOffset = NO_PALETTE_CONTROL;
};
extern VideoConfig videoConfig;

enum LayerSwitch { LAYER_SCROLL1 = 0, LAYER_SCROLL2 = 1, LAYER_SCROLL3 = 2, LAYER_SPRITES = 3 };

// Values the register-file word writes keep beside the file, and the switches
// of the layer menu. They persist across game loads.
struct VideoState {
  int16_t scroll1X, scroll1Y;
  int16_t scroll2X, scroll2Y;
  int16_t scroll3X, scroll3Y;
  uint16_t rowScrollOffset;
  int32_t rowScrollEnabled;
  uint16_t priorityMasks[4];
  int32_t rowScrollDeclared;  // the driver maps ROWSCROLLRAM for byte reads
  int32_t layerEnables[4];    // by LayerSwitch; 1 at program start
};
extern VideoState video;

// ---- Decoded graphics -----------------------------------------------------
// One pen (0-15) per pixel, tile after tile, rows top to bottom; pen 15 is
// transparent for every layer and for sprites.
struct TileSet {
  uint8_t* pixels;
  uint32_t count;
};

// Tile classes of the scroll sets: 0 transparent, 1 mixed, 2 opaque.
enum TileClass : uint8_t { TILE_TRANSPARENT = 0, TILE_MIXED = 1, TILE_OPAQUE = 2 };

struct GameGraphics {
  TileSet scroll1;  // 8 x 8 characters, 64 bytes each
  TileSet sprites;  // 16 x 16, 256 bytes each
  TileSet scroll2;  // 16 x 16, 256 bytes each
  TileSet scroll3;  // 32 x 32, 1024 bytes each
  uint8_t* scroll1Classes;
  uint8_t* scroll2Classes;
  uint8_t* scroll3Classes;
  uint32_t scroll1ClassCount;
  uint32_t scroll2ClassCount;
  uint32_t scroll3ClassCount;
};
extern GameGraphics gameGraphics;

// The undecoded graphics image the decoders read.
struct GraphicsImage {
  const uint8_t* bytes;
  uint32_t size;
  bool alternatePixelFormat;
};

enum class Tiles16Set { Sprites, Scroll2 };

// Each decoder builds its set in gameGraphics through the tracked allocator.
// It fails (DriverRefused), decoding nothing, when its arguments would read
// past the image or the tile count is above 65535, and (NoMemory) when its
// output cannot be allocated.
Failure decodeCharacters(const GraphicsImage& image, uint32_t count, uint32_t offset, uint32_t planeOffset);
Failure decodeTiles16(const GraphicsImage& image, Tiles16Set set, uint32_t count, uint32_t offset,
                      uint32_t planeOffset, uint32_t halfOffset, bool halfAreaFirst);
// Always decodes 8192 tiles; count and second play no part in decoding.
Failure decodeTiles16Planar(const GraphicsImage& image, uint32_t count, uint32_t second, uint32_t plane0,
                            uint32_t plane1, uint32_t plane2, uint32_t plane3, uint32_t leftOffset);
Failure decodeTiles32(const GraphicsImage& image, uint32_t count, uint32_t offset, uint32_t planeOffset,
                      uint32_t halfOffset, bool halfAreaFirst);
// Builds the class arrays (counts are cut to the tiles decoded) and logs the
// tile statistics; clears rowScrollEnabled. Fails (NoMemory) when a class
// array cannot be allocated.
Failure classifyTiles(uint32_t characters, uint32_t sprites, uint32_t scroll2, uint32_t scroll3);
// Swap files: a failed create or a short write, a missing file or a short
// read fails (FileError) with the line standard output gets; a buffer that
// cannot be had fails with NoMemory. readSwapFile leaves null on failure.
Failure writeSwapFile(const char* name, const uint8_t* pixels, uint32_t size);
Failure readSwapFile(const char* name, uint32_t size, uint8_t** pixels);
// Releases the four sets and the three class arrays.
void releaseGameGraphics();

// ---- Memory handlers ------------------------------------------------------
// Handler memories are indexed relative to the first address of the region
// that reached them (address - region->firstAddress, within the memory).
uint32_t videoPortReadByte(uint32_t address, const DataRegion* region);
uint32_t videoPortReadWord(uint32_t address, const DataRegion* region);
void videoPortWriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void videoPortWriteWord(uint32_t address, uint32_t value, const DataRegion* region);

uint32_t rowScrollReadByte(uint32_t address, const DataRegion* region);
uint32_t rowScrollReadWord(uint32_t address, const DataRegion* region);
void rowScrollWriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void rowScrollWriteWord(uint32_t address, uint32_t value, const DataRegion* region);

uint32_t qsound1ReadByte(uint32_t address, const DataRegion* region);
uint32_t qsound1ReadWord(uint32_t address, const DataRegion* region);
void qsound1WriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void qsound1WriteWord(uint32_t address, uint32_t value, const DataRegion* region);
uint32_t qsound2ReadByte(uint32_t address, const DataRegion* region);
uint32_t qsound2ReadWord(uint32_t address, const DataRegion* region);
void qsound2WriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void qsound2WriteWord(uint32_t address, uint32_t value, const DataRegion* region);

uint32_t paletteReadByte(uint32_t address, const DataRegion* region);
uint32_t paletteReadWord(uint32_t address, const DataRegion* region);
void paletteWriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void paletteWriteWord(uint32_t address, uint32_t value, const DataRegion* region);
// Base-register mode: the palette upload that a word write to the palette
// base register starts. Each page whose bit the palette-control register sets
// is copied from GFXRAM into the palette's colour words and converted; the
// lowest such page comes from the palette base (register value x 256), every
// later page PALETTE_PAGE_BYTES further on, whether its bit is set or not.
// Colour words past the end of GFXRAM (or before its start) upload as 0.
void uploadPalette();
// R3:G3:B2 form of one colour word (brightness applied).
uint8_t convertColour(uint16_t word);
// XRGB8888 form of one colour word: each channel is the 4-bit value that
// brightness gives before the R3:G3:B2 rounding, widened exactly to 8 bits.
uint32_t convertColour32(uint16_t word);

// ---- Colour depth ---------------------------------------------------------
// The frame buffer and colour table hold R3:G3:B2 bytes at depth 8 and
// XRGB8888 words at depth 32; the program starts at depth 8 until the
// settings choose.
enum : int32_t { COLOUR_DEPTH_8 = 8, COLOUR_DEPTH_32 = 32 };
int32_t videoColourDepth();
// Makes depth (8 or 32; anything else is refused with false) the one that
// palette writes convert into and cpsRender draws at, and converts every
// palette word again into that depth's colour table (when there is one).
bool setVideoColourDepth(int32_t depth);
// Converts the whole palette RAM into the colour table of the current depth.
void convertPalette();

// Catch-all loggers: with debugMode they log "unknown ... at 0x%.6x\n";
// reads return 0x77 / 0x0077.
uint32_t unknownReadByte(uint32_t address, const DataRegion* region);
uint32_t unknownReadWord(uint32_t address, const DataRegion* region);
void unknownWriteByte(uint32_t address, uint32_t value, const DataRegion* region);
void unknownWriteWord(uint32_t address, uint32_t value, const DataRegion* region);

// ---- Frame composition ----------------------------------------------------
// Draws one frame into the 400 x 256 frame buffer's drawing window, in the
// pixel form of the current colour depth (frameBuffer is then the first byte
// of 400 x 256 uint32_t pixels at depth 32).
void cpsRender(uint8_t* frameBuffer);
// Frames cpsRender has composed since the program started.
uint64_t videoCompositions();

// ---- Tile copy code paths -------------------------------------------------
// The tile copies come in a plain form (the reference) and vector forms; all
// draw the same pixels. At start the BRAVIK_BLIT environment variable
// ("scalar", "sse2", "ssse3", "avx2") chooses one the CPU has, else the best
// the CPU has is used.
enum class BlitPath : uint8_t { Scalar, Sse2, Ssse3, Avx2 };
constexpr BlitPath BLIT_PATHS[] = {BlitPath::Scalar, BlitPath::Sse2, BlitPath::Ssse3, BlitPath::Avx2};
const char* blitPathName(BlitPath path);
// Built into this program and available on this CPU.
bool blitPathSupported(BlitPath path);
BlitPath blitPath();
// False, changing nothing, for a path this program or CPU lacks.
bool setBlitPath(BlitPath path);
