// The debugger's entry points: the hooks, the stop request and the registers.
#include "cpu68k/cpu68k_debug.h"
#include "cpu68k/cpu_internal.h"

using namespace m68k;

void cpuSetDebugHooks(const CpuDebugHooks* hooks) {
  if (rs.running) return;
  bool watch = hooks && hooks->access;
  // The kept tables must go back into the CPU record while rs.watching is still set, as
  // showDataTables does nothing once it is clear.
  if (rs.watching && !watch) showDataTables(cpu);
  debugHooks = hooks;
  rs.watching = watch;
  hideDataTables();
  // A region remembered earlier would let accesses go straight to host memory, past the access
  // hook.
  forgetDirectRegions();
}

void cpuDebugStop() { endRunNow(); }

uint32_t cpuInstructionPc() { return debugInstructionPc; }

void cpuReadRegisters(CpuRegisters& out) {
  for (int i = 0; i < 8; ++i) {
    out.d[i] = cpu.dataRegisters[i];
    out.a[i] = cpu.addressRegisters[i];
  }
  bool supervisorMode = (cpu.sr & 0x2000u) != 0;
  // A7 holds the current mode's stack pointer, so the other one is the inactive copy.
  out.usp = supervisorMode ? cpu.inactiveStackPointer : cpu.addressRegisters[7];
  out.ssp = supervisorMode ? cpu.addressRegisters[7] : cpu.inactiveStackPointer;
  // Inside a run the flags live unpacked in the run state.
  out.sr = rs.running ? packSr() : cpu.sr;
  out.pc = rs.running ? currentPc() : cpu.pc;
}

void cpuWriteRegisters(const CpuRegisters& in) {
  if (rs.running) return;
  for (int i = 0; i < 8; ++i) {
    cpu.dataRegisters[i] = in.d[i];
    cpu.addressRegisters[i] = in.a[i];
  }
  bool supervisorMode = (in.sr & 0x2000u) != 0;
  // The active pointer comes from in.a[7] alone: with SR 0x2700, in.usp is stored here and in.ssp
  // is not read.
  cpu.inactiveStackPointer = supervisorMode ? in.usp : in.ssp;
  cpu.sr = static_cast<uint16_t>(in.sr & 0xA71Fu);
  cpu.pc = in.pc;
  cpuUseTableSet(cpu, supervisorMode);
  hideDataTables();
  forgetDirectRegions();
}
