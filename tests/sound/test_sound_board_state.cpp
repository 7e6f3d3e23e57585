// The board's save state as bytes: a board loaded from them continues with
// exactly the samples the saved one made, and bytes that are cut short,
// mislabelled, from another game's board or holding impossible values are
// refused without touching the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "sound/sound_board_state.h"
#include "tests/sound/sound_board_fixture.h"

using namespace board_fixture;

namespace {

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

// The player program with three banks of notes, and the tone phrase.
struct PlayerRoms {
  std::vector<uint8_t> program;
  std::vector<uint8_t> samples = toneSampleRom();
  explicit PlayerRoms(std::vector<uint8_t> code) : program(std::move(code)) {
    if (program.empty()) return;
    program.resize(0x18000);
    for (size_t i = 0x8000; i < program.size(); ++i)
      program[i] = uint8_t(0x20 + ((i * 5 + (i >> 14)) % 0x50));
  }
  TestBoard board() const { return TestBoard(program, program.size(), samples); }
};

// The 68000's writes of a frame: a new bank choice every eight frames and
// the fade level, at times spread over the slice.
void feed(TestBoard& t, int frame) {
  soundBoardWriteLatch(*t.board, SOUND_COMMAND_LATCH, uint8_t(frame / 8), uint32_t(frame * 997 % 60000));
  soundBoardWriteLatch(*t.board, SOUND_FADE_LATCH, uint8_t(frame % 5), 63000);
}

// Frames first..last-1, each fed before it runs.
std::vector<int16_t> play(TestBoard& t, int first, int last) {
  std::vector<int16_t> out;
  for (int frame = first; frame < last; ++frame) {
    feed(t, frame);
    std::vector<int16_t> made = t.run(1);
    out.insert(out.end(), made.begin(), made.end());
  }
  return out;
}

std::vector<uint8_t> save(const TestBoard& t) {
  std::vector<uint8_t> bytes(soundBoardStateSize(*t.board));
  soundBoardSaveState(*t.board, bytes.data());
  return bytes;
}

// Where a part's tag stands in the bytes.
size_t tagAt(const std::vector<uint8_t>& bytes, const char* tag) {
  auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
  return size_t(at - bytes.begin());
}

constexpr int SAVED_AT = 45;  // bank 1 chosen, the tone playing
constexpr int RUN_TO = 110;

}  // namespace

TEST(SoundBoardState, LoadedBytesMakeTheSameSamples) {
  PlayerRoms roms(z80Program("player"));
  REQUIRE_Z80_PROGRAM(roms.program);
  TestBoard a = roms.board();
  play(a, 0, SAVED_AT);
  feed(a, SAVED_AT);  // latch writes waiting for the next slice are part of the state
  ASSERT_GT(a.state().pendingCount, 0);
  ASSERT_NE(a.state().bank & a.board->bankMask, 0);
  ASSERT_NE(okiStatus(a.state().oki) & 0x0F, 0);
  const std::vector<uint8_t> saved = save(a);
  a.run(1);
  const std::vector<int16_t> h1 = play(a, SAVED_AT + 1, RUN_TO);
  ASSERT_GT(rms(h1), 500);  // the program plays

  // The same board, sent back; and a board that has just been powered on.
  TestBoard fresh = roms.board();
  for (TestBoard* t : {&a, &fresh}) {
    ASSERT_TRUE(soundBoardLoadState(*t->board, saved.data(), uint32_t(saved.size())));
    EXPECT_EQ(save(*t), saved);
    t->run(1);
    EXPECT_TRUE(play(*t, SAVED_AT + 1, RUN_TO) == h1);
  }
  EXPECT_EQ(std::memcmp(a.state().ram, fresh.state().ram, SOUND_RAM_SIZE), 0);
  EXPECT_EQ(a.state().z80.tStates, fresh.state().z80.tStates);
}

// A load drops the samples the board made before it: they belong to the
// time the load left.
TEST(SoundBoardState, LoadDropsTheSamplesNotYetTaken) {
  PlayerRoms roms(z80Program("player"));
  REQUIRE_Z80_PROGRAM(roms.program);
  TestBoard t = roms.board();
  play(t, 0, 10);
  const std::vector<uint8_t> saved = save(t);
  soundBoardRunSlice(*t.board, SLICE_CYCLES);
  ASSERT_GT(soundBoardSamples(*t.board).count, 0u);
  ASSERT_TRUE(soundBoardLoadState(*t.board, saved.data(), uint32_t(saved.size())));
  EXPECT_EQ(soundBoardSamples(*t.board).count, 0u);
}

