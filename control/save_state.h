// Saved states of the running game: every unit's record as one tagged chunk
// of a little-endian file image with a CRC-32 over it (docs/states.md), and
// the files SET.s1 to SET.s9 under Statedir. control/engine.h declares the
// functions (engineStateSize, engineSaveState, engineLoadState and the file
// ones); this header has the format's fixed parts for tests and tools.
#pragma once
#include <cstdint>

constexpr char STATE_MAGIC[8] = {'B', 'R', 'V', 'K', 'S', 'T', 'A', 'T'};
constexpr uint32_t STATE_FORMAT_VERSION = 1;
// magic, version, total size, set name length; then the name
constexpr uint32_t STATE_HEADER_SIZE = 8 + 4 + 4 + 1;
constexpr uint32_t STATE_CHUNK_HEADER_SIZE = 8;  // tag, length
constexpr uint32_t STATE_CRC_SIZE = 4;
// No state comes near this; a larger file is not read (engine.h's
// ENGINE_STATE_FILE_LIMIT).
constexpr uint32_t STATE_FILE_LIMIT = 16u << 20;

// A directly mapped block (68000 words in host order) as the 68000 reads it:
// byte a of out is the byte at 68000 address a of the block. out takes the
// size rounded up to even (an odd size ends in the slack after every block).
void copyInWordOrder(const uint8_t* block, uint32_t size, uint8_t* out);
