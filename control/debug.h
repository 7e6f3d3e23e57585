// The debugger of the emulated board, beside control/engine.h for the
// programs that drive the engine: breakpoints, watchpoints and exception
// breaks, steps, the registers and memory of the 68000 and of the sound
// board's Z80, disassembly and the instruction traces. It works between and
// inside engineRunFrame's frames: a stop holds the game where it stands,
// mid-frame if need be, and engineRunFrame then runs nothing until the
// debugger lets it go on; the frame goes on from the same cycle.
//
// With nothing set (no breakpoint, watchpoint, vector, step, trace or
// address errors) the CPUs run at full speed, exactly as without the
// debugger. Everything here is for one thread: the one that runs the frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum DebugCpu : int32_t { DEBUG_68000 = 0, DEBUG_Z80 = 1 };
constexpr int DEBUG_CPU_COUNT = 2;

// ---- Holding the game ---------------------------------------------------------
enum class DebugStopReason : int32_t {
  None,
  Pause,         // debugPause
  Breakpoint,    // before the instruction at the breakpoint
  Watchpoint,    // after the instruction that made the access
  Vector,        // at the first instruction of the exception's handler
  Step,          // a step, step over or step out ended
  FrameEnd,      // debugRunToFrameEnd: between two frames
  AddressError,  // at the first instruction of the address error's handler
};

// A data access: its address (24 bits on the 68000, 16 on the Z80), size in
// bytes, the value read or written, and the instruction that made it.
struct DebugAccess {
  uint32_t address;
  uint32_t size;
  uint32_t value;
  bool write;
  uint32_t pc;
};

struct DebugStop {
  DebugStopReason reason;
  DebugCpu cpu;           // the CPU the stop belongs to (Pause, FrameEnd: the 68000)
  int32_t id;             // the breakpoint or watchpoint, 0 for none
  uint32_t vector;        // Vector, AddressError (3)
  DebugAccess access;     // Watchpoint; AddressError (the faulting access)
  bool instructionFetch;  // AddressError: a jump to an odd PC
};

// True while the debugger holds the game: engineRunFrame runs nothing.
bool debugHolding();
// Why it holds (or held last).
DebugStop debugLastStop();
// The stop in words, for a log line or a window's status: "breakpoint 1 at
// $000410", "watchpoint 2: write.w $0012 at $ff0004 by $00045e", ...
std::string debugStopText(const DebugStop& stop);
// Holds the game at once: inside a frame (from a hook or a memory handler)
// after the instruction in progress, between frames before the next one's
// first instruction.
void debugPause();
// Lets the game go on (a breakpoint at the PC the stop left is passed once).
void debugContinue();
// Go on until that CPU has run one instruction, until it is back from the
// subroutine or trap it is about to call (otherwise one instruction), until
// the subroutine it is in has returned, or until the frame ends. The other
// CPU runs meanwhile as it would; a breakpoint or watchpoint hit first
// stops it there.
void debugStep(DebugCpu cpu);
void debugStepOver(DebugCpu cpu);
void debugStepOut(DebugCpu cpu);
void debugRunToFrameEnd();
// A frame begun and not yet finished (the game held inside it).
bool debugFrameInProgress();

// ---- Breakpoints, watchpoints and exception breaks ----------------------------
struct DebugBreakpoint {
  int32_t id;
  DebugCpu cpu;
  uint32_t address;
  uint64_t hits;
};
// The id (from 1) of the breakpoint at that address, a new one or the one
// already there.
int32_t debugAddBreakpoint(DebugCpu cpu, uint32_t address);
bool debugRemoveBreakpoint(int32_t id);
bool debugRemoveBreakpointAt(DebugCpu cpu, uint32_t address);
std::vector<DebugBreakpoint> debugBreakpoints();

enum DebugWatchKind : int32_t { DEBUG_WATCH_READ = 1, DEBUG_WATCH_WRITE = 2, DEBUG_WATCH_ACCESS = 3 };
struct DebugWatchpoint {
  int32_t id;
  DebugCpu cpu;
  uint32_t first, last;  // inclusive
  DebugWatchKind kind;
  uint64_t hits;
};
// A watchpoint on the bytes first-last: an access that touches any of them
// stops the game after its instruction. 0 for a range that is empty or
// outside the CPU's map.
int32_t debugAddWatchpoint(DebugCpu cpu, uint32_t first, uint32_t last, DebugWatchKind kind);
bool debugRemoveWatchpoint(int32_t id);
bool debugRemoveWatchpointAt(DebugCpu cpu, uint32_t first, uint32_t last, DebugWatchKind kind);
std::vector<DebugWatchpoint> debugWatchpoints();
// Every breakpoint and watchpoint gone.
void debugClearPoints();
// Holds the game at the handler of a 68000 exception vector (0-255) whenever
// it is taken: interrupts (24-31), traps (32-47), ...
void debugBreakOnVector(uint32_t vector, bool on);
bool debugBreaksOnVector(uint32_t vector);

// ---- Address errors -----------------------------------------------------------
// With them on (AddressErrors in bravik.ini, or here) the 68000 raises the
// address error of a word or long access at an odd address, or of a jump to
// an odd PC, as the chip does, and the debugger stops at its handler naming
// the access. Off (the default) the board's behaviour: no address error.
void debugSetAddressErrors(bool on);
bool debugAddressErrors();

