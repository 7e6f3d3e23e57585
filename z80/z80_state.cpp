// The Z80 record as the bytes of a save state: every field at a fixed
// offset, little endian, whatever the host's byte order and padding.
#include <cstring>
#include <initializer_list>

#include "z80/z80.h"

namespace {

struct Writer {
  uint8_t* at;
  void u8(uint8_t v) { *at++ = v; }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i)));
  }
};

struct Reader {
  const uint8_t* at;
  uint8_t u8() { return *at++; }
  uint16_t u16() {
    // The low byte gets its own statement because the operands of | have no fixed evaluation
    // order; bytes 34 12 must give 0x1234.
    uint16_t low = u8();
    return uint16_t(low | u8() << 8);
  }
  uint64_t u64() {
    uint64_t v = 0;
    // Widened before the shift, since a promoted int is too narrow for shifts up to 56.
    for (int i = 0; i < 8; ++i) v |= uint64_t(u8()) << (8 * i);
    return v;
  }
};

bool isFlag(uint8_t v) { return v <= 1; }

}  // namespace

uint32_t z80StateSize() { return Z80_STATE_SIZE; }

// The caller provides room for 46 bytes: a and f, twelve pairs, twelve single bytes, then the
// 8-byte counter. This order is the format, so z80LoadState must list the fields identically.
void z80SaveState(const Z80State& s, uint8_t* out) {
  Writer w{out};
  w.u8(s.a), w.u8(s.f);
  for (uint16_t pair : {s.bc, s.de, s.hl, s.af2, s.bc2, s.de2, s.hl2, s.ix, s.iy, s.sp, s.pc, s.wz})
    w.u16(pair);
  for (uint8_t byte :
       {s.i, s.r, s.im, s.iff1, s.iff2, s.eiDelay, s.q, s.p, s.halted, s.nmiPending, s.intLine, s.intData})
    w.u8(byte);
  w.u64(s.tStates);
}

bool z80LoadState(Z80State& s, const uint8_t* in, uint32_t size) {
  if (!in || size != Z80_STATE_SIZE) return false;
  // Decoded into a local so that a rejected state leaves s untouched.
  Z80State d;
  std::memset(&d, 0, sizeof d);
  Reader r{in};
  d.a = r.u8(), d.f = r.u8();
  for (uint16_t* pair :
       {&d.bc, &d.de, &d.hl, &d.af2, &d.bc2, &d.de2, &d.hl2, &d.ix, &d.iy, &d.sp, &d.pc, &d.wz})
    *pair = r.u16();
  for (uint8_t* byte : {&d.i, &d.r, &d.im, &d.iff1, &d.iff2, &d.eiDelay, &d.q, &d.p, &d.halted, &d.nmiPending,
                        &d.intLine, &d.intData})
    *byte = r.u8();
  d.tStates = r.u64();
  if (d.im > 2) return false;
  // q and intData are not checked and may hold any byte; a 2 in a listed field rejects the whole
  // state.
  for (uint8_t flag : {d.iff1, d.iff2, d.eiDelay, d.p, d.halted, d.nmiPending, d.intLine})
    if (!isFlag(flag)) return false;
  s = d;
  return true;
}
