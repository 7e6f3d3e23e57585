// The run loop, the between-instruction checks (trace, interrupts, deferred
// cycles), exception processing, reset, interrupt requests and the cycle
// count operations.
#include "cpu68k/cpu68k_step.h"
#include "cpu68k/cpu_internal.h"

namespace m68k {

CpuContext cpu;
CpuRunState rs;
const CpuDebugHooks* debugHooks = nullptr;
uint32_t debugInstructionPc = 0;

namespace {

// Longest instruction: opcode and four extension words.
constexpr uintptr_t kLongestInstruction = 10;
// Cycles the dispatch loop may run before it goes through its checks (in
// regions at least twice as large as that): a few hundred instructions, so
// the extra passes cost next to nothing.
constexpr uintptr_t kCounterCap = 4096;

void clearFetchWindow() {
  rs.windowFirst = 0xFFFFFFFFu;
  rs.windowLast = 0;
  rs.fetchBase = 0;
  rs.fastStart = UINTPTR_MAX;
  rs.fastLength = 0;
  rs.counterCap = 0;
  rs.zoneStart = UINTPTR_MAX;
  rs.zoneLength = 0;
  rs.fetchStart = 0;
  rs.fetchEnd = 0;
}

const FetchRegion* findFetchRegion(const FetchRegion* r, uint32_t a) {
  if (!r) return nullptr;
  for (;; ++r) {
    if (a >= r->firstAddress && a <= r->lastAddress) return r;
    if (r->firstAddress == REGION_END) return nullptr;
  }
}

void copyTableSet(bool supervisorSet) {
  forgetDirectRegions();
  cpuUseTableSet(cpu, supervisorSet);
  hideDataTables();
}

void swapStackPointers() {
  uint32_t other = cpu.inactiveStackPointer;
  cpu.inactiveStackPointer = cpu.addressRegisters[7];
  cpu.addressRegisters[7] = other;
}

// The instruction at the host PC lies (partly) outside the fast range: it may
// run only when all of its words are inside the fetch region.
bool instructionFits() {
  uintptr_t p = rs.pc;
  if (p < rs.fetchStart || rs.fetchEnd - p < 2 || p >= rs.fetchEnd) return false;
  return rs.fetchEnd - p >= instructionLength[hostLoad16(p)];
}

// Fetch fault of straight-line execution or of a relative branch: the run
// ends before the instruction, which is left unexecuted.
void straightLineFault() {
  rs.fetchFault = true;
  endRunNow();
}

// The instruction at the PC is checked before the loop runs and after every
// PC change the loop does not follow (see limitToFastRange).

// Interrupt check: the highest pending level above the mask (level 7
// always). Returns true when one was taken; the caller rebases the PC.
[[gnu::always_inline]] inline bool takeInterrupt(uint32_t pc, uint32_t* newPc) {
  uint32_t pending = cpu.interruptState[0] & 0xFE;
  if (!pending) return false;
  uint32_t mask = (cpu.sr >> 8) & 7;
  for (uint32_t level = 7; level == 7 || level > mask; --level) {
    if (!(pending & (1u << level))) continue;
    cpu.interruptState[0] &= static_cast<uint8_t>(~(1u << level));
    *newPc = exceptionEntry(cpu.interruptState[level], pc);
    cpu.sr = static_cast<uint16_t>((cpu.sr & ~0x0700u) | (level << 8));
    return true;
  }
  return false;
}

// Interrupt check inside a run; true when the run must end with a fetch fault.
[[gnu::always_inline]] inline bool interruptCheck() {
  uint32_t newPc;
  if (!takeInterrupt(currentPc(), &newPc)) return false;
  charge(44);
  fetchLookup(newPc);
  return rs.fetchFault;
}

void startRun(int32_t budget) {
  forgetDirectRegions();
  rs.budget = budget;
  rs.counter = budget - 1;
  rs.deferred = 0;
  rs.running = true;
  rs.fetchFault = false;
  rs.recheck = false;
  rs.resetStop = false;
  rs.debugStop = false;
  unpackCcr(cpu.sr);
}

uint32_t finishRun(uint32_t result) {
  rs.counter += rs.deferred;
  rs.deferred = 0;
  cpu.pc = currentPc();
  cpu.sr = static_cast<uint16_t>(packSr());
  cpu.cyclesRun += static_cast<uint32_t>(rs.budget - (rs.counter + 1));
  rs.running = false;
  rs.budget = 0;
  rs.counter = -1;
  rs.deferred = 0;
  rs.recheck = false;
  return result;
}

int32_t cyclesOfRun() {
  if (!rs.running) return 0;
  return rs.budget - (rs.counter + 1) - rs.deferred;
}

}  // namespace

bool fetchLookup(uint32_t pc) {
  const FetchRegion* r = findFetchRegion(cpu.fetchRegions, pc & 0xFFFFFFu);
  if (!r) {
    clearFetchWindow();
    rs.pc = pc;
    rs.fetchFault = true;
    if (rs.running) endRunNow();
    return false;
  }
  uint32_t highByte = pc & 0xFF000000u;
  rs.windowFirst = r->firstAddress | highByte;
  rs.windowLast = r->lastAddress | highByte;
  rs.fetchBase = static_cast<uintptr_t>(r->hostOffset) - highByte;
  rs.pc = pc + rs.fetchBase;
  rs.fetchStart = r->firstAddress + static_cast<uintptr_t>(r->hostOffset);
  rs.fetchEnd = r->lastAddress + 1 + static_cast<uintptr_t>(r->hostOffset);
  uintptr_t size = rs.fetchEnd - rs.fetchStart;
  if (size >= kLongestInstruction) {
    rs.fastStart = rs.fetchStart;
    rs.fastLength = size - kLongestInstruction;
  } else {
    rs.fastStart = UINTPTR_MAX;
    rs.fastLength = 0;
  }
  uintptr_t cap = rs.fastLength / 2 < kCounterCap ? rs.fastLength / 2 : kCounterCap;
  rs.counterCap = static_cast<int32_t>(cap);
  rs.zoneStart = rs.fastStart;
  rs.zoneLength = rs.fastLength - cap;
  if (rs.running) limitToFastRange();
  return true;
}

void limitToFastRange() {
  intptr_t limit = -1;
  if (rs.pc - rs.fastStart <= rs.fastLength) {
    uintptr_t room = rs.fastLength - (rs.pc - rs.fastStart);
    limit = room < static_cast<uintptr_t>(rs.counterCap) ? static_cast<intptr_t>(room) : rs.counterCap;
  }
  if (limit < rs.counter) parkCycles(rs.counter - static_cast<int32_t>(limit));
}

// The budget leaves the count and the parked cycles come back into the
// counter, which is then minus one minus the cycles executed since the budget
// was last set: negative whatever came before. Taking the budget out alone
// is not enough: cpuTakeCyclesRun after an ended run leaves a negative budget,
// cpuInterrupt may park a negative count, and the counter would come out
// positive, running on past the end of the fast range unchecked.
void endRunNow() {
  if (!rs.running) return;
  rs.counter += rs.deferred - rs.budget;
  rs.deferred = 0;
  rs.budget = 0;
}

namespace {

// The start of every exception's processing: the stopped state ends, the
// 68000 enters supervisor mode (its stack and tables) with T clear and the
// mask kept, and the PC and the SR given are pushed; returns the stack
// pointer below them.
uint32_t enterException(uint32_t sr, uint32_t pushedPc) {
  cpu.interruptState[0] &= 0xFE;
  if (!(cpu.sr & 0x2000u)) {
    swapStackPointers();
    copyTableSet(true);
  }
  cpu.sr = static_cast<uint16_t>(((cpu.sr & 0x2700u) | 0x2000u) | (sr & 0xFF));
  rs.trace = false;
  uint32_t sp = cpu.addressRegisters[7];
  writeLong(sp - 4, pushedPc, rs.pc);
  writeWord(sp - 6, sr, rs.pc);
  return sp - 6;
}

}  // namespace

uint32_t exceptionEntry(uint32_t vector, uint32_t pushedPc) {
  uint32_t newPc = readLong(vector * 4, rs.pc);
  cpu.addressRegisters[7] = enterException(packSr(), pushedPc);
  if (debugHooks && debugHooks->exception) [[unlikely]]
    debugHooks->exception(vector);
  return newPc;
}

uint32_t addressErrorEntry(uint32_t status, uint32_t accessAddress, uint32_t ir, uint32_t sr,
                           uint32_t pushedPc) {
  uint32_t sp = enterException(sr, pushedPc);
  writeWord(sp - 2, ir, rs.pc);
  writeLong(sp - 6, accessAddress, rs.pc);
  writeWord(sp - 8, status, rs.pc);
  cpu.addressRegisters[7] = sp - 8;
  uint32_t newPc = readLong(3 * 4, rs.pc);
  if (debugHooks && debugHooks->exception) debugHooks->exception(3);
  return newPc;
}

uintptr_t raiseException(uint32_t vector, uint32_t pushedPc, int32_t cycles, uintptr_t pc) {
  rs.pc = pc;
  uint32_t newPc = exceptionEntry(vector, pushedPc);
  charge(cycles);
  return jumpTo(newPc);
}

void installSr(uint32_t value) {
  if ((value ^ cpu.sr) & 0x2000u) {
    swapStackPointers();
    copyTableSet(value & 0x2000u);
  }
  cpu.sr = static_cast<uint16_t>((value & 0xA700u) | (value & 0x1F));
  unpackCcr(value);
}

uintptr_t resetInstruction(uintptr_t pc) {
  if (!cpu.resetCallback) {
    rs.pc = pc - 2;
    rs.resetStop = true;
    rs.resetAddress = currentPc() & 0xFFFFFFu;
    endRunNow();
    if (rs.counter >= 0) rs.counter = -1;
    return rs.pc;
  }
  rs.pc = pc;
  cpu.resetCallback();
  forgetDirectRegions();
  charge(132);
  return rs.pc;
}

void stopInstruction(uint32_t value) {
  installSr(value);
  cpu.interruptState[0] |= 1;
  charge(4);
  int32_t left = rs.counter + rs.deferred;
  rs.counter = left < 0 ? left : -1;
  rs.deferred = 0;
}

// The sign of the counter from its top byte alone: the loop then tests it
// with one compare against memory.
static inline bool counterNegative() {
  constexpr int top = std::endian::native == std::endian::little ? 3 : 0;
  return reinterpret_cast<const signed char*>(&rs.counter)[top] < 0;
}

// What the hooked loop does around an instruction. Before it: the debugger
// may stop the run there (rs.debugStop; the instruction is left for the next
// run), or, with address errors on, the instruction may fault instead of
// running (its exception processing done, rs.pc at the handler).
enum class Before { Run, Stop, Faulted };

[[gnu::noinline]] static Before hookedBefore(uintptr_t pc) {
  rs.pc = pc;
  debugInstructionPc = pcAddress(pc);
  if (debugHooks->instruction && debugHooks->instruction(debugInstructionPc)) {
    rs.debugStop = true;
    endRunNow();
    return Before::Stop;
  }
  if (debugHooks->addressError && raiseAddressErrorOf(pc)) return Before::Faulted;
  return Before::Run;
}

[[gnu::noinline]] static uintptr_t hookedExecuted(uintptr_t pc) {
  rs.pc = pc;
  if (debugHooks->executed) debugHooks->executed(debugInstructionPc);
  return rs.pc;
}

// Runs instructions until the counter goes negative; false on a fetch fault
// of straight-line execution.
static inline bool dispatchLoop() {
  if (rs.pc - rs.fastStart > rs.fastLength && !instructionFits()) {
    straightLineFault();
    return false;
  }
  limitToFastRange();
  uintptr_t pc = rs.pc;
  do {
    uintptr_t op = hostLoad16(pc);  // pointer-wide, so the table index needs no extension
    pc = dispatchTable[op](static_cast<uint32_t>(op), pc + 2);
  } while (!counterNegative());
  rs.pc = pc;
  return true;
}

// The same, asking the debugger before and after each instruction; a stop
// before one ends the loop with rs.debugStop.
[[gnu::noinline]] static bool hookedDispatchLoop() {
  if (rs.pc - rs.fastStart > rs.fastLength && !instructionFits()) {
    straightLineFault();
    return false;
  }
  limitToFastRange();
  uintptr_t pc = rs.pc;
  do {
    Before before = hookedBefore(pc);
    if (before == Before::Stop) return true;
    if (before == Before::Faulted) {
      pc = hookedExecuted(rs.pc);
      continue;
    }
    uintptr_t op = hostLoad16(pc);
    pc = dispatchTable[op](static_cast<uint32_t>(op), pc + 2);
    pc = hookedExecuted(pc);
  } while (!counterNegative());
  rs.pc = pc;
  return true;
}

template <bool Hooked>
static inline uint32_t runLoop(int32_t cycles) {
  startRun(cycles);
  if (!fetchLookup(cpu.pc)) return finishRun(RUN_FETCH_FAULT);
  for (;;) {
    // Entry, and re-entry after a whole-SR write: interrupts, then trace set-up.
    if (interruptCheck()) return finishRun(RUN_FETCH_FAULT);
    rs.trace = (cpu.sr & 0x8000u) != 0;
    if (rs.trace) {
      rs.deferred += rs.counter + 1;
      rs.counter = -1;
    }
    for (;;) {
      if (!(Hooked ? hookedDispatchLoop() : dispatchLoop())) return finishRun(RUN_FETCH_FAULT);
      if constexpr (Hooked) {
        if (rs.debugStop) return finishRun(RUN_DONE);
      }
      if (rs.resetStop) return finishRun(rs.resetAddress);
      if (rs.recheck) break;
      if (rs.trace) {
        uint32_t newPc = exceptionEntry(9, currentPc());
        charge(34);
        rs.pc = jumpTo(newPc);
      }
      if (interruptCheck()) return finishRun(RUN_FETCH_FAULT);
      rs.counter += rs.deferred;
      rs.deferred = 0;
      if (rs.counter < 0) return finishRun(RUN_DONE);
    }
    rs.recheck = false;
    rs.counter += rs.deferred;
    rs.deferred = 0;
  }
}

// Each loop is a function of its own: the plain one compiles as if the
// hooked one were not there.
template <bool Hooked>
[[gnu::noinline]] static uint32_t run(int32_t cycles) {
  if (rs.running) return RUN_DONE;
  if (cycles < 0) cycles = 0;  // a negative budget runs one instruction, as 0 does
  if (cpu.interruptState[0] & 1) {
    if (cpu.pc & 1) return RUN_HALTED;
    cpu.cyclesRun += static_cast<uint32_t>(cycles);
    return RUN_DONE;
  }
  return runLoop<Hooked>(cycles);
}

}  // namespace m68k

