// The board's scheduler: latch writes at their time in the slice, the INT
// line following the YM2151's timer flags, the busy flag inside a stretch,
// exact sample counts, and a copied state that continues identically.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sound/sound_board_fixture.h"

using namespace board_fixture;

namespace {

uint32_t zeroCrossings(const std::vector<int16_t>& samples, size_t first, size_t count) {
  uint32_t crossings = 0;
  for (size_t i = first + 1; i < first + count && i < samples.size(); ++i)
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  return crossings;
}

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

}  // namespace

// The 68000 writes four times in one slice, far enough apart for the Z80's
// polling loop to see each; the Z80 must see them in order, as it would on
// the board, not only the last value of the slice.
TEST(SoundBoardTiming, LatchWritesReachTheZ80AtTheirTimeInTheSlice) {
  std::vector<uint8_t> code = z80Program("latch_log");
  REQUIRE_Z80_PROGRAM(code);
  TestBoard t(code, 0x8000, toneSampleRom());
  t.run(1);
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, 0x01, 1000);  // plays phrase 1
  soundBoardWriteLatch(*t.board, SOUND_FADE_LATCH, 0x40, 20000);
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, 0x21, 40000);
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, 0x22, 60000);
  soundBoardRunSlice(*t.board, SLICE_CYCLES);
  soundBoardClearSamples(*t.board);
  ASSERT_EQ(t.ram(0xD000), 4);
  const uint8_t expected[] = {0, 0x01, 1, 0x40, 0, 0x21, 0, 0x22};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.ram(uint16_t(0xD100 + i)), expected[i]) << i;
  // Voice 0 plays the tone; the mix carries it at its pitch.
  EXPECT_EQ(busRead(*t.board, 0xF002), 0xF1);
  std::vector<int16_t> out = t.run(6);  // 0.1 s
  EXPECT_GT(rms(out), 1000);
  uint32_t crossings = zeroCrossings(out, 0, 5593);
  EXPECT_NEAR(crossings, 200, 4);
}

// The OKI plays at 1 MHz / 132 from reset and at / 165 once pin 7 is low:
// the 1 kHz tone of phrase 1 comes out at 1000 and 800 Hz.
TEST(SoundBoardTiming, OkiRateFollowsPin7) {
  for (uint8_t pin7 : {1, 0}) {
    TestBoard t(std::vector<uint8_t>(0x8000, 0x76), 0x8000, toneSampleRom());  // the Z80 halts
    busWrite(*t.board, 0xF006, pin7);
    busWrite(*t.board, 0xF002, 0x81);
    busWrite(*t.board, 0xF002, 0x10);
    std::vector<int16_t> out = t.run(6);
    EXPECT_NEAR(zeroCrossings(out, 0, 5593), pin7 ? 200 : 160, 4) << int(pin7);
  }
}

TEST(SoundBoardTiming, LatchWriteAfterTheSliceCountsAtItsEnd) {
  std::vector<uint8_t> code = z80Program("latch_log");
  REQUIRE_Z80_PROGRAM(code);
  TestBoard t(code, 0x8000);
  t.run(1);
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, 0x90, 5 * SLICE_CYCLES);
  soundBoardRunSlice(*t.board, SLICE_CYCLES);
  EXPECT_EQ(busRead(*t.board, 0xF008), 0x90);
  t.run(1);
  EXPECT_EQ(t.ram(0xD000), 1);
  EXPECT_EQ(t.ram(0xD101), 0x90);
}

// Timer A every 100 samples; the handler counts and (mode 0) clears the flag.
TEST(SoundBoardTiming, IntFollowsTheTimerFlags) {
  std::vector<uint8_t> code = z80Program("timer_irq");
  REQUIRE_Z80_PROGRAM(code);
  const int frames = 10;
  auto countFor = [&](uint8_t mode, uint8_t* status) {
    TestBoard t(code, 0x8000);
    soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, mode, 0);
    t.run(frames);
    if (status) *status = t.ram(0xD003);
    return std::pair<uint32_t, uint64_t>(t.ramWord(0xD000), t.state().sliceEnd);
  };
  uint8_t status = 0;
  auto [cleared, end] = countFor(0, &status);
  // The timer starts within the program's first 400 T-states.
  const uint32_t period = 100 * 64;
  EXPECT_GE(cleared, (end - 400) / period);
  EXPECT_LE(cleared, end / period);
  EXPECT_EQ(status & 3, 1);  // the handler found flag A set
  // A flag left set holds INT: the handler runs again right after each RETI.
  auto [held, heldEnd] = countFor(1, nullptr);
  EXPECT_GT(held, 20 * cleared);
  // Without its IRQ enable the timer sets no flag and never interrupts.
  auto [silent, silentEnd] = countFor(2, nullptr);
  EXPECT_EQ(silent, 0u);
  (void)heldEnd;
  (void)silentEnd;
}

TEST(SoundBoardTiming, IntDropsWhenTheProgramClearsTheFlag) {
  std::vector<uint8_t> code = z80Program("timer_irq");
  REQUIRE_Z80_PROGRAM(code);
  TestBoard t(code, 0x8000);
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, 0, 0);
  t.run(3);
  EXPECT_TRUE(t.state().z80.halted);
  // Between interrupts the flag is clear and INT is released.
  EXPECT_EQ(t.state().ym2151.timerFlags & 1, 0);
  EXPECT_EQ(t.state().z80.intLine, 0);
}

