// The run loop, budgets, interrupts, STOP, halting, RESET and trace.
#include <cstring>
#include <vector>

#include "tests/cpu68k/cpu_test_machine.h"

namespace {

constexpr uint16_t NOP = 0x4E71;
constexpr uint16_t BRA_SELF = 0x60FE;

using RunLoop = CpuMachine;

TEST_F(RunLoop, ZeroBudgetRunsOneInstructionAndCreditsIt) {
  program(0x1000, {0x7005, NOP});  // MOVEQ #5,D0
  boot(0x1000);
  EXPECT_EQ(cpuRun(0), RUN_DONE);
  EXPECT_EQ(context().dataRegisters[0], 5u);
  EXPECT_EQ(pc(), 0x1002u);
  EXPECT_EQ(cpuCyclesRun(), 4u);
}

TEST_F(RunLoop, LongInstructionOvershootsTheBudget) {
  program(0x1000, {0x7201, 0x80C1, BRA_SELF});  // MOVEQ #1,D1; DIVU D1,D0
  boot(0x1000);
  EXPECT_EQ(cpuRun(10), RUN_DONE);
  EXPECT_EQ(pc(), 0x1004u);
  EXPECT_EQ(cpuTakeCyclesRun(), 4u + 133u);
  EXPECT_EQ(cpuCyclesRun(), 0u);
}

TEST_F(RunLoop, InterruptRequestResults) {
  struct Case {
    int32_t level, vector, result;
  } cases[] = {
      {0, -1, 2}, {8, -1, 2}, {1, 256, 2}, {1, -3, 2}, {2, -1, 0}, {2, 30, 1}, {7, -2, 0}, {5, 100, 0},
  };
  boot(0x1000);
  for (const Case& c : cases)
    EXPECT_EQ(cpuInterrupt(c.level, c.vector), c.result) << c.level << "," << c.vector;
  CpuContext c = context();
  EXPECT_EQ(c.interruptState[0], (1 << 2) | (1 << 7) | (1 << 5));
  EXPECT_EQ(c.interruptState[2], 26);  // the first request's vector stays
  EXPECT_EQ(c.interruptState[7], 24);
  EXPECT_EQ(c.interruptState[5], 100);
}

TEST_F(RunLoop, InterruptIsTakenBeforeTheFirstInstruction) {
  program(0x1000, {NOP});
  program(0x4000 + 27 * 0x10, {0x7007, BRA_SELF});  // MOVEQ #7,D0
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  ASSERT_EQ(cpuInterrupt(3, -1), 0);
  cpuRun(1);
  CpuContext c = context();
  EXPECT_EQ(c.pc, 0x4000u + 27 * 0x10 + 2);  // the handler's first instruction ran
  EXPECT_EQ(c.dataRegisters[0], 7u);
  EXPECT_EQ(c.sr & 0x0700, 0x0300);
  EXPECT_EQ(c.addressRegisters[7], kStackTop - 6);
  EXPECT_EQ(wordAt(kStackTop - 6), 0x2000);   // pushed SR
  EXPECT_EQ(longAt(kStackTop - 4), 0x1000u);  // pushed PC
  EXPECT_EQ(cpuCyclesRun(), 44u + 4u);
  EXPECT_EQ(c.interruptState[0], 0);
}

TEST_F(RunLoop, InterruptIsTakenOnceForTwoRequests) {
  program(0x1000, {BRA_SELF});
  program(0x4000 + 26 * 0x10, {0x5281, BRA_SELF});  // ADDQ.L #1,D1
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  EXPECT_EQ(cpuInterrupt(2, -1), 0);
  EXPECT_EQ(cpuInterrupt(2, -1), 1);
  cpuRun(200);
  EXPECT_EQ(context().dataRegisters[1], 1u);
}

TEST_F(RunLoop, HigherLevelNestsInsideALowerLevelHandler) {
  program(0x1000, {BRA_SELF});
  program(0x4000 + 26 * 0x10, {0x5281, BRA_SELF});  // level 2: ADDQ.L #1,D1
  program(0x4000 + 29 * 0x10, {0x5282, BRA_SELF});  // level 5: ADDQ.L #1,D2
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  cpuInterrupt(2, -1);
  cpuRun(100);
  EXPECT_EQ(context().sr & 0x0700, 0x0200);
  cpuInterrupt(1, -1);  // below the mask: stays pending
  cpuInterrupt(5, -1);
  cpuRun(100);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[1], 1u);
  EXPECT_EQ(c.dataRegisters[2], 1u);
  EXPECT_EQ(c.sr & 0x0700, 0x0500);
  EXPECT_EQ(c.interruptState[0], 1 << 1);
  EXPECT_EQ(wordAt(kStackTop - 12), 0x2200);  // SR pushed by the nested entry
}