// ---- Registers --------------------------------------------------------------
// The 68000's: D0-D7, A0-A7 (A7 the stack of the mode in force), USP, SSP,
// SR, PC. The Z80's: AF BC DE HL, AF' BC' DE' HL', IX IY SP PC, I R IM IFF1
// IFF2.
enum : int32_t {
  DEBUG_68000_D0 = 0,
  DEBUG_68000_A0 = 8,
  DEBUG_68000_A7 = 15,
  DEBUG_68000_USP = 16,
  DEBUG_68000_SSP = 17,
  DEBUG_68000_SR = 18,
  DEBUG_68000_PC = 19,
  DEBUG_68000_REGISTERS = 20
};
enum : int32_t {
  DEBUG_Z80_AF = 0,
  DEBUG_Z80_BC = 1,
  DEBUG_Z80_DE = 2,
  DEBUG_Z80_HL = 3,
  DEBUG_Z80_IX = 8,
  DEBUG_Z80_IY = 9,
  DEBUG_Z80_SP = 10,
  DEBUG_Z80_PC = 11,
  DEBUG_Z80_I = 12,
  DEBUG_Z80_R = 13,
  DEBUG_Z80_IM = 14,
  DEBUG_Z80_IFF1 = 15,
  DEBUG_Z80_IFF2 = 16,
  DEBUG_Z80_REGISTERS = 17
};
int32_t debugRegisterCount(DebugCpu cpu);
// "D0", "SR", "AF'", ...; "" for an index out of range.
const char* debugRegisterName(DebugCpu cpu, int32_t index);
// 32 for the 68000's, 16 for the Z80's pairs, 8 for I, R, IM, IFF1, IFF2.
int32_t debugRegisterBits(DebugCpu cpu, int32_t index);
// False without a game (or a sound board, for the Z80) or for an index out
// of range. Writing SR switches the stacks with the mode as the chip would.
bool debugRegister(DebugCpu cpu, int32_t index, uint32_t* value);
bool debugSetRegister(DebugCpu cpu, int32_t index, uint32_t value);

// ---- Memory -------------------------------------------------------------------
// Bytes of the CPU's map as its program would read them, without any side
// effect (an EEPROM's or a port's read changes nothing, no chip is brought
// up to time). Returns how many of the bytes from the first could be read;
// the rest are 0xFF (a region whose handler cannot be read without its side
// effect, an address past the Z80's 64 KiB, no game).
size_t debugPeek(DebugCpu cpu, uint32_t address, uint8_t* out, size_t length);
// Writes bytes through the bus as the program's writes would (a handler
// does what a write does; ROM keeps its bytes): word writes for the byte
// pairs at even 68000 addresses, byte writes for the rest. Returns the bytes
// written (0 without a game).
size_t debugPoke(DebugCpu cpu, uint32_t address, const uint8_t* bytes, size_t length);
// The driver's name of the 68000 region an address lies in ("MAINRAM"), or
// the Z80 board's ("ROM", "BANK", "RAM", "PORTS"); "" for none.
std::string debugRegionName(DebugCpu cpu, uint32_t address);

// ---- Disassembly ----------------------------------------------------------------
struct DebugInstruction {
  std::string text;  // cpu68k/disassemble.h, z80/disassemble.h
  uint32_t length;
};
DebugInstruction debugDisassemble(DebugCpu cpu, uint32_t address);

// ---- Traces -------------------------------------------------------------------
// An instruction as it ran: its address and bytes, the registers after it
// (debugRegister's order, the PC that of the next instruction) and which of
// them it changed.
struct DebugTraceEntry {
  DebugCpu cpu;
  uint32_t pc;
  uint8_t bytes[10];
  uint32_t registers[DEBUG_68000_REGISTERS];
  uint32_t changed;  // bit n: register n changed (the PC is never counted)
};
// The ring of the last instructions each CPU ran (0: none kept, the default).
void debugSetTraceDepth(DebugCpu cpu, uint32_t entries);
std::vector<DebugTraceEntry> debugTrace(DebugCpu cpu);  // oldest first
// Every instruction the CPU runs is handed to sink (null: none).
using DebugTraceSink = void (*)(const DebugTraceEntry& entry, void* user);
void debugSetTraceSink(DebugCpu cpu, DebugTraceSink sink, void* user);
// One line of a trace: the address, the instruction's text and the
// registers after it, every one (allRegisters) or the changed ones:
//   "00045e  addq.l #1,$ff0004        D0=00000000 ... SR=2704"
std::string debugTraceLine(const DebugTraceEntry& entry, bool allRegisters);

// ---- GDB server -------------------------------------------------------------------
// The GDB remote protocol for the 68000 (control/gdb_stub.h) on 127.0.0.1
// only, one client at a time. A client that sends what cannot be a packet,
// leaves a packet unfinished, goes away mid-packet, sends nothing in its
// first ten seconds or does not read its replies is dropped with a line in
// the message log; the breakpoints and watchpoints it set go with it, and a
// game it held goes on.
// Listens on port (0: a free one, debugGdbPort tells which); false with the
// reason (a port in use, ...).
bool debugGdbStart(uint16_t port, std::string* error);
void debugGdbStop();
uint16_t debugGdbPort();  // 0 while not listening
bool debugGdbAttached();
// Takes a waiting client, reads what the client sent and answers it, and
// tells it when the game is held; waits up to milliseconds (0: not at all)
// for something to arrive. Call it between frames and while the game is
// held.
void debugGdbServe(int milliseconds);
// The client asked to end the run (k).
bool debugGdbKillRequested();
// The same for a program that goes on after a kill: true once for each.
bool debugGdbTakeKillRequest();
// What the server last had to say ("a client is attached", why one was
// dropped), for a title or a status line.
const std::string& debugGdbStatus();
