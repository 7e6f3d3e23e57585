// Program control and the remaining data movement: Bcc, DBcc, JMP, JSR, LEA,
// PEA, MOVEM, MOVEP, EXG, ADDX, SUBX, CMPM, the SR and CCR moves, and the
// single-word instructions (TRAP, LINK, RTE, STOP, ...).
#include <bit>
#include <cstddef>
#include <utility>

#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

// A(7) moves after the write, not before it. The caller's pc is passed by reference to the write,
// so a caller that continues from pc must use the value it holds afterwards.
CPU68K_INLINE void push32(uint32_t v, uintptr_t& pc) {
  uint32_t sp = A(7) - 4;
  writeLong(sp, v, pc);
  A(7) = sp;
}

// The casts sign-extend the displacement to the width of a host pointer. 0xFFFFFFFE thus moves
// base back by 2 bytes; without the int32_t step it would be added as nearly 4 GiB on a 64-bit
// host.
CPU68K_INLINE uintptr_t branchBy(uintptr_t base, uint32_t displacement) {
  return branchTo(base + static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(displacement))));
}

// Branches, jumps and returns charge their cycles before they move the PC:
// the charge then stays one instruction on every path (after a call to the
// limit or the lookup it would be a load, a subtraction and a store), and
// the limit the move sets holds for the cycles that are left.
template <int I>
struct Bcc {
  static constexpr uint32_t cond = I / 2;
  static constexpr bool shortForm = I % 2;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // Displacements count from the word after the opcode in both forms, so base is saved before
    // fetch16 moves pc past the extension word.
    uintptr_t base = pc;
    uint32_t displacement;
    if constexpr (shortForm)
      displacement = signExtend<1>(op & 0xFF);
    else
      displacement = signExtend<2>(fetch16(pc));
    // Condition 1 would be "never", and its encoding is the subroutine call BSR instead, so it is
    // not tested. pc is already past any displacement word here and is therefore the return
    // address.
    if constexpr (cond == 1) {
      push32(pcAddress(pc), pc);
      charge(18);
      return branchBy(base, displacement);
    } else if (testCondition(cond)) {
      charge(10);
      return branchBy(base, displacement);
    } else {
      // A branch not taken costs 4 cycles more in the word form, which has an extension word to
      // pass over.
      charge(shortForm ? 8 : 12);
      return pc;
    }
  }
};

template <int I>
struct Dbcc {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // A true condition ends the loop without touching the counter; pc still points at the
    // displacement word, which is skipped.
    if (testCondition(I)) {
      charge(12);
      return pc + 2;
    }
    uint32_t* counter = cpu.dataRegisters + (op & 7);
    uint32_t count = readLow<2>(*counter);
    // Just the low word counts. The upper half of the data register survives, even when 0 wraps to
    // 0xFFFF.
    writeLow<2>(*counter, count - 1);
    // The test uses the value from before the decrement. A counter of 2 therefore branches at 2
    // and at 1 and falls through at 0, so the loop body runs three times.
    if (count == 0) {
      charge(14);
      return pc + 2;
    }
    charge(10);
    // hostLoad16 reads the displacement without advancing pc, so pc itself is the base that the
    // displacement counts from.
    return branchBy(pc, signExtend<2>(hostLoad16(pc)));
  }
};

// Cycles of the control modes for JMP, JSR, LEA, PEA, in kControlModes order.
constexpr int kJmpCycles[] = {8, 10, 14, 10, 12, 10, 14};
// Each entry is the JMP entry plus 8, for the two word writes that push the return address.
constexpr int kJsrCycles[] = {16, 18, 22, 18, 20, 18, 22};
constexpr int kLeaCycles[] = {4, 8, 12, 8, 12, 8, 12};
// Each entry is the LEA entry plus 8, for pushing the long address.
constexpr int kPeaCycles[] = {12, 16, 20, 16, 20, 16, 20};

template <int I>
struct Jmp {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    charge(kJmpCycles[I]);
    return jumpTo(eaAddress<4, kControlModes[I]>(op & 7, pc));
  }
};

