// Two-operand arithmetic and logic: ADD, SUB, AND, OR, EOR, CMP in their
// <ea>,Dn and Dn,<ea> forms, and ADDA, SUBA, CMPA.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

template <int Op, int S> constexpr const int* eaDnSet() {
  return ((Op == OP_ADD || Op == OP_SUB || Op == OP_CMP) && S > 1) ? kAllModes : kDataModes;
}
template <int Op, int S> constexpr int eaDnSetSize() {
  return ((Op == OP_ADD || Op == OP_SUB || Op == OP_CMP) && S > 1) ? 12 : 11;
}

template <int Op, int S, int I> struct AluEaDn {
  static constexpr int mode = eaDnSet<Op, S>()[I % eaDnSetSize<Op, S>()];
  static constexpr uint32_t reg = I / eaDnSetSize<Op, S>();
  static constexpr int cycles() {
    if (Op == OP_CMP) return (S == 4 ? 6 : 4) + eaTime<S>(mode);
    if (S < 4) return 4 + eaTime<S>(mode);
    return (isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode);
  }
  static void run(uint32_t op) {
    uint32_t s = readEa<S, mode>(op & 7);
    uint32_t r = alu<Op, S>(D(reg) & sizeMask<S>, s);
    if constexpr (Op != OP_CMP) writeD<S>(reg, r);
    charge(cycles());
  }
};

template <int Op, int S, int I> struct AluDnEa {
  static constexpr int count = Op == OP_EOR ? 8 : 7;
  static constexpr int mode = Op == OP_EOR ? kDataAlterable[I % count] : kMemoryAlterable[I % count];
  static constexpr uint32_t reg = I / count;
  static void run(uint32_t op) {
    uint32_t s = D(reg) & sizeMask<S>;
    modifyEa<S, mode>(op & 7, [s](uint32_t d) { return alu<Op, S>(d, s); });
    if constexpr (mode == 0)
      charge(S == 4 ? 8 : 4);
    else
      charge((S == 4 ? 12 : 8) + eaTime<S>(mode));
  }
};

template <int Op, int S, int I> struct AddressArith {
  static constexpr int mode = kAllModes[I % 12];
  static constexpr uint32_t reg = I / 12;
  static void run(uint32_t op) {
    uint32_t s = signExtend<S>(readEa<S, mode>(op & 7));
    if constexpr (Op == OP_ADD) {
      A(reg) += s;
      charge((S == 2 ? 8 : isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode));
    } else if constexpr (Op == OP_SUB) {
      A(reg) -= s;
      charge((S == 2 ? 8 : isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode));
    } else {
      subWithFlags<4, false>(A(reg), s);
      charge(6 + eaTime<S>(mode));
    }
  }
};

#define ALU_FAMILY(name, Op)                                       \
  template <int I> using name##EaDnB = AluEaDn<Op, 1, I>;          \
  template <int I> using name##EaDnW = AluEaDn<Op, 2, I>;          \
  template <int I> using name##EaDnL = AluEaDn<Op, 4, I>;          \
  template <int I> using name##DnEaB = AluDnEa<Op, 1, I>;          \
  template <int I> using name##DnEaW = AluDnEa<Op, 2, I>;          \
  template <int I> using name##DnEaL = AluDnEa<Op, 4, I>;
ALU_FAMILY(Add, OP_ADD)
ALU_FAMILY(Sub, OP_SUB)
ALU_FAMILY(And, OP_AND)
ALU_FAMILY(Or, OP_OR)
#undef ALU_FAMILY
template <int I> using CmpB = AluEaDn<OP_CMP, 1, I>;
template <int I> using CmpW = AluEaDn<OP_CMP, 2, I>;
template <int I> using CmpL = AluEaDn<OP_CMP, 4, I>;
template <int I> using EorB = AluDnEa<OP_EOR, 1, I>;
template <int I> using EorW = AluDnEa<OP_EOR, 2, I>;
template <int I> using EorL = AluDnEa<OP_EOR, 4, I>;
template <int I> using AddaW = AddressArith<OP_ADD, 2, I>;
template <int I> using AddaL = AddressArith<OP_ADD, 4, I>;
template <int I> using SubaW = AddressArith<OP_SUB, 2, I>;
template <int I> using SubaL = AddressArith<OP_SUB, 4, I>;
template <int I> using CmpaW = AddressArith<OP_CMP, 2, I>;
template <int I> using CmpaL = AddressArith<OP_CMP, 4, I>;

}  // namespace

#define DEFINE_HANDLERS CPU68K_DEFINE_HANDLERS
#define DEFINE_ALU(name, eaDnByte, eaDnWide)       \
  DEFINE_HANDLERS(name##EaDnB, eaDnByte)           \
  DEFINE_HANDLERS(name##EaDnW, eaDnWide)           \
  DEFINE_HANDLERS(name##EaDnL, eaDnWide)           \
  DEFINE_HANDLERS(name##DnEaB, 56)                 \
  DEFINE_HANDLERS(name##DnEaW, 56)                 \
  DEFINE_HANDLERS(name##DnEaL, 56)
DEFINE_ALU(Add, 88, 96)
DEFINE_ALU(Sub, 88, 96)
DEFINE_ALU(And, 88, 88)
DEFINE_ALU(Or, 88, 88)
DEFINE_HANDLERS(CmpB, 88)
DEFINE_HANDLERS(CmpW, 96)
DEFINE_HANDLERS(CmpL, 96)
DEFINE_HANDLERS(EorB, 64)
DEFINE_HANDLERS(EorW, 64)
DEFINE_HANDLERS(EorL, 64)
DEFINE_HANDLERS(AddaW, 96)
DEFINE_HANDLERS(AddaL, 96)
DEFINE_HANDLERS(SubaW, 96)
DEFINE_HANDLERS(SubaL, 96)
DEFINE_HANDLERS(CmpaW, 96)
DEFINE_HANDLERS(CmpaL, 96)

}  // namespace m68k
