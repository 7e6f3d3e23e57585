// The handler set of the core, family by family, in handler-number order.
// Each family's handlers live in one of the ops_*.cpp files as an array
// named handlers<Family>; the dispatch builder numbers them in this order.
#pragma once
#include <array>

#include "cpu68k/cpu_internal.h"

// The family table is laid out by hand, a few families a line.
// clang-format off
#define CPU68K_ALU_SIZES(X, name, eaDnByte, eaDnWide, dnEa) \
  X(name##EaDnB, eaDnByte) X(name##EaDnW, eaDnWide) X(name##EaDnL, eaDnWide) \
  X(name##DnEaB, dnEa) X(name##DnEaW, dnEa) X(name##DnEaL, dnEa)

#define CPU68K_FAMILIES(X)                                                                        \
  X(MoveB, 600) X(MoveW, 600) X(MoveL, 600) X(MoveaW, 96) X(MoveaL, 96)                           \
  CPU68K_ALU_SIZES(X, Add, 88, 96, 56) CPU68K_ALU_SIZES(X, Sub, 88, 96, 56)                        \
  CPU68K_ALU_SIZES(X, And, 88, 88, 56) CPU68K_ALU_SIZES(X, Or, 88, 88, 56)                         \
  X(CmpB, 88) X(CmpW, 96) X(CmpL, 96) X(EorB, 64) X(EorW, 64) X(EorL, 64)                         \
  X(AddaW, 96) X(AddaL, 96) X(SubaW, 96) X(SubaL, 96) X(CmpaW, 96) X(CmpaL, 96)                   \
  X(AddqB, 64) X(AddqW, 72) X(AddqL, 72) X(SubqB, 64) X(SubqW, 72) X(SubqL, 72)                   \
  X(Mulu, 88) X(Muls, 88) X(Divu, 88) X(Divs, 88) X(Chk, 88) X(Lea, 56) X(Scc, 128) X(Bcc, 32)    \
  X(Dbcc, 16) X(Asr, 55) X(Asl, 55) X(Lsr, 55) X(Lsl, 55) X(Roxr, 55) X(Roxl, 55) X(Ror, 55)       \
  X(Rol, 55) X(BtstDn, 88) X(BchgDn, 64) X(BclrDn, 64) X(BsetDn, 64) X(BtstImm, 11)               \
  X(BchgImm, 8) X(BclrImm, 8) X(BsetImm, 8) X(Ori, 24) X(Andi, 24) X(Subi, 24) X(Addi, 24)        \
  X(Eori, 24) X(Cmpi, 24) X(Negx, 24) X(Clr, 24) X(Neg, 24) X(Not, 24) X(Tst, 24)                 \
  X(MovemToMemory, 12) X(MovemFromMemory, 16) X(MoveToSr, 11) X(MoveToCcr, 11) X(MoveFromSr, 8)   \
  X(Nbcd, 8) X(Tas, 8) X(Abcd, 16) X(Sbcd, 16) X(Addx, 48) X(Subx, 48) X(Cmpm, 24) X(Movep, 32)   \
  X(Exg, 24) X(Moveq, 8) X(Jmp, 7) X(Jsr, 7) X(Pea, 7) X(Single, 26)
// clang-format on

namespace m68k {

enum Family {
#define CPU68K_ENUM(name, count) F_##name,
  CPU68K_FAMILIES(CPU68K_ENUM)
#undef CPU68K_ENUM
      FAMILY_COUNT
};

inline constexpr int kFamilySizes[] = {
#define CPU68K_SIZE(name, count) count,
    CPU68K_FAMILIES(CPU68K_SIZE)
#undef CPU68K_SIZE
};

#define CPU68K_DECLARE(name, count) extern const std::array<Handler, count> handlers##name;
CPU68K_FAMILIES(CPU68K_DECLARE)
#undef CPU68K_DECLARE

// Handlers of the Single family, one opcode word (or one small group) each.
enum SingleHandler {
  S_TRAP,
  S_LINK,
  S_UNLK,
  S_SWAP,
  S_EXTW,
  S_EXTL,
  S_MOVE_TO_USP,
  S_MOVE_FROM_USP,
  S_NOP,
  S_RESET,
  S_STOP,
  S_RTE,
  S_RTS,
  S_TRAPV,
  S_RTR,
  S_ORI_CCR,
  S_ANDI_CCR,
  S_EORI_CCR,
  S_ORI_SR,
  S_ANDI_SR,
  S_EORI_SR,
  S_LINE_A,
  S_LINE_F,
  S_ILLEGAL,
  S_ILLEGAL_4AFB,
  S_ILLEGAL_4AFC,
  SINGLE_COUNT
};
static_assert(SINGLE_COUNT == 26);

// Where an opcode word goes: its family, the handler within the family and
// the instruction's length in bytes.
struct OpcodeClass {
  int family;
  int index;
  int length;
};
OpcodeClass classifyOpcode(uint32_t op);

// The packed dispatch list (run length - 1 in bits 31-24, handler number in
// bits 23-0) and the handler set it numbers.
const uint32_t* packedDispatchList(int* words);
const Handler* handlerSet(int* count);

}  // namespace m68k

// Defines the handler array of a family from its handler template name.
#define CPU68K_DEFINE_HANDLERS(name, count) \
  const std::array<Handler, count> handlers##name = handlerArray<name, count>();