template <int I>
struct Jsr {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // The order matters: the target is worked out first, from A(7) as it was before the push, and
    // this consumes the extension words. Only then is pc the return address, and it must be saved
    // before jumpTo replaces it.
    uint32_t target = eaAddress<4, kControlModes[I]>(op & 7, pc);
    uint32_t returnAddress = pcAddress(pc);
    pc = jumpTo(target);
    // The push is given the new pc, the one this handler returns, so a change the write makes to
    // it is not lost.
    push32(returnAddress, pc);
    charge(kJsrCycles[I]);
    return pc;
  }
};

template <int I>
struct Lea {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    A(I / 7) = eaAddress<4, kControlModes[I % 7]>(op & 7, pc);
    charge(kLeaCycles[I % 7]);
    return pc;
  }
};

template <int I>
struct Pea {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // The address is complete before push32 lowers A(7), so PEA (A7) pushes the old stack pointer.
    push32(eaAddress<4, kControlModes[I]>(op & 7, pc), pc);
    charge(kPeaCycles[I]);
    return pc;
  }
};

// Extra time of the MOVEM addressing modes over (An).
constexpr int movemEaTime(int mode) {
  // Modes 5, 7 and 9 pay 4 cycles for one extension word, the indexed modes 6 and 10 pay 6, and
  // mode 8 pays 8 for a long address. The remaining modes, among them 3 and 4, add nothing.
  return mode == 5 || mode == 7 || mode == 9 ? 4 : mode == 6 || mode == 10 ? 6 : mode == 8 ? 8 : 0;
}

// Calls f(k) for each bit k of a MOVEM mask that is set, lowest first, with
// k a constant in each unrolled step.
template <class F, size_t... K>
CPU68K_INLINE void forEachMaskBit(uint32_t mask, F f, std::index_sequence<K...>) {
  ((mask & (1u << K) ? f(static_cast<uint32_t>(K)) : void()), ...);
}
template <class F>
CPU68K_INLINE void forEachMaskBit(uint32_t mask, F f) {
  // Sixteen steps cover the whole mask word: mask 0x0005 calls f(0) and then f(2).
  forEachMaskBit(mask, f, std::make_index_sequence<16>{});
}

template <int S>
CPU68K_INLINE uint32_t hostLoad(uintptr_t p) {
  if constexpr (S == 2)
    return hostLoad16(p);
  else
    return hostLoad32(p);
}
template <int S>
CPU68K_INLINE void hostStore(uintptr_t p, uint32_t v) {
  if constexpr (S == 2)
    hostStore16(p, v);
  else
    hostStore32(p, v);
}

// Register by register through the bus, for blocks outside a remembered
// direct region; the run state holds the handler's PC.
template <int S, int Mode>
[[gnu::noinline]] void movemToMemorySlow(uint32_t mask, uint32_t reg, uint32_t address) {
  // bits &= bits - 1 clears the lowest set bit, so the loop runs once per register named and not
  // at all for an empty mask.
  for (uint32_t bits = mask; bits; bits &= bits - 1) {
    if constexpr (Mode == 4) {
      // With predecrement the mask is reversed: bit 0 names A7 and bit 15 names D0, hence 15 minus
      // the bit number. The address drops before each write, so registers still end up in memory
      // with D0 lowest.
      address -= S;
      writeMem<S>(address, registerByIndex(15 - std::countr_zero(bits)), rs.pc);
    } else {
      writeMem<S>(address, registerByIndex(std::countr_zero(bits)), rs.pc);
      address += S;
    }
  }
  // A(reg) is written back after the loop, so if it is in the list itself, the value stored is the
  // one from before the instruction.
  if constexpr (Mode == 4) A(reg) = address;
}

template <int S, int Mode>
[[gnu::noinline]] void movemFromMemorySlow(uint32_t mask, uint32_t reg, uint32_t address) {
  for (uint32_t bits = mask; bits; bits &= bits - 1) {
    // Word loads are sign-extended into the full 32 bits, for data registers as well as address
    // registers.
    registerByIndex(std::countr_zero(bits)) = signExtend<S>(readMem<S>(address, rs.pc));
    address += S;
  }
  // Written last so that the final address wins over a value the loop may have loaded into the
  // same register.
  if constexpr (Mode == 3) A(reg) = address;
}

