// The LFO's frequency, waveforms and AM/PM depths, and the noise generator
// on channel 8.
#include <gtest/gtest.h>

#include "tests/sound/ym2151_fixture.h"

namespace {

constexpr double DB_PER_STEP = 6.0206 / 64;

// LFRQ 0xB0 moves the LFO one of its 256 positions per 128 samples.
constexpr uint32_t LFRQ_32768_SAMPLES = 0xB0;

// Channel 0's M1 alone at 1760 Hz with the LFO set up.
Ym2151Rig lfoRig(uint32_t lfrq, uint32_t wave, uint32_t amd, uint32_t pmd, uint32_t pms, uint32_t ams,
                 uint32_t kc = 0x6A) {
  Ym2151Rig rig;
  rig.channel(0, 7, kc);
  rig.write(0x18, lfrq);
  rig.write(0x1B, wave);
  rig.write(0x19, amd);
  rig.write(0x19, 0x80 | pmd);
  rig.write(0x38, pms << 4 | ams);
  rig.write(0xA0, 0x80);  // AMS-EN on M1
  rig.keyOn(0, KEY_M1);
  return rig;
}

// Attenuation (dB) at each of the 256 LFO positions, from the peak inside
// each position's 128 samples.
std::vector<double> attenuationByPosition(Ym2151Rig& rig) {
  const std::vector<double> s = rig.left(32768);
  std::vector<double> db(256);
  for (size_t p = 0; p < 256; ++p) db[p] = -decibels(peak(s, 128 * p + 8, 128 * p + 120) / FULL_LEVEL);
  return db;
}

TEST(Ym2151Lfo, AmplitudeWavesAndDepths) {
  // The AM waves in attenuation steps at AMS 1, AMD 127.
  auto saw = [](int p) { return 255.0 - p; };
  auto square = [](int p) { return p < 128 ? 255.0 : 0.0; };
  auto triangle = [](int p) { return p < 128 ? 255.0 - 2 * p : 2.0 * p - 256; };
  struct Case {
    uint32_t wave, amd, ams;
    double (*shape)(int);
  } cases[] = {
      {0, 127, 1, saw},   {1, 127, 1, square}, {2, 127, 1, triangle}, {2, 127, 2, triangle},
      {1, 64, 1, square}, {0, 64, 2, saw},     {1, 40, 3, square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wave " << c.wave << " AMD " << c.amd << " AMS " << c.ams);
    Ym2151Rig rig = lfoRig(LFRQ_32768_SAMPLES, c.wave, c.amd, 0, 0, c.ams);
    const std::vector<double> db = attenuationByPosition(rig);
    for (int p = 0; p < 256; p += 5) {
      const double steps = double(int(c.shape(p) * c.amd / 127) << (c.ams - 1));
      // The exponent's low bits go at low levels: allow more there.
      EXPECT_NEAR(db[p], steps * DB_PER_STEP, 0.1 + 0.005 * db[p]) << "position " << p;
    }
  }
}

TEST(Ym2151Lfo, NoAmplitudeModulationWithoutAmsOrAmsEnable) {
  for (int variant = 0; variant < 2; ++variant) {
    Ym2151Rig rig = lfoRig(0xF0, 1, 127, 0, 0, variant ? 3 : 0);
    if (variant) rig.write(0xA0, 0);  // AMS-EN off
    const std::vector<double> s = rig.left(8192);
    for (size_t from = 0; from < 8192; from += 512) {
      EXPECT_NEAR(peak(s, from, from + 512), FULL_LEVEL, 50) << variant;
    }
  }
}

TEST(Ym2151Lfo, NoiseWaveChangesTheLevelAtRandom) {
  Ym2151Rig rig = lfoRig(LFRQ_32768_SAMPLES, 3, 127, 0, 0, 1);
  const std::vector<double> db = attenuationByPosition(rig);
  int changes = 0;
  double lowest = 99, highest = 0;
  for (int p = 1; p < 256; ++p) {
    changes += std::fabs(db[p] - db[p - 1]) > 0.5;
    lowest = std::min(lowest, db[p]), highest = std::max(highest, db[p]);
  }
  EXPECT_GT(changes, 150);
  EXPECT_LT(lowest, 4.0);
  EXPECT_GT(highest, 20.0);
}

// LFRQ: 16 linear steps per octave; 0xFF is 52.9 Hz at the board's clock.
TEST(Ym2151Lfo, FrequencyFollowsLfrq) {
  for (uint32_t lfrq : {0xFFu, 0xE8u, 0xD3u, 0xC0u}) {
    const double expected = YM2151_CLOCK * double(16 + (lfrq & 15)) * std::exp2(lfrq >> 4) / std::exp2(36);
    Ym2151Rig rig = lfoRig(lfrq, 1, 127, 0, 0, 3);
    const std::vector<double> s = rig.left(4 * 55930);
    // Square AM at full depth: sound, then near silence. Times of the onsets.
    std::vector<size_t> onsets;
    bool loud = true;
    for (size_t from = 0; from + 16 <= s.size(); from += 16) {
      const bool now = peak(s, from, from + 16) > 1000;
      if (now && !loud) onsets.push_back(from);
      loud = now;
    }
    ASSERT_GE(onsets.size(), 3u) << lfrq;
    const double period = double(onsets.back() - onsets.front()) / double(onsets.size() - 1);
    EXPECT_NEAR(YM2151_SAMPLE_RATE / period / expected, 1.0, 0.01) << "LFRQ 0x" << std::hex << lfrq;
  }
  EXPECT_NEAR(YM2151_CLOCK * 31.0 * 32768 / std::exp2(36), 52.9, 0.05);
}

TEST(Ym2151Lfo, ResetBitHoldsTheLfoAtItsStart) {
  Ym2151Rig rig = lfoRig(0xFF, 1, 127, 0, 0, 1);
  rig.write(0x01, 0x02);
  const std::vector<double> s = rig.left(8192);
  for (size_t from = 0; from < 8192; from += 512) {
    EXPECT_NEAR(decibels(peak(s, from, from + 512) / FULL_LEVEL), -255 * DB_PER_STEP, 0.15);
  }
}

// PMS at full PMD: 0, 5, 10, 20, 50, 100, 400, 700 cents; the pitch moves in
// the chip's 1/64 semitone steps.
TEST(Ym2151Lfo, PitchModulationDepths) {
  struct Case {
    uint32_t pms, pmd;
    double centsUp;
  } cases[] = {
      {7, 127, 700},
      {6, 127, 400},
      {5, 127, 100},
      {4, 127, 50},
      {3, 127, 20},
      {6, 64, 400 * 64 / 127.0},
      {7, 20, 700 * 20 / 127.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PMS " << c.pms << " PMD " << c.pmd);
    Ym2151Rig rig = lfoRig(LFRQ_32768_SAMPLES, 1, 0, c.pmd, c.pms, 0, 0x4A);
    const std::vector<double> s = rig.left(32768);
    EXPECT_NEAR(cents(measuredFrequency(s, 1000, 15000), 440), c.centsUp, 1.6);
    EXPECT_NEAR(cents(measuredFrequency(s, 17500, 31500), 440), -c.centsUp, 1.6);
  }
}

TEST(Ym2151Lfo, PitchWavesRiseAndFallAsDrawn) {
  // Saw: up from 0 through the first half, from the bottom back up through
  // the second. Triangle: top at a quarter, bottom at three quarters.
  struct Case {
    uint32_t wave;
    double atQuarter, atThreeQuarters;  // fraction of full depth
    bool risingFirstHalf;
  } cases[] = {{0, 0.5, -0.5, true}, {2, 1.0, -1.0, true}};
  for (const Case& c : cases) {
    Ym2151Rig rig = lfoRig(LFRQ_32768_SAMPLES, c.wave, 0, 127, 6, 0, 0x4A);
    const std::vector<double> s = rig.left(32768);
    EXPECT_NEAR(cents(measuredFrequency(s, 7700, 8700), 440), 400 * c.atQuarter, 12) << c.wave;
    EXPECT_NEAR(cents(measuredFrequency(s, 24100, 25100), 440), 400 * c.atThreeQuarters, 12) << c.wave;
    EXPECT_LT(measuredFrequency(s, 1000, 3000), measuredFrequency(s, 5000, 7000)) << c.wave;
  }
}

TEST(Ym2151Lfo, NoPitchModulationAtPmsZero) {
  Ym2151Rig rig = lfoRig(0xF0, 1, 0, 127, 0, 0, 0x4A);
  const std::vector<double> s = rig.left(16384);
  EXPECT_NEAR(cents(measuredFrequency(s, 0, 8192), 440), 0, 0.5);
  EXPECT_NEAR(cents(measuredFrequency(s, 8192, 16384), 440), 0, 0.5);
}

// Noise: channel 8's C2 plays the noise register's output at its envelope's
// level; the register shifts at 3,579,545 / (32 (32 - NFRQ)) Hz, and each
// shift flips the output half of the time.
TEST(Ym2151Noise, ReplacesChannel8sC2AtTheNfrqRate) {
  for (uint32_t nfrq : {0u, 10u, 20u, 24u}) {
    Ym2151Rig rig;
    rig.channel(7, 7);
    rig.write(0x0F, 0x80 | nfrq);
    rig.keyOn(7, KEY_C2);
    const std::vector<double> s = rig.left(55930);
    int flips = 0;
    for (size_t i = 1; i < s.size(); ++i) flips += (s[i] > 0) != (s[i - 1] > 0);
    const double shifts = YM2151_CLOCK / (32.0 * (32 - nfrq));
    EXPECT_NEAR(flips / (shifts / 2), 1.0, 0.06) << "NFRQ " << nfrq;
    for (size_t i = 10; i < s.size(); i += 97) EXPECT_EQ(std::fabs(s[i]), FULL_LEVEL);
    EXPECT_LT(toneAmplitude(s, 440), 1000) << "no sine left";
  }
}

TEST(Ym2151Noise, OnlyChannel8sC2AndOnlyWithNe) {
  Ym2151Rig rig;
  rig.channel(7, 7);
  rig.channel(6, 7);
  rig.keyOn(7, KEY_C2 | KEY_M1);
  std::vector<double> s = rig.left(12800);
  EXPECT_NEAR(toneAmplitude(s, 440), 2 * FULL_LEVEL, 80) << "NE off: two sines";

  rig.write(0x0F, 0x90);
  s = rig.left(55930);
  EXPECT_NEAR(toneAmplitude(s, 440), FULL_LEVEL, 400) << "NE on: M1 stays a sine, beside the noise";
  rig.keyOn(7, 0);
  rig.keyOn(6, KEY_C2);
  rig.left(2000);
  s = rig.left(12800);
  EXPECT_NEAR(toneAmplitude(s, 440), FULL_LEVEL, 40) << "the seventh channel's C2 is a sine";
}

}  // namespace
