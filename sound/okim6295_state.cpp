// The OKI MSM6295 record as the bytes of a save state: OKI_STATE_SIZE bytes
// in a fixed little-endian layout (the four voices with their decoders, then
// the clock, pin 7 and the half-written play command).
#include <cstring>

#include "sound/okim6295.h"
#include "sound/state_bytes.h"

namespace {

bool plausible(const Okim6295& c) {
  if (c.clockHz == 0 || c.pin7 > 1 || c.phraseLatched > 1 || c.phrase >= OKI_PHRASES) return false;
  for (const OkiVoice& v : c.voices) {
    if (v.playing > 1 || v.attenuation > 15 || v.lowNibble > 1) return false;
    // A phrase's addresses are 18 bits and it plays from its start to its end.
    if (v.end >= OKI_ADDRESS_SPACE || v.address > v.end) return false;
    if (v.adpcm.signal < OKI_SAMPLE_MIN || v.adpcm.signal > OKI_SAMPLE_MAX ||
        v.adpcm.stepIndex >= OKI_STEP_COUNT)
      return false;
  }
  return true;
}

}  // namespace

uint32_t okiStateSize() { return OKI_STATE_SIZE; }

void okiSaveState(const Okim6295& c, uint8_t* out) {
  StateWriter w{out};
  for (const OkiVoice& v : c.voices) {
    w.u8(v.playing), w.u8(v.attenuation), w.u8(v.lowNibble);
    w.u32(v.address), w.u32(v.end);
    w.i16(v.adpcm.signal), w.u8(v.adpcm.stepIndex);
  }
  w.u32(c.clockHz);
  w.u8(c.pin7), w.u8(c.phraseLatched), w.u8(c.phrase);
}

bool okiLoadState(Okim6295& chip, const uint8_t* in, uint32_t size) {
  if (!in || size != OKI_STATE_SIZE) return false;
  Okim6295 c{};
  StateReader r{in};
  for (OkiVoice& v : c.voices) {
    v.playing = r.u8(), v.attenuation = r.u8(), v.lowNibble = r.u8();
    v.address = r.u32(), v.end = r.u32();
    v.adpcm.signal = r.i16(), v.adpcm.stepIndex = r.u8();
  }
  c.clockHz = r.u32();
  c.pin7 = r.u8(), c.phraseLatched = r.u8(), c.phrase = r.u8();
  if (!plausible(c)) return false;
  chip = c;
  return true;
}
