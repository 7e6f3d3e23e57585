// MULU, MULS, DIVU, DIVS, CHK and the decimal instructions ABCD, SBCD, NBCD.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

// Number of 1 bits of a 16-bit value.
inline int ones16(uint32_t v) {
  // Counts are summed in parallel over pairs, nibbles and bytes. 0xFFFF goes through 0xAAAA,
  // 0x4444 and 0x0808 to 16, which is why the final mask keeps five bits.
  v = v - ((v >> 1) & 0x5555);
  v = (v & 0x3333) + ((v >> 2) & 0x3333);
  v = (v + (v >> 4)) & 0x0F0F;
  return static_cast<int>((v + (v >> 8)) & 0x1F);
}

enum MulDivOp { MD_MULU, MD_MULS, MD_DIVU, MD_DIVS, MD_CHK };

// An overflowing division sets V and clears C, N and Z; the callers leave the data register
// untouched.
void divideOverflow() {
  setCarryOverflow(0, 1);
  rs.signN = 0;
  rs.notZero = 1;
}

// The remainder goes in the high word and the quotient in the low word, and only the quotient
// decides the flags. 100007 / 10 stores 0x00072710.
void setQuotient(uint32_t reg, uint32_t quotient, uint32_t remainder) {
  D(reg) = (remainder << 16) | (quotient & 0xFFFF);
  setLogicFlags<2>(quotient);
}

template <int Op, int I>
struct MulDiv {
  // The index is register * 11 + mode entry, giving the 88 handlers of each operation.
  static constexpr int mode = kDataModes[I % 11];
  static constexpr uint32_t reg = I / 11;
  static constexpr int ea = eaTime<2>(mode);
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t s = readEa<2, mode>(op & 7, pc);
    if constexpr (Op == MD_MULU) {
      uint32_t r = readD<2>(reg) * s;
      D(reg) = r;
      setLogicFlags<4>(r);
      charge(38 + 2 * ones16(s) + ea);
    } else if constexpr (Op == MD_MULS) {
      uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(readD<2>(reg))) *
                                         static_cast<int16_t>(s));
      D(reg) = r;
      setLogicFlags<4>(r);
      // The time of MULS depends on the bit changes in the source with a 0 appended below it.
      // 0xFFFF has one change and costs 40 plus the operand time; 0x5555 has 16 and costs 70.
      uint32_t appended = s << 1;
      charge(38 + 2 * ones16((appended ^ (appended >> 1)) & 0xFFFF) + ea);
    } else if constexpr (Op == MD_DIVU) {
      // A zero divisor must leave before the division. The exception gets its own time, and the
      // register keeps its value.
      if (s == 0) return raiseException(5, pcAddress(pc), 38 + ea, pc);
      uint32_t quotient = D(reg) / s;
      if (quotient > 0xFFFF)
        divideOverflow();
      else
        setQuotient(reg, quotient, D(reg) % s);
      charge(133 + ea);
    } else if constexpr (Op == MD_DIVS) {
      if (s == 0) return raiseException(5, pcAddress(pc), 38 + ea, pc);
      // 64 bits keep 0x80000000 / -1 defined: the quotient 2147483648 then simply fails the range
      // test below.
      int64_t dividend = static_cast<int32_t>(D(reg));
      int64_t divisor = static_cast<int16_t>(s);
      // Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
      // gives -3 and -1, stored as 0xFFFFFFFD.
      int64_t quotient = dividend / divisor;
      if (quotient > 32767 || quotient < -32768)
        divideOverflow();
      else
        setQuotient(reg, static_cast<uint32_t>(quotient), static_cast<uint32_t>(dividend % divisor));
      charge(150 + ea);
    } else {
      int32_t bound = static_cast<int16_t>(s);
      int32_t value = static_cast<int16_t>(readD<2>(reg));
      rs.notZero = 1;
      setCarryOverflow(0, 0);
      // Both ends of 0 to bound are accepted. N tells the exception handler which side failed: set
      // below zero, cleared above the bound. With a negative bound every value traps.
      if (value < 0 || value > bound) {
        rs.signN = value < 0 ? 0x80000000u : 0;
        return raiseException(6, pcAddress(pc), 40 + ea, pc);
      }
      rs.signN = 0;
      charge(10 + ea);
    }
    return pc;
  }
};