// Registers named by a MOVEM mask (std::popcount would be a library call
// on the baseline instruction set). The count comes from the mask, not from
// the pointer the block moves leave behind: the address register written
// back, and through it the next MOVEM, would otherwise wait for all of them.
constexpr std::array<uint8_t, 256> kBitCounts = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
  return t;
}();
// Adds the counts of the two mask bytes: 0x0F03 gives 2 + 4 = 6 registers.
CPU68K_INLINE int32_t maskCount(uint32_t mask) {
  return kBitCounts[mask & 0xFF] + kBitCounts[(mask >> 8) & 0xFF];
}

// A block that lies wholly in a remembered direct region is moved straight
// to or from host memory; any other goes access by access.
template <int I>
struct MovemToMemory {
  static constexpr int S = I / 6 == 0 ? 2 : 4;
  static constexpr int mode = kMovemToMemory[I % 6];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // The mask is the first word after the opcode, so it has to be fetched before eaAddress
    // consumes any extension words of its own.
    uint32_t mask = fetch16(pc);
    uint32_t reg = op & 7;
    int32_t moved = maskCount(mask);
    uint32_t bytes = static_cast<uint32_t>(moved) * S;
    if constexpr (mode == 4) {
      uint32_t address = A(reg);
      // A predecrement block ends at A(reg), so the region check starts at address - bytes. Three
      // longs from 0x1000 occupy 0xFF4 to 0xFFF. A zero result selects the slow path.
      if (uintptr_t host = directBlock<S>(TABLE_WRITE_WORD, address - bytes, bytes)) {
        host += bytes;
        forEachMaskBit(mask, [&host](uint32_t k) {
          // Starts one past the block and steps down before each store, so that the reversed mask
          // puts the highest register at the highest address.
          host -= S;
          hostStore<S>(host, registerByIndex(15 - k));
        });
        A(reg) = address - bytes;
      } else {
        // The slow path works on rs.pc, so pc is stored there before the call and must be reloaded
        // after it.
        rs.pc = pc;
        movemToMemorySlow<S, mode>(mask, reg, address);
        pc = rs.pc;
      }
    } else {
      uint32_t address = eaAddress<S, mode>(reg, pc);
      if (uintptr_t host = directBlock<S>(TABLE_WRITE_WORD, address, bytes)) {
        forEachMaskBit(mask, [&host](uint32_t k) {
          hostStore<S>(host, registerByIndex(k));
          host += S;
        });
      } else {
        rs.pc = pc;
        movemToMemorySlow<S, mode>(mask, reg, address);
        pc = rs.pc;
      }
    }
    // Three longs in mode 5 cost 8 + 3 * 8 + 4 = 36 cycles.
    charge(8 + moved * (S == 2 ? 4 : 8) + movemEaTime(mode));
    return pc;
  }
};

template <int I>
struct MovemFromMemory {
  static constexpr int S = I / 8 == 0 ? 2 : 4;
  static constexpr int mode = kMovemFromMemory[I % 8];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t mask = fetch16(pc);
    uint32_t reg = op & 7;
    uint32_t address = eaAddress<S, mode>(reg, pc);
    int32_t moved = maskCount(mask);
    uint32_t bytes = static_cast<uint32_t>(moved) * S;
    if (uintptr_t host = directBlock<S>(TABLE_READ_WORD, address, bytes)) {
      forEachMaskBit(mask, [&host](uint32_t k) {
        // Has to match the slow path: a word is sign-extended to fill the whole register.
        registerByIndex(k) = signExtend<S>(hostLoad<S>(host));
        host += S;
      });
      // Follows the loads, so the incremented address replaces a value just loaded into A(reg).
      // With an empty mask bytes is 0 and the register keeps its address.
      if constexpr (mode == 3) A(reg) = address + bytes;
    } else {
      rs.pc = pc;
      movemFromMemorySlow<S, mode>(mask, reg, address);
      pc = rs.pc;
    }
    charge(12 + moved * (S == 2 ? 4 : 8) + movemEaTime(mode));
    return pc;
  }
};

