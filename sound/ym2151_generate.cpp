// Sample generation: the LFO, the noise generator, the operators and their
// eight connections, the output accumulator and the YM3012 DAC format.
#include <algorithm>
#include <bit>

#include "sound/ym2151_internal.h"

namespace {

constexpr uint64_t LFO_MASK = (uint64_t(1) << 36) - 1;

// PMS depth at full PMD: 0, 5, 10, 20, 50, 100, 400, 700 cents, in tenths of
// a 1/64 semitone.
constexpr int32_t PMS_DEPTH[8] = {0, 32, 64, 128, 320, 640, 2560, 4480};

struct LfoOutput {
  uint32_t am;  // attenuation 0-255 (0.09375 dB steps) at AMS 1, scaled by AMD
  int32_t pm;   // -127 to 127, scaled by PMD
};

// The waves at position 0-255 of the period. AM (an attenuation): the saw
// falls from 255 to 0, the square holds 255 then 0, the triangle falls to 0
// at mid-period and climbs back. PM: the saw climbs from 0 to the top, jumps
// to the bottom and climbs back to 0; the square holds the top then the
// bottom; the triangle climbs to the top at a quarter, falls to the bottom at
// three quarters and climbs back. Wave 3 is noise, a new value per position.
LfoOutput lfoWave(uint32_t wave, uint32_t position, uint32_t noise) {
  switch (wave) {
    case 0:
      return {255 - position, int32_t(position < 128 ? position : position - 256)};
    case 1:
      return {position < 128 ? 255u : 0u, position < 128 ? 127 : -127};
    case 2: {
      const int32_t p = int32_t(position);
      const int32_t pm = p < 64 ? 2 * p : p < 192 ? 255 - 2 * p : 2 * p - 512;
      return {uint32_t(p < 128 ? 255 - 2 * p : 2 * p - 256), pm};
    }
    default:
      return {noise, int32_t(noise) - 128};
  }
}

void stepLfo(Ym2151& chip) {
  const uint8_t* r = chip.registers;
  uint64_t counter = chip.lfoCounter & LFO_MASK;
  if (r[REG_TEST] & 0x02) {
    counter = 0;
  } else {
    // LFRQ: 16 steps of linear frequency per octave, 0.0008 Hz to 52.9 Hz.
    const uint32_t f = r[REG_LFO_FREQUENCY];
    const uint64_t next = (counter + (uint64_t(16 + (f & 15)) << ((f >> 4) + 6))) & LFO_MASK;
    if ((next ^ counter) >> 28) chip.lfoNoise = uint8_t(chip.noiseShift);
    counter = next;
  }
  chip.lfoCounter = counter;
}

LfoOutput lfoOutput(const Ym2151& chip) {
  LfoOutput out = lfoWave(chip.registers[REG_WAVE] & 3, uint32_t(chip.lfoCounter >> 28 & 255), chip.lfoNoise);
  out.am = out.am * (chip.amd & 0x7F) / 127;
  out.pm = std::clamp(out.pm, -127, 127) * (chip.pmd & 0x7F) / 127;
  return out;
}

// The 17-bit noise register shifts every (32 - NFRQ) half samples, i.e. at
// 3,579,545 / (32 * (32 - NFRQ)) Hz.
void stepNoise(Ym2151& chip) {
  const uint32_t period = 32 - (chip.registers[REG_NOISE] & 31);
  uint32_t counter = chip.noiseCounter;
  for (int half = 0; half < 2; ++half) {
    if (counter > 1) {
      --counter;
      continue;
    }
    counter = period;
    uint32_t s = chip.noiseShift & 0x1FFFF;
    s = (s >> 1) | (((s ^ (s >> 3)) & 1) << 16);
    chip.noiseShift = s ? s : 1;
  }
  chip.noiseCounter = counter;
}

// One operator: the wave at its phase moved by `modulation` (in 1/1024 of a
// period), at `attenuation` (0.09375 dB steps, at most 1023).
inline int32_t operatorOutput(const Ym2151Tables& t, uint32_t phase, int32_t modulation,
                              uint32_t attenuation) {
  const uint32_t logSin = t.logSin[((phase >> 22) + uint32_t(modulation)) & 1023];
  const int32_t magnitude = t.linear[(logSin & 0x7FFF) + (attenuation << 2)];
  const int32_t negative = -int32_t(logSin >> 15);
  return (magnitude ^ negative) - negative;
}

struct ChannelInput {
  uint32_t phase[4];        // M1, M2, C1, C2
  uint32_t attenuation[4];  // envelope + TL + AM, at most 1023
};

// Reads the four operators' phases and levels and advances the phases.
ChannelInput channelInput(Ym2151& chip, uint32_t channel, const LfoOutput& lfo) {
  const uint8_t* r = chip.registers;
  const uint32_t sensitivity = r[REG_SENSITIVITY + channel];
  const uint32_t ams = sensitivity & 3;
  const uint32_t am = ams ? lfo.am << (ams - 1) : 0;
  const int32_t vibrato = lfo.pm * PMS_DEPTH[sensitivity >> 4 & 7] / 1270;
  if (vibrato != chip.channels[channel].vibrato) {
    chip.channels[channel].vibrato = int16_t(vibrato);
    ym2151UpdatePitch(chip, channel);
  }
  ChannelInput in;
  for (uint32_t g = 0; g < 4; ++g) {
    const uint32_t slot = channel + 8 * g;
    Ym2151Operator& op = chip.operators[slot];
    const uint32_t level = (op.attenuation & MAX_ATTENUATION) + (uint32_t(r[REG_TL + slot] & 0x7F) << 3) +
                           (r[REG_AMS_D1R + slot] & 0x80 ? am : 0);
    in.phase[g] = op.phase;
    in.attenuation[g] = std::min<uint32_t>(level, MAX_ATTENUATION);
    op.phase += op.increment;
  }
  return in;
}

// A modulator's output moves the modulated operator by output / 2 steps of
// 1/1024 period: +-4 periods at full level.
inline int32_t modulation(int32_t sum) { return sum >> 1; }

// The eight connections (M1 always has self-feedback):
//   0: M1-C1-M2-C2            4: M1-C1 + M2-C2
//   1: (M1 + C1)-M2-C2        5: M1 into each of C1, M2, C2, summed
//   2: (M1 + (C1-M2))-C2      6: M1-C1 + M2 + C2
//   3: ((M1-C1) + M2)-C2      7: M1 + C1 + M2 + C2
int32_t channelOutput(Ym2151& chip, const Ym2151Tables& t, uint32_t channel, const LfoOutput& lfo) {
  const ChannelInput in = channelInput(chip, channel, lfo);
  const uint32_t connect = chip.registers[REG_CONNECT + channel];
  Ym2151Channel& ch = chip.channels[channel];
  const uint32_t fb = connect >> 3 & 7;
  const int32_t feedback = fb ? (int32_t(ch.feedback[0]) + ch.feedback[1]) >> (10 - fb) : 0;
  const int32_t m1 = operatorOutput(t, in.phase[0], feedback, in.attenuation[0]);
  ch.feedback[1] = ch.feedback[0];
  ch.feedback[0] = int16_t(m1);

  auto op = [&](uint32_t g, int32_t input) {
    return operatorOutput(t, in.phase[g], modulation(input), in.attenuation[g]);
  };
  auto carrier2 = [&](int32_t input) {
    if (channel == 7 && (chip.registers[REG_NOISE] & 0x80)) {
      const int32_t level = t.linear[in.attenuation[3] << 2];
      return chip.noiseShift & 1 ? level : -level;
    }
    return op(3, input);
  };
  switch (connect & 7) {
    case 0:
      return carrier2(op(1, op(2, m1)));
    case 1:
      return carrier2(op(1, m1 + op(2, 0)));
    case 2:
      return carrier2(m1 + op(1, op(2, 0)));
    case 3:
      return carrier2(op(2, m1) + op(1, 0));
    case 4:
      return op(2, m1) + carrier2(op(1, 0));
    case 5:
      return op(2, m1) + op(1, m1) + carrier2(m1);
    case 6:
      return op(2, m1) + op(1, 0) + carrier2(0);
    default:
      return m1 + op(2, 0) + op(1, 0) + carrier2(0);
  }
}

// The YM3012 takes a 10-bit mantissa and a 3-bit exponent: above +-512 the
// low bits are lost, one more per doubling.
inline int16_t dacOutput(int32_t sum, bool floatingPoint) {
  int32_t v = std::clamp(sum, -32768, 32767);
  if (floatingPoint) {
    const int32_t bits = 32 - std::countl_zero(uint32_t(v ^ (v >> 31)));
    const int32_t shift = bits > 9 ? bits - 9 : 0;
    v = (v >> shift) * (1 << shift);
  }
  return int16_t(v);
}

void endCsmKeyOn(Ym2151& chip) {
  chip.csmKeyOn = 0;
  for (uint32_t slot = 0; slot < YM2151_SLOTS; ++slot) ym2151SetKey(chip, slot, KEY_CSM, false);
}

}  // namespace

