// The YM2151's sine and exponent tables and its pitch table, built once from
// the formulas the chip's documentation gives for them.
#include <cmath>
#include <numbers>

#include "sound/ym2151_internal.h"

namespace {

void buildSineTables(Ym2151Tables& t) {
  for (uint32_t i = 0; i < 1024; ++i) {
    // Step i of the period, sampled at its middle.
    const double angle = (i + 0.5) * std::numbers::pi / 512.0;
    const double magnitude = std::fabs(std::sin(angle));
    t.logSin[i] = uint16_t(std::lround(-std::log2(magnitude) * 256.0) | (i >= 512 ? 0x8000 : 0));
  }
  for (uint32_t x = 0; x < LINEAR_LEVELS; ++x) {
    const uint32_t mantissa = uint32_t(std::lround(2048.0 * std::exp2(-double((x & 255) + 1) / 256.0)));
    t.linear[x] = x < 13 * 256 ? int16_t((mantissa << 2) >> (x >> 8)) : 0;
  }
}

void buildPitchTable(Ym2151Tables& t) {
  // KC 0x4A (octave 4, note A) with KF 0 is 440 Hz at the board's clock, so
  // octave 7's A is 3520 Hz; entry 0 is C#, 8 semitones below A.
  const double stepsPerHz = 4294967296.0 / YM2151_SAMPLE_RATE;
  for (int n = 0; n < 768; ++n) {
    double hz = 3520.0 * std::exp2((n / 64.0 - 8.0) / 12.0);
    t.octave7Increment[n] = uint32_t(std::llround(hz * stepsPerHz));
  }
}

Ym2151Tables buildTables() {
  Ym2151Tables t{};
  buildSineTables(t);
  buildPitchTable(t);
  return t;
}

}  // namespace

const Ym2151Tables& ym2151Tables() {
  static const Ym2151Tables tables = buildTables();
  return tables;
}
