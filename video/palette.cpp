// Palette RAM: colour words with a brightness field, converted into the
// colour table at the moment they change so that drawing a pixel is one
// table look-up.
#include "video/handler_memory.h"
#include "video/video.h"

uint8_t convertColour(uint16_t word) {
  uint32_t brightness = word >> 12;
  uint32_t r = ((word >> 8) & 15) * brightness / 15;
  uint32_t g = ((word >> 4) & 15) * brightness / 15;
  uint32_t b = (word & 15) * brightness / 15;
  return uint8_t((r >> 1) << 5 | (g >> 1) << 2 | (b >> 2));
}

namespace {

uint32_t wordIndex(uint32_t address, const DataRegion* region) {
  return handlerIndex(address, region, PALETTERAM_SIZE) & ~1u;
}

void storeColour(uint32_t index, uint32_t word) {
  board.paletteRam[index] = uint8_t(word >> 8);
  board.paletteRam[index + 1] = uint8_t(word);
  board.colourTable[index / 2] = convertColour(uint16_t(word));
}

uint32_t storedColour(uint32_t index) {
  return uint32_t(board.paletteRam[index]) << 8 | board.paletteRam[index + 1];
}

}  // namespace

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
