// Internal to the 68000 core: the run state, the memory bus, flag and
// effective-address helpers shared by the instruction handlers. Only the
// core's own files include it.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_debug.h"

// The smallest helpers the handlers are built from (host and bus accesses,
// the indexed address, relative branches) are always folded into the
// handler, whatever the compiler's size limits say, and so are the operand
// functions above them, so that the handler's PC stays in a register through
// them. The sanitizer and fuzz builds leave all of it to the compiler: there
// the build time counts, not the speed.
#if defined(CPU68K_LIGHT_INLINING)
#define CPU68K_INLINE inline
#define CPU68K_OPERAND inline
#else
#define CPU68K_INLINE [[gnu::always_inline]] inline
#define CPU68K_OPERAND [[gnu::always_inline]] inline
#endif

namespace m68k {

// One instruction handler. It receives its opcode word and the host address
// just past it, and returns the host address of the next instruction, so
// that the dispatch loop keeps the PC in a register. The run state's pc is
// not kept up to date while a handler runs: the handler stores its PC there
// before anything that may read it (a memory handler or callback, an
// exception, the fetch limit) and takes it back from there when that moved
// the PC.
using Handler = uintptr_t (*)(uint32_t op, uintptr_t pc);

struct CpuRunState {
  int32_t counter = -1;  // cycles left minus one; the loop runs while >= 0
  int32_t budget = 0;
  int32_t deferred = 0;  // parked while the loop is forced to its checks
  uint32_t windowFirst = 0xFFFFFFFFu;
  uint32_t windowLast = 0;
  uintptr_t fetchBase = 0;  // host address minus 68000 address
  uintptr_t pc = 0;         // host address of the next instruction word
  // Straight-line execution may go on without a length check while
  // pc - fastStart <= fastLength (room for the longest instruction).
  uintptr_t fastStart = UINTPTR_MAX;
  uintptr_t fastLength = 0;
  // The counter is kept no larger than counterCap, and a branch or jump into
  // the zone (pc - zoneStart <= zoneLength, at least counterCap bytes before
  // the end of the fast range) needs no further check.
  int32_t counterCap = 0;
  uintptr_t zoneStart = UINTPTR_MAX;
  uintptr_t zoneLength = 0;
  uintptr_t fetchStart = 0;  // host bounds of the fetch region, end exclusive
  uintptr_t fetchEnd = 0;
  // Condition flags. N is bit 31 of signN and Z is set when notZero is 0: a
  // result shifted to the top of the word sets both with one value. C and V
  // are kept as a subtraction of two words at the top of the word: C is its
  // borrow (cvMinuend < cvSubtrahend) and V its signed overflow. A
  // subtraction d - s keeps (d, s); an addition d + s = r keeps (r, d),
  // since r - d borrows exactly when d + s carried and overflows exactly when
  // it did. So the arithmetic stores its operands and computes no flag; any
  // other C and V are stored as one of four pairs (setCarryOverflow). X is
  // the borrow of a second such pair. Both pairs lie side by side in memory,
  // so that clearing C and V is one store.
  uint32_t signN = 0, notZero = 1;
  uint32_t cvMinuend = 0, cvSubtrahend = 0;
  uint32_t xMinuend = 0, xSubtrahend = 0;
  bool running = false;
  bool fetchFault = false;
  bool trace = false;
  bool recheck = false;    // a whole-SR write asks for the interrupt check
  bool resetStop = false;  // RESET without a callback ended the run
  bool debugStop = false;  // a debugger hook ended the run before an instruction
  bool watching = false;   // the debugger's access hook is set: the data tables are hidden
  uint32_t resetAddress = 0;
};

extern CpuContext cpu;
extern CpuRunState rs;
// The debugger's hooks (cpu68k_debug.h), null when none are set.
extern const CpuDebugHooks* debugHooks;
extern uint32_t debugInstructionPc;
extern Handler dispatchTable[65536];
extern uint8_t instructionLength[65536];  // bytes, opcode word included

// ---- register and flag helpers -------------------------------------------

inline uint32_t& D(uint32_t r) { return cpu.dataRegisters[r]; }
inline uint32_t& A(uint32_t r) { return cpu.addressRegisters[r]; }
// D0-D7 and A0-A7 lie next to each other in the record: a register number
// 0-15 (an index word's, MOVEM's) indexes them as one file.
static_assert(offsetof(CpuContext, addressRegisters) ==
              offsetof(CpuContext, dataRegisters) + 8 * sizeof(uint32_t));
inline uint32_t& registerByIndex(uint32_t index) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&cpu) +
                                     offsetof(CpuContext, dataRegisters))[index];
}

