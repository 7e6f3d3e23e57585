// The OKI MSM6295 from the Z80's side: commands, status, phrase table, the
// ADPCM decoder, attenuation, output rate, and a ROM shorter than the phrases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "sound/okim6295.h"

namespace {

static_assert(std::is_trivially_copyable_v<Okim6295>, "a save state is a copy of the record");

// A sample ROM held in a heap block of exactly its size, so that a read past
// its end is caught by AddressSanitizer.
class SampleRomFixture {
 public:
  explicit SampleRomFixture(size_t size) : bytes_(new uint8_t[size]()), size_(size) {}
  OkiRom rom() const { return OkiRom{bytes_.get(), size_}; }
  uint8_t& operator[](size_t address) { return bytes_[address]; }

  void entry(int phrase, uint32_t start, uint32_t end) {
    uint8_t* p = &bytes_[size_t(phrase) * 8];
    p[0] = uint8_t(start >> 16), p[1] = uint8_t(start >> 8), p[2] = uint8_t(start);
    p[3] = uint8_t(end >> 16), p[4] = uint8_t(end >> 8), p[5] = uint8_t(end);
  }
  // A phrase of the given bytes at address, entered as phrase n.
  void phrase(int n, uint32_t address, const std::vector<uint8_t>& codes) {
    entry(n, address, address + uint32_t(codes.size()) - 1);
    for (size_t i = 0; i < codes.size(); ++i) bytes_[address + i] = codes[i];
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

class Oki : public testing::Test {
 protected:
  void SetUp() override { okiReset(chip); }

  void play(int phrase, unsigned voices, unsigned attenuation = 0) {
    okiWrite(chip, uint8_t(0x80 | phrase), rom.rom());
    okiWrite(chip, uint8_t(voices << 4 | attenuation), rom.rom());
  }
  void stop(unsigned voices) { okiWrite(chip, uint8_t(voices << 3), rom.rom()); }
  std::vector<int16_t> generate(size_t count) {
    std::vector<int16_t> out(count, 0x5555);
    okiGenerate(chip, rom.rom(), out.data(), count);
    return out;
  }
  // Samples until the voices' status bits clear, one sample at a time.
  int busySamples(unsigned voices, int limit = 100000) {
    int samples = 0;
    while ((okiStatus(chip) & voices) && samples < limit) generate(1), ++samples;
    return samples;
  }

  SampleRomFixture rom{0x2000};
  Okim6295 chip;
};

// The decoder's 12-bit values for a code sequence from the phrase start
// (signal 0, step 16), worked out by hand from the step table and the index
// adjustment; every code appears once.
TEST(OkiAdpcm, DecodesEveryCodeWithItsIndexAdjustment) {
  struct Step {
    unsigned code;
    int signal, index;
  };
  const Step steps[] = {{0x7, 30, 8},     {0xF, -33, 16},   {0x0, -24, 15},   {0x1, 0, 14},
                        {0x2, 37, 13},    {0x3, 83, 12},    {0x4, 139, 14},   {0x5, 221, 18},
                        {0x6, 364, 24},   {0xE, 110, 30},   {0xD, -272, 34},  {0xC, -731, 36},
                        {0xB, -1162, 35}, {0xA, -1442, 34}, {0x9, -1595, 33}, {0x8, -1641, 32}};
  OkiAdpcm decoder{0, 0};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    EXPECT_EQ(okiAdpcmDecode(decoder, step.code), step.signal);
    EXPECT_EQ(decoder.signal, step.signal);
    EXPECT_EQ(decoder.stepIndex, step.index);
  }
}

TEST(OkiAdpcm, StepTableRunsFrom16To1552) {
  const int sizes[OKI_STEP_COUNT] = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                                     55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                                     190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                                     658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
  for (int index = 0; index < OKI_STEP_COUNT; ++index) {
    SCOPED_TRACE(index);
    int step = sizes[index];
    // Code 4 adds the step and an eighth; code 0xB subtracts an eighth, a
    // quarter and a half, each truncated on its own.
    OkiAdpcm up{0, uint8_t(index)}, down{0, uint8_t(index)};
    EXPECT_EQ(okiAdpcmDecode(up, 4), step + step / 8);
    EXPECT_EQ(okiAdpcmDecode(down, 0xB), -(step / 8 + step / 4 + step / 2));
  }
}

TEST(OkiAdpcm, SignalAndIndexStayInRange) {
  OkiAdpcm decoder{0, 0};
  for (int i = 0; i < 40; ++i) okiAdpcmDecode(decoder, 7);
  EXPECT_EQ(decoder.signal, 2047);
  EXPECT_EQ(decoder.stepIndex, 48);
  EXPECT_EQ(okiAdpcmDecode(decoder, 0xC), 2047 - (1552 + 194));
  for (int i = 0; i < 40; ++i) okiAdpcmDecode(decoder, 0xF);
  EXPECT_EQ(decoder.signal, -2048);
  for (int i = 0; i < 60; ++i) okiAdpcmDecode(decoder, 8);
  EXPECT_EQ(decoder.stepIndex, 0);
  EXPECT_EQ(okiAdpcmDecode(decoder, 4), -2048 + 16 + 2);
}

// One voice at 0 dB gives four times its 12-bit value; voices add up.
TEST_F(Oki, OutputIsFourTimesTheDecodedSampleAndVoicesAdd) {
  rom.phrase(1, 0x400, {0x7F, 0x00});
  play(1, 0b0001);
  EXPECT_EQ(generate(4), (std::vector<int16_t>{4 * 30, 4 * -33, 4 * -24, 4 * -16}));
  play(1, 0b1111);
  EXPECT_EQ(generate(2), (std::vector<int16_t>{16 * 30, 16 * -33}));
  for (int i = 0; i < 60; ++i) rom[0x800 + i] = 0x77;
  rom.entry(2, 0x800, 0x800 + 59);
  okiReset(chip);
  play(2, 0b1111);
  EXPECT_EQ(generate(120).back(), 4 * 4 * 2047);
}

TEST_F(Oki, PlaysFromStartToEndInclusive) {
  rom.phrase(1, 0x400, {0x12, 0x34, 0x56});
  play(1, 0b0001);
  EXPECT_EQ(okiStatus(chip), 0xF1);
  EXPECT_EQ(busySamples(0b0001), 6);
  EXPECT_EQ(okiStatus(chip), 0xF0);
  EXPECT_EQ(generate(3), (std::vector<int16_t>{0, 0, 0}));
}

// The table's 18-bit addresses for the first and the last entry, bits above
// them ignored; an entry whose end lies before its start plays nothing.
TEST_F(Oki, PhraseTableAddresses) {
  struct Case {
    const char* what;
    int phrase;
    uint8_t entry[6];
    uint32_t start;  // where the phrase really starts, or none
    int samples;
  };
  const uint32_t NONE = ~0u;
  const Case cases[] = {
      {"phrase 0", 0, {0x00, 0x04, 0x00, 0x00, 0x04, 0x03}, 0x400, 8},
      {"phrase 127", 127, {0x00, 0x1F, 0xF0, 0x00, 0x1F, 0xF1}, 0x1FF0, 4},
      {"bits 2-7 of the high bytes", 5, {0xFC, 0x06, 0x00, 0xFC, 0x06, 0x00}, 0x600, 2},
      {"18-bit addresses", 6, {0x03, 0xFF, 0xFE, 0x03, 0xFF, 0xFF}, 0x3FFFE, 4},
      {"end before start", 9, {0x00, 0x05, 0x01, 0x00, 0x05, 0x00}, NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    okiReset(chip);
    std::memcpy(&rom[size_t(c.phrase) * 8], c.entry, 6);
    for (uint32_t a = OKI_PHRASE_TABLE_SIZE; a < 0x2000; ++a) rom[a] = 0x00;
    if (c.start < 0x2000) rom[c.start] = 0x70;  // the start's first code is 7: +30
    play(c.phrase, 0b0100);
    std::vector<int16_t> first = generate(1);
    if (c.samples == 0) {
      EXPECT_EQ(okiStatus(chip), 0xF0);
      EXPECT_EQ(first[0], 0);
      continue;
    }
    // Addresses past this 8 KiB ROM play silence.
    EXPECT_EQ(first[0], c.start < 0x2000 ? 4 * 30 : 0);
    EXPECT_EQ(1 + busySamples(0b0100), c.samples);
  }
}

TEST_F(Oki, StatusHasABitPerPlayingVoice) {
  rom.phrase(1, 0x400, std::vector<uint8_t>(5, 0x11));
  rom.phrase(2, 0x500, std::vector<uint8_t>(2, 0x11));
  play(1, 0b0001);
  play(2, 0b0100);
  EXPECT_EQ(okiStatus(chip), 0xF5);
  generate(3);
  EXPECT_EQ(okiStatus(chip), 0xF5);
  generate(1);  // phrase 2's fourth and last sample
  EXPECT_EQ(okiStatus(chip), 0xF1);
  generate(5);
  EXPECT_EQ(okiStatus(chip), 0xF1);
  generate(1);
  EXPECT_EQ(okiStatus(chip), 0xF0);
}

// Stop bits 3-6 select voices 0-3; bits 0-2 select nothing. A stopped voice
// is silent at once.
TEST_F(Oki, StopCommandStopsTheSelectedVoices) {
  struct Case {
    uint8_t command;
    uint8_t status;
  };
  const Case cases[] = {{0x08, 0xFE}, {0x10, 0xFD}, {0x20, 0xFB}, {0x40, 0xF7},
                        {0x28, 0xFA}, {0x78, 0xF0}, {0x07, 0xFF}, {0x00, 0xFF}};
  std::vector<uint8_t> codes(100, 0x77);
  rom.phrase(1, 0x400, codes);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.command));
    okiReset(chip);
    play(1, 0b1111);
    generate(80);  // every voice has reached 2047
    okiWrite(chip, c.command, rom.rom());
    EXPECT_EQ(okiStatus(chip), c.status);
    int playing = __builtin_popcount(c.status & 15);
    EXPECT_EQ(generate(1)[0], playing * 4 * 2047);
  }
}

