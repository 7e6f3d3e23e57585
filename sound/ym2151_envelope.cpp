// The envelope generator: key on/off, and the attack, decay 1, decay 2 and
// release phases stepped every third sample.
//
// A phase's rate R (AR, D1R, D2R 0-31; RR 0-15 counts as 2 RR + 1) becomes
// 2R plus the key scaling (key code >> (3 - KS)), at most 63; R = 0 holds.
// Rate 4k + j changes the attenuation on every 2^(11-k)th step (every step
// from k = 11 on) by an amount whose average over eight changes is
// (4 + j) / 8 * 2^(k - 11) for k >= 11 (0 to 1 otherwise), so each four rates
// double the speed; rates 60-63 all change by 8. Decay adds the amount; attack
// takes (attenuation + 1) * amount / 16 off, rounded up, an exponential
// approach to full level. Attack rates 62 and 63 reach full level at once.
#include <algorithm>

#include "sound/ym2151_internal.h"

namespace {

// Which of eight successive updates change the level by one (rates below 48)
// and which change it by two instead of one (rates 48-59), by rate & 3.
constexpr uint8_t SLOW_STEPS[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t FAST_EXTRA[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}};

uint32_t envelopeAmount(uint32_t rate, uint32_t update) {
  if (rate < 48) return SLOW_STEPS[rate & 3][update];
  if (rate >= 60) return 8;
  return uint32_t(1 + FAST_EXTRA[rate & 3][update]) << ((rate >> 2) - 12);
}

uint32_t envelopeRate(const Ym2151& chip, uint32_t slot, uint32_t phase) {
  const uint8_t* r = chip.registers;
  uint32_t rate;
  switch (phase) {
    case YM2151_ATTACK:
      rate = r[REG_KS_AR + slot] & 31;
      break;
    case YM2151_DECAY1:
      rate = r[REG_AMS_D1R + slot] & 31;
      break;
    case YM2151_DECAY2:
      rate = r[REG_DT2_D2R + slot] & 31;
      break;
    default:
      rate = (r[REG_D1L_RR + slot] & 15) * 2 + 1;
      break;
  }
  if (rate == 0) return 0;
  const uint32_t scaling = ym2151KeyCode(chip, slot & 7) >> (3 - (r[REG_KS_AR + slot] >> 6));
  return std::min<uint32_t>(63, rate * 2 + scaling);
}

// D1L in 3 dB steps; 15 is 93 dB.
uint32_t sustainLevel(const Ym2151& chip, uint32_t slot) {
  const uint32_t d1l = chip.registers[REG_D1L_RR + slot] >> 4;
  return (d1l == 15 ? 31 : d1l) << 5;
}

void enterPhase(Ym2151& chip, uint32_t slot, uint32_t phase) {
  chip.operators[slot].envelopePhase = uint8_t(phase);
  chip.operators[slot].rate = uint8_t(envelopeRate(chip, slot, phase));
}

void stepOperator(Ym2151& chip, uint32_t slot, uint32_t counter) {
  Ym2151Operator& op = chip.operators[slot];
  uint32_t phase = op.envelopePhase & 3;
  uint32_t level = op.attenuation & MAX_ATTENUATION;
  if (phase == YM2151_ATTACK && level == 0) enterPhase(chip, slot, phase = YM2151_DECAY1);
  if (phase == YM2151_DECAY1 && level >= sustainLevel(chip, slot))
    enterPhase(chip, slot, phase = YM2151_DECAY2);
  const uint32_t rate = op.rate & 63;
  if (rate == 0) return;
  const uint32_t shift = rate < 44 ? 11 - (rate >> 2) : 0;
  if (counter & ((1u << shift) - 1)) return;
  const uint32_t amount = envelopeAmount(rate, (counter >> shift) & 7);
  if (phase == YM2151_ATTACK) {
    // ~level is -(level + 1); the arithmetic shift rounds the step up.
    level = rate >= 62 ? 0 : uint32_t(int32_t(level) + ((int32_t(~level) * int32_t(amount)) >> 4));
  } else {
    level = std::min<uint32_t>(MAX_ATTENUATION, level + amount);
  }
  op.attenuation = uint16_t(level);
}

bool operatorSilent(const Ym2151Operator& op) {
  return op.attenuation >= MAX_ATTENUATION && (op.envelopePhase & 3) != YM2151_ATTACK;
}

}  // namespace

void ym2151StepEnvelopes(Ym2151& chip) {
  const uint32_t counter = ++chip.envelopeCounter;
  // Every operator silent and none in its attack: nothing changes until a key-on.
  if (chip.activeChannels == 0) return;
  uint32_t active = 0;
  for (uint32_t slot = 0; slot < YM2151_SLOTS; ++slot) {
    // A silent operator outside its attack stays as it is.
    if (operatorSilent(chip.operators[slot])) continue;
    stepOperator(chip, slot, counter);
    if (!operatorSilent(chip.operators[slot])) active |= 1u << (slot & 7);
  }
  chip.activeChannels = uint8_t(active);
}

void ym2151SetKey(Ym2151& chip, uint32_t slot, uint8_t source, bool on) {
  Ym2151Operator& op = chip.operators[slot & 31];
  const uint8_t before = op.key & (KEY_REGISTER | KEY_CSM);
  op.key = on ? before | source : before & ~source;
  if (!before && op.key) {
    chip.activeChannels |= uint8_t(1u << (slot & 7));
    op.phase = 0;
    enterPhase(chip, slot & 31, YM2151_ATTACK);
    if (op.rate >= 62) op.attenuation = 0;
  } else if (before && !op.key) {
    enterPhase(chip, slot & 31, YM2151_RELEASE);
  }
}

void ym2151UpdateRate(Ym2151& chip, uint32_t slot) {
  slot &= 31;
  chip.operators[slot].rate = uint8_t(envelopeRate(chip, slot, chip.operators[slot].envelopePhase & 3));
}
