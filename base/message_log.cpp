/*
 * Keeps one log for the whole program in logFile and logPath, set by a successful open and cleared
 * by close. A message goes through formatText, which hands the finished text to writeWithCrLf, and
 * is then flushed.
 */
#include "base/message_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/host_files.h"
#include "base/text_format.h"

namespace {

FILE* logFile = nullptr;
std::string logPath;

// Writes the stretches between newlines whole: "a\nb" goes out as "a", CR-LF, "b". It needs
// logFile to be open, which messageLogWrite checks.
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
    // No separator is added, so logdir must end in one: "logs/" gives "logs/bravik.log".
    std::string path = *logdir + "bravik.log";
    WriteResult opened;
    logFile = openLogFile(path.c_str(), 0666, opened);
    if (logFile) logPath = path;
    if (!logFile && !currentDirectoryToo) return false;
    if (!logFile)
      consolePrintf("Warning: Cannot create the log %s (%s): trying the current directory\n", path.c_str(),
                    writeProblemText(opened).c_str());
  }
  // Reached with no logdir, or after it failed and the fallback is allowed.
  if (!logFile) {
    WriteResult opened;
    logFile = openLogFile("bravik.log", 0666, opened);
    if (logFile) logPath = "bravik.log";
  }
  return logFile != nullptr;
}

// Each message reaches the file as it is written: a program that crashes
// or is killed afterwards loses none of it.
void messageLogWrite(const char* format, ...) {
  if (!logFile) return;
  va_list args;
  va_start(args, format);
  formatText(format, args, writeWithCrLf);
  va_end(args);
  std::fflush(logFile);
}

void messageLogFlush() {
  if (logFile) std::fflush(logFile);
}

void messageLogClose() {
  if (logFile) std::fclose(logFile);
  // Resetting both makes a second close harmless, which messageLogOpen relies on.
  logFile = nullptr;
  logPath.clear();
}

bool messageLogIsOpen() { return logFile != nullptr; }

const std::string& messageLogPath() { return logPath; }