// I % 4 selects the form: 0 and 1 load a word or a long from memory, 2 and 3 store one. I / 4 is
// the data register.
template <int I>
struct Movep {
  static constexpr uint32_t dx = I / 4;
  static constexpr int form = I % 4;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t address = A(op & 7) + signExtend<2>(fetch16(pc));
    constexpr int bytes = (form & 1) ? 4 : 2;
    if constexpr (form < 2) {
      uint32_t v = 0;
      // Uses every second byte address, most significant byte first: a long at address 0x100 is
      // gathered from 0x100, 0x102, 0x104 and 0x106.
      for (int i = 0; i < bytes; ++i) v = (v << 8) | readByte(address + 2 * i, pc);
      // A word load replaces just the low half of the data register.
      if constexpr (bytes == 2)
        writeD<2>(dx, v);
      else
        D(dx) = v;
    } else {
      // The shift brings the highest byte out first: a long uses shifts of 24, 16, 8 and 0, a word
      // 8 and 0.
      for (int i = 0; i < bytes; ++i) writeByte(address + 2 * i, D(dx) >> (8 * (bytes - 1 - i)), pc);
    }
    charge(bytes == 2 ? 16 : 24);
    return pc;
  }
};

template <int I>
struct Exg {
  static constexpr uint32_t rx = I / 3;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t ry = op & 7;
    // I % 3 chooses the pair: 0 swaps two data registers, 1 two address registers, and 2 data
    // register rx with address register ry. The swap is always of all 32 bits.
    uint32_t& a = I % 3 == 1 ? A(rx) : D(rx);
    uint32_t& b = I % 3 == 0 ? D(ry) : A(ry);
    uint32_t t = a;
    a = b;
    b = t;
    charge(6);
    return pc;
  }
};

template <bool Add, int I>
struct Extended {
  static constexpr int S = I / 16 == 0 ? 1 : I / 16 == 1 ? 2 : 4;
  static constexpr uint32_t rx = (I / 2) % 8;
  static constexpr bool memory = I % 2;
  static uint32_t operate(uint32_t d, uint32_t s) {
    if constexpr (Add)
      return addxWithFlags<S>(d, s);
    else
      return subxWithFlags<S>(d, s);
  }
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t ry = op & 7;
    if constexpr (!memory) {
      writeD<S>(rx, operate(readD<S>(rx), readD<S>(ry)));
      charge(S == 4 ? 8 : 4);
    } else {
      // stepOf gets the register number because a byte step through A7 is 2 on the 68000, which
      // keeps the stack pointer even.
      uint32_t sa = A(ry) - stepOf<S>(ry);
      uint32_t s = readMem<S>(sa, pc);
      // Stored before da is computed: when rx and ry are the same register, the destination
      // operand lies one step below the source.
      A(ry) = sa;
      uint32_t da = A(rx) - stepOf<S>(rx);
      uint32_t d = readMem<S>(da, pc);
      writeMem<S>(da, operate(d, s), pc);
      // Moved only once the result is written; until then da carries the new address.
      A(rx) = da;
      charge(S == 4 ? 30 : 18);
    }
    return pc;
  }
};

template <int I>
struct Cmpm {
  static constexpr int S = I / 8 == 0 ? 1 : I / 8 == 1 ? 2 : 4;
  static constexpr uint32_t rx = I % 8;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t ry = op & 7;
    uint32_t s = readMem<S>(A(ry), pc);
    // Must come before the second read. If rx equals ry, the destination operand is then the
    // element after the source, and the register advances twice.
    A(ry) += stepOf<S>(ry);
    uint32_t d = readMem<S>(A(rx), pc);
    A(rx) += stepOf<S>(rx);
    // Sets the flags for d - s; the difference itself is discarded.
    subWithFlags<S, false>(d, s);
    charge(S == 4 ? 20 : 12);
    return pc;
  }
};

template <int I>
struct MoveToSr {
  static constexpr int mode = kDataModes[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // Checked before the operand is read, so a user-mode attempt causes no memory access and no
    // register step of the addressing mode.
    if (!supervisor()) return privilegeViolation(pc);
    installSr(readEa<2, mode>(op & 7, pc));
    charge(12 + eaTime<2>(mode));
    // The SR contains the interrupt mask, so a new value can change which interrupts are
    // acceptable. The other handlers here that call installSr ask for this recheck too.
    requestRecheck();
    return pc;
  }
};

template <int I>
struct MoveToCcr {
  static constexpr int mode = kDataModes[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // No privilege check, because the condition codes belong to user mode as well.
    unpackCcr(readEa<2, mode>(op & 7, pc));
    charge(12 + eaTime<2>(mode));
    return pc;
  }
};

