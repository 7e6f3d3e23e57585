// The Z80 disassembler: one instruction's text in Zilog syntax, its length
// and where it may send the PC, for the debugger's views and its trace. An
// instruction is what z80Step runs as one step: a DD or FD followed by
// another prefix is a step of its own ("defb $dd"), one followed by an
// instruction that uses no HL, H or L is that instruction, two bytes long.
// Every undocumented form has its name: "sll", the IXH/IXL/IYH/IYL
// registers, the DD CB / FD CB forms that also load a register
// ("rlc (ix+$05),b"), "in f,(c)", "out (c),0", and the ED mirrors of neg,
// retn and im. The ED opcodes that do nothing are "defb $ed,$xx".
//
// Text: lower case, numbers in hex with "$" (two digits for a byte, four for
// an address or a word), index displacements signed ("(iy-$02)"), relative
// jumps as the address they reach.
#pragma once
#include <cstdint>

constexpr int Z80_LONGEST_INSTRUCTION = 4;

// Where an instruction may send the PC: on; a jump (JP, JR, JP (HL)); a
// conditional one (JP cc, JR cc, DJNZ); a call (CALL, CALL cc, RST) that
// returns after itself; a return (RET, RET cc, RETI, RETN); a block
// instruction that repeats itself (LDIR, CPIR, INIR, OTIR and their
// decrementing forms); HALT.
enum class Z80Flow : uint8_t { Next, Jump, Branch, Call, Return, Repeat, Halt };

struct Z80Instruction {
  char text[32];
  uint32_t length;  // bytes: 1 to 4
  Z80Flow flow;
  bool conditional;  // a conditional call or return
  bool hasTarget;
  uint16_t target;
};

// Disassembles the instruction at address whose first bytes are given.
Z80Instruction z80Disassemble(uint16_t address, const uint8_t bytes[Z80_LONGEST_INSTRUCTION]);
