// Shifts and rotates (register and memory forms) and the single-bit
// instructions BTST, BCHG, BCLR, BSET.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

enum ShiftOp { SH_ASR, SH_ASL, SH_LSR, SH_LSL, SH_ROXR, SH_ROXL, SH_ROR, SH_ROL };

// Shifts v (masked to the size) by n (0-63) and sets the flags.
template <int Op, int S>
uint32_t shift(uint32_t v, uint32_t n) {
  constexpr uint32_t bits = S * 8;
  constexpr uint32_t mask = sizeMask<S>;
  uint32_t r = v;
  uint32_t carry = 0;
  uint32_t overflow = 0;
  // A zero count, possible only from a count register, leaves the value and X alone. C is cleared,
  // except that the rotates through X copy X into it.
  if (n == 0) {
    if constexpr (Op == SH_ROXL || Op == SH_ROXR) carry = flagX();
  } else if constexpr (Op == SH_ASL || Op == SH_LSL) {
    // C and X take the last bit shifted out, and counts beyond the size have pushed out only
    // zeros. The size itself is handled apart on the next line because a 32-bit shift by 32 is
    // undefined.
    carry = n > bits ? 0 : static_cast<uint32_t>((static_cast<uint64_t>(v) >> (bits - n)) & 1);
    r = n >= bits ? 0 : (v << n) & mask;
    setExtend(carry);
    if constexpr (Op == SH_ASL) {
      if (n >= bits) {
        // The final sign is 0 here, so any set bit that passed through the sign position was a
        // change.
        overflow = v != 0;
      } else {
        // Every bit shifted through the sign position must equal the final sign.
        int64_t sv = static_cast<int32_t>(signExtend<S>(v));
        // The top n + 1 bits must all be equal. Byte 0xC0 by 1 gives -1 and no overflow; 0x81 by 1
        // gives -2 and sets V.
        int64_t top = sv >> (bits - 1 - n);
        overflow = !(top == 0 || top == -1);
      }
    }
  } else if constexpr (Op == SH_ASR) {
    int64_t sv = static_cast<int32_t>(signExtend<S>(v));
    // From the full size on, the result and the carry are copies of the sign, so larger counts can
    // stop there. The 64-bit value makes a shift by 32 valid.
    uint32_t shiftBy = n >= bits ? bits : n;
    r = static_cast<uint32_t>(sv >> shiftBy) & mask;
    carry = static_cast<uint32_t>((sv >> (shiftBy - 1)) & 1);
    setExtend(carry);
  } else if constexpr (Op == SH_LSR) {
    r = n >= bits ? 0 : v >> n;
    carry = n > bits ? 0 : (v >> (n - 1)) & 1;
    setExtend(carry);
  } else if constexpr (Op == SH_ROL || Op == SH_ROR) {
    // Whole turns leave the value unchanged, but C is still taken from the result. X is not
    // touched by these rotates.
    uint32_t k = n % bits;
    if (k) r = Op == SH_ROL ? ((v << k) | (v >> (bits - k))) & mask : ((v >> k) | (v << (bits - k))) & mask;
    carry = Op == SH_ROL ? r & 1 : msb<S>(r);
  } else {
    // X is one more bit of the ring, so a byte comes round after 9 steps, a word after 17 and a
    // long after 33.
    uint32_t k = n % (bits + 1);
    if (k == 0) {
      carry = flagX();
    } else {
      constexpr uint64_t wide = (uint64_t{1} << (bits + 1)) - 1;
      // X sits just above the operand. Byte 0x01 with X set is 0x101; ROXR by 1 makes it 0x180, so
      // the result is 0x80 and X is set again.
      uint64_t full = (static_cast<uint64_t>(flagX()) << bits) | v;
      if constexpr (Op == SH_ROXL)
        full = ((full << k) | (full >> (bits + 1 - k))) & wide;
      else
        full = ((full >> k) | (full << (bits + 1 - k))) & wide;
      r = static_cast<uint32_t>(full) & mask;
      carry = static_cast<uint32_t>(full >> bits) & 1;
      setExtend(carry);
    }
  }
  if constexpr (Op == SH_ASL)
    setCarryOverflow(carry, overflow);
  else
    setCarry(carry);
  setResultFlags<S>(r);
  return r;
}

template <int Op, int I>
struct Shift {
  // Indexes below 48 are size * 16 + count kind * 8 + count field, and the last seven are memory
  // modes. I = 29 is a word shift counted by D5.
  static constexpr bool memory = I >= 48;
  static constexpr int S = memory ? 2 : (I / 16 == 0 ? 1 : I / 16 == 1 ? 2 : 4);
  static constexpr bool registerCount = !memory && ((I / 8) % 2) == 1;
  static constexpr uint32_t countField = I % 8;
  // The inner choice keeps the table index valid for register forms too.
  static constexpr int mode = memory ? kMemoryAlterable[memory ? I - 48 : 0] : 0;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t reg = op & 7;
    if constexpr (memory) {
      modifyEa<2, mode>(reg, pc, [](uint32_t v) { return shift<Op, 2>(v, 1); });
      charge(8 + eaTime<2>(mode));
    } else {
      // An immediate field of 0 means 8, while a register count is taken modulo 64 and may be 0.
      uint32_t n = registerCount ? D(countField) & 63 : (countField == 0 ? 8 : countField);
      writeD<S>(reg, shift<Op, S>(readD<S>(reg), n));
      // The time follows the full count, not the one reduced by a rotate: a long rotate by 63
      // costs 134.
      charge((S == 4 ? 8 : 6) + 2 * static_cast<int32_t>(n));
    }
    return pc;
  }
};

