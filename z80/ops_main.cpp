// The unprefixed opcodes, and the same table after DD and FD, where HL, H, L
// and (HL) become IX/IY, their halves and (IX+d). An opcode is decoded at
// compile time from its fields: x = bits 7-6, y = bits 5-3, z = bits 2-0,
// p = y >> 1, q = y & 1.
#include <array>
#include <cstddef>
#include <utility>

#include "z80/z80_internal.h"

namespace {

// A DD or FD prefix is an M1 cycle of its own.
template <int X>
constexpr int kPrefix = X ? 4 : 0;

// (HL) or, after a prefix, (IX+d) with the displacement fetched.
template <int X>
Z80_INLINE uint16_t memOperand(Z80State& s, const Z80Bus& b) {
  if constexpr (X == 0)
    return s.hl;
  else
    return indexedAddress<X>(s, b);
}

// ---- 8-bit loads and arithmetic --------------------------------------------

// With a memory operand on one side, the register on the other is the real
// H or L even after a prefix.
template <int X, int y, int z>
int ld8(Z80State& s, const Z80Bus& b) {
  if constexpr (z == 6) {
    setReg8<0, y>(s, read8(b, memOperand<X>(s, b)));
    return X ? 19 : 7;
  } else if constexpr (y == 6) {
    write8(b, memOperand<X>(s, b), reg8<0, z>(s));
    return X ? 19 : 7;
  } else {
    setReg8<X, y>(s, reg8<X, z>(s));
    return 4 + kPrefix<X>;
  }
}

template <int X, int y, int z>
int aluReg(Z80State& s, const Z80Bus& b) {
  if constexpr (z == 6) {
    alu8<y>(s, read8(b, memOperand<X>(s, b)));
    return X ? 19 : 7;
  } else {
    alu8<y>(s, reg8<X, z>(s));
    return 4 + kPrefix<X>;
  }
}

template <int X, int y>
int aluImmediate(Z80State& s, const Z80Bus& b) {
  alu8<y>(s, fetch8(s, b));
  return 7 + kPrefix<X>;
}

template <int X, int y, bool decrement>
int incDec8(Z80State& s, const Z80Bus& b) {
  if constexpr (y == 6) {
    uint16_t a = memOperand<X>(s, b);
    uint8_t v = read8(b, a);
    write8(b, a, decrement ? dec8(s, v) : inc8(s, v));
    return X ? 23 : 11;
  } else {
    uint8_t v = reg8<X, y>(s);
    setReg8<X, y>(s, decrement ? dec8(s, v) : inc8(s, v));
    return 4 + kPrefix<X>;
  }
}

template <int X, int y>
int ldImmediate8(Z80State& s, const Z80Bus& b) {
  if constexpr (y == 6) {
    uint16_t a = memOperand<X>(s, b);  // the displacement comes before the value
    write8(b, a, fetch8(s, b));
    return X ? 19 : 10;
  } else {
    setReg8<X, y>(s, fetch8(s, b));
    return 7 + kPrefix<X>;
  }
}

// ---- accumulator and flag operations ---------------------------------------

void daa(Z80State& s) {
  uint8_t a = s.a, diff = 0, carry = s.f & CF;
  if ((s.f & HF) || (a & 0x0F) > 9) diff = 0x06;
  if (carry || a > 0x99) {
    diff |= 0x60;
    carry = CF;
  }
  uint8_t r = static_cast<uint8_t>((s.f & NF) ? a - diff : a + diff);
  s.f = static_cast<uint8_t>(kFlags.sz53p[r] | (s.f & NF) | ((a ^ r) & HF) | carry);
  s.a = r;
}

// y field of x = 0, z = 7: RLCA RRCA RLA RRA DAA CPL SCF CCF.
template <int X, int y>
int accumulatorOp(Z80State& s, const Z80Bus&) {
  constexpr uint8_t kept = SF | ZF | PF;
  uint8_t a = s.a, c = 0;
  if constexpr (y == 0) a = static_cast<uint8_t>((a << 1) | (a >> 7)), c = a & 1;
  if constexpr (y == 1) c = a & 1, a = static_cast<uint8_t>((a >> 1) | (a << 7));
  if constexpr (y == 2) c = a >> 7, a = static_cast<uint8_t>((a << 1) | (s.f & CF));
  if constexpr (y == 3) c = a & 1, a = static_cast<uint8_t>((a >> 1) | ((s.f & CF) << 7));
  if constexpr (y <= 3) {
    s.a = a;
    s.f = static_cast<uint8_t>((s.f & kept) | (a & (XF | YF)) | c);
  }
  if constexpr (y == 4) daa(s);
  if constexpr (y == 5) {
    s.a = static_cast<uint8_t>(~a);
    s.f = static_cast<uint8_t>((s.f & (kept | CF)) | HF | NF | (s.a & (XF | YF)));
  }
  // SCF and CCF: X/Y are A's bits when the previous instruction wrote F,
  // A | F's when it did not.
  if constexpr (y == 6) s.f = static_cast<uint8_t>((s.f & kept) | CF | (((s.q ^ s.f) | a) & (XF | YF)));
  if constexpr (y == 7)
    s.f = static_cast<uint8_t>(((s.f & (kept | CF)) | ((s.f & CF) << 4) | (((s.q ^ s.f) | a) & (XF | YF))) ^
                               CF);
  return 4 + kPrefix<X>;
}

// ---- 16-bit loads and arithmetic -------------------------------------------

template <int X, int p>
int ldPairImmediate(Z80State& s, const Z80Bus& b) {
  pair<X, p>(s) = fetch16(s, b);
  return 10 + kPrefix<X>;
}

template <int X, int p>
int addPair(Z80State& s, const Z80Bus&) {
  hlx<X>(s) = add16(s, hlx<X>(s), pair<X, p>(s));
  return 11 + kPrefix<X>;
}

template <int X, int p, bool decrement>
int incDecPair(Z80State& s, const Z80Bus&) {
  uint16_t& r = pair<X, p>(s);
  r = static_cast<uint16_t>(decrement ? r - 1 : r + 1);
  return 6 + kPrefix<X>;
}

// x = 0, z = 2: LD (BC),A  LD A,(BC)  LD (DE),A  LD A,(DE)  LD (nn),HL
// LD HL,(nn)  LD (nn),A  LD A,(nn). A store through A leaves A in WZ's high byte.
template <int X, int y>
int ldIndirect(Z80State& s, const Z80Bus& b) {
  constexpr int p = y >> 1;
  constexpr bool load = y & 1;
  if constexpr (p == 2) {
    uint16_t nn = fetch16(s, b);
    if constexpr (load)
      hlx<X>(s) = read16(b, nn);
    else
      write16(b, nn, hlx<X>(s));
    s.wz = static_cast<uint16_t>(nn + 1);
    return 16 + kPrefix<X>;
  } else {
    uint16_t a = p == 3 ? fetch16(s, b) : (p == 0 ? s.bc : s.de);
    if constexpr (load) {
      s.a = read8(b, a);
      s.wz = static_cast<uint16_t>(a + 1);
    } else {
      write8(b, a, s.a);
      s.wz = static_cast<uint16_t>((s.a << 8) | ((a + 1) & 0xFF));
    }
    return (p == 3 ? 13 : 7) + kPrefix<X>;
  }
}

// ---- jumps, calls and returns ----------------------------------------------

Z80_INLINE void jumpRelative(Z80State& s, int8_t d) {
  s.pc = static_cast<uint16_t>(s.pc + d);
  s.wz = s.pc;
}

// x = 0, z = 0: NOP  EX AF,AF'  DJNZ  JR  JR NZ/Z/NC/C.
template <int X, int y>
int relativeGroup(Z80State& s, const Z80Bus& b) {
  if constexpr (y == 0) {
    return 4 + kPrefix<X>;
  } else if constexpr (y == 1) {
    uint16_t af = static_cast<uint16_t>((s.a << 8) | s.f);
    s.a = hi(s.af2);
    s.f = lo(s.af2);
    s.af2 = af;
    return 4 + kPrefix<X>;
  } else if constexpr (y == 2) {
    int8_t d = static_cast<int8_t>(fetch8(s, b));
    setHi(s.bc, static_cast<uint8_t>(hi(s.bc) - 1));
    if (hi(s.bc) == 0) return 8 + kPrefix<X>;
    jumpRelative(s, d);
    return 13 + kPrefix<X>;
  } else {
    int8_t d = static_cast<int8_t>(fetch8(s, b));
    if constexpr (y >= 4) {
      if (!condition<y - 4>(s)) return 7 + kPrefix<X>;
    }
    jumpRelative(s, d);
    return 12 + kPrefix<X>;
  }
}

template <int X, int y>
int returnConditional(Z80State& s, const Z80Bus& b) {
  if (!condition<y>(s)) return 5 + kPrefix<X>;
  s.pc = s.wz = pop16(s, b);
  return 11 + kPrefix<X>;
}

template <int X, int y>
int jumpConditional(Z80State& s, const Z80Bus& b) {
  s.wz = fetch16(s, b);
  if (condition<y>(s)) s.pc = s.wz;
  return 10 + kPrefix<X>;
}

template <int X, int y>
int callConditional(Z80State& s, const Z80Bus& b) {
  s.wz = fetch16(s, b);
  if (!condition<y>(s)) return 10 + kPrefix<X>;
  push16(s, b, s.pc);
  s.pc = s.wz;
  return 17 + kPrefix<X>;
}

template <int X, int y>
int restart(Z80State& s, const Z80Bus& b) {
  push16(s, b, s.pc);
  s.pc = s.wz = y * 8;
  return 11 + kPrefix<X>;
}

// ---- stack and exchanges ---------------------------------------------------

template <int X, int p>
int popPair(Z80State& s, const Z80Bus& b) {
  uint16_t v = pop16(s, b);
  if constexpr (p == 3) {
    s.a = hi(v);
    s.f = lo(v);
  } else {
    pair<X, p>(s) = v;
  }
  return 10 + kPrefix<X>;
}

template <int X, int p>
int pushPair(Z80State& s, const Z80Bus& b) {
  if constexpr (p == 3)
    push16(s, b, static_cast<uint16_t>((s.a << 8) | s.f));
  else
    push16(s, b, pair<X, p>(s));
  return 11 + kPrefix<X>;
}

// x = 3, z = 1, q = 1: RET  EXX  JP (HL)  LD SP,HL. EXX ignores a prefix.
template <int X, int p>
int miscGroup(Z80State& s, const Z80Bus& b) {
  if constexpr (p == 0) {
    s.pc = s.wz = pop16(s, b);
    return 10 + kPrefix<X>;
  } else if constexpr (p == 1) {
    std::swap(s.bc, s.bc2);
    std::swap(s.de, s.de2);
    std::swap(s.hl, s.hl2);
    return 4 + kPrefix<X>;
  } else if constexpr (p == 2) {
    s.pc = hlx<X>(s);
    return 4 + kPrefix<X>;
  } else {
    s.sp = hlx<X>(s);
    return 6 + kPrefix<X>;
  }
}

// ---- prefixes --------------------------------------------------------------

template <int X>
int cbPrefix(Z80State& s, const Z80Bus& b) {
  if constexpr (X == 0) {
    return kCbOps[fetchOpcode(s, b)](s, b);
  } else {
    // DD CB d op: the displacement and the opcode are plain reads, no M1.
    uint16_t a = indexedAddress<X>(s, b);
    return kIndexedCbOps[fetch8(s, b)](s, b, a);
  }
}

int edPrefix(Z80State& s, const Z80Bus& b) { return kEdOps[fetchOpcode(s, b)](s, b); }

// A DD or FD followed by another prefix does nothing but take its M1 cycle;
// the next prefix then starts an instruction of its own. An interrupt is not
// accepted between them.
template <int table>
int indexPrefix(Z80State& s, const Z80Bus& b) {
  uint8_t next = read8(b, s.pc);
  if (next == 0xDD || next == 0xFD || next == 0xED) {
    s.eiDelay = 1;
    s.q = 0;
    return 4;
  }
  refresh(s);
  ++s.pc;
  return table == 1 ? kIxOps[next](s, b) : kIyOps[next](s, b);
}

// ---- x = 3 -----------------------------------------------------------------

// z = 3: JP nn  CB  OUT (n),A  IN A,(n)  EX (SP),HL  EX DE,HL  DI  EI.
template <int X, int y>
int controlGroup(Z80State& s, const Z80Bus& b) {
  if constexpr (y == 0) {
    s.pc = s.wz = fetch16(s, b);
    return 10 + kPrefix<X>;
  } else if constexpr (y == 1) {
    return cbPrefix<X>(s, b);
  } else if constexpr (y == 2) {
    uint8_t n = fetch8(s, b);
    b.out(b.user, static_cast<uint16_t>((s.a << 8) | n), s.a);
    s.wz = static_cast<uint16_t>((s.a << 8) | ((n + 1) & 0xFF));
    return 11 + kPrefix<X>;
  } else if constexpr (y == 3) {
    uint16_t port = static_cast<uint16_t>((s.a << 8) | fetch8(s, b));
    s.a = b.in(b.user, port);
    s.wz = static_cast<uint16_t>(port + 1);
    return 11 + kPrefix<X>;
  } else if constexpr (y == 4) {
    uint16_t v = read16(b, s.sp);
    write8(b, static_cast<uint16_t>(s.sp + 1), hi(hlx<X>(s)));
    write8(b, s.sp, lo(hlx<X>(s)));
    hlx<X>(s) = s.wz = v;
    return 19 + kPrefix<X>;
  } else if constexpr (y == 5) {
    std::swap(s.de, s.hl);
    return 4 + kPrefix<X>;
  } else {
    s.iff1 = s.iff2 = (y == 7);
    if constexpr (y == 7) s.eiDelay = 1;
    return 4 + kPrefix<X>;
  }
}

// z = 5, q = 1: CALL nn  DD  ED  FD.
template <int X, int p>
int callOrPrefix(Z80State& s, const Z80Bus& b) {
  if constexpr (p == 0) {
    s.wz = fetch16(s, b);
    push16(s, b, s.pc);
    s.pc = s.wz;
    return 17 + kPrefix<X>;
  } else if constexpr (p == 2) {
    return edPrefix(s, b);
  } else {
    return indexPrefix < p == 1 ? 1 : 2 > (s, b);
  }
}

// ---- decoding --------------------------------------------------------------

template <int X, int op>
int decodeMain(Z80State& s, const Z80Bus& b) {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if constexpr (op == 0x76) {
    s.halted = 1;
    return 4 + kPrefix<X>;
  } else if constexpr (x == 1) {
    return ld8<X, y, z>(s, b);
  } else if constexpr (x == 2) {
    return aluReg<X, y, z>(s, b);
  } else if constexpr (x == 0) {
    if constexpr (z == 0) return relativeGroup<X, y>(s, b);
    if constexpr (z == 1 && q == 0) return ldPairImmediate<X, p>(s, b);
    if constexpr (z == 1 && q == 1) return addPair<X, p>(s, b);
    if constexpr (z == 2) return ldIndirect<X, y>(s, b);
    if constexpr (z == 3) return incDecPair<X, p, q == 1>(s, b);
    if constexpr (z == 4 || z == 5) return incDec8<X, y, z == 5>(s, b);
    if constexpr (z == 6) return ldImmediate8<X, y>(s, b);
    if constexpr (z == 7) return accumulatorOp<X, y>(s, b);
  } else {
    if constexpr (z == 0) return returnConditional<X, y>(s, b);
    if constexpr (z == 1 && q == 0) return popPair<X, p>(s, b);
    if constexpr (z == 1 && q == 1) return miscGroup<X, p>(s, b);
    if constexpr (z == 2) return jumpConditional<X, y>(s, b);
    if constexpr (z == 3) return controlGroup<X, y>(s, b);
    if constexpr (z == 4) return callConditional<X, y>(s, b);
    if constexpr (z == 5 && q == 0) return pushPair<X, p>(s, b);
    if constexpr (z == 5 && q == 1) return callOrPrefix<X, p>(s, b);
    if constexpr (z == 6) return aluImmediate<X, y>(s, b);
    if constexpr (z == 7) return restart<X, y>(s, b);
  }
}

constexpr bool writesFlags(int op) {
  int x = op >> 6, z = op & 7, q = (op >> 3) & 1;
  if (x == 2) return true;
  if (x == 3) return z == 6;
  if (x == 0) return z == 4 || z == 5 || z == 7 || (z == 1 && q == 1);
  return false;
}

// Q holds F when the instruction wrote it and 0 otherwise; a prefixed
// instruction's own table sets it.
template <int X, int op>
int execMain(Z80State& s, const Z80Bus& b) {
  int t = decodeMain<X, op>(s, b);
  constexpr bool prefixed = op == 0xCB || (X == 0 && (op == 0xDD || op == 0xED || op == 0xFD));
  if constexpr (!prefixed) s.q = writesFlags(op) ? s.f : 0;
  return t;
}

template <int X, std::size_t... ops>
constexpr std::array<Z80Op, 256> makeTable(std::index_sequence<ops...>) {
  return {{&execMain<X, ops>...}};
}

}  // namespace

const std::array<Z80Op, 256> kMainOps = makeTable<0>(std::make_index_sequence<256>());
const std::array<Z80Op, 256> kIxOps = makeTable<1>(std::make_index_sequence<256>());
const std::array<Z80Op, 256> kIyOps = makeTable<2>(std::make_index_sequence<256>());
