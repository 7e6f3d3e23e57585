// Token reader for driver files and the settings file. The reader works on
// the file's bytes in memory; opening a path only reads the file in.
//
// Tokens are runs of non-blank characters or double-quoted texts (which may
// span lines); a token that is exactly "#" opens a comment that the next "#"
// token closes. Blanks are space, tab, LF, CR, VT and FF, so CR-LF files read
// like LF files. A token holds at most 1023 characters; longer ones are cut.
// At the end of the file every read yields the empty token.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/host_files.h"

// Driver and settings files are a few kilobytes; a larger file is no driver
// file and is not read, so that its reading stays short and small.
constexpr size_t MAX_DRIVER_FILE_SIZE = 1u << 20;

struct DriverFile {
  std::string text;
  size_t position = 0;
  bool isOpen = false;
  FileProblem openProblem = FileProblem::None;  // why the last open failed

  // Reads the whole file; false when it cannot be opened, is no regular
  // file, or is larger than MAX_DRIVER_FILE_SIZE (see openProblem).
  bool open(const char* path);
  // Uses the given bytes as the file's content.
  void openText(std::string_view content);
  void close();

  // One raw token; comments are not recognised.
  std::string readToken();
  // The token every loader reads: comments are skipped.
  std::string nextToken();
  // Rewinds and reads tokens until one equals name (case-insensitive, comments
  // skipped); the position then stands just after it. Returns whether it was
  // found; the loaders do not need to look.
  bool seekToken(std::string_view name);
  bool atEnd() const { return position >= text.size(); }
};

constexpr size_t MAX_TOKEN_LENGTH = 1023;

// Case-insensitive equality for the letters A to Z.
bool tokenEquals(std::string_view a, std::string_view b);
// Hexadecimal value with an optional 0x prefix, stopping at the first
// non-hex character. A token without digits leaves the target unchanged and
// returns false.
bool hexValue(std::string_view token, uint32_t& target);
// A size, offset or count of a driver: hexValue's digits, but a minus sign
// or a value beyond 32 bits is refused (Negative, TooLarge) instead of
// wrapping; the target then stays unchanged, as it does for NoDigits.
enum class HexNumber { Ok, NoDigits, Negative, TooLarge };
HexNumber hexNumber(std::string_view token, uint32_t& target);
// Integer in the usual notation: decimal, 0x hexadecimal, leading-0 octal,
// with an optional sign. A token that does not start with a number leaves the
// target unchanged and returns false.
bool intValue(std::string_view token, int32_t& target);
