// Random command streams for the OKI MSM6295 over a random sample ROM of
// random size (up to past the chip's address space, down to nothing),
// interleaved with output, status reads, pin-7 changes, save-state copies and
// save states damaged byte by byte: nothing may read outside the ROM, and a
// copied state must carry on exactly as the original.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sound/okim6295.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint32_t bytes(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte();
    return value;
  }
};

void check(bool condition) {
  if (!condition) std::abort();
}

// ROM contents from a seed, then table entries from the input so that many
// phrases start inside the ROM and run past it.
std::unique_ptr<uint8_t[]> makeRom(Reader& in, size_t size) {
  std::unique_ptr<uint8_t[]> rom(new uint8_t[size]);
  uint32_t seed = in.bytes(4) | 1;
  for (size_t i = 0; i < size; ++i) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    rom[i] = uint8_t(seed);
  }
  for (int entries = in.byte() % 16; entries > 0; --entries) {
    size_t at = size_t(in.byte() & 127) * 8;
    for (size_t i = 0; i < 6; ++i) {
      uint8_t value = in.byte();
      if (at + i < size) rom[at + i] = value;
    }
  }
  return rom;
}

void generate(Okim6295& chip, OkiRom rom, size_t count) {
  int16_t out[600];
  okiGenerate(chip, rom, out, count);
  // With no voice left, the output is silence.
  if ((okiStatus(chip) & 15) == 0 && count > 0) {
    okiGenerate(chip, rom, out, 1);
    check(out[0] == 0);
  }
}

void compareCopy(Okim6295& chip, OkiRom rom, size_t count) {
  Okim6295 copy = chip;
  int16_t original[600], copied[600];
  okiGenerate(chip, rom, original, count);
  okiGenerate(copy, rom, copied, count);
  check(std::memcmp(original, copied, count * sizeof(int16_t)) == 0);
  check(okiStatus(copy) == okiStatus(chip));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  size_t romSize = in.bytes(3) % (OKI_ADDRESS_SPACE + 0x4000 + 1);
  std::unique_ptr<uint8_t[]> bytes = makeRom(in, romSize);
  OkiRom rom{bytes.get(), romSize};
  Okim6295 chip;
  okiReset(chip);
  while (!in.empty()) {
    uint8_t op = in.byte();
    switch (op & 7) {
      case 0:
      case 1:
      case 2:
        okiWrite(chip, in.byte(), rom);
        break;
      case 3:
        generate(chip, rom, in.bytes(2) % 600);
        break;
      case 4:
        check((okiStatus(chip) & 0xF0) == 0xF0);
        break;
      case 5:
        okiSetPin7(chip, op & 8);
        check(okiClocksPerSample(chip) == ((op & 8) ? 132u : 165u));
        break;
      case 6:
        compareCopy(chip, rom, in.byte() * 2u);
        break;
      case 7: {
        // A save state from elsewhere: any byte of the record may be anything.
        size_t at = in.byte() % sizeof chip;
        reinterpret_cast<uint8_t*>(&chip)[at] = in.byte();
        break;
      }
    }
  }
  return 0;
}
