#include "desktop/diagnostics_log.h"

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
  if (log.file) std::fclose(log.file);
  log.problem.clear();
  const std::string path = folder + DIAGNOSTICS_LOG_NAME;
  WriteResult opened;
  log.file = openLogFile(path.c_str(), 0644, opened);
  if (!log.file) log.problem = path + " was not written: " + writeProblemText(opened);
  char header[1024];
  std::snprintf(header, sizeof header, "%s\r\n LOGFILE.TXT - %s - Release build, %s, %s\r\n%s\r\n", RULE,
                title ? title : "", __DATE__, __TIME__, RULE);
  diagnosticsWrite(log, header);
}

int diagnosticsWrite(DiagnosticsLog& log, const char* text) {
  if (!log.file || !text) return 0;
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, log.file) == length;
  return std::fflush(log.file) == 0 && written ? 1 : 0;
}

void diagnosticsClose(DiagnosticsLog& log) {
  char footer[256];
  std::snprintf(footer, sizeof footer, "\r\n\r\n%s\r\n END OF LOGFILE.TXT\r\n%s\r\n", RULE, RULE);
  diagnosticsWrite(log, footer);
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
}
