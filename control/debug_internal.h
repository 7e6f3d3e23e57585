// Shared by the debugger's files: its state, the stops, and what each CPU's
// side offers the common part.
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "control/debug.h"

// What the run is asked to do until its next stop.
enum class DebugMode : uint8_t { Free, Step, StepOver, StepOut, FrameEnd };

struct DebugTraceRing {
  std::vector<DebugTraceEntry> entries;
  size_t next = 0;   // where the next entry goes
  size_t count = 0;  // entries kept
  DebugTraceSink sink = nullptr;
  void* sinkUser = nullptr;
  bool on() const { return !entries.empty() || sink; }
};

struct DebugState {
  bool holding = false;
  DebugStop stop{};
  DebugMode mode = DebugMode::Free;
  DebugCpu modeCpu = DEBUG_68000;
  uint32_t returnAddress = 0;  // step over: where the call comes back
  uint32_t stackMark = 0;      // step over / out: the stack pointer when it began
  // After a stop, the instruction at the stopped CPU's PC runs once past a
  // breakpoint there.
  bool passArmed[DEBUG_CPU_COUNT] = {};
  uint32_t passPc[DEBUG_CPU_COUNT] = {};
  std::vector<DebugBreakpoint> breakpoints;
  std::vector<DebugWatchpoint> watchpoints;
  int32_t nextId = 1;
  std::bitset<256> vectors;
  DebugTraceRing traces[DEBUG_CPU_COUNT];
};
extern DebugState debugState;

// Records a stop (the first wins until the game goes on) and holds the game.
void debugHold(const DebugStop& stop);
DebugStop debugStopOf(DebugStopReason reason, DebugCpu cpu);
// Before an instruction at pc of that CPU: true when a breakpoint there
// stops it (its hits counted), the pass after a stop considered.
bool debugBreakpointStops(DebugCpu cpu, uint32_t pc);
// An access of that CPU: a watchpoint it touches stops the game.
bool debugWatchpointStops(DebugCpu cpu, const DebugAccess& access);
bool debugHasBreakpoints(DebugCpu cpu);
bool debugHasWatchpoints(DebugCpu cpu);
// Whether a step mode asks that CPU to be watched instruction by instruction.
bool debugModeConcerns(DebugCpu cpu);
void debugTraceRecord(DebugCpu cpu, const DebugTraceEntry& entry);

// ---- each CPU's side (debug_m68k.cpp, debug_z80.cpp) ----
// Hooks in or out as the state needs.
void debug68000Prepare();
void debugZ80Prepare();
// Start of a step over or step out from where the CPU stands.
void debug68000BeginStep(DebugMode mode);
void debugZ80BeginStep(DebugMode mode);
uint32_t debug68000Pc();
bool debugZ80Pc(uint32_t* pc);
bool debug68000Register(int32_t index, uint32_t* value);
bool debug68000SetRegister(int32_t index, uint32_t value);
bool debugZ80Register(int32_t index, uint32_t* value);
bool debugZ80SetRegister(int32_t index, uint32_t value);
size_t debug68000Peek(uint32_t address, uint8_t* out, size_t length);
size_t debug68000Poke(uint32_t address, const uint8_t* bytes, size_t length);
size_t debugZ80Peek(uint32_t address, uint8_t* out, size_t length);
size_t debugZ80Poke(uint32_t address, const uint8_t* bytes, size_t length);
