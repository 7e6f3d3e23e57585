// The demo's sound program on a sound board of its own, with the ROMs the
// build packs into the demo's ROM set: the tune's notes sound at their
// pitches (each track heard alone through the program's solo command, the
// notes read from the tune's table in the program), the effects play on
// their voices for their phrases' lengths, a command repeated without its
// bit 7 flipped is not a new one, and the fade latch lowers the music by
// exactly its steps. A saved state of the board continues with the same
// sound, effects and fade included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "sound/sound_board.h"
#include "sound/sound_board_state.h"
#include "tests/test_support.h"

namespace {

const std::string DEMO_BUILD = std::string(BRAVIK_BINARY_DIR) + "/demo";
constexpr uint32_t PROGRAM_SIZE = 0x8000;  // drv/demo.drv's Z80ROM
constexpr uint32_t SLICE_CYCLES = 100000;  // the demo's 68000 at 12 MHz
constexpr double RATE = SOUND_OUTPUT_RATE;

// Commands of the sound program (demo/README.md).
constexpr uint8_t SHOT = 0x01, HIT = 0x02, COIN = 0x03, MUSIC = 0x10, STOP = 0x11,
                  SOLO = 0x20;  // + track, 8: all

struct DemoSound {
  std::vector<uint8_t> program;
  std::vector<uint8_t> samples;
  std::unique_ptr<SoundBoard> board = std::make_unique<SoundBoard>();
  uint8_t toggle = 0;

  DemoSound() {
    std::string code = readFile(DEMO_BUILD + "/sound/sound.bin");
    std::string rom = readFile(DEMO_BUILD + "/samples/samples.bin");
    program.assign(code.begin(), code.end());
    program.resize(PROGRAM_SIZE, 0xFF);  // as the ROM set pads it
    samples.assign(rom.begin(), rom.end());
    soundBoardAttach(*board, program.data(), PROGRAM_SIZE, samples.data(), uint32_t(samples.size()));
    soundBoardPowerOn(*board);
  }
  bool loaded() const { return program[0] != 0xFF && !samples.empty(); }

  // As the 68000 sends a command: bit 7 flipped from the last one's.
  void send(uint8_t command) {
    soundBoardWriteLatch(*board, SOUND_COMMAND_LATCH, uint8_t(command | toggle), 0);
    toggle ^= 0x80;
  }
  void sendRaw(uint8_t value) { soundBoardWriteLatch(*board, SOUND_COMMAND_LATCH, value, 0); }
  void fade(uint8_t level) { soundBoardWriteLatch(*board, SOUND_FADE_LATCH, level, 0); }

  // The samples of the next frames (two slices each).
  std::vector<int16_t> run(int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < 2 * frames; ++i) {
      soundBoardRunSlice(*board, SLICE_CYCLES);
      SoundSamples made = soundBoardSamples(*board);
      out.insert(out.end(), made.data, made.data + made.count);
      soundBoardClearSamples(*board);
    }
    return out;
  }
  uint8_t voices() const { return okiStatus(board->state.oki) & 0x0F; }
};

#define REQUIRE_DEMO_SOUND(demo) \
  ASSERT_TRUE((demo).loaded()) << "the demo's sound ROMs are not in " << DEMO_BUILD

// ---- the tune's table (the header at 0x0100 of the program) ------------------
struct Note {
  uint8_t midi;  // 0: a rest
  uint32_t steps;
};
struct Track {
  uint8_t channel;
  uint8_t gate;  // ticks before a note's end at which its key goes off
  std::vector<Note> notes;
};
struct Tune {
  uint32_t ticksPerStep;
  uint32_t samplesPerTick;
  std::vector<Track> tracks;
  double stepSamples() const { return double(ticksPerStep) * samplesPerTick; }
};

Tune readTune(const std::vector<uint8_t>& rom) {
  auto word = [&](size_t at) { return uint32_t(rom[at] | rom[at + 1] << 8); };
  Tune tune{rom[0x101], word(0x102), {}};
  for (uint32_t t = 0; t < rom[0x100]; ++t) {
    const size_t record = 0x104 + 6 * t;
    Track track{rom[record], rom[record + 1], {}};
    for (size_t at = word(record + 4); at + 1 < rom.size() && rom[at] != 0xFF; at += 2)
      track.notes.push_back({rom[at], rom[at + 1]});
    tune.tracks.push_back(track);
  }
  return tune;
}

double midiFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
double cents(double frequency, double reference) { return 1200.0 * std::log2(frequency / reference); }

// ---- pitch -------------------------------------------------------------------
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(length));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
      }
    }
  }
}

