// Arithmetic and logic shared by the instruction handlers: each result and
// its condition codes computed at the operand size.
#pragma once
#include "cpu68k/cpu_internal.h"

namespace m68k {

enum AluOp { OP_ADD, OP_SUB, OP_AND, OP_OR, OP_EOR, OP_CMP };

template <int S> inline uint32_t signExtend(uint32_t v) {
  if constexpr (S == 1) return static_cast<uint32_t>(static_cast<int8_t>(v));
  else if constexpr (S == 2) return static_cast<uint32_t>(static_cast<int16_t>(v));
  else return v;
}

// d + s + carryIn with N, V, C (and X when setX); Z as ADD or, with
// stickyZ, cleared only by a non-zero result (ADDX).
template <int S, bool setX = true, bool stickyZ = false>
inline uint32_t addWithFlags(uint32_t d, uint32_t s, uint32_t carryIn = 0) {
  uint64_t full = static_cast<uint64_t>(d) + s + carryIn;
  uint32_t r = static_cast<uint32_t>(full) & sizeMask<S>;
  rs.flagN = msb<S>(r);
  if constexpr (stickyZ) rs.notZero |= r;
  else rs.notZero = r;
  rs.flagV = msb<S>((s ^ r) & (d ^ r));
  rs.flagC = static_cast<uint32_t>(full >> (S * 8)) & 1;
  if constexpr (setX) rs.flagX = rs.flagC;
  return r;
}

template <int S, bool setX = true, bool stickyZ = false>
inline uint32_t subWithFlags(uint32_t d, uint32_t s, uint32_t borrowIn = 0) {
  uint64_t full = static_cast<uint64_t>(d) - s - borrowIn;
  uint32_t r = static_cast<uint32_t>(full) & sizeMask<S>;
  rs.flagN = msb<S>(r);
  if constexpr (stickyZ) rs.notZero |= r;
  else rs.notZero = r;
  rs.flagV = msb<S>((s ^ d) & (r ^ d));
  rs.flagC = static_cast<uint32_t>(full >> (S * 8)) & 1;
  if constexpr (setX) rs.flagX = rs.flagC;
  return r;
}

// Two-operand operation of the ADD/SUB/AND/OR/EOR/CMP families; returns the
// value to write (CMP returns the destination unchanged).
template <int Op, int S> inline uint32_t alu(uint32_t d, uint32_t s) {
  if constexpr (Op == OP_ADD) return addWithFlags<S>(d, s);
  else if constexpr (Op == OP_SUB) return subWithFlags<S>(d, s);
  else if constexpr (Op == OP_CMP) {
    subWithFlags<S, false>(d, s);
    return d;
  } else {
    uint32_t r = Op == OP_AND ? (d & s) : Op == OP_OR ? (d | s) : (d ^ s);
    setLogicFlags<S>(r);
    return r & sizeMask<S>;
  }
}

template <size_t N> constexpr int setSize(const int (&)[N]) { return static_cast<int>(N); }

constexpr bool isRegisterOrImmediate(int mode) { return mode == 0 || mode == 1 || mode == 11; }

}  // namespace m68k
