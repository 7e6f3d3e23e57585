// The debugger's common part: holding and going on, the steps, the lists of
// breakpoints and watchpoints, exception breaks, and the requests that go
// to one CPU's side or the other.
#include <algorithm>
#include <cstdio>

#include "base/settings.h"
#include "control/debug_internal.h"
#include "control/debugger.h"
#include "control/emulation.h"
#include "control/game.h"
#include "cpu68k/cpu68k.h"
#include "cpu68k/disassemble.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "z80/disassemble.h"

// Keeps the debugger's shared state and decides when the game holds and how it goes on. A stop
// found by either CPU's hooks ends in debugHold, which records it and drops the mode; continue and
// step requests go through goOn, which arms the pass over a breakpoint and sets the mode the hooks
// then read. Points, vectors and traces live in the same debugState, and debuggerPrepare has to
// run before they reach a CPU without hooks. Register and memory requests are checked here, then
// handed to the 68000 or Z80 side.
DebugState debugState;

namespace {

// Where each CPU stands, for the pass over a breakpoint at its PC.
void armPass() {
  for (int cpu = 0; cpu < DEBUG_CPU_COUNT; ++cpu) debugState.passArmed[cpu] = false;
  if (!debugState.holding) return;
  DebugCpu cpu = debugState.stop.cpu;
  uint32_t pc = 0;
  if (cpu == DEBUG_68000) {
    pc = debug68000Pc();
  } else if (!debugZ80Pc(&pc)) {
    return;
  }
  // A stop at $200 arms $200: the first instruction there runs, and the next arrival at $200 stops
  // again.
  debugState.passArmed[cpu] = true;
  debugState.passPc[cpu] = pc;
}

// Leaves the hold in the given mode. armPass comes first because it looks at holding and the stop;
// once holding is false it would arm nothing. The stop itself stays in place, so debugLastStop
// still tells of it while the game runs.
void goOn(DebugMode mode, DebugCpu cpu) {
  armPass();
  debugState.holding = false;
  debugState.mode = mode;
  debugState.modeCpu = cpu;
}

bool validCpu(DebugCpu cpu) { return cpu == DEBUG_68000 || cpu == DEBUG_Z80; }

// Highest address a point may have: 24 bits for the 68000, 16 for the Z80. An unknown cpu would
// get the Z80's limit, so callers test validCpu first.
uint32_t addressLimit(DebugCpu cpu) { return cpu == DEBUG_68000 ? 0xFFFFFF : 0xFFFF; }

}  // namespace

// ---- holding ----------------------------------------------------------------

void debugHold(const DebugStop& stop) {
  // The first stop wins: a watchpoint met by an instruction is not replaced by the end of a step
  // on that same instruction.
  if (debugState.holding) return;
  debugState.holding = true;
  debugState.stop = stop;
  // A step or a run to the frame's end is over once the game holds, so its mode must not live on
  // into the next run.
  debugState.mode = DebugMode::Free;
}

DebugStop debugStopOf(DebugStopReason reason, DebugCpu cpu) {
  DebugStop stop{};
  stop.reason = reason;
  stop.cpu = cpu;
  return stop;
}

bool debugHolding() { return debugState.holding; }
bool debuggerHolding() { return debugState.holding; }
DebugStop debugLastStop() { return debugState.stop; }

std::string debugStopText(const DebugStop& stop) {
  char text[160];
  const char* cpu = stop.cpu == DEBUG_Z80 ? "Z80 " : "";
  const DebugAccess& a = stop.access;
  char size = a.size == 1 ? 'b' : a.size == 2 ? 'w' : 'l';
  switch (stop.reason) {
    case DebugStopReason::Pause:
      return "paused";
    case DebugStopReason::Breakpoint:
      std::snprintf(text, sizeof text, "%sbreakpoint %d", cpu, stop.id);
      return text;
    case DebugStopReason::Watchpoint:
      // A word write of $12 at $FF0010 by the instruction at $400 gives "watchpoint 3: write.w $12
      // at $ff0010 by $000400".
      std::snprintf(text, sizeof text, "%swatchpoint %d: %s.%c $%x at $%06x by $%06x", cpu, stop.id,
                    a.write ? "write" : "read", size, a.value, a.address, a.pc);
      return text;
    case DebugStopReason::Vector:
      std::snprintf(text, sizeof text, "exception vector %u", stop.vector);
      return text;
    case DebugStopReason::Step:
      return std::string(cpu) + "step";
    case DebugStopReason::FrameEnd:
      return "end of frame";
    case DebugStopReason::AddressError:
      if (stop.instructionFetch)
        std::snprintf(text, sizeof text, "address error: jump to the odd address $%x by $%06x", a.address,
                      a.pc);
      else
        std::snprintf(text, sizeof text, "address error: %s.%c at the odd address $%x by $%06x",
                      a.write ? "write" : "read", size, a.address, a.pc);
      return text;
    default:
      return "running";
  }
}

