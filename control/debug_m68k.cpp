// The debugger's 68000 side: the core's hooks (breakpoints, steps, traces,
// watched accesses, exception breaks, address errors), its registers and
// its memory through the memory map.
#include <cstring>

#include "base/settings.h"
#include "control/debug_internal.h"
#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_debug.h"
#include "cpu68k/disassemble.h"
#include "machine/memory_map.h"

namespace {

// Ties the 68000 core to the debugger through a set of hooks that debug68000Prepare picks from the
// state. onInstruction runs before an instruction and either stops there or, while stepping or
// tracing, notes the registers in running; onExecuted then uses that note for the trace and to see
// whether a step has ended. Accesses, exceptions and address errors come through hooks of their
// own and hold the game through the same debugHold. debug68000BeginStep has to set the stack mark
// before a step over or out runs.
CpuDebugHooks hooks{};
bool hooked = false;

// The instruction the before-hook let run, for the after-hook.
struct Running {
  uint32_t pc;
  uint16_t opcode;
  uint32_t stack;  // A7 before it
  CpuRegisters before;
};
Running running;

bool tracing() { return debugState.traces[DEBUG_68000].on(); }

void registerFile(const CpuRegisters& r, uint32_t out[DEBUG_68000_REGISTERS]) {
  for (int i = 0; i < 8; ++i) {
    out[DEBUG_68000_D0 + i] = r.d[i];
    out[DEBUG_68000_A0 + i] = r.a[i];
  }
  out[DEBUG_68000_USP] = r.usp;
  out[DEBUG_68000_SSP] = r.ssp;
  out[DEBUG_68000_SR] = r.sr;
  out[DEBUG_68000_PC] = r.pc;
}

// For stops found while an instruction is under way; onInstruction stops by returning true
// instead.
void holdAfterThisInstruction(DebugStop stop) {
  debugHold(stop);
  cpuDebugStop();
}

// RTS, RTR and RTE, in that order.
bool isReturn(uint16_t opcode) { return opcode == 0x4E75 || opcode == 0x4E77 || opcode == 0x4E73; }

bool onInstruction(uint32_t pc) {
  if (debugState.holding) return true;
  if (debugBreakpointStops(DEBUG_68000, pc)) return true;
  bool stepping = debugModeConcerns(DEBUG_68000);
  if (!stepping && !tracing()) return false;
  cpuReadRegisters(running.before);
  // The stack mark tells this call's return from a deeper one to the same address. With the mark
  // at $FF8000, a recursive call coming back with A7 at $FF7FF0 runs on; at $FF8000 the step ends.
  if (stepping && debugState.mode == DebugMode::StepOver && pc == debugState.returnAddress &&
      running.before.a[7] >= debugState.stackMark) {
    debugHold(debugStopOf(DebugStopReason::Step, DEBUG_68000));
    return true;
  }
  running.pc = pc;
  running.opcode = uint16_t(cpuFetchWord(pc));
  running.stack = running.before.a[7];
  return false;
}

void recordTrace() {
  DebugTraceEntry entry{};
  entry.cpu = DEBUG_68000;
  entry.pc = running.pc;
  // The instruction's words through the fetch table, as the 68000 read them.
  for (int i = 0; i < M68K_LONGEST_INSTRUCTION_WORDS; ++i) {
    uint32_t word = cpuFetchWord(running.pc + 2 * uint32_t(i));
    entry.bytes[2 * i] = uint8_t(word >> 8);
    entry.bytes[2 * i + 1] = uint8_t(word);
  }
  CpuRegisters after;
  cpuReadRegisters(after);
  uint32_t before[DEBUG_68000_REGISTERS];
  registerFile(running.before, before);
  registerFile(after, entry.registers);
  for (int i = 0; i < DEBUG_68000_PC; ++i)
    if (before[i] != entry.registers[i]) entry.changed |= 1u << i;
  debugTraceRecord(DEBUG_68000, entry);
}

void onExecuted(uint32_t) {
  // Traced before the mode is looked at, since a free run is traced too.
  if (tracing()) recordTrace();
  if (!debugModeConcerns(DEBUG_68000)) return;
  // running.stack is A7 before the return. With the mark at $FF7FF0, a nested routine's RTS at
  // $FF7FEC does not count, while the routine's own, at $FF7FF0 or higher, does. A step over ends
  // in onInstruction instead.
  bool done = debugState.mode == DebugMode::Step ||
              (debugState.mode == DebugMode::StepOut && isReturn(running.opcode) &&
               running.stack >= debugState.stackMark);
  if (done) holdAfterThisInstruction(debugStopOf(DebugStopReason::Step, DEBUG_68000));
}

void onAccess(uint32_t address, uint32_t size, uint32_t value, bool write) {
  if (debugWatchpointStops(DEBUG_68000, DebugAccess{address, size, value, write, cpuInstructionPc()}))
    cpuDebugStop();
}

void onException(uint32_t vector) {
  if (!debugState.vectors[vector & 0xFF]) return;
  DebugStop stop = debugStopOf(DebugStopReason::Vector, DEBUG_68000);
  stop.vector = vector;
  holdAfterThisInstruction(stop);
}

void onAddressError(const CpuAddressError& error) {
  DebugStop stop = debugStopOf(DebugStopReason::AddressError, DEBUG_68000);
  stop.vector = 3;
  stop.access = DebugAccess{error.address, error.size, 0, error.write, error.pc};
  stop.instructionFetch = error.instructionFetch;
  holdAfterThisInstruction(stop);
}

}  // namespace

