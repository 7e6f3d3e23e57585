// The 68000 disassembler: the words it calls illegal are exactly those the
// core's dispatch sends to an exception handler, and the flows and targets
// the debugger's steps rely on. (Its texts are compared with binutils by
// tests/disassemble.)
#include <string>

#include "cpu68k/disassemble.h"
#include "tests/cpu68k/cpu_test_machine.h"

namespace {

using Disassembler = CpuMachine;

// Copies the words into a zero-filled buffer of the longest instruction's size, so the
// disassembler can read a full instruction's worth even when a case lists one word. A case must
// not list more words than that, since the copy does not check.
M68kInstruction at(uint32_t address, std::initializer_list<uint16_t> words) {
  uint16_t w[M68K_LONGEST_INSTRUCTION_WORDS] = {};
  int i = 0;
  for (uint16_t v : words) w[i++] = v;
  return m68kDisassemble(address, w);
}

TEST_F(Disassembler, IllegalWordsAreThoseTheCoreTrapsOn) {
  // One sample word per exception handler is enough, because words that trap the same way share a
  // handler number. 0x4AFB and 0x4AFC are listed as well as 0x4E74 because each has a handler of
  // its own.
  const uint32_t exceptionHandlers[] = {cpuHandlerNumber(0x4E74), cpuHandlerNumber(0xA000),
                                        cpuHandlerNumber(0xF000), cpuHandlerNumber(0x4AFB),
                                        cpuHandlerNumber(0x4AFC)};
  int disagreements = 0;
  // The counter is wider than an opcode: a 16-bit one would wrap to 0 after 0xFFFF and the loop
  // would not end.
  for (uint32_t op = 0; op < 0x10000; ++op) {
    uint32_t handler = cpuHandlerNumber(op);
    bool coreTraps = false;
    for (uint32_t h : exceptionHandlers) coreTraps |= handler == h;
    // The extension words stay zero, so the verdict compared here rests on the opcode word.
    uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS] = {uint16_t(op), 0, 0, 0, 0};
    bool illegal = m68kDisassemble(0x1000, words).flow == M68kFlow::Illegal;
    // The count goes up on each mismatch but only the first ten are printed, so a broad failure
    // stays readable and the final check still sees the full number.
    if (illegal != coreTraps && disagreements++ < 10) ADD_FAILURE() << std::hex << op;
  }
  EXPECT_EQ(disagreements, 0);
}

// Branch displacements count from the address after the opcode word: 0x6100 0x006E at 0x1000 gives
// 0x1002 + 0x6E = 0x1070, and 0x51C9 0xFFFC gives 0x1002 - 4 = 0xFFE.
TEST_F(Disassembler, FlowsAndTargets) {
  struct Case {
    M68kInstruction in;
    const char* text;
    // In bytes, opcode word included: five words make 10.
    uint32_t length;
    M68kFlow flow;
    // False where the destination depends on a register, the stack or a vector, and for data
    // operands such as $1008(pc,d1.l), which do not move the PC.
    bool hasTarget;
    uint32_t target;
  } cases[] = {
      {at(0x1000, {0x6100, 0x006E}), "bsr.w $1070", 4, M68kFlow::Call, true, 0x1070},
      {at(0x1000, {0x61FE}), "bsr.s $1000", 2, M68kFlow::Call, true, 0x1000},
      {at(0x1000, {0x4EB9, 0x0001, 0x2340}), "jsr $12340", 6, M68kFlow::Call, true, 0x12340},
      {at(0x1000, {0x4EBA, 0x0010}), "jsr $1012(pc)", 4, M68kFlow::Call, true, 0x1012},
      {at(0x1000, {0x4E90}), "jsr (a0)", 2, M68kFlow::Call, false, 0},
      {at(0x1000, {0x4E4F}), "trap #15", 2, M68kFlow::Trap, false, 0},
      {at(0x1000, {0x4E76}), "trapv", 2, M68kFlow::Trap, false, 0},
      {at(0x1000, {0x4E75}), "rts", 2, M68kFlow::Return, false, 0},
      {at(0x1000, {0x4E73}), "rte", 2, M68kFlow::Return, false, 0},
      {at(0x1000, {0x4E77}), "rtr", 2, M68kFlow::Return, false, 0},
      {at(0x1000, {0x6700, 0xFFFE}), "beq.w $1000", 4, M68kFlow::Branch, true, 0x1000},
      {at(0x1000, {0x51C9, 0xFFFC}), "dbf d1,$ffe", 4, M68kFlow::Branch, true, 0xFFE},
      {at(0x1000, {0x60FE}), "bra.s $1000", 2, M68kFlow::Jump, true, 0x1000},
      {at(0x1000, {0x4ED0}), "jmp (a0)", 2, M68kFlow::Jump, false, 0},
      {at(0x1000, {0x48E7, 0xFFFE}), "movem.l d0-d7/a0-a6,-(sp)", 4, M68kFlow::Next, false, 0},
      {at(0x1000, {0x4CDF, 0x7FFF}), "movem.l (sp)+,d0-d7/a0-a6", 4, M68kFlow::Next, false, 0},
      {at(0x1000, {0x2F2E, 0xFFFC}), "move.l -$4(a6),-(sp)", 4, M68kFlow::Next, false, 0},
      {at(0x1000, {0x203B, 0x1806}), "move.l $1008(pc,d1.l),d0", 4, M68kFlow::Next, false, 0},
      {at(0x1000, {0x23FC, 0x1234, 0x5678, 0x00FF, 0x0010}), "move.l #$12345678,$ff0010", 10, M68kFlow::Next,
       false, 0},
      {at(0x1000, {0x4AFC}), "illegal", 2, M68kFlow::Illegal, false, 0},
      {at(0x1000, {0xA123}), "dc.w $a123", 2, M68kFlow::Illegal, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.in.text, c.text);
    EXPECT_EQ(c.in.length, c.length) << c.text;
    EXPECT_EQ(c.in.flow, c.flow) << c.text;
    EXPECT_EQ(c.in.hasTarget, c.hasTarget) << c.text;
    // Without a target the field must read 0, not a leftover address.
    EXPECT_EQ(c.in.target, c.hasTarget ? c.target : 0u) << c.text;
  }
}

}  // namespace
