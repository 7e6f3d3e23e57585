// Test signals, WAV files and playback through the chip for the tests of our
// ADPCM encoder, the sample ROM builder and oki-encode.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/okim6295.h"

namespace adpcm_fixtures {

constexpr double CHIP_RATE = 1e6 / 132;

inline std::vector<int16_t> sine(double hz, double amplitude, int count, double rate = CHIP_RATE) {
  std::vector<int16_t> samples;
  for (int i = 0; i < count; ++i)
    samples.push_back(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate))));
  return samples;
}

// A hit: noise through two one-pole low-passes (about 500 Hz), rising over
// 8 samples (1 ms), then fading with the time constant decay (samples), its
// peak at amplitude. Every phrase starts from the decoder's smallest step, so
// a burst at full level from its first sample would mostly measure the
// decoder's attack. The generator is our own so that every compiler draws the
// same noise.
inline std::vector<int16_t> noiseBurst(uint32_t seed, int count, double decay, double amplitude = 30000) {
  constexpr int ATTACK = 8;
  std::vector<double> shaped;
  double low1 = 0, low2 = 0;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double white = (seed >> 8) / double(1 << 23) - 1;
    low1 = 0.5 * white + 0.5 * low1;
    low2 = 0.5 * low1 + 0.5 * low2;
    shaped.push_back(low2 * std::exp(-i / decay) * std::min(1.0, (i + 1.0) / (ATTACK + 1)));
  }
  double peak = 0;
  for (double s : shaped) peak = std::max(peak, std::fabs(s));
  std::vector<int16_t> samples;
  for (double s : shaped) samples.push_back(int16_t(std::lround(s / peak * amplitude)));
  return samples;
}

// Signal-to-noise ratio in dB of a 16-bit signal against the chip's playback
// of it (four times the 12-bit samples for one voice at 0 dB).
inline double snrDb(const std::vector<int16_t>& pcm, const std::vector<int16_t>& played) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double error = pcm[i] - (i < played.size() ? played[i] * 4.0 : 0.0);
    signal += double(pcm[i]) * pcm[i];
    noise += error * error;
  }
  return 10 * std::log10(signal / noise);
}

// Plays phrase n of a ROM image on voice 0 at 0 dB to its end.
inline std::vector<int16_t> playPhrase(const std::vector<uint8_t>& image, int phrase) {
  Okim6295 chip;
  okiReset(chip);
  OkiRom rom{image.data(), image.size()};
  okiWrite(chip, uint8_t(0x80 | phrase), rom);
  okiWrite(chip, 0x10, rom);
  std::vector<int16_t> played;
  while (okiStatus(chip) & 1) {
    int16_t sample;
    okiGenerate(chip, rom, &sample, 1);
    played.push_back(sample);
  }
  return played;
}

// RIFF WAVE files built chunk by chunk, so that broken ones are as easy to
// make as good ones.
struct Chunk {
  std::string id;
  std::string body;
};

inline std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }
inline std::string le32(uint32_t v) { return le16(v) + le16(v >> 16); }

inline std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = uint16_t(channels * bits / 8);
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// The extensible format with the sub-format GUID of the given format tag.
inline std::string extensibleBody(uint16_t subTag, uint32_t rate) {
  const char tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  return fmtBody(0xFFFE, 1, rate, 16) + le16(22) + le16(16) + le32(4) + le16(subTag) + std::string(tail, 14);
}

inline std::string pcmBody(const std::vector<int16_t>& samples) {
  std::string body;
  for (int16_t s : samples) body += le16(uint16_t(s));
  return body;
}

inline std::string riff(const std::vector<Chunk>& chunks) {
  std::string body = "WAVE";
  for (const Chunk& chunk : chunks) {
    body += chunk.id + le32(uint32_t(chunk.body.size())) + chunk.body;
    if (chunk.body.size() & 1) body += '\0';
  }
  return "RIFF" + le32(uint32_t(body.size())) + body;
}

inline std::string monoWav(const std::vector<int16_t>& samples, uint32_t rate = 7576) {
  return riff({{"fmt ", fmtBody(1, 1, rate, 16)}, {"data", pcmBody(samples)}});
}

}  // namespace adpcm_fixtures