template <int S>
constexpr uint32_t sizeMask = S == 1   ? 0xFFu
                              : S == 2 ? 0xFFFFu
                                       : 0xFFFFFFFFu;
template <int S>
constexpr int signShift = S * 8 - 1;
// Moves an operand of size S to the top of the word (bit 31 is its sign,
// and the bits above the size are gone).
template <int S>
constexpr int topShift = 32 - S * 8;
template <int S>
inline uint32_t atTop(uint32_t v) {
  return v << topShift<S>;
}

template <int S>
inline uint32_t msb(uint32_t v) {
  return (v >> signShift<S>)&1;
}

// A byte or word result goes into the low part of the register alone, and
// a byte or word operand is read from there alone: on a little-endian host
// each is one access of its size. (The host forwards a narrow store only to
// a load no wider than it: a 32-bit read of a register right after a byte or
// word was stored into it waits for the store to leave the store buffer, so
// the sized operands are read at their size.)
template <int S>
inline void writeLow(uint32_t& reg, uint32_t v) {
  if constexpr (S == 4) {
    reg = v;
  } else if constexpr (std::endian::native == std::endian::little) {
    using Part = std::conditional_t<S == 1, uint8_t, uint16_t>;
    Part part = static_cast<Part>(v);
    std::memcpy(&reg, &part, S);
  } else {
    reg = (reg & ~sizeMask<S>) | (v & sizeMask<S>);
  }
}
template <int S>
inline uint32_t readLow(const uint32_t& reg) {
  if constexpr (S == 4) {
    return reg;
  } else if constexpr (std::endian::native == std::endian::little) {
    using Part = std::conditional_t<S == 1, uint8_t, uint16_t>;
    Part part;
    std::memcpy(&part, &reg, S);
    return part;
  } else {
    return reg & sizeMask<S>;
  }
}
template <int S>
inline void writeD(uint32_t r, uint32_t v) {
  writeLow<S>(cpu.dataRegisters[r], v);
}
template <int S>
inline uint32_t readD(uint32_t r) {
  return readLow<S>(cpu.dataRegisters[r]);
}

// N and Z from a result of size S (bits above the size are ignored).
template <int S>
inline void setResultFlags(uint32_t v) {
  rs.signN = rs.notZero = atTop<S>(v);
}
// C and V given as 0 or 1: the pair whose subtraction borrows and overflows
// as asked.
inline void setCarryOverflow(uint32_t c, uint32_t v) {
  static constexpr uint32_t kPairs[4][2] = {
      {0, 0}, {0, 1}, {0x80000000u, 0x7FFFFFFFu}, {0x7FFFFFFFu, 0x80000000u}};
  std::memcpy(&rs.cvMinuend, kPairs[(c & 1) | ((v & 1) << 1)], 8);
}
// C given as 0 or 1, V clear.
inline void setCarry(uint32_t c) {
  rs.cvMinuend = 0;
  rs.cvSubtrahend = c & 1;
}
inline void setExtend(uint32_t x) {
  rs.xMinuend = 0;
  rs.xSubtrahend = x & 1;
}
template <int S>
inline void setLogicFlags(uint32_t v) {
  setResultFlags<S>(v);
  rs.cvMinuend = 0;
  rs.cvSubtrahend = 0;
}
inline uint32_t flagN() { return rs.signN >> 31; }
inline uint32_t flagC() { return rs.cvMinuend < rs.cvSubtrahend; }
// V in bit 31.
inline uint32_t signV() {
  uint32_t a = rs.cvMinuend, b = rs.cvSubtrahend;
  return ((a - b) ^ a) & (a ^ b);
}
inline uint32_t flagV() { return signV() >> 31; }
inline uint32_t flagX() { return rs.xMinuend < rs.xSubtrahend; }

