// The YM2151 (OPM) FM synthesiser of the CPS-1 sound board: eight channels of
// four operators, the LFO, the noise generator on channel 8, two timers with
// their flags and IRQ output, and the YM3012 DAC's output format.
//
// The chip runs at 3,579,545 Hz and makes one stereo sample per 64 clocks
// (55,930.39 Hz). Time inside the chip advances only in whole samples; the
// sound board runs the Z80 for a stretch, then generates the samples that
// stretch covered. On the board the Z80 reaches the chip at 0xF000 (address
// write) and 0xF001 (data write, status read); IRQ drives the Z80's INT.
//
// The whole chip is one trivially copyable record with no pointers: a save
// state is a copy of it. Every field may hold any bit pattern (a damaged state
// file) without any read or write outside the record, the chip's tables and
// the caller's buffer; the sound is then garbage until the program rewrites
// the registers.
#pragma once
#include <cstdint>
#include <type_traits>

constexpr uint32_t YM2151_CLOCK = 3579545;  // Hz on the CPS-1 sound board
constexpr uint32_t YM2151_CLOCKS_PER_SAMPLE = 64;
constexpr double YM2151_SAMPLE_RATE = double(YM2151_CLOCK) / YM2151_CLOCKS_PER_SAMPLE;
// The busy flag stays set this long after a data write: one pass of the 32
// operator slots, during which the chip takes the value in.
constexpr uint32_t YM2151_BUSY_CLOCKS = 64;
constexpr uint32_t YM2151_SLOTS = 32;

// Status byte and timer control bits (register 0x14).
constexpr uint8_t YM2151_STATUS_BUSY = 0x80;
constexpr uint8_t YM2151_STATUS_TIMER_A = 0x01;
constexpr uint8_t YM2151_STATUS_TIMER_B = 0x02;

enum Ym2151EnvelopePhase : uint8_t {
  YM2151_ATTACK = 0,
  YM2151_DECAY1 = 1,  // towards the D1L level at D1R
  YM2151_DECAY2 = 2,  // from D1L on at D2R
  YM2151_RELEASE = 3,
};

// Operator slot s is register offset s within 0x40-0xFF: the four operators
// of channel c are M1 = c, M2 = c + 8, C1 = c + 16, C2 = c + 24.
struct Ym2151Operator {
  uint32_t phase;         // one sine period is 2^32; the top 10 bits index the wave
  uint32_t increment;     // phase step per sample from KC, KF, DT1, DT2, MUL (no vibrato)
  uint16_t attenuation;   // envelope, 0 (full level) to 1023 (silent) in 0.09375 dB steps
  uint8_t envelopePhase;  // Ym2151EnvelopePhase
  uint8_t key;            // bit 0: key-on register, bit 1: the one-sample CSM key-on
  uint8_t rate;           // the envelope phase's rate with key scaling, 0-63
  uint8_t reserved[3];
};

struct Ym2151Channel {
  int16_t feedback[2];  // M1's last two outputs, for self-feedback
  int16_t vibrato;      // the LFO's pitch offset in the operators' increments (1/64 semitone)
  int16_t reserved;
};

struct Ym2151 {
  uint8_t registers[256];    // the last value written to each register
  uint8_t address;           // register selected by the last address write
  uint8_t timerFlags;        // YM2151_STATUS_TIMER_A / _B as the status shows them
  uint8_t amd, pmd;          // register 0x19 holds either depth, by its top bit
  uint8_t floatingPointDac;  // 1: output through the YM3012's 10-bit mantissa; 0: exact sums
  uint8_t envelopeDivider;   // samples until the next envelope step (every third sample)
  uint8_t lfoNoise;          // the LFO noise wave's current value
  uint8_t timerBPrescaler;   // samples left in timer B's current 16-sample count (free running)
  uint8_t csmKeyOn;          // 1 while the one-sample CSM key-on holds the operators
  uint8_t activeChannels;    // bit per channel with an operator that may sound
  uint8_t reserved[2];       // keeps the record free of padding
  uint16_t timerA;           // samples until timer A overflows, while it runs
  uint16_t timerB;           // timer B counts until it overflows, while it runs
  int32_t busyClocks;        // the busy flag is set until this many clocks past the last sample
  uint32_t envelopeCounter;  // envelope steps since reset
  uint32_t noiseShift;       // 17-bit noise shift register
  uint32_t noiseCounter;     // half samples (32 chip clocks) until the noise register shifts
  uint64_t lfoCounter;       // 36-bit LFO phase; the top 8 bits are the wave position
  Ym2151Channel channels[8];
  Ym2151Operator operators[YM2151_SLOTS];
};
static_assert(std::is_trivially_copyable_v<Ym2151>);
// No padding: a copy of the record is fully defined, byte for byte.
static_assert(std::has_unique_object_representations_v<Ym2151>);

// Power-on state: every register 0, all operators silent, timers stopped,
// floatingPointDac 1.
void ym2151Reset(Ym2151& chip);

// Busy flag: a data write sets it for YM2151_BUSY_CLOCKS. The chip's own
// time moves only by whole samples, so the caller says where it is:
// clocksAhead is how many chip clocks (the Z80's clock on this board is the
// same 3,579,545 Hz) its time is past the last generated sample. The flag is
// then set exactly from the write's clock until 64 clocks later, even while
// the Z80 polls it within one slice and no sample is generated. A caller that
// passes 0 counts each access as made at the last sample boundary: the flag
// then clears after the next generated sample. Writes act at once; a write
// while busy is taken like any other.
void ym2151WriteAddress(Ym2151& chip, uint8_t address);
void ym2151WriteData(Ym2151& chip, uint8_t value, uint32_t clocksAhead = 0);
// Bit 7 busy, bit 1 timer B flag, bit 0 timer A flag.
uint8_t ym2151ReadStatus(const Ym2151& chip, uint32_t clocksAhead = 0);
// The IRQ output (active): held while a timer flag is set. A flag is only set
// by an overflow while its IRQ enable bit is on; F-RESET clears it.
bool ym2151Irq(const Ym2151& chip);

// Generates samples (64 clocks each) as interleaved left, right pairs:
// stereo holds 2 * samples values. Full scale is the chip's 16-bit output
// accumulator; one carrier at full level swings +-8168.
void ym2151Generate(Ym2151& chip, int16_t* stereo, uint32_t samples);

// Samples until the next overflow of a running timer: after generating that
// many samples the overflow has happened (its flag set if enabled), after one
// fewer it has not. UINT32_MAX when neither timer runs.
uint32_t ym2151SamplesUntilTimer(const Ym2151& chip);

// The record in a save state: YM2151_STATE_SIZE bytes of a fixed
// little-endian layout (a change of it changes the size). A load is refused,
// leaving the chip as it was, on a wrong size or a value the chip cannot
// hold (a counter beyond its period, an envelope phase, level or rate out of
// range); registers and phases may hold anything.
constexpr uint32_t YM2151_STATE_SIZE = 758;
uint32_t ym2151StateSize();
void ym2151SaveState(const Ym2151& chip, uint8_t* out);
bool ym2151LoadState(Ym2151& chip, const uint8_t* in, uint32_t size);
