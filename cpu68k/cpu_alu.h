// Arithmetic and logic shared by the instruction handlers: each result and
// its condition codes computed at the operand size.
#pragma once
#include "cpu68k/cpu_internal.h"

namespace m68k {

enum AluOp { OP_ADD, OP_SUB, OP_AND, OP_OR, OP_EOR, OP_CMP };

template <int S>
inline uint32_t signExtend(uint32_t v) {
  if constexpr (S == 1)
    return static_cast<uint32_t>(static_cast<int8_t>(v));
  else if constexpr (S == 2)
    return static_cast<uint32_t>(static_cast<int16_t>(v));
  else
    return v;
}

// d + s and d - s with N, Z, V, C (and X when setX). The operands are moved
// to the top of the word, so that the host's 32-bit sum carries and
// overflows exactly where the operand size does; bits above the size are
// ignored. The result is returned at the operand size.
template <int S, bool setX = true>
inline uint32_t addWithFlags(uint32_t d, uint32_t s) {
  uint32_t dt = atTop<S>(d), rt = dt + atTop<S>(s);
  rs.signN = rs.notZero = rt;
  rs.cvMinuend = rt;
  rs.cvSubtrahend = dt;
  if constexpr (setX) {
    rs.xMinuend = rt;
    rs.xSubtrahend = dt;
  }
  return rt >> topShift<S>;
}

template <int S, bool setX = true>
inline uint32_t subWithFlags(uint32_t d, uint32_t s) {
  uint32_t dt = atTop<S>(d), st = atTop<S>(s), rt = dt - st;
  rs.signN = rs.notZero = rt;
  rs.cvMinuend = dt;
  rs.cvSubtrahend = st;
  if constexpr (setX) {
    rs.xMinuend = dt;
    rs.xSubtrahend = st;
  }
  return rt >> topShift<S>;
}

// ADDX, SUBX, NEGX: X goes in as the carry, and Z is cleared only by a
// non-zero result.
template <int S>
inline uint32_t addxWithFlags(uint32_t d, uint32_t s) {
  uint32_t dt = atTop<S>(d), st = atTop<S>(s);
  uint64_t full = static_cast<uint64_t>(dt) + st + (static_cast<uint64_t>(flagX()) << topShift<S>);
  uint32_t rt = static_cast<uint32_t>(full);
  uint32_t carry = static_cast<uint32_t>(full >> 32);
  rs.signN = rt;
  rs.notZero |= rt;
  setCarryOverflow(carry, ((st ^ rt) & (dt ^ rt)) >> 31);
  setExtend(carry);
  return rt >> topShift<S>;
}

template <int S>
inline uint32_t subxWithFlags(uint32_t d, uint32_t s) {
  uint32_t dt = atTop<S>(d), st = atTop<S>(s);
  uint64_t full = static_cast<uint64_t>(dt) - st - (static_cast<uint64_t>(flagX()) << topShift<S>);
  uint32_t rt = static_cast<uint32_t>(full);
  uint32_t borrow = static_cast<uint32_t>(full >> 32) & 1;
  rs.signN = rt;
  rs.notZero |= rt;
  setCarryOverflow(borrow, ((st ^ dt) & (rt ^ dt)) >> 31);
  setExtend(borrow);
  return rt >> topShift<S>;
}

// Two-operand operation of the ADD/SUB/AND/OR/EOR/CMP families; returns the
// value to write (CMP returns the destination unchanged).
template <int Op, int S>
inline uint32_t alu(uint32_t d, uint32_t s) {
  if constexpr (Op == OP_ADD)
    return addWithFlags<S>(d, s);
  else if constexpr (Op == OP_SUB)
    return subWithFlags<S>(d, s);
  else if constexpr (Op == OP_CMP) {
    subWithFlags<S, false>(d, s);
    return d;
  } else {
    uint32_t r = Op == OP_AND ? (d & s) : Op == OP_OR ? (d | s) : (d ^ s);
    setLogicFlags<S>(r);
    return r & sizeMask<S>;
  }
}

template <size_t N>
constexpr int setSize(const int (&)[N]) {
  return static_cast<int>(N);
}

constexpr bool isRegisterOrImmediate(int mode) { return mode == 0 || mode == 1 || mode == 11; }

// <ea>,Dn and Dn,<ea> forms of ADD, SUB, AND, OR, EOR and CMP.
template <int Op, int S>
constexpr const int* eaDnSet() {
  return ((Op == OP_ADD || Op == OP_SUB || Op == OP_CMP) && S > 1) ? kAllModes : kDataModes;
}
template <int Op, int S>
constexpr int eaDnSetSize() {
  return ((Op == OP_ADD || Op == OP_SUB || Op == OP_CMP) && S > 1) ? 12 : 11;
}

template <int Op, int S, int I>
struct AluEaDn {
  static constexpr int mode = eaDnSet<Op, S>()[I % eaDnSetSize<Op, S>()];
  static constexpr uint32_t reg = I / eaDnSetSize<Op, S>();
  static constexpr int cycles() {
    if (Op == OP_CMP) return (S == 4 ? 6 : 4) + eaTime<S>(mode);
    if (S < 4) return 4 + eaTime<S>(mode);
    return (isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode);
  }
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t s = readEa<S, mode>(op & 7, pc);
    uint32_t r = alu<Op, S>(readD<S>(reg), s);
    if constexpr (Op != OP_CMP) writeD<S>(reg, r);
    charge(cycles());
    return pc;
  }
};

template <int Op, int S, int I>
struct AluDnEa {
  static constexpr int count = Op == OP_EOR ? 8 : 7;
  static constexpr int mode = Op == OP_EOR ? kDataAlterable[I % count] : kMemoryAlterable[I % count];
  static constexpr uint32_t reg = I / count;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t s = readD<S>(reg);
    modifyEa<S, mode>(op & 7, pc, [s](uint32_t d) { return alu<Op, S>(d, s); });
    if constexpr (mode == 0)
      charge(S == 4 ? 8 : 4);
    else
      charge((S == 4 ? 12 : 8) + eaTime<S>(mode));
    return pc;
  }
};

// The six handler templates of one two-operand family (sizes B, W, L of the
// <ea>,Dn and Dn,<ea> forms).
#define CPU68K_ALU_TEMPLATES(name, Op)   \
  template <int I>                       \
  using name##EaDnB = AluEaDn<Op, 1, I>; \
  template <int I>                       \
  using name##EaDnW = AluEaDn<Op, 2, I>; \
  template <int I>                       \
  using name##EaDnL = AluEaDn<Op, 4, I>; \
  template <int I>                       \
  using name##DnEaB = AluDnEa<Op, 1, I>; \
  template <int I>                       \
  using name##DnEaW = AluDnEa<Op, 2, I>; \
  template <int I>                       \
  using name##DnEaL = AluDnEa<Op, 4, I>;

}  // namespace m68k