TEST_F(RunLoop, MaskSevenHoldsLevelSixButNotLevelSeven) {
  program(0x1000, {BRA_SELF});
  boot(0x1000);  // mask 7 after reset
  cpuInterrupt(6, -1);
  cpuRun(100);
  cpuRun(100);
  EXPECT_EQ(context().interruptState[0], 1 << 6);
  EXPECT_EQ(pc(), 0x1000u);
  cpuInterrupt(7, -1);
  cpuRun(100);
  CpuContext c = context();
  EXPECT_EQ(c.pc, 0x4000u + 31 * 0x10);
  EXPECT_EQ(c.interruptState[0], 1 << 6);
}

TEST_F(RunLoop, LoweringTheMaskAdmitsAPendingInterruptBeforeTheNextInstruction) {
  program(0x1000, {0x46FC, 0x2000, 0x7001, BRA_SELF});  // MOVE #$2000,SR; MOVEQ #1,D0
  program(0x4000 + 26 * 0x10, {0x7202, BRA_SELF});      // MOVEQ #2,D1
  boot(0x1000);
  cpuInterrupt(2, -1);
  cpuRun(1000);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[1], 2u);
  EXPECT_EQ(c.dataRegisters[0], 0u);  // MOVEQ #1,D0 was not reached
  EXPECT_EQ(longAt(kStackTop - 4), 0x1004u);
}

TEST_F(RunLoop, OriThenAndiToSrTakesTheInterruptAfterTheAndi) {
  program(0x1000, {0x007C, 0x0700, 0x027C, 0xF8FF, 0x7001, BRA_SELF});
  boot(0x1000);  // mask 7
  cpuInterrupt(4, -1);
  cpuRun(1000);
  EXPECT_EQ(longAt(kStackTop - 4), 0x1008u);
  EXPECT_EQ(context().dataRegisters[0], 0u);
}

TEST_F(RunLoop, StopEndsTheRunAndWaitsForAnInterrupt) {
  program(0x1000, {0x4E72, 0x2000, 0x7001, BRA_SELF});  // STOP #$2000; MOVEQ #1,D0
  program(0x4000 + 26 * 0x10, {0x4E73});                // RTE
  boot(0x1000);
  EXPECT_EQ(cpuRun(500), RUN_DONE);
  EXPECT_EQ(cpuTakeCyclesRun(), 500u);
  EXPECT_EQ(pc(), 0x1004u);
  EXPECT_EQ(cpuRun(300), RUN_DONE);
  EXPECT_EQ(cpuTakeCyclesRun(), 300u);
  EXPECT_EQ(cpuInterrupt(2, -1), 0);
  EXPECT_EQ(context().interruptState[0] & 1, 0);
  cpuRun(100);
  EXPECT_EQ(context().dataRegisters[0], 1u);  // resumed after STOP via the handler's RTE
}

TEST_F(RunLoop, OddResetVectorHaltsUntilAnInterrupt) {
  setLong(0, kStackTop);
  setLong(4, 0x1001);
  EXPECT_EQ(cpuReset(), -1);
  EXPECT_EQ(cpuRun(100), RUN_HALTED);
  EXPECT_EQ(cpuCyclesRun(), 0u);
  EXPECT_EQ(cpuInterrupt(7, -1), 0);
  EXPECT_EQ(cpuRun(100), RUN_DONE);
  EXPECT_EQ(pc(), 0x4000u + 31 * 0x10);
  EXPECT_EQ(longAt(kStackTop - 4), 0x1001u);
}

TEST_F(RunLoop, ResetRefusals) {
  CpuContext c = context();
  c.supervisorFetchRegions = nullptr;
  cpuSetContext(&c);
  EXPECT_EQ(cpuReset(), 1);
  c.supervisorFetchRegions = fetch + 1;  // RAM only: address 0 is not covered
  cpuSetContext(&c);
  EXPECT_EQ(cpuReset(), 1);
  EXPECT_EQ(cpuRun(10), RUN_HALTED);
}

