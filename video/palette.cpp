// Palette RAM: colour words with a brightness field, converted into the
// colour table of the current colour depth at the moment they change so that
// drawing a pixel is one table look-up.
#include "video/handler_memory.h"
#include "video/video.h"

namespace {

int32_t colourDepth = COLOUR_DEPTH_8;

// A colour field (0-15) scaled by the brightness L (0-15): floor(C * L / 15).
uint32_t lit(uint16_t word, int shift) { return ((word >> shift) & 15) * (word >> 12) / 15; }

}  // namespace

// The 3:3:2 form keeps the top three bits of red and green and the top two
// of blue of the lit 4-bit values.
uint8_t convertColour(uint16_t word) {
  uint32_t r = lit(word, 8), g = lit(word, 4), b = lit(word, 0);
  return uint8_t((r >> 1) << 5 | (g >> 1) << 2 | (b >> 2));
}

// Full colour keeps the lit 4-bit values whole: channel = 17 * floor(C * L / 15),
// so 0 gives 0x00, 15 gives 0xFF and each step is 17: 0xFFD9 is 0xFFDD99
// here and 0xFA at depth 8. The 3:3:2 byte is the top bits of these channels (17c >> 5 = c >> 1 and
// 17c >> 6 = c >> 2 for c <= 15), so depth 8 shows the same picture rounded.
uint32_t convertColour32(uint16_t word) {
  return 17 * (lit(word, 8) << 16 | lit(word, 4) << 8 | lit(word, 0));
}

int32_t videoColourDepth() { return colourDepth; }

bool setVideoColourDepth(int32_t depth) {
  if (depth != COLOUR_DEPTH_8 && depth != COLOUR_DEPTH_32) return false;
  colourDepth = depth;
  convertPalette();
  return true;
}

namespace {

uint32_t wordIndex(uint32_t address, const DataRegion* region) {
  return handlerIndex(address, region, PALETTERAM_SIZE) & ~1u;
}

uint32_t storedColour(uint32_t index) {
  return uint32_t(board.paletteRam[index]) << 8 | board.paletteRam[index + 1];
}

void convertEntry(uint32_t colour, uint16_t word) {
  if (colourDepth == COLOUR_DEPTH_32) {
    if (board.colourTable32) board.colourTable32[colour] = convertColour32(word);
  } else if (board.colourTable) {
    board.colourTable[colour] = convertColour(word);
  }
}

void storeColour(uint32_t index, uint32_t word) {
  board.paletteRam[index] = uint8_t(word >> 8);
  board.paletteRam[index + 1] = uint8_t(word);
  convertEntry(index / 2, uint16_t(word));
}

}  // namespace

void convertPalette() {
  if (!board.paletteRam) return;
  for (uint32_t colour = 0; colour < COLOUR_TABLE_SIZE; ++colour)
    convertEntry(colour, uint16_t(storedColour(2 * colour)));
}

uint32_t paletteReadByte(uint32_t address, const DataRegion* region) {
  return board.paletteRam[handlerIndex(address, region, PALETTERAM_SIZE)];
}

uint32_t paletteReadWord(uint32_t address, const DataRegion* region) {
  return storedColour(wordIndex(address, region));
}

void paletteWriteByte(uint32_t address, uint32_t value, const DataRegion* region) {
  uint32_t byteIndex = handlerIndex(address, region, PALETTERAM_SIZE);
  uint32_t index = byteIndex & ~1u;
  uint32_t word = storedColour(index);
  word = (byteIndex & 1) ? (word & 0xFF00) | (value & 0xFF) : (word & 0x00FF) | (value & 0xFF) << 8;
  storeColour(index, word);
}

// Games rewrite the whole palette every frame; an unchanged word costs only
// the comparison.
void paletteWriteWord(uint32_t address, uint32_t value, const DataRegion* region) {
  uint32_t index = wordIndex(address, region);
  value &= 0xFFFF;
  if (storedColour(index) == value) return;
  storeColour(index, value);
}

namespace {

constexpr uint32_t PALETTE_BASE = 0x0A;  // word index of the CPS-A palette base register
constexpr uint32_t ALL_PAGES = (1u << PALETTE_PAGES) - 1;
constexpr uint32_t PAGE_COLOURS = PALETTE_PAGE_BYTES / 2;

uint32_t registerWord(uint32_t index) {
  return uint32_t(board.videoRegisters[index]) << 8 | board.videoRegisters[(index + 1) & 0xFF];
}

// The colour word at byte offset `at` from the start of GFXRAM, 0 outside it.
uint16_t gfxColour(int64_t at) {
  if (at < 0 || at + 2 > int64_t(board.gfxRamSize)) return 0;
  const uint8_t* word = board.gfxRam + at;  // 68000 words in host order
  return uint16_t(word[0] | word[1] << 8);
}

}  // namespace

// SDK programs upload all six pages whenever one colour changes: unchanged
// words cost only the comparison, as with palette writes.
void uploadPalette() {
  if (!baseRegisterMode() || !board.paletteRam) return;
  const uint32_t control = videoConfig.paletteControlOffset == NO_PALETTE_CONTROL
                               ? ALL_PAGES
                               : registerWord(videoConfig.paletteControlOffset) & ALL_PAGES;
  int64_t source = int64_t(registerWord(PALETTE_BASE)) * 256 - int64_t(board.gfxRamAddress);
  bool started = false;
  for (uint32_t page = 0; page < PALETTE_PAGES; ++page) {
    bool copied = (control >> page) & 1;
    if (!copied && !started) continue;  // the copy starts at the lowest chosen page
    started = true;
    for (uint32_t i = 0; copied && i < PAGE_COLOURS; ++i) {
      uint32_t index = 2 * (page * PAGE_COLOURS + i);
      uint16_t word = gfxColour(source + 2 * int64_t(i));
      if (storedColour(index) != word) storeColour(index, word);
    }
    source += PALETTE_PAGE_BYTES;
  }
}
