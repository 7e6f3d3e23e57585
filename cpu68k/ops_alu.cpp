// Two-operand arithmetic: ADD, SUB, CMP in their <ea>,Dn and Dn,<ea> forms,
// and ADDA, SUBA, CMPA.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

template <int Op, int S, int I>
struct AddressArith {
  static constexpr int mode = kAllModes[I % 12];
  static constexpr uint32_t reg = I / 12;
  static uintptr_t run(uint32_t op, uintptr_t pc) {
    // A word source is widened to 32 bits here, so the arithmetic below covers the full address
    // register in both sizes: 0x8000 is added as 0xFFFF8000.
    uint32_t s = signExtend<S>(readEa<S, mode>(op & 7, pc));
    if constexpr (Op == OP_ADD) {
      // Plain arithmetic, because ADDA and SUBA leave the condition codes alone.
      A(reg) += s;
      charge((S == 2 ? 8 : isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode));
    } else if constexpr (Op == OP_SUB) {
      A(reg) -= s;
      charge((S == 2 ? 8 : isRegisterOrImmediate(mode) ? 8 : 6) + eaTime<S>(mode));
    } else {
      // The compare is 32 bits wide even for a word source. Its result is dropped, so A(reg) keeps
      // its value and just the flags change.
      subWithFlags<4, false>(A(reg), s);
      charge(6 + eaTime<S>(mode));
    }
    return pc;
  }
};

CPU68K_ALU_TEMPLATES(Add, OP_ADD)
CPU68K_ALU_TEMPLATES(Sub, OP_SUB)
template <int I>
using CmpB = AluEaDn<OP_CMP, 1, I>;
template <int I>
using CmpW = AluEaDn<OP_CMP, 2, I>;
template <int I>
using CmpL = AluEaDn<OP_CMP, 4, I>;
template <int I>
using AddaW = AddressArith<OP_ADD, 2, I>;
template <int I>
using AddaL = AddressArith<OP_ADD, 4, I>;
template <int I>
using SubaW = AddressArith<OP_SUB, 2, I>;
template <int I>
using SubaL = AddressArith<OP_SUB, 4, I>;
template <int I>
using CmpaW = AddressArith<OP_CMP, 2, I>;
template <int I>
using CmpaL = AddressArith<OP_CMP, 4, I>;

}  // namespace

#define DEFINE_HANDLERS CPU68K_DEFINE_HANDLERS
// Byte <ea>,Dn forms have 88 handlers, eight registers times eleven modes, since an address
// register is no byte source; the wider sizes have twelve modes.
#define DEFINE_ALU(name, eaDnByte, eaDnWide) \
  DEFINE_HANDLERS(name##EaDnB, eaDnByte)     \
  DEFINE_HANDLERS(name##EaDnW, eaDnWide)     \
  DEFINE_HANDLERS(name##EaDnL, eaDnWide)     \
  DEFINE_HANDLERS(name##DnEaB, 56)           \
  DEFINE_HANDLERS(name##DnEaW, 56)           \
  DEFINE_HANDLERS(name##DnEaL, 56)
DEFINE_ALU(Add, 88, 96)
DEFINE_ALU(Sub, 88, 96)
DEFINE_HANDLERS(CmpB, 88)
DEFINE_HANDLERS(CmpW, 96)
DEFINE_HANDLERS(CmpL, 96)
DEFINE_HANDLERS(AddaW, 96)
DEFINE_HANDLERS(AddaL, 96)
DEFINE_HANDLERS(SubaW, 96)
DEFINE_HANDLERS(SubaL, 96)
DEFINE_HANDLERS(CmpaW, 96)
DEFINE_HANDLERS(CmpaL, 96)

}  // namespace m68k
