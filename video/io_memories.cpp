// The plain handler memories: the row-scroll table, the two QSound windows the
// game shares with the sound board (never interpreted), and the loggers that
// catch every address no region claims.
#include "base/message_log.h"
#include "base/settings.h"
#include "video/handler_memory.h"
#include "video/video.h"

// Each row-scroll and QSound handler binds one memory and its size to the four helpers below,
// which turn the address into an index and make the access. Addresses beyond the size fold back
// into the memory. The unknown handlers have no storage: reads give a fixed value, writes are
// dropped, and both are logged in debug mode only.
uint8_t qsound1Memory[QSOUND_SIZE];
uint8_t qsound2Memory[QSOUND_SIZE];

namespace {

// The index is masked, so size must be a power of two. With size 0x1000 and a region starting at
// 0x900000, address 0x901002 gives index 2.
uint32_t readByteAt(const uint8_t* memory, uint32_t size, uint32_t address, const DataRegion* region) {
  return memory[handlerIndex(address, region, size)];
}

uint32_t readWordAt(const uint8_t* memory, uint32_t size, uint32_t address, const DataRegion* region) {
  return readWordHighFirst(memory, handlerIndex(address, region, size), size);
}

void writeByteAt(uint8_t* memory, uint32_t size, uint32_t address, uint32_t value, const DataRegion* region) {
  // Only the low eight bits are kept: 0x1234 stores 0x34.
  memory[handlerIndex(address, region, size)] = uint8_t(value);
}

void writeWordAt(uint8_t* memory, uint32_t size, uint32_t address, uint32_t value, const DataRegion* region) {
  // Writing 0x1234 at index 6 puts 0x12 at 6 and 0x34 at 7, where byte reads find them.
  writeWordHighFirst(memory, handlerIndex(address, region, size), size, value);
}

// The line must hold exactly one conversion, for the address. The mask keeps 24 bits, so
// 0xFF123456 is logged as 0x123456.
void logUnknown(const char* line, uint32_t address) {
  if (settings.debugMode) messageLogWrite(line, address & 0xFFFFFF);
}

}  // namespace

// The pointer is taken from board on each call and used without a null test, so the table must be
// allocated before any of these four handlers runs.
uint32_t rowScrollReadByte(uint32_t address, const DataRegion* region) {
  return readByteAt(board.rowScrollRam, ROWSCROLLRAM_SIZE, address, region);
}
uint32_t rowScrollReadWord(uint32_t address, const DataRegion* region) {
  return readWordAt(board.rowScrollRam, ROWSCROLLRAM_SIZE, address, region);
}
void rowScrollWriteByte(uint32_t address, uint32_t value, const DataRegion* region) {
  writeByteAt(board.rowScrollRam, ROWSCROLLRAM_SIZE, address, value, region);
}
void rowScrollWriteWord(uint32_t address, uint32_t value, const DataRegion* region) {
  writeWordAt(board.rowScrollRam, ROWSCROLLRAM_SIZE, address, value, region);
}

uint32_t qsound1ReadByte(uint32_t address, const DataRegion* region) {
  return readByteAt(qsound1Memory, QSOUND_SIZE, address, region);
}
uint32_t qsound1ReadWord(uint32_t address, const DataRegion* region) {
  return readWordAt(qsound1Memory, QSOUND_SIZE, address, region);
}
void qsound1WriteByte(uint32_t address, uint32_t value, const DataRegion* region) {
  writeByteAt(qsound1Memory, QSOUND_SIZE, address, value, region);
}
void qsound1WriteWord(uint32_t address, uint32_t value, const DataRegion* region) {
  writeWordAt(qsound1Memory, QSOUND_SIZE, address, value, region);
}

uint32_t qsound2ReadByte(uint32_t address, const DataRegion* region) {
  return readByteAt(qsound2Memory, QSOUND_SIZE, address, region);
}
uint32_t qsound2ReadWord(uint32_t address, const DataRegion* region) {
  return readWordAt(qsound2Memory, QSOUND_SIZE, address, region);
}
void qsound2WriteByte(uint32_t address, uint32_t value, const DataRegion* region) {
  writeByteAt(qsound2Memory, QSOUND_SIZE, address, value, region);
}
void qsound2WriteWord(uint32_t address, uint32_t value, const DataRegion* region) {
  writeWordAt(qsound2Memory, QSOUND_SIZE, address, value, region);
}

uint32_t unknownReadByte(uint32_t address, const DataRegion*) {
  logUnknown("unknown byte read at 0x%.6x\n", address);
  return 0x77;
}
// The word is 0x0077, not the 0x7777 that two byte reads would make up.
uint32_t unknownReadWord(uint32_t address, const DataRegion*) {
  logUnknown("unknown word read at 0x%.6x\n", address);
  return 0x0077;
}
// The value is neither stored nor logged; the log line carries just the address.
void unknownWriteByte(uint32_t address, uint32_t, const DataRegion*) {
  logUnknown("unknown byte write at 0x%.6x\n", address);
}
void unknownWriteWord(uint32_t address, uint32_t, const DataRegion*) {
  logUnknown("unknown word write at 0x%.6x\n", address);
}
