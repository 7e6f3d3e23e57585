// Our ADPCM encoder for the OKI MSM6295 and the sample ROM builder: 16-bit PCM
// in, phrases of the chip's 4-bit ADPCM and a ROM image with its phrase table
// out. The encoder runs the chip's own decoder step (sound/okim6295.h), so a
// phrase plays back exactly as the encoder reconstructed it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Codes tried ahead of each sample: 1 is a greedy search, 2 looks one sample
// further and follows sharp attacks better.
constexpr int ADPCM_DEFAULT_SEARCH_DEPTH = 2;

// The phrase for count 16-bit samples: two samples a byte, the high nibble
// first, decoded from signal 0 and step index 0 as the chip starts every
// phrase. An odd count gets one padding sample that holds the last level.
std::vector<uint8_t> adpcmEncode(const int16_t* pcm, size_t count,
                                 int searchDepth = ADPCM_DEFAULT_SEARCH_DEPTH);
// The chip's 12-bit samples for a phrase (two a byte).
std::vector<int16_t> adpcmDecode(const uint8_t* phrase, size_t bytes);

// A sample ROM image: the phrase table, then the phrases one after the other
// from address 0x400. Phrase n (1-127) is phrases[n - 1]; phrase 0 and unused
// entries are zero. On failure the image is empty, error says why and phrase
// names the phrase at fault (0 when the fault is the size).
struct SampleRom {
  std::vector<uint8_t> image;
  std::string error;
  int phrase;
};
SampleRom buildSampleRom(const std::vector<std::vector<uint8_t>>& phrases, size_t romSize);

// 16-bit mono PCM read from a file's bytes. On failure samples is empty and
// error says why.
struct PcmSamples {
  std::vector<int16_t> samples;
  uint32_t rate;  // Hz from the WAV header; 0 for raw PCM
  std::string error;
};
// A RIFF WAVE file of 16-bit mono PCM (plain or extensible format tag).
PcmSamples readWav(const uint8_t* bytes, size_t size);
// Headerless 16-bit little-endian mono samples.
PcmSamples readRawPcm(const uint8_t* bytes, size_t size);