// A play command to a busy voice is ignored: the voice keeps its phrase and
// its attenuation; idle voices of the same command still start.
TEST_F(Oki, PlayToABusyVoiceIsIgnored) {
  rom.phrase(1, 0x400, std::vector<uint8_t>(60, 0x77));
  rom.phrase(2, 0x600, std::vector<uint8_t>(30, 0x77));
  play(1, 0b0001);
  generate(100);
  play(2, 0b0011, 8);
  EXPECT_EQ(okiStatus(chip), 0xF3);
  // Voice 0 still plays phrase 1 at full level (2047 by now), voice 1 starts
  // phrase 2 at -24 dB (30 x 16 / 256).
  EXPECT_EQ(generate(1)[0], (2047 * 256 + 30 * 16) >> 6);
  EXPECT_EQ(busySamples(0b0001), 120 - 101);
}

// After the first byte of a play command the next byte is its second byte,
// even with bit 7 clear.
TEST_F(Oki, SecondByteIsNeverAStopCommand) {
  rom.phrase(1, 0x400, std::vector<uint8_t>(10, 0x11));
  play(1, 0b0100);
  okiWrite(chip, 0x81, rom.rom());
  okiWrite(chip, 0x20, rom.rom());  // as a stop: voice 2; as a second byte: voice 1
  EXPECT_EQ(okiStatus(chip), 0xF6);
  okiWrite(chip, 0x20, rom.rom());
  EXPECT_EQ(okiStatus(chip), 0xF2);
}

