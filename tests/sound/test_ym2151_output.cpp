// The output stage: RL enables, the sum of the channels and its limits, the
// YM3012 DAC format; and the chip record as a save state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/sound/ym2151_fixture.h"

namespace {

TEST(Ym2151Output, RlBitsEnableEachSide) {
  const struct {
    uint32_t rl;
    bool left, right;
  } cases[] = {{0x00, false, false}, {0x40, true, false}, {0x80, false, true}, {0xC0, true, true}};
  for (const auto& c : cases) {
    Ym2151Rig rig;
    rig.channel(4, 7);
    rig.write(0x24, c.rl | 7);
    rig.keyOn(4, KEY_M1);
    const std::vector<int16_t> s = rig.stereo(2000);
    int16_t left = 0, right = 0;
    for (size_t i = 0; i < s.size(); i += 2) left = std::max(left, s[i]), right = std::max(right, s[i + 1]);
    EXPECT_EQ(left, c.left ? int16_t(FULL_LEVEL) : 0) << int(c.rl);
    EXPECT_EQ(right, c.right ? int16_t(FULL_LEVEL) : 0) << int(c.rl);
  }
}

// Eight channels of four in-phase carriers: the sum is held at 16 bits.
TEST(Ym2151Output, ChannelsAddAndTheSumLimitsAt16Bits) {
  Ym2151Rig one, all;
  one.channel(0, 7);
  one.keyOn(0, 0x78);
  for (uint32_t ch = 0; ch < 8; ++ch) {
    all.channel(ch, 7);
    all.keyOn(ch, 0x78);
  }
  const std::vector<double> single = one.left(2000), sum = all.left(2000);
  for (size_t i = 0; i < single.size(); ++i) {
    ASSERT_EQ(sum[i], std::clamp(8 * single[i], -32768.0, 32767.0)) << i;
  }
  EXPECT_EQ(peak(sum, 0, 2000), 32768);
}

// The YM3012's 10-bit mantissa: values within +-512 pass exactly, each
// doubling above loses one more low bit (rounded towards minus infinity).
TEST(Ym2151Output, FloatingPointDacKeepsTenSignificantBits) {
  Ym2151Rig exact, dac;
  dac.chip.floatingPointDac = 1;
  for (Ym2151Rig* rig : {&exact, &dac}) {
    rig->channel(0, 7);
    rig->write(0xA0, 16);  // decay through every range of the exponent
    rig->write(0xE0, 0xFF);
    rig->keyOn(0, KEY_M1);
  }
  const std::vector<double> e = exact.left(20000), d = dac.left(20000);
  int lossy = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    const int32_t v = int32_t(e[i]);
    int shift = 0;
    while ((v >> shift) < -512 || (v >> shift) > 511) ++shift;
    ASSERT_EQ(int32_t(d[i]), (v >> shift) * (1 << shift)) << i << ": " << v;
    lossy += int32_t(d[i]) != v;
  }
  EXPECT_GT(lossy, 1000);
}

TEST(Ym2151Output, ResetChipIsSilent) {
  Ym2151Rig rig;
  rig.chip.floatingPointDac = 1;
  const std::vector<int16_t> s = rig.stereo(5000);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
}

// A save state is a copy of the record: the copy goes on exactly as the
// original does.
TEST(Ym2151State, ACopyContinuesIdentically) {
  Ym2151Rig rig;
  rig.channel(0, 3, 0x4C);
  rig.channel(7, 5, 0x2A);
  rig.write(0x0F, 0x85);
  rig.write(0x18, 0xE0), rig.write(0x19, 0x7F), rig.write(0x19, 0xFF), rig.write(0x1B, 2);
  rig.write(0x38, 0x73), rig.write(0x3F, 0x52);
  rig.write(0x10, 0xF0), rig.write(0x14, 0x8D);
  rig.keyOn(0, 0x78), rig.keyOn(7, 0x78);
  rig.stereo(3333);
  Ym2151Rig copy;
  std::memcpy(&copy.chip, &rig.chip, sizeof rig.chip);
  EXPECT_EQ(copy.stereo(20000), rig.stereo(20000));
  EXPECT_EQ(ym2151ReadStatus(copy.chip), ym2151ReadStatus(rig.chip));
  EXPECT_EQ(ym2151SamplesUntilTimer(copy.chip), ym2151SamplesUntilTimer(rig.chip));
}

// A damaged state file: any bytes in the record run without reaching outside
// it (the sanitizer build checks), and a reset makes it a silent chip again.
TEST(Ym2151State, AnyBytesInTheRecordAreSafeToRun) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    Ym2151Rig rig;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&rig.chip);
    for (size_t i = 0; i < sizeof rig.chip; ++i) bytes[i] = round == 0 ? 0xFF : uint8_t(random());
    rig.stereo(500);
    ym2151ReadStatus(rig.chip, uint32_t(random()));
    ym2151SamplesUntilTimer(rig.chip);
    rig.write(uint32_t(random()) & 0xFF, uint32_t(random()) & 0xFF);
    rig.stereo(500);
    ym2151Reset(rig.chip);
    const std::vector<int16_t> s = rig.stereo(100);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(ym2151ReadStatus(rig.chip), 0);
  }
}

}  // namespace
