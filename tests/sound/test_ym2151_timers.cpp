// Timers A and B, their flags and the IRQ output, the scheduler's count of
// samples to the next overflow, CSM, and the busy flag.
#include <gtest/gtest.h>

#include "tests/sound/ym2151_fixture.h"

namespace {

constexpr uint8_t LOAD_A = 0x01, LOAD_B = 0x02, IRQ_A = 0x04, IRQ_B = 0x08, RESET_A = 0x10, RESET_B = 0x20;
constexpr uint8_t CSM = 0x80;

void setTimerA(Ym2151Rig& rig, uint32_t na) {
  rig.write(0x10, na >> 2);
  rig.write(0x11, na & 3);
}

// Generates one sample at a time until a status flag in `flags` is set;
// returns the samples generated (0 if none within `limit`).
uint32_t samplesUntilFlag(Ym2151Rig& rig, uint8_t flags, uint32_t limit = 70000) {
  for (uint32_t n = 1; n <= limit; ++n) {
    rig.stereo(1);
    if (ym2151ReadStatus(rig.chip) & flags) return n;
  }
  return 0;
}

TEST(Ym2151Timers, TimerAPeriodIs1024MinusNaSamples) {
  for (uint32_t na : {0u, 1u, 300u, 512u, 1000u, 1023u}) {
    Ym2151Rig rig;
    setTimerA(rig, na);
    rig.write(0x14, IRQ_A | LOAD_A);
    EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A), 1024 - na) << "NA " << na;
    rig.write(0x14, RESET_A | IRQ_A | LOAD_A);
    EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A), 1024 - na) << "NA " << na << ", reloaded";
  }
}

TEST(Ym2151Timers, TimerBPeriodIs16Times256MinusNbSamples) {
  for (uint32_t nb : {0u, 100u, 200u, 255u}) {
    Ym2151Rig rig;
    rig.write(0x12, nb);
    rig.write(0x14, IRQ_B | LOAD_B);
    const uint32_t first = samplesUntilFlag(rig, YM2151_STATUS_TIMER_B);
    // The 16-sample prescaler runs freely, so the first period may be short.
    EXPECT_GT(first, 16 * (255 - nb)) << "NB " << nb;
    EXPECT_LE(first, 16 * (256 - nb)) << "NB " << nb;
    rig.write(0x14, RESET_B | IRQ_B | LOAD_B);
    EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_B), 16 * (256 - nb)) << "NB " << nb;
  }
}

TEST(Ym2151Timers, FlagsNeedTheirIrqEnableAndHoldTheIrqUntilReset) {
  Ym2151Rig rig;
  setTimerA(rig, 1000);  // 24 samples
  rig.write(0x12, 254);  // at most 32 samples
  rig.write(0x14, LOAD_A | LOAD_B);
  rig.stereo(200);
  EXPECT_EQ(ym2151ReadStatus(rig.chip), 0) << "overflows without IRQ enable set no flag";
  EXPECT_FALSE(ym2151Irq(rig.chip));

  rig.write(0x14, IRQ_A | LOAD_A | LOAD_B);  // no restart: A is 200 samples into its run
  EXPECT_EQ(samplesUntilFlag(rig, 0x03), 24u - 200 % 24);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & 0x03, YM2151_STATUS_TIMER_A);
  EXPECT_TRUE(ym2151Irq(rig.chip));
  rig.stereo(500);  // further overflows: still one IRQ level, held
  EXPECT_TRUE(ym2151Irq(rig.chip));
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & 0x03, YM2151_STATUS_TIMER_A);

  rig.write(0x14, IRQ_B | LOAD_A | LOAD_B);  // enable B, keep A's flag
  rig.stereo(40);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & 0x03, 0x03);
  rig.write(0x14, RESET_A | LOAD_A | LOAD_B);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & 0x03, YM2151_STATUS_TIMER_B) << "F-RESET A leaves B";
  EXPECT_TRUE(ym2151Irq(rig.chip));
  rig.write(0x14, RESET_B | LOAD_A | LOAD_B);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & 0x03, 0);
  EXPECT_FALSE(ym2151Irq(rig.chip));
  rig.stereo(200);
  EXPECT_FALSE(ym2151Irq(rig.chip)) << "IRQ enables off again";
}

TEST(Ym2151Timers, LoadStartsOnlyFromStoppedAndZeroStops) {
  Ym2151Rig rig;
  setTimerA(rig, 924);  // 100 samples
  rig.write(0x14, IRQ_A | LOAD_A);
  rig.stereo(60);
  rig.write(0x14, IRQ_A | LOAD_A);  // already running: no restart
  setTimerA(rig, 0);                // the new period counts from the next reload
  EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A), 40u);
  rig.write(0x14, RESET_A | IRQ_A | LOAD_A);
  EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A), 1024u);

  rig.write(0x14, RESET_A | IRQ_A);  // stopped
  EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A, 5000), 0u);
  EXPECT_EQ(ym2151SamplesUntilTimer(rig.chip), UINT32_MAX);
  rig.stereo(300);
  rig.write(0x14, IRQ_A | LOAD_A);  // restarted from the full period
  EXPECT_EQ(samplesUntilFlag(rig, YM2151_STATUS_TIMER_A), 1024u);
}

