#include "base/message_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/host_files.h"

namespace {

FILE* logFile = nullptr;
std::string logPath;

void writeWithCrLf(const char* text, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '\n') continue;
    std::fwrite(text + start, 1, i - start, logFile);
    std::fwrite("\r\n", 1, 2, logFile);
    start = i + 1;
  }
  std::fwrite(text + start, 1, length - start, logFile);
}

}  // namespace

bool messageLogOpen(const std::optional<std::string>& logdir, bool currentDirectoryToo) {
  messageLogClose();
  if (logdir) {
    std::string path = *logdir + "bravik.log";
    logFile = openRegularForWriting(path.c_str());
    if (logFile) logPath = path;
    if (!logFile && !currentDirectoryToo) return false;
    if (!logFile)
      std::printf("Warning: Cannot create the log %s (%s): trying the current directory\n", path.c_str(),
                  std::strerror(errno));
  }
  if (!logFile) {
    logFile = openRegularForWriting("bravik.log");
    if (logFile) logPath = "bravik.log";
  }
  return logFile != nullptr;
}

// Each message reaches the file as it is written: a program that crashes
// or is killed afterwards loses none of it.
void messageLogWrite(const char* format, ...) {
  if (!logFile) return;
  char small[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) return;
  if (size_t(length) < sizeof small) {
    writeWithCrLf(small, size_t(length));
  } else {
    std::vector<char> large(size_t(length) + 1);
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    writeWithCrLf(large.data(), size_t(length));
  }
  std::fflush(logFile);
}

void messageLogFlush() {
  if (logFile) std::fflush(logFile);
}

void messageLogClose() {
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
  logPath.clear();
}

bool messageLogIsOpen() { return logFile != nullptr; }

const std::string& messageLogPath() { return logPath; }