void debug68000Prepare() {
  bool stepping = debugModeConcerns(DEBUG_68000);
  bool watching = debugHasWatchpoints(DEBUG_68000);
  bool wanted = stepping || watching || tracing() || debugHasBreakpoints(DEBUG_68000) ||
                debugState.vectors.any() || settings.addressErrors;
  CpuDebugHooks wantedHooks{};
  if (wanted) {
    wantedHooks.instruction = onInstruction;
    // Goes in on the same condition under which onInstruction fills running; otherwise onExecuted
    // would work on an old note.
    wantedHooks.executed = stepping || tracing() ? onExecuted : nullptr;
    wantedHooks.access = watching ? onAccess : nullptr;
    wantedHooks.exception = debugState.vectors.any() ? onException : nullptr;
    wantedHooks.addressError = settings.addressErrors ? onAddressError : nullptr;
  }
  if (wanted == hooked && std::memcmp(&wantedHooks, &hooks, sizeof hooks) == 0) return;
  hooks = wantedHooks;
  hooked = wanted;
  cpuSetDebugHooks(wanted ? &hooks : nullptr);
}

void debug68000BeginStep(DebugMode mode) {
  CpuRegisters r;
  cpuReadRegisters(r);
  debugState.stackMark = r.a[7];
  if (mode != DebugMode::StepOver) return;
  uint8_t bytes[2 * M68K_LONGEST_INSTRUCTION_WORDS];
  debug68000Peek(r.pc, bytes, sizeof bytes);
  uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS];
  for (int i = 0; i < M68K_LONGEST_INSTRUCTION_WORDS; ++i)
    words[i] = uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  M68kInstruction in = m68kDisassemble(r.pc, words);
  // The step ends at the next instruction: a six-byte JSR at $1000 gives $1006. Where nothing is
  // called, a single step does the same.
  if (in.flow == M68kFlow::Call || in.flow == M68kFlow::Trap)
    debugState.returnAddress = r.pc + in.length;
  else
    debugState.mode = DebugMode::Step;
}

uint32_t debug68000Pc() { return cpuCurrentPc(); }

bool debug68000Register(int32_t index, uint32_t* value) {
  CpuRegisters r;
  cpuReadRegisters(r);
  uint32_t file[DEBUG_68000_REGISTERS];
  registerFile(r, file);
  *value = file[index];
  return true;
}

bool debug68000SetRegister(int32_t index, uint32_t value) {
  CpuRegisters r;
  cpuReadRegisters(r);
  bool supervisorMode = (r.sr & 0x2000) != 0;
  if (index < DEBUG_68000_A0) {
    r.d[index] = value;
  } else if (index <= DEBUG_68000_A7) {
    r.a[index - DEBUG_68000_A0] = value;
  } else if (index == DEBUG_68000_USP) {
    r.usp = value;
    if (!supervisorMode) r.a[7] = value;
  } else if (index == DEBUG_68000_SSP) {
    r.ssp = value;
    if (supervisorMode) r.a[7] = value;
  } else if (index == DEBUG_68000_SR) {
    // A7 is the stack pointer in use, so it is put away under the old mode and fetched under the
    // new. Going from SR $2700 to $0700 saves A7 in SSP and loads it from USP.
    if (supervisorMode)
      r.ssp = r.a[7];
    else
      r.usp = r.a[7];
    r.sr = value & 0xFFFF;
    r.a[7] = (r.sr & 0x2000) ? r.ssp : r.usp;
  } else {
    r.pc = value;
  }
  cpuWriteRegisters(r);
  return true;
}

// Stops at the first byte the memory map does not give and returns how many came before it.
size_t debug68000Peek(uint32_t address, uint8_t* out, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!memoryMapPeekByte(uint32_t(address + i), out[i])) return i;
  return length;
}

size_t debug68000Poke(uint32_t address, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length;) {
    uint32_t a = uint32_t(address + i) & 0xFFFFFF;
    // An even address with two bytes left is written as one word. Four bytes from $FF0001 go as a
    // byte, a word at $FF0002 and a byte at $FF0004.
    if (!(a & 1) && length - i >= 2) {
      memoryMapPokeWord(a, uint16_t((bytes[i] << 8) | bytes[i + 1]));
      i += 2;
    } else {
      memoryMapPokeByte(a, bytes[i]);
      ++i;
    }
  }
  return length;
}
