// Names compared as the user sees them: ASCII letters in either case are the
// same ("DEMO.DRV" is a driver file as "demo.drv" is), whatever the locale.
#pragma once
#include <algorithm>
#include <string_view>

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Below zero, zero or above as a before, is or follows b, ignoring the case.
inline int compareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && compareIgnoringCase(text.substr(text.size() - end.size()), end) == 0;
}
