// The diagnostics log "logfile.txt": the window and the display note each
// step of their set-up, change and teardown, and a few of the user's window
// actions. Each write reaches the file at once, so it is complete up to the
// last text even when the program ends abruptly.
#pragma once
#include <cstdio>
#include <string>

constexpr const char* DIAGNOSTICS_LOG_NAME = "logfile.txt";

struct DiagnosticsLog {
  FILE* file = nullptr;  // none: every write does nothing
  std::string problem;   // why the last open gave no file ("" when it did), for the message log
};

// Creates (or replaces) "logfile.txt" in folder (a prefix ending in "/"; ""
// is the current directory: the run's data folder) and writes the header
// naming title and the build's date and time. A read-only or uncreatable
// file gives no log and no error.
void diagnosticsOpen(DiagnosticsLog& log, const char* title, const std::string& folder = "");
// Writes the text's bytes as they stand (no line end added). 1 when written,
// 0 without a file or on a failed write.
int diagnosticsWrite(DiagnosticsLog& log, const char* text);
// Writes the footer and closes the file.
void diagnosticsClose(DiagnosticsLog& log);
