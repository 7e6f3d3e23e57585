// The envelope generator seen at the output: decay and release speeds
// against the rate law, attack times, the D1L sustain level, TL, and key
// on/off per operator.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sound/ym2151_fixture.h"

namespace {

// One envelope step is 0.09375 dB nominally; through the chip's exponent
// (a factor 2 per 64 steps) it is 6.0206 / 64 dB.
constexpr double DB_PER_STEP = 6.0206 / 64;
constexpr double ENVELOPE_STEPS_PER_SECOND = YM2151_SAMPLE_RATE / 3;

// The rate law: rate 4k + j moves (4 + j) / 8 * 2^(k - 11) attenuation steps
// per envelope step; 60-63 move 8.
double stepsPerUpdate(uint32_t rate) {
  if (rate >= 60) return 8;
  return (4.0 + (rate & 3)) / 8.0 * std::exp2(double(rate >> 2) - 11.0);
}

double decayDbPerSecond(uint32_t rate) {
  return stepsPerUpdate(rate) * ENVELOPE_STEPS_PER_SECOND * DB_PER_STEP;
}

// Effective rate: 2R + key code >> (3 - KS), at most 63.
uint32_t effectiveRate(uint32_t twiceRate, uint32_t ks, uint32_t kc) {
  return std::min(63u, twiceRate + ((kc >> 2) >> (3 - ks)));
}

// Peak level in dB below full scale of successive 32-sample windows (the
// tone must have half a period or less in a window).
constexpr size_t WINDOW = 32;
std::vector<double> windowLevels(const std::vector<double>& s) {
  std::vector<double> levels;
  for (size_t from = 0; from + WINDOW <= s.size(); from += WINDOW) {
    levels.push_back(decibels(std::max(peak(s, from, from + WINDOW), 0.5) / FULL_LEVEL));
  }
  return levels;
}

// Least-squares slope (dB per second) of the window levels between -6 and
// -40 dB.
double fallDbPerSecond(const std::vector<double>& levels) {
  double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
  for (size_t w = 0; w < levels.size(); ++w) {
    if (levels[w] > -6 || levels[w] < -40) continue;
    const double t = double(w * WINDOW) / YM2151_SAMPLE_RATE;
    n += 1, st += t, sl += levels[w], stt += t * t, stl += t * levels[w];
  }
  if (n < 8) return 0;
  return -(n * stl - st * sl) / (n * stt - st * st);
}

// Samples the envelope needs to fall `db` at `rate`, with some to spare.
uint32_t samplesToFall(uint32_t rate, double db) {
  return uint32_t(1.3 * db / decayDbPerSecond(rate) * YM2151_SAMPLE_RATE) + 2048;
}

// Channel 0's M1 alone at key code `kc`, multiplied up to at least 880 Hz.
void decayingOperator(Ym2151Rig& rig, uint32_t kc) {
  rig.channel(0, 7, kc);
  const double hz = 440.0 * std::exp2(double(kc >> 4) - 4 + ((kc & 15) - (kc & 15) / 4 - 8) / 12.0);
  rig.write(0x40, std::min(15u, uint32_t(std::ceil(880.0 / hz))));
}

struct RateCase {
  uint32_t rate;  // the register value (AR, D1R, D2R 0-31; RR 0-15)
  uint32_t ks, kc;
};

TEST(Ym2151Envelope, Decay1FallsAtTheRateLawWithKeyScaling) {
  const RateCase cases[] = {
      {10, 0, 0x6A}, {12, 0, 0x6A}, {16, 1, 0x6A}, {18, 2, 0x6A}, {25, 0, 0x6A}, {9, 3, 0x6A}, {14, 3, 0x1E},
  };
  for (const RateCase& c : cases) {
    const uint32_t rate = effectiveRate(2 * c.rate, c.ks, c.kc);
    SCOPED_TRACE(testing::Message() << "D1R " << c.rate << " KS " << c.ks << " rate " << rate);
    Ym2151Rig rig;
    decayingOperator(rig, c.kc);
    rig.write(0x80, c.ks << 6 | 31);
    rig.write(0xA0, c.rate);
    rig.write(0xE0, 0xFF);  // D1L 15: decay 1 all the way down
    rig.keyOn(0, KEY_M1);
    const double measured = fallDbPerSecond(windowLevels(rig.left(samplesToFall(rate, 40))));
    EXPECT_NEAR(measured / decayDbPerSecond(rate), 1.0, 0.03) << measured << " dB/s";
  }
}

TEST(Ym2151Envelope, Decay2AndReleaseFallAtTheRateLaw) {
  struct Case {
    uint32_t reg, rate, ks, kc;
  } cases[] = {
      {0xC0, 10, 3, 0x2A},                      // D2R from D1L 0
      {0xC0, 22, 0, 0x6A}, {0xE0, 8, 0, 0x6A},  // RR counts as 2 RR + 1
      {0xE0, 7, 3, 0x4A},  {0xE0, 5, 2, 0x7A},
  };
  for (const Case& c : cases) {
    const bool release = c.reg == 0xE0;
    const uint32_t rate = effectiveRate(release ? 4 * c.rate + 2 : 2 * c.rate, c.ks, c.kc);
    SCOPED_TRACE(testing::Message() << (release ? "RR " : "D2R ") << c.rate << " rate " << rate);
    Ym2151Rig rig;
    decayingOperator(rig, c.kc);
    rig.write(0x80, c.ks << 6 | 31);
    rig.write(0xC0, release ? 0 : c.rate);
    rig.write(0xE0, release ? c.rate : 0x0F);
    rig.keyOn(0, KEY_M1);
    if (release) {
      rig.left(100);
      rig.keyOn(0, 0);
    }
    const double measured = fallDbPerSecond(windowLevels(rig.left(samplesToFall(rate, 40))));
    EXPECT_NEAR(measured / decayDbPerSecond(rate), 1.0, 0.03) << measured << " dB/s";
  }
}

// Attack: from silence to full level, an exponential approach whose time
// halves every four rates; 62 and 63 are immediate, 0 never starts.
TEST(Ym2151Envelope, AttackTimesFollowTheRateTable) {
  struct Case {
    uint32_t ar, ks, kc;
    double milliseconds;
  } cases[] = {
      {29, 0, 0x0A, 0.70},  {24, 0, 0x0A, 3.92},  {22, 0, 0x0A, 7.78}, {20, 0, 0x0A, 15.56},
      {15, 0, 0x0A, 83.25}, {10, 0, 0x0A, 497.8}, {10, 3, 0x7E, 2.36}, {12, 2, 0x4A, 49.78},
      {30, 0, 0x4A, 0},     {31, 0, 0x0A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "AR " << c.ar << " KS " << c.ks << " KC 0x" << std::hex << c.kc);
    Ym2151Rig rig;
    rig.channel(0, 7, c.kc);
    rig.write(0x80, c.ks << 6 | c.ar);
    rig.keyOn(0, KEY_M1);
    uint32_t samples = 0;
    while (rig.chip.operators[0].attenuation > 0 && samples < 100000) {
      rig.left(1);
      ++samples;
    }
    const double expected = c.milliseconds * YM2151_SAMPLE_RATE / 1000;
    EXPECT_NEAR(samples, expected, expected ? 0.05 * expected + 3 : 0);
    // Full level reached: the next cycle peaks at full scale.
    EXPECT_NEAR(peak(rig.left(1000), 0, 1000), FULL_LEVEL, 60);
  }
}

// Rate and key code writes reach an envelope already in the phase they set.
TEST(Ym2151Envelope, RateWritesActOnTheRunningPhase) {
  const uint32_t rate = effectiveRate(2 * 20, 0, 0x6A);
  Ym2151Rig decay;
  decayingOperator(decay, 0x6A);
  decay.write(0xE0, 0xFF);
  decay.keyOn(0, KEY_M1);
  decay.left(1000);
  decay.write(0xA0, 20);  // D1R from 0 (holding) to 20
  EXPECT_NEAR(fallDbPerSecond(windowLevels(decay.left(samplesToFall(rate, 40)))) / decayDbPerSecond(rate),
              1.0, 0.03);

  Ym2151Rig release;
  decayingOperator(release, 0x6A);
  release.write(0xE0, 0x00);  // RR 0
  release.keyOn(0, KEY_M1);
  release.left(1000);
  release.keyOn(0, 0);
  release.left(100);
  release.write(0xE0, 9);  // RR 9 while releasing
  const uint32_t releaseRate = effectiveRate(4 * 9 + 2, 0, 0x6A);
  EXPECT_NEAR(fallDbPerSecond(windowLevels(release.left(samplesToFall(releaseRate, 40)))) /
                  decayDbPerSecond(releaseRate),
              1.0, 0.03);

  Ym2151Rig scaled;
  decayingOperator(scaled, 0x1E);
  scaled.write(0x80, 0xC0 | 31);  // KS 3
  scaled.write(0xA0, 12);
  scaled.write(0xE0, 0xFF);
  scaled.keyOn(0, KEY_M1);
  scaled.left(1000);
  scaled.write(0x28, 0x6A);  // a higher key code: faster decay from here on
  const uint32_t scaledRate = effectiveRate(2 * 12, 3, 0x6A);
  EXPECT_NEAR(fallDbPerSecond(windowLevels(scaled.left(samplesToFall(scaledRate, 40)))) /
                  decayDbPerSecond(scaledRate),
              1.0, 0.03);
}

TEST(Ym2151Envelope, AttackRateZeroStaysSilent) {
  Ym2151Rig rig;
  rig.channel(0, 7);
  rig.write(0x80, 0xC0);  // KS 3, AR 0
  rig.keyOn(0, KEY_M1);
  EXPECT_EQ(peak(rig.left(20000), 0, 20000), 0);
}

TEST(Ym2151Envelope, Decay1StopsAtTheSustainLevel) {
  for (uint32_t d1l : {1u, 4u, 8u, 12u}) {
    Ym2151Rig rig;
    rig.channel(0, 7, 0x6A);
    rig.write(0xA0, 24);  // fast decay 1
    rig.write(0xE0, d1l << 4 | 0x0F);
    rig.keyOn(0, KEY_M1);
    rig.left(10000);
    const std::vector<double> held = rig.left(20000);
    EXPECT_NEAR(decibels(peak(held, 0, 10000) / FULL_LEVEL), -3.0 * d1l, 0.4) << "D1L " << d1l;
    EXPECT_NEAR(peak(held, 10000, 20000), peak(held, 0, 10000), 1) << "D2R 0 holds the level";
  }
}

TEST(Ym2151Envelope, TotalLevelAttenuatesInThreeQuarterDecibelSteps) {
  for (uint32_t tl : {1u, 8u, 16u, 40u, 64u}) {
    Ym2151Rig rig;
    rig.channel(0, 7);
    rig.write(0x60, tl);
    rig.keyOn(0, KEY_M1);
    const double level = toneAmplitude(rig.left(12800), 440.0);
    EXPECT_NEAR(decibels(level / FULL_LEVEL), -8 * DB_PER_STEP * tl, tl > 40 ? 0.5 : 0.15) << "TL " << tl;
  }
}

// Each operator at its own MUL in connection 7, so each key bit has a tone.
TEST(Ym2151Envelope, KeyOnBitsKeyTheirOwnOperators) {
  const uint32_t slots[4] = {M1, C1, M2, C2};  // key bits 3, 4, 5, 6
  for (uint32_t mask = 0; mask < 16; ++mask) {
    Ym2151Rig rig;
    rig.channel(3, 7);
    for (uint32_t k = 0; k < 4; ++k) rig.write(0x40 + 3 + slots[k], k + 1);
    rig.keyOn(3, uint8_t(mask << 3));
    const std::vector<double> s = rig.left(12800);
    for (uint32_t k = 0; k < 4; ++k) {
      const double amplitude = toneAmplitude(s, 440.0 * (k + 1));
      if (mask >> k & 1) {
        EXPECT_NEAR(amplitude, FULL_LEVEL, 40) << "mask " << mask << " tone " << k;
      } else {
        EXPECT_LT(amplitude, 20) << "mask " << mask << " tone " << k;
      }
    }
  }
}

TEST(Ym2151Envelope, KeyOffReleasesOnlyTheClearedOperators) {
  Ym2151Rig rig;
  rig.channel(5, 7);
  rig.write(0x40 + 5 + C2, 3);
  rig.keyOn(5, KEY_M1 | KEY_C2);
  rig.left(500);
  rig.keyOn(5, KEY_M1);  // C2 off, RR 15: gone within a few milliseconds
  rig.left(2000);
  const std::vector<double> s = rig.left(12800);
  EXPECT_NEAR(toneAmplitude(s, 440), FULL_LEVEL, 40);
  EXPECT_LT(toneAmplitude(s, 1320), 5);
}

TEST(Ym2151Envelope, KeyOnRestartsThePhaseButNotARepeatedKeyOn) {
  Ym2151Rig rig;
  rig.channel(0, 7);
  rig.keyOn(0, KEY_M1);
  const std::vector<double> first = rig.left(300);
  rig.keyOn(0, 0);
  rig.left(3000);
  rig.keyOn(0, KEY_M1);
  EXPECT_EQ(rig.left(300), first);
  // Keying an operator that is already on changes nothing.
  Ym2151Rig other;
  other.channel(0, 7);
  other.keyOn(0, KEY_M1);
  const std::vector<double> straight = other.left(600);
  rig.keyOn(0, 0);
  rig.left(3000);
  rig.keyOn(0, KEY_M1);
  std::vector<double> retriggered = rig.left(300);
  rig.keyOn(0, KEY_M1);
  const std::vector<double> rest = rig.left(300);
  retriggered.insert(retriggered.end(), rest.begin(), rest.end());
  EXPECT_EQ(retriggered, straight);
}

}  // namespace
