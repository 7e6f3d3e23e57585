// The debugger's hooks into the core: stops before an instruction, the
// instruction after-hook, watched accesses, exception entries, and the
// registers read from inside a run.
#include <string>
#include <vector>

#include "cpu68k/cpu68k_debug.h"
#include "tests/cpu68k/cpu_test_machine.h"

namespace {

constexpr uint16_t NOP = 0x4E71;
constexpr uint16_t BRA_SELF = 0x60FE;

struct Access {
  uint32_t address, size, value;
  bool write;
  uint32_t pc;
  bool operator==(const Access&) const = default;
};

struct HookLog {
  std::vector<uint32_t> executed;
  std::vector<Access> accesses;
  std::vector<uint32_t> vectors;
  uint32_t stopAt = 0xFFFFFFFFu;  // the instruction hook stops the run here
  uint32_t stopAfterWriteTo = 0xFFFFFFFFu;
  int stops = 0;
  CpuRegisters seen{};
};
HookLog hookLog;

bool stopHere(uint32_t pc) {
  if (pc != hookLog.stopAt) return false;
  ++hookLog.stops;
  return true;
}
void logExecuted(uint32_t pc) {
  hookLog.executed.push_back(pc);
  cpuReadRegisters(hookLog.seen);
}
void logAccess(uint32_t address, uint32_t size, uint32_t value, bool write) {
  hookLog.accesses.push_back({address, size, value, write, cpuInstructionPc()});
  if (write && address == hookLog.stopAfterWriteTo) cpuDebugStop();
}
void logVector(uint32_t vector) { hookLog.vectors.push_back(vector); }

const CpuDebugHooks kAllHooks{stopHere, logExecuted, logAccess, logVector, nullptr};

class DebugHooks : public CpuMachine {
 protected:
  void SetUp() override {
    CpuMachine::SetUp();
    hookLog = HookLog{};
    cpuSetDebugHooks(&kAllHooks);
  }
  void TearDown() override { cpuSetDebugHooks(nullptr); }
};

TEST_F(DebugHooks, StopBeforeAnInstructionLeavesItForTheNextRun) {
  program(0x1000, {0x7001, 0x7202, 0x7403, BRA_SELF});  // MOVEQ #1,D0; MOVEQ #2,D1; MOVEQ #3,D2
  boot(0x1000);
  hookLog.stopAt = 0x1004;
  EXPECT_EQ(cpuRun(1000), RUN_DONE);
  CpuContext c = context();
  EXPECT_EQ(c.pc, 0x1004u);
  EXPECT_EQ(c.dataRegisters[1], 2u);
  EXPECT_EQ(c.dataRegisters[2], 0u);
  EXPECT_EQ(cpuTakeCyclesRun(), 8u);  // two MOVEQs and nothing of the budget's rest
  hookLog.stopAt = 0xFFFFFFFFu;
  cpuRun(12);
  EXPECT_EQ(context().dataRegisters[2], 3u);
  EXPECT_EQ(hookLog.stops, 1);
}

// A run stopped and resumed with the rest of its budget ends where the
// unbroken run ends, with the same cycles.
TEST_F(DebugHooks, AStoppedRunResumedWithItsRestEndsLikeTheWholeRun) {
  program(0x1000, {0x5280, 0x5281, 0x60FA});  // loop: ADDQ.L #1,D0; ADDQ.L #1,D1; BRA loop
  boot(0x1000);
  cpuRun(1000);
  CpuContext whole = context();
  uint32_t wholeCycles = cpuTakeCyclesRun();
  boot(0x1000);
  hookLog.stopAt = 0x1002;
  cpuRun(1000);
  uint32_t first = cpuTakeCyclesRun();
  ASSERT_LT(first, 1000u);
  hookLog.stopAt = 0xFFFFFFFFu;
  cpuRun(int32_t(1000 - first));
  EXPECT_EQ(first + cpuTakeCyclesRun(), wholeCycles);
  EXPECT_EQ(context().pc, whole.pc);
  EXPECT_EQ(context().dataRegisters[0], whole.dataRegisters[0]);
  EXPECT_EQ(context().dataRegisters[1], whole.dataRegisters[1]);
}

TEST_F(DebugHooks, ExecutedSeesEachInstructionWithItsRegisters) {
  program(0x1000, {0x7001, 0x4480, 0x7202, BRA_SELF});  // MOVEQ #1,D0; NEG.L D0; MOVEQ #2,D1
  boot(0x1000);
  cpuRun(4 + 6);
  EXPECT_EQ(hookLog.executed, (std::vector<uint32_t>{0x1000, 0x1002}));
  EXPECT_EQ(hookLog.seen.d[0], 0xFFFFFFFFu);
  EXPECT_EQ(hookLog.seen.pc, 0x1004u);
  EXPECT_EQ(hookLog.seen.sr & 0x1F, 0x19u);  // X N C, packed from the run's flags
  EXPECT_EQ(hookLog.seen.ssp, kStackTop);
}

TEST_F(DebugHooks, WatchedAccessesOncePerAccessWithTheInstructionsPc) {
  // A long at the RAM's last word wraps to address 0 for its low word (the
  // high word of the initial stack pointer there): one access all the same.
  program(0x1000, {0x13FC, 0x0012, 0x00FF, 0x0011,  // MOVE.B #$12,$FF0011
                   0x3039, 0x00FF, 0x0010,          // MOVE.W $FF0010,D0
                   0x23C0, 0x0080, 0x0010,          // MOVE.L D0,$800010
                   0x2239, 0x00FF, 0xFFFE,          // MOVE.L $FFFFFE,D1
                   BRA_SELF});
  boot(0x1000);
  setWord(0xFFFFFE, 0xABCD);
  cpuRun(20 + 16 + 20 + 20);
  std::vector<Access> want = {
      {0xFF0011, 1, 0x12, true, 0x1000},
      {0xFF0010, 2, 0x0012, false, 0x1008},
      {0x800010, 4, 0x00000012, true, 0x100E},
      {0xFFFFFE, 4, 0xABCD00FFu, false, 0x1014},
  };
  EXPECT_EQ(hookLog.accesses, want);
  EXPECT_EQ(handlerLog.writes, 2);  // the handler still gets its two word calls
}

TEST_F(DebugHooks, ExceptionProcessingIsWatchedAndNamed) {
  program(0x1000, {0x4E43, BRA_SELF});  // TRAP #3
  boot(0x1000);
  cpuRun(34);
  EXPECT_EQ(hookLog.vectors, (std::vector<uint32_t>{35}));
  ASSERT_EQ(hookLog.accesses.size(), 3u);  // the vector read, the PC and SR pushes
  EXPECT_EQ(hookLog.accesses[0], (Access{35 * 4, 4, 0x4000 + 35 * 0x10, false, 0x1000}));
  EXPECT_EQ(hookLog.accesses[1], (Access{kStackTop - 4, 4, 0x1002, true, 0x1000}));
  EXPECT_EQ(hookLog.accesses[2], (Access{kStackTop - 6, 2, 0x2700, true, 0x1000}));
  EXPECT_EQ(pc(), 0x4000u + 35 * 0x10);

  hookLog.vectors.clear();
  changeContext([](CpuContext& c) { c.sr = 0x2000; });
  cpuInterrupt(2, -1);
  cpuRun(1);
  EXPECT_EQ(hookLog.vectors, (std::vector<uint32_t>{26}));
}

TEST_F(DebugHooks, StopAskedDuringAnInstructionEndsTheRunAfterIt) {
  program(0x1000, {0x7001, 0x33C0, 0x00FF, 0x0020, 0x7202, 0x7403, BRA_SELF});  // MOVE.W D0,$FF0020
  boot(0x1000);
  hookLog.stopAfterWriteTo = 0xFF0020;
  cpuRun(10000);
  CpuContext c = context();
  EXPECT_EQ(c.pc, 0x1008u);
  EXPECT_EQ(c.dataRegisters[1], 0u);
  EXPECT_EQ(cpuTakeCyclesRun(), 4u + 16u);
}

TEST_F(DebugHooks, WithoutAnAccessHookNoAccessIsReported) {
  program(0x1000, {0x33C0, 0x00FF, 0x0020, BRA_SELF});
  boot(0x1000);
  const CpuDebugHooks stepsOnly{stopHere, logExecuted, nullptr, nullptr, nullptr};
  cpuSetDebugHooks(&stepsOnly);
  cpuRun(16);
  EXPECT_TRUE(hookLog.accesses.empty());
  EXPECT_EQ(hookLog.executed, (std::vector<uint32_t>{0x1000}));
}

TEST_F(DebugHooks, WrittenRegistersSwitchStacksWithTheMode) {
  program(0x1000, {NOP, BRA_SELF});
  boot(0x1000);
  CpuRegisters r{};
  cpuReadRegisters(r);
  EXPECT_EQ(r.sr, 0x2700u);
  EXPECT_EQ(r.a[7], kStackTop);
  r.sr = 0x0004;  // user mode, Z
  r.a[7] = 0xFF8000;
  r.ssp = 0xFFF000;
  r.d[3] = 0x12345678;
  r.pc = 0x1002;
  cpuWriteRegisters(r);
  CpuContext c = context();
  EXPECT_EQ(c.sr, 0x0004);
  EXPECT_EQ(c.addressRegisters[7], 0xFF8000u);
  EXPECT_EQ(c.inactiveStackPointer, 0xFFF000u);
  EXPECT_EQ(c.dataRegisters[3], 0x12345678u);
  EXPECT_EQ(c.fetchRegions, c.userFetchRegions);
  CpuRegisters back{};
  cpuReadRegisters(back);
  EXPECT_EQ(back.usp, 0xFF8000u);
  EXPECT_EQ(back.ssp, 0xFFF000u);
  EXPECT_EQ(back.pc, 0x1002u);
}

}  // namespace
