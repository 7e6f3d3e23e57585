// The dispatch table: its packed form, which opcode words share a handler,
// and the words that raise exceptions instead of executing.
#include <set>

#include "tests/cpu68k/cpu_test_machine.h"

namespace {

using Dispatch = CpuMachine;

TEST_F(Dispatch, PackedListCoversEveryOpcodeWithShortRuns) {
  uint32_t words = 0;
  const uint32_t* list = cpuPackedDispatchList(&words);
  uint32_t covered = 0;
  std::set<uint32_t> numbers;
  for (uint32_t i = 0; i < words; ++i) {
    covered += (list[i] >> 24) + 1;
    numbers.insert(list[i] & 0xFFFFFF);
    if (i > 0 && (list[i - 1] >> 24) < 255) {
      EXPECT_NE(list[i] & 0xFFFFFF, list[i - 1] & 0xFFFFFF) << i;
    }
  }
  EXPECT_EQ(covered, 65536u);
  // Every handler of the set is reached, and the set has the size the
  // specialisation rule gives (7,244 handlers).
  EXPECT_EQ(cpuHandlerCount(), 7244u);
  EXPECT_EQ(numbers.size(), cpuHandlerCount());
  EXPECT_EQ(cpuHandlerNumber(0xA000), cpuHandlerNumber(0xAFFF));
  EXPECT_LT(words, 65536u / 4);
}

TEST_F(Dispatch, HandlerSharing) {
  struct Case {
    uint16_t a, b;
    bool shared;
  } cases[] = {
      {0x3000, 0x3007, true},                           // MOVE.W Dn,D0: source register read at run time
      {0x3000, 0x3200, false},                          // destination register fixed
      {0x3039, 0x3038, false},                          // abs.L and abs.W sources
      {0x6002, 0x60FE, true},                           // 8-bit displacements
      {0x6000, 0x6002, false},                          // 16-bit form
      {0x7000, 0x70FF, true},                           // MOVEQ data
      {0x4E40, 0x4E4F, true},                           // TRAP vectors
      {0x51C8, 0x51CF, true},                           // DBF registers
      {0x4AFB, 0x4AFC, false},                          // each with a handler of its own
      {0x4AFC, 0x4AFD, false}, {0x4E74, 0x4E7A, true},  // 68010 words: the illegal handler
      {0xE108, 0xE10F, true},                           // LSL.B #8,Dn
      {0xE108, 0xE308, false},                          // count fixed
  };
  for (const Case& c : cases)
    EXPECT_EQ(cpuHandlerNumber(c.a) == cpuHandlerNumber(c.b), c.shared) << std::hex << c.a << " " << c.b;
}

// Words that take an exception: the vector, and the pushed PC (the opcode's
// own address or the next instruction's).
TEST_F(Dispatch, ExceptionWords) {
  struct Case {
    uint16_t opcode;
    bool user;
    uint32_t vector;
    bool pushesOwnAddress;
  } cases[] = {
      {0x4E74, false, 4, true},  {0x4E7A, false, 4, true}, {0x4100, false, 4, true},
      {0x4AFC, false, 4, true},  {0x4AFB, false, 4, true}, {0xA123, false, 10, true},
      {0xF123, false, 11, true}, {0x4E72, true, 8, true},  {0x4E73, true, 8, true},
      {0x4E70, true, 8, true},   {0x46FC, true, 8, true},  {0x4E4F, false, 47, false},
  };
  for (const Case& c : cases) {
    SetUp();
    program(0x1000, {c.opcode, 0x2700});
    boot(0x1000);
    changeContext([](CpuContext& ctx) { ctx.inactiveStackPointer = kStackTop - 0x100; });
    if (c.user)
      changeContext([](CpuContext& ctx) {
        ctx.sr = 0x0000;
        std::swap(ctx.addressRegisters[7], ctx.inactiveStackPointer);
      });
    int32_t cycles = 0;
    cpuStep(&cycles);
    CpuContext ctx = context();
    EXPECT_EQ(ctx.pc, 0x4000u + c.vector * 0x10) << std::hex << c.opcode;
    EXPECT_EQ(cycles, 34) << std::hex << c.opcode;
    EXPECT_EQ(ctx.sr & 0x2000, 0x2000) << std::hex << c.opcode;
    EXPECT_EQ(longAt(kStackTop - 4), c.pushesOwnAddress ? 0x1000u : 0x1002u) << std::hex << c.opcode;
  }
}

TEST_F(Dispatch, SettledForms) {
  // MOVE.B A0,D0, CHK.W D0,D0, DBT and BTST #n,#imm behave as instructions.
  program(0x1000, {0x1008, 0x4180, 0x50C8, 0x0010, 0x083C, 0x0001, 0x0002});
  boot(0x1000);
  changeContext([](CpuContext& c) {
    c.addressRegisters[0] = 0x12345680;
    c.dataRegisters[0] = 0x7F000000;
  });
  int32_t cycles = 0;
  cpuStep(&cycles);
  EXPECT_EQ(context().dataRegisters[0], 0x7F000080u);
  EXPECT_EQ(context().sr & 0x0C, 0x08);  // N set, Z clear
  cpuStep(&cycles);
  EXPECT_EQ(pc(), 0x1004u);  // CHK D0,D0 with D0.W = 0x80 does not trap
  cpuStep(&cycles);
  EXPECT_EQ(cycles, 12);
  EXPECT_EQ(pc(), 0x1008u);
  EXPECT_EQ(context().dataRegisters[0], 0x7F000080u);
  cpuStep(&cycles);
  EXPECT_EQ(pc(), 0x100Eu);
  EXPECT_EQ(context().sr & 0x04, 0x00);  // bit 1 of 0x02 is set
}

}  // namespace