using namespace m68k;

uint32_t cpuContextSize() { return sizeof(CpuContext); }

int cpuGetContext(CpuContext* out) {
  if (out) {
    *out = cpu;
    showDataTables(*out);
  }
  return 0;
}

int cpuSetContext(const CpuContext* in) {
  if (in && !rs.running) {
    cpu = *in;
    hideDataTables();
  }
  forgetDirectRegions();
  return 0;
}

uint32_t cpuFetchWord(uint32_t address) {
  uint32_t a = address & 0xFFFFFFu;
  const FetchRegion* r = findFetchRegion(cpu.supervisorFetchRegions, a);
  if (!r || a >= r->lastAddress) return 0xFFFFFFFFu;
  return hostLoad16(a + static_cast<uintptr_t>(r->hostOffset));
}

uint32_t cpuRun(int32_t cycles) { return debugHooks ? run<true>(cycles) : run<false>(cycles); }

uint32_t cpuStep(int32_t* cyclesCharged) {
  int32_t charged = 0;
  uint32_t result = RUN_DONE;
  if (rs.running) return RUN_DONE;
  startRun(0);
  if (!fetchLookup(cpu.pc)) {
    result = RUN_FETCH_FAULT;
  } else if (rs.pc - rs.fastStart > rs.fastLength && !instructionFits()) {
    straightLineFault();
    result = RUN_FETCH_FAULT;
  } else {
    rs.trace = (cpu.sr & 0x8000u) != 0;
    if (!(debugHooks && debugHooks->addressError && raiseAddressErrorOf(rs.pc))) {
      uint32_t op = hostLoad16(rs.pc);
      rs.pc = dispatchTable[op](op, rs.pc + 2);
    }
    charged = -1 - (rs.counter + rs.deferred);
    if (rs.resetStop) result = rs.resetAddress;
  }
  rs.counter += rs.deferred;
  rs.deferred = 0;
  if (cyclesCharged) *cyclesCharged = charged;
  return finishRun(result);
}

