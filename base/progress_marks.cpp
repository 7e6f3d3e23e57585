/*
 * Turns counts of load steps into marks on the console and reports to one observer. progressExpect
 * starts a new tally, and progressMarks adds to it after writing.
 */
#include "base/progress_marks.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"

namespace {

ProgressObserver observer = nullptr;
void* observerContext = nullptr;
ProgressStyle style = ProgressStyle::ByTerminal;
uint32_t done = 0, expected = 0;

constexpr char BYTE_MARK[] = "\xFE";
constexpr char UTF8_MARK[] = "\xE2\x96\xA0";  // U+25A0 BLACK SQUARE

bool utf8() {
  if (style == ProgressStyle::ByTerminal) return consoleReadsUtf8();
  return style == ProgressStyle::Utf8;
}

}  // namespace

// Written in blocks rather than a flush each: a run of thousands of skipped
// tokens costs a few system calls.
void progressMarks(uint32_t count) {
  const char* mark = utf8() ? UTF8_MARK : BYTE_MARK;
  const size_t length = std::strlen(mark);
  char block[4095];
  // Whole marks only: 4095 of one byte or 1365 of three, so no block splits a mark.
  const uint32_t perBlock = uint32_t(sizeof block / length);
  const uint32_t filled = count < perBlock ? count : perBlock;
  for (uint32_t i = 0; i < filled; ++i) std::memcpy(block + i * length, mark, length);
  for (uint32_t left = count; left > 0;) {
    // For 3000 UTF-8 marks the writes carry 1365, 1365 and 270.
    uint32_t n = left < filled ? left : filled;
    if (style != ProgressStyle::None) consoleWrite(block, length * n);
    left -= n;
  }
  consoleFlush();
  done += count;
  // The observer hears the new total even when style is None, but not for a count of 0.
  if (observer && count) observer(observerContext, done, expected);
}

void progressExpect(uint32_t total) {
  done = 0;
  expected = total;
  if (observer) observer(observerContext, 0, total);
}

void progressObserve(ProgressObserver next, void* context) {
  observer = next;
  observerContext = context;
}
void progressSetStyle(ProgressStyle next) { style = next; }
