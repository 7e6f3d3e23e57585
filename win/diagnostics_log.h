// The diagnostics log "logfile.txt": the window and display code notes each
// step of its set-up, change and teardown and every display failure. Writes go
// straight to the file, so it is complete up to the last text even when the
// program ends abruptly.
#pragma once
#include <string>

// Creates (or replaces) "logfile.txt" in the current directory and writes the
// header naming title and the build's date and time. Without the file every
// write does nothing.
void diagnosticsOpen(const char* title);
// Why the last open gave no file ("" when it did), for the message log.
const std::string& diagnosticsProblem();
// Writes the text's bytes as they stand (no line end added). 1 when written,
// 0 without a file or on a failed write.
int diagnosticsWrite(const char* text);
// Writes the footer and closes the file.
void diagnosticsClose();