inline uint32_t packCcr() {
  return (flagX() << 4) | (flagN() << 3) | ((rs.notZero == 0) << 2) | (flagV() << 1) | flagC();
}
inline void unpackCcr(uint32_t v) {
  setExtend(v >> 4);
  rs.signN = (v & 8) << 28;
  rs.notZero = (v & 4) ? 0 : 1;
  setCarryOverflow(v, v >> 1);
}
inline uint32_t packSr() { return (cpu.sr & 0xA700u) | packCcr(); }

inline void charge(int32_t cycles) { rs.counter -= cycles; }

// The sixteen conditions of Bcc, DBcc and Scc.
inline bool testCondition(uint32_t cc) {
  bool z = rs.notZero == 0;
  bool n = static_cast<int32_t>(rs.signN) < 0;
  bool c = flagC();
  bool v = static_cast<int32_t>(signV()) < 0;
  bool nEqualsV = static_cast<int32_t>(rs.signN ^ signV()) >= 0;
  switch (cc & 15) {
    case 0:
      return true;
    case 1:
      return false;
    case 2:
      return !c && !z;
    case 3:
      return c || z;
    case 4:
      return !c;
    case 5:
      return c;
    case 6:
      return !z;
    case 7:
      return z;
    case 8:
      return !v;
    case 9:
      return v;
    case 10:
      return !n;
    case 11:
      return n;
    case 12:
      return nEqualsV;
    case 13:
      return !nEqualsV;
    case 14:
      return !z && nEqualsV;
    default:
      return z || !nEqualsV;
  }
}

// ---- instruction stream ---------------------------------------------------

CPU68K_INLINE uint32_t hostLoad16(uintptr_t p) {
  uint16_t w;
  std::memcpy(&w, reinterpret_cast<const void*>(p), 2);
  return w;
}
CPU68K_INLINE void hostStore16(uintptr_t p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(reinterpret_cast<void*>(p), &w, 2);
}

// A 68000 long: the word at p is the high half.
CPU68K_INLINE uint32_t hostLoad32(uintptr_t p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(p), 4);
    return (v << 16) | (v >> 16);
  } else {
    return (hostLoad16(p) << 16) | hostLoad16(p + 2);
  }
}
CPU68K_INLINE void hostStore32(uintptr_t p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t w = (v << 16) | (v >> 16);
    std::memcpy(reinterpret_cast<void*>(p), &w, 4);
  } else {
    hostStore16(p, v >> 16);
    hostStore16(p + 2, v);
  }
}

// Extension words, read at a handler's host PC.
CPU68K_INLINE uint32_t fetch16(uintptr_t& pc) {
  uint32_t w = hostLoad16(pc);
  pc += 2;
  return w;
}
inline uint32_t fetch32(uintptr_t& pc) {
  uint32_t high = fetch16(pc);
  return (high << 16) | fetch16(pc);
}
// 68000 address (all 32 bits) of a host PC, and of the run state's PC.
inline uint32_t pcAddress(uintptr_t pc) { return static_cast<uint32_t>(pc - rs.fetchBase); }
inline uint32_t currentPc() { return pcAddress(rs.pc); }

// ---- memory bus (cpu_bus.cpp) --------------------------------------------

uint32_t readByteSlow(uint32_t address);
uint32_t readWordSlow(uint32_t address);
uint32_t readLongSlow(uint32_t address);
void writeByteSlow(uint32_t address, uint32_t value);
void writeWordSlow(uint32_t address, uint32_t value);
void writeLongSlow(uint32_t address, uint32_t value);