// The fundamental of samples [from, to), to within a bin of the spectrum:
// its strongest peak, or the lowest of that peak's subharmonics that is a
// peak of at least a fifth of it.
double roughFundamental(const std::vector<int16_t>& samples, size_t from, size_t to) {
  size_t n = 1;
  while (n < 4 * (to - from)) n <<= 1;
  std::vector<std::complex<double>> spectrum(n);
  for (size_t i = from; i < to; ++i)
    spectrum[i - from] =
        samples[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i - from) / double(to - from - 1)));
  fft(spectrum);
  const double bin = RATE / double(n);
  auto magnitude = [&](size_t k) { return std::abs(spectrum[k]); };
  const size_t lowest = size_t(25.0 / bin), highest = size_t(5000.0 / bin);
  size_t peak = lowest;
  for (size_t k = lowest; k < highest; ++k)
    if (magnitude(k) > magnitude(peak)) peak = k;
  size_t chosen = peak;
  for (int divisor = 2; divisor <= 4; ++divisor) {
    const size_t centre = peak / size_t(divisor), reach = centre / 50 + 2;
    if (centre < lowest + reach) break;
    size_t best = centre - reach;
    for (size_t k = centre - reach; k <= centre + reach; ++k)
      if (magnitude(k) > magnitude(best)) best = k;
    if (magnitude(best) >= 0.2 * magnitude(peak) && magnitude(best) > magnitude(best - 1) &&
        magnitude(best) > magnitude(best + 1))
      chosen = best;
  }
  return double(chosen) * bin;
}

// The mean frequency of the tone near `rough` over [from, to): its phase
// advance between two points, each phase that of the samples turned down by
// `rough` and averaged over four of its periods (which cancels the
// harmonics), the phase followed in between. With a vibrato of
// `vibratoPeriod` samples the two points lie whole vibrato periods apart,
// so that the vibrato adds nothing to the advance.
double meanFrequency(const std::vector<int16_t>& samples, size_t from, size_t to, double rough,
                     double vibratoPeriod) {
  const size_t average = size_t(std::lround(4 * RATE / rough));
  if (to - from <= average + 1) return rough;
  std::vector<std::complex<double>> sums(to - from + 1);
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * rough / RATE);
  std::complex<double> turn = 1;
  for (size_t i = from; i < to; ++i, turn *= step)
    sums[i - from + 1] = sums[i - from] + double(samples[i]) * turn;
  auto phase = [&](size_t at) { return std::arg(sums[at + average] - sums[at]); };
  double span = double(to - from - average);
  if (vibratoPeriod > 0 && span >= vibratoPeriod) span = std::floor(span / vibratoPeriod) * vibratoPeriod;
  const size_t last = size_t(std::lround(span)), stride = average / 4 + 1;
  double advance = 0, previous = phase(0);
  for (size_t at = stride; at < last + stride; at += stride) {
    const double now = phase(std::min(at, last));
    advance += std::remainder(now - previous, 2 * std::numbers::pi);
    previous = now;
  }
  return rough + advance / (2 * std::numbers::pi * double(last)) * RATE;
}

// The first sample that is not silence.
size_t onset(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > 32) return i;
  return samples.size();
}

double rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(to - from));
}

// ---- the tests ---------------------------------------------------------------
// A track of another length would drift against the others with every loop.
TEST(DemoSound, EveryTrackIsEightBarsLong) {
  DemoSound demo;
  REQUIRE_DEMO_SOUND(demo);
  const Tune tune = readTune(demo.program);
  ASSERT_EQ(tune.tracks.size(), 8u);
  for (size_t t = 0; t < tune.tracks.size(); ++t) {
    uint32_t steps = 0;
    for (const Note& note : tune.tracks[t].notes) steps += note.steps;
    EXPECT_EQ(steps, 8u * 16) << "track " << t;
  }
}

