// The OKI MSM6295 with all four voices busy: one iteration is one second of
// output at 1 MHz / 132 (7576 samples), generated in the slices a sound board
// would ask for (one per 60 Hz frame, about 126 samples).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/okim6295.h"

namespace {

constexpr size_t SECOND = 7576;
constexpr size_t FRAME = 126;

// A full 256 KiB ROM of pseudo-random codes, phrases 1-4 each a quarter of it.
std::vector<uint8_t> makeRom() {
  std::vector<uint8_t> rom(OKI_ADDRESS_SPACE);
  uint32_t seed = 0x12345678;
  for (uint8_t& byte : rom) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    byte = uint8_t(seed);
  }
  for (uint32_t n = 1; n <= 4; ++n) {
    uint32_t start = n == 1 ? OKI_PHRASE_TABLE_SIZE : (n - 1) * OKI_ADDRESS_SPACE / 4;
    uint32_t end = n * OKI_ADDRESS_SPACE / 4 - 1;
    uint8_t entry[8] = {uint8_t(start >> 16), uint8_t(start >> 8), uint8_t(start),
                        uint8_t(end >> 16),   uint8_t(end >> 8),   uint8_t(end)};
    std::copy(entry, entry + 8, &rom[n * 8]);
  }
  return rom;
}

// Starts the phrase of every voice that has finished.
void keepVoicesBusy(Okim6295& chip, OkiRom rom) {
  uint8_t status = okiStatus(chip);
  for (int v = 0; v < OKI_VOICES; ++v) {
    if (status >> v & 1) continue;
    okiWrite(chip, uint8_t(0x81 + v), rom);
    okiWrite(chip, uint8_t(0x10 << v | v), rom);
  }
}

void fourVoicesOneSecond(benchmark::State& state) {
  std::vector<uint8_t> bytes = makeRom();
  OkiRom rom{bytes.data(), bytes.size()};
  Okim6295 chip;
  okiReset(chip);
  std::vector<int16_t> out(SECOND);
  for (auto _ : state) {
    for (size_t done = 0; done < SECOND; done += FRAME) {
      keepVoicesBusy(chip, rom);
      okiGenerate(chip, rom, out.data() + done, std::min(FRAME, SECOND - done));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(SECOND));
}
BENCHMARK(fourVoicesOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
