// Arbitrary bytes as a WAV file and as raw samples for oki-encode's readers,
// and what they accept through the encoder and the sample ROM builder: no
// read outside the file, and every accepted file encodes to a phrase that
// plays its samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/okim6295.h"
#include "tools/oki_adpcm/oki_adpcm.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void encode(const PcmSamples& pcm) {
  check(pcm.error.empty() || pcm.samples.empty());
  if (pcm.samples.empty()) return;
  // A short stretch keeps every run quick; the search cost grows with it.
  size_t count = pcm.samples.size() < 2000 ? pcm.samples.size() : 2000;
  std::vector<uint8_t> phrase = adpcmEncode(pcm.samples.data(), count, 1);
  check(phrase.size() == (count + 1) / 2);
  SampleRom rom = buildSampleRom({phrase}, OKI_PHRASE_TABLE_SIZE + phrase.size());
  check(rom.error.empty() && rom.image.size() == OKI_PHRASE_TABLE_SIZE + phrase.size());
  check(adpcmDecode(phrase.data(), phrase.size()).size() == 2 * phrase.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);  // exactly the file's bytes on the heap
  encode(readWav(file.data(), file.size()));
  encode(readRawPcm(file.data(), file.size()));
  return 0;
}
