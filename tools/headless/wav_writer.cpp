/*
 * Records sound by writing a header with zero sizes, appending samples, then seeking back to put
 * in the real sizes and renaming the part file. The three public calls share one WavWriter and go
 * in the order open, append, close. The first failure stays in it: later appends return false and
 * the close removes the part.
 */
#include "tools/headless/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Storing byte by byte puts the low byte first whatever the host's byte order.
void put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

// The 44-byte header of a PCM file with dataBytes of samples.
void header(uint8_t (&out)[44], uint32_t rate, uint32_t dataBytes) {
  std::memcpy(out, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  put32(out + 4, 36 + dataBytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(out + 16, 16);
  put16(out + 20, 1);  // PCM
  put16(out + 22, 1);  // mono
  put32(out + 24, rate);
  put32(out + 28, rate * 2);
  put16(out + 32, 2);   // bytes a frame
  put16(out + 34, 16);  // bits a sample
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, dataBytes);
}

bool fail(WavWriter& wav, const std::string& what) {
  // Only the first failure's text is kept. Callers clear errno beforehand so that no stale reason
  // is added.
  if (!wav.failed) wav.error = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
  wav.failed = true;
  return false;
}

}  // namespace

bool wavOpen(WavWriter& wav, const std::string& path, uint32_t rate) {
  wav = WavWriter{};
  wav.path = path;
  wav.partPath = path + ".part";
  wav.rate = rate;
  errno = 0;
  wav.file = std::fopen(wav.partPath.c_str(), "wb");
  if (!wav.file) return fail(wav, "cannot create " + wav.partPath);
  uint8_t bytes[44];
  header(bytes, rate, 0);
  if (std::fwrite(bytes, 1, sizeof bytes, wav.file) != sizeof bytes)
    return fail(wav, "cannot write " + wav.partPath);
  return true;
}

bool wavAppend(WavWriter& wav, const int16_t* samples, uint32_t count) {
  if (wav.failed || !wav.file) return false;
  // Keeps 36 + dataBytes within the header's 32 bits.
  if (wav.samples + count > WAV_MAX_SAMPLES) {
    errno = 0;
    return fail(wav, "the run's sound is longer than a WAV file can hold");
  }
  uint8_t bytes[8192];
  for (uint32_t done = 0; done < count;) {
    // At most 4096 samples a pass: 10000 go out as 4096, 4096 and 1808.
    uint32_t n = std::min<uint32_t>(count - done, sizeof bytes / 2);
    for (uint32_t i = 0; i < n; ++i) put16(bytes + 2 * i, uint16_t(samples[done + i]));
    errno = 0;
    if (std::fwrite(bytes, 2, n, wav.file) != n) return fail(wav, "cannot write " + wav.partPath);
    done += n;
  }
  wav.samples += count;
  return true;
}

bool wavClose(WavWriter& wav) {
  if (wav.file) {
    uint8_t bytes[44];
    header(bytes, wav.rate, uint32_t(wav.samples * 2));
    errno = 0;
    if (!wav.failed && (std::fseek(wav.file, 0, SEEK_SET) != 0 || std::fwrite(bytes, 1, 44, wav.file) != 44))
      fail(wav, "cannot write " + wav.partPath);
    errno = 0;
    // Closing flushes buffered samples, so it can fail too, and it must precede the rename.
    if (std::fclose(wav.file) != 0) fail(wav, "cannot write " + wav.partPath);
    wav.file = nullptr;
  }
  errno = 0;
  if (!wav.failed && std::rename(wav.partPath.c_str(), wav.path.c_str()) != 0)
    fail(wav, "cannot rename " + wav.partPath + " to " + wav.path);
  if (wav.failed) std::remove(wav.partPath.c_str());
  return !wav.failed;
}