// Each pitched track alone: every note of its first loop, in the middle of
// its time, at the equal-tempered pitch of the note the table holds (the
// lead with its vibrato).
TEST(DemoSound, EachTracksNotesSoundAtTheirPitches) {
  // The LFO of the program's chip setup (LFRQ 0xCA) steps its 36-bit phase
  // by 26 << 18 a sample.
  const double lfoPeriod = double(1 << 18) / 26;
  struct Case {
    uint8_t track;
    const char* name;
    double vibratoPeriod;
  } cases[] = {
      {0, "lead", lfoPeriod}, {1, "bass", 0}, {2, "low pad", 0}, {3, "middle pad", 0}, {4, "high pad", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoSound demo;
    REQUIRE_DEMO_SOUND(demo);
    const Tune tune = readTune(demo.program);
    const Track& track = tune.tracks[c.track];
    demo.send(SOLO + c.track);
    demo.run(2);
    demo.send(MUSIC);
    std::vector<int16_t> out = demo.run(60 * 17);
    const size_t start = onset(out);
    ASSERT_LT(start, size_t(RATE / 30)) << "the tune did not start within two ticks";
    double at = double(start);
    int checked = 0;
    for (const Note& note : track.notes) {
      const double length = note.steps * tune.stepSamples();
      if (note.midi) {
        // The note after its attack until its key-off (as the operators'
        // levels change, the phase of an FM tone's fundamental moves).
        const size_t from = size_t(at + 0.15 * length);
        const size_t to = size_t(at + length) - track.gate * tune.samplesPerTick - 64;
        ASSERT_LE(to, out.size());
        // Each pass turns the samples down by a closer frequency, so that the
        // average cancels the harmonics better.
        double measured = roughFundamental(out, from, to);
        for (int pass = 0; pass < 3; ++pass)
          measured = meanFrequency(out, from, to, measured, c.vibratoPeriod);
        EXPECT_NEAR(cents(measured, midiFrequency(note.midi)), 0.0, 3.0)
            << "note " << checked << " (MIDI " << int(note.midi) << ", " << midiFrequency(note.midi)
            << " Hz) sounds at " << measured << " Hz";
        ++checked;
      }
      at += length;
    }
    EXPECT_GE(checked, 8);
  }
}

// A track alone is alone: with the snare, which rests for the first beat,
// as the only track heard, the first beat is silent (every other track
// starts a note on it), the second has the snare; then every track again.
TEST(DemoSound, SoloSilencesTheOtherTracks) {
  DemoSound demo;
  REQUIRE_DEMO_SOUND(demo);
  demo.send(SOLO + 6);
  demo.run(2);
  demo.send(MUSIC);
  std::vector<int16_t> alone = demo.run(60);
  const size_t beat = size_t(RATE / 2);  // 120 beats a minute
  EXPECT_EQ(rms(alone, 0, beat - 500), 0.0) << "a track other than the snare is heard";
  EXPECT_GT(rms(alone, beat, 2 * beat), 100.0) << "no snare on beat 2";
  demo.send(SOLO + 8);  // every track
  std::vector<int16_t> every = demo.run(60);
  EXPECT_GT(rms(every, beat, every.size()), 4 * rms(alone, beat, 2 * beat)) << "the other tracks stay silent";
}

// Each effect: its voice plays from the tick after the command for its
// phrase's length (the phrase table's addresses, two samples a byte, at
// 1 MHz / 132), then stops; nothing else plays; the output carries it.
TEST(DemoSound, EffectsPlayTheirPhrasesOnTheirVoices) {
  struct Case {
    uint8_t command;
    const char* name;
    int voice;
    int phrase;
  } cases[] = {{SHOT, "shot", 0, 1}, {HIT, "hit", 1, 2}, {COIN, "coin", 2, 3}};
  const double okiRate = 1e6 / 132;
  const double tick = 437 / RATE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoSound demo;
    REQUIRE_DEMO_SOUND(demo);
    const uint8_t* entry = &demo.samples[8 * c.phrase];
    const uint32_t first = (entry[0] & 3) << 16 | entry[1] << 8 | entry[2];
    const uint32_t last = (entry[3] & 3) << 16 | entry[4] << 8 | entry[5];
    ASSERT_GT(last, first);
    const double seconds = 2.0 * (last - first + 1) / okiRate;

    demo.run(2);
    EXPECT_EQ(demo.voices(), 0);
    demo.send(c.command);
    // The status after each slice (half a frame, 8.4 ms): the voice's start
    // and end found to that.
    const double slice = 1 / 119.28;
    double startedAt = -1, stoppedAt = -1, t = 0;
    std::vector<int16_t> heard;
    while (t < seconds + 0.2 && stoppedAt < 0) {
      soundBoardRunSlice(*demo.board, SLICE_CYCLES);
      SoundSamples made = soundBoardSamples(*demo.board);
      heard.insert(heard.end(), made.data, made.data + made.count);
      soundBoardClearSamples(*demo.board);
      t += slice;
      const uint8_t playing = demo.voices();
      EXPECT_EQ(playing & ~(1 << c.voice), 0) << "another voice plays";
      if (playing && startedAt < 0) startedAt = t;
      if (!playing && startedAt >= 0) stoppedAt = t;
    }
    ASSERT_GE(startedAt, 0) << "the voice never played";
    EXPECT_LE(startedAt, tick + slice);
    ASSERT_GE(stoppedAt, 0) << "the voice never stopped";
    EXPECT_NEAR(stoppedAt - startedAt, seconds, slice);
    EXPECT_GT(rms(heard, 0, heard.size()), 300.0) << "the phrase is not heard";
  }
}

