// The load's progress marks: one mark on the standard output for each step
// of a game's load (a ROM line read, a tile stage classified), all on one
// line that the load closes. A terminal gets the mark as the UTF-8 "■"; a
// file, a pipe or a Windows console of its own code page gets the single
// byte 0xFE it always got (the square there). The marks also
// reach an observer, which the desktop draws its progress bar from.
#pragma once
#include <cstdint>

// Writes count marks and flushes them.
void progressMarks(uint32_t count = 1);

// The marks the load about to run will write (0 when it is done): the
// observer hears it first with done 0, then with each mark.
void progressExpect(uint32_t total);

// Called with the context given, the marks written since the last
// progressExpect and the total then announced (done may pass it when the
// count was short). Null: none.
using ProgressObserver = void (*)(void* context, uint32_t done, uint32_t total);
void progressObserve(ProgressObserver observer, void* context = nullptr);

// How the marks are written: decided by whether the standard output is a
// terminal that reads UTF-8 (the default), or fixed for tests; None writes none (a host that
// shows the load its own way still hears the observer).
enum class ProgressStyle { ByTerminal, Byte, Utf8, None };
void progressSetStyle(ProgressStyle style);
