// Feeds arbitrary bytes to the token reader through every operation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/driver_file.h"

// Called by libFuzzer once per input, with a fresh reader and no state kept between calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DriverFile file;
  file.openText(std::string_view(reinterpret_cast<const char*>(data), size));
  uint32_t hex = 0;
  int32_t integer = 0;
  std::string first;
  for (int i = 0; i < 4096 && !file.atEnd(); ++i) {
    // Steps 0, 3, 6 use readToken, which does not skip comments, so nextToken also starts from
    // positions inside one.
    std::string token = (i % 3 == 0) ? file.readToken() : file.nextToken();
    // The trap turns an overlong token into a crash libFuzzer reports.
    if (token.size() > MAX_TOKEN_LENGTH) __builtin_trap();
    hexValue(token, hex);
    intValue(token, integer);
    if (i == 0) first = token;
  }
  if (!first.empty()) {
    file.seekToken(first);
    file.nextToken();
  }
  file.seekToken("[general]");
  file.seekToken("#");
  file.nextToken();
  file.close();
  return 0;
}