// Decimal add and subtract of two bytes with X; the flags as the decimal
// instructions set them (Z only cleared).
uint32_t decimalAdd(uint32_t d, uint32_t s) {
  uint32_t x = flagX();
  uint32_t sum = d + s + x;
  // The carry out of the low digit is needed as well as the test for a digit above 9: 8 + 8 leaves
  // a low digit of 0 but still needs the 6.
  bool half = ((d & 15) + (s & 15) + x) > 15;
  bool carry = sum > 0xFF;
  uint32_t b = sum & 0xFF;
  if ((b & 15) > 9 || half) {
    if (b + 6 > 0xFF) carry = true;
    b = (b + 6) & 0xFF;
  }
  // The test uses the sum before the low correction. 0x99 + 0x01 gives 0x9A, then 0xA0, and the
  // 0x60 added here leaves 0x00 with carry.
  if (sum > 0x99 || carry) {
    b = (b + 0x60) & 0xFF;
    carry = true;
  }
  setCarryOverflow(carry, 0);
  setExtend(carry);
  // Bits are gathered, not replaced, so after a chain of bytes Z remains set only if every result
  // was zero.
  rs.notZero |= b;
  rs.signN = atTop<1>(b);
  return b;
}

// The low digit is corrected by 6 after a half borrow and the high digit by
// 0x60 after a borrow; a correction that borrows again also sets C.
uint32_t decimalSubtract(uint32_t d, uint32_t s) {
  uint32_t x = flagX();
  uint32_t diff = d - s - x;
  // Bits 3 and 7 hold the borrows out of the two digits. The next line turns 0x08 into 6 and 0x80
  // into 0x60: 0x42 - 0x15 gives 0x2D, corrected to 0x27.
  uint32_t borrows = ((~d & s) | (diff & ~d) | (diff & s)) & 0x88;
  uint32_t corrected = diff - (borrows - (borrows >> 2));
  uint32_t borrow = ((borrows | (~diff & corrected)) >> 7) & 1;
  uint32_t b = corrected & 0xFF;
  setCarryOverflow(borrow, 0);
  setExtend(borrow);
  rs.notZero |= b;
  rs.signN = atTop<1>(b);
  return b;
}

template <bool Add, int I>
struct Decimal {
  static constexpr uint32_t rx = I / 2;
  static constexpr bool memory = I % 2;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t ry = op & 7;
    if constexpr (!memory) {
      uint32_t r = Add ? decimalAdd(readD<1>(rx), readD<1>(ry)) : decimalSubtract(readD<1>(rx), readD<1>(ry));
      writeD<1>(rx, r);
      charge(6);
    } else {
      // The source register is stored before the destination address is formed, so with rx equal
      // to ry the destination lies one step below the source.
      uint32_t sa = A(ry) - stepOf<1>(ry);
      uint32_t s = readByte(sa, pc);
      A(ry) = sa;
      uint32_t da = A(rx) - stepOf<1>(rx);
      uint32_t d = readByte(da, pc);
      writeByte(da, Add ? decimalAdd(d, s) : decimalSubtract(d, s), pc);
      A(rx) = da;
      charge(18);
    }
    return pc;
  }
};

template <int I>
struct Nbcd {
  static constexpr int mode = kDataAlterable[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // Subtracting from 0 gives the ten's complement, less X: 0x25 with X clear becomes 0x75 and
    // sets the borrow.
    modifyEa<1, mode>(op & 7, pc, [](uint32_t v) { return decimalSubtract(0, v); });
    charge(mode == 0 ? 6 : 8 + eaTime<1>(mode));
    return pc;
  }
};

template <int I>
using Mulu = MulDiv<MD_MULU, I>;
template <int I>
using Muls = MulDiv<MD_MULS, I>;
template <int I>
using Divu = MulDiv<MD_DIVU, I>;
template <int I>
using Divs = MulDiv<MD_DIVS, I>;
template <int I>
using Chk = MulDiv<MD_CHK, I>;
template <int I>
using Abcd = Decimal<true, I>;
template <int I>
using Sbcd = Decimal<false, I>;

}  // namespace

CPU68K_DEFINE_HANDLERS(Mulu, 88)
CPU68K_DEFINE_HANDLERS(Muls, 88)
CPU68K_DEFINE_HANDLERS(Divu, 88)
CPU68K_DEFINE_HANDLERS(Divs, 88)
CPU68K_DEFINE_HANDLERS(Chk, 88)
CPU68K_DEFINE_HANDLERS(Abcd, 16)
CPU68K_DEFINE_HANDLERS(Sbcd, 16)
CPU68K_DEFINE_HANDLERS(Nbcd, 8)

}  // namespace m68k
