// The sample ROM image: the 128-entry phrase table and the phrases after it.
#include <algorithm>

#include "sound/okim6295.h"
#include "tools/oki_adpcm/oki_adpcm.h"

namespace {

SampleRom failure(std::string error, int phrase) { return SampleRom{{}, std::move(error), phrase}; }

// Addresses are 24 bits, high byte first: 0x12345 is stored as 01 23 45.
void putAddress(uint8_t* entry, uint32_t address) {
  entry[0] = uint8_t(address >> 16);
  entry[1] = uint8_t(address >> 8);
  entry[2] = uint8_t(address);
}

// Why the size cannot hold a phrase table and a phrase, or an empty text.
std::string sizeProblem(size_t romSize) {
  if (romSize > OKI_ADDRESS_SPACE)
    return "ROM size " + std::to_string(romSize) + " is larger than the " +
           std::to_string(OKI_ADDRESS_SPACE) + " bytes the chip addresses";
  if (romSize <= OKI_PHRASE_TABLE_SIZE)
    return "ROM size " + std::to_string(romSize) + " leaves no room after the " +
           std::to_string(OKI_PHRASE_TABLE_SIZE) + "-byte phrase table";
  return {};
}

}  // namespace

SampleRom buildSampleRom(const std::vector<std::vector<uint8_t>>& phrases, size_t romSize) {
  std::string problem = sizeProblem(romSize);
  if (!problem.empty()) return failure(problem, 0);
  if (phrases.size() > OKI_PHRASES - 1)
    return failure(std::to_string(phrases.size()) + " phrases; the table holds phrases 1 to " +
                       std::to_string(OKI_PHRASES - 1),
                   OKI_PHRASES);

  // The zero fill is what leaves unused table entries, phrase 0 and the space after the last
  // phrase at zero.
  std::vector<uint8_t> image(romSize, 0);
  size_t next = OKI_PHRASE_TABLE_SIZE;
  for (size_t n = 1; n <= phrases.size(); ++n) {
    const std::vector<uint8_t>& phrase = phrases[n - 1];
    // An empty phrase has no last byte, so its end address would fall before its start.
    if (phrase.empty()) return failure("phrase " + std::to_string(n) + " is empty", int(n));
    // next cannot pass romSize: sizeProblem ensures it starts below, and this test keeps each
    // phrase within the rest. The subtraction therefore does not wrap.
    if (phrase.size() > romSize - next)
      return failure("phrase " + std::to_string(n) + " needs " + std::to_string(phrase.size()) +
                         " bytes; the ROM has " + std::to_string(romSize - next) + " left",
                     int(n));
    std::copy(phrase.begin(), phrase.end(), image.begin() + next);
    putAddress(&image[n * 8], uint32_t(next));
    // The end address is inclusive. A first phrase of 100 bytes at 0x400 ends at 0x463, and the
    // next one starts at 0x464.
    putAddress(&image[n * 8 + 3], uint32_t(next + phrase.size() - 1));
    next += phrase.size();
  }
  return SampleRom{std::move(image), {}, 0};
}
