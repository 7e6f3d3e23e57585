// The ROMs of the sound benchmark: the busy player program of the sound
// tests (tests/sound/z80/player.s) with a note table in each of its four
// banks, and a sample ROM whose phrase 1 is a drum hit made by our encoder.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/oki_adpcm/oki_adpcm.h"

namespace sound_game {

constexpr uint32_t PROGRAM_SIZE = 0x18000;  // the fixed half and four banks
constexpr uint32_t SAMPLE_SIZE = 0x20000;

inline std::vector<uint8_t> program(std::vector<uint8_t> code) {
  static const uint8_t NOTES[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};  // KC note codes
  code.resize(PROGRAM_SIZE, 0);
  for (uint32_t i = 0x8000; i < PROGRAM_SIZE; ++i) {
    uint32_t step = (i - 0x8000) % 0x4000 + (i - 0x8000) / 0x4000 * 5;
    code[i] = uint8_t((2 + step / 12 % 4) << 4 | NOTES[step * 7 % 12]);
  }
  return code;
}

// A hit: noise falling off over a quarter second.
inline std::vector<uint8_t> samples() {
  std::vector<int16_t> hit;
  uint32_t seed = 12345;
  double low = 0;
  for (int i = 0; i < 1894; ++i) {
    seed = seed * 1664525u + 1013904223u;
    low = 0.6 * low + 0.4 * ((seed >> 8) / double(1 << 23) - 1);
    hit.push_back(int16_t(std::lround(24000 * low * std::exp(-i / 400.0) * std::min(1.0, i / 8.0))));
  }
  return buildSampleRom({adpcmEncode(hit.data(), hit.size())}, SAMPLE_SIZE).image;
}

}  // namespace sound_game
