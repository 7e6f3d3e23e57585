#include "base/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

ConsoleSink sink = nullptr;

}  // namespace

void consoleWrite(const char* bytes, size_t count) {
  if (sink)
    sink(bytes, count);
  else
    std::fwrite(bytes, 1, count, stdout);
}

void consolePrintf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) return;
  if (size_t(length) < sizeof small) return consoleWrite(small, size_t(length));
  std::vector<char> large(size_t(length) + 1);
  va_start(args, format);
  std::vsnprintf(large.data(), large.size(), format, args);
  va_end(args);
  consoleWrite(large.data(), size_t(length));
}

void consoleFlush() {
  if (!sink) std::fflush(stdout);
}

bool consoleIsTerminal() { return !sink && isatty(fileno(stdout)) == 1; }

void consoleTake(ConsoleSink next) {
  if (!sink) std::fflush(stdout);
  sink = next;
}
