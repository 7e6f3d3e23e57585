#include "win/diagnostics_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/host_files.h"

namespace {

constexpr const char* RULE = "==============================================================================";
int handle = -1;

std::string problem;

}  // namespace

// The log of the last run is replaced at once, through a replacement as
// every file written, and the new one is written on where it stands. A
// read-only log, a folder or a device under the name is left alone: no log.
void diagnosticsOpen(const char* title) {
  if (handle >= 0) close(handle);
  handle = -1;
  problem.clear();
  FileReplacement file;
  if (replacementBegin(file, "logfile.txt", 0644).ok() && replacementCommit(file, true).ok())
    handle = file.fd;
  if (handle < 0) problem = "logfile.txt was not written: " + writeProblemText(file.result);
  char header[1024];
  std::snprintf(header, sizeof header, "%s\r\n LOGFILE.TXT - %s - Release build, %s, %s\r\n%s\r\n", RULE,
                title ? title : "", __DATE__, __TIME__, RULE);
  diagnosticsWrite(header);
}

const std::string& diagnosticsProblem() { return problem; }

int diagnosticsWrite(const char* text) {
  if (handle < 0 || !text) return 0;
  size_t length = std::strlen(text);
  while (length > 0) {
    // write may take only part of the text, so the loop goes on with the rest.
    ssize_t written = write(handle, text, length);
    if (written <= 0) return 0;
    text += written;
    length -= size_t(written);
  }
  return 1;
}

void diagnosticsClose() {
  char footer[256];
  std::snprintf(footer, sizeof footer, "\r\n\r\n%s\r\n END OF LOGFILE.TXT\r\n%s\r\n", RULE, RULE);
  diagnosticsWrite(footer);
  if (handle >= 0) close(handle);
  // A second close then finds no handle and does nothing.
  handle = -1;
}