TEST(SoundBoardState, DamagedBytesAreRefusedLeavingTheBoard) {
  PlayerRoms roms(z80Program("player"));
  REQUIRE_Z80_PROGRAM(roms.program);
  TestBoard source = roms.board();
  play(source, 0, SAVED_AT);
  const std::vector<uint8_t> good = save(source);

  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte long", longer});
  for (const char* tag : {"Z80 ", "OPM ", "OKI ", "BORD"}) {
    size_t at = tagAt(good, tag);
    ASSERT_LT(at, good.size()) << tag;
    std::vector<uint8_t> bytes = good;
    bytes[at + 3] ^= 0x01;
    cases.push_back({std::string(tag) + ": tag changed", bytes});
    bytes = good;
    bytes[at + 4] += 1;  // the part's length, one more
    cases.push_back({std::string(tag) + ": length changed", bytes});
  }
  // Values no board holds, saved from a board given them directly.
  struct Poke {
    const char* name;
    void (*poke)(SoundBoardState&);
  } pokes[] = {
      {"Z80 interrupt mode 3", [](SoundBoardState& s) { s.z80.im = 3; }},
      {"Z80 halted 2", [](SoundBoardState& s) { s.z80.halted = 2; }},
      {"YM2151 envelope phase 4", [](SoundBoardState& s) { s.ym2151.operators[5].envelopePhase = 4; }},
      {"YM2151 attenuation 1024", [](SoundBoardState& s) { s.ym2151.operators[0].attenuation = 1024; }},
      {"YM2151 timer B prescaler 0", [](SoundBoardState& s) { s.ym2151.timerBPrescaler = 0; }},
      {"YM2151 noise register 0", [](SoundBoardState& s) { s.ym2151.noiseShift = 0; }},
      {"YM2151 LFO beyond 36 bits", [](SoundBoardState& s) { s.ym2151.lfoCounter = uint64_t(1) << 36; }},
      {"OKI step index 49", [](SoundBoardState& s) { s.oki.voices[2].adpcm.stepIndex = 49; }},
      {"OKI signal beyond 12 bits", [](SoundBoardState& s) { s.oki.voices[1].adpcm.signal = 2048; }},
      {"OKI address past the phrase's end",
       [](SoundBoardState& s) { s.oki.voices[0].address = s.oki.voices[0].end + 1; }},
      {"OKI phrase 128", [](SoundBoardState& s) { s.oki.phrase = 128; }},
      {"33 latch writes waiting", [](SoundBoardState& s) { s.pendingCount = 33; }},
      {"a latch write to latch 2",
       [](SoundBoardState& s) {
         s.pendingCount = 1, s.pending[0] = SoundLatchWrite{0, 2, 0, {0, 0}};
       }},
      {"slice fraction of a whole T-state",
       [](SoundBoardState& s) { s.sliceRemainder = SOUND_SLICE_T_DENOMINATOR; }},
      {"Z80 far past the slice's end", [](SoundBoardState& s) { s.z80.tStates = s.sliceEnd + 65; }},
      {"Z80 before the slice's end", [](SoundBoardState& s) { s.z80.tStates = s.sliceEnd - 1; }},
      {"YM2151 behind the slice's end", [](SoundBoardState& s) { s.ymSamples = s.sliceEnd / 64 - 1; }},
      {"OKI phase of a whole sample",
       [](SoundBoardState& s) { s.okiPhase = uint64_t(okiClocksPerSample(s.oki)) * SOUND_CLOCK_HZ; }},
      {"three OKI samples carried", [](SoundBoardState& s) { s.okiCarryCount = 3; }},
      {"an OKI clock not the board's", [](SoundBoardState& s) { s.oki.clockHz = OKI_CLOCK_HZ / 2; }},
  };
  for (const Poke& p : pokes) {
    SoundBoardState damaged = source.state();
    p.poke(damaged);
    TestBoard other = roms.board();
    soundBoardSetState(*other.board, damaged);
    cases.push_back({p.name, save(other)});
  }
  // Another game's board: other ROM sizes.
  PlayerRoms shorter = roms;
  shorter.program.resize(0x10000);
  cases.push_back({"another program size", save(shorter.board())});
  PlayerRoms noSamples = roms;
  noSamples.samples.clear();
  cases.push_back({"another sample ROM size", save(noSamples.board())});

  TestBoard target = roms.board();
  play(target, 0, 20);
  soundBoardRunSlice(*target.board, SLICE_CYCLES);  // samples not yet taken stay too
  const SoundBoardState before = target.state();
  const uint32_t samplesBefore = soundBoardSamples(*target.board).count;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(soundBoardLoadState(*target.board, c.bytes.data(), uint32_t(c.bytes.size())));
    EXPECT_EQ(std::memcmp(&target.state(), &before, sizeof before), 0);
    EXPECT_EQ(soundBoardSamples(*target.board).count, samplesBefore);
  }
  EXPECT_FALSE(soundBoardLoadState(*target.board, nullptr, uint32_t(good.size())));
  EXPECT_TRUE(soundBoardLoadState(*target.board, good.data(), uint32_t(good.size())));
}
