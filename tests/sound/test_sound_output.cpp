// The output stage: exact frame lengths, the resampler's quality (pitch,
// level, noise, aliasing), the volume and the rate trim.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/sound_output.h"

namespace {

constexpr uint32_t FRAMES_PER_HOUR = 1491 * 3600 / 25;  // 59.64 a second

struct Output {
  std::unique_ptr<SoundOutput> stage = std::make_unique<SoundOutput>();
  explicit Output(uint32_t rate = SOUND_DEFAULT_RATE) { EXPECT_TRUE(soundOutputOpen(*stage, rate)); }
  ~Output() { soundOutputClose(*stage); }
};

// Frames of a tone at the board's rate, each frame as long as the board makes
// it, through the stage; returns the output and checks every frame's length.
std::vector<int16_t> playTone(SoundOutput& stage, double hz, double amplitude, int frames,
                              uint32_t* largestFifo = nullptr) {
  SoundOutput lengths = stage;  // the same carried fraction, for the expected lengths
  uint32_t remainder = 0;
  uint64_t n = 0, tStates = 0;
  std::vector<int16_t> out;
  for (int f = 0; f < frames; ++f) {
    // The board's samples of this frame: those whose time falls into it.
    tStates += soundSliceLength(remainder);
    tStates += soundSliceLength(remainder);
    std::vector<int16_t> input;
    while (n < tStates / 64) {
      double t = n / SOUND_OUTPUT_RATE;
      input.push_back(int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * t))));
      ++n;
    }
    SoundSamples made = soundOutputFrame(stage, input.data(), uint32_t(input.size()));
    EXPECT_EQ(made.count, soundOutputFrameLength(lengths)) << "frame " << f;
    out.insert(out.end(), made.data, made.data + made.count);
    if (largestFifo) *largestFifo = std::max(*largestFifo, stage.fifoCount);
  }
  return out;
}

// Least-squares fit of a sine of known frequency: its amplitude and the
// power of what is left, from sample first on.
struct Fit {
  double amplitude;
  double residualDb;  // residual power against the tone's, in dB
};
Fit fitTone(const std::vector<int16_t>& s, double hz, double rate, size_t first) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t i = first; i < s.size(); ++i) {
    double w = 2 * M_PI * hz * i / rate, sn = std::sin(w), cs = std::cos(w);
    ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += s[i] * sn, yc += s[i] * cs;
  }
  double det = ss * cc - sc * sc;
  double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double residual = 0, tone = 0;
  for (size_t i = first; i < s.size(); ++i) {
    double w = 2 * M_PI * hz * i / rate;
    double model = a * std::sin(w) + b * std::cos(w);
    residual += (s[i] - model) * (s[i] - model);
    tone += model * model;
  }
  return Fit{std::hypot(a, b) / 32767, 10 * std::log10(residual / tone)};
}

double rmsFrom(const std::vector<int16_t>& s, size_t first) {
  double sum = 0;
  for (size_t i = first; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(s.size() - first));
}

}  // namespace

TEST(SoundOutput, AnHourOfFramesIsExactlyAnHourOfSamples) {
  for (uint32_t rate : {48000u, 44100u, 22050u, 96000u}) {
    Output o(rate);
    uint64_t total = 0;
    const uint32_t low = rate * 25 / 1491;
    for (uint32_t f = 0; f < FRAMES_PER_HOUR; ++f) {
      uint32_t n = soundOutputFrameLength(*o.stage);
      ASSERT_TRUE(n == low || n == low + 1) << rate << ": " << n;
      total += n;
    }
    EXPECT_EQ(total, uint64_t(rate) * 3600) << rate;
  }
}

TEST(SoundOutput, ResamplesATonePreservingPitchAndLevel) {
  Output o;
  uint32_t largestFifo = 0;
  std::vector<int16_t> out = playTone(*o.stage, 1000, 0.5, 300, &largestFifo);
  EXPECT_EQ(o.stage->repeatedSamples, 0u);
  EXPECT_EQ(o.stage->droppedInput, 0u);
  EXPECT_LT(largestFifo, 1200u);  // about one frame of input: the FIFO does not grow
  Fit fit = fitTone(out, 1000, 48000, 4800);
  EXPECT_NEAR(fit.amplitude, 0.5, 0.005);
  EXPECT_LT(fit.residualDb, -70);  // noise and distortion at least 70 dB down
}