template <int I>
struct MoveFromSr {
  static constexpr int mode = kDataAlterable[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    writeEa<2, mode>(op & 7, packSr(), pc);
    charge(mode == 0 ? 6 : 8 + eaTime<2>(mode));
    return pc;
  }
};

template <int I>
using Addx = Extended<true, I>;
template <int I>
using Subx = Extended<false, I>;

// ---- single handlers ------------------------------------------------------

uint32_t opcodeAddress(uintptr_t pc) { return pcAddress(pc) - 2; }

// TRAP #n uses vector 32 + n, so TRAP #3 raises 35. The saved address is that of the next
// instruction, where RTE resumes.
uintptr_t opTrap(uint32_t op, uintptr_t pc) { return raiseException(32 + (op & 15), pcAddress(pc), 34, pc); }

uintptr_t opLink(uint32_t op, uintptr_t pc) {
  uint32_t reg = op & 7;
  uint32_t displacement = signExtend<2>(fetch16(pc));
  push32(A(reg), pc);
  A(reg) = A(7);
  // The displacement is signed and normally negative: 0xFFF8 lowers A(7) by 8 to reserve that many
  // bytes below the saved register.
  A(7) += displacement;
  charge(16);
  return pc;
}

uintptr_t opUnlk(uint32_t op, uintptr_t pc) {
  uint32_t reg = op & 7;
  A(7) = A(reg);
  uint32_t v = readLong(A(7), pc);
  A(7) += 4;
  // Comes after the increment, so for UNLK A7 the value read from the stack is what remains.
  A(reg) = v;
  charge(12);
  return pc;
}

uintptr_t opSwap(uint32_t op, uintptr_t pc) {
  uint32_t& d = D(op & 7);
  // 0x12345678 becomes 0x56781234; the flags are then taken from all 32 bits.
  d = (d >> 16) | (d << 16);
  setLogicFlags<4>(d);
  charge(4);
  return pc;
}

uintptr_t opExtW(uint32_t op, uintptr_t pc) {
  // Byte 0x80 becomes 0xFF80. The mask trims the sign extension to the word that is stored and
  // tested, and the upper half of the register stays.
  uint32_t v = signExtend<1>(readD<1>(op & 7)) & 0xFFFF;
  writeD<2>(op & 7, v);
  setLogicFlags<2>(v);
  charge(4);
  return pc;
}

uintptr_t opExtL(uint32_t op, uintptr_t pc) {
  uint32_t v = signExtend<2>(readD<2>(op & 7));
  D(op & 7) = v;
  setLogicFlags<4>(v);
  charge(4);
  return pc;
}

uintptr_t opMoveToUsp(uint32_t op, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  // Past the check the processor is in supervisor mode, so the inactive stack pointer is the user
  // one.
  cpu.inactiveStackPointer = A(op & 7);
  charge(4);
  return pc;
}

uintptr_t opMoveFromUsp(uint32_t op, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  A(op & 7) = cpu.inactiveStackPointer;
  charge(4);
  return pc;
}

uintptr_t opNop(uint32_t, uintptr_t pc) {
  charge(4);
  return pc;
}

uintptr_t opReset(uint32_t, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  return resetInstruction(pc);
}

uintptr_t opStop(uint32_t, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  // fetch16 also moves pc past the operand word, so execution later resumes at the following
  // instruction.
  stopInstruction(fetch16(pc));
  return pc;
}

uintptr_t opRte(uint32_t, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  // The frame is six bytes: the SR at sp and the return address at sp + 2. Both are read before
  // any register changes.
  uint32_t sp = A(7);
  uint32_t newSr = readWord(sp, pc);
  uint32_t newPc = readLong(sp + 2, pc);
  // Must precede installSr: the new SR may leave supervisor mode, and A(7) would then be the other
  // stack pointer.
  A(7) = sp + 6;
  installSr(newSr);
  charge(20);
  pc = jumpTo(newPc);
  requestRecheck();
  return pc;
}

uintptr_t opRts(uint32_t, uintptr_t pc) {
  uint32_t newPc = readLong(A(7), pc);
  A(7) += 4;
  charge(16);
  return jumpTo(newPc);
}

uintptr_t opTrapv(uint32_t, uintptr_t pc) {
  // Vector 7 saves the address after the opcode, so the handler returns behind TRAPV and not to
  // it.
  if (flagV()) return raiseException(7, pcAddress(pc), 38, pc);
  charge(4);
  return pc;
}

