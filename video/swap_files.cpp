// Swap files: a decoded set parked on disk while the undecoded image is still
// in memory. Every failure ends the program, since the set cannot be rebuilt.
// A swap file is always created new: a file or link left under its name is
// removed first, so nothing is written through a link placed there.
#include <unistd.h>

#include <cstdio>

#include "base/host_files.h"
#include "base/message_log.h"
#include "base/tracked_alloc.h"
#include "video/video.h"

namespace {

[[noreturn]] void swapFailure(const char* format, const char* name) {
  std::printf(format, name);
  fatalExit();
}

}  // namespace

void writeSwapFile(const char* name, const uint8_t* pixels, uint32_t size) {
  int fd = removeStaleFile(name) ? createNewFile(name) : -1;
  if (fd < 0) swapFailure("Cannot open '%s'\n", name);
  bool written = size == 0 || writeAll(fd, pixels, size);
  bool closed = close(fd) == 0;
  if (!written || !closed) swapFailure("Cannot write '%s'\n", name);
}

uint8_t* readSwapFile(const char* name, uint32_t size) {
  auto* buffer = static_cast<uint8_t*>(trackedAlloc(size, "Swap"));
  if (!buffer) {
    std::fputs("Not enough memory\n", stdout);
    fatalExit();
  }
  FILE* file = openRegularFile(name);
  if (!file) swapFailure("Cannot open '%s'\n", name);
  bool complete = size == 0 || std::fread(buffer, 1, size, file) == size;
  std::fclose(file);
  if (!complete) swapFailure("Cannot read '%s'\n", name);
  return buffer;
}