// Each data write sets busy for 64 clocks from the write itself, wherever it
// falls in the chip's sample: the program sees it set twice, then clear.
TEST(SoundBoardTiming, BusyFlagLastsSixtyFourClocksFromEachWrite) {
  std::vector<uint8_t> code = z80Program("busy_poll");
  REQUIRE_Z80_PROGRAM(code);
  TestBoard t(code, 0x8000);
  t.run(1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.ram(uint16_t(0xD000 + i)), 3) << "write " << i;
}

TEST(SoundBoardTiming, EverySliceMakesItsShareOfSamples) {
  TestBoard t({}, 0x8000);
  uint64_t total = 0;
  for (int slice = 0; slice < 2 * 600; ++slice) {
    soundBoardRunSlice(*t.board, SLICE_CYCLES);
    uint32_t made = soundBoardSamples(*t.board).count;
    soundBoardClearSamples(*t.board);
    ASSERT_TRUE(made == 468 || made == 469) << made;
    total += made;
  }
  // 600 frames are 10.06 s: 600 x 25 / 1491 x 3,579,545 / 64 samples.
  EXPECT_EQ(t.state().sliceEnd, 3579545ull * 600 * 25 / 1491);
  EXPECT_EQ(total, t.state().sliceEnd / 64);
}

TEST(SoundBoardTiming, AnHourOfSlicesIsExactlyAnHour) {
  const uint32_t slicesPerHour = 2 * 1491 * 3600 / 25;  // 59.64 frames a second
  uint32_t remainder = 0;
  uint64_t tStates = 0;
  for (uint32_t i = 0; i < slicesPerHour; ++i) {
    uint32_t length = soundSliceLength(remainder);
    ASSERT_TRUE(length == 30009 || length == 30010) << length;
    tStates += length;
  }
  EXPECT_EQ(tStates, 3579545ull * 3600);
  EXPECT_EQ(remainder, 0u);
}

TEST(SoundBoardTiming, ResetRestartsTheCodeAndKeepsTheClock) {
  std::vector<uint8_t> code = z80Program("timer_irq");
  REQUIRE_Z80_PROGRAM(code);
  TestBoard t(code, 0x8000);
  t.run(2);
  busWrite(*t.board, 0xD7F0, 0x5A);
  soundBoardWriteLatch(*t.board, SOUND_FADE_LATCH, 0x33, 0);
  t.run(1);
  const uint64_t before = t.state().sliceEnd;
  soundBoardReset(*t.board);
  EXPECT_EQ(t.state().z80.pc, 0);
  EXPECT_EQ(t.state().ym2151.registers[0x14], 0);
  EXPECT_EQ(t.ram(0xD7F0), 0x5A);
  EXPECT_EQ(busRead(*t.board, 0xF00A), 0x33);
  std::vector<int16_t> out = t.run(1);
  const uint64_t frame = t.state().sliceEnd - before;  // 60,019.2 T-states on average
  EXPECT_TRUE(frame == 60019 || frame == 60020) << frame;
  EXPECT_EQ(out.size(), t.state().sliceEnd / 64 - before / 64);
}

// A copy of the state, taken between slices as a save state is, continues
// exactly as the board it came from.
TEST(SoundBoardTiming, CopiedStateContinuesIdentically) {
  std::vector<uint8_t> code = z80Program("player");
  REQUIRE_Z80_PROGRAM(code);
  std::vector<uint8_t> program = code;
  program.resize(0x18000);
  for (size_t i = 0x8000; i < program.size(); ++i) program[i] = uint8_t(0x20 + ((i * 5 + (i >> 14)) % 0x50));
  std::vector<uint8_t> samples = toneSampleRom();
  TestBoard a(program, program.size(), samples);
  auto feed = [](TestBoard& t, int frame) {
    soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, uint8_t(frame / 8), uint32_t(frame * 997 % 60000));
    soundBoardWriteLatch(*t.board, SOUND_FADE_LATCH, uint8_t(frame % 5), 63000);
  };
  for (int frame = 0; frame < 37; ++frame) {
    feed(a, frame);
    a.run(1);
  }
  TestBoard b(program, program.size(), samples);
  soundBoardSetState(*b.board, a.state());
  std::vector<int16_t> fromA, fromB;
  for (int frame = 37; frame < 100; ++frame) {
    feed(a, frame);
    feed(b, frame);
    std::vector<int16_t> sa = a.run(1), sb = b.run(1);
    fromA.insert(fromA.end(), sa.begin(), sa.end());
    fromB.insert(fromB.end(), sb.begin(), sb.end());
  }
  EXPECT_GT(rms(fromA), 500);  // the program plays
  EXPECT_NE(a.ram(0xD000), 0);
  ASSERT_EQ(fromA.size(), fromB.size());
  EXPECT_TRUE(fromA == fromB);
  EXPECT_EQ(std::memcmp(a.state().ram, b.state().ram, SOUND_RAM_SIZE), 0);
  EXPECT_EQ(std::memcmp(&a.state().z80, &b.state().z80, sizeof(Z80State)), 0);
  EXPECT_EQ(std::memcmp(&a.state().ym2151, &b.state().ym2151, sizeof(Ym2151)), 0);
  EXPECT_EQ(a.state().bank, b.state().bank);
  EXPECT_EQ(a.state().okiPhase, b.state().okiPhase);
}
