// Two-operand logic: AND and OR in their <ea>,Dn and Dn,<ea> forms, and EOR.
#include "cpu68k/cpu_alu.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

namespace {

#define LOGIC_FAMILY(name, Op)                                     \
  template <int I> using name##EaDnB = AluEaDn<Op, 1, I>;          \
  template <int I> using name##EaDnW = AluEaDn<Op, 2, I>;          \
  template <int I> using name##EaDnL = AluEaDn<Op, 4, I>;          \
  template <int I> using name##DnEaB = AluDnEa<Op, 1, I>;          \
  template <int I> using name##DnEaW = AluDnEa<Op, 2, I>;          \
  template <int I> using name##DnEaL = AluDnEa<Op, 4, I>;
LOGIC_FAMILY(And, OP_AND)
LOGIC_FAMILY(Or, OP_OR)
#undef LOGIC_FAMILY
template <int I> using EorB = AluDnEa<OP_EOR, 1, I>;
template <int I> using EorW = AluDnEa<OP_EOR, 2, I>;
template <int I> using EorL = AluDnEa<OP_EOR, 4, I>;

}  // namespace

#define DEFINE_LOGIC(name)                         \
  CPU68K_DEFINE_HANDLERS(name##EaDnB, 88)          \
  CPU68K_DEFINE_HANDLERS(name##EaDnW, 88)          \
  CPU68K_DEFINE_HANDLERS(name##EaDnL, 88)          \
  CPU68K_DEFINE_HANDLERS(name##DnEaB, 56)          \
  CPU68K_DEFINE_HANDLERS(name##DnEaW, 56)          \
  CPU68K_DEFINE_HANDLERS(name##DnEaL, 56)
DEFINE_LOGIC(And)
DEFINE_LOGIC(Or)
CPU68K_DEFINE_HANDLERS(EorB, 64)
CPU68K_DEFINE_HANDLERS(EorW, 64)
CPU68K_DEFINE_HANDLERS(EorL, 64)

}  // namespace m68k