int32_t cpuReset() {
  if (rs.running || !cpu.supervisorFetchRegions) return 1;
  rs.fetchFault = false;
  rs.trace = false;
  for (uint32_t& d : cpu.dataRegisters) d = 0;
  for (uint32_t& a : cpu.addressRegisters) a = 0;
  cpu.inactiveStackPointer = 0;
  cpu.sr = 0x2700;
  copyTableSet(true);
  cpu.pc = 1;
  cpu.interruptState[0] = 1;
  if (!fetchLookup(0) || rs.fetchEnd - rs.pc < 8) return 1;
  uintptr_t p = rs.pc;
  cpu.addressRegisters[7] = (hostLoad16(p) << 16) | hostLoad16(p + 2);
  cpu.pc = (hostLoad16(p + 4) << 16) | hostLoad16(p + 6);
  cpu.interruptState[0] = static_cast<uint8_t>(cpu.pc & 1);
  return (cpu.pc & 1) ? -1 : 0;
}

int32_t cpuInterrupt(int32_t level, int32_t vector) {
  if (level < 1 || level > 7 || vector > 255 || vector < -2) return 2;
  if (vector == -2) vector = 24;
  if (vector == -1) vector = 24 + level;
  if (cpu.interruptState[0] & (1u << level)) return 1;
  cpu.interruptState[0] = static_cast<uint8_t>((cpu.interruptState[0] | (1u << level)) & ~1u);
  cpu.interruptState[level] = static_cast<uint8_t>(vector);
  if (rs.running) {
    rs.deferred += rs.counter + 1;
    rs.counter = -1;
  }
  return 0;
}

void cpuServiceInterrupts() {
  if (rs.running) return;
  unpackCcr(cpu.sr);
  uint32_t newPc;
  if (takeInterrupt(cpu.pc, &newPc)) {
    cpu.cyclesRun += 44;
    cpu.pc = newPc;
  }
  cpu.sr = static_cast<uint16_t>(packSr());
}

uint32_t cpuCyclesRun() { return cpu.cyclesRun + static_cast<uint32_t>(cyclesOfRun()); }

uint32_t cpuTakeCyclesRun() {
  uint32_t total = cpuCyclesRun();
  cpu.cyclesRun = 0;
  if (rs.running) rs.budget = rs.counter + 1 + rs.deferred;
  return total;
}

uint32_t cpuCyclesRunControl(int32_t take) { return take ? cpuTakeCyclesRun() : cpuCyclesRun(); }

int cpuEndSlice() {
  endRunNow();
  return 0;
}

uint32_t cpuCurrentPc() { return rs.running ? currentPc() : cpu.pc; }
