// The CPS-1 sound board: a Z80 at 3,579,545 Hz running its own program, the
// YM2151 on the same clock, the OKI MSM6295 at 1 MHz, 2 KiB of RAM and the two
// latches the 68000 writes (the sound command and the fade level).
//
// The Z80's memory:
//   0000-7FFF  program bytes 0x0000-0x7FFF
//   8000-BFFF  bank n of the program: bytes 0x8000 + n * 0x4000 on, n being the
//              last value written to F004 cut to as many low bits as the
//              program needs (none up to 48 KiB, one up to 64 KiB, ...)
//   D000-D7FF  RAM
//   F000       YM2151 address (write)     F001  YM2151 data (write), status (read)
//   F002       OKI command (write), voice status (read)
//   F004       bank (write)               F006  OKI pin 7 (write, bit 0: 1 = clock / 132)
//   F008       command latch (read)       F00A  fade latch (read)
// Every other address, and program bytes past the end of the program, read
// 0xFF; writes there and to the program are dropped. The I/O ports are not
// wired (IN reads 0xFF). The YM2151's IRQ output is the Z80's INT level.
//
// Time: the board counts Z80 T-states from power-on (z80.tStates). A frame
// of the board is 1/59.64 s, two slices of 68000 time; soundBoardRunSlice
// runs the Z80 and both chips through the next half frame, 30,009.6 T-states,
// the fraction carried exactly. The Z80 runs in stretches that end at the
// YM2151's next timer overflow and at each latch write the 68000 made in its
// slice; a chip is brought up to the Z80's time (its samples generated so far)
// whenever the Z80 reads or writes it, so busy flags, timer flags and voice
// status read as they would on the board. An access counts at the start of
// the instruction that makes it.
//
// Output: the YM2151's rate (3,579,545 / 64 = 55,930.4 Hz), mono, one sample
// per YM2151 sample. The OKI's samples (7,575.8 or 6,060.6 Hz) are held until
// the next, as its DAC holds them. The mix gives each chip's full 16-bit scale
// half of the output's, so it never clips: (left + right) / 4 + oki / 2.
//
//   SoundBoardState       everything emulated, trivially copyable: a save state is a copy
//   SoundBoard            the state with its wiring: ROM pointers, the Z80 bus, the slice's buffers
//   soundBoardAttach      wire the board to its ROMs and power it on
//   soundBoardPowerOn     everything cleared (the latches read 0xFF), then the reset
//   soundBoardReset       the reset line: Z80, YM2151, OKI and bank; RAM and latches keep
//   soundBoardWriteLatch  a 68000 write to a latch, at a cycle of the slice it is running
//   soundBoardRunSlice    the half frame after that 68000 slice
//   soundBoardBeginSlice, soundBoardContinueSlice  the same in steps a debugger can stop between
//   soundBoardPeek        a byte of the Z80's map as a debugger sees it: nothing moves
//   soundBoardSamples     the samples made since the last soundBoardClearSamples
//   soundBoardSetState    continue from a copied state
// A saved state's bytes of the board (fixed layout, checked on load): sound/sound_board_state.h.
#pragma once
#include <cstdint>
#include <type_traits>

#include "sound/okim6295.h"
#include "sound/ym2151.h"
#include "z80/z80.h"

constexpr uint32_t SOUND_CLOCK_HZ = 3579545;  // the Z80 and the YM2151
constexpr uint32_t SOUND_RAM_SIZE = 0x800;
constexpr uint32_t SOUND_BANK_WINDOW = 0x4000;
constexpr uint32_t SOUND_FIXED_PROGRAM = 0x8000;  // program bytes always at 0x0000-0x7FFF
// The most program the bank register (8 bits) can reach.
constexpr uint32_t SOUND_MAX_PROGRAM = SOUND_FIXED_PROGRAM + 256 * SOUND_BANK_WINDOW;

// 59.64 frames a second is 1491 frames in 25 seconds: a slice (half a frame)
// is SLICE_T_NUMERATOR / SLICE_T_DENOMINATOR T-states.
constexpr uint64_t SOUND_SLICE_T_NUMERATOR = uint64_t(SOUND_CLOCK_HZ) * 25;
constexpr uint32_t SOUND_SLICE_T_DENOMINATOR = 2 * 1491;
constexpr double SOUND_OUTPUT_RATE = double(SOUND_CLOCK_HZ) / YM2151_CLOCKS_PER_SAMPLE;

enum SoundLatch : uint8_t { SOUND_COMMAND_LATCH = 0, SOUND_FADE_LATCH = 1 };

// Latch writes of the 68000's slice waiting for the Z80 to reach their time.
constexpr uint32_t SOUND_PENDING_LATCH_WRITES = 32;
struct SoundLatchWrite {
  uint32_t cycle;  // 68000 cycles into the slice
  uint8_t latch;   // SoundLatch
  uint8_t value;
  uint8_t reserved[2];
};

// An OKI sample that starts after the last YM2151 sample of a slice: it is
// heard from that many samples into the next slice.
struct SoundHeldSample {
  uint32_t index;
  int16_t value;
  uint8_t reserved[2];
};

