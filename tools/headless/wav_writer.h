// A 16-bit mono PCM WAV file written frame by frame. The samples go to a
// replacement (base/host_files.h), which is put in place of FILE only once
// everything is written, so a failed run (a full disk) leaves an existing
// FILE as it was.
#pragma once
#include <cstdint>
#include <string>

#include "base/host_files.h"

struct WavWriter {
  std::string path;
  FileReplacement file;
  uint32_t rate = 0;
  uint64_t samples = 0;
  bool failed = false;
  std::string error;  // what failed, for the message
};

// The largest sample count a WAV file can hold (its sizes are 32 bits).
constexpr uint64_t WAV_MAX_SAMPLES = (0xFFFFFFFFull - 36) / 2;

bool wavOpen(WavWriter& wav, const std::string& path, uint32_t rate);
// Little-endian samples after the header; false once anything has failed.
bool wavAppend(WavWriter& wav, const int16_t* samples, uint32_t count);
// Fills in the header's sizes and puts the file in place; false with
// wav.error set when the file could not be written (nothing is left of it).
bool wavClose(WavWriter& wav);