// The data sheet's levels 0-8; 9-15, which it does not name, play as 8.
constexpr double DATA_SHEET_DB[9] = {0, -3.2, -6.0, -9.2, -12.0, -14.5, -18.0, -20.5, -24.0};

TEST(OkiAttenuation, GainsAreTheDataSheetsLevels) {
  const int gains[16] = {256, 177, 128, 89, 64, 48, 32, 24, 16, 16, 16, 16, 16, 16, 16, 16};
  for (unsigned level = 0; level < 16; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(okiAttenuationGain(level), gains[level]);
    // The 1/256 steps keep every level within 0.1 dB of the sheet.
    EXPECT_NEAR(20 * std::log10(okiAttenuationGain(level) / 256.0), DATA_SHEET_DB[std::min(level, 8u)], 0.1);
  }
}

TEST_F(Oki, EveryAttenuationLevelPlaysAtItsLevel) {
  rom.phrase(1, 0x400, std::vector<uint8_t>(200, 0x70));  // a saw between +30 and the rest
  double full = 0;
  for (unsigned level = 0; level < 16; ++level) {
    SCOPED_TRACE(level);
    okiReset(chip);
    play(1, 0b0010, level);
    std::vector<int16_t> out = generate(400);
    double energy = 0;
    for (int16_t s : out) energy += double(s) * s;
    if (level == 0) full = energy;
    double db = 10 * std::log10(energy / full);
    EXPECT_NEAR(db, DATA_SHEET_DB[std::min(level, 8u)], 0.15);
  }
}

TEST_F(Oki, PinSevenSelectsTheOutputRate) {
  EXPECT_EQ(okiClocksPerSample(chip), 132u);
  EXPECT_NEAR(okiOutputRate(chip), 7575.76, 0.01);
  okiSetPin7(chip, false);
  EXPECT_EQ(okiClocksPerSample(chip), 165u);
  EXPECT_NEAR(okiOutputRate(chip), 6060.61, 0.01);
  okiSetPin7(chip, true);
  EXPECT_EQ(okiClocksPerSample(chip), 132u);
  okiSetPin7(chip, false);
  okiReset(chip);
  EXPECT_EQ(okiClocksPerSample(chip), 132u);
  okiReset(chip, 2000000);
  EXPECT_NEAR(okiOutputRate(chip), 15151.5, 0.1);
}

