// RIFF WAVE and raw sample files: 16-bit mono PCM only, every chunk checked
// against the bytes that are really there.
#include <cstring>

#include "tools/oki_adpcm/oki_adpcm.h"

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// The rest of the extensible format's sub-format GUID after its leading
// format tag (KSDATAFORMAT_SUBTYPE_PCM).
constexpr uint8_t PCM_SUBFORMAT_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

PcmSamples failure(std::string error) { return PcmSamples{{}, 0, std::move(error)}; }

// Rounds an odd size down, but both callers refuse odd sizes first. The cast to int16_t restores
// the sign, so bytes FF FF become -1.
std::vector<int16_t> samplesOf(const uint8_t* bytes, size_t size) {
  std::vector<int16_t> samples(size / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(le16(bytes + 2 * i));
  return samples;
}

// The fmt chunk: empty when it describes 16-bit mono PCM, else why not.
std::string formatProblem(const uint8_t* fmt, uint32_t size) {
  if (size < 16) return "its fmt chunk is too short";
  uint16_t tag = le16(fmt);
  if (tag == FORMAT_EXTENSIBLE) {
    // The extensible format keeps the real tag in the first two bytes of the 16-byte sub-format
    // GUID at offset 24, hence the minimum of 40. A GUID with another tail sets tag to 0, which
    // the PCM test below refuses.
    if (size < 40) return "its extensible fmt chunk is too short";
    tag = le16(fmt + 24);
    if (std::memcmp(fmt + 26, PCM_SUBFORMAT_TAIL, sizeof PCM_SUBFORMAT_TAIL) != 0) tag = 0;
  }
  if (tag != FORMAT_PCM) return "its samples are not PCM (format " + std::to_string(tag) + ")";
  uint16_t channels = le16(fmt + 2), bits = le16(fmt + 14);
  if (channels != 1) return "it has " + std::to_string(channels) + " channels; mono is needed";
  if (bits != 16) return "it has " + std::to_string(bits) + "-bit samples; 16-bit is needed";
  if (le16(fmt + 12) != 2) return "its block alignment is not 2 bytes";
  return {};
}

}  // namespace

PcmSamples readWav(const uint8_t* bytes, size_t size) {
  // The RIFF length at offset 4 is not consulted; the walk below is bounded by size alone.
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return failure("not a WAV file");
  uint32_t rate = 0;
  bool haveFormat = false;
  // at stays at or below size, so size - at does not wrap. Fewer than 8 leftover bytes cannot hold
  // a chunk header and end the walk.
  for (size_t at = 12; size - at >= 8;) {
    const uint8_t* chunk = bytes + at;
    uint32_t length = le32(chunk + 4);
    size_t available = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length > available) return failure("its fmt chunk is cut short");
      std::string problem = formatProblem(chunk + 8, length);
      if (!problem.empty()) return failure(problem);
      // The rate is at offset 4 of the fmt body, which itself follows the 8-byte chunk header.
      rate = le32(chunk + 12);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return failure("its data chunk comes before its fmt chunk");
      if (length > available) return failure("its data chunk is cut short");
      if (length & 1) return failure("its data chunk holds half a sample");
      return PcmSamples{samplesOf(chunk + 8, length), rate, {}};
    }
    // Chunks are padded to an even length.
    if (length >= available) break;
    at += 8 + size_t(length) + (length & 1);
  }
  return failure(haveFormat ? "it has no data chunk" : "it has no fmt chunk");
}

PcmSamples readRawPcm(const uint8_t* bytes, size_t size) {
  if (size & 1) return failure("its length is not a whole number of 16-bit samples");
  return PcmSamples{samplesOf(bytes, size), 0, {}};
}