// Holds as a 68000 stop, so going on arms the pass for the 68000's PC. During a hold the earlier
// stop stays, as debugHold ignores this one.
void debugPause() {
  debugHold(debugStopOf(DebugStopReason::Pause, DEBUG_68000));
  cpuEndSlice();  // inside a run: it ends after the instruction in progress
}

void debugContinue() { goOn(DebugMode::Free, DEBUG_68000); }

void debugStep(DebugCpu cpu) {
  if (validCpu(cpu)) goOn(DebugMode::Step, cpu);
}

void debugStepOver(DebugCpu cpu) {
  if (!validCpu(cpu)) return;
  // The mode is set before BeginStep, which may lower StepOver to Step when there is nothing to
  // step over; the other order would overwrite that choice.
  goOn(DebugMode::StepOver, cpu);
  if (cpu == DEBUG_68000)
    debug68000BeginStep(DebugMode::StepOver);
  else
    debugZ80BeginStep(DebugMode::StepOver);
}

void debugStepOut(DebugCpu cpu) {
  if (!validCpu(cpu)) return;
  goOn(DebugMode::StepOut, cpu);
  if (cpu == DEBUG_68000)
    debug68000BeginStep(DebugMode::StepOut);
  else
    debugZ80BeginStep(DebugMode::StepOut);
}

void debugRunToFrameEnd() { goOn(DebugMode::FrameEnd, DEBUG_68000); }

bool debugFrameInProgress() { return emulationFrameInProgress(); }

bool debugModeConcerns(DebugCpu cpu) {
  // Free and FrameEnd follow no CPU, though goOn gives them the 68000 as modeCpu; without these
  // tests they would count as steps of it.
  return debugState.mode != DebugMode::Free && debugState.mode != DebugMode::FrameEnd &&
         debugState.modeCpu == cpu;
}

// ---- the frame ----------------------------------------------------------------

void debuggerPrepare() {
  // A first breakpoint, watchpoint, trace or step takes hold of a CPU that had no hooks only from
  // here on; hooks already in place read the lists as they stand.
  debug68000Prepare();
  debugZ80Prepare();
}

void debuggerFrameEnded() {
  // A stop earlier in the frame has already put the mode back to Free, so the frame's end adds no
  // second one.
  if (debugState.mode == DebugMode::FrameEnd) debugHold(debugStopOf(DebugStopReason::FrameEnd, DEBUG_68000));
}

// Forgets the hold, the mode and the passes, which belong to the old game's PCs. Breakpoints,
// watchpoints, vectors and traces stay as set.
void debuggerGameChanged() {
  debugState.holding = false;
  debugState.mode = DebugMode::Free;
  for (bool& armed : debugState.passArmed) armed = false;
}

// ---- breakpoints and watchpoints ---------------------------------------------------

int32_t debugAddBreakpoint(DebugCpu cpu, uint32_t address) {
  if (!validCpu(cpu) || address > addressLimit(cpu)) return 0;
  // The same place twice gives the first one's id and keeps its hit count.
  for (const DebugBreakpoint& b : debugState.breakpoints)
    if (b.cpu == cpu && b.address == address) return b.id;
  // Both lists draw from nextId, which starts at 1, so a breakpoint and a watchpoint do not share
  // an id and 0 can mean refused.
  debugState.breakpoints.push_back(DebugBreakpoint{debugState.nextId++, cpu, address, 0});
  return debugState.breakpoints.back().id;
}

