// Times the demo's saved state: engineSaveState and engineLoadState in
// memory, and engineSaveStateFile / engineLoadStateFile through a state file
// (a new temporary file, written, synced, renamed, the folder synced). The
// demo runs 300 frames first, with the sound on, so that every unit holds
// what a running game holds.
//   bench_states [repeats]   (default 200; mean and worst time of each)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "control/engine.h"
#include "platform/headless/headless_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// All times are in milliseconds. The mean is left to report, so add only keeps the sum, the
// largest value and the count.
struct Timing {
  double total = 0, worst = 0;
  int runs = 0;
  void add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++runs;
  }
};

// A step returns a Failure that tests true when something went wrong. The first one ends the loop,
// and the false result also stops the && chain in main, so the later Timings stay at zero runs.
template <typename Step>
bool timeSteps(int repeats, Timing& timing, Step step) {
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    Failure failed = step();
    // The time is taken before the failure is looked at and before the frame below runs, so
    // neither printing nor emulation is in the figure.
    timing.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (failed) {
      std::fprintf(stderr, "bench_states: %s\n", failed.text.c_str());
      return false;
    }
    engineRunFrame(EngineInput{});  // the next state differs from this one
  }
  return true;
}

void report(const char* what, const Timing& t) {
  std::printf("%-22s mean %.3f ms, worst %.3f ms (%d runs)\n", what, t.total / t.runs, t.worst, t.runs);
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::atoi(argv[1]) : 200;
  // atoi gives 0 for text that is no number. At least one run is needed because report divides by
  // the run count.
  if (repeats < 1) repeats = 1;
  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  if (!std::filesystem::exists(archive)) {
    std::fprintf(stderr, "bench_states: the demo's ROM set %s is not built\n", archive.c_str());
    return 1;
  }
  // The process id keeps two benchmarks running at once apart; copy_file without an overwrite
  // option fails when its target already exists.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_states." + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", folder / "demo.drv");
  std::filesystem::copy_file(archive, folder / "roms/demo.zip");
  // The ini file, the folders named in it and states/demo.s1 are all relative paths, so this must
  // come before any of them is used.
  std::filesystem::current_path(folder);
  FILE* ini = std::fopen("bravik.ini", "w");
  std::fputs("Drvdir ./\nRomdir roms/\nColourDepth 32\nSound yes\n", ini);
  std::fclose(ini);
  headlessEchoMessageBoxes(stderr);
  std::fflush(stdout);
  if (!engineStart()) return 1;
  EngineMessages loaded = engineLoadGame("demo");
  if (loaded.failure) {
    std::fprintf(stderr, "bench_states: %s\n", loaded.failure.text.c_str());
    return 1;
  }
  engineBeginFrames();
  for (int n = 0; n < 300; ++n) engineRunFrame(EngineInput{});
  std::vector<uint8_t> state(engineStateSize());
  std::printf("\nstate of the demo: %zu bytes\n", state.size());
  Timing save, load, saveFile, loadFile;
  // The order matters: each load reads what the last save before it left, first in the buffer and
  // then in the file.
  bool ok = timeSteps(repeats, save, [&] { return engineSaveState(state.data(), uint32_t(state.size())); }) &&
            timeSteps(repeats, load, [&] { return engineLoadState(state.data(), uint32_t(state.size())); }) &&
            timeSteps(repeats, saveFile, [] { return engineSaveStateFile("states/demo.s1"); }) &&
            timeSteps(repeats, loadFile, [] { return engineLoadStateFile("states/demo.s1"); });
  if (ok) {
    report("save (memory)", save);
    report("load (memory)", load);
    report("save (file, synced)", saveFile);
    report("load (file)", loadFile);
  }
  engineUnloadGame();
  engineStop();
  // The process steps out of the folder before deleting it. The error_code overload keeps a failed
  // clean-up from throwing and hiding the benchmark's result.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok ? 0 : 1;
}
