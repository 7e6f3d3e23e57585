// Random Z80 programs on the sound board, with the 68000's latch writes,
// slices of any length, resets, and save states copied or damaged byte by
// byte: the board may never read or write outside its ROMs and memory, and a
// copied state must carry on exactly as the board it came from.
//
// Input: byte 0 picks the program size, byte 1 the sample ROM size, bytes
// 2-3 the length of the program code that follows (the rest of the program
// repeats it); then the sample ROM's seed, then operations of four bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sound/sound_board.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

const uint32_t PROGRAM_SIZES[] = {0x0000, 0x0123, 0x8000, 0x8080, 0xC000, 0x10000, 0x14000, 0x20000};
const uint32_t SAMPLE_SIZES[] = {0, 0x10, 0x400, 0x8001, 0x40000};
constexpr int MAX_SLICES = 16;

struct Board {
  std::unique_ptr<SoundBoard> board = std::make_unique<SoundBoard>();
};

// Runs a slice on the board, and on its twin when there is one: the two must
// make the same samples.
void runSlice(SoundBoard& board, SoundBoard* twin, uint32_t cycles) {
  soundBoardRunSlice(board, cycles);
  SoundSamples made = soundBoardSamples(board);
  check(made.count <= SOUND_SAMPLE_BUFFER);
  if (twin) {
    soundBoardRunSlice(*twin, cycles);
    SoundSamples other = soundBoardSamples(*twin);
    check(other.count == made.count && std::memcmp(other.data, made.data, made.count * sizeof(int16_t)) == 0);
    soundBoardClearSamples(*twin);
  }
  soundBoardClearSamples(board);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint32_t programSize = PROGRAM_SIZES[in.byte() % 8];
  const uint32_t sampleSize = SAMPLE_SIZES[in.byte() % 5];
  size_t codeLength = size_t(in.byte()) | size_t(in.byte()) << 8;
  // Buffers of exactly their size, so that any stray access is caught.
  std::unique_ptr<uint8_t[]> program(new uint8_t[programSize ? programSize : 1]);
  std::unique_ptr<uint8_t[]> samples(new uint8_t[sampleSize ? sampleSize : 1]);
  size_t code = std::min(codeLength, in.size - std::min(in.size, in.at));
  for (uint32_t i = 0; i < programSize; ++i) program[i] = code ? data[in.at + i % code] : 0;
  in.at += code;
  uint32_t seed = uint32_t(in.byte()) << 24 | uint32_t(in.byte()) << 16 | in.byte() << 8 | in.byte() | 1;
  for (uint32_t i = 0; i < sampleSize; ++i) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    samples[i] = uint8_t(seed);
  }
  Board a, b;
  bool twin = false;
  soundBoardAttach(*a.board, program.get(), programSize, samples.get(), sampleSize);
  soundBoardAttach(*b.board, program.get(), programSize, samples.get(), sampleSize);
  int slices = 0;
  while (!in.empty() && slices < MAX_SLICES) {
    uint8_t kind = in.byte(), x = in.byte(), y = in.byte(), z = in.byte();
    switch (kind % 6) {
      case 0:
      case 1:
        soundBoardWriteLatch(*a.board, SoundLatch(x & 1), y, uint32_t(z) * 300);
        soundBoardWriteLatch(*b.board, SoundLatch(x & 1), y, uint32_t(z) * 300);
        break;
      case 2:
        runSlice(*a.board, twin ? b.board.get() : nullptr, uint32_t(x) << 9 | uint32_t(y) << 1);
        ++slices;
        break;
      case 3:  // a save state, continued by the twin from here on
        soundBoardSetState(*b.board, a.board->state);
        twin = true;
        break;
      case 4: {  // a damaged save state
        SoundBoardState damaged = a.board->state;
        size_t offset = (size_t(x) << 8 | y) % sizeof damaged;
        reinterpret_cast<uint8_t*>(&damaged)[offset] ^= uint8_t(z | 1);
        soundBoardSetState(*a.board, damaged);
        soundBoardSetState(*b.board, damaged);
        break;
      }
      default:
        soundBoardReset(*a.board);
        soundBoardReset(*b.board);
        break;
    }
  }
  if (twin) {
    // Both ran the same slices from the same state.
    check(std::memcmp(a.board->state.ram, b.board->state.ram, SOUND_RAM_SIZE) == 0);
    check(a.board->state.z80.pc == b.board->state.z80.pc);
    check(a.board->state.z80.tStates == b.board->state.z80.tStates);
    check(a.board->state.ymSamples == b.board->state.ymSamples);
  }
  return 0;
}
