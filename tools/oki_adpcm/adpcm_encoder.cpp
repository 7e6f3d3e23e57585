// The encoder: for every sample the code whose decoded value, together with
// the best codes for the next samples of the search window, lies closest to
// the input in the squared-error sense.
#include <limits>

#include "sound/okim6295.h"
#include "tools/oki_adpcm/oki_adpcm.h"

namespace {

// The smallest squared error over the next depth samples (fewer at the end)
// from this decoder state; code receives the first code of that path.
double searchCost(const OkiAdpcm& from, const double* target, size_t left, int depth, unsigned* code) {
  double best = std::numeric_limits<double>::infinity();
  for (unsigned candidate = 0; candidate < 16; ++candidate) {
    OkiAdpcm next = from;
    double error = okiAdpcmDecode(next, candidate) - target[0];
    double cost = error * error;
    // The rest of the window only adds error: a path already worse than the
    // best one needs no look further.
    if (depth > 1 && left > 1 && cost < best)
      cost += searchCost(next, target + 1, left - 1, depth - 1, nullptr);
    if (cost < best) {
      best = cost;
      if (code) *code = candidate;
    }
  }
  return best;
}

}  // namespace

std::vector<uint8_t> adpcmEncode(const int16_t* pcm, size_t count, int searchDepth) {
  // The decoder works in 12 bits: one of its steps is 16 input steps.
  std::vector<double> targets(count + (count & 1));
  for (size_t i = 0; i < count; ++i) targets[i] = pcm[i] / 16.0;
  if (count & 1) targets[count] = targets[count - 1];

  int depth = searchDepth < 1 ? 1 : searchDepth;
  std::vector<uint8_t> phrase(targets.size() / 2);
  OkiAdpcm decoder{0, 0};
  for (size_t i = 0; i < targets.size(); ++i) {
    unsigned code = 0;
    searchCost(decoder, &targets[i], targets.size() - i, depth, &code);
    okiAdpcmDecode(decoder, code);
    phrase[i / 2] |= uint8_t((i & 1) ? code : code << 4);
  }
  return phrase;
}

std::vector<int16_t> adpcmDecode(const uint8_t* phrase, size_t bytes) {
  std::vector<int16_t> samples;
  samples.reserve(bytes * 2);
  OkiAdpcm decoder{0, 0};
  for (size_t i = 0; i < bytes; ++i) {
    samples.push_back(int16_t(okiAdpcmDecode(decoder, phrase[i] >> 4)));
    samples.push_back(int16_t(okiAdpcmDecode(decoder, phrase[i] & 15)));
  }
  return samples;
}