uintptr_t opRtr(uint32_t, uintptr_t pc) {
  uint32_t ccr = readWord(A(7), pc);
  A(7) += 2;
  uint32_t newPc = readLong(A(7), pc);
  A(7) += 4;
  // The word popped first supplies the condition codes alone; the system half of the SR is
  // unaffected, so no privilege check is needed.
  unpackCcr(ccr);
  charge(20);
  return jumpTo(newPc);
}

template <int Op>
uintptr_t opImmediateCcr(uint32_t, uintptr_t pc) {
  // The operand occupies a full word, but only its low byte applies to the CCR.
  uint32_t v = fetch16(pc) & 0xFF;
  uint32_t ccr = packCcr();
  unpackCcr(Op == OP_OR ? ccr | v : Op == OP_AND ? ccr & v : ccr ^ v);
  charge(20);
  return pc;
}

template <int Op>
uintptr_t opImmediateSr(uint32_t, uintptr_t pc) {
  if (!supervisor()) return privilegeViolation(pc);
  uint32_t v = fetch16(pc);
  uint32_t sr = packSr();
  // Works on the full 16 bits, so the mode and interrupt mask can change along with the flags.
  installSr(Op == OP_OR ? sr | v : Op == OP_AND ? sr & v : sr ^ v);
  charge(20);
  requestRecheck();
  return pc;
}

// These exceptions save the address of the opcode itself, pc having already passed it, so a
// handler can look at the word that raised them.
uintptr_t opLineA(uint32_t, uintptr_t pc) { return raiseException(10, opcodeAddress(pc), 34, pc); }
uintptr_t opLineF(uint32_t, uintptr_t pc) { return raiseException(11, opcodeAddress(pc), 34, pc); }
uintptr_t opIllegal(uint32_t, uintptr_t pc) { return raiseException(4, opcodeAddress(pc), 34, pc); }
uintptr_t opIllegal4AFB(uint32_t, uintptr_t pc) { return raiseException(4, opcodeAddress(pc), 34, pc); }
uintptr_t opIllegal4AFC(uint32_t, uintptr_t pc) { return raiseException(4, opcodeAddress(pc), 34, pc); }

}  // namespace

// Each count must equal the number of values the template decodes from I: 32 is sixteen conditions
// times two displacement forms, and MovemToMemory's 12 is two sizes times six modes.
CPU68K_DEFINE_HANDLERS(Bcc, 32)
CPU68K_DEFINE_HANDLERS(Dbcc, 16)
CPU68K_DEFINE_HANDLERS(Jmp, 7)
CPU68K_DEFINE_HANDLERS(Jsr, 7)
CPU68K_DEFINE_HANDLERS(Lea, 56)
CPU68K_DEFINE_HANDLERS(Pea, 7)
CPU68K_DEFINE_HANDLERS(MovemToMemory, 12)
CPU68K_DEFINE_HANDLERS(MovemFromMemory, 16)
CPU68K_DEFINE_HANDLERS(Movep, 32)
CPU68K_DEFINE_HANDLERS(Exg, 24)
CPU68K_DEFINE_HANDLERS(Addx, 48)
CPU68K_DEFINE_HANDLERS(Subx, 48)
CPU68K_DEFINE_HANDLERS(Cmpm, 24)
CPU68K_DEFINE_HANDLERS(MoveToSr, 11)
CPU68K_DEFINE_HANDLERS(MoveToCcr, 11)
CPU68K_DEFINE_HANDLERS(MoveFromSr, 8)

const std::array<Handler, 26> handlersSingle = {{
    opTrap,
    opLink,
    opUnlk,
    opSwap,
    opExtW,
    opExtL,
    opMoveToUsp,
    opMoveFromUsp,
    opNop,
    opReset,
    opStop,
    opRte,
    opRts,
    opTrapv,
    opRtr,
    opImmediateCcr<OP_OR>,
    opImmediateCcr<OP_AND>,
    opImmediateCcr<OP_EOR>,
    opImmediateSr<OP_OR>,
    opImmediateSr<OP_AND>,
    opImmediateSr<OP_EOR>,
    opLineA,
    opLineF,
    opIllegal,
    opIllegal4AFB,
    opIllegal4AFC,
}};

}  // namespace m68k
