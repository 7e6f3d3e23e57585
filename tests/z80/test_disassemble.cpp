// The Z80 disassembler against the core: an instruction's length is what
// one z80Step moves the PC by, for every opcode with its prefixes; and the
// flows the debugger's steps rely on. (Its texts are compared with binutils
// by tests/disassemble.)
#include <string>
#include <vector>

#include "tests/z80/z80_test_machine.h"
#include "z80/disassemble.h"

namespace {

using Disassembler = Z80Machine;

std::vector<std::vector<uint8_t>> everyOpcode() {
  std::vector<std::vector<uint8_t>> codes;
  for (std::vector<uint8_t> prefix : {std::vector<uint8_t>{}, {0xCB}, {0xED}, {0xDD}, {0xFD}})
    for (int op = 0; op < 256; ++op) {
      std::vector<uint8_t> code = prefix;
      code.push_back(uint8_t(op));
      codes.push_back(code);
    }
  for (uint8_t prefix : {0xDD, 0xFD})
    for (int op = 0; op < 256; ++op) codes.push_back({prefix, 0xCB, 0x05, uint8_t(op)});
  return codes;
}

// With every condition false (F = 0x00 fails z, c, pe, m; 0xFF fails nz,
// nc, po, p) and B = 1 (DJNZ falls through, INIR ends) or BC = 1 (LDIR
// ends),
// a step of anything that does not jump moves the PC past itself.
TEST_F(Disassembler, LengthIsWhatOneStepRuns) {
  int checked = 0;
  for (const std::vector<uint8_t>& code : everyOpcode()) {
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0xFF)}) {
      std::fill(memory.begin(), memory.end(), 0);
      std::vector<uint8_t> placed = code;
      placed.insert(placed.end(), {0x34, 0x12});  // operands for the opcodes that take some
      for (size_t i = 0; i < placed.size(); ++i) memory[0x1000 + i] = placed[i];
      Z80Instruction in = z80Disassemble(0x1000, &memory[0x1000]);
      bool jumps = in.flow == Z80Flow::Jump || in.flow == Z80Flow::Call ||
                   (in.flow == Z80Flow::Return && !in.conditional);
      if (jumps) continue;
      z80Reset(s);
      s.pc = 0x1000;
      s.sp = kStackTop;
      s.f = flags;
      bool countsBc = in.flow == Z80Flow::Repeat && (in.text[0] == 'l' || in.text[0] == 'c');
      s.bc = countsBc ? 0x0001 : 0x0101;  // LDIR and CPIR count BC, INIR and OTIR count B
      s.halted = 0;
      z80Step(s, bus);
      if (in.flow == Z80Flow::Branch || (in.flow == Z80Flow::Return && in.conditional)) {
        if (s.pc != 0x1000 + in.length) continue;  // taken with these flags: the other pass checks it
      }
      EXPECT_EQ(s.pc, 0x1000 + in.length) << in.text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000);  // of 3,584 steps: all but the jumps, calls and taken branches
}

TEST_F(Disassembler, FlowsAndTargets) {
  struct Case {
    std::vector<uint8_t> code;
    const char* text;
    Z80Flow flow;
    bool conditional;
    int target;  // -1: none
  } cases[] = {
      {{0xCD, 0x34, 0x12}, "call $1234", Z80Flow::Call, false, 0x1234},
      {{0xC4, 0x34, 0x12}, "call nz,$1234", Z80Flow::Call, true, 0x1234},
      {{0xFF}, "rst $38", Z80Flow::Call, false, 0x38},
      {{0xC9}, "ret", Z80Flow::Return, false, -1},
      {{0xD8}, "ret c", Z80Flow::Return, true, -1},
      {{0xED, 0x4D}, "reti", Z80Flow::Return, false, -1},
      {{0xED, 0x55}, "retn", Z80Flow::Return, false, -1},
      {{0xED, 0xB0}, "ldir", Z80Flow::Repeat, false, -1},
      {{0x10, 0xFE}, "djnz $2000", Z80Flow::Branch, false, 0x2000},
      {{0x18, 0x02}, "jr $2004", Z80Flow::Jump, false, 0x2004},
      {{0xDD, 0xE9}, "jp (ix)", Z80Flow::Jump, false, -1},
      {{0x76}, "halt", Z80Flow::Halt, false, -1},
      {{0xDD, 0xCB, 0xFE, 0x06}, "rlc (ix-$02)", Z80Flow::Next, false, -1},
      {{0xFD, 0xCB, 0x05, 0x87}, "res 0,(iy+$05),a", Z80Flow::Next, false, -1},
      {{0xDD, 0x66, 0x05}, "ld h,(ix+$05)", Z80Flow::Next, false, -1},
      {{0xDD, 0x6C}, "ld ixl,ixh", Z80Flow::Next, false, -1},
      {{0xCB, 0x37}, "sll a", Z80Flow::Next, false, -1},
      {{0xDD, 0xDD}, "defb $dd", Z80Flow::Next, false, -1},
      {{0xED, 0x77}, "defb $ed,$77", Z80Flow::Next, false, -1},
  };
  for (const Case& c : cases) {
    uint8_t bytes[Z80_LONGEST_INSTRUCTION] = {};
    for (size_t i = 0; i < c.code.size() && i < sizeof bytes; ++i) bytes[i] = c.code[i];
    Z80Instruction in = z80Disassemble(0x2000, bytes);
    EXPECT_STREQ(in.text, c.text);
    EXPECT_EQ(in.flow, c.flow) << c.text;
    EXPECT_EQ(in.conditional, c.conditional) << c.text;
    EXPECT_EQ(in.hasTarget, c.target >= 0) << c.text;
    if (c.target >= 0) {
      EXPECT_EQ(in.target, c.target) << c.text;
    }
  }
}

}  // namespace
