// The CB table (rotates and shifts, BIT, RES, SET) and its DD CB / FD CB form
// on (IX+d), which also copies the result into the register the low three
// bits name (undocumented) unless they name memory.
#include <array>
#include <cstddef>
#include <utility>

#include "z80/z80_internal.h"

namespace {

// x = 0 rotate/shift y, 2 RES y, 3 SET y; x = 1 (BIT) never comes here.
template <int x, int y>
Z80_INLINE uint8_t transform(Z80State& s, uint8_t v) {
  if constexpr (x == 0) return rotate<y>(s, v);
  if constexpr (x == 2) return static_cast<uint8_t>(v & ~(1 << y));
  if constexpr (x == 3) return static_cast<uint8_t>(v | (1 << y));
}

template <int op>
int execCb(Z80State& s, const Z80Bus& b) {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  int t;
  if constexpr (x == 1 && z == 6) {
    bit<y>(s, read8(b, s.hl), hi(s.wz));
    t = 12;
  } else if constexpr (x == 1) {
    uint8_t v = reg8<0, z>(s);
    bit<y>(s, v, v);
    t = 8;
  } else if constexpr (z == 6) {
    write8(b, s.hl, transform<x, y>(s, read8(b, s.hl)));
    t = 15;
  } else {
    setReg8<0, z>(s, transform<x, y>(s, reg8<0, z>(s)));
    t = 8;
  }
  s.q = x < 2 ? s.f : 0;
  return t;
}

template <int op>
int execIndexedCb(Z80State& s, const Z80Bus& b, uint16_t address) {
  constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if constexpr (x == 1) {
    bit<y>(s, read8(b, address), hi(address));
    s.q = s.f;
    return 20;
  } else {
    uint8_t v = transform<x, y>(s, read8(b, address));
    write8(b, address, v);
    if constexpr (z != 6) setReg8<0, z>(s, v);
    s.q = x == 0 ? s.f : 0;
    return 23;
  }
}

template <std::size_t... ops>
constexpr std::array<Z80Op, 256> makeCbTable(std::index_sequence<ops...>) {
  return {{&execCb<ops>...}};
}
template <std::size_t... ops>
constexpr std::array<Z80IndexedOp, 256> makeIndexedCbTable(std::index_sequence<ops...>) {
  return {{&execIndexedCb<ops>...}};
}

}  // namespace

const std::array<Z80Op, 256> kCbOps = makeCbTable(std::make_index_sequence<256>());
const std::array<Z80IndexedOp, 256> kIndexedCbOps = makeIndexedCbTable(std::make_index_sequence<256>());