// The rate changes when the samples come, never which samples come.
TEST_F(Oki, PinSevenLeavesThePhraseAlone) {
  std::vector<uint8_t> codes;
  for (int i = 0; i < 50; ++i) codes.push_back(uint8_t(i * 37 + 11));
  rom.phrase(1, 0x400, codes);
  play(1, 0b0001);
  std::vector<int16_t> steady = generate(100);
  okiReset(chip);
  play(1, 0b0001);
  std::vector<int16_t> switched = generate(30);
  okiSetPin7(chip, false);
  for (int16_t s : generate(40)) switched.push_back(s);
  okiSetPin7(chip, true);
  for (int16_t s : generate(30)) switched.push_back(s);
  EXPECT_EQ(switched, steady);
}

// The ROM here is 0x440 bytes; the chip addresses 256 KiB. Addresses past the
// ROM play silence while the voice stays busy up to its end address.
TEST(OkiShortRom, PhrasesPastTheRomPlaySilence) {
  struct Case {
    const char* what;
    uint32_t start, end;
    int audible;  // samples inside the ROM
  };
  const Case cases[] = {
      {"runs past the end", 0x43E, 0x445, 4},
      {"starts at the end", 0x440, 0x443, 0},
      {"at the top of the address space", 0x3FFF0, 0x3FFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleRomFixture rom(0x440);
    for (uint32_t a = OKI_PHRASE_TABLE_SIZE; a < 0x440; ++a) rom[a] = 0x77;
    rom.entry(1, c.start, c.end);
    Okim6295 chip;
    okiReset(chip);
    okiWrite(chip, 0x81, rom.rom());
    okiWrite(chip, 0x10, rom.rom());
    int samples = 2 * int(c.end - c.start + 1);
    std::vector<int16_t> out(size_t(samples) + 4);
    okiGenerate(chip, rom.rom(), out.data(), size_t(samples) - 1);
    EXPECT_EQ(okiStatus(chip), 0xF1);
    okiGenerate(chip, rom.rom(), out.data() + samples - 1, 5);
    EXPECT_EQ(okiStatus(chip), 0xF0);
    for (int i = 0; i < samples + 4; ++i) {
      SCOPED_TRACE(i);
      if (i < c.audible)
        EXPECT_NE(out[size_t(i)], 0);
      else
        EXPECT_EQ(out[size_t(i)], 0);
    }
  }
}

// A ROM too short to hold a table entry starts nothing from it.
TEST(OkiShortRom, EntryPastTheRomStartsNothing) {
  for (size_t size : {size_t(0), size_t(5), size_t(0x3FD), size_t(0x3FE)}) {
    SCOPED_TRACE(size);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]());
    OkiRom rom{size ? bytes.get() : nullptr, size};
    Okim6295 chip;
    okiReset(chip);
    okiWrite(chip, 0x80 | 127, rom);
    okiWrite(chip, 0xF0, rom);
    EXPECT_EQ(okiStatus(chip), size == 0x3FE ? 0xFF : 0xF0);
    int16_t out[8];
    okiGenerate(chip, rom, out, 8);
  }
}

TEST_F(Oki, ACopiedStateCarriesOnAlike) {
  std::vector<uint8_t> codes;
  for (int i = 0; i < 80; ++i) codes.push_back(uint8_t(i * 91 + 5));
  rom.phrase(1, 0x400, codes);
  play(1, 0b0101, 3);
  okiWrite(chip, 0x81, rom.rom());  // half a command kept in the copy
  generate(37);
  Okim6295 copy = chip;
  okiWrite(chip, 0x20, rom.rom());
  okiWrite(copy, 0x20, rom.rom());
  std::vector<int16_t> original = generate(200);
  std::vector<int16_t> copied(200);
  okiGenerate(copy, rom.rom(), copied.data(), copied.size());
  EXPECT_EQ(copied, original);
  EXPECT_EQ(okiStatus(copy), okiStatus(chip));
}

TEST_F(Oki, ResetStopsEverything) {
  rom.phrase(1, 0x400, std::vector<uint8_t>(10, 0x77));
  play(1, 0b1111);
  okiWrite(chip, 0x81, rom.rom());
  okiSetPin7(chip, false);
  okiReset(chip);
  EXPECT_EQ(okiStatus(chip), 0xF0);
  EXPECT_EQ(okiClocksPerSample(chip), 132u);
  EXPECT_EQ(generate(2), (std::vector<int16_t>{0, 0}));
  okiWrite(chip, 0x08, rom.rom());  // a stop, not the second byte of the old command
  EXPECT_EQ(okiStatus(chip), 0xF0);
}

}  // namespace
