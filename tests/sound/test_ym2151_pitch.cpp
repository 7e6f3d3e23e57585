// Pitch of one sine operator: KC/KF against equal temperament with
// KC 0x4A KF 0 = 440 Hz, and the MUL, DT2 and DT1 changes to it.
#include <gtest/gtest.h>

#include "tests/sound/ym2151_fixture.h"

namespace {

// Equal temperament from the key code: octave, note code (C# D D# - E F F# -
// G G# A - A# B C -), KF in 1/64 semitones.
double equalTemperament(uint32_t kc, uint32_t kf) {
  static const int SEMITONE_ABOVE_A[16] = {-8, -7, -6, -5, -5, -4, -3, -2, -2, -1, 0, 1, 1, 2, 3, 4};
  const double octave = double(kc >> 4) - 4;
  return 440.0 * std::exp2(octave + (SEMITONE_ABOVE_A[kc & 15] + kf / 64.0) / 12.0);
}

// One second of channel 0's M1 alone in connection 7.
std::vector<double> toneOf(uint32_t kc, uint32_t kf, uint32_t dt1Mul = 1, uint32_t dt2 = 0) {
  Ym2151Rig rig;
  rig.channel(0, 7, kc, kf);
  rig.write(0x40, dt1Mul);
  rig.write(0xC0, dt2 << 6);
  rig.keyOn(0, KEY_M1);
  return rig.left(55930);
}

struct Note {
  uint32_t kc, kf;
};

TEST(Ym2151Pitch, KeyCodeAndFractionFollowEqualTemperament) {
  const Note notes[] = {
      {0x4A, 0},  {0x4A, 32}, {0x4A, 63}, {0x40, 0},  {0x4E, 0}, {0x44, 0}, {0x49, 10}, {0x00, 0},
      {0x1D, 40}, {0x26, 5},  {0x32, 21}, {0x58, 50}, {0x65, 0}, {0x7E, 0}, {0x7E, 63}, {0x6C, 12},
  };
  for (const Note& note : notes) {
    SCOPED_TRACE(testing::Message() << "KC 0x" << std::hex << note.kc << std::dec << " KF " << note.kf);
    const double expected = equalTemperament(note.kc, note.kf);
    EXPECT_NEAR(cents(measuredFrequency(toneOf(note.kc, note.kf)), expected), 0.0, 3.0) << expected << " Hz";
  }
  EXPECT_NEAR(measuredFrequency(toneOf(0x4A, 0)), 440.0, 440.0 * (std::exp2(3.0 / 1200) - 1));
}

TEST(Ym2151Pitch, UnusedNoteCodesSoundAsTheNextCode) {
  for (uint32_t kc : {0x43u, 0x47u, 0x4Bu}) {
    EXPECT_NEAR(cents(measuredFrequency(toneOf(kc, 0)), equalTemperament(kc + 1, 0)), 0.0, 3.0) << kc;
  }
}

TEST(Ym2151Pitch, MulMultipliesAndZeroHalves) {
  const double base = measuredFrequency(toneOf(0x4A, 0));
  for (uint32_t mul : {0u, 2u, 3u, 5u, 7u, 10u, 15u}) {
    const double ratio = mul ? mul : 0.5;
    EXPECT_NEAR(cents(measuredFrequency(toneOf(0x4A, 0, mul)), base * ratio), 0.0, 1.0) << "MUL " << mul;
  }
}

TEST(Ym2151Pitch, Dt2RaisesByItsDocumentedIntervals) {
  const double base = measuredFrequency(toneOf(0x3A, 0));
  const double expectedCents[4] = {0, 600, 781, 950};
  for (uint32_t dt2 = 1; dt2 < 4; ++dt2) {
    EXPECT_NEAR(cents(measuredFrequency(toneOf(0x3A, 0, 1, dt2)), base), expectedCents[dt2], 3.0) << dt2;
  }
}

// DT1 moves the frequency by a fixed step count from the detune table
// (0.0533 Hz each) before MUL multiplies it; 5-7 move down.
TEST(Ym2151Pitch, Dt1DetunesByTheTableStepsBeforeMul) {
  const double stepHz = YM2151_SAMPLE_RATE / 1048576.0;
  struct Case {
    uint32_t kc, dt1, mul;
    int steps;
  } cases[] = {
      {0x7E, 3, 1, 22}, {0x7E, 7, 1, -22}, {0x7E, 1, 1, 8},  {0x4A, 2, 1, 6},
      {0x4A, 1, 1, 3},  {0x4A, 6, 4, -6},  {0x0A, 3, 15, 2}, {0x4A, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "KC 0x" << std::hex << c.kc << std::dec << " DT1 " << c.dt1);
    const double plain = measuredFrequency(toneOf(c.kc, 0, c.mul));
    const double detuned = measuredFrequency(toneOf(c.kc, 0, c.dt1 << 4 | c.mul));
    EXPECT_NEAR(detuned - plain, c.steps * stepHz * c.mul, 0.01 + 0.002 * c.mul);
  }
}

TEST(Ym2151Pitch, PitchChangesTakeEffectWhileTheNoteSounds) {
  Ym2151Rig rig;
  rig.channel(0, 7, 0x4A, 0);
  rig.keyOn(0, KEY_M1);
  const std::vector<double> before = rig.left(20000);
  rig.write(0x28, 0x5A);  // an octave up
  const std::vector<double> after = rig.left(20000);
  EXPECT_NEAR(cents(measuredFrequency(before), 440), 0, 3);
  EXPECT_NEAR(cents(measuredFrequency(after), 880), 0, 3);
}

}  // namespace
