// The reporting allocator for large blocks (frame buffer, ROM buffers,
// decoded graphics, extra RAM): every request and its outcome goes to the
// message log, and live blocks are listed with their labels and sizes.
#pragma once
#include <cstdint>

// Empties the list (its records are released) and zeroes the running total.
// Blocks still listed are not released: they stay with their owners, and
// trackedFree then ignores them (call it once, at start-up).
void trackedReset();
// A block of size bytes (contents not initialised), or null. The label is a
// fixed text of the program and is not copied.
void* trackedAlloc(uint32_t size, const char* label);
// The same, with slack bytes beyond size that are neither logged nor counted
// (for blocks the CPU reaches directly, whose last word may stick out by one).
void* trackedAllocPadded(uint32_t size, uint32_t slack, const char* label);
// Gives a block back; a block without a record (never obtained here, already
// freed, or handed out when its record failed) is ignored, and null is too.
void trackedFree(void* block);

// Bytes in live listed blocks, and their number.
uint32_t trackedTotal();
uint32_t trackedCount();
// The highest running total since trackedReset.
uint32_t trackedPeak();
// Size and label of a listed block, or false.
bool trackedFind(const void* block, uint32_t* size, const char** label);

// Test hooks: make the next block request, or the next record, fail; or the
// request that follows the given number of successful ones.
void trackedFailNextBlock();
void trackedFailBlockAfter(uint32_t requests);
void trackedFailNextRecord();
