// MOVE, MOVEA and MOVEQ.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

// MOVE destinations (other than Dn) cost the memory time of (An) for -(An).
template <int S>
constexpr int moveDestinationTime(int mode) {
  return mode == 4 ? eaTime<S>(2) : eaTime<S>(mode);
}

template <int S, int I>
struct Move {
  // The handler index packs source and destination as src * 50 + dst, so it must follow the order
  // the tables below are filled in. For I = 123, src is 2 and dst is 23: entry 2 of the mode table
  // with register 7.
  static constexpr int src = I / 50;
  static constexpr int dst = I % 50;
  // The last two destinations, 48 and 49, carry no register and become modes 7 and 8.
  static constexpr int dstMode = dst < 48 ? kMoveDestinationModes[dst / 8] : 7 + (dst - 48);
  static constexpr uint32_t dstReg = dst < 48 ? dst % 8 : 0;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t v = readEa<S, src>(op & 7, pc);
    setLogicFlags<S>(v);  // the flags are out of a handler's sight: set before the write
    writeEa<S, dstMode>(dstReg, v, pc);
    charge(4 + eaTime<S>(src) + moveDestinationTime<S>(dstMode));
    return pc;
  }
};

template <int S, int I>
struct Movea {
  static constexpr int src = I / 8;
  static constexpr uint32_t dstReg = I % 8;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // A word source fills the whole register: 0x8000 loads 0xFFFF8000. The flags stay as they
    // were, and the loaded value replaces an increment that the read made to the same register.
    A(dstReg) = signExtend<S>(readEa<S, src>(op & 7, pc));
    charge(4 + eaTime<S>(src));
    return pc;
  }
};

template <int I>
struct Moveq {
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t v = signExtend<1>(op & 0xFF);
    D(I) = v;
    setLogicFlags<4>(v);
    charge(4);
    return pc;
  }
};

template <int I>
using MoveB = Move<1, I>;
template <int I>
using MoveW = Move<2, I>;
template <int I>
using MoveL = Move<4, I>;
template <int I>
using MoveaW = Movea<2, I>;
template <int I>
using MoveaL = Movea<4, I>;

}  // namespace

// 600 is 12 source modes times 50 destinations; the 96 below is 12 times 8 registers.
const std::array<Handler, 600> handlersMoveB = handlerArray<MoveB, 600>();
const std::array<Handler, 600> handlersMoveW = handlerArray<MoveW, 600>();
const std::array<Handler, 600> handlersMoveL = handlerArray<MoveL, 600>();
const std::array<Handler, 96> handlersMoveaW = handlerArray<MoveaW, 96>();
const std::array<Handler, 96> handlersMoveaL = handlerArray<MoveaL, 96>();
const std::array<Handler, 8> handlersMoveq = handlerArray<Moveq, 8>();

}  // namespace m68k
