// The YM2151's bus side: reset, the address and data ports, the status byte,
// the IRQ output and the two timers.
#include <algorithm>
#include <cstring>

#include "sound/ym2151_internal.h"

namespace {

// Register 0x08: bits 2-0 the channel, bits 3-6 key M1, C1, M2, C2.
void writeKeyOn(Ym2151& chip, uint8_t value) {
  const uint32_t channel = value & 7;
  // The register's key bits run M1, C1, M2, C2 while slots run M1, M2, C1, C2, hence 16 before 8.
  // Value 0x12 keys slot 18 (C1 of channel 2) and releases that channel's other three from the
  // register's key.
  constexpr uint32_t SLOT_OF_BIT[4] = {0, 16, 8, 24};
  for (uint32_t bit = 0; bit < 4; ++bit) {
    ym2151SetKey(chip, channel + SLOT_OF_BIT[bit], KEY_REGISTER, value & (0x08 << bit));
  }
}

// Register 0x14: a load bit going from 0 to 1 starts its timer from the full
// period; 1 again leaves it running; 0 stops it. F-RESET bits clear flags.
void writeTimerControl(Ym2151& chip, uint8_t before, uint8_t value) {
  if (value & TIMER_RESET_A) chip.timerFlags &= ~YM2151_STATUS_TIMER_A;
  if (value & TIMER_RESET_B) chip.timerFlags &= ~YM2151_STATUS_TIMER_B;
  // Only a rising load bit reloads the count, so rewriting the register to clear a flag doesn't
  // disturb a running timer.
  const uint8_t started = value & ~before;
  if (started & TIMER_LOAD_A) chip.timerA = uint16_t(ym2151TimerAPeriod(chip));
  if (started & TIMER_LOAD_B) chip.timerB = uint16_t(ym2151TimerBPeriod(chip));
}

void overflowTimerA(Ym2151& chip, uint8_t control) {
  chip.timerA = uint16_t(ym2151TimerAPeriod(chip));
  if (control & TIMER_IRQ_A) chip.timerFlags |= YM2151_STATUS_TIMER_A;
  // CSM keys all 32 slots on each overflow, whether or not the timer's IRQ is enabled.
  if (control & TIMER_CSM) {
    for (uint32_t slot = 0; slot < YM2151_SLOTS; ++slot) ym2151SetKey(chip, slot, KEY_CSM, true);
    chip.csmKeyOn = 1;
  }
}

}  // namespace

void ym2151Reset(Ym2151& chip) {
  std::memset(&chip, 0, sizeof chip);
  // Zeroed attenuation would mean full level, so the operators are silenced after the clear. The
  // cached rates below depend on the envelope phase set here.
  for (Ym2151Operator& op : chip.operators) {
    op.attenuation = MAX_ATTENUATION;
    op.envelopePhase = YM2151_RELEASE;
  }
  for (uint32_t channel = 0; channel < 8; ++channel) ym2151UpdatePitch(chip, channel);
  for (uint32_t slot = 0; slot < YM2151_SLOTS; ++slot) ym2151UpdateRate(chip, slot);
  chip.floatingPointDac = 1;
  chip.timerBPrescaler = 16;
  chip.envelopeDivider = 2;
  chip.noiseShift = 1;
  chip.noiseCounter = 32;
}

void ym2151WriteAddress(Ym2151& chip, uint8_t address) { chip.address = address; }

