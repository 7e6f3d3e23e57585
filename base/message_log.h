// The message log, "bravik.log": allocations, loading, tile statistics and
// debug reports. Every "\n" is written as CR-LF, on every host, so the file
// reads the same wherever it was made.
#pragma once
#include <optional>
#include <string>

#include "base/printf_format.h"

// Opens "%sbravik.log" under logdir when it is set, else "bravik.log"; when
// the Logdir log cannot be created it says so on standard output and falls
// back to "bravik.log" in the current directory. Only a regular file is
// written. False when neither can be created (the caller reports it).
// Replaces a log already open. Without currentDirectoryToo a Logdir log that
// cannot be created is the failure (a host that gave the folder writes
// nowhere else).
bool messageLogOpen(const std::optional<std::string>& logdir, bool currentDirectoryToo = true);
// printf-style; does nothing while no log is open. Written through: the
// text is in the file when the call returns.
void messageLogWrite(const char* format, ...) __attribute__((format(BRAVIK_PRINTF, 1, 2)));
void messageLogFlush();
void messageLogClose();
bool messageLogIsOpen();
// The path of the open log ("" while none is open).
const std::string& messageLogPath();
