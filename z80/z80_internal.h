// Shared by the core's own files: bus access, register selection by opcode
// field, the flag tables and the arithmetic the opcode tables build on.
#pragma once
#include <array>
#include <cstdint>

#include "z80/z80.h"

#define Z80_INLINE [[gnu::always_inline]] inline

// An opcode handler runs the rest of an instruction whose opcode has been
// fetched and returns the T-states of the whole instruction.
using Z80Op = int (*)(Z80State& s, const Z80Bus& bus);
// DDCB/FDCB handlers get the indexed address already formed.
using Z80IndexedOp = int (*)(Z80State& s, const Z80Bus& bus, uint16_t address);

extern const std::array<Z80Op, 256> kMainOps;
extern const std::array<Z80Op, 256> kIxOps;  // after DD
extern const std::array<Z80Op, 256> kIyOps;  // after FD
extern const std::array<Z80Op, 256> kCbOps;
extern const std::array<Z80Op, 256> kEdOps;
extern const std::array<Z80IndexedOp, 256> kIndexedCbOps;

// ---- flags ---------------------------------------------------------------
constexpr uint8_t CF = 0x01, NF = 0x02, PF = 0x04, XF = 0x08, HF = 0x10, YF = 0x20, ZF = 0x40, SF = 0x80;

struct FlagTables {
  uint8_t sz53[256];   // S, Z and the X/Y copies of bits 3 and 5
  uint8_t sz53p[256];  // the same with P set for even parity
};
extern const FlagTables kFlags;

// ---- bus -------------------------------------------------------------------
Z80_INLINE uint8_t read8(const Z80Bus& b, uint16_t a) {
  const uint8_t* page = b.readPages[a >> 8];
  return page ? page[a & 0xFF] : b.read(b.user, a);
}
Z80_INLINE void write8(const Z80Bus& b, uint16_t a, uint8_t v) {
  uint8_t* page = b.writePages[a >> 8];
  if (page)
    page[a & 0xFF] = v;
  else
    b.write(b.user, a, v);
}
Z80_INLINE uint16_t read16(const Z80Bus& b, uint16_t a) {
  return static_cast<uint16_t>(read8(b, a) | (read8(b, static_cast<uint16_t>(a + 1)) << 8));
}
Z80_INLINE void write16(const Z80Bus& b, uint16_t a, uint16_t v) {
  write8(b, a, static_cast<uint8_t>(v));
  write8(b, static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v >> 8));
}
Z80_INLINE uint8_t fetch8(Z80State& s, const Z80Bus& b) { return read8(b, s.pc++); }
Z80_INLINE uint16_t fetch16(Z80State& s, const Z80Bus& b) {
  uint16_t v = read16(b, s.pc);
  s.pc = static_cast<uint16_t>(s.pc + 2);
  return v;
}
Z80_INLINE void push16(Z80State& s, const Z80Bus& b, uint16_t v) {
  // High byte first, as the Z80 writes it.
  write8(b, --s.sp, static_cast<uint8_t>(v >> 8));
  write8(b, --s.sp, static_cast<uint8_t>(v));
}
Z80_INLINE uint16_t pop16(Z80State& s, const Z80Bus& b) {
  uint16_t v = read16(b, s.sp);
  s.sp = static_cast<uint16_t>(s.sp + 2);
  return v;
}
// One M1 cycle's refresh: the low seven bits count, bit 7 stays.
Z80_INLINE void refresh(Z80State& s) { s.r = static_cast<uint8_t>((s.r & 0x80) | ((s.r + 1) & 0x7F)); }
Z80_INLINE uint8_t fetchOpcode(Z80State& s, const Z80Bus& b) {
  refresh(s);
  return fetch8(s, b);
}

