// The ED table: port I/O through C, 16-bit ADC/SBC and loads, NEG, RETN/RETI,
// IM, the I and R transfers, RRD/RLD and the block instructions. Opcodes the
// Z80 leaves undefined act as two NOPs (8 T-states).
#include <array>
#include <cstddef>
#include <utility>

#include "z80/z80_internal.h"

namespace {

template <int y>
int inPort(Z80State& s, const Z80Bus& b) {
  uint8_t v = b.in(b.user, s.bc);
  s.wz = static_cast<uint16_t>(s.bc + 1);
  s.f = static_cast<uint8_t>((s.f & CF) | kFlags.sz53p[v]);
  if constexpr (y != 6) setReg8<0, y>(s, v);  // ED 70 only sets the flags
  return 12;
}

template <int y>
int outPort(Z80State& s, const Z80Bus& b) {
  uint8_t v = 0;  // ED 71 drives 0 on the NMOS part
  if constexpr (y != 6) v = reg8<0, y>(s);
  b.out(b.user, s.bc, v);
  s.wz = static_cast<uint16_t>(s.bc + 1);
  return 12;
}

template <int p, bool subtract>
int adcSbcPair(Z80State& s, const Z80Bus&) {
  uint16_t a = s.hl, v = pair<0, p>(s);
  unsigned carry = s.f & CF;
  unsigned r = subtract ? a - v - carry : a + v + carry;
  unsigned overflow = subtract ? (a ^ v) & (a ^ r) : (a ^ ~v) & (a ^ r);
  s.wz = static_cast<uint16_t>(a + 1);
  s.hl = static_cast<uint16_t>(r);
  s.f = static_cast<uint8_t>(((r >> 8) & (SF | YF | XF)) | (s.hl ? 0 : ZF) | (((a ^ v ^ r) >> 8) & HF) |
                             ((overflow >> 13) & PF) | (subtract ? NF : 0) | ((r >> 16) & CF));
  return 15;
}

template <int p, bool load>
int ldPairIndirect(Z80State& s, const Z80Bus& b) {
  uint16_t nn = fetch16(s, b);
  if constexpr (load)
    pair<0, p>(s) = read16(b, nn);
  else
    write16(b, nn, pair<0, p>(s));
  s.wz = static_cast<uint16_t>(nn + 1);
  return 20;
}

int neg(Z80State& s, const Z80Bus&) {
  uint8_t v = s.a;
  s.a = 0;
  sub8(s, v, 0);
  return 8;
}

// RETI and RETN both copy IFF2 back to IFF1.
int returnFromInterrupt(Z80State& s, const Z80Bus& b) {
  s.pc = s.wz = pop16(s, b);
  s.iff1 = s.iff2;
  return 14;
}

template <int y>
int interruptMode(Z80State& s, const Z80Bus&) {
  constexpr uint8_t modes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
  s.im = modes[y];
  return 8;
}

// y field of x = 1, z = 7: LD I,A  LD R,A  LD A,I  LD A,R  RRD  RLD  NOP  NOP.
template <int y>
int irAndDigitGroup(Z80State& s, const Z80Bus& b) {
  if constexpr (y == 0) s.i = s.a;
  if constexpr (y == 1) s.r = s.a;
  if constexpr (y == 2 || y == 3) {
    s.a = y == 2 ? s.i : s.r;
    s.f = static_cast<uint8_t>((s.f & CF) | kFlags.sz53[s.a] | (s.iff2 ? PF : 0));
    s.p = 1;
  }
  if constexpr (y == 4 || y == 5) {
    uint8_t v = read8(b, s.hl);
    uint8_t m =
        y == 4 ? static_cast<uint8_t>((s.a << 4) | (v >> 4)) : static_cast<uint8_t>((v << 4) | (s.a & 0x0F));
    s.a = static_cast<uint8_t>((s.a & 0xF0) | (y == 4 ? v & 0x0F : v >> 4));
    write8(b, s.hl, m);
    s.wz = static_cast<uint16_t>(s.hl + 1);
    s.f = static_cast<uint8_t>((s.f & CF) | kFlags.sz53p[s.a]);
    return 18;
  }
  return y >= 6 ? 8 : 9;
}

// ---- block instructions ----------------------------------------------------
// y = 4 increments, 5 decrements, 6 and 7 repeat them. A repeating step sets
// PC back to the instruction, WZ to PC + 1, and X/Y to PC's high byte.

Z80_INLINE void repeatStep(Z80State& s) {
  s.pc = static_cast<uint16_t>(s.pc - 2);
  s.wz = static_cast<uint16_t>(s.pc + 1);
  s.f = static_cast<uint8_t>((s.f & ~(XF | YF)) | (hi(s.pc) & (XF | YF)));
}

// LDI and CPI show bit 3 of a sum in X and its bit 1 in Y.
Z80_INLINE uint8_t blockXY(uint8_t n) { return static_cast<uint8_t>((n & XF) | ((n << 4) & YF)); }

template <int y>
int blockLoad(Z80State& s, const Z80Bus& b) {
  constexpr int step = (y & 1) ? -1 : 1;
  uint8_t v = read8(b, s.hl);
  write8(b, s.de, v);
  s.hl = static_cast<uint16_t>(s.hl + step);
  s.de = static_cast<uint16_t>(s.de + step);
  --s.bc;
  s.f =
      static_cast<uint8_t>((s.f & (SF | ZF | CF)) | blockXY(static_cast<uint8_t>(v + s.a)) | (s.bc ? PF : 0));
  if (y < 6 || s.bc == 0) return 16;
  repeatStep(s);
  return 21;
}

template <int y>
int blockCompare(Z80State& s, const Z80Bus& b) {
  constexpr int step = (y & 1) ? -1 : 1;
  uint8_t v = read8(b, s.hl);
  uint8_t r = static_cast<uint8_t>(s.a - v);
  uint8_t h = (s.a ^ v ^ r) & HF;
  s.hl = static_cast<uint16_t>(s.hl + step);
  s.wz = static_cast<uint16_t>(s.wz + step);
  --s.bc;
  s.f = static_cast<uint8_t>((s.f & CF) | NF | (kFlags.sz53[r] & (SF | ZF)) | h |
                             blockXY(static_cast<uint8_t>(r - (h ? 1 : 0))) | (s.bc ? PF : 0));
  if (y < 6 || s.bc == 0 || r == 0) return 16;
  repeatStep(s);
  return 21;
}

// INI/OUTI flags: N is bit 7 of the byte moved, H and C the carry of
// k = byte + (C +- 1) (for input) or byte + L (for output), P the parity of
// (k & 7) ^ B. A repeating step changes H and P further, from the B it would
// count on the next round.
Z80_INLINE void blockIoFlags(Z80State& s, uint8_t v, unsigned k) {
  uint8_t b = hi(s.bc);
  s.f = static_cast<uint8_t>(kFlags.sz53[b] | ((v >> 6) & NF) | (k > 255 ? HF | CF : 0) |
                             (kFlags.sz53p[(k & 7) ^ b] & PF));
}
Z80_INLINE void blockIoRepeat(Z80State& s, uint8_t v) {
  repeatStep(s);
  uint8_t b = hi(s.bc);
  uint8_t parity;
  if (s.f & CF) {
    bool down = v & 0x80;
    parity = kFlags.sz53p[(down ? b - 1 : b + 1) & 7];
    uint8_t h = (b & 0x0F) == (down ? 0x00 : 0x0F) ? HF : 0;
    s.f = static_cast<uint8_t>((s.f & ~HF) | h);
  } else {
    parity = kFlags.sz53p[b & 7];
  }
  s.f = static_cast<uint8_t>(s.f ^ ((parity & PF) ^ PF));
}

template <int y>
int blockIn(Z80State& s, const Z80Bus& b) {
  constexpr int step = (y & 1) ? -1 : 1;
  uint8_t v = b.in(b.user, s.bc);
  s.wz = static_cast<uint16_t>(s.bc + step);
  write8(b, s.hl, v);
  setHi(s.bc, static_cast<uint8_t>(hi(s.bc) - 1));
  s.hl = static_cast<uint16_t>(s.hl + step);
  blockIoFlags(s, v, v + ((lo(s.bc) + step) & 0xFF));
  if (y < 6 || hi(s.bc) == 0) return 16;
  blockIoRepeat(s, v);
  return 21;
}

// OUTI counts B down before it drives the port.
template <int y>
int blockOut(Z80State& s, const Z80Bus& b) {
  constexpr int step = (y & 1) ? -1 : 1;
  setHi(s.bc, static_cast<uint8_t>(hi(s.bc) - 1));
  uint8_t v = read8(b, s.hl);
  b.out(b.user, s.bc, v);
  s.hl = static_cast<uint16_t>(s.hl + step);
  s.wz = static_cast<uint16_t>(s.bc + step);
  blockIoFlags(s, v, v + lo(s.hl));
  if (y < 6 || hi(s.bc) == 0) return 16;
  blockIoRepeat(s, v);
  return 21;
}

int undefinedEd(Z80State&, const Z80Bus&) { return 8; }

// ---- decoding --------------------------------------------------------------

template <int op>
int decodeEd(Z80State& s, const Z80Bus& b) {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if constexpr (x == 1) {
    if constexpr (z == 0) return inPort<y>(s, b);
    if constexpr (z == 1) return outPort<y>(s, b);
    if constexpr (z == 2) return adcSbcPair<p, q == 0>(s, b);
    if constexpr (z == 3) return ldPairIndirect<p, q == 1>(s, b);
    if constexpr (z == 4) return neg(s, b);
    if constexpr (z == 5) return returnFromInterrupt(s, b);
    if constexpr (z == 6) return interruptMode<y>(s, b);
    if constexpr (z == 7) return irAndDigitGroup<y>(s, b);
  } else if constexpr (x == 2 && y >= 4 && z <= 3) {
    if constexpr (z == 0) return blockLoad<y>(s, b);
    if constexpr (z == 1) return blockCompare<y>(s, b);
    if constexpr (z == 2) return blockIn<y>(s, b);
    if constexpr (z == 3) return blockOut<y>(s, b);
  } else {
    return undefinedEd(s, b);
  }
}

constexpr bool writesFlags(int op) {
  int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if (x == 2) return y >= 4 && z <= 3;
  if (x != 1) return false;
  return z == 0 || z == 2 || z == 4 || (z == 7 && y >= 2 && y <= 5);
}

template <int op>
int execEd(Z80State& s, const Z80Bus& b) {
  int t = decodeEd<op>(s, b);
  s.q = writesFlags(op) ? s.f : 0;
  return t;
}

template <std::size_t... ops>
constexpr std::array<Z80Op, 256> makeEdTable(std::index_sequence<ops...>) {
  return {{&execEd<ops>...}};
}

}  // namespace

const std::array<Z80Op, 256> kEdOps = makeEdTable(std::make_index_sequence<256>());