bool debugRemoveBreakpoint(int32_t id) {
  auto& list = debugState.breakpoints;
  auto it = std::find_if(list.begin(), list.end(), [id](const DebugBreakpoint& b) { return b.id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool debugRemoveBreakpointAt(DebugCpu cpu, uint32_t address) {
  // The return straight after the erase matters: the loop's iterator is invalid once the list has
  // changed.
  for (const DebugBreakpoint& b : debugState.breakpoints)
    if (b.cpu == cpu && b.address == address) return debugRemoveBreakpoint(b.id);
  return false;
}

std::vector<DebugBreakpoint> debugBreakpoints() { return debugState.breakpoints; }

int32_t debugAddWatchpoint(DebugCpu cpu, uint32_t first, uint32_t last, DebugWatchKind kind) {
  // The range takes in both ends, so one byte is first equal to last. An equal range of another
  // kind is a watchpoint of its own.
  if (!validCpu(cpu) || first > last || last > addressLimit(cpu)) return 0;
  if (kind != DEBUG_WATCH_READ && kind != DEBUG_WATCH_WRITE && kind != DEBUG_WATCH_ACCESS) return 0;
  for (const DebugWatchpoint& w : debugState.watchpoints)
    if (w.cpu == cpu && w.first == first && w.last == last && w.kind == kind) return w.id;
  debugState.watchpoints.push_back(DebugWatchpoint{debugState.nextId++, cpu, first, last, kind, 0});
  return debugState.watchpoints.back().id;
}

bool debugRemoveWatchpoint(int32_t id) {
  auto& list = debugState.watchpoints;
  auto it = std::find_if(list.begin(), list.end(), [id](const DebugWatchpoint& w) { return w.id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool debugRemoveWatchpointAt(DebugCpu cpu, uint32_t first, uint32_t last, DebugWatchKind kind) {
  for (const DebugWatchpoint& w : debugState.watchpoints)
    if (w.cpu == cpu && w.first == first && w.last == last && w.kind == kind)
      return debugRemoveWatchpoint(w.id);
  return false;
}

std::vector<DebugWatchpoint> debugWatchpoints() { return debugState.watchpoints; }

void debugClearPoints() {
  debugState.breakpoints.clear();
  debugState.watchpoints.clear();
}

bool debugHasBreakpoints(DebugCpu cpu) {
  for (const DebugBreakpoint& b : debugState.breakpoints)
    if (b.cpu == cpu) return true;
  return false;
}

bool debugHasWatchpoints(DebugCpu cpu) {
  for (const DebugWatchpoint& w : debugState.watchpoints)
    if (w.cpu == cpu) return true;
  return false;
}

bool debugBreakpointStops(DebugCpu cpu, uint32_t pc) {
  // The pass is spent by the first instruction tested, whether or not it is the one at passPc.
  // Armed for $200, an instruction at $300 uses it up and is still checked against the breakpoints
  // below.
  if (debugState.passArmed[cpu]) {
    debugState.passArmed[cpu] = false;
    if (pc == debugState.passPc[cpu]) return false;
  }
  for (DebugBreakpoint& b : debugState.breakpoints) {
    if (b.cpu != cpu || b.address != pc) continue;
    ++b.hits;
    DebugStop stop = debugStopOf(DebugStopReason::Breakpoint, cpu);
    stop.id = b.id;
    debugHold(stop);
    return true;
  }
  return false;
}

bool debugWatchpointStops(DebugCpu cpu, const DebugAccess& access) {
  // Last byte touched, so that partial overlaps count: a word write at $FF0002 reaches $FF0003 and
  // trips a watchpoint on that byte alone.
  uint32_t last = access.address + access.size - 1;
  for (DebugWatchpoint& w : debugState.watchpoints) {
    if (w.cpu != cpu || access.address > w.last || last < w.first) continue;
    if (!(w.kind & (access.write ? DEBUG_WATCH_WRITE : DEBUG_WATCH_READ))) continue;
    // The first match in the list takes the hit. It counts even if an earlier access of the
    // instruction already holds the game, although debugHold then keeps the older stop.
    ++w.hits;
    DebugStop stop = debugStopOf(DebugStopReason::Watchpoint, cpu);
    stop.id = w.id;
    stop.access = access;
    debugHold(stop);
    return true;
  }
  return false;
}

void debugBreakOnVector(uint32_t vector, bool on) {
  // The bitset has 256 places, and its operator[] does not check the index.
  if (vector < 256) debugState.vectors[vector] = on;
}

bool debugBreaksOnVector(uint32_t vector) { return vector < 256 && debugState.vectors[vector]; }

void debugSetAddressErrors(bool on) { settings.addressErrors = on ? 1 : 0; }
bool debugAddressErrors() { return settings.addressErrors != 0; }

// ---- registers and memory -------------------------------------------------------

namespace {

const char* const k68000Registers[DEBUG_68000_REGISTERS] = {"D0", "D1", "D2",  "D3",  "D4", "D5", "D6",
                                                            "D7", "A0", "A1",  "A2",  "A3", "A4", "A5",
                                                            "A6", "A7", "USP", "SSP", "SR", "PC"};
const char* const kZ80Registers[DEBUG_Z80_REGISTERS] = {"AF",  "BC",  "DE", "HL",   "AF'", "BC'",
                                                        "DE'", "HL'", "IX", "IY",   "SP",  "PC",
                                                        "I",   "R",   "IM", "IFF1", "IFF2"};

bool inRange(DebugCpu cpu, int32_t index) { return index >= 0 && index < debugRegisterCount(cpu); }

}  // namespace

int32_t debugRegisterCount(DebugCpu cpu) {
  return cpu == DEBUG_68000 ? DEBUG_68000_REGISTERS : cpu == DEBUG_Z80 ? DEBUG_Z80_REGISTERS : 0;
}

const char* debugRegisterName(DebugCpu cpu, int32_t index) {
  if (!inRange(cpu, index)) return "";
  return cpu == DEBUG_68000 ? k68000Registers[index] : kZ80Registers[index];
}

int32_t debugRegisterBits(DebugCpu cpu, int32_t index) {
  if (!inRange(cpu, index)) return 0;
  if (cpu == DEBUG_68000) return 32;
  return index >= DEBUG_Z80_I ? 8 : 16;
}

bool debugRegister(DebugCpu cpu, int32_t index, uint32_t* value) {
  if (!inRange(cpu, index) || !gameLoaded) return false;
  return cpu == DEBUG_68000 ? debug68000Register(index, value) : debugZ80Register(index, value);
}

bool debugSetRegister(DebugCpu cpu, int32_t index, uint32_t value) {
  if (!inRange(cpu, index) || !gameLoaded) return false;
  return cpu == DEBUG_68000 ? debug68000SetRegister(index, value) : debugZ80SetRegister(index, value);
}

size_t debugPeek(DebugCpu cpu, uint32_t address, uint8_t* out, size_t length) {
  // Bytes the CPU's side does not reach stay $FF, so a caller may use the whole buffer, as
  // debugDisassemble does. The result is how many were read.
  std::fill(out, out + length, uint8_t(0xFF));
  if (!gameLoaded || !validCpu(cpu)) return 0;
  return cpu == DEBUG_68000 ? debug68000Peek(address, out, length) : debugZ80Peek(address, out, length);
}

size_t debugPoke(DebugCpu cpu, uint32_t address, const uint8_t* bytes, size_t length) {
  if (!gameLoaded || !validCpu(cpu)) return 0;
  return cpu == DEBUG_68000 ? debug68000Poke(address, bytes, length) : debugZ80Poke(address, bytes, length);
}

std::string debugRegionName(DebugCpu cpu, uint32_t address) {
  if (!gameLoaded) return "";
  if (cpu == DEBUG_68000) return memoryMapRegionName(address);
  if (cpu != DEBUG_Z80 || address > 0xFFFF || !gameSoundBoard()) return "";
  // Each range leaves out its upper end: $D7FF is RAM, while $D800 has no name.
  if (address < 0x8000) return "ROM";
  if (address < 0xC000) return "BANK";
  if (address >= 0xD000 && address < 0xD800) return "RAM";
  if (address >= 0xF000 && address < 0xF010) return "PORTS";
  return "";
}

DebugInstruction debugDisassemble(DebugCpu cpu, uint32_t address) {
  if (cpu == DEBUG_Z80) {
    uint8_t bytes[Z80_LONGEST_INSTRUCTION];
    debugPeek(DEBUG_Z80, address, bytes, sizeof bytes);
    Z80Instruction in = z80Disassemble(uint16_t(address), bytes);
    return DebugInstruction{in.text, in.length};
  }
  uint8_t bytes[2 * M68K_LONGEST_INSTRUCTION_WORDS];
  debugPeek(DEBUG_68000, address, bytes, sizeof bytes);
  uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS];
  for (int i = 0; i < M68K_LONGEST_INSTRUCTION_WORDS; ++i)
    words[i] = uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  M68kInstruction in = m68kDisassemble(address & 0xFFFFFF, words);
  return DebugInstruction{in.text, in.length};
}

// ---- traces ---------------------------------------------------------------------

void debugSetTraceDepth(DebugCpu cpu, uint32_t entries) {
  if (!validCpu(cpu)) return;
  DebugTraceRing& ring = debugState.traces[cpu];
  // A new depth drops the old history, and next starts anew as it may lie beyond a smaller ring.
  // Depth 0 leaves the ring off while a sink still gets the entries.
  ring.entries.assign(entries, DebugTraceEntry{});
  ring.next = ring.count = 0;
}

std::vector<DebugTraceEntry> debugTrace(DebugCpu cpu) {
  std::vector<DebugTraceEntry> out;
  if (!validCpu(cpu)) return out;
  const DebugTraceRing& ring = debugState.traces[cpu];
  size_t size = ring.entries.size();
  // Oldest first. With 4 places, next 1 and count 4, it reads 1, 2, 3, 0; with next 2 and count 2
  // it reads 0, 1. Adding size before taking count away keeps the unsigned sum from going below
  // zero.
  for (size_t i = 0; i < ring.count; ++i)
    out.push_back(ring.entries[(ring.next + size - ring.count + i) % size]);
  return out;
}

void debugSetTraceSink(DebugCpu cpu, DebugTraceSink sink, void* user) {
  if (!validCpu(cpu)) return;
  debugState.traces[cpu].sink = sink;
  debugState.traces[cpu].sinkUser = user;
}

void debugTraceRecord(DebugCpu cpu, const DebugTraceEntry& entry) {
  DebugTraceRing& ring = debugState.traces[cpu];
  // Ring and sink work apart, so either may be on alone. Once the ring is full, next points at the
  // oldest entry, which is overwritten, and count stays at the size.
  if (!ring.entries.empty()) {
    ring.entries[ring.next] = entry;
    ring.next = (ring.next + 1) % ring.entries.size();
    if (ring.count < ring.entries.size()) ++ring.count;
  }
  if (ring.sink) ring.sink(entry, ring.sinkUser);
}

std::string debugTraceLine(const DebugTraceEntry& entry, bool allRegisters) {
  std::string text;
  char part[96];
  if (entry.cpu == DEBUG_Z80) {
    Z80Instruction in = z80Disassemble(uint16_t(entry.pc), entry.bytes);
    std::snprintf(part, sizeof part, "%04x  %-22s", entry.pc, in.text);
  } else {
    uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS];
    for (int i = 0; i < M68K_LONGEST_INSTRUCTION_WORDS; ++i)
      words[i] = uint16_t((entry.bytes[2 * i] << 8) | entry.bytes[2 * i + 1]);
    M68kInstruction in = m68kDisassemble(entry.pc, words);
    std::snprintf(part, sizeof part, "%06x  %-30s", entry.pc, in.text);
  }
  text = part;
  int32_t count = debugRegisterCount(entry.cpu);
  int32_t pcIndex = entry.cpu == DEBUG_Z80 ? int32_t(DEBUG_Z80_PC) : int32_t(DEBUG_68000_PC);
  for (int32_t i = 0; i < count; ++i) {
    if (i == pcIndex || (!allRegisters && !(entry.changed & (1u << i)))) continue;
    int32_t digits = debugRegisterBits(entry.cpu, i) / 4;
    if (entry.cpu == DEBUG_68000 && i == DEBUG_68000_SR) digits = 4;
    std::snprintf(part, sizeof part, " %s=%0*x", debugRegisterName(entry.cpu, i), digits, entry.registers[i]);
    text += part;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
