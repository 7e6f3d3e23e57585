/*
 * Sends text to standard output or to a single process-wide sink. Formatted text passes through
 * formatText to consoleWrite, so both ways of writing follow the same sink.
 */
#include "base/console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdarg>
#include <cstdio>

#include "base/text_format.h"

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
  va_list args;
  va_start(args, format);
  formatText(format, args, consoleWrite);
  va_end(args);
}

void consoleFlush() {
  if (!sink) std::fflush(stdout);
}

#ifdef _WIN32
bool consoleReadsUtf8() { return !sink && _isatty(_fileno(stdout)) && GetConsoleOutputCP() == CP_UTF8; }
#else
bool consoleReadsUtf8() { return !sink && isatty(fileno(stdout)) == 1; }
#endif

void consoleTake(ConsoleSink next) {
  // Pushes out text still buffered in stdout, so it is not held back once the sink takes over.
  if (!sink) std::fflush(stdout);
  sink = next;
}
