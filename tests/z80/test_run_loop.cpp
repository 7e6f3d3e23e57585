// The run loop: budgets, overshoot, slices, HALT.
#include <cstring>

#include "tests/z80/z80_test_machine.h"

namespace {

constexpr uint8_t NOP = 0x00, HALT = 0x76, JR_SELF[] = {0x18, 0xFE};

using Z80RunLoop = Z80Machine;

TEST_F(Z80RunLoop, RunsWholeInstructionsAndReturnsTheOvershoot) {
  code(0, {NOP, NOP, 0xCD, 0x00, 0x10});  // NOP; NOP; CALL 1000h
  code(0x1000, {JR_SELF[0], JR_SELF[1]});
  EXPECT_EQ(run(5), 8);  // two NOPs: 3 T-states over
  EXPECT_EQ(s.pc, 2);
  EXPECT_EQ(run(1), 17);  // the CALL is not split
  EXPECT_EQ(s.pc, 0x1000);
  EXPECT_EQ(s.tStates, 25u);
}

TEST_F(Z80RunLoop, ZeroOrNegativeBudgetRunsNothing) {
  code(0, {NOP});
  for (int32_t budget : {0, -1, -1000}) {
    Z80State before = s;
    EXPECT_EQ(run(budget), 0) << budget;
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << budget;
  }
}

// With the overshoot carried into the next budget, slices end at the same
// instruction boundaries as one long run.
TEST_F(Z80RunLoop, SlicesWithCarriedOvershootMatchOneLongRun) {
  // A loop mixing short and long instructions: LD B,n / EX (SP),HL / DJNZ / JP.
  code(0, {0x06, 0x05, 0xE3, 0xDD, 0xE3, 0x10, 0xFB, 0xC3, 0x00, 0x00});
  Z80State start = s;
  int32_t overshoot = 0;
  int64_t total = 0;
  for (int i = 0; i < 1000; ++i) {
    int32_t budget = 64 - overshoot;
    int32_t t = run(budget);
    ASSERT_GE(t, budget);
    ASSERT_LT(t - budget, 23);
    overshoot = t - budget;
    total += t;
  }
  Z80State sliced = s;
  s = start;
  EXPECT_EQ(run(64000), total);
  EXPECT_EQ(std::memcmp(&sliced, &s, sizeof s), 0);
}

TEST_F(Z80RunLoop, HaltedCpuSpendsTheBudgetWithoutTouchingTheBus) {
  useHandlers(0, 0x100);
  code(0, {HALT});
  s.r = 0x85;
  EXPECT_EQ(run(4), 4);
  EXPECT_TRUE(s.halted);
  EXPECT_EQ(s.pc, 1);  // HALT leaves PC past itself
  log.clear();
  EXPECT_EQ(run(1000001), 1000004);  // whole 4-T-state HALT cycles
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(s.r, 0x80 | ((0x06 + 250001) & 0x7F));  // bit 7 stays
  EXPECT_EQ(s.tStates, 1000008u);
}

TEST_F(Z80RunLoop, LargestBudgetLeavesRoomForTheOvershoot) {
  code(0, {HALT});
  int32_t t = run(INT32_MAX);
  EXPECT_GE(t, INT32_MAX - 32);
  EXPECT_EQ(t % 4, 0);
  EXPECT_EQ(s.tStates, static_cast<uint64_t>(t));
}

TEST_F(Z80RunLoop, HaltCyclesCountLikeSteppedOnes) {
  code(0, {HALT});
  step();
  Z80State stepped = s;
  for (int i = 0; i < 300; ++i) EXPECT_EQ(z80Step(stepped, bus), 4);
  run(1197);
  EXPECT_EQ(s.r, stepped.r);
  EXPECT_EQ(s.tStates, stepped.tStates);
  EXPECT_EQ(s.pc, stepped.pc);
}

TEST_F(Z80RunLoop, ResetKeepsTheIntLineAndClearsTheRest) {
  s.pc = 0x1234, s.iff1 = s.iff2 = 1, s.im = 2, s.halted = 1, s.nmiPending = 1, s.i = 5, s.r = 9;
  s.intLine = 1, s.intData = 0x20, s.bc = 0x4321;
  z80Reset(s);
  EXPECT_EQ(s.pc, 0);
  EXPECT_EQ(s.sp, 0xFFFF);
  EXPECT_EQ((s.a << 8) | s.f, 0xFFFF);
  EXPECT_EQ(s.iff1 | s.iff2 | s.im | s.halted | s.nmiPending | s.i | s.r, 0);
  EXPECT_EQ(s.intLine, 1);
  EXPECT_EQ(s.intData, 0xFF);
  EXPECT_EQ(s.bc, 0x4321);
}

}  // namespace
