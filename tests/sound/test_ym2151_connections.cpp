// The eight operator connections and M1's self-feedback.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sound/ym2151_fixture.h"

namespace {

// Operators as bits of a set: M1, C1, M2, C2 (the order of the key-on bits).
enum : uint32_t { OP_M1 = 1, OP_C1 = 2, OP_M2 = 4, OP_C2 = 8 };

struct Connection {
  uint32_t carriers;
  uint32_t feeds[4];  // per operator (M1, C1, M2, C2), the operators it modulates
};

// The data sheet's connection diagrams.
constexpr Connection CONNECTIONS[8] = {
    {OP_C2, {OP_C1, OP_M2, OP_C2, 0}},                          // M1-C1-M2-C2
    {OP_C2, {OP_M2, OP_M2, OP_C2, 0}},                          // (M1 + C1)-M2-C2
    {OP_C2, {OP_C2, OP_M2, OP_C2, 0}},                          // (M1 + (C1-M2))-C2
    {OP_C2, {OP_C1, OP_C2, OP_C2, 0}},                          // ((M1-C1) + M2)-C2
    {OP_C1 | OP_C2, {OP_C1, 0, OP_C2, 0}},                      // M1-C1 + M2-C2
    {OP_C1 | OP_M2 | OP_C2, {OP_C1 | OP_M2 | OP_C2, 0, 0, 0}},  // M1 into C1, M2, C2
    {OP_C1 | OP_M2 | OP_C2, {OP_C1, 0, 0, 0}},                  // M1-C1 + M2 + C2
    {OP_C1 | OP_M2 | OP_C2 | OP_M1, {0, 0, 0, 0}},              // four carriers
};

// The keyed operators that reach the output: carriers, and operators that
// modulate a keyed operator that reaches it.
uint32_t audible(const Connection& c, uint32_t keyed) {
  uint32_t live = keyed & c.carriers;
  for (int pass = 0; pass < 3; ++pass) {
    for (uint32_t k = 0; k < 4; ++k) {
      if ((keyed >> k & 1) && (c.feeds[k] & live)) live |= 1u << k;
    }
  }
  return live;
}

// Channel 2 in `connect` with the operators in `keyed` on, each at its own
// MUL and full level, no feedback.
std::vector<double> play(uint32_t connect, uint32_t keyed, uint32_t samples = 2000) {
  Ym2151Rig rig;
  rig.channel(2, connect, 0x3A);
  const uint32_t slots[4] = {M1, C1, M2, C2};
  const uint32_t muls[4] = {1, 2, 3, 5};
  for (uint32_t k = 0; k < 4; ++k) rig.write(0x40 + 2 + slots[k], muls[k]);
  rig.keyOn(2, uint8_t(keyed << 3));
  return rig.left(samples);
}

std::vector<double> sum(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out(parts.begin()->size(), 0.0);
  for (const std::vector<double>& p : parts) {
    for (size_t i = 0; i < out.size(); ++i) out[i] += p[i];
  }
  return out;
}

// Keying an operator changes the output exactly when it has a path through
// keyed operators to the output: two sets of keyed operators sound the same
// when, and only when, the same operators in them are audible.
TEST(Ym2151Connections, EachOperatorFeedsExactlyTheDiagramsPaths) {
  for (uint32_t connect = 0; connect < 8; ++connect) {
    std::vector<double> outputs[16];
    for (uint32_t keyed = 0; keyed < 16; ++keyed) outputs[keyed] = play(connect, keyed);
    for (uint32_t a = 0; a < 16; ++a) {
      for (uint32_t b = a + 1; b < 16; ++b) {
        const bool same = audible(CONNECTIONS[connect], a) == audible(CONNECTIONS[connect], b);
        EXPECT_EQ(outputs[a] == outputs[b], same)
            << "connection " << connect << ", keyed " << a << " and " << b;
      }
    }
    EXPECT_NE(peak(outputs[15], 0, 2000), 0) << connect;
  }
}

// Parallel branches add sample for sample.
TEST(Ym2151Connections, ParallelBranchesSum) {
  EXPECT_EQ(play(7, 15), sum({play(7, OP_M1), play(7, OP_C1), play(7, OP_M2), play(7, OP_C2)}));
  EXPECT_EQ(play(6, 15), sum({play(6, OP_M1 | OP_C1), play(6, OP_M2), play(6, OP_C2)}));
  EXPECT_EQ(play(5, 15), sum({play(5, OP_M1 | OP_C1), play(5, OP_M1 | OP_M2), play(5, OP_M1 | OP_C2)}));
  EXPECT_EQ(play(4, 15), sum({play(4, OP_M1 | OP_C1), play(4, OP_M2 | OP_C2)}));
}

// A full-level modulator moves its carrier's phase by up to four periods
// (index 8 pi): sin(wt + b sin wt) has harmonic h at J_(h-1)(b) + (-1)^h J_(h+1)(b).
TEST(Ym2151Connections, FullLevelModulationMovesThePhaseByFourPeriods) {
  Ym2151Rig rig;
  rig.channel(0, 4, 0x3A);  // 220 Hz
  rig.write(0x40 + C1, 1);
  rig.keyOn(0, KEY_M1 | KEY_C1);  // M1 into C1 at the same frequency
  const std::vector<double> s = rig.left(55930);
  const double b = 8 * std::numbers::pi * FULL_LEVEL / 8192;
  for (int h = 1; h <= 30; ++h) {
    const double expected =
        std::fabs(std::cyl_bessel_j(h - 1.0, b) + (h % 2 ? -1 : 1) * std::cyl_bessel_j(h + 1.0, b));
    EXPECT_NEAR(toneAmplitude(s, 220.0 * h) / FULL_LEVEL, expected, 0.03) << "harmonic " << h;
  }
}

// FB k moves M1's phase by up to pi/16 * 2^(k-1) with its own output: the
// harmonics of y = sin(wt + b y), H_n = 2 J_n(n b) / (n b).
TEST(Ym2151Connections, FeedbackDepthDoublesPerStep) {
  const double hz = 110.0;
  auto harmonics = [&](uint32_t fb) {
    Ym2151Rig rig;
    rig.channel(1, 7, 0x2A);
    rig.write(0x21, 0xC7 | fb << 3);
    rig.keyOn(1, KEY_M1);
    const std::vector<double> s = rig.left(55930);
    return std::pair(toneAmplitude(s, hz), toneAmplitude(s, 2 * hz));
  };
  const auto [plain1, plain2] = harmonics(0);
  EXPECT_LT(plain2 / plain1, 0.002) << "FB 0 is a plain sine";
  double previous = 0;
  for (uint32_t fb = 1; fb <= 6; ++fb) {
    const auto [h1, h2] = harmonics(fb);
    const double ratio = h2 / h1;
    if (fb <= 3) {
      const double b = std::numbers::pi / 16 * std::exp2(fb - 1.0);
      const double expected = std::cyl_bessel_j(2.0, 2 * b) / (2 * std::cyl_bessel_j(1.0, b));
      EXPECT_NEAR(ratio / expected, 1.0, 0.1) << "FB " << fb;
    }
    EXPECT_GT(ratio, previous) << "FB " << fb;
    previous = ratio;
  }
}

TEST(Ym2151Connections, FeedbackActsOnM1Only) {
  for (uint32_t keyed : {KEY_C1, KEY_M2, KEY_C2}) {
    Ym2151Rig rig;
    rig.channel(0, 7, 0x2A);
    rig.write(0x20, 0xC7 | 7 << 3);
    rig.keyOn(0, keyed);
    const std::vector<double> s = rig.left(55930);
    EXPECT_LT(toneAmplitude(s, 220.0) / toneAmplitude(s, 110.0), 0.002) << int(keyed);
  }
}

}  // namespace
