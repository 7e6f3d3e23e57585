#include "desktop/diagnostics_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/host_files.h"

namespace {

constexpr const char* RULE = "==============================================================================";

}  // namespace

// The log of the last run is replaced at once, through a replacement as
// every file written, and the new one is written on where it stands. A
// read-only log, a folder or a device under the name is left alone: no log.
void diagnosticsOpen(DiagnosticsLog& log, const char* title, const std::string& folder) {
  if (log.handle >= 0) close(log.handle);
  log.handle = -1;
  log.problem.clear();
  const std::string path = folder + DIAGNOSTICS_LOG_NAME;
  FileReplacement file;
  if (replacementBegin(file, path.c_str(), 0644).ok() && replacementCommit(file, true).ok())
    log.handle = file.fd;
  if (log.handle < 0) log.problem = path + " was not written: " + writeProblemText(file.result);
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
