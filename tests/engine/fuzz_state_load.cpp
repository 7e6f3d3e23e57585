// Loads arbitrary bytes as a saved state of the stripes test game, as they
// are and with their CRC-32 made right (so that the chunks' own checks are
// reached): a refused state must leave the machine exactly as it was, and an
// accepted one must run frames and save again without reading or writing
// outside any buffer.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/engine.h"
#include "control/save_state.h"
#include "platform/headless/headless_platform.h"
#include "tests/fuzz_game.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<uint8_t> saved() {
  std::vector<uint8_t> state(engineStateSize());
  check(!engineSaveState(state.data(), uint32_t(state.size())));
  return state;
}

// The game is loaded once, in a folder of its own.
bool startGame() {
  static bool started = false;
  if (started) return true;
  if (!loadStripesForFuzzing("fuzz_state_load")) return false;
  for (int n = 0; n < 5; ++n) engineRunFrame(EngineInput{});
  started = true;
  return true;
}

void tryLoad(const uint8_t* data, uint32_t size) {
  const std::vector<uint8_t> before = saved();
  if (engineLoadState(data, size)) {
    check(saved() == before);
    return;
  }
  engineRunFrame(EngineInput{});
  saved();
  check(!engineLoadState(before.data(), uint32_t(before.size())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!startGame()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!startGame()) std::abort();
  if (size > STATE_FILE_LIMIT) return 0;
  tryLoad(data, uint32_t(size));
  if (size < STATE_HEADER_SIZE + STATE_CRC_SIZE) return 0;
  std::vector<uint8_t> sealed(data, data + size);
  uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), sealed.data(), uInt(size - STATE_CRC_SIZE)));
  for (int i = 0; i < 4; ++i) sealed[size - STATE_CRC_SIZE + size_t(i)] = uint8_t(crc >> (8 * i));
  tryLoad(sealed.data(), uint32_t(size));
  return 0;
}