// The scheduler steps the Z80 up to the next overflow: one sample short of
// the count no flag is set; at the count it is.
TEST(Ym2151Timers, SamplesUntilTimerIsExact) {
  struct Case {
    uint32_t na, nb;
    uint8_t control;
    uint32_t skip;  // samples run before asking
  } cases[] = {
      {0, 0, IRQ_A | LOAD_A, 0},
      {1000, 0, IRQ_A | LOAD_A, 7},
      {0, 250, IRQ_B | LOAD_B, 5},
      {0, 0, IRQ_B | LOAD_B, 1000},
      {600, 240, IRQ_A | IRQ_B | LOAD_A | LOAD_B, 33},
      {1020, 200, IRQ_A | IRQ_B | LOAD_A | LOAD_B, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "NA " << c.na << " NB " << c.nb << " control " << int(c.control));
    Ym2151Rig rig;
    setTimerA(rig, c.na);
    rig.write(0x12, c.nb);
    rig.write(0x14, c.control);
    rig.stereo(c.skip);
    rig.write(0x14, RESET_A | RESET_B | c.control);
    for (int overflow = 0; overflow < 3; ++overflow) {
      const uint32_t n = ym2151SamplesUntilTimer(rig.chip);
      ASSERT_GT(n, 0u);
      rig.stereo(n - 1);
      EXPECT_EQ(ym2151ReadStatus(rig.chip) & 3, 0);
      rig.stereo(1);
      EXPECT_NE(ym2151ReadStatus(rig.chip) & 3, 0);
      rig.write(0x14, RESET_A | RESET_B | c.control);
    }
  }
}

// CSM: each timer A overflow keys every operator on for one sample; with
// instant attack the note sounds, then releases.
TEST(Ym2151Timers, CsmKeysAllOperatorsOnAtTimerAOverflow) {
  Ym2151Rig rig;
  rig.channel(0, 7, 0x4A);
  rig.channel(6, 7, 0x6A);
  setTimerA(rig, 0);
  rig.write(0x14, LOAD_A);
  rig.stereo(1100);
  const std::vector<double> without = rig.left(2048);
  EXPECT_EQ(peak(without, 0, without.size()), 0) << "no CSM, no key-on";

  rig.write(0x14, CSM | LOAD_A);
  const uint32_t overflow = ym2151SamplesUntilTimer(rig.chip);
  const std::vector<double> s = rig.left(overflow + 1000);
  EXPECT_EQ(peak(s, 0, overflow - 1), 0);
  const std::vector<double> keyed(s.begin() + overflow, s.begin() + overflow + 64);
  EXPECT_GT(peak(keyed, 0, 64), 2 * FULL_LEVEL) << "both channels' four carriers";
  EXPECT_EQ(peak(s, overflow + 600, overflow + 1000), 0) << "released after the one-sample key-on";

  // An operator held by the key-on register is not released by CSM's key-off.
  rig.keyOn(0, KEY_M1);
  rig.stereo(2100);
  rig.write(0x14, LOAD_A);
  rig.stereo(1000);
  EXPECT_NEAR(toneAmplitude(rig.left(4096), 440), FULL_LEVEL, 40);
}

TEST(Ym2151Timers, BusyFollowsEachDataWriteFor64Clocks) {
  Ym2151Rig rig;
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & YM2151_STATUS_BUSY, 0);
  ym2151WriteAddress(rig.chip, 0x20);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & YM2151_STATUS_BUSY, 0) << "address writes are not busy";
  ym2151WriteData(rig.chip, 0xC7);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & YM2151_STATUS_BUSY, YM2151_STATUS_BUSY);
  rig.stereo(1);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & YM2151_STATUS_BUSY, 0);

  // Placed to the clock when the caller says how far it is past the last sample.
  ym2151WriteData(rig.chip, 0xC7, 10);
  EXPECT_EQ(ym2151ReadStatus(rig.chip, 73) & YM2151_STATUS_BUSY, YM2151_STATUS_BUSY);
  EXPECT_EQ(ym2151ReadStatus(rig.chip, 74) & YM2151_STATUS_BUSY, 0);
  rig.stereo(1);
  EXPECT_EQ(ym2151ReadStatus(rig.chip, 9) & YM2151_STATUS_BUSY, YM2151_STATUS_BUSY);
  EXPECT_EQ(ym2151ReadStatus(rig.chip, 10) & YM2151_STATUS_BUSY, 0);
  rig.stereo(1);
  EXPECT_EQ(ym2151ReadStatus(rig.chip) & YM2151_STATUS_BUSY, 0);

  // A sound program's wait loop: write far ahead of the chip, then poll.
  ym2151WriteData(rig.chip, 0, 5000);
  EXPECT_NE(ym2151ReadStatus(rig.chip, 5063) & YM2151_STATUS_BUSY, 0);
  EXPECT_EQ(ym2151ReadStatus(rig.chip, 5064) & YM2151_STATUS_BUSY, 0);
}

}  // namespace
