/*
 * Loads a whole file or a given text into memory and cuts it into tokens by moving one position
 * through the bytes. readToken does the cutting, nextToken drops comments on top of it, and
 * seekToken rewinds and walks nextToken until a name matches, so keys can be looked up in any
 * order. The free functions then turn tokens into numbers with the digit helpers at the top.
 */
#include "base/driver_file.h"

#include <cstdio>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Digits of the given base from position i on, wrapping modulo 2^32.
size_t scanDigits(std::string_view token, size_t i, uint32_t base, uint32_t& value) {
  value = 0;
  size_t start = i;
  while (i < token.size()) {
    int d = hexDigit(token[i]);
    if (d < 0 || uint32_t(d) >= base) break;
    value = value * base + uint32_t(d);
    ++i;
  }
  return i - start;
}

// A hex digit must follow the x, so a bare "0x" has no prefix and reads as the digit 0, with the x
// ending the number.
bool hasHexPrefix(std::string_view token, size_t i) {
  return i + 2 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X') &&
         hexDigit(token[i + 2]) >= 0;
}

}  // namespace

bool DriverFile::open(const char* path) {
  close();
  FileOpenResult opened;
  FILE* file = openRegularFile(path, &opened);
  openProblem = opened.problem;
  if (!file) return false;
  // One byte more than the limit tells a file at the limit from a larger one.
  char buffer[65536];
  size_t got;
  while (text.size() <= MAX_DRIVER_FILE_SIZE && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed || text.size() > MAX_DRIVER_FILE_SIZE) {
    openProblem = readFailed ? FileProblem::Unreadable : FileProblem::TooLarge;
    // close() drops the partial text but leaves openProblem alone, so the reason set above
    // survives for the caller.
    close();
    return false;
  }
  isOpen = true;
  return true;
}

void DriverFile::openText(std::string_view content) {
  text.assign(content);
  position = 0;
  isOpen = true;
}

void DriverFile::close() {
  text.clear();
  text.shrink_to_fit();
  position = 0;
  isOpen = false;
}

std::string DriverFile::readToken() {
  std::string token;
  while (position < text.size() && isBlank(text[position])) ++position;
  if (position >= text.size()) return token;
  if (text[position] == '"') {
    ++position;
    while (position < text.size() && text[position] != '"') {
      // Past the limit characters are dropped while position still moves on, so the tail of an
      // overlong token is not read as a second token.
      if (token.size() < MAX_TOKEN_LENGTH) token.push_back(text[position]);
      ++position;
    }
    if (position < text.size()) ++position;  // the closing quote
    return token;
  }
  // A quote counts only at a token's start: ab"c d" gives the two tokens ab"c and d".
  while (position < text.size() && !isBlank(text[position])) {
    if (token.size() < MAX_TOKEN_LENGTH) token.push_back(text[position]);
    ++position;
  }
  return token;
}

std::string DriverFile::nextToken() {
  std::string token = readToken();
  while (token == "#") {
    // Skip to the comment's closing "#"; a comment left open ends the file.
    do {
      if (atEnd()) return std::string();
      token = readToken();
    } while (token != "#");
    // The token after a comment may open another one, so the outer loop tests it again.
    token = readToken();
  }
  return token;
}

bool DriverFile::seekToken(std::string_view name) {
  position = 0;
  while (!atEnd()) {
    if (tokenEquals(nextToken(), name)) return true;
  }
  return false;
}

bool tokenEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool hexValue(std::string_view token, uint32_t& target) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (hasHexPrefix(token, i)) i += 2;
  uint32_t value;
  if (scanDigits(token, i, 16, value) == 0) return false;
  // Subtracting from 0u wraps modulo 2^32: "-1" becomes FFFFFFFF.
  target = negative ? 0u - value : value;
  return true;
}

HexNumber hexNumber(std::string_view token, uint32_t& target) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (hasHexPrefix(token, i)) i += 2;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < token.size() && hexDigit(token[i]) >= 0; ++i, ++digits) {
    value = value * 16 + uint64_t(hexDigit(token[i]));
    // Tested after each digit, so value is at most FFFFFFFF before the next step and that step
    // needs at most 36 bits. The value is bounded, not the digit count, so leading zeros are
    // accepted.
    if (value > 0xFFFFFFFFull) return HexNumber::TooLarge;
  }
  if (digits == 0) return HexNumber::NoDigits;
  // "-0" passes and gives 0.
  if (negative && value != 0) return HexNumber::Negative;
  target = uint32_t(value);
  return HexNumber::Ok;
}

bool intValue(std::string_view token, int32_t& target) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  uint32_t value;
  // The prefix is tested first because "0x10" also starts with 0 and would read as octal 0. "-010"
  // takes the octal branch and gives -8.
  if (hasHexPrefix(token, i)) {
    scanDigits(token, i + 2, 16, value);
  } else if (i < token.size() && token[i] == '0') {
    scanDigits(token, i, 8, value);  // "0" alone is octal zero
  } else if (scanDigits(token, i, 10, value) == 0) {
    return false;
  }
  target = int32_t(negative ? 0u - value : value);
  return true;
}
