// Swap files: a decoded set parked on disk while the undecoded image is still
// in memory. A failure fails the load, since the set cannot be rebuilt.
// A swap file is written as every file is (base/host_files.h), as a scratch
// file of the program's own naming: a link placed under its name is
// replaced, never written through.
#include <cstdio>
#include <string>

#include "base/host_files.h"
#include "base/tracked_alloc.h"
#include "video/video.h"

namespace {

Failure swapFailure(const char* format, const char* name) {
  char line[1200];
  std::snprintf(line, sizeof line, format, name);
  std::string text(line);
  return failure(FailureCause::FileError, text.substr(0, text.size() - 1), "Erreur", text);
}

}  // namespace

Failure writeSwapFile(const char* name, const uint8_t* pixels, uint32_t size) {
  FileReplacement file;
  if (!replacementBegin(file, name, 0666, WriteRule::ReplaceName).ok())
    return swapFailure("Cannot open '%s'\n", name);
  if (size > 0) replacementWrite(file, pixels, size);
  if (!replacementCommit(file).ok()) return swapFailure("Cannot write '%s'\n", name);
  return {};
}

Failure readSwapFile(const char* name, uint32_t size, uint8_t** pixels) {
  *pixels = nullptr;
  auto* buffer = static_cast<uint8_t*>(trackedAlloc(size, "Swap"));
  if (!buffer) return failure(FailureCause::NoMemory, "Not enough memory", "Erreur", "Not enough memory\n");
  FILE* file = openRegularFile(name);
  if (!file) {
    trackedFree(buffer);
    return swapFailure("Cannot open '%s'\n", name);
  }
  bool complete = size == 0 || std::fread(buffer, 1, size, file) == size;
  std::fclose(file);
  if (!complete) {
    trackedFree(buffer);
    return swapFailure("Cannot read '%s'\n", name);
  }
  *pixels = buffer;
  return {};
}
