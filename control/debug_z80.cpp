// The debugger's Z80 side: the sound board's hooks (breakpoints, steps,
// traces), a bus that watches the Z80's data accesses and hands them on to
// the board's, its registers and its memory.
#include "control/debug_internal.h"
#include "machine/game_sound.h"
#include "z80/disassemble.h"

namespace {

// Follows the Z80 through hooks hung on the sound board. onInstruction notes in running what the
// Z80 is about to do and stops at breakpoints or at the end of a step over; onExecuted follows it
// for the trace and the other steps. With watchpoints set, watchBus is handed over too: its
// handlers do the board's own reads and writes and then test them. fetchesLeft, set by
// onInstruction, keeps the instruction's own bytes out of that test.
SoundDebugHooks hooks{};
Z80Bus watchBus;

struct Running {
  uint16_t pc;
  uint16_t sp;
  Z80Instruction instruction;
  bool instructionStep;  // an instruction (not an interrupt response or a HALT cycle)
  uint32_t before[DEBUG_Z80_REGISTERS];
};
Running running;
// The bytes of the instruction that the Z80 has still to fetch: reads of
// them are no data accesses.
uint32_t fetchesLeft = 0;
uint16_t nextFetch = 0;

bool tracing() { return debugState.traces[DEBUG_Z80].on(); }

void registerFile(const Z80State& z, uint32_t out[DEBUG_Z80_REGISTERS]) {
  const uint16_t pairs[12] = {
      uint16_t((z.a << 8) | z.f), z.bc, z.de, z.hl, z.af2, z.bc2, z.de2, z.hl2, z.ix, z.iy, z.sp, z.pc};
  for (int i = 0; i < 12; ++i) out[i] = pairs[i];
  out[DEBUG_Z80_I] = z.i;
  out[DEBUG_Z80_R] = z.r;
  out[DEBUG_Z80_IM] = z.im;
  out[DEBUG_Z80_IFF1] = z.iff1;
  out[DEBUG_Z80_IFF2] = z.iff2;
}

SoundBoard& boardOf(void* user) { return *static_cast<SoundBoard*>(user); }

bool onInstruction(void* user, const Z80State& z) {
  if (debugState.holding) return true;
  // An NMI is answered whatever iff1 says; an INT needs iff1 set and waits out the instruction
  // after EI.
  bool responds = z.nmiPending || (z.intLine && z.iff1 && !z.eiDelay);
  running.instructionStep = !responds && !z.halted;
  running.pc = z.pc;
  running.sp = z.sp;
  // A halted Z80 stays at its PC: a breakpoint there would stop every HALT cycle.
  if (running.instructionStep && debugBreakpointStops(DEBUG_Z80, z.pc)) return true;
  uint8_t bytes[Z80_LONGEST_INSTRUCTION];
  for (int i = 0; i < Z80_LONGEST_INSTRUCTION; ++i)
    bytes[i] = soundBoardPeek(boardOf(user), uint16_t(z.pc + i));
  running.instruction = z80Disassemble(z.pc, bytes);
  // A deeper pass through the return address has an SP below the mark and runs on. An interrupt
  // about to be answered there is also let through; the step ends when the Z80 is back at the
  // address.
  if (debugModeConcerns(DEBUG_Z80) && debugState.mode == DebugMode::StepOver &&
      z.pc == debugState.returnAddress && z.sp >= debugState.stackMark && running.instructionStep) {
    debugHold(debugStopOf(DebugStopReason::Step, DEBUG_Z80));
    return true;
  }
  fetchesLeft = running.instructionStep ? running.instruction.length : 0;
  nextFetch = z.pc;
  if (tracing()) registerFile(z, running.before);
  return false;
}

void onExecuted(void* user, uint16_t pc) {
  const Z80State& z = boardOf(user).state.z80;
  fetchesLeft = 0;
  if (tracing()) {
    DebugTraceEntry entry{};
    entry.cpu = DEBUG_Z80;
    entry.pc = pc;
    for (int i = 0; i < Z80_LONGEST_INSTRUCTION; ++i)
      entry.bytes[i] = soundBoardPeek(boardOf(user), uint16_t(pc + i));
    registerFile(z, entry.registers);
    for (int i = 0; i < DEBUG_Z80_REGISTERS; ++i)
      if (i != DEBUG_Z80_PC && running.before[i] != entry.registers[i]) entry.changed |= 1u << i;
    debugTraceRecord(DEBUG_Z80, entry);
  }
  if (!debugModeConcerns(DEBUG_Z80)) return;
  // A conditional return not taken leaves SP alone, hence the test for two bytes popped; the cast
  // lets $FFFE wrap to $0000. With the mark at $D7F0, a return from SP $D7EE is a nested one and
  // does not end the step out.
  bool returned = running.instructionStep && running.instruction.flow == Z80Flow::Return &&
                  z.sp == uint16_t(running.sp + 2) && running.sp >= debugState.stackMark;
  // Holding is enough here: onInstruction sees it before the next instruction and returns true.
  if (debugState.mode == DebugMode::Step || (debugState.mode == DebugMode::StepOut && returned))
    debugHold(debugStopOf(DebugStopReason::Step, DEBUG_Z80));
}

uint8_t watchedRead(void* user, uint16_t address) {
  const Z80Bus& bus = boardOf(user).bus;
  // Pages are 256 bytes: $D123 is byte $23 of page $D1. A null page goes to the board's read
  // handler.
  const uint8_t* page = bus.readPages[address >> 8];
  uint8_t value = page ? page[address & 0xFF] : bus.read(bus.user, address);
  // Fetches are known by their order. LD A,($D000) at $0100 reads $0100 to $0102, which use up
  // fetchesLeft, and then $D000, which is tested as data.
  if (fetchesLeft && address == nextFetch) {
    --fetchesLeft;
    ++nextFetch;
  } else {
    debugWatchpointStops(DEBUG_Z80, DebugAccess{address, 1, value, false, running.pc});
  }
  return value;
}

void watchedWrite(void* user, uint16_t address, uint8_t value) {
  const Z80Bus& bus = boardOf(user).bus;
  uint8_t* page = bus.writePages[address >> 8];
  if (page)
    page[address & 0xFF] = value;
  else
    bus.write(bus.user, address, value);
  // Tested after the write, so the byte is in place when the game holds.
  debugWatchpointStops(DEBUG_Z80, DebugAccess{address, 1, value, true, running.pc});
}

uint8_t watchedIn(void* user, uint16_t port) { return boardOf(user).bus.in(boardOf(user).bus.user, port); }
void watchedOut(void* user, uint16_t port, uint8_t value) {
  boardOf(user).bus.out(boardOf(user).bus.user, port, value);
}

}  // namespace

