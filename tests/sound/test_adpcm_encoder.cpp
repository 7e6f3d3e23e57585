// Our ADPCM encoder and sample ROM builder, checked by playing their output on
// the chip; and the WAV and raw sample readers of oki-encode.
#include <gtest/gtest.h>

#include "tests/sound/adpcm_fixtures.h"
#include "tools/oki_adpcm/oki_adpcm.h"

using namespace adpcm_fixtures;

namespace {

// Encodes PCM to ADPCM phrases, packs them into a sample ROM image and plays that image back
// through playPhrase, so that encoder, phrase table and playback must agree with each other. romOf
// joins the two halves: it takes encoded phrases, expects the builder to report no error and hands
// on the image. Phrases are numbered from 1, in the order given. The reader tests stand apart from
// this path and check that a file yields either its samples or an error with no samples.
std::vector<uint8_t> romOf(const std::vector<std::vector<uint8_t>>& phrases,
                           size_t size = OKI_ADDRESS_SPACE) {
  SampleRom rom = buildSampleRom(phrases, size);
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a function
  // that returns a vector.
  EXPECT_EQ(rom.error, "");
  return rom.image;
}

TEST(AdpcmEncoder, PlaysBackAboveTwentyDecibels) {
  struct Case {
    const char* what;
    std::vector<int16_t> pcm;
    int searchDepth;
  };
  // The sample counts are all even, so no padding sample is added and the played length can be
  // compared directly with the input length. A search depth of 1 must reach the same 20 dB as the
  // default.
  const Case cases[] = {
      {"440 Hz sine", sine(440, 20000, 4000), ADPCM_DEFAULT_SEARCH_DEPTH},
      {"110 Hz full-scale sine", sine(110, 32000, 4000), ADPCM_DEFAULT_SEARCH_DEPTH},
      {"900 Hz quiet sine", sine(900, 3000, 4000), ADPCM_DEFAULT_SEARCH_DEPTH},
      {"440 Hz sine, greedy search", sine(440, 20000, 4000), 1},
      {"noise burst", noiseBurst(1, 6000, 1500), ADPCM_DEFAULT_SEARCH_DEPTH},
      {"short noise burst", noiseBurst(7, 1500, 300), ADPCM_DEFAULT_SEARCH_DEPTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> phrase = adpcmEncode(c.pcm.data(), c.pcm.size(), c.searchDepth);
    std::vector<int16_t> played = playPhrase(romOf({phrase}), 1);
    EXPECT_EQ(played.size(), c.pcm.size());
    EXPECT_GE(snrDb(c.pcm, played), 20.0);
  }
}

// At the smallest step, 16, the smallest change a code can make is 16 / 8 = 2, and a voice at full
// level puts out four times the decoded value. Silence may therefore waver by 8 at most; a larger
// value means that the encoder let the step or the signal drift.
TEST(AdpcmEncoder, SilenceStaysWithinTheSmallestStep) {
  std::vector<int16_t> silence(1000, 0);
  std::vector<int16_t> played = playPhrase(romOf({adpcmEncode(silence.data(), silence.size())}), 1);
  ASSERT_EQ(played.size(), 1000u);
  for (int16_t s : played) ASSERT_LE(std::abs(s), 4 * 2);
}

// Two samples a byte; an odd count gets a padding sample near the last one.
TEST(AdpcmEncoder, OddCountsArePaddedToWholeBytes) {
  for (int count : {1, 2, 5, 6, 7}) {
    SCOPED_TRACE(count);
    std::vector<int16_t> ramp;
    for (int i = 0; i < count; ++i) ramp.push_back(int16_t(300 * (i + 1)));
    std::vector<uint8_t> phrase = adpcmEncode(ramp.data(), ramp.size());
    ASSERT_EQ(phrase.size(), size_t(count + 1) / 2);
    std::vector<int16_t> played = playPhrase(romOf({phrase}), 1);
    // With count 5 the phrase has (5 + 1) / 2 = 3 bytes and plays 6 samples; with count 6 it also
    // has 3 bytes, and nothing is added.
    ASSERT_EQ(played.size(), size_t(count + (count & 1)));
    if (count & 1) {
      // The chip's output is a quarter of the 16-bit input scale, hence the factor 4. For count 5
      // the padding sample must lie within 300 of 1500, so a padding of zero would fail.
      EXPECT_NEAR(played.back() * 4, ramp.back(), 300);
    }
  }
  EXPECT_TRUE(adpcmEncode(nullptr, 0).empty());
}

TEST(SampleRom, TableEntriesPointAtThePhrases) {
  // Lengths 3, 1 and 5 are packed without gaps from 0x400: 0x400-0x402, 0x403-0x403 and
  // 0x404-0x408. The one-byte phrase has equal start and end addresses, because the end is
  // inclusive.
  std::vector<std::vector<uint8_t>> phrases = {{0x11, 0x22, 0x33}, {0x44}, {0x55, 0x66, 0x77, 0x78, 0x79}};
  std::vector<uint8_t> image = romOf(phrases, 0x800);
  ASSERT_EQ(image.size(), 0x800u);
  const uint8_t expected[4][6] = {{0, 0, 0, 0, 0, 0},
                                  {0x00, 0x04, 0x00, 0x00, 0x04, 0x02},
                                  {0x00, 0x04, 0x03, 0x00, 0x04, 0x03},
                                  {0x00, 0x04, 0x04, 0x00, 0x04, 0x08}};
  // An entry takes eight bytes: a three-byte start, a three-byte end, high byte first, and two
  // more that are not compared here. Entry 0 stays zero, since the first phrase is number 1.
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(std::vector<uint8_t>(&image[n * 8], &image[n * 8 + 6]),
              std::vector<uint8_t>(expected[n], expected[n] + 6));
  std::vector<uint8_t> contents(image.begin() + 0x400, image.begin() + 0x409);
  EXPECT_EQ(contents, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x78, 0x79}));
  // The table after entry 3, which ends at byte 31, and the ROM after the last phrase must be
  // zero.
  for (size_t a = 32; a < 0x400; ++a) ASSERT_EQ(image[a], 0) << a;
  for (size_t a = 0x409; a < 0x800; ++a) ASSERT_EQ(image[a], 0) << a;
  EXPECT_EQ(playPhrase(image, 1).size(), 6u);
  EXPECT_EQ(playPhrase(image, 2).size(), 2u);
  EXPECT_EQ(playPhrase(image, 3).size(), 10u);
}

