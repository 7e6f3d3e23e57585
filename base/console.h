// The texts the emulator writes on the standard output: the zip reader's
// messages, "Loading NAME", the ROM loader's [Not found] and [Bad size]
// lines, the progress marks and the start-up's last words. A host without a
// console of its own (a libretro core, inside its frontend's process) takes
// them instead, so that nothing reaches the frontend's standard output.
#pragma once
#include <cstddef>

#include "base/printf_format.h"

// printf-style, to the standard output or the sink that took it.
void consolePrintf(const char* format, ...) __attribute__((format(BRAVIK_PRINTF, 1, 2)));
void consoleWrite(const char* bytes, size_t count);
void consoleFlush();
// Whether the texts reach a terminal that reads UTF-8 (never while a sink
// takes them). A Windows console reads its own code page unless set to
// UTF-8; the byte 0xFE is the progress marks' square there.
bool consoleReadsUtf8();

// Called with every text instead of the standard output (null: the standard
// output again).
using ConsoleSink = void (*)(const char* bytes, size_t count);
void consoleTake(ConsoleSink sink);
