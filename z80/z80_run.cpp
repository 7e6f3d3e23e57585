// The run loop: instruction boundaries, the NMI and INT responses, HALT, and
// the reset and bus set-up functions.
#include <bit>
#include <cstdint>

#include "z80/z80_internal.h"

namespace {

constexpr FlagTables makeFlagTables() {
  FlagTables t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t f = static_cast<uint8_t>((i & (SF | YF | XF)) | (i ? 0 : ZF));
    t.sz53[i] = f;
    t.sz53p[i] = static_cast<uint8_t>(f | ((std::popcount(static_cast<unsigned>(i)) & 1) ? 0 : PF));
  }
  return t;
}

uint8_t openBusRead(void*, uint16_t) { return 0xFF; }
void droppedWrite(void*, uint16_t, uint8_t) {}

Z80_INLINE int executeInstruction(Z80State& s, const Z80Bus& b) {
  uint8_t op = fetchOpcode(s, b);
  s.eiDelay = 0;
  s.p = 0;
  return kMainOps[op](s, b);
}

Z80_INLINE bool intAccepted(const Z80State& s) { return s.intLine && s.iff1 && !s.eiDelay; }
Z80_INLINE bool needsAttention(const Z80State& s) { return s.nmiPending || s.halted || intAccepted(s); }

// NMI: an M1 of 5 T-states whose opcode is ignored, then PC pushed; IFF2
// keeps the interrupted IFF1 for RETN.
int acceptNmi(Z80State& s, const Z80Bus& b) {
  s.nmiPending = 0;
  s.halted = 0;
  s.iff1 = 0;
  s.p = s.q = 0;
  refresh(s);
  push16(s, b, s.pc);
  s.pc = s.wz = 0x0066;
  return 11;
}

// INT: the acknowledge M1 has two wait states (6 T-states). IM 0 executes the
// byte on the bus as an opcode (any bytes after it come from memory at PC);
// IM 1 is RST 38h; IM 2 calls through the word at I * 256 + the bus byte.
int acceptInt(Z80State& s, const Z80Bus& b) {
  s.halted = 0;
  s.iff1 = s.iff2 = 0;
  if (s.p) s.f &= static_cast<uint8_t>(~PF);  // LD A,I / LD A,R read IFF2 too late
  s.p = s.q = 0;
  refresh(s);
  if (s.im == 2) {
    push16(s, b, s.pc);
    s.pc = s.wz = read16(b, static_cast<uint16_t>((s.i << 8) | s.intData));
    return 19;
  }
  if (s.im == 1) {
    push16(s, b, s.pc);
    s.pc = s.wz = 0x0038;
    return 13;
  }
  s.eiDelay = 0;
  return 2 + kMainOps[s.intData](s, b);
}

// HALT executes NOPs (4 T-states, one refresh each) until an interrupt; as
// nothing else can happen meanwhile, a whole budget is spent in one go.
int haltCycles(Z80State& s, int32_t budget) {
  int64_t n = budget > 4 ? (static_cast<int64_t>(budget) + 3) / 4 : 1;
  s.r = static_cast<uint8_t>((s.r & 0x80) | ((s.r + n) & 0x7F));
  s.p = s.q = 0;
  return static_cast<int>(n * 4);
}

int attend(Z80State& s, const Z80Bus& b, int32_t budget) {
  if (s.nmiPending) return acceptNmi(s, b);
  if (intAccepted(s)) return acceptInt(s, b);
  if (s.halted) return haltCycles(s, budget);
  return executeInstruction(s, b);
}

}  // namespace

const FlagTables kFlags = makeFlagTables();

int32_t z80Run(Z80State& s, const Z80Bus& bus, int32_t tStates) {
  // Room for the last step's overshoot in the count.
  constexpr int32_t kLongestBudget = INT32_MAX - 32;
  if (tStates > kLongestBudget) tStates = kLongestBudget;
  int32_t done = 0;
  while (done < tStates) {
    if (needsAttention(s))
      done += attend(s, bus, tStates - done);
    else
      done += executeInstruction(s, bus);
  }
  s.tStates += static_cast<uint64_t>(done);
  return done;
}

int32_t z80Step(Z80State& s, const Z80Bus& bus) {
  int32_t t = needsAttention(s) ? attend(s, bus, 1) : executeInstruction(s, bus);
  s.tStates += static_cast<uint64_t>(t);
  return t;
}

void z80Reset(Z80State& s) {
  s.pc = 0;
  s.i = s.r = 0;
  s.im = 0;
  s.iff1 = s.iff2 = 0;
  s.eiDelay = s.p = s.q = 0;
  s.a = s.f = 0xFF;
  s.sp = 0xFFFF;
  s.halted = 0;
  s.nmiPending = 0;
  s.intData = 0xFF;  // nothing drives the bus: the pull-ups read 0xFF
}

void z80BusInit(Z80Bus& bus) {
  for (int i = 0; i < 256; ++i) {
    bus.readPages[i] = nullptr;
    bus.writePages[i] = nullptr;
  }
  bus.read = openBusRead;
  bus.write = droppedWrite;
  bus.in = openBusRead;
  bus.out = droppedWrite;
  bus.user = nullptr;
}

void z80MapRead(Z80Bus& bus, uint16_t first, uint32_t size, const uint8_t* host) {
  for (uint32_t page = first >> 8, i = 0; page < 256 && i < size / 256; ++page, ++i)
    bus.readPages[page] = host ? host + i * 256 : nullptr;
}

void z80MapWrite(Z80Bus& bus, uint16_t first, uint32_t size, uint8_t* host) {
  for (uint32_t page = first >> 8, i = 0; page < 256 && i < size / 256; ++page, ++i)
    bus.writePages[page] = host ? host + i * 256 : nullptr;
}
