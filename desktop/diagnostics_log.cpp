#include "desktop/diagnostics_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* RULE = "==============================================================================";

// A file without any write permission is read-only for every user: it is
// not replaced, even by one the system would let write it.
bool isReadOnly(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void diagnosticsOpen(DiagnosticsLog& log, const char* title) {
  if (log.handle >= 0) close(log.handle);
  log.handle =
      isReadOnly("logfile.txt") ? -1 : open("logfile.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char header[1024];
  std::snprintf(header, sizeof header, "%s\r\n LOGFILE.TXT - %s - Release build, %s, %s\r\n%s\r\n", RULE,
                title ? title : "", __DATE__, __TIME__, RULE);
  diagnosticsWrite(log, header);
}

int diagnosticsWrite(DiagnosticsLog& log, const char* text) {
  if (log.handle < 0 || !text) return 0;
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t written = write(log.handle, text, length);
    if (written <= 0) return 0;
    text += written;
    length -= size_t(written);
  }
  return 1;
}

void diagnosticsClose(DiagnosticsLog& log) {
  char footer[256];
  std::snprintf(footer, sizeof footer, "\r\n\r\n%s\r\n END OF LOGFILE.TXT\r\n%s\r\n", RULE, RULE);
  diagnosticsWrite(log, footer);
  if (log.handle >= 0) close(log.handle);
  log.handle = -1;
}