// Phrases above 64 KiB need the table's top address bits; the last one ends
// at the chip's last address.
TEST(SampleRom, FillsTheWholeAddressSpace) {
  std::vector<int16_t> tone = sine(300, 15000, 2 * 0x10000);
  std::vector<uint8_t> first = adpcmEncode(tone.data(), tone.size());
  std::vector<uint8_t> last = first;
  // The first two phrases take 65536 bytes each, so the third gets 262144 - 1024 - 131072 = 130048
  // bytes. The resize lengthens the copy with zero bytes.
  last.resize(OKI_ADDRESS_SPACE - OKI_PHRASE_TABLE_SIZE - 2 * first.size());
  std::vector<uint8_t> image = romOf({first, first, last});
  // Phrase 2 starts at 0x10400 and phrase 3 at 0x20400, so the high bytes of their start addresses
  // are 1 and 2. Phrase 3 ends at 0x3FFFF.
  EXPECT_EQ(image[16], 0x01);
  EXPECT_EQ(image[24], 0x02);
  EXPECT_EQ(std::vector<uint8_t>(&image[27], &image[30]), (std::vector<uint8_t>{0x03, 0xFF, 0xFF}));
  std::vector<int16_t> played = playPhrase(image, 2);
  EXPECT_EQ(played.size(), tone.size());
  EXPECT_GE(snrDb(tone, played), 20.0);
  EXPECT_EQ(playPhrase(image, 3).size(), 2 * last.size());
}

TEST(SampleRom, RefusesWhatDoesNotFit) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> phrases;
    size_t size;
    const char* error;
    // The number of the phrase at fault, counted from 1, or 0 when the ROM size itself is refused.
    int phrase;
  };
  const std::vector<uint8_t> kilobyte(1024, 0x11);
  // Each case breaks one limit. The two kilobyte phrases get 3071 bytes: after the table and
  // phrase 1, 1023 remain for phrase 2. The 128 one-byte phrases would fit in 4096 bytes, so only
  // their number is refused.
  const Case cases[] = {
      {"larger than the address space", {{1}}, OKI_ADDRESS_SPACE + 1, "larger than the 262144 bytes", 0},
      {"only the table", {{1}}, OKI_PHRASE_TABLE_SIZE, "no room after the 1024-byte phrase table", 0},
      {"a phrase too long",
       {kilobyte, kilobyte},
       2048 + 1023,
       "phrase 2 needs 1024 bytes; the ROM has 1023 left",
       2},
      {"an empty phrase", {{1}, {}}, 4096, "phrase 2 is empty", 2},
      {"128 phrases", std::vector<std::vector<uint8_t>>(128, {1}), 4096, "the table holds phrases 1 to 127",
       128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleRom rom = buildSampleRom(c.phrases, c.size);
    EXPECT_TRUE(rom.image.empty());
    EXPECT_NE(rom.error.find(c.error), std::string::npos) << rom.error;
    EXPECT_EQ(rom.phrase, c.phrase);
  }
  // The same limits met exactly: 1024 + 2 * 1024 = 3072 bytes, and 127 phrases of one byte each
  // behind the table.
  EXPECT_EQ(buildSampleRom({kilobyte, kilobyte}, 3072).error, "");
  EXPECT_EQ(buildSampleRom(std::vector<std::vector<uint8_t>>(127, {1}), 1024 + 127).error, "");
}