enum BitOp { BIT_TST, BIT_CHG, BIT_CLR, BIT_SET };

template <int Op>
uint32_t changeBit(uint32_t v, uint32_t bit) {
  // Z reports the bit as it was before the change; no other flag is written.
  rs.notZero = (v >> bit) & 1;
  if constexpr (Op == BIT_CHG)
    return v ^ (1u << bit);
  else if constexpr (Op == BIT_CLR)
    return v & ~(1u << bit);
  else if constexpr (Op == BIT_SET)
    return v | (1u << bit);
  else
    return v;
}

// The bit number wraps at 32 in a data register and at 8 in memory, so bit 35 is bit 3 in both.
// BTST only reads, which lets it take modes that cannot be written.
template <int Op, int mode>
void bitOperation(uint32_t reg, uint32_t bit, uintptr_t& pc) {
  if constexpr (mode == 0) {
    uint32_t r = changeBit<Op>(D(reg), bit & 31);
    if constexpr (Op != BIT_TST) D(reg) = r;
  } else if constexpr (Op == BIT_TST) {
    changeBit<Op>(readEa<1, mode>(reg, pc), bit & 7);
  } else {
    modifyEa<1, mode>(reg, pc, [bit](uint32_t v) { return changeBit<Op>(v, bit & 7); });
  }
}

template <int Op, int I>
struct BitDynamic {
  static constexpr int count = Op == BIT_TST ? 11 : 8;
  static constexpr int mode = Op == BIT_TST ? kDataModes[I % count] : kDataAlterable[I % count];
  static constexpr uint32_t bitReg = I / count;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    bitOperation<Op, mode>(op & 7, D(bitReg), pc);
    if constexpr (mode == 0)
      charge(Op == BIT_TST ? 6 : Op == BIT_CLR ? 10 : 8);
    else if constexpr (mode == 11)
      charge(10);  // BTST Dn,#imm
    else
      charge((Op == BIT_TST ? 4 : 8) + eaTime<1>(mode));
    return pc;
  }
};

template <int Op, int I>
struct BitStatic {
  static constexpr int mode = Op == BIT_TST ? kDataModes[I] : kDataAlterable[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // The bit number word comes before the operand's extension words, so it must be fetched first.
    uint32_t bit = fetch16(pc) & 0xFF;
    bitOperation<Op, mode>(op & 7, bit, pc);
    if constexpr (mode == 0)
      charge(Op == BIT_TST ? 10 : Op == BIT_CLR ? 14 : 12);
    else
      charge((Op == BIT_TST ? 8 : 12) + eaTime<1>(mode));
    return pc;
  }
};

template <int I>
using Asr = Shift<SH_ASR, I>;
template <int I>
using Asl = Shift<SH_ASL, I>;
template <int I>
using Lsr = Shift<SH_LSR, I>;
template <int I>
using Lsl = Shift<SH_LSL, I>;
template <int I>
using Roxr = Shift<SH_ROXR, I>;
template <int I>
using Roxl = Shift<SH_ROXL, I>;
template <int I>
using Ror = Shift<SH_ROR, I>;
template <int I>
using Rol = Shift<SH_ROL, I>;
template <int I>
using BtstDn = BitDynamic<BIT_TST, I>;
template <int I>
using BchgDn = BitDynamic<BIT_CHG, I>;
template <int I>
using BclrDn = BitDynamic<BIT_CLR, I>;
template <int I>
using BsetDn = BitDynamic<BIT_SET, I>;
template <int I>
using BtstImm = BitStatic<BIT_TST, I>;
template <int I>
using BchgImm = BitStatic<BIT_CHG, I>;
template <int I>
using BclrImm = BitStatic<BIT_CLR, I>;
template <int I>
using BsetImm = BitStatic<BIT_SET, I>;

}  // namespace

// 55 is 48 register forms plus 7 memory modes. The dynamic bit tables have 8 bit registers times
// 11 or 8 modes, the static ones a single row of modes.
CPU68K_DEFINE_HANDLERS(Asr, 55)
CPU68K_DEFINE_HANDLERS(Asl, 55)
CPU68K_DEFINE_HANDLERS(Lsr, 55)
CPU68K_DEFINE_HANDLERS(Lsl, 55)
CPU68K_DEFINE_HANDLERS(Roxr, 55)
CPU68K_DEFINE_HANDLERS(Roxl, 55)
CPU68K_DEFINE_HANDLERS(Ror, 55)
CPU68K_DEFINE_HANDLERS(Rol, 55)
CPU68K_DEFINE_HANDLERS(BtstDn, 88)
CPU68K_DEFINE_HANDLERS(BchgDn, 64)
CPU68K_DEFINE_HANDLERS(BclrDn, 64)
CPU68K_DEFINE_HANDLERS(BsetDn, 64)
CPU68K_DEFINE_HANDLERS(BtstImm, 11)
CPU68K_DEFINE_HANDLERS(BchgImm, 8)
CPU68K_DEFINE_HANDLERS(BclrImm, 8)
CPU68K_DEFINE_HANDLERS(BsetImm, 8)

}  // namespace m68k