// Each data table remembers the direct region its last slow lookup found,
// when no earlier entry of the table overlaps it: an access inside it is then
// exactly what the walk would give, and goes straight to host memory. The
// memories are forgotten whenever the current tables may have changed (mode
// switch, context load, run entry, and around every handler or callback).
// The first addresses of the four memories lie side by side, so that
// forgetting them all is one store.
struct DirectRegionMemory {
  uint32_t byteSpan = 0;  // offsets below it hold a whole byte, word or long
  uint32_t wordSpan = 0;
  uint32_t longSpan = 0;
  uintptr_t base = 0;  // host address minus 68000 address
};
enum { TABLE_READ_BYTE, TABLE_READ_WORD, TABLE_WRITE_BYTE, TABLE_WRITE_WORD, TABLE_COUNT };
extern DirectRegionMemory directMemory[TABLE_COUNT];
alignas(16) extern uint32_t directFirst[TABLE_COUNT];
void forgetDirectRegions();

// While the debugger watches the accesses (rs.watching), the four current
// data tables are hidden (null in the CPU record, kept aside), so that every
// access comes to the watched path; hideDataTables hides whatever tables
// the record holds now (after a mode switch or a new context), and
// showDataTables puts the kept ones into a copy of the record.
void hideDataTables();
void showDataTables(CpuContext& c);

// The accesses of a handler. A direct access in the remembered region goes
// straight to host memory; any other first stores the handler's PC for the
// callbacks (cpuCurrentPc: past the opcode and the extension words read so
// far) and takes it back afterwards, so that nothing is kept in a register
// across the table walk.
CPU68K_INLINE uint32_t readByte(uint32_t address, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_READ_BYTE];
  if (a - directFirst[TABLE_READ_BYTE] < m.byteSpan)
    return *reinterpret_cast<const uint8_t*>((m.base + a) ^ 1);
  rs.pc = pc;
  uint32_t v = readByteSlow(a);
  pc = rs.pc;
  return v;
}
CPU68K_INLINE uint32_t readWord(uint32_t address, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_READ_WORD];
  if (a - directFirst[TABLE_READ_WORD] < m.wordSpan) return hostLoad16(m.base + a);
  rs.pc = pc;
  uint32_t v = readWordSlow(a);
  pc = rs.pc;
  return v;
}
CPU68K_INLINE uint32_t readLong(uint32_t address, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_READ_WORD];
  if (a - directFirst[TABLE_READ_WORD] < m.longSpan) return hostLoad32(m.base + a);
  rs.pc = pc;
  uint32_t v = readLongSlow(a);
  pc = rs.pc;
  return v;
}
CPU68K_INLINE void writeByte(uint32_t address, uint32_t value, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_WRITE_BYTE];
  if (a - directFirst[TABLE_WRITE_BYTE] < m.byteSpan) {
    *reinterpret_cast<uint8_t*>((m.base + a) ^ 1) = static_cast<uint8_t>(value);
    return;
  }
  rs.pc = pc;
  writeByteSlow(a, value);
  pc = rs.pc;
}
CPU68K_INLINE void writeWord(uint32_t address, uint32_t value, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_WRITE_WORD];
  if (a - directFirst[TABLE_WRITE_WORD] < m.wordSpan) {
    hostStore16(m.base + a, value);
    return;
  }
  rs.pc = pc;
  writeWordSlow(a, value);
  pc = rs.pc;
}
CPU68K_INLINE void writeLong(uint32_t address, uint32_t value, uintptr_t& pc) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[TABLE_WRITE_WORD];
  if (a - directFirst[TABLE_WRITE_WORD] < m.longSpan) {
    hostStore32(m.base + a, value);
    return;
  }
  rs.pc = pc;
  writeLongSlow(a, value);
  pc = rs.pc;
}
// Outside a handler (the run loop, exception processing, the bus's own
// slow paths) the PC passed is the run state's.

