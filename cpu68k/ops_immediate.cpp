// Quick and immediate arithmetic (ADDQ, SUBQ, ORI, ANDI, SUBI, ADDI, EORI,
// CMPI) and the single-operand instructions NEGX, CLR, NEG, NOT, TST, Scc
// and TAS.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

template <bool Sub, int S, int I>
struct Quick {
  static constexpr int count = S == 1 ? 8 : 9;
  static constexpr int mode = S == 1 ? kDataAlterable[I % count] : kAlterable[I % count];
  // The field holds 1 to 7 directly, and 0 stands for 8, so there is no way to add nothing.
  static constexpr uint32_t value = (I / count) == 0 ? 8 : (I / count);
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // On an address register the operation covers all 32 bits whatever S is, and leaves the flags
    // alone.
    if constexpr (mode == 1) {
      if constexpr (Sub)
        A(op & 7) -= value;
      else
        A(op & 7) += value;
      charge((!Sub && S == 2) ? 4 : 8);
    } else {
      modifyEa<S, mode>(op & 7, pc, [](uint32_t d) {
        if constexpr (Sub)
          return subWithFlags<S>(d, value);
        else
          return addWithFlags<S>(d, value);
      });
      if constexpr (mode == 0)
        charge(S == 4 ? 8 : 4);
      else
        charge((S == 4 ? 12 : 8) + eaTime<S>(mode));
    }
    return pc;
  }
};

template <int Op, int I>
struct Immediate {
  static constexpr int S = I / 8 == 0 ? 1 : I / 8 == 1 ? 2 : 4;
  static constexpr int mode = kDataAlterable[I % 8];
  static constexpr int cycles() {
    // CMPI is cheaper because nothing is written back: a long in memory costs 12 plus the mode's
    // time, against 20 for the others.
    if (Op == OP_CMP) return mode == 0 ? (S == 4 ? 14 : 8) : (S == 4 ? 12 : 8) + eaTime<S>(mode);
    if (mode == 0) return S == 4 ? (Op == OP_AND ? 14 : 16) : 8;
    return (S == 4 ? 20 : 12) + eaTime<S>(mode);
  }
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // The immediate precedes the extension words of the destination in the instruction stream, so
    // it must be fetched first.
    uint32_t s = immediate<S>(pc);
    if constexpr (Op == OP_CMP) {
      uint32_t d = readEa<S, mode>(op & 7, pc);
      // The result is dropped, and since readEa is used in place of modifyEa, the operand is not
      // written.
      subWithFlags<S, false>(d, s);
    } else {
      modifyEa<S, mode>(op & 7, pc, [s](uint32_t d) { return alu<Op, S>(d, s); });
    }
    charge(cycles());
    return pc;
  }
};

enum UnaryOp { U_NEGX, U_CLR, U_NEG, U_NOT, U_TST };

template <int Op, int I>
struct Unary {
  static constexpr int S = I / 8 == 0 ? 1 : I / 8 == 1 ? 2 : 4;
  static constexpr int mode = kDataAlterable[I % 8];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    uint32_t reg = op & 7;
    if constexpr (Op == U_CLR) {
      setLogicFlags<S>(0);
      writeEa<S, mode>(reg, 0, pc);
      if constexpr (mode == 0)
        charge(S == 4 ? 8 : 4);
      else
        charge((S == 4 ? 12 : 6) + eaTime<S>(mode));
    } else if constexpr (Op == U_TST) {
      setLogicFlags<S>(readEa<S, mode>(reg, pc));
      charge(4 + eaTime<S>(mode));
    } else {
      modifyEa<S, mode>(reg, pc, [](uint32_t d) {
        if constexpr (Op == U_NEG)
          return subWithFlags<S>(0, d);
        else if constexpr (Op == U_NEGX)
          return subxWithFlags<S>(0, d);
        else {
          setLogicFlags<S>(~d);
          // ~d sets the bits above the operand size as well, so they are masked off: byte 0x0F
          // inverts to 0xFFFFFFF0 and is returned as 0xF0.
          return ~d & sizeMask<S>;
        }
      });
      if constexpr (mode == 0)
        charge(S == 4 ? 6 : 4);
      else
        charge((S == 4 ? 12 : 8) + eaTime<S>(mode));
    }
    return pc;
  }
};

