// The 68000 disassembler: one instruction's text in Motorola syntax, its
// length and where it may send the PC, for the debugger's views, its trace
// and the GDB stub. It knows exactly the instructions this core runs: any
// other word (line A, line F, an opcode the 68000 lacks, an addressing mode
// an instruction does not take) is "dc.w $xxxx", one word long, as the core
// raises its exception for it. Like the core it takes move.b from an address
// register and btst #n,#imm as instructions.
//
// Text: lower case; registers d0-d7, a0-a6 and sp (a7); numbers in hex with
// "$" (a "-" before a negative displacement), but decimal for the small
// counts of moveq, addq/subq, the shifts, trap and link; branch, PC-relative
// and absolute operands as the address they reach: "move.l $10(a6),d0",
// "move.w -$4(a6),-(sp)", "lea $1c(pc),a0", "movem.l d0-d7/a0-a6,-(sp)",
// "move.w $1234.w,d0", "bne.s $7a", "dbf d1,$496".
#pragma once
#include <cstdint>

constexpr int M68K_LONGEST_INSTRUCTION_WORDS = 5;

// Where an instruction may send the PC: on to the next one; a jump (BRA,
// JMP); a conditional branch (Bcc, DBcc); a subroutine call (BSR, JSR); a
// trap (TRAP, TRAPV) that returns after itself; a return (RTS, RTR, RTE).
enum class M68kFlow : uint8_t { Next, Jump, Branch, Call, Trap, Return, Illegal };

struct M68kInstruction {
  char text[64];
  uint32_t length;  // bytes: 2 to 10
  M68kFlow flow;
  bool hasTarget;   // target is known from the instruction alone
  uint32_t target;  // branch, BSR, DBcc and absolute or PC-relative JMP/JSR targets
};

// Disassembles the instruction at address whose first words are given
// (words past the instruction's length are not looked at).
M68kInstruction m68kDisassemble(uint32_t address, const uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS]);
