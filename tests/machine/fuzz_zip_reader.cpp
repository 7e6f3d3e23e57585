// Arbitrary archive bytes through the zip reader: every member lookup must
// stay inside the archive and its own buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "machine/zip_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader reports on standard output; the fuzzer does not need it.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"a.bin", "ROM.BIN", "x"}) {
    ZipMember m = readZipMemberFromBytes(data, size, name);
    if ((m.size == 0) != (m.bytes == nullptr)) __builtin_trap();
    volatile uint8_t sink = 0;
    if (m.size) sink = sink + m.bytes[0] + m.bytes[m.size - 1];
    std::free(m.bytes);
  }
  return 0;
}
