// YM2151: time to generate one emulated second (55,930 samples) with all
// eight channels sounding (every connection, feedback, vibrato and tremolo on
// some), without the LFO, with one channel, and with all channels silent.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/ym2151.h"

namespace {

constexpr uint32_t SECOND = 55930;

void write(Ym2151& chip, uint32_t reg, uint32_t value) {
  ym2151WriteAddress(chip, uint8_t(reg));
  ym2151WriteData(chip, uint8_t(value));
}

// A held note on `channel` in connection `connect`: modulators 20-30 dB
// down, carriers at full level, a slow decay to a sustain level that holds.
void setUpChannel(Ym2151& chip, uint32_t channel, uint32_t connect, bool lfo) {
  write(chip, 0x20 + channel, 0xC0 | (channel % 4) << 3 | connect);
  write(chip, 0x28 + channel, 0x2A + 0x08 * channel);
  write(chip, 0x30 + channel, channel * 20);
  write(chip, 0x38 + channel, lfo && channel % 2 ? 0x52 : 0x00);
  for (uint32_t op = 0; op < 4; ++op) {
    const uint32_t slot = channel + 8 * op;
    write(chip, 0x40 + slot, (op + 1) | (op & 1) << 4);
    write(chip, 0x60 + slot, op == 3 ? 0 : 28 + 4 * op);
    write(chip, 0x80 + slot, 0x40 | 31);
    write(chip, 0xA0 + slot, (lfo ? 0x80 : 0) | 4);
    write(chip, 0xC0 + slot, 0);
    write(chip, 0xE0 + slot, 0x27);
  }
}

Ym2151 chipWith(uint32_t channels, bool lfo) {
  Ym2151 chip;
  ym2151Reset(chip);
  write(chip, 0x18, 0xC8);
  write(chip, 0x19, 0x40);
  write(chip, 0x19, 0x80 | 0x30);
  write(chip, 0x1B, 2);
  write(chip, 0x10, 0x80);
  write(chip, 0x14, 0x15);  // timer A running with its IRQ, as the sound program has it
  for (uint32_t ch = 0; ch < channels; ++ch) setUpChannel(chip, ch, ch, lfo);
  return chip;
}

void keyAll(Ym2151& chip, uint32_t channels) {
  for (uint32_t ch = 0; ch < channels; ++ch) write(chip, 0x08, ch);
  for (uint32_t ch = 0; ch < channels; ++ch) write(chip, 0x08, 0x78 | ch);
}

void generateSeconds(benchmark::State& state, uint32_t channels, bool lfo) {
  Ym2151 chip = chipWith(channels, lfo);
  std::vector<int16_t> out(2 * SECOND);
  for (auto _ : state) {
    keyAll(chip, channels);
    ym2151Generate(chip, out.data(), SECOND);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["samples/s"] =
      benchmark::Counter(double(SECOND), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ym2151EightChannelsWithLfo(benchmark::State& state) { generateSeconds(state, 8, true); }
void BM_Ym2151EightChannels(benchmark::State& state) { generateSeconds(state, 8, false); }
void BM_Ym2151OneChannel(benchmark::State& state) { generateSeconds(state, 1, false); }
void BM_Ym2151Silent(benchmark::State& state) { generateSeconds(state, 0, true); }

}  // namespace

BENCHMARK(BM_Ym2151EightChannelsWithLfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151EightChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151OneChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151Silent)->Unit(benchmark::kMillisecond);
