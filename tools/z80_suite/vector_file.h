// Reader of the Z80 single-instruction test-vector files (JSON): a text in,
// records out, every field checked for presence and range.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "z80/z80.h"

struct Z80VectorState {
  Z80State cpu;
  std::vector<std::pair<uint16_t, uint8_t>> ram;
};

struct Z80PortAccess {
  uint16_t port;
  uint8_t value;
  bool write;
};

struct Z80VectorRecord {
  std::string name;
  Z80VectorState initial;
  Z80VectorState final;
  uint32_t tStates = 0;  // the length of the record's cycle list
  std::vector<Z80PortAccess> ports;
};

// A register as the records name it, with the range they may give it.
struct Z80VectorField {
  const char* key;
  uint32_t max;
  void (*store)(Z80State& s, uint32_t v);
  uint32_t (*load)(const Z80State& s);
};
const Z80VectorField* z80VectorFields(size_t* count);

// Parses a whole file; false with a message in *error when it is malformed.
bool parseZ80VectorFile(std::string_view text, std::vector<Z80VectorRecord>* records, std::string* error);
