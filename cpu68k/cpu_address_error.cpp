// Address errors raised as the chip raises them, for developers (the boards'
// own behaviour is none; the debugger's address-error hook turns them on).
//
// Before an instruction runs, its accesses are worked out from the
// registers: when the first word or long access at an odd address (or the
// fetch at an odd jump target) comes, the instruction does what the chip
// does up to that access (address registers stepped, a MOVE's flags set,
// a BSR's return address pushed, an RTS's PC popped) and the group-0
// exception follows. The frame holds the status word (the opcode's top
// eleven bits, read/write, the function code), the access address, the
// instruction register, the SR and a PC that stands a few words past the
// instruction's start, where the chip's prefetch had got to; the cycles are
// those the instruction spent before the access plus 58. Those figures,
// per instruction and addressing mode, are the ones the single-instruction
// reference vectors measure.
#include <cstring>

#include "cpu68k/cpu_internal.h"

namespace m68k {

namespace {

// Mode codes as eaModeCode gives them.
enum : int { DN = 0, AN, IND, POSTINC, PREDEC, D16, D8X, ABSW, ABSL, D16PC, D8PC, IMM };

struct Operand {
  int code = -1;
  uint32_t reg = 0;
  uint32_t address = 0;
  int words = 0;  // extension words
};

bool isMemory(int code) { return code >= IND && code <= D8PC; }
bool isProgram(int code) { return code == D16PC || code == D8PC; }

// Cycles an operand spends before its first access (its address formed,
// its extension words fetched).
int cyclesBefore(int code) {
  static constexpr int kCycles[12] = {0, 0, 0, 0, 2, 4, 6, 4, 8, 4, 6, 0};
  return code >= 0 && code < 12 ? kCycles[code] : 0;
}

// The stacked PC's distance past the prefetch point (instruction + 2) when
// the operand's first access is the instruction's first data access.
int readPcOffset(int code, int size) {
  if (code == PREDEC) return size == 4 ? 0 : 2;
  if (code == ABSW) return 2;
  if (code == ABSL) return 4;
  return 0;
}

struct Instruction {
  uintptr_t host;  // host address of the opcode word
  uint32_t pc;     // its 68000 address
  uint32_t opcode;
  uint32_t word(int k) const { return hostLoad16(host + 2 * uintptr_t(k)); }
};

// The operand of mode/register code whose extension words start at word
// index first.
Operand operandAt(const Instruction& in, int code, uint32_t reg, int size, int first) {
  Operand o;
  o.code = code;
  o.reg = reg;
  o.words = eaExtensionWords(code, size);
  auto indexed = [&](uint32_t base) {
    uint32_t ext = in.word(first);
    uint32_t& r = registerByIndex(ext >> 12);
    uint32_t index = (ext & 0x800) ? r : uint32_t(int32_t(int16_t(readLow<2>(r))));
    return base + index + uint32_t(int32_t(int8_t(ext & 0xFF)));
  };
  switch (code) {
    case IND:
    case POSTINC:
      o.address = A(reg);
      break;
    case PREDEC:
      o.address = A(reg) - uint32_t(size == 1 && reg == 7 ? 2 : size);
      break;
    case D16:
      o.address = A(reg) + uint32_t(int32_t(int16_t(in.word(first))));
      break;
    case D8X:
      o.address = indexed(A(reg));
      break;
    case ABSW:
      o.address = uint32_t(int32_t(int16_t(in.word(first))));
      break;
    case ABSL:
      o.address = in.word(first) << 16 | in.word(first + 1);
      break;
    case D16PC:
      o.address = in.pc + 2 * uint32_t(first) + uint32_t(int32_t(int16_t(in.word(first))));
      break;
    case D8PC:
      o.address = indexed(in.pc + 2 * uint32_t(first));
      break;
    default:
      break;
  }
  return o;
}

Operand operandOf(const Instruction& in, uint32_t modeAndRegister, int size, int first) {
  return operandAt(in, eaModeCode(modeAndRegister), modeAndRegister & 7, size, first);
}

// The access that faults and what the frame says of it.
struct Fault {
  uint32_t address = 0;
  uint32_t size = 2;
  bool write = false;
  bool program = false;  // a fetch, or a PC-relative read
  bool fetch = false;    // a jump's target
  uint32_t pushedPc = 0;
  int32_t cycles = 0;  // spent before the faulting access
  uint32_t ir = 0;
  bool setSr = false;  // the SR the frame holds is sr, not the current one
  uint32_t sr = 0;
};

bool odd(uint32_t address) { return (address & 1) != 0; }

// An operand read as the instruction's first data access, after wordsBefore
// extension words (an immediate's) taking cyclesBeforeRead. (An)+ has
// stepped a word operand's register and -(An) every operand's by then.
bool readFault(const Instruction& in, const Operand& o, int size, int wordsBefore, Fault& f) {
  if (!isMemory(o.code) || size == 1 || !odd(o.address)) return false;
  f.address = o.address;
  f.size = uint32_t(size);
  f.program = isProgram(o.code);
  f.pushedPc = in.pc + 2 + 2 * uint32_t(wordsBefore) + uint32_t(readPcOffset(o.code, size));
  f.cycles = 4 * wordsBefore + cyclesBefore(o.code);
  if (o.code == POSTINC && size == 2) A(o.reg) += 2;
  if (o.code == PREDEC) A(o.reg) = o.address;
  return true;
}

int sizeOfField(uint32_t field) { return field == 0 ? 1 : field == 1 ? 2 : field == 2 ? 4 : 0; }

// A MOVE.L's flags when its write faults: the chip has set them from the
// whole long, from its low word, or not yet, by where the long goes and
// whether it came from the bus (a memory operand) or from inside the chip
// (a register, an immediate).
void moveLongFlags(uint32_t value, int dst, bool fromRegister) {
  if (dst == IND || dst == POSTINC) {
    if (!fromRegister) setLogicFlags<2>(value);
    return;
  }
  if ((dst == D16 || dst == D8X) && fromRegister) {
    rs.signN = rs.notZero = value;  // N and Z; V and C as they were
    return;
  }
  setLogicFlags<4>(value);
}

// MOVE: the source read (its read fault as any), then the destination write.
bool moveFault(const Instruction& in, Fault& f) {
  uint32_t line = in.opcode >> 12;
  int size = line == 1 ? 1 : line == 3 ? 2 : 4;
  Operand src = operandOf(in, in.opcode, size, 1);
  uint32_t dstMode = (in.opcode >> 6) & 7, dstReg = (in.opcode >> 9) & 7;
  if (src.code < 0) return false;
  if (readFault(in, src, size, 0, f)) return true;
  if (dstMode == 1 || size == 1) return false;  // MOVEA writes a register; bytes never fault
  // The destination's address is formed after the source's register stepped.
  uint32_t saved[8];
  std::memcpy(saved, cpu.addressRegisters, sizeof saved);
  if (src.code == POSTINC) A(src.reg) += uint32_t(size);
  if (src.code == PREDEC) A(src.reg) = src.address;
  Operand dst = operandAt(in, dstMode < 7 ? int(dstMode) : 7 + int(dstReg), dstMode < 7 ? dstReg : 0, size,
                          1 + src.words);
  if (!isMemory(dst.code) || dst.code > ABSL || !odd(dst.address)) {
    std::memcpy(cpu.addressRegisters, saved, sizeof saved);
    return false;
  }
  // The source is read before the write faults.
  bool fromRegister = src.code == DN || src.code == AN;
  uint32_t value;
  if (src.code == DN)
    value = cpu.dataRegisters[src.reg];
  else if (src.code == AN)
    value = saved[src.reg];
  else if (src.code == IMM)
    value = size == 4 ? (in.word(1) << 16 | in.word(2)) : in.word(1);
  else
    value = size == 4 ? readLong(src.address, rs.pc) : readWord(src.address, rs.pc);
  if (size == 4)
    moveLongFlags(value, dst.code, fromRegister || src.code == IMM);  // an immediate came with the prefetch
  else
    setLogicFlags<2>(value);
  int srcCycles = fromRegister      ? 0
                  : src.code == IMM ? (size == 4 ? 8 : 4)
                                    : cyclesBefore(src.code) + (size == 4 ? 8 : 4);
  int dstCycles = dst.code == PREDEC ? 4 : dst.code == ABSL ? (fromRegister ? 8 : 4) : cyclesBefore(dst.code);
  // A long goes to -(An) low word first.
  f.address = dst.code == PREDEC && size == 4 ? dst.address + 2 : dst.address;
  f.size = uint32_t(size);
  f.write = true;
  f.pushedPc = in.pc + 4 + 2 * uint32_t(src.words) + (fromRegister && dst.code == ABSL ? 2 : 0);
  f.cycles = srcCycles + dstCycles;
  if (dst.code == PREDEC && size == 2) {
    A(dst.reg) = dst.address;
    // The next instruction's opcode has been fetched by the time this write is made.
    f.ir = in.word(1 + src.words + dst.words);
  }
  return true;
}

bool movemFault(const Instruction& in, Fault& f) {
  int size = (in.opcode & 0x40) ? 4 : 2;
  bool toRegisters = (in.opcode & 0x400) != 0;
  if (in.word(1) == 0) return false;  // nothing moved
  Operand o = operandOf(in, in.opcode, size, 2);
  if (!isMemory(o.code)) return false;
  uint32_t first = o.code == PREDEC ? A(o.reg) - 2 : o.address;  // to -(An): the last word first
  if (!odd(first)) return false;
  f.address = first;
  f.size = uint32_t(size);
  f.write = !toRegisters;
  f.program = isProgram(o.code);
  f.pushedPc = in.pc + 6 + 2 * uint32_t(o.words);
  f.cycles = 4 + (o.code == PREDEC ? 0 : cyclesBefore(o.code));
  return true;
}

// ADDX and SUBX -(Ay),-(Ax), CMPM (Ay)+,(Ax)+: two reads, each may fault.
bool pairFault(const Instruction& in, bool postIncrement, Fault& f) {
  int size = sizeOfField((in.opcode >> 6) & 3);
  if (size < 2) return false;
  uint32_t y = in.opcode & 7, x = (in.opcode >> 9) & 7;
  f.size = uint32_t(size);
  f.pushedPc = in.pc + 4;
  if (postIncrement) {
    if (odd(A(y))) {
      f.address = A(y);
      A(y) += 2;
      return true;
    }
    uint32_t ax = A(x) + (x == y ? uint32_t(size) : 0);
    if (!odd(ax)) return false;
    A(y) += uint32_t(size);
    f.address = ax;
    f.cycles = size == 4 ? 8 : 4;
    return true;
  }
  // A long operand is read low word first, at An - 2.
  if (odd(A(y))) {
    f.address = A(y) - 2;
    f.cycles = 2;
    if (size == 2) A(y) -= 2;
    return true;
  }
  uint32_t ax = A(x) - (x == y ? uint32_t(size) : 0);
  if (!odd(ax)) return false;
  A(y) -= uint32_t(size);
  f.address = ax - 2;
  f.cycles = size == 4 ? 10 : 6;
  if (size == 2) A(x) = A(x) - 2;
  return true;
}

// Jumps to an odd address: the prefetch at the target faults.
bool jumpTarget(uint32_t target, Fault& f) {
  if (!odd(target)) return false;
  f.address = target;
  f.program = true;
  f.fetch = true;
  return true;
}

bool branchFault(const Instruction& in, Fault& f) {
  uint32_t cc = (in.opcode >> 8) & 15;
  int32_t disp = int8_t(in.opcode & 0xFF);
  if (disp == 0) disp = int16_t(in.word(1));
  uint32_t target = in.pc + 2 + uint32_t(disp);
  if (cc == 1) {  // BSR: the return address is pushed first
    if (!jumpTarget(target, f)) return false;
    uint32_t back = in.pc + ((in.opcode & 0xFF) == 0 ? 4 : 2);
    A(7) -= 4;
    writeLong(A(7), back, rs.pc);
    f.pushedPc = target;
    f.cycles = 10;
    return true;
  }
  if (cc != 0 && !testCondition(cc)) return false;
  if (!jumpTarget(target, f)) return false;
  f.pushedPc = in.pc + 2;
  f.cycles = 2;
  return true;
}

bool dbccFault(const Instruction& in, Fault& f) {
  if (testCondition((in.opcode >> 8) & 15)) return false;
  if (readLow<2>(cpu.dataRegisters[in.opcode & 7]) == 0) return false;  // it falls through
  if (!jumpTarget(in.pc + 2 + uint32_t(int32_t(int16_t(in.word(1)))), f)) return false;
  f.pushedPc = in.pc + 4;
  f.cycles = 2;
  return true;
}

bool jumpFault(const Instruction& in, bool call, Fault& f) {
  Operand o = operandOf(in, in.opcode, 4, 1);
  if (!isMemory(o.code) || o.code == POSTINC || o.code == PREDEC) return false;
  if (!jumpTarget(o.address, f)) return false;
  static constexpr int kCycles[12] = {0, 0, 0, 0, 0, 2, 6, 2, 4, 2, 6, 0};
  f.cycles = kCycles[o.code];
  f.pushedPc = in.pc + 2 + (call ? 2 * uint32_t(o.words) : 0);
  return true;
}

// RTS, RTR and RTE: the pops, then the fetch at the popped PC.
bool returnFault(const Instruction& in, Fault& f) {
  bool withSr = in.opcode == 0x4E73, withCcr = in.opcode == 0x4E77;
  if (withSr && !supervisor()) return false;  // a privilege violation
  uint32_t sp = A(7);
  uint32_t status = 0;
  if (withSr || withCcr) {
    if (odd(sp)) return false;
    status = readWord(sp, rs.pc);
    sp += 2;
  }
  if (odd(sp)) return false;
  uint32_t target = readLong(sp, rs.pc);
  if (!jumpTarget(target, f)) return false;
  A(7) = sp + 4;
  f.pushedPc = in.pc + 2;
  f.cycles = withSr || withCcr ? 12 : 8;
  if (withCcr) unpackCcr(status);
  if (withSr) {
    installSr(status);
    f.setSr = true;
    f.sr = status & 0xA71F;
  }
  return true;
}

bool unlinkFault(const Instruction& in, Fault& f) {
  uint32_t an = A(in.opcode & 7);
  if (!odd(an)) return false;
  f.address = an;
  f.size = 4;
  f.pushedPc = in.pc + 4;
  return true;
}

// ALU and single-operand instructions whose first access is the read of
// the operand in bits 5-0, and the immediate forms.
int readSize(uint32_t op) {
  uint32_t line = op >> 12;
  uint32_t field = (op >> 6) & 3;
  uint32_t opmode = (op >> 6) & 7;
  switch (line) {
    case 0x0: {
      uint32_t which = (op >> 9) & 7;
      if ((op & 0x100) || which == 4 || which == 7 || (op & 0x3F) == 0x3C) return 0;  // bits, MOVEP, CCR/SR
      return sizeOfField(field);
    }
    case 0x4:
      if ((op & 0xF1C0) == 0x4180) return 2;                     // CHK
      if ((op & 0xF9C0) == 0x40C0) {                             // MOVE from SR, to CCR, to SR
        if ((op & 0xFFC0) == 0x46C0 && !supervisor()) return 0;  // a privilege violation
        return (op & 0xFFC0) == 0x42C0 ? 0 : 2;
      }
      if ((op & 0xF900) == 0x4000 || (op & 0xFF00) == 0x4A00) return field == 3 ? 0 : sizeOfField(field);
      return 0;
    case 0x5:
      return field == 3 ? 0 : sizeOfField(field);  // ADDQ, SUBQ
    case 0x8:
    case 0xC:
      if (opmode == 3 || opmode == 7) return 2;                      // DIVU DIVS MULU MULS
      if ((op & 0x1F0) == 0x100 || (op & 0x130) == 0x100) return 0;  // ABCD/SBCD, EXG
      return sizeOfField(field);
    case 0x9:
    case 0xB:
    case 0xD:
      if (opmode == 3) return 2;  // ADDA.W SUBA.W CMPA.W
      if (opmode == 7) return 4;
      if (line != 0xB && (op & 0x130) == 0x100) return 0;               // ADDX, SUBX
      if (line == 0xB && opmode >= 4 && (op & 0x38) == 0x08) return 0;  // CMPM
      return sizeOfField(field);
    case 0xE:
      return field == 3 && !(op & 0x800) ? 2 : 0;  // memory shifts
    default:
      return 0;
  }
}

// Whether the instruction faults, with its effects up to the fault made.
bool findFault(const Instruction& in, Fault& f) {
  uint32_t op = in.opcode;
  f.ir = op;
  // A word the 68000 does not run as an instruction raises its own exception.
  if (dispatchTable[op] == dispatchTable[0x4E74]) return false;
  uint32_t line = op >> 12;
  if (line >= 1 && line <= 3) return moveFault(in, f);
  if (line == 6) return branchFault(in, f);
  if ((op & 0xF0F8) == 0x50C8) return dbccFault(in, f);
  if ((op & 0xFB80) == 0x4880 && (op & 0x38) != 0) return movemFault(in, f);
  if ((op & 0xFFC0) == 0x4EC0 || (op & 0xFFC0) == 0x4E80) return jumpFault(in, (op & 0xFFC0) == 0x4E80, f);
  if (op == 0x4E75 || op == 0x4E77 || op == 0x4E73) return returnFault(in, f);
  if ((op & 0xFFF8) == 0x4E58) return unlinkFault(in, f);
  if ((line == 0x9 || line == 0xD) && (op & 0x138) == 0x108 && ((op >> 6) & 3) != 3)
    return pairFault(in, false, f);
  if (line == 0xB && (op & 0x138) == 0x108 && ((op >> 6) & 3) != 3) return pairFault(in, true, f);
  int size = readSize(op);
  if (size < 2) return false;
  int immediateWords = line == 0 ? (size == 4 ? 2 : 1) : 0;
  Operand o = operandOf(in, op, size, 1 + immediateWords);
  return readFault(in, o, size, immediateWords, f);
}

}  // namespace

bool raiseAddressErrorOf(uintptr_t hostPc) {
  Instruction in{hostPc, pcAddress(hostPc), hostLoad16(hostPc)};
  Fault f;
  rs.pc = hostPc;
  if (!findFault(in, f)) return false;
  uint32_t sr = f.setSr ? f.sr : packSr();
  bool supervisorMode = (f.setSr ? sr : cpu.sr) & 0x2000u;
  uint32_t functionCode = (supervisorMode ? 4 : 0) | (f.program ? 2 : 1);
  uint32_t status = (f.ir & 0xFFE0) | (f.write ? 0 : 0x10) | functionCode;
  uint32_t newPc = addressErrorEntry(status, f.address, f.ir, sr, f.pushedPc);
  charge(f.cycles + 58);
  rs.pc = jumpTo(newPc);
  CpuAddressError error{f.address, in.pc,  uint16_t(in.opcode), uint8_t(functionCode), uint8_t(f.size),
                        f.write,   f.fetch};
  debugHooks->addressError(error);
  return true;
}

}  // namespace m68k
