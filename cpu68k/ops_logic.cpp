// Two-operand logic: AND and OR in their <ea>,Dn and Dn,<ea> forms, and EOR.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

CPU68K_ALU_TEMPLATES(And, OP_AND)
CPU68K_ALU_TEMPLATES(Or, OP_OR)
template <int I>
using EorB = AluDnEa<OP_EOR, 1, I>;
template <int I>
using EorW = AluDnEa<OP_EOR, 2, I>;
template <int I>
using EorL = AluDnEa<OP_EOR, 4, I>;

}  // namespace

#define DEFINE_LOGIC(name)                \
  CPU68K_DEFINE_HANDLERS(name##EaDnB, 88) \
  CPU68K_DEFINE_HANDLERS(name##EaDnW, 88) \
  CPU68K_DEFINE_HANDLERS(name##EaDnL, 88) \
  CPU68K_DEFINE_HANDLERS(name##DnEaB, 56) \
  CPU68K_DEFINE_HANDLERS(name##DnEaW, 56) \
  CPU68K_DEFINE_HANDLERS(name##DnEaL, 56)
DEFINE_LOGIC(And)
DEFINE_LOGIC(Or)
CPU68K_DEFINE_HANDLERS(EorB, 64)
CPU68K_DEFINE_HANDLERS(EorW, 64)
CPU68K_DEFINE_HANDLERS(EorL, 64)

}  // namespace m68k
