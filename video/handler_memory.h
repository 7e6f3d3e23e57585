// Shared helpers of the handler-backed memories (register file, palette,
// row scroll, the QSound windows): all keep their words high byte first and
// are indexed from the first address of the region that reached them.
#pragma once
#include <cstdint>

#include "cpu68k/cpu68k.h"

// Byte index of an access inside a memory of size bytes (a power of two).
inline uint32_t handlerIndex(uint32_t address, const DataRegion* region, uint32_t size) {
  uint32_t first = region ? region->firstAddress : 0;
  return (address - first) & (size - 1);
}

// A word at an odd index is read and written unaligned; at the last index its
// low byte wraps to index 0 so that it never leaves the memory.
inline uint32_t readWordHighFirst(const uint8_t* memory, uint32_t index, uint32_t size) {
  return uint32_t(memory[index]) << 8 | memory[(index + 1) & (size - 1)];
}

inline void writeWordHighFirst(uint8_t* memory, uint32_t index, uint32_t size, uint32_t value) {
  memory[index] = uint8_t(value >> 8);
  memory[(index + 1) & (size - 1)] = uint8_t(value);
}
