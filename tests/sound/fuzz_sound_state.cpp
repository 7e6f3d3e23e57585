// Arbitrary bytes loaded as the sound board's save state, then a frame run
// from them: a refused load must leave the board exactly as it was, an
// accepted one must save back to the very same bytes, and the frame after it
// may never read or write outside the board's ROMs and memory.
//
// The board runs the player test program (z80/player.s, a busy sequencer of
// both chips; an empty program when the Z80 assembler was missing) with
// three banks of note bytes and a sample ROM of one phrase. The seed in
// tests/fuzz_seeds/fuzz_sound_state is this board's state after 45 frames of
// the program with the latch writes of sound_board_state's test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "sound/sound_board_state.h"

namespace {

constexpr uint32_t PROGRAM_SIZE = 0x18000;
constexpr uint32_t SAMPLE_SIZE = 0x10000;
constexpr uint32_t SLICE_CYCLES = 66666;

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<uint8_t> playerProgram() {
  std::vector<uint8_t> program;
#ifdef SOUND_Z80_DIR
  std::ifstream file(SOUND_Z80_DIR "/player.bin", std::ios::binary);
  program.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
#endif
  program.resize(PROGRAM_SIZE, 0);
  for (size_t i = 0x8000; i < program.size(); ++i) program[i] = uint8_t(0x20 + ((i * 5 + (i >> 14)) % 0x50));
  return program;
}

// Phrase 1 spans the ROM after the phrase table; its bytes are noise.
std::vector<uint8_t> sampleRom() {
  std::vector<uint8_t> rom(SAMPLE_SIZE, 0);
  const uint8_t entry[6] = {0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(rom.data() + 8, entry, sizeof entry);
  uint32_t seed = 0x2545F491;
  for (size_t i = 0x400; i < rom.size(); ++i) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    rom[i] = uint8_t(seed);
  }
  return rom;
}

struct Rig {
  std::vector<uint8_t> program = playerProgram();
  std::vector<uint8_t> samples = sampleRom();
  std::unique_ptr<SoundBoard> board = std::make_unique<SoundBoard>();
  SoundBoardState base;  // the board a few frames after power-on, where each input starts

  Rig() {
    soundBoardAttach(*board, program.data(), PROGRAM_SIZE, samples.data(), SAMPLE_SIZE);
    runFrames(*board, 0, 3);
    base = board->state;
  }

  // The latch writes of the board's test, then the frame's two slices.
  static void runFrames(SoundBoard& board, int first, int last) {
    for (int frame = first; frame < last; ++frame) {
      soundBoardWriteLatch(board, SOUND_COMMAND_LATCH, uint8_t(frame / 8), uint32_t(frame * 997 % 60000));
      soundBoardWriteLatch(board, SOUND_FADE_LATCH, uint8_t(frame % 5), 63000);
      for (int slice = 0; slice < 2; ++slice) {
        soundBoardRunSlice(board, SLICE_CYCLES);
        check(soundBoardSamples(board).count <= SOUND_SAMPLE_BUFFER);
        soundBoardClearSamples(board);
      }
    }
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Rig& r = rig();
  SoundBoard& board = *r.board;
  soundBoardSetState(board, r.base);
  static SoundBoardState before;
  std::memcpy(&before, &board.state, sizeof before);
  const uint32_t length = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
  if (!soundBoardLoadState(board, data, length)) {
    check(std::memcmp(&board.state, &before, sizeof before) == 0);
    return 0;
  }
  std::vector<uint8_t> again(soundBoardStateSize(board));
  soundBoardSaveState(board, again.data());
  check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  Rig::runFrames(board, 0, 1);
  return 0;
}
