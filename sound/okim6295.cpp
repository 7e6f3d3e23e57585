// The OKI MSM6295: command decoding, the phrase table and the four ADPCM voices.
#include "sound/okim6295.h"

#include <algorithm>

namespace {

// Step sizes of the decoder: about 1.1 times the previous one, 16 to 1552.
constexpr int16_t STEP_SIZES[OKI_STEP_COUNT] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

// How the step index moves after a code, by its magnitude bits: small codes
// shrink the step, large ones grow it.
constexpr int8_t INDEX_ADJUST[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The data sheet's attenuation for levels 0-8: 0, -3.2, -6.0, -9.2, -12.0,
// -14.5, -18.0, -20.5 and -24.0 dB, as gains in 1/256 (256 x 10^(dB / 20),
// rounded): not plain 3 dB steps.
constexpr int16_t GAINS[OKI_ATTENUATION_LEVELS] = {256, 177, 128, 89, 64, 48, 32, 24, 16};

// Output samples mixed per pass over the voices.
constexpr size_t MIX_CHUNK = 256;

uint32_t address18(const uint8_t* bytes) {
  return uint32_t(bytes[0] & 3) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
}

void startVoice(OkiVoice& voice, uint32_t start, uint32_t end, unsigned attenuation) {
  voice.playing = 1;
  voice.attenuation = uint8_t(attenuation);
  voice.lowNibble = 0;
  voice.address = start;
  voice.end = end;
  voice.adpcm = OkiAdpcm{0, 0};
}

// The second byte of a play command: voices in bits 4-7, attenuation in 0-3.
void play(Okim6295& chip, uint8_t value, OkiRom rom) {
  size_t entry = size_t(chip.phrase & (OKI_PHRASES - 1)) * 8;
  if (entry + 6 > rom.size) return;
  uint32_t start = address18(rom.bytes + entry);
  uint32_t end = address18(rom.bytes + entry + 3);
  if (end < start) return;
  for (int v = 0; v < OKI_VOICES; ++v) {
    OkiVoice& voice = chip.voices[v];
    if ((value >> (4 + v) & 1) && !voice.playing) startVoice(voice, start, end, value & 15);
  }
}

void stop(Okim6295& chip, uint8_t value) {
  for (int v = 0; v < OKI_VOICES; ++v)
    if (value >> (3 + v) & 1) chip.voices[v].playing = 0;
}

// Plays up to count samples of one voice, adding them to mix; stops the voice
// after its last byte.
void mixVoice(OkiVoice& voice, OkiRom rom, int32_t* mix, size_t count) {
  int gain = okiAttenuationGain(voice.attenuation);
  for (size_t i = 0; i < count; ++i) {
    if (voice.address < rom.size) {
      uint8_t byte = rom.bytes[voice.address];
      int sample = okiAdpcmDecode(voice.adpcm, voice.lowNibble ? byte & 15 : byte >> 4);
      mix[i] += sample * gain;
    }
    voice.lowNibble = !voice.lowNibble;
    if (voice.lowNibble) continue;
    if (voice.address >= voice.end) {
      voice.playing = 0;
      return;
    }
    ++voice.address;
  }
}

}  // namespace

void okiReset(Okim6295& chip, uint32_t clockHz) {
  chip = Okim6295{};
  chip.clockHz = clockHz;
  chip.pin7 = 1;
}

void okiWrite(Okim6295& chip, uint8_t value, OkiRom rom) {
  if (chip.phraseLatched) {
    chip.phraseLatched = 0;
    play(chip, value, rom);
  } else if (value & 0x80) {
    chip.phraseLatched = 1;
    chip.phrase = value & 0x7F;
  } else {
    stop(chip, value);
  }
}

uint8_t okiStatus(const Okim6295& chip) {
  uint8_t status = 0xF0;
  for (int v = 0; v < OKI_VOICES; ++v)
    if (chip.voices[v].playing) status |= uint8_t(1 << v);
  return status;
}

void okiSetPin7(Okim6295& chip, bool high) { chip.pin7 = high ? 1 : 0; }

uint32_t okiClocksPerSample(const Okim6295& chip) {
  return chip.pin7 ? OKI_DIVIDER_PIN7_HIGH : OKI_DIVIDER_PIN7_LOW;
}

double okiOutputRate(const Okim6295& chip) { return double(chip.clockHz) / okiClocksPerSample(chip); }

void okiGenerate(Okim6295& chip, OkiRom rom, int16_t* out, size_t count) {
  int32_t mix[MIX_CHUNK];
  for (size_t done = 0; done < count;) {
    size_t chunk = std::min(count - done, MIX_CHUNK);
    std::fill_n(mix, chunk, 0);
    for (OkiVoice& voice : chip.voices)
      if (voice.playing) mixVoice(voice, rom, mix, chunk);
    // Gains are in 1/256 and the output is four times the 12-bit sample.
    for (size_t i = 0; i < chunk; ++i) out[done + i] = int16_t(std::clamp(mix[i] >> 6, -32768, 32767));
    done += chunk;
  }
}

int okiAdpcmDecode(OkiAdpcm& decoder, unsigned nibble) {
  int step = STEP_SIZES[std::min<unsigned>(decoder.stepIndex, OKI_STEP_COUNT - 1)];
  int difference = step >> 3;
  if (nibble & 4) difference += step;
  if (nibble & 2) difference += step >> 1;
  if (nibble & 1) difference += step >> 2;
  int signal = decoder.signal + ((nibble & 8) ? -difference : difference);
  decoder.signal = int16_t(std::clamp(signal, OKI_SAMPLE_MIN, OKI_SAMPLE_MAX));
  int index = decoder.stepIndex + INDEX_ADJUST[nibble & 7];
  decoder.stepIndex = uint8_t(std::clamp(index, 0, OKI_STEP_COUNT - 1));
  return decoder.signal;
}

int okiAttenuationGain(unsigned level) {
  return GAINS[std::min<unsigned>(level, OKI_ATTENUATION_LEVELS - 1)];
}
