// What a debugger hangs into the 68000 core. With no hooks set cpuRun is the
// plain dispatch loop and nothing here costs anything; with hooks set it runs
// a loop that asks before and after every instruction, and the memory bus
// can report every data access.
#pragma once
#include <cstdint>

// The registers as a debugger shows them: A7 is the stack pointer of the
// mode in force, usp and ssp both stacks whatever the mode.
struct CpuRegisters {
  uint32_t d[8];
  uint32_t a[8];
  uint32_t usp, ssp;
  uint32_t sr;
  uint32_t pc;
};

// The address error of a word or long access at an odd address, or of a
// jump to an odd PC, as the chip raises it (group 0, vector 3).
struct CpuAddressError {
  uint32_t address;      // the access address (all 32 bits the instruction formed)
  uint32_t pc;           // the instruction that made the access
  uint16_t opcode;       // its first word: the frame's instruction register
  uint8_t functionCode;  // 1 user data, 2 user program, 5 supervisor data, 6 supervisor program
  uint8_t size;          // 2 or 4 bytes (2 for a fetch)
  bool write;
  bool instructionFetch;  // a jump to an odd PC: the prefetch there faulted
};

struct CpuDebugHooks {
  // Before each instruction, with its address: true ends the run before it,
  // leaving it unexecuted (cpuRun returns RUN_DONE; the next run starts
  // there). May be null.
  bool (*instruction)(uint32_t pc);
  // After each instruction (and its exception, when it raised one), with the
  // address it started at. A stop wanted here is asked for with
  // cpuDebugStop. May be null.
  void (*executed)(uint32_t pc);
  // Every data access of the program and of exception processing, after it
  // is made: the 24-bit address, 1, 2 or 4 bytes, the value read or written.
  // Null: accesses are not watched (and run at full speed).
  void (*access)(uint32_t address, uint32_t size, uint32_t value, bool write);
  // After exception processing of a vector has entered its handler (the PC
  // is the handler's first instruction). May be null.
  void (*exception)(uint32_t vector);
  // Address errors raised as the chip raises them; each is handed here
  // after its exception processing. Null: no address error is ever raised
  // (the board's own behaviour).
  void (*addressError)(const CpuAddressError& error);
};

// Hangs the hooks in (null takes them out). Not during a run.
void cpuSetDebugHooks(const CpuDebugHooks* hooks);
// From a hook or a memory handler: the run ends after the instruction in
// progress (and the checks that follow it), as cpuEndSlice ends it.
void cpuDebugStop();
// The address of the instruction that is running or last ran in the hooked
// loop (the one a watched access belongs to).
uint32_t cpuInstructionPc();
// The registers now, also from inside a hook during a run.
void cpuReadRegisters(CpuRegisters& out);
// Replaces the registers. a[7] is the stack pointer of the mode the new SR
// gives, and the other stack comes from usp or ssp; the table set follows
// the mode. Not during a run.
void cpuWriteRegisters(const CpuRegisters& in);