// Host address of a block of bytes (a multiple of S) starting at 68000
// address `address`, when its first and last S-byte accesses both fall
// inside the direct region the table remembers (which lies within the 24-bit
// space, so the block cannot wrap past its top); 0 otherwise. Such a block
// reads or writes exactly as its accesses one by one would. An empty block
// may get either answer: nothing is moved.
template <int S>
inline uintptr_t directBlock(int table, uint32_t address, uint32_t bytes) {
  uint32_t a = address & 0xFFFFFFu;
  const DirectRegionMemory& m = directMemory[table];
  uint32_t first = directFirst[table];
  uint32_t span = S == 2 ? m.wordSpan : m.longSpan;
  if (a - first >= span || a + bytes - S - first >= span) return 0;
  return m.base + a;
}

template <int S>
CPU68K_INLINE uint32_t readMem(uint32_t a, uintptr_t& pc) {
  if constexpr (S == 1)
    return readByte(a, pc);
  else if constexpr (S == 2)
    return readWord(a, pc);
  else
    return readLong(a, pc);
}
template <int S>
CPU68K_INLINE void writeMem(uint32_t a, uint32_t v, uintptr_t& pc) {
  if constexpr (S == 1)
    writeByte(a, v, pc);
  else if constexpr (S == 2)
    writeWord(a, v, pc);
  else
    writeLong(a, v, pc);
}

// Calls a handler or the reset callback under the callback protocol.
uint32_t callReadHandler(const DataRegion* r, uint32_t a);
void callWriteHandler(const DataRegion* r, uint32_t a, uint32_t v);

// ---- control flow (cpu_run.cpp) ------------------------------------------

// Looks up the fetch region of pc; on failure records a fetch fault and ends
// the run in progress after the current instruction.
bool fetchLookup(uint32_t pc);
// Straight-line execution needs no fetch check while the cycle counter is
// not negative: every instruction charges at least as many cycles as it has
// bytes, so the counter is kept no larger than the bytes from the PC to the
// end of the fast range, and no larger than the cap (the rest is parked in
// the deferred cycles, which leaves the cycle count unchanged). The run loop
// checks the instruction at its PC and sets the limit whenever it enters the
// dispatch loop, and a branch or jump sets it again unless its target lies
// in the zone, where the cap alone keeps within the bound. This holds
// because nothing raises the counter inside an instruction: charges and
// parking lower it, and whatever else sets it there (a request from a
// handler, a whole-SR write, STOP, the end of the run) leaves it negative.
inline void parkCycles(int32_t cycles) {
  rs.counter -= cycles;
  rs.deferred += cycles;
}
// Parks what exceeds the limit at the current PC (out of line: branches and
// jumps within the zone do not need it).
void limitToFastRange();
CPU68K_INLINE bool inZone(uintptr_t hostPc) { return hostPc - rs.zoneStart <= rs.zoneLength; }

// A relative branch to a host address; returns it.
CPU68K_INLINE uintptr_t branchTo(uintptr_t target) {
  if (!inZone(target)) {
    rs.pc = target;
    limitToFastRange();
  }
  return target;
}

// Moves the PC to a new 68000 address, looking the region up only when the
// address lies outside the fetch window; returns the new host PC (after a
// failed lookup, the one the run state holds).
inline uintptr_t jumpTo(uint32_t pc) {
  if (pc >= rs.windowFirst && pc <= rs.windowLast) {
    uintptr_t host = pc + rs.fetchBase;
    if (!inZone(host)) {
      rs.pc = host;
      limitToFastRange();
    }
    return host;
  }
  fetchLookup(pc);
  return rs.pc;
}
// Exception processing: pushes pushedPc and the SR, enters supervisor mode
// and returns the new PC read from the vector (the caller rebases it).
uint32_t exceptionEntry(uint32_t vector, uint32_t pushedPc);
// The address error's exception processing (group 0): enters supervisor
// mode, pushes the PC, the SR given, the instruction register, the access
// address and the status word (function code, read/write), and returns the
// new PC from vector 3 (the caller rebases it).
uint32_t addressErrorEntry(uint32_t status, uint32_t accessAddress, uint32_t ir, uint32_t sr,
                           uint32_t pushedPc);
