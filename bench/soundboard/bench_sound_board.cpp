// The sound board with a busy program (tests/sound/z80/player.s): the eight
// FM channels keyed in turn with the LFO on, OKI phrases every eighth tick of
// a 250 Hz timer. One iteration is one frame of the board (1/59.64 s): its two
// slices, and in the second benchmark the output stage to 48 kHz as well.
// The last two save and load the busy board's state as a saved state's bytes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "bench/soundboard/sound_game.h"
#include "sound/sound_board.h"
#include "sound/sound_board_state.h"
#include "sound/sound_output.h"

namespace {

struct Game {
  std::vector<uint8_t> program;
  std::vector<uint8_t> samples = sound_game::samples();
  std::unique_ptr<SoundBoard> board = std::make_unique<SoundBoard>();
  Game() {
    std::ifstream in(SOUND_PLAYER, std::ios::binary);
    program = sound_game::program({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    soundBoardAttach(*board, program.data(), uint32_t(program.size()), samples.data(),
                     uint32_t(samples.size()));
    for (int frame = 0; frame < 120; ++frame) runFrame();  // every channel keyed at least once
  }
  void runFrame() {
    soundBoardRunSlice(*board, 66666);
    soundBoardRunSlice(*board, 66666);
  }
};

void boardFrame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game.runFrame();
    benchmark::DoNotOptimize(soundBoardSamples(*game.board).count);
    soundBoardClearSamples(*game.board);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void boardAndOutputFrame(benchmark::State& state) {
  Game game;
  auto output = std::make_unique<SoundOutput>();
  soundOutputOpen(*output, SOUND_DEFAULT_RATE);
  for (auto _ : state) {
    game.runFrame();
    SoundSamples made = soundBoardSamples(*game.board);
    benchmark::DoNotOptimize(soundOutputFrame(*output, made.data, made.count).count);
    soundBoardClearSamples(*game.board);
  }
  soundOutputClose(*output);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void boardSaveState(benchmark::State& state) {
  Game game;
  std::vector<uint8_t> bytes(soundBoardStateSize(*game.board));
  for (auto _ : state) {
    soundBoardSaveState(*game.board, bytes.data());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = double(bytes.size());
}

void boardLoadState(benchmark::State& state) {
  Game game;
  std::vector<uint8_t> bytes(soundBoardStateSize(*game.board));
  soundBoardSaveState(*game.board, bytes.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(soundBoardLoadState(*game.board, bytes.data(), uint32_t(bytes.size())));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(boardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(boardAndOutputFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(boardSaveState)->Unit(benchmark::kMicrosecond);
BENCHMARK(boardLoadState)->Unit(benchmark::kMicrosecond);
