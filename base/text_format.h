// printf-style formatting for the writers of texts (the message log, the
// console): into a buffer on the stack when the text fits, else into one made
// for it; emit gets the text and its length.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

template <typename Emit>
void formatText(const char* format, va_list args, Emit&& emit) {
  char small[512];
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  if (length >= 0 && size_t(length) < sizeof small) {
    emit(small, size_t(length));
  } else if (length >= 0) {
    std::vector<char> large(size_t(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    emit(large.data(), size_t(length));
  }
  va_end(again);
}
