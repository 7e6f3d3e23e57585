// Shared by the YM2151's own files: the tables derived from the chip's
// documented formulas, register decoding and the operator key and pitch
// updates that register writes trigger.
#pragma once
#include <cstdint>

#include "sound/ym2151.h"

// The log-sin values reach 2137 and attenuations 1023 * 4: the linear table
// covers every sum without a bounds check.
constexpr uint32_t LINEAR_LEVELS = 25 * 256;

struct Ym2151Tables {
  // Over a period of 1024 steps: -log2|sin| in 1/256 octave (about 0.0235 dB)
  // units, with bit 15 set where the sine is negative.
  uint16_t logSin[1024];
  // Linear level of a log-domain attenuation x (1/256 octave units): an
  // 11-bit mantissa 2^(-(x % 256 + 1) / 256) * 2048, times 4, shifted down by
  // x / 256 octaves; 8168 at most, 0 from 13 octaves on.
  int16_t linear[LINEAR_LEVELS];
  // Phase step per sample (2^32 = one period) of octave 7, from C# upwards in
  // 1/64 semitone steps; lower octaves halve it.
  uint32_t octave7Increment[768];
};
const Ym2151Tables& ym2151Tables();

// Register groups (slot = register & 0x1F).
constexpr uint32_t REG_TEST = 0x01, REG_KEY_ON = 0x08, REG_NOISE = 0x0F;
constexpr uint32_t REG_TIMER_A_HIGH = 0x10, REG_TIMER_A_LOW = 0x11, REG_TIMER_B = 0x12;
constexpr uint32_t REG_TIMER_CONTROL = 0x14, REG_LFO_FREQUENCY = 0x18, REG_LFO_DEPTH = 0x19;
constexpr uint32_t REG_WAVE = 0x1B;
constexpr uint32_t REG_CONNECT = 0x20, REG_KEY_CODE = 0x28, REG_KEY_FRACTION = 0x30, REG_SENSITIVITY = 0x38;
constexpr uint32_t REG_DT1_MUL = 0x40, REG_TL = 0x60, REG_KS_AR = 0x80, REG_AMS_D1R = 0xA0;
constexpr uint32_t REG_DT2_D2R = 0xC0, REG_D1L_RR = 0xE0;

// Register 0x14 bits.
constexpr uint8_t TIMER_LOAD_A = 0x01, TIMER_LOAD_B = 0x02, TIMER_IRQ_A = 0x04, TIMER_IRQ_B = 0x08;
constexpr uint8_t TIMER_RESET_A = 0x10, TIMER_RESET_B = 0x20, TIMER_CSM = 0x80;

constexpr uint8_t KEY_REGISTER = 0x01, KEY_CSM = 0x02;
constexpr uint16_t MAX_ATTENUATION = 1023;

inline uint32_t ym2151TimerAPeriod(const Ym2151& chip) {
  return 1024 - (uint32_t(chip.registers[REG_TIMER_A_HIGH]) << 2 | (chip.registers[REG_TIMER_A_LOW] & 3));
}
inline uint32_t ym2151TimerBPeriod(const Ym2151& chip) { return 256 - chip.registers[REG_TIMER_B]; }

// The 5-bit key code that key scaling and DT1 use: octave and the top two
// bits of the note.
inline uint32_t ym2151KeyCode(const Ym2151& chip, uint32_t channel) {
  return (chip.registers[REG_KEY_CODE + (channel & 7)] >> 2) & 31;
}

// Recomputes the phase steps of the channel's four operators.
void ym2151UpdatePitch(Ym2151& chip, uint32_t channel);
// Phase step of one operator with the pitch moved by vibrato (1/64 semitone).
uint32_t ym2151OperatorIncrement(const Ym2151& chip, uint32_t slot, int32_t vibrato);
// Recomputes an operator's envelope rate after a write to its rates or its
// channel's key code.
void ym2151UpdateRate(Ym2151& chip, uint32_t slot);
// One envelope step of every operator (the envelope runs every third sample).
void ym2151StepEnvelopes(Ym2151& chip);
// One sample of both timers: overflows set the enabled flags and make the
// CSM key-on.
void ym2151StepTimers(Ym2151& chip);
// Sets or clears one source of an operator's key (KEY_REGISTER, KEY_CSM);
// a change from off to on starts the attack, from on to off the release.
void ym2151SetKey(Ym2151& chip, uint32_t slot, uint8_t source, bool on);
