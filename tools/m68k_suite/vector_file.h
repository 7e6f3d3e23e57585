// Reader of the 68000 single-instruction test-vector files: a byte buffer in,
// records out, every length checked against the buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VectorState {
  uint32_t registers[19];  // D0-D7, A0-A6, USP, SSP, SR, PC
  std::vector<std::pair<uint32_t, uint16_t>> words;
};

struct VectorRecord {
  std::string name;
  VectorState initial;
  VectorState final;
  uint32_t cycles = 0;
  bool addressError = false;  // a transaction of kind 4 or 5
};

// Parses a whole file; false with a message in *error when it is malformed.
bool parseVectorFile(const std::vector<uint8_t>& bytes, std::vector<VectorRecord>* records,
                     std::string* error);