void ym2151Generate(Ym2151& chip, int16_t* stereo, uint32_t samples) {
  const Ym2151Tables& t = ym2151Tables();
  for (uint32_t i = 0; i < samples; ++i) {
    if (chip.csmKeyOn) endCsmKeyOn(chip);
    ym2151StepTimers(chip);
    stepLfo(chip);
    if (chip.envelopeDivider == 0) {
      chip.envelopeDivider = 2;
      ym2151StepEnvelopes(chip);
    } else {
      --chip.envelopeDivider;
    }
    stepNoise(chip);
    int32_t left = 0, right = 0;
    const LfoOutput lfo = chip.activeChannels ? lfoOutput(chip) : LfoOutput{};
    for (uint32_t channel = 0; channel < 8; ++channel) {
      if (!(chip.activeChannels >> channel & 1)) continue;
      const int32_t out = channelOutput(chip, t, channel, lfo);
      const uint8_t rl = chip.registers[REG_CONNECT + channel];
      if (rl & 0x40) left += out;
      if (rl & 0x80) right += out;
    }
    stereo[2 * i] = dacOutput(left, chip.floatingPointDac);
    stereo[2 * i + 1] = dacOutput(right, chip.floatingPointDac);
  }
  const int64_t busy = int64_t(chip.busyClocks) - int64_t(samples) * YM2151_CLOCKS_PER_SAMPLE;
  chip.busyClocks = int32_t(std::max<int64_t>(busy, 0));
}
