// The Z80 core of the sound board (NMOS Z80, every documented and
// undocumented opcode). Its whole state is one plain record, so a save state
// is a copy of it; the memory and I/O wiring lives apart in a bus record.
// Time is counted in T-states (one clock period; 3,579,545 per second on the
// CPS-1 sound board) everywhere.
//
//   Z80State          registers, interrupt state, HALT, pins; trivially copyable
//   Z80Bus            256 read and 256 write page pointers plus handler functions
//   z80BusInit        open bus: every page through handlers that read 0xFF and drop writes
//   z80MapRead/Write  point a range of whole 256-byte pages at host memory (or back at the handlers)
//   z80Reset          the /RESET pin
//   z80Run            whole instructions until a T-state budget is spent; returns the T-states run
//   z80Step           exactly one instruction, interrupt response or HALT cycle
//   z80SetIntLine     the level of /INT (true = asserted); z80SetIntData the byte on the bus for IM 0/2
//   z80Nmi            a falling edge on /NMI
//   z80SaveState      the record as Z80_STATE_SIZE bytes of a fixed little-endian layout
//   z80LoadState      those bytes back, refused (record untouched) on a wrong size or impossible value
#pragma once
#include <cstdint>
#include <type_traits>

// Register pairs hold the high register in the high byte (B in bc >> 8).
struct Z80State {
  uint8_t a, f;
  uint16_t bc, de, hl;
  uint16_t af2, bc2, de2, hl2;  // the alternate set: A'F' (A' high), B'C', D'E', H'L'
  uint16_t ix, iy, sp, pc;
  uint16_t wz;  // the internal MEMPTR: its high byte leaks into X/Y of BIT n,(HL)
  uint8_t i;
  uint8_t r;   // the refresh counter counts in bits 0-6; bit 7 only changes by LD R,A
  uint8_t im;  // interrupt mode 0, 1 or 2
  uint8_t iff1, iff2;
  uint8_t eiDelay;  // set by EI (and a prefix followed by another): no INT is accepted before the next
                    // instruction
  uint8_t q;        // F as written by the last instruction, 0 when it left F alone (SCF/CCF take X/Y from it)
  uint8_t p;        // the last instruction was LD A,I or LD A,R: an INT accepted now clears P/V
  uint8_t halted;
  uint8_t nmiPending;  // an /NMI edge not yet answered
  uint8_t intLine;     // the /INT level: 1 while a device asserts it
  uint8_t intData;  // what the interrupting device drives on the data bus (IM 0 opcode, IM 2 vector low byte)
  uint64_t tStates;  // T-states run since the record was made or cleared by the owner
};
static_assert(std::is_trivially_copyable_v<Z80State>);

// A page pointer is the host address of the page's first byte (Z80 address
// page * 256). A null read page sends reads (opcode fetches included) to
// read(); a null write page sends writes to write(). Ports take the whole
// 16-bit address the Z80 drives (A or B in the high byte). None of the four
// handlers may be null; z80BusInit sets harmless ones.
struct Z80Bus {
  const uint8_t* readPages[256];
  uint8_t* writePages[256];
  uint8_t (*read)(void* user, uint16_t address);
  void (*write)(void* user, uint16_t address, uint8_t value);
  uint8_t (*in)(void* user, uint16_t port);
  void (*out)(void* user, uint16_t port, uint8_t value);
  void* user;
};

void z80BusInit(Z80Bus& bus);
// first and size are multiples of 256; a null host sends the range back to the handler.
void z80MapRead(Z80Bus& bus, uint16_t first, uint32_t size, const uint8_t* host);
void z80MapWrite(Z80Bus& bus, uint16_t first, uint32_t size, uint8_t* host);

// The /RESET pin: PC, I, R, IFF1/2 and IM cleared, AF and SP 0xFFFF, HALT and a
// pending NMI dropped, intData back to 0xFF (nothing driving the bus). The
// other registers keep their values, as on the chip; intLine is the devices'
// level and is kept too. tStates is the owner's and is left alone.
void z80Reset(Z80State& s);

// Runs whole instructions and interrupt responses until at least tStates have
// passed and returns the T-states run. The excess over tStates is the
// overshoot the caller takes off its next budget; it is less than the longest
// step, 23 T-states (25 for an IM 0 response that executes a DD CB opcode).
// A budget of 0 or less runs nothing; one above 2^31 - 33 counts as that. A
// halted CPU spends the whole budget in one step, counting R and T-states as
// its 4-T-state HALT cycles would. z80Step runs one instruction, one
// interrupt response or one HALT cycle.
int32_t z80Run(Z80State& s, const Z80Bus& bus, int32_t tStates);
int32_t z80Step(Z80State& s, const Z80Bus& bus);

inline void z80SetIntLine(Z80State& s, bool asserted) { s.intLine = asserted ? 1 : 0; }
inline void z80SetIntData(Z80State& s, uint8_t value) { s.intData = value; }
inline void z80Nmi(Z80State& s) { s.nmiPending = 1; }

// The record in a save state: Z80_STATE_SIZE bytes, little endian, in this
// order: A, F; BC, DE, HL; A'F', B'C', D'E', H'L'; IX, IY, SP, PC; WZ (16 bits
// each); I, R, IM, IFF1, IFF2, eiDelay, Q, P, HALT, nmiPending, intLine,
// intData (8 bits each); tStates (64 bits). The layout stays the same across
// hosts and builds; a change of it changes the size.
constexpr uint32_t Z80_STATE_SIZE = 46;
uint32_t z80StateSize();
void z80SaveState(const Z80State& s, uint8_t* out);
// False, leaving s as it was, when size is not Z80_STATE_SIZE or a field
// holds what the chip cannot: IM above 2, or a flag (IFF1, IFF2, eiDelay, P,
// HALT, nmiPending, intLine) other than 0 or 1.
bool z80LoadState(Z80State& s, const uint8_t* in, uint32_t size);
