// The sound board in the engine's saved states, on the demo with its sound
// program: the state's part "SND " is the board's bytes, the sound after a
// load is the sound of the saved moment (through an output stage started
// again), and a state whose board part holds a value the board refuses is
// refused whole, the game running on as it was.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/settings.h"
#include "control/save_state.h"
#include "machine/game_sound.h"
#include "tests/engine/engine_fixture.h"

namespace {

std::vector<uint8_t> saveState() {
  std::vector<uint8_t> state(engineStateSize());
  Failure saved = engineSaveState(state.data(), uint32_t(state.size()));
  EXPECT_FALSE(saved) << saved.text;
  return state;
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
}

// Where the chunk with the tag starts (its tag), or 0.
size_t chunkAt(const std::vector<uint8_t>& state, const char* tag) {
  size_t at = STATE_HEADER_SIZE + state[16];
  while (at + STATE_CHUNK_HEADER_SIZE <= state.size() - STATE_CRC_SIZE) {
    if (std::memcmp(&state[at], tag, 4) == 0) return at;
    at += STATE_CHUNK_HEADER_SIZE + le32(state, at + 4);
  }
  return 0;
}

void sealAgain(std::vector<uint8_t>& state) {
  uint32_t crc = uint32_t(crc32(0L, nullptr, 0));
  crc = uint32_t(crc32(crc, state.data(), uInt(state.size() - STATE_CRC_SIZE)));
  for (int i = 0; i < 4; ++i) state[state.size() - STATE_CRC_SIZE + size_t(i)] = uint8_t(crc >> (8 * i));
}

// The demo's controls of frame n: coins, a start, the ship steered and
// firing, so that the 68000 sends the sound program its commands.
EngineInput controlsOf(uint32_t n) {
  EngineInput input{};
  EnginePlayer& p = input.players[0];
  p.coin = n % 150 == 10;
  p.start = n % 150 == 30;
  p.left = (n / 13) % 3 == 0;
  p.right = (n / 13) % 3 == 2;
  p.buttons[0] = n % 6 < 2;
  return input;
}

struct Frames {
  std::vector<uint64_t> pictures;
  std::vector<int16_t> sound;
};

Frames runFrames(uint32_t first, uint32_t count) {
  Frames run;
  for (uint32_t n = first; n < first + count; ++n) {
    engineRunFrame(controlsOf(n));
    run.pictures.push_back(frameHash(engineFrame()));
    EngineSound sound = engineFrameSound();
    run.sound.insert(run.sound.end(), sound.samples, sound.samples + sound.count);
  }
  return run;
}

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

class SoundStates : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    if (!demoBuilt()) GTEST_SKIP() << "the demo's ROM set is not built";
    addDemo();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 32\nSound yes\n");
    ASSERT_TRUE(engineStart());
    EngineMessages loaded = load("demo");
    ASSERT_FALSE(loaded.failure) << loaded.failure.text;
    ASSERT_NE(gameSoundBoard(), nullptr) << "the demo's driver has no [sound]";
    engineBeginFrames();
  }
};

// The state's sound part is the board's bytes. Straight on from the saved
// moment, with the output stage restarted there (a volume set again restarts
// it), and from a load of that moment: the same pictures and the same sound,
// sample for sample.
TEST_F(SoundStates, TheSoundAfterALoadIsTheSavedMomentsSound) {
  const uint32_t N = 250, M = 200;
  runFrames(0, N);
  std::vector<uint8_t> saved = saveState();
  const size_t at = chunkAt(saved, "SND ");
  ASSERT_NE(at, 0u);
  std::vector<uint8_t> board(gameSoundStateSize());
  ASSERT_EQ(board.size(), soundBoardStateSize(*gameSoundBoard()));
  ASSERT_EQ(le32(saved, at + 4), board.size());
  gameSoundSaveState(board.data());
  EXPECT_TRUE(std::equal(board.begin(), board.end(), saved.begin() + long(at + STATE_CHUNK_HEADER_SIZE)));
  engineSetVolume(settings.volume);
  Frames straight = runFrames(N, M);
  ASSERT_GT(rms(straight.sound), 100.0) << "the demo is silent";
  runFrames(N + M, 50);

  Failure loaded = engineLoadState(saved.data(), uint32_t(saved.size()));
  ASSERT_FALSE(loaded) << loaded.text;
  Frames again = runFrames(N, M);
  EXPECT_EQ(again.pictures, straight.pictures);
  ASSERT_EQ(again.sound.size(), straight.sound.size());
  EXPECT_TRUE(again.sound == straight.sound);
}

// Bytes the board cannot hold, sealed with a right CRC: only the board can
// tell, and the whole state is refused before anything changes.
TEST_F(SoundStates, ABoardPartTheBoardRefusesLeavesTheGame) {
  runFrames(0, 120);
  std::vector<uint8_t> damaged = saveState();
  const size_t snd = chunkAt(damaged, "SND ");
  ASSERT_NE(snd, 0u);
  const char tag[] = "OKI ";
  auto oki = std::search(damaged.begin() + long(snd), damaged.end(), tag, tag + 4);
  ASSERT_NE(oki, damaged.end());
  // Voice 0's decoder step: playing, level, nibble, address (4), end (4), signal (2), step.
  *(oki + 8 + 13) = 49;
  sealAgain(damaged);
  runFrames(120, 30);
  const std::vector<uint8_t> before = saveState();
  Failure refused = engineLoadState(damaged.data(), uint32_t(damaged.size()));
  EXPECT_EQ(refused.cause, FailureCause::StateRefused);
  EXPECT_NE(refused.text.find("sound board"), std::string::npos) << refused.text;
  EXPECT_EQ(saveState(), before);
}

}  // namespace
