// The YM2151 record as the bytes of a save state: YM2151_STATE_SIZE bytes in
// a fixed little-endian layout (registers, the bus side's latches and timers,
// the LFO and noise generators, then the channels and the 32 operators).
#include <cstring>
#include <initializer_list>

#include "sound/state_bytes.h"
#include "sound/ym2151_internal.h"

namespace {

constexpr uint64_t LFO_LIMIT = uint64_t(1) << 36;
constexpr uint32_t NOISE_LIMIT = 1u << 17;
constexpr int32_t BUSY_LIMIT = (1 << 30) + int32_t(YM2151_BUSY_CLOCKS);

// What the chip can hold: the counters within their periods, the envelope
// within its phases and levels. The rest (registers, phases, feedback) may
// take any value.
bool plausible(const Ym2151& c) {
  if (c.timerFlags > 3 || c.amd > 0x7F || c.pmd > 0x7F || c.floatingPointDac > 1 || c.csmKeyOn > 1)
    return false;
  if (c.envelopeDivider > 2 || c.timerBPrescaler < 1 || c.timerBPrescaler > 16) return false;
  if (c.timerA > 1024 || c.timerB > 256 || c.busyClocks < 0 || c.busyClocks > BUSY_LIMIT) return false;
  if (c.noiseShift == 0 || c.noiseShift >= NOISE_LIMIT || c.noiseCounter < 1 || c.noiseCounter > 32)
    return false;
  if (c.lfoCounter >= LFO_LIMIT) return false;
  for (const Ym2151Operator& op : c.operators)
    if (op.attenuation > MAX_ATTENUATION || op.envelopePhase > YM2151_RELEASE ||
        op.key > (KEY_REGISTER | KEY_CSM) || op.rate > 63)
      return false;
  return true;
}

}  // namespace

uint32_t ym2151StateSize() { return YM2151_STATE_SIZE; }

void ym2151SaveState(const Ym2151& c, uint8_t* out) {
  StateWriter w{out};
  w.bytes(c.registers, sizeof c.registers);
  for (uint8_t v : {c.address, c.timerFlags, c.amd, c.pmd, c.floatingPointDac, c.envelopeDivider, c.lfoNoise,
                    c.timerBPrescaler, c.csmKeyOn, c.activeChannels})
    w.u8(v);
  w.u16(c.timerA), w.u16(c.timerB);
  w.i32(c.busyClocks);
  w.u32(c.envelopeCounter), w.u32(c.noiseShift), w.u32(c.noiseCounter);
  w.u64(c.lfoCounter);
  for (const Ym2151Channel& ch : c.channels) w.i16(ch.feedback[0]), w.i16(ch.feedback[1]), w.i16(ch.vibrato);
  for (const Ym2151Operator& op : c.operators) {
    w.u32(op.phase), w.u32(op.increment), w.u16(op.attenuation);
    w.u8(op.envelopePhase), w.u8(op.key), w.u8(op.rate);
  }
}

bool ym2151LoadState(Ym2151& chip, const uint8_t* in, uint32_t size) {
  if (!in || size != YM2151_STATE_SIZE) return false;
  Ym2151 c;
  std::memset(&c, 0, sizeof c);
  StateReader r{in};
  r.bytes(c.registers, sizeof c.registers);
  for (uint8_t* v : {&c.address, &c.timerFlags, &c.amd, &c.pmd, &c.floatingPointDac, &c.envelopeDivider,
                     &c.lfoNoise, &c.timerBPrescaler, &c.csmKeyOn, &c.activeChannels})
    *v = r.u8();
  c.timerA = r.u16(), c.timerB = r.u16();
  c.busyClocks = r.i32();
  c.envelopeCounter = r.u32(), c.noiseShift = r.u32(), c.noiseCounter = r.u32();
  c.lfoCounter = r.u64();
  for (Ym2151Channel& ch : c.channels)
    ch.feedback[0] = r.i16(), ch.feedback[1] = r.i16(), ch.vibrato = r.i16();
  for (Ym2151Operator& op : c.operators) {
    op.phase = r.u32(), op.increment = r.u32(), op.attenuation = r.u16();
    op.envelopePhase = r.u8(), op.key = r.u8(), op.rate = r.u8();
  }
  if (!plausible(c)) return false;
  chip = c;
  return true;
}
