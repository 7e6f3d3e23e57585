// A sound board on the heap with its ROMs, the Z80 programs of z80/ (built
// by the test's CMake file), and helpers that reach the board's bus as the
// Z80 does.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sound/sound_board.h"
#include "tests/test_support.h"
#include "tools/oki_adpcm/oki_adpcm.h"

namespace board_fixture {

// 68000 cycles of a slice at 8 MHz, as the game load chooses them.
constexpr uint32_t SLICE_CYCLES = 66666;

// The assembled program, or empty when the Z80 assembler was not found.
inline std::vector<uint8_t> z80Program(const std::string& name) {
#ifdef SOUND_Z80_DIR
  std::string bytes = readFile(std::string(SOUND_Z80_DIR) + "/" + name + ".bin");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
#else
  (void)name;
  return {};
#endif
}

#define REQUIRE_Z80_PROGRAM(program) \
  if ((program).empty()) GTEST_SKIP() << "the Z80 programs were not assembled (binutils-z80 missing)"

// A sample ROM whose phrase 1 is a 1 kHz tone of 4000 chip samples (about half a second).
inline std::vector<uint8_t> toneSampleRom() {
  std::vector<int16_t> tone;
  for (int i = 0; i < 4000; ++i) tone.push_back(int16_t(16000 * std::sin(2 * M_PI * 1000 * i / (1e6 / 132))));
  SampleRom rom = buildSampleRom({adpcmEncode(tone.data(), tone.size())}, 0x10000);
  return rom.image;
}

struct TestBoard {
  std::vector<uint8_t> program;
  std::vector<uint8_t> samples;
  std::unique_ptr<SoundBoard> board = std::make_unique<SoundBoard>();

  TestBoard(std::vector<uint8_t> code, size_t programSize, std::vector<uint8_t> sampleRom = {})
      : program(std::move(code)), samples(std::move(sampleRom)) {
    if (program.size() < programSize) program.resize(programSize, 0);
    soundBoardAttach(*board, program.data(), uint32_t(program.size()),
                     samples.empty() ? nullptr : samples.data(), uint32_t(samples.size()));
  }
  SoundBoardState& state() { return board->state; }

  // Runs frames of two slices and returns their samples.
  std::vector<int16_t> run(int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < 2 * frames; ++i) {
      soundBoardRunSlice(*board, SLICE_CYCLES);
      SoundSamples made = soundBoardSamples(*board);
      out.insert(out.end(), made.data, made.data + made.count);
      soundBoardClearSamples(*board);
    }
    return out;
  }
  uint8_t ram(uint16_t address) const { return board->state.ram[address - 0xD000]; }
  uint16_t ramWord(uint16_t address) const {
    return uint16_t(ram(address) | ram(uint16_t(address + 1)) << 8);
  }
};

// The Z80's view of one address: a mapped page or the board's handler.
inline uint8_t busRead(SoundBoard& board, uint16_t address) {
  const uint8_t* page = board.bus.readPages[address >> 8];
  return page ? page[address & 0xFF] : board.bus.read(board.bus.user, address);
}
inline void busWrite(SoundBoard& board, uint16_t address, uint8_t value) {
  uint8_t* page = board.bus.writePages[address >> 8];
  if (page)
    page[address & 0xFF] = value;
  else
    board.bus.write(board.bus.user, address, value);
}

}  // namespace board_fixture
