// Address errors with the debugger's hook set: the group-0 frame (status
// word, access address, instruction register, SR, PC), the cycles, what the
// instruction did before the fault, and the hook's report; without the hook
// the same instructions go ahead as the board's 68000 lets them.
#include <vector>

#include "cpu68k/cpu68k_debug.h"
#include "tests/cpu68k/cpu_test_machine.h"

namespace {

std::vector<CpuAddressError> reported;
void report(const CpuAddressError& e) { reported.push_back(e); }
const CpuDebugHooks kHooks{nullptr, nullptr, nullptr, nullptr, report};

using AddressErrors = CpuMachine;

struct Frame {
  uint16_t status;
  uint32_t address;
  uint16_t ir, sr;
  uint32_t pc;
};

TEST_F(AddressErrors, FramesOfReadsWritesAndJumps) {
  struct Case {
    const char* name;
    std::vector<uint16_t> code;
    uint32_t a0;  // odd where the access is to fault
    Frame frame;
    int32_t cycles;
    uint32_t a0After;
    bool write, fetch;
  } cases[] = {
      // MOVE.W (A0)+,D1: the read faults; (A0)+ has stepped a word operand's register.
      {"word read",
       {0x3218},
       0xFF0101,
       {0x3215, 0xFF0101, 0x3218, 0x2700, 0x1002},
       58,
       0xFF0103,
       false,
       false},
      // MOVE.L D1,$10(A0): N and Z of the long are set, then the write faults.
      {"long write",
       {0x2141, 0x0010},
       0xFF0101,
       {0x2145, 0xFF0111, 0x2141, 0x2700, 0x1004},
       62,
       0xFF0101,
       true,
       false},
      // JMP (A0) to an odd address: the prefetch there faults, as a program access.
      {"jump", {0x4ED0}, 0x001001, {0x4ED6, 0x001001, 0x4ED0, 0x2700, 0x1002}, 58, 0x001001, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reported.clear();
    for (size_t i = 0; i < c.code.size(); ++i) setWord(uint32_t(0x1000 + 2 * i), c.code[i]);
    boot(0x1000);
    CpuContext ctx = context();
    ctx.addressRegisters[0] = c.a0;
    ctx.dataRegisters[1] = 0x00001234;
    cpuSetContext(&ctx);
    cpuSetDebugHooks(&kHooks);
    int32_t cycles = 0;
    cpuStep(&cycles);
    cpuSetDebugHooks(nullptr);
    CpuContext after = context();
    uint32_t sp = after.addressRegisters[7];
    EXPECT_EQ(sp, kStackTop - 14);
    EXPECT_EQ(wordAt(sp), c.frame.status);
    EXPECT_EQ(longAt(sp + 2), c.frame.address);
    EXPECT_EQ(wordAt(sp + 6), c.frame.ir);
    EXPECT_EQ(wordAt(sp + 8), c.frame.sr);
    EXPECT_EQ(longAt(sp + 10), c.frame.pc);
    EXPECT_EQ(after.pc, 0x4000u + 3 * 0x10);  // vector 3's handler
    EXPECT_EQ(cycles, c.cycles);
    EXPECT_EQ(after.addressRegisters[0], c.a0After);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].address, c.frame.address);
    EXPECT_EQ(reported[0].pc, 0x1000u);
    EXPECT_EQ(reported[0].write, c.write);
    EXPECT_EQ(reported[0].instructionFetch, c.fetch);
  }
}

TEST_F(AddressErrors, WithoutTheHookTheAccessGoesAhead) {
  program(0x1000, {0x3218, 0x4E71});  // MOVE.W (A0)+,D1
  boot(0x1000);
  changeContext([](CpuContext& c) { c.addressRegisters[0] = 0xFF0101; });
  int32_t cycles = 0;
  cpuStep(&cycles);
  CpuContext after = context();
  EXPECT_EQ(after.pc, 0x1002u);
  EXPECT_EQ(after.addressRegisters[0], 0xFF0103u);
  EXPECT_EQ(after.addressRegisters[7], kStackTop);  // no exception
  EXPECT_EQ(cycles, 8);
}

TEST_F(AddressErrors, EvenAccessesRunAsAlways) {
  program(0x1000, {0x3218, 0x2141, 0x0010, 0x4E71});
  boot(0x1000);
  changeContext([](CpuContext& c) { c.addressRegisters[0] = 0xFF0100; });
  cpuSetDebugHooks(&kHooks);
  reported.clear();
  cpuStep(nullptr);
  cpuStep(nullptr);
  cpuSetDebugHooks(nullptr);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(context().pc, 0x1006u);
  EXPECT_EQ(context().addressRegisters[7], kStackTop);
}

}  // namespace