int resetCallbacks = 0;
void countReset() {
  ++resetCallbacks;
  EXPECT_EQ(cpuCurrentPc(), 0x1002u);
}

TEST_F(RunLoop, ResetInstructionWithAndWithoutCallback) {
  program(0x1000, {0x4E70, 0x7001, BRA_SELF});  // RESET; MOVEQ #1,D0
  boot(0x1000);
  EXPECT_EQ(cpuRun(1000), 0x1000u);
  EXPECT_EQ(pc(), 0x1000u);
  EXPECT_EQ(cpuRun(1000), 0x1000u);
  resetCallbacks = 0;
  changeContext([](CpuContext& c) { c.resetCallback = countReset; });
  int32_t cycles = 0;
  EXPECT_EQ(cpuStep(&cycles), RUN_DONE);
  EXPECT_EQ(resetCallbacks, 1);
  EXPECT_EQ(cycles, 132);
  EXPECT_EQ(pc(), 0x1002u);
}

TEST_F(RunLoop, TraceFollowsEveryInstruction) {
  program(0x1000, {0x7001, 0x7202, BRA_SELF});   // MOVEQ #1,D0; MOVEQ #2,D1
  program(0x4000 + 9 * 0x10, {0x5283, 0x4E73});  // ADDQ.L #1,D3; RTE
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0xA000; });
  cpuRun(4 + 34 + 8 + 20 + 4 + 34 + 8);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[0], 1u);
  EXPECT_EQ(c.dataRegisters[1], 2u);
  EXPECT_EQ(c.dataRegisters[3], 2u);         // the handler ran twice, untraced
  EXPECT_EQ(wordAt(kStackTop - 6), 0xA000);  // pushed SR keeps T
}

TEST_F(RunLoop, EndSliceFromAHandlerEndsTheRunAfterTheInstruction) {
  program(0x1000, {0x33C0, 0x0080, 0x0000, 0x7001, BRA_SELF});  // MOVE.W D0,$800000; MOVEQ #1,D0
  boot(0x1000);
  handlerLog.endSlice = true;
  EXPECT_EQ(cpuRun(1000), RUN_DONE);
  EXPECT_EQ(pc(), 0x1006u);
  EXPECT_EQ(cpuCyclesRun(), 16u);
}

// Whatever a handler called before, cpuEndSlice ends the run after the
// instruction; the credit counts from the run's start or from the last take.
// (With the budget alone moved out, "ETIE" let the run go on for as many
// cycles as it had used before the first end.)
TEST_F(RunLoop, EndSliceHoldsAfterAnyEarlierCallbackOperations) {
  for (const char* calls : {"E", "EIE", "TE", "ETE", "ETIE", "ETITIE", "TIETIE"}) {
    SetUp();
    // MOVEQ #1,D1; DIVU D1,D2 (137 cycles so far); MOVE.W D0,$800000; MOVEQ #1,D0
    program(0x1000, {0x7201, 0x84C1, 0x33C0, 0x0080, 0x0000, 0x7001, BRA_SELF});
    boot(0x1000);  // mask 7 holds the level-1 requests
    handlerLog.writeCalls = calls;
    EXPECT_EQ(cpuRun(1000), RUN_DONE) << calls;
    EXPECT_EQ(pc(), 0x100Au) << calls;
    EXPECT_EQ(context().dataRegisters[0], 0u) << calls;
    EXPECT_EQ(cpuCyclesRun(), std::strchr(calls, 'T') ? 16u : 137u + 16u) << calls;
  }
}

TEST_F(RunLoop, InterruptFromAHandlerIsTakenRightAfterTheInstruction) {
  program(0x1000, {0x33C0, 0x0080, 0x0000, 0x7001, BRA_SELF});
  program(0x4000 + 28 * 0x10, {0x7403, BRA_SELF});  // MOVEQ #3,D2
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  handlerLog.raiseInterrupt = true;
  cpuRun(16 + 44 + 4);
  CpuContext c = context();
  EXPECT_EQ(handlerLog.interruptResult, 0);
  EXPECT_EQ(c.dataRegisters[2], 3u);
  EXPECT_EQ(c.dataRegisters[0], 0u);
  EXPECT_EQ(longAt(kStackTop - 4), 0x1006u);
  EXPECT_EQ(cpuCyclesRun(), 16u + 44u + 4u);
}