// ---- registers by opcode field ---------------------------------------------
// X selects what stands for HL: 0 HL, 1 IX (after DD), 2 IY (after FD).
template <int X>
Z80_INLINE uint16_t& hlx(Z80State& s) {
  if constexpr (X == 0)
    return s.hl;
  else if constexpr (X == 1)
    return s.ix;
  else
    return s.iy;
}
Z80_INLINE uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
Z80_INLINE uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v); }
Z80_INLINE void setHi(uint16_t& pair, uint8_t v) { pair = static_cast<uint16_t>((pair & 0x00FF) | (v << 8)); }
Z80_INLINE void setLo(uint16_t& pair, uint8_t v) { pair = static_cast<uint16_t>((pair & 0xFF00) | v); }

// 8-bit register field: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A (6 is memory and
// never comes here). Under DD/FD, H and L are the halves of IX/IY.
template <int X, int r>
Z80_INLINE uint8_t reg8(Z80State& s) {
  static_assert(r != 6);
  if constexpr (r == 0) return hi(s.bc);
  if constexpr (r == 1) return lo(s.bc);
  if constexpr (r == 2) return hi(s.de);
  if constexpr (r == 3) return lo(s.de);
  if constexpr (r == 4) return hi(hlx<X>(s));
  if constexpr (r == 5) return lo(hlx<X>(s));
  if constexpr (r == 7) return s.a;
}
template <int X, int r>
Z80_INLINE void setReg8(Z80State& s, uint8_t v) {
  static_assert(r != 6);
  if constexpr (r == 0) setHi(s.bc, v);
  if constexpr (r == 1) setLo(s.bc, v);
  if constexpr (r == 2) setHi(s.de, v);
  if constexpr (r == 3) setLo(s.de, v);
  if constexpr (r == 4) setHi(hlx<X>(s), v);
  if constexpr (r == 5) setLo(hlx<X>(s), v);
  if constexpr (r == 7) s.a = v;
}
// 16-bit pair field: 0 BC, 1 DE, 2 HL/IX/IY, 3 SP.
template <int X, int p>
Z80_INLINE uint16_t& pair(Z80State& s) {
  if constexpr (p == 0) return s.bc;
  if constexpr (p == 1) return s.de;
  if constexpr (p == 2) return hlx<X>(s);
  if constexpr (p == 3) return s.sp;
}
// Condition field: NZ Z NC C PO PE P M.
template <int cc>
Z80_INLINE bool condition(const Z80State& s) {
  constexpr uint8_t masks[4] = {ZF, CF, PF, SF};
  bool set = s.f & masks[cc >> 1];
  return (cc & 1) ? set : !set;
}

// The address of an (IX+d) operand: the displacement byte follows the opcode.
template <int X>
Z80_INLINE uint16_t indexedAddress(Z80State& s, const Z80Bus& b) {
  int8_t d = static_cast<int8_t>(fetch8(s, b));
  uint16_t a = static_cast<uint16_t>(hlx<X>(s) + d);
  s.wz = a;
  return a;
}