void ym2151WriteData(Ym2151& chip, uint8_t value, uint32_t clocksAhead) {
  const uint32_t reg = chip.address;
  // Read before the store, as the timer control needs the old load bits to find a rising edge.
  const uint8_t before = chip.registers[reg];
  chip.registers[reg] = value;
  // The cap keeps the sum within int32_t. A write 20 clocks ahead gives 84: a read at 83 is still
  // busy, one at 84 is not.
  chip.busyClocks = int32_t(std::min<uint32_t>(clocksAhead, 1u << 30) + YM2151_BUSY_CLOCKS);
  if (reg == REG_TEST && (value & 0x02)) chip.lfoCounter = 0;
  if (reg == REG_KEY_ON) writeKeyOn(chip, value);
  if (reg == REG_TIMER_CONTROL) writeTimerControl(chip, before, value);
  // Bit 7 picks the depth: 0x85 sets pmd to 5, 0x05 sets amd to 5.
  if (reg == REG_LFO_DEPTH) (value & 0x80 ? chip.pmd : chip.amd) = value & 0x7F;
  // Pitch: KC, KF (0x28-0x37), DT1/MUL (0x40-0x5F), DT2 (0xC0-0xDF).
  if ((reg >= REG_KEY_CODE && reg < REG_SENSITIVITY) || (reg >= REG_DT1_MUL && reg < REG_TL) ||
      (reg >= REG_DT2_D2R && reg < REG_D1L_RR)) {
    // Slots of one channel lie 8 apart, so the low three bits name the channel in each of these
    // ranges.
    ym2151UpdatePitch(chip, reg & 7);
  }
  // Envelope rates: KC (key scaling), KS/AR, D1R, D2R, RR.
  if (reg >= REG_KEY_CODE && reg < REG_KEY_FRACTION) {
    // The key code feeds the key scaling of all four operators of the channel.
    for (uint32_t slot = reg & 7; slot < YM2151_SLOTS; slot += 8) ym2151UpdateRate(chip, slot);
  }
  if (reg >= REG_KS_AR) ym2151UpdateRate(chip, reg & 31);
}

uint8_t ym2151ReadStatus(const Ym2151& chip, uint32_t clocksAhead) {
  // Compared as signed 64-bit, so a negative busyClocks reads as not busy instead of as a huge
  // unsigned count.
  const bool busy = int64_t(clocksAhead) < int64_t(chip.busyClocks);
  return uint8_t((busy ? YM2151_STATUS_BUSY : 0) | (chip.timerFlags & 3));
}

bool ym2151Irq(const Ym2151& chip) { return (chip.timerFlags & 3) != 0; }

void ym2151StepTimers(Ym2151& chip) {
  const uint8_t control = chip.registers[REG_TIMER_CONTROL];
  if (control & TIMER_LOAD_A) {
    // Testing for 1 or less also catches a count of 0, which would wrap if decremented.
    if (chip.timerA <= 1) {
      overflowTimerA(chip, control);
    } else {
      --chip.timerA;
    }
  }
  // The prescaler runs even while timer B is stopped, so the first count after a load can last
  // fewer than 16 samples.
  if (chip.timerBPrescaler > 1) {
    --chip.timerBPrescaler;
    return;
  }
  chip.timerBPrescaler = 16;
  if (!(control & TIMER_LOAD_B)) return;
  if (chip.timerB <= 1) {
    chip.timerB = uint16_t(ym2151TimerBPeriod(chip));
    if (control & TIMER_IRQ_B) chip.timerFlags |= YM2151_STATUS_TIMER_B;
  } else {
    --chip.timerB;
  }
}

uint32_t ym2151SamplesUntilTimer(const Ym2151& chip) {
  const uint8_t control = chip.registers[REG_TIMER_CONTROL];
  uint32_t samples = UINT32_MAX;
  if (control & TIMER_LOAD_A) samples = std::max<uint32_t>(chip.timerA, 1);
  if (control & TIMER_LOAD_B) {
    // The current count ends when the prescaler does, and each remaining one takes 16 samples:
    // timerB 3 with prescaler 5 overflows after 2 * 16 + 5 = 37.
    const uint32_t counts = std::max<uint32_t>(chip.timerB, 1) - 1;
    samples = std::min(samples, counts * 16 + std::max<uint32_t>(chip.timerBPrescaler, 1));
  }
  return samples;
}
