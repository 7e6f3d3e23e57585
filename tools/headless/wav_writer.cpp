/*
 * Streams mono samples into a WAV file whose length is known only at the end. wavOpen writes a
 * header with zero sizes, wavAppend adds samples behind it and counts them, and wavClose goes back
 * to offset 0 to write the header for the final count before committing. They share the WavWriter,
 * whose failed flag, once set, stops further appends and turns the close into an abandon.
 */
#include "tools/headless/wav_writer.h"

#include <algorithm>
#include <cstring>

namespace {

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

// Keeps only the first reason, and returns false so that callers can pass the result straight on.
bool fail(WavWriter& wav, const std::string& why) {
  if (!wav.failed) wav.error = "cannot write " + wav.path + ": " + why;
  wav.failed = true;
  return false;
}

bool failed(WavWriter& wav) { return fail(wav, writeProblemText(wav.file.result)); }

}  // namespace

bool wavOpen(WavWriter& wav, const std::string& path, uint32_t rate) {
  wav = WavWriter{};
  wav.path = path;
  wav.rate = rate;
  if (!replacementBegin(wav.file, path.c_str(), 0644).ok()) return failed(wav);
  uint8_t bytes[44];
  header(bytes, rate, 0);
  return replacementWrite(wav.file, bytes, sizeof bytes) || failed(wav);
}

bool wavAppend(WavWriter& wav, const int16_t* samples, uint32_t count) {
  if (wav.failed || wav.file.fd < 0) return false;
  // Checked before anything is written. At the limit, 2147483629 samples make 4294967258 data
  // bytes, and the RIFF size, 36 more, still fits 32 bits.
  if (wav.samples + count > WAV_MAX_SAMPLES)
    return fail(wav, "the run's sound is longer than a WAV file can hold");
  uint8_t bytes[8192];
  for (uint32_t done = 0; done < count;) {
    uint32_t n = std::min<uint32_t>(count - done, sizeof bytes / 2);
    for (uint32_t i = 0; i < n; ++i) put16(bytes + 2 * i, uint16_t(samples[done + i]));
    if (!replacementWrite(wav.file, bytes, 2 * n)) return failed(wav);
    done += n;
  }
  wav.samples += count;
  return true;
}

bool wavClose(WavWriter& wav) {
  if (wav.failed) {
    replacementAbandon(wav.file);
    return false;
  }
  uint8_t bytes[44];
  header(bytes, wav.rate, uint32_t(wav.samples * 2));
  replacementWriteAt(wav.file, 0, bytes, sizeof bytes);
  if (!replacementCommit(wav.file).ok()) return failed(wav);
  return true;
}