struct SoundBoardState {
  Z80State z80;  // z80.tStates: the board's clock, T-states since power-on
  Ym2151 ym2151;
  Okim6295 oki;
  uint8_t ram[SOUND_RAM_SIZE];
  uint8_t bank;  // the last value written to 0xF004
  uint8_t latches[2];
  uint8_t pendingCount;
  SoundLatchWrite pending[SOUND_PENDING_LATCH_WRITES];
  uint64_t sliceEnd;        // the end of the last slice run: both chips stand there
  uint32_t sliceRemainder;  // the slice lengths' carried fraction, in 1/SOUND_SLICE_T_DENOMINATOR T-state
  int16_t okiHeld;          // the OKI sample being heard
  uint8_t okiCarryCount;
  uint8_t reserved;
  SoundHeldSample okiCarry[2];
  uint64_t ymSamples;  // YM2151 samples generated since power-on; the chip stands at 64 x this
  uint64_t okiAt;      // the T-state the OKI was last brought up to
  uint64_t okiPhase;   // time since its last sample, in T-states x OKI_CLOCK_HZ
};
static_assert(std::is_trivially_copyable_v<SoundBoardState>);

// What a debugger hangs into the board (the board keeps the pointer; null:
// none). With hooks the Z80 runs an instruction at a time, halted or not.
struct SoundDebugHooks {
  // Before each Z80 step: true stops the slice there, the step left for
  // soundBoardContinueSlice.
  bool (*instruction)(void* user, const Z80State& z80);
  // After each step, with the PC it started at. May be null.
  void (*executed)(void* user, uint16_t pc);
  // The bus the Z80 runs on instead of the board's (one that watches its
  // accesses and hands them on to the board's); null: the board's.
  const Z80Bus* bus;
  void* user;
};

// The slice's work space: samples of each chip until they are mixed.
constexpr uint32_t SOUND_SLICE_YM_SAMPLES = 512;   // a slice makes 468 or 469
constexpr uint32_t SOUND_SLICE_OKI_SAMPLES = 128;  // and at most 64 OKI samples
// Mixed samples kept until the caller takes them: over four frames' worth.
constexpr uint32_t SOUND_SAMPLE_BUFFER = 4096;

struct SoundBoard {
  SoundBoardState state;
  const uint8_t* program;
  uint32_t programSize;
  uint32_t bankMask;
  OkiRom samples;
  Z80Bus bus;
  // Working values of the slice being run.
  uint64_t stop;    // the current stretch ends here
  uint64_t ymBase;  // ymSamples at the slice's start
  uint64_t latchAt[SOUND_PENDING_LATCH_WRITES];
  uint32_t latchNext;
  uint32_t okiCount;
  int16_t ym[2 * SOUND_SLICE_YM_SAMPLES];
  SoundHeldSample okiSamples[SOUND_SLICE_OKI_SAMPLES];
  // The mixed output since the last soundBoardClearSamples; samples beyond
  // the buffer are dropped and counted.
  int16_t output[SOUND_SAMPLE_BUFFER];
  uint32_t outputCount;
  uint64_t droppedSamples;
  // A slice begun and not yet finished, and the T-state it ends at.
  bool inSlice;
  uint64_t sliceEndAt;
  const SoundDebugHooks* debug;
};

// The ROMs stay the caller's and must outlive the board; a missing sample
// ROM (null, 0) plays every phrase as silence.
void soundBoardAttach(SoundBoard& board, const uint8_t* program, uint32_t programSize, const uint8_t* samples,
                      uint32_t sampleSize);
void soundBoardPowerOn(SoundBoard& board);
void soundBoardReset(SoundBoard& board);

// The latch takes the value when the Z80 reaches the time of cycle in the
// slice; a write beyond the slice's end counts at its end. When more writes
// wait than the queue holds, the oldest takes effect at once.
void soundBoardWriteLatch(SoundBoard& board, SoundLatch latch, uint8_t value, uint32_t cycle);
// Runs the half frame that matches a 68000 slice of cpuCycles cycles (the
// latch writes' cycles are scaled by it) and appends its samples.
void soundBoardRunSlice(SoundBoard& board, uint32_t cpuCycles);
// The same in steps: the slice begins, then runs until it ends (true: its
// samples are appended) or a debugger hook stops it (false: continue it
// later, nothing of it is lost). A slice still running when the next
// begins is finished first.
void soundBoardBeginSlice(SoundBoard& board, uint32_t cpuCycles);
bool soundBoardContinueSlice(SoundBoard& board);

// The byte at a Z80 address as the Z80 would read it, without bringing a
// chip up to time or changing anything: the chips' status as they stand.
uint8_t soundBoardPeek(const SoundBoard& board, uint16_t address);
// A byte written at a Z80 address as the Z80 writes it (ROM drops it, a
// chip port takes it).
void soundBoardPoke(SoundBoard& board, uint16_t address, uint8_t value);

struct SoundSamples {
  const int16_t* data;
  uint32_t count;
};
SoundSamples soundBoardSamples(const SoundBoard& board);
void soundBoardClearSamples(SoundBoard& board);

// Takes over a state copied from a board with the same ROMs. A state that
// does not come from a board (a damaged file) never makes the board read or
// write outside its memory: its clocks are put back in step at the next slice.
void soundBoardSetState(SoundBoard& board, const SoundBoardState& state);

// T-states of the next slice for a carried remainder, which it advances.
uint32_t soundSliceLength(uint32_t& remainder);
// The bank bits a program of that size uses: 0 up to 48 KiB, 1 up to 64 KiB,
// 3 up to 96 KiB, ...
uint32_t soundBankMask(uint32_t programSize);
