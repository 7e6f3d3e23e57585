// The phase generator: KC/KF pitch, the DT2 coarse and DT1 fine detunes and
// the MUL frequency multiple of each operator.
#include <algorithm>

#include "sound/ym2151_internal.h"

namespace {

// DT2 raises the pitch by 0, 600, 781 and 950 cents (x1, x1.41, x1.57,
// x1.73), here in 1/64 semitone steps.
constexpr int32_t DT2_STEPS[4] = {0, 384, 500, 608};

// DT1 detune by key code, in steps of 2^-20 of a period per sample
// (0.0533 Hz at the board's clock); DT1 4-7 detune downwards by the same.
constexpr uint8_t DT1_STEPS[4][32] = {
    {0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,
     8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

constexpr int32_t HIGHEST_PITCH = 8 * 768 - 1;

// Pitch of the channel's KC/KF in 1/64 semitones above octave 0's C#. The
// note codes run C#, D, D# (0-2), E, F, F# (4-6), G, G#, A (8-10), A#, B, C
// (12-14); the unused codes 3, 7 and 11 sound as the code after them, and 15
// as the C# above 14.
int32_t channelPitch(const Ym2151& chip, uint32_t channel) {
  uint32_t code = chip.registers[REG_KEY_CODE + channel] & 0x7F;
  uint32_t octave = code >> 4, note = code & 15;
  uint32_t semitone = octave * 12 + note - (note >> 2);
  return int32_t(semitone * 64 + (chip.registers[REG_KEY_FRACTION + channel] >> 2));
}

}  // namespace

uint32_t ym2151OperatorIncrement(const Ym2151& chip, uint32_t slot, int32_t vibrato) {
  slot &= 31;
  const uint32_t channel = slot & 7;
  int32_t pitch = channelPitch(chip, channel) + DT2_STEPS[chip.registers[REG_DT2_D2R + slot] >> 6] + vibrato;
  pitch = std::clamp(pitch, 0, HIGHEST_PITCH);
  uint32_t increment = ym2151Tables().octave7Increment[pitch % 768] >> (7 - pitch / 768);

  const uint32_t dt1Mul = chip.registers[REG_DT1_MUL + slot];
  const uint32_t dt1 = dt1Mul >> 4 & 7;
  const uint32_t detune = uint32_t(DT1_STEPS[dt1 & 3][ym2151KeyCode(chip, channel)]) << 12;
  if (dt1 & 4) {
    increment = increment > detune ? increment - detune : 0;
  } else {
    increment += detune;
  }
  // MUL 0 is half the frequency; the product wraps like the phase itself.
  const uint32_t mul = dt1Mul & 15;
  return mul ? increment * mul : increment >> 1;
}

void ym2151UpdatePitch(Ym2151& chip, uint32_t channel) {
  for (uint32_t slot = channel & 7; slot < YM2151_SLOTS; slot += 8) {
    chip.operators[slot].increment = ym2151OperatorIncrement(chip, slot, chip.channels[channel & 7].vibrato);
  }
}