TEST_F(RunLoop, HandlerSeesTheCurrentPcAndCycles) {
  // MOVEQ #0,D0 (4); MOVE.W D0,$800010 (16): the handler runs before the
  // MOVE is charged, with the PC past its extension words.
  program(0x1000, {0x7000, 0x33C0, 0x0080, 0x0010, BRA_SELF});
  boot(0x1000);
  cpuRun(30);
  EXPECT_EQ(handlerLog.writes, 1);
  EXPECT_EQ(handlerLog.lastAddress, 0x800010u);
  EXPECT_EQ(handlerLog.pcSeen, 0x1008u);
  EXPECT_EQ(handlerLog.cyclesSeen, 4u);
}

// Every kind of access that can reach a handler shows it the PC past the
// opcode and the extension words read so far (a push after a jump: the new
// PC). A0 and A1 point into the handler region, and so does A7 where the
// case says so.
TEST_F(RunLoop, HandlerSeesThePcPastTheWordsReadSoFar) {
  struct Case {
    const char* what;
    std::vector<uint16_t> code;
    bool stackInHandler;
    uint32_t pcSeen;
  } cases[] = {
      {"MOVE.W D0,abs.L", {0x33C0, 0x0080, 0x0010}, false, 0x1006},
      {"MOVE.W abs.L,D0", {0x3039, 0x0080, 0x0010}, false, 0x1006},
      {"ADD.W D0,(A0)", {0xD150}, false, 0x1002},
      {"MOVEM.L D0-D1,(A0)", {0x48D0, 0x0003}, false, 0x1004},
      {"MOVEM.L (A0),D0-D1", {0x4CD0, 0x0003}, false, 0x1004},
      {"MOVEP.W D0,2(A0)", {0x0188, 0x0002}, false, 0x1004},
      {"CMPM.W (A0)+,(A1)+", {0xB348}, false, 0x1002},
      {"ADDX.W -(A0),-(A1)", {0xD348}, false, 0x1002},
      {"TAS (A0)", {0x4AD0}, false, 0x1002},
      {"MOVE (A0),SR", {0x46D0}, false, 0x1002},
      {"BSR.S", {0x6102}, true, 0x1002},
      {"LINK A0,#-16", {0x4E50, 0xFFF0}, true, 0x1004},
      {"RTS", {0x4E75}, true, 0x1002},
      {"JSR $2000", {0x4EB9, 0x0000, 0x2000}, true, 0x2000},
      {"TRAP #0", {0x4E40}, true, 0x1002},
      {"DIVU #0,D0", {0x80FC, 0x0000}, true, 0x1004},
      {"ILLEGAL", {0x4AFC}, true, 0x1002},
  };
  for (const Case& c : cases) {
    SetUp();
    uint32_t a = 0x1000;
    for (uint16_t w : c.code) {
      setWord(a, w);
      a += 2;
    }
    boot(0x1000, c.stackInHandler ? kHandlerBase + 0x80 : kStackTop);
    changeContext([](CpuContext& k) {
      k.addressRegisters[0] = kHandlerBase + 0x10;
      k.addressRegisters[1] = kHandlerBase + 0x20;
    });
    cpuStep(nullptr);
    EXPECT_GT(handlerLog.reads + handlerLog.writes, 0) << c.what;
    EXPECT_EQ(handlerLog.pcSeen, c.pcSeen) << c.what;
  }
}

TEST_F(RunLoop, TakeCyclesRunInsideARunCountsOnlyLaterCycles) {
  program(0x1000, {BRA_SELF});
  boot(0x1000);
  cpuRun(100);
  EXPECT_EQ(cpuCyclesRunControl(0), 100u);
  EXPECT_EQ(cpuCyclesRunControl(1), 100u);
  EXPECT_EQ(cpuCyclesRun(), 0u);
}

TEST_F(RunLoop, ServiceInterruptsOutsideARun) {
  program(0x1000, {BRA_SELF});
  boot(0x1000);
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  cpuInterrupt(5, 40);  // an explicit vector
  cpuServiceInterrupts();
  CpuContext c = context();
  EXPECT_EQ(c.pc, 0x4000u + 40 * 0x10);
  EXPECT_EQ(c.sr & 0x0700, 0x0500);
  EXPECT_EQ(c.cyclesRun, 44u);
}

}  // namespace