// Exception raised by an instruction at host PC pc: entry, rebase, cycles;
// returns the new host PC.
uintptr_t raiseException(uint32_t vector, uint32_t pushedPc, int32_t cycles, uintptr_t pc);
// Installs a whole new SR: mode switch, 0xA7 mask of the high byte, flags.
void installSr(uint32_t value);
// Ends the run after the current instruction (budget moved out); the counter
// is negative afterwards.
void endRunNow();
// A whole-SR write: the run loop goes through its interrupt check next.
inline void requestRecheck() {
  if (rs.counter >= 0) {
    rs.deferred += rs.counter + 1;
    rs.counter = -1;
    rs.recheck = true;
  }
}
inline bool supervisor() { return (cpu.sr & 0x2000u) != 0; }
// The privilege violation of an instruction at host PC pc (past its opcode
// word); returns the new host PC.
inline uintptr_t privilegeViolation(uintptr_t pc) { return raiseException(8, pcAddress(pc) - 2, 34, pc); }
// RESET at host PC pc; returns the host PC to go on with.
uintptr_t resetInstruction(uintptr_t pc);
void stopInstruction(uint32_t value);
// With address errors on (cpu68k_debug.h): when the instruction at host PC
// pc would make a word or long access at an odd address, or jump to an odd
// PC, its address error is raised in its place (the accesses and register
// changes the chip makes before the fault, the group-0 exception, its
// cycles); true then, with rs.pc at the handler. False, changing nothing,
// for an instruction that runs as it always does.
bool raiseAddressErrorOf(uintptr_t pc);

// ---- effective addresses --------------------------------------------------

// Mode codes: 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An), 6 d8(An,Xn),
// 7 abs.W, 8 abs.L, 9 d16(PC), 10 d8(PC,Xn), 11 #imm.
constexpr int eaModeCode(uint32_t op) {
  int mode = (op >> 3) & 7;
  if (mode < 7) return mode;
  int reg = op & 7;
  return reg <= 4 ? 7 + reg : -1;
}

