// Random register writes interleaved with sample generation, status reads
// and timer queries, from a reset chip or from any bytes as the chip record
// (a damaged save state). Nothing may read or write outside the record or
// the sample buffer, and the status and IRQ must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/ym2151.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

// Samples one input may generate, so that each run stays short.
uint32_t sampleBudget;

void generate(Ym2151& chip, uint32_t samples) {
  samples = std::min(samples, sampleBudget);
  sampleBudget -= samples;
  // Exactly the size asked for, so that the sanitizer sees any overrun.
  std::vector<int16_t> buffer(2 * size_t(samples));
  ym2151Generate(chip, buffer.data(), samples);
}

uint8_t timerFlags(const Ym2151& chip) { return ym2151ReadStatus(chip) & 3; }

// With the flags cleared and both IRQs enabled, the counted sample is the one
// that sets a flag.
void checkTimerCount(Ym2151& chip, bool fromBytes) {
  const uint8_t control = chip.registers[0x14];
  if (!(control & 3)) {
    check(ym2151SamplesUntilTimer(chip) == UINT32_MAX);
    return;
  }
  ym2151WriteAddress(chip, 0x14);
  ym2151WriteData(chip, (control & 0x83) | 0x3C);
  const uint32_t samples = ym2151SamplesUntilTimer(chip);
  check(samples > 0);
  // From reset the longest period is timer B's 16 * 256 samples.
  if (!fromBytes) check(samples <= 4096);
  if (samples > sampleBudget) return;
  generate(chip, samples - 1);
  check(timerFlags(chip) == 0);
  generate(chip, 1);
  check(timerFlags(chip) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  static Ym2151 chip;
  const bool fromBytes = in.byte() & 1;
  ym2151Reset(chip);
  if (fromBytes) {
    uint8_t bytes[sizeof chip] = {};
    for (uint8_t& b : bytes) b = in.byte();
    std::memcpy(&chip, bytes, sizeof chip);
  }
  sampleBudget = 20000;
  int commands = 0;
  while (!in.empty() && ++commands < 4000) {
    switch (in.byte() % 5) {
      case 0:
        ym2151WriteAddress(chip, in.byte());
        break;
      case 1: {
        const uint8_t value = in.byte();
        ym2151WriteData(chip, value, uint32_t(in.byte()) * 4);
        break;
      }
      case 2:
        generate(chip, uint32_t(in.byte()) + 1);
        break;
      case 3: {
        const uint8_t status = ym2151ReadStatus(chip, uint32_t(in.byte()) * 4);
        check((status & 0x7C) == 0);
        check(ym2151Irq(chip) == ((status & 3) != 0));
        break;
      }
      default:
        checkTimerCount(chip, fromBytes);
        break;
    }
  }
  return 0;
}