TEST(WavReader, ReadsSixteenBitMonoPcm) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  struct Case {
    const char* what;
    std::string file;
  };
  // The LIST body has seven bytes. RIFF chunks start at even offsets, so the reader has to step
  // over a pad byte to find the data chunk. Bytes behind the data must not turn into samples.
  const Case cases[] = {
      {"plain", monoWav(samples, 7576)},
      {"extensible", riff({{"fmt ", extensibleBody(1, 7576)}, {"data", pcmBody(samples)}})},
      {"odd chunk before the data",
       riff({{"fmt ", fmtBody(1, 1, 7576, 16)}, {"LIST", "INFOabc"}, {"data", pcmBody(samples)}})},
      {"extra bytes after the data",
       riff({{"fmt ", fmtBody(1, 1, 7576, 16)}, {"data", pcmBody(samples)}}) + "junk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcmSamples pcm = readWav(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    EXPECT_EQ(pcm.error, "");
    EXPECT_EQ(pcm.samples, samples);
    EXPECT_EQ(pcm.rate, 7576u);
  }
}

TEST(WavReader, RefusesOtherFilesWithAReason) {
  const std::string fmt = fmtBody(1, 1, 7576, 16);
  const std::string data = pcmBody({1, 2, 3});
  std::string cutShort = riff({{"fmt ", fmt}, {"data", data}});
  // One byte less than the data chunk's length promises; the reader must refuse the file rather
  // than return the samples that are there.
  cutShort.resize(cutShort.size() - 1);
  // The chunk claims 4294967295 bytes and only four follow. An offset advanced by that length in
  // 32 bits would wrap around, so this checks that the search simply ends.
  std::string hugeChunk = riff({{"fmt ", fmt}}) + "LIST" + le32(0xFFFFFFFF) + "abcd";
  struct Case {
    const char* what;
    std::string file;
    const char* error;
  };
  // The AVI header is built with an explicit length of 12, because a string made from the literal
  // alone would end at its first zero byte. The extensible cases keep the real format in the
  // longer fmt body, so a body of plain length is too short for them.
  const Case cases[] = {
      {"empty", "", "not a WAV file"},
      {"text", "just some text, not a sound", "not a WAV file"},
      {"RIFF but not WAVE", std::string("RIFF\x04\0\0\0AVI ", 12), "not a WAV file"},
      {"stereo", riff({{"fmt ", fmtBody(1, 2, 7576, 16)}, {"data", data}}), "2 channels; mono is needed"},
      {"8-bit", riff({{"fmt ", fmtBody(1, 1, 7576, 8)}, {"data", data}}), "8-bit samples; 16-bit is needed"},
      {"float", riff({{"fmt ", fmtBody(3, 1, 7576, 32)}, {"data", data}}), "not PCM (format 3)"},
      {"extensible float", riff({{"fmt ", extensibleBody(3, 7576)}, {"data", data}}), "not PCM"},
      {"short extensible", riff({{"fmt ", fmtBody(0xFFFE, 1, 7576, 16)}, {"data", data}}), "too short"},
      {"short fmt", riff({{"fmt ", fmt.substr(0, 14)}, {"data", data}}), "fmt chunk is too short"},
      {"no fmt", riff({{"data", data}}), "data chunk comes before its fmt chunk"},
      {"no chunks", riff({}), "no fmt chunk"},
      {"no data", riff({{"fmt ", fmt}}), "no data chunk"},
      {"data cut short", cutShort, "data chunk is cut short"},
      {"half a sample", riff({{"fmt ", fmt}, {"data", data + "x"}}), "half a sample"},
      {"a chunk longer than the file", hugeChunk, "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcmSamples pcm = readWav(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    EXPECT_TRUE(pcm.samples.empty());
    EXPECT_NE(pcm.error.find(c.error), std::string::npos) << pcm.error;
  }
}

TEST(RawPcmReader, ReadsLittleEndianSamples) {
  const uint8_t bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80};
  PcmSamples pcm = readRawPcm(bytes, sizeof bytes);
  EXPECT_EQ(pcm.error, "");
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0x1234, -1, -32768}));
  EXPECT_EQ(pcm.rate, 0u);
  // Five bytes hold two whole samples and a half; the whole input is refused, not just the odd
  // byte.
  pcm = readRawPcm(bytes, 5);
  EXPECT_TRUE(pcm.samples.empty());
  EXPECT_NE(pcm.error.find("not a whole number of 16-bit samples"), std::string::npos);
}

}  // namespace