void debugZ80Prepare() {
  SoundBoard* board = gameSoundBoard();
  if (!board) return;
  bool stepping = debugModeConcerns(DEBUG_Z80);
  bool watching = debugHasWatchpoints(DEBUG_Z80);
  bool wanted = stepping || watching || tracing() || debugHasBreakpoints(DEBUG_Z80);
  if (watching) {
    z80BusInit(watchBus);  // every page through the handlers below
    watchBus.read = watchedRead;
    watchBus.write = watchedWrite;
    watchBus.in = watchedIn;
    watchBus.out = watchedOut;
    watchBus.user = board;
  }
  // Rebuilt on each call with the current board as user, which boardOf turns back into a
  // SoundBoard. A null debug pointer takes the hooks out.
  hooks = SoundDebugHooks{onInstruction, onExecuted, watching ? &watchBus : nullptr, board};
  board->debug = wanted ? &hooks : nullptr;
}

void debugZ80BeginStep(DebugMode mode) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return;
  const Z80State& z = board->state.z80;
  debugState.stackMark = z.sp;
  if (mode != DebugMode::StepOver) return;
  uint8_t bytes[Z80_LONGEST_INSTRUCTION];
  for (int i = 0; i < Z80_LONGEST_INSTRUCTION; ++i) bytes[i] = soundBoardPeek(*board, uint16_t(z.pc + i));
  Z80Instruction in = z80Disassemble(z.pc, bytes);
  // A three-byte CALL at $0100 returns to $0103. A repeating instruction such as LDIR stays at its
  // own address until it has finished, so it too is over once the PC reaches the next one.
  if (in.flow == Z80Flow::Call || in.flow == Z80Flow::Repeat)
    debugState.returnAddress = uint16_t(z.pc + in.length);
  else
    debugState.mode = DebugMode::Step;
}

bool debugZ80Pc(uint32_t* pc) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return false;
  *pc = board->state.z80.pc;
  return true;
}

bool debugZ80Register(int32_t index, uint32_t* value) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return false;
  uint32_t file[DEBUG_Z80_REGISTERS];
  registerFile(board->state.z80, file);
  *value = file[index];
  return true;
}

bool debugZ80SetRegister(int32_t index, uint32_t value) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return false;
  Z80State& z = board->state.z80;
  uint16_t v = uint16_t(value);
  // Indexed by register number. AF has no pointer because a and f are held apart, so it must be
  // handled before the table is used.
  uint16_t* pairs[12] = {nullptr, &z.bc,  &z.de, &z.hl, &z.af2, &z.bc2,
                         &z.de2,  &z.hl2, &z.ix, &z.iy, &z.sp,  &z.pc};
  if (index == DEBUG_Z80_AF) {
    z.a = uint8_t(v >> 8);
    z.f = uint8_t(v);
  } else if (index < DEBUG_Z80_I) {
    *pairs[index] = v;
  } else if (index == DEBUG_Z80_I) {
    z.i = uint8_t(v);
  } else if (index == DEBUG_Z80_R) {
    z.r = uint8_t(v);
  } else if (index == DEBUG_Z80_IM) {
    // The Z80 has interrupt modes 0 to 2; another number is refused and nothing changes.
    if (v > 2) return false;
    z.im = uint8_t(v);
  } else {
    (index == DEBUG_Z80_IFF1 ? z.iff1 : z.iff2) = v ? 1 : 0;
  }
  return true;
}

size_t debugZ80Peek(uint32_t address, uint8_t* out, size_t length) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return 0;
  for (size_t i = 0; i < length; ++i) {
    // Stops at the end of the 64K instead of wrapping: four bytes from $FFFE give 2.
    if (address + i > 0xFFFF) return i;
    out[i] = soundBoardPeek(*board, uint16_t(address + i));
  }
  return length;
}

size_t debugZ80Poke(uint32_t address, const uint8_t* bytes, size_t length) {
  SoundBoard* board = gameSoundBoard();
  if (!board) return 0;
  size_t written = 0;
  // Cut off at $FFFF in the same way; the count returned tells the caller how much went in.
  for (; written < length && address + written <= 0xFFFF; ++written)
    soundBoardPoke(*board, uint16_t(address + written), bytes[written]);
  return written;
}