template <int S>
constexpr int eaTime(int m) {
  constexpr int shortTimes[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
  constexpr int longTimes[12] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
  return S == 4 ? longTimes[m] : shortTimes[m];
}

constexpr int eaExtensionWords(int m, int size) {
  if (m == 8) return 2;
  if (m == 11) return size == 4 ? 2 : 1;
  return (m == 5 || m == 6 || m == 7 || m == 9 || m == 10) ? 1 : 0;
}

template <int S>
inline uint32_t stepOf(uint32_t reg) {
  return (S == 1 && reg == 7) ? 2 : S;
}

// d8(An,Xn) and d8(PC,Xn): the brief extension word, then the sum.
CPU68K_INLINE uint32_t indexedAddress(uint32_t base, uintptr_t& pc) {
  uint32_t ext = fetch16(pc);
  uint32_t& reg = registerByIndex(ext >> 12);
  uint32_t index = (ext & 0x800) ? reg : static_cast<uint32_t>(static_cast<int16_t>(readLow<2>(reg)));
  return base + index + static_cast<uint32_t>(static_cast<int8_t>(ext & 0xFF));
}

template <int S>
inline uint32_t immediate(uintptr_t& pc) {
  if constexpr (S == 1)
    return fetch16(pc) & 0xFF;
  else if constexpr (S == 2)
    return fetch16(pc);
  else
    return fetch32(pc);
}

// Address of a memory operand. (An)+ and -(An) registers are written by
// eaCommit after the access.
template <int S, int M>
CPU68K_INLINE uint32_t eaAddress(uint32_t reg, uintptr_t& pc) {
  if constexpr (M == 2 || M == 3)
    return A(reg);
  else if constexpr (M == 4)
    return A(reg) - stepOf<S>(reg);
  else if constexpr (M == 5) {
    uint32_t base = A(reg);
    return base + static_cast<uint32_t>(static_cast<int16_t>(fetch16(pc)));
  } else if constexpr (M == 6)
    return indexedAddress(A(reg), pc);
  else if constexpr (M == 7)
    return static_cast<uint32_t>(static_cast<int16_t>(fetch16(pc)));
  else if constexpr (M == 8)
    return fetch32(pc);
  else if constexpr (M == 9) {
    uint32_t base = pcAddress(pc);
    return base + static_cast<uint32_t>(static_cast<int16_t>(fetch16(pc)));
  } else if constexpr (M == 10)
    return indexedAddress(pcAddress(pc), pc);
  else {
    static_assert(M >= 2 && M <= 10, "not a memory mode");
    return 0;
  }
}
template <int S, int M>
inline void eaCommit(uint32_t reg, uint32_t address) {
  if constexpr (M == 3)
    A(reg) = address + stepOf<S>(reg);
  else if constexpr (M == 4)
    A(reg) = address;
  (void)reg;
  (void)address;
}

// Source operand: the register update, then the read.
template <int S, int M>
CPU68K_OPERAND uint32_t readEa(uint32_t reg, uintptr_t& pc) {
  if constexpr (M == 0)
    return readD<S>(reg);
  else if constexpr (M == 1)
    return A(reg) & sizeMask<S>;
  else if constexpr (M == 11)
    return immediate<S>(pc);
  else {
    uint32_t a = eaAddress<S, M>(reg, pc);
    eaCommit<S, M>(reg, a);  // before the access, as for writeEa
    return readMem<S>(a, pc);
  }
}
// Destination of a write-only instruction. The register update goes first:
// nothing a memory handler may call can see it, and the handler call, when
// there is one, then needs nothing kept across it.
template <int S, int M>
CPU68K_OPERAND void writeEa(uint32_t reg, uint32_t v, uintptr_t& pc) {
  if constexpr (M == 0)
    writeD<S>(reg, v);
  else {
    uint32_t a = eaAddress<S, M>(reg, pc);
    eaCommit<S, M>(reg, a);
    writeMem<S>(a, v, pc);
  }
}
// Read-modify-write operand: f maps the old value to the new one.
template <int S, int M, class F>
CPU68K_OPERAND void modifyEa(uint32_t reg, uintptr_t& pc, F f) {
  if constexpr (M == 0)
    writeD<S>(reg, f(readD<S>(reg)));
  else {
    uint32_t a = eaAddress<S, M>(reg, pc);
    uint32_t v = f(readMem<S>(a, pc));
    eaCommit<S, M>(reg, a);
    writeMem<S>(a, v, pc);
  }
}

// ---- handler sets -----------------------------------------------------------

// Effective-address sets of the instruction families (mode codes).
inline constexpr int kAllModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
inline constexpr int kDataModes[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
inline constexpr int kMemoryAlterable[] = {2, 3, 4, 5, 6, 7, 8};
inline constexpr int kDataAlterable[] = {0, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int kAlterable[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int kControlModes[] = {2, 5, 6, 7, 8, 9, 10};
inline constexpr int kMovemToMemory[] = {2, 4, 5, 6, 7, 8};
inline constexpr int kMovemFromMemory[] = {2, 3, 5, 6, 7, 8, 9, 10};
// MOVE destinations in handler order: Dn, (An), (An)+, -(An), d16(An),
// d8(An,Xn) with eight registers each, then abs.W and abs.L.
inline constexpr int kMoveDestinationModes[] = {0, 2, 3, 4, 5, 6};

template <template <int> class H, size_t... I>
constexpr std::array<Handler, sizeof...(I)> handlerArray(std::index_sequence<I...>) {
  return {{&H<static_cast<int>(I)>::run...}};
}
template <template <int> class H, size_t N>
constexpr std::array<Handler, N> handlerArray() {
  return handlerArray<H>(std::make_index_sequence<N>{});
}

}  // namespace m68k