// A tone above the output's Nyquist frequency (but below the board's) must
// be filtered away, not folded back into the audible band.
TEST(SoundOutput, TonesAboveTheOutputBandAreRemoved) {
  Output o;
  std::vector<int16_t> out = playTone(*o.stage, 26000, 0.5, 60);
  EXPECT_LT(rmsFrom(out, 4800), 0.5 * 32767 / std::sqrt(2.0) / 1000);  // at least 60 dB down
}

TEST(SoundOutput, VolumeFollowsTheSquareOfTheSetting) {
  struct Case {
    int32_t volume;
    double gain;
  };
  for (Case c :
       {Case{100, 1.0}, Case{50, 0.25}, Case{10, 0.01}, Case{0, 0.0}, Case{150, 1.0}, Case{-5, 0.0}}) {
    Output o;
    soundOutputSetVolume(*o.stage, c.volume);
    std::vector<int16_t> out = playTone(*o.stage, 1000, 0.5, 60);
    if (c.gain == 0) {
      EXPECT_EQ(rmsFrom(out, 0), 0) << c.volume;
      continue;
    }
    EXPECT_NEAR(fitTone(out, 1000, 48000, 4800).amplitude, 0.5 * c.gain, 0.005 * c.gain) << c.volume;
  }
}

// The trim lengthens or shortens every frame; the emulated time does not
// change, so the same input still covers each frame and the FIFO holds steady.
TEST(SoundOutput, RateTrimScalesTheFramesWithoutStarvingOrFloodingTheFifo) {
  for (double trim : {1.01, 0.99, 1.0037}) {
    Output o;
    soundOutputSetTrim(*o.stage, trim);
    uint32_t largestFifo = 0;
    std::vector<int16_t> out = playTone(*o.stage, 1000, 0.5, 600, &largestFifo);
    EXPECT_NEAR(double(out.size()), 600 * 48000 * trim / 59.64, 2) << trim;
    EXPECT_EQ(o.stage->repeatedSamples, 0u) << trim;
    EXPECT_EQ(o.stage->droppedInput, 0u) << trim;
    EXPECT_LT(largestFifo, 1200u) << trim;
    // The same tone spread over more samples: its pitch at the output rate moves by the trim.
    EXPECT_LT(fitTone(out, 1000 / trim, 48000, 4800).residualDb, -60) << trim;
  }
  Output o;
  soundOutputSetTrim(*o.stage, 1.5);
  EXPECT_EQ(o.stage->trim, SOUND_MAX_TRIM);
  soundOutputSetTrim(*o.stage, std::nan(""));
  EXPECT_EQ(o.stage->trim, 1.0);
}

TEST(SoundOutput, RateIsClampedAndRestartDropsTheBufferedInput) {
  Output low(100), high(10000000);
  EXPECT_EQ(low.stage->rate, SOUND_MIN_RATE);
  EXPECT_EQ(high.stage->rate, SOUND_MAX_RATE);
  Output o;
  playTone(*o.stage, 1000, 0.9, 10);
  soundOutputRestart(*o.stage);
  std::vector<int16_t> silence(469 * 2, 0);
  SoundSamples after = soundOutputFrame(*o.stage, silence.data(), uint32_t(silence.size()));
  int peak = 0;
  for (uint32_t i = 0; i < after.count; ++i) peak = std::max(peak, std::abs(int(after.data[i])));
  EXPECT_EQ(peak, 0);
}

TEST(SoundOutput, SilentFramesHaveTheFramesLength) {
  Output o(44100);
  SoundOutput lengths = *o.stage;
  for (int f = 0; f < 100; ++f) {
    SoundSamples s = soundOutputSilentFrame(*o.stage);
    ASSERT_EQ(s.count, soundOutputFrameLength(lengths));
    for (uint32_t i = 0; i < s.count; ++i) ASSERT_EQ(s.data[i], 0);
  }
}