// ---- arithmetic ----------------------------------------------------------
Z80_INLINE void add8(Z80State& s, uint8_t v, int carry) {
  unsigned r = s.a + v + carry;
  uint8_t res = static_cast<uint8_t>(r);
  s.f = static_cast<uint8_t>(kFlags.sz53[res] | ((s.a ^ v ^ r) & HF) |
                             (((s.a ^ ~v) & (s.a ^ r) & 0x80) >> 5) | (r >> 8));
  s.a = res;
}
Z80_INLINE uint8_t sub8Flags(Z80State& s, uint8_t v, int carry, uint8_t* result) {
  unsigned r = s.a - v - carry;
  *result = static_cast<uint8_t>(r);
  return static_cast<uint8_t>((kFlags.sz53[*result] & ~(XF | YF)) | NF | ((s.a ^ v ^ r) & HF) |
                              (((s.a ^ v) & (s.a ^ r) & 0x80) >> 5) | ((r >> 8) & CF));
}
Z80_INLINE void sub8(Z80State& s, uint8_t v, int carry) {
  uint8_t res;
  uint8_t f = sub8Flags(s, v, carry, &res);
  s.f = static_cast<uint8_t>(f | (res & (XF | YF)));
  s.a = res;
}
// CP takes X and Y from the operand, not from the difference.
Z80_INLINE void cp8(Z80State& s, uint8_t v) {
  uint8_t res;
  uint8_t f = sub8Flags(s, v, 0, &res);
  s.f = static_cast<uint8_t>(f | (v & (XF | YF)));
}
// ALU field: ADD ADC SUB SBC AND XOR OR CP.
template <int op>
Z80_INLINE void alu8(Z80State& s, uint8_t v) {
  if constexpr (op == 0) add8(s, v, 0);
  if constexpr (op == 1) add8(s, v, s.f & CF);
  if constexpr (op == 2) sub8(s, v, 0);
  if constexpr (op == 3) sub8(s, v, s.f & CF);
  if constexpr (op == 4) {
    s.a &= v;
    s.f = kFlags.sz53p[s.a] | HF;
  }
  if constexpr (op == 5) {
    s.a ^= v;
    s.f = kFlags.sz53p[s.a];
  }
  if constexpr (op == 6) {
    s.a |= v;
    s.f = kFlags.sz53p[s.a];
  }
  if constexpr (op == 7) cp8(s, v);
}
Z80_INLINE uint8_t inc8(Z80State& s, uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v + 1);
  s.f = static_cast<uint8_t>((s.f & CF) | kFlags.sz53[r] | ((r & 0x0F) == 0 ? HF : 0) | (r == 0x80 ? PF : 0));
  return r;
}
Z80_INLINE uint8_t dec8(Z80State& s, uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v - 1);
  s.f = static_cast<uint8_t>((s.f & CF) | NF | kFlags.sz53[r] | ((r & 0x0F) == 0x0F ? HF : 0) |
                             (r == 0x7F ? PF : 0));
  return r;
}
// CB rotate/shift field: RLC RRC RL RR SLA SRA SLL SRL. SLL shifts a 1 in.
template <int op>
Z80_INLINE uint8_t rotate(Z80State& s, uint8_t v) {
  uint8_t r = 0, c = 0;
  if constexpr (op == 0) r = static_cast<uint8_t>((v << 1) | (v >> 7)), c = v >> 7;
  if constexpr (op == 1) r = static_cast<uint8_t>((v >> 1) | (v << 7)), c = v & 1;
  if constexpr (op == 2) r = static_cast<uint8_t>((v << 1) | (s.f & CF)), c = v >> 7;
  if constexpr (op == 3) r = static_cast<uint8_t>((v >> 1) | ((s.f & CF) << 7)), c = v & 1;
  if constexpr (op == 4) r = static_cast<uint8_t>(v << 1), c = v >> 7;
  if constexpr (op == 5) r = static_cast<uint8_t>((v >> 1) | (v & 0x80)), c = v & 1;
  if constexpr (op == 6) r = static_cast<uint8_t>((v << 1) | 1), c = v >> 7;
  if constexpr (op == 7) r = static_cast<uint8_t>(v >> 1), c = v & 1;
  s.f = static_cast<uint8_t>(kFlags.sz53p[r] | c);
  return r;
}
// BIT n: X and Y come from whatever the Z80 had on its internal bus: the
// register itself, or the high byte of the address for memory operands.
template <int n>
Z80_INLINE void bit(Z80State& s, uint8_t v, uint8_t xySource) {
  uint8_t set = v & (1 << n);
  s.f = static_cast<uint8_t>((s.f & CF) | HF | (set ? (set & SF) : (ZF | PF)) | (xySource & (XF | YF)));
}
Z80_INLINE uint16_t add16(Z80State& s, uint16_t a, uint16_t v) {
  unsigned r = a + v;
  s.wz = static_cast<uint16_t>(a + 1);
  s.f = static_cast<uint8_t>((s.f & (SF | ZF | PF)) | ((r >> 8) & (XF | YF)) | (((a ^ v ^ r) >> 8) & HF) |
                             (r >> 16));
  return static_cast<uint16_t>(r);
}