// The program acts on each change of the latch: the same byte again is no
// new command; with bit 7 flipped it is.
TEST(DemoSound, ARepeatedCommandNeedsBit7Flipped) {
  DemoSound demo;
  REQUIRE_DEMO_SOUND(demo);
  demo.run(2);
  demo.sendRaw(SHOT);
  demo.run(3);
  EXPECT_EQ(demo.voices(), 1);
  demo.run(30);  // the shot is over
  ASSERT_EQ(demo.voices(), 0);
  demo.sendRaw(SHOT);
  demo.run(3);
  EXPECT_EQ(demo.voices(), 0) << "the latch did not change, yet the shot played again";
  demo.sendRaw(SHOT | 0x80);
  demo.run(3);
  EXPECT_EQ(demo.voices(), 1) << "the shot with bit 7 flipped did not play";
  // The power-on value (0x7F with bit 7) and unknown commands do nothing.
  demo.run(30);
  for (uint8_t value : {0xFF, 0x7F, 0x04, 0x0F, 0x12, 0x29}) {
    demo.sendRaw(value);
    demo.run(2);
    EXPECT_EQ(demo.voices(), 0) << "command " << int(value);
  }
  EXPECT_EQ(rms(demo.run(10), 0, 100), 0.0) << "the music started";
}

// The fade latch at level L lowers every track by (255 - L) / 2 steps of TL,
// 0.75 dB each: the faded music against the same music at full level, a
// second at each level; level 0 is silence, full level the music again.
TEST(DemoSound, TheFadeLatchLowersTheMusicByItsSteps) {
  DemoSound faded, full;
  REQUIRE_DEMO_SOUND(faded);
  faded.send(MUSIC);
  full.send(MUSIC);
  faded.run(60);
  full.run(60);
  struct Level {
    uint8_t level;
    double decibels;  // below full level
  } levels[] = {{0xDF, 12}, {0xBF, 24}, {0x9F, 36}, {0x00, 200}, {0xFF, 0}};
  for (const Level& l : levels) {
    SCOPED_TRACE(int(l.level));
    faded.fade(l.level);
    std::vector<int16_t> quiet = faded.run(60), loud = full.run(60);
    ASSERT_EQ(quiet.size(), loud.size());
    // From the tick after the latch changed.
    const size_t from = 1000;
    const double ratio = rms(quiet, from, quiet.size()) / rms(loud, from, loud.size());
    if (l.level == 0) {
      EXPECT_LT(ratio, 1e-3) << "level 0 is not silent";
    } else {
      EXPECT_NEAR(20 * std::log10(ratio), -l.decibels, 0.5);
    }
  }
}

// The stop command keys every channel off: the music dies away with its
// release; the tune from the top sounds again.
TEST(DemoSound, TheTuneStopsAndStartsAgain) {
  DemoSound demo;
  REQUIRE_DEMO_SOUND(demo);
  demo.send(MUSIC);
  EXPECT_GT(rms(demo.run(60), 0, size_t(RATE)), 500.0);
  demo.send(STOP);
  std::vector<int16_t> after = demo.run(4 * 60);
  EXPECT_LT(rms(after, after.size() - size_t(RATE), after.size()), 1.0) << "still heard 3 s after the stop";
  demo.send(MUSIC);
  EXPECT_GT(rms(demo.run(60), 0, size_t(RATE)), 500.0);
}

// Saved in the middle of the tune with an effect playing, the board loaded
// from the bytes makes exactly the samples it made the first time, through
// the effects and the fade the 68000 sends after the save.
TEST(DemoSound, ALoadedStateContinuesWithTheSameSound) {
  DemoSound demo;
  REQUIRE_DEMO_SOUND(demo);
  demo.send(MUSIC);
  demo.run(90);
  demo.send(SHOT);
  demo.run(2);
  ASSERT_NE(demo.voices(), 0) << "the shot is not playing";
  std::vector<uint8_t> saved(soundBoardStateSize(*demo.board));
  soundBoardSaveState(*demo.board, saved.data());
  const uint8_t toggle = demo.toggle;  // the 68000's side of the command handshake
  auto script = [](DemoSound& d) {
    std::vector<int16_t> out;
    for (int frame = 0; frame < 150; ++frame) {
      if (frame == 20) d.send(HIT);
      if (frame == 60) d.send(COIN);
      if (frame == 100) d.fade(0x20);
      std::vector<int16_t> made = d.run(1);
      out.insert(out.end(), made.begin(), made.end());
    }
    return out;
  };
  const std::vector<int16_t> h1 = script(demo);
  ASSERT_GT(rms(h1, 0, h1.size()), 500.0);

  DemoSound other;  // a board that has just been powered on
  for (DemoSound* d : {&demo, &other}) {
    ASSERT_TRUE(soundBoardLoadState(*d->board, saved.data(), uint32_t(saved.size())));
    d->toggle = toggle;
    EXPECT_TRUE(script(*d) == h1);
  }
}

}  // namespace