// Sixteen conditions times eight modes give the 128 handlers: I = 58 tests condition 7 and writes
// using kDataAlterable[2].
template <int I>
struct Scc {
  static constexpr uint32_t cond = I / 8;
  static constexpr int mode = kDataAlterable[I % 8];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    bool taken = testCondition(cond);
    // The byte becomes all ones or all zeros. The flags are read but not changed.
    writeEa<1, mode>(op & 7, taken ? 0xFF : 0, pc);
    if constexpr (mode == 0)
      charge(taken ? 6 : 4);
    else
      charge(8 + eaTime<1>(mode));
    return pc;
  }
};

template <int I>
struct Tas {
  static constexpr int mode = kDataAlterable[I];
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    modifyEa<1, mode>(op & 7, pc, [](uint32_t d) {
      // The flags describe the byte as it was before bit 7 is set: an operand of 0x00 reports zero
      // and is stored as 0x80.
      setLogicFlags<1>(d);
      return d | 0x80;
    });
    charge(mode == 0 ? 4 : 14 + eaTime<1>(mode));
    return pc;
  }
};

template <int I>
using AddqB = Quick<false, 1, I>;
template <int I>
using AddqW = Quick<false, 2, I>;
template <int I>
using AddqL = Quick<false, 4, I>;
template <int I>
using SubqB = Quick<true, 1, I>;
template <int I>
using SubqW = Quick<true, 2, I>;
template <int I>
using SubqL = Quick<true, 4, I>;
template <int I>
using Ori = Immediate<OP_OR, I>;
template <int I>
using Andi = Immediate<OP_AND, I>;
template <int I>
using Subi = Immediate<OP_SUB, I>;
template <int I>
using Addi = Immediate<OP_ADD, I>;
template <int I>
using Eori = Immediate<OP_EOR, I>;
template <int I>
using Cmpi = Immediate<OP_CMP, I>;
template <int I>
using Negx = Unary<U_NEGX, I>;
template <int I>
using Clr = Unary<U_CLR, I>;
template <int I>
using Neg = Unary<U_NEG, I>;
template <int I>
using Not = Unary<U_NOT, I>;
template <int I>
using Tst = Unary<U_TST, I>;

}  // namespace

// Counts follow the decoding of I: eight data values times eight modes for byte ADDQ and SUBQ,
// times nine for the wider sizes, and three sizes times eight modes for the families with 24.
CPU68K_DEFINE_HANDLERS(AddqB, 64)
CPU68K_DEFINE_HANDLERS(AddqW, 72)
CPU68K_DEFINE_HANDLERS(AddqL, 72)
CPU68K_DEFINE_HANDLERS(SubqB, 64)
CPU68K_DEFINE_HANDLERS(SubqW, 72)
CPU68K_DEFINE_HANDLERS(SubqL, 72)
CPU68K_DEFINE_HANDLERS(Ori, 24)
CPU68K_DEFINE_HANDLERS(Andi, 24)
CPU68K_DEFINE_HANDLERS(Subi, 24)
CPU68K_DEFINE_HANDLERS(Addi, 24)
CPU68K_DEFINE_HANDLERS(Eori, 24)
CPU68K_DEFINE_HANDLERS(Cmpi, 24)
CPU68K_DEFINE_HANDLERS(Negx, 24)
CPU68K_DEFINE_HANDLERS(Clr, 24)
CPU68K_DEFINE_HANDLERS(Neg, 24)
CPU68K_DEFINE_HANDLERS(Not, 24)
CPU68K_DEFINE_HANDLERS(Tst, 24)
CPU68K_DEFINE_HANDLERS(Scc, 128)
CPU68K_DEFINE_HANDLERS(Tas, 8)

}  // namespace m68k
