// Arbitrary archive bytes through the zip reader: every member lookup must
// stay inside the archive and its own buffers, produce no more than the bytes
// wanted, and give the same answer whether the archive is read from memory
// or from a file. The names looked up are fixed ones and the file name of the
// first central directory entry found in the input, so that archives from
// the seeds (the demo's ROM set, archives written to a pipe) reach their
// members.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/zip_reader.h"

namespace {

int archiveFile = -1;
std::string archivePath;

// The file name after the last '/' of the first directory entry, if any.
std::string firstEntryName(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 46 <= size; ++i) {
    if (std::memcmp(data + i, "PK\x01\x02", 4) != 0) continue;
    size_t length = size_t(data[i + 28] | data[i + 29] << 8);
    if (i + 46 + length > size) return {};
    std::string name(reinterpret_cast<const char*>(data + i + 46), length);
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }
  return {};
}

void check(const ZipMember& m, uint32_t wanted) {
  if ((m.size == 0) != (m.bytes == nullptr)) __builtin_trap();
  if (m.size > wanted || (m.size && !m.found)) __builtin_trap();
  volatile uint8_t sink = 0;
  if (m.size) sink = sink + m.bytes[0] + m.bytes[m.size - 1];
}

bool same(const ZipMember& a, const ZipMember& b) {
  return a.found == b.found && a.size == b.size &&
         (a.size == 0 || std::memcmp(a.bytes, b.bytes, a.size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader reports on standard output; the fuzzer does not need it.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  archiveFile = memfd_create("archive.zip", 0);
  if (archiveFile >= 0) archivePath = "/proc/self/fd/" + std::to_string(archiveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool onFile = archiveFile >= 0 && ftruncate(archiveFile, 0) == 0 &&
                pwrite(archiveFile, data, size, 0) == ssize_t(size);
  std::vector<std::string> names = {"a.bin", "ROM.BIN", "x"};
  std::string first = firstEntryName(data, size);
  if (!first.empty() && first.size() < 256) names.push_back(first);
  for (const std::string& name : names) {
    for (uint32_t wanted : {WHOLE_MEMBER, uint32_t(size & 0xFF)}) {
      ZipMember m = readZipMemberFromBytes(data, size, name.c_str(), wanted);
      check(m, wanted);
      if (onFile) {
        ZipMember f = readZipMember(archivePath.c_str(), name.c_str(), wanted);
        check(f, wanted);
        if (!same(m, f)) __builtin_trap();
        std::free(f.bytes);
      }
      std::free(m.bytes);
    }
  }
  return 0;
}
