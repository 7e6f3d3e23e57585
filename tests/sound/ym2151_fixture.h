// A YM2151 driven through its ports as the sound program drives it, with
// measurements on the samples it makes: frequency by zero-crossing timing,
// the amplitude of one tone, and peak levels over a window.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sound/ym2151.h"

// Each test file has its own copy: no clash with other chips' test helpers.
namespace {

// Operator slot offsets within a channel's registers.
constexpr uint32_t M1 = 0, M2 = 8, C1 = 16, C2 = 24;
// Key-on bits of register 0x08.
constexpr uint8_t KEY_M1 = 0x08, KEY_C1 = 0x10, KEY_M2 = 0x20, KEY_C2 = 0x40;

struct Ym2151Rig {
  Ym2151 chip;

  Ym2151Rig() {
    ym2151Reset(chip);
    chip.floatingPointDac = 0;  // exact sums unless a test asks for the DAC format
  }

  void write(uint32_t reg, uint32_t value) {
    ym2151WriteAddress(chip, uint8_t(reg));
    ym2151WriteData(chip, uint8_t(value));
  }

  // An operator as a plain sine at full level that sounds at once and holds.
  void plainOperator(uint32_t channel, uint32_t slot, uint32_t mul = 1) {
    const uint32_t s = channel + slot;
    write(0x40 + s, mul);   // DT1 0
    write(0x60 + s, 0);     // TL 0
    write(0x80 + s, 31);    // KS 0, AR 31
    write(0xA0 + s, 0);     // D1R 0
    write(0xC0 + s, 0);     // DT2 0, D2R 0
    write(0xE0 + s, 0x0F);  // D1L 0, RR 15
  }

  // A channel in connection `connect`, both outputs, all operators plain.
  void channel(uint32_t ch, uint32_t connect, uint32_t kc = 0x4A, uint32_t kf = 0) {
    write(0x20 + ch, 0xC0 | connect);
    write(0x28 + ch, kc);
    write(0x30 + ch, kf << 2);
    write(0x38 + ch, 0);
    for (uint32_t slot : {M1, M2, C1, C2}) plainOperator(ch, slot);
  }

  void keyOn(uint32_t ch, uint8_t mask) { write(0x08, mask | ch); }

  // Left and right samples of the next n samples.
  std::vector<int16_t> stereo(uint32_t n) {
    std::vector<int16_t> out(2 * size_t(n));
    ym2151Generate(chip, out.data(), n);
    return out;
  }
  std::vector<double> left(uint32_t n) {
    std::vector<int16_t> s = stereo(n);
    std::vector<double> out(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = s[2 * i];
    return out;
  }
};

// Frequency in Hz from the first and last rising zero crossings, each placed
// between its two samples by linear interpolation. 0 if fewer than two.
inline double measuredFrequency(const std::vector<double>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * YM2151_SAMPLE_RATE / (last - first);
}

inline double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

// Amplitude of the component at `hz`: one DFT bin over the window, Hann
// weighted so that other tones a few bins away do not leak in.
inline double toneAmplitude(const std::vector<double>& s, double hz, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double re = 0, im = 0, weights = 0;
  const double w = 2 * std::numbers::pi * hz / YM2151_SAMPLE_RATE;
  const double span = double(to - from);
  for (size_t i = from; i < to; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i - from) / span);
    re += hann * s[i] * std::cos(w * double(i));
    im += hann * s[i] * std::sin(w * double(i));
    weights += hann;
  }
  return 2 * std::hypot(re, im) / weights;
}

inline double peak(const std::vector<double>& s, size_t from, size_t to) {
  double best = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) best = std::max(best, std::fabs(s[i]));
  return best;
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// A full-level carrier's peak.
constexpr double FULL_LEVEL = 8168.0;

}  // namespace
