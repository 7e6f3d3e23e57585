// bench_libretro [FRAMES]: the demo through bravik_libretro.so, FRAMES frames
// (default 3000) at colour depth 32 and 8; the frontend takes each picture
// and each frame's sound and does nothing with them, so the figure is the
// core's own. Prints
// "libretro depth D: F frames/s, R x real time".
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/libretro/frontend.h"

namespace {

namespace fs = std::filesystem;

bool runDepth(const std::string& folder, int depth, unsigned frames) {
  // The frontend is shared by both depths, so it starts afresh here and no options or log lines
  // carry over.
  frontend = Frontend{};
  frontend.systemFolder = folder;
  frontend.saveFolder = folder;
  frontend.options["bravik32_colour_depth"] = std::to_string(depth);
  frontend.keep = false;
  CoreApi core;
  std::string error;
  if (!openCore(BRAVIK_LIBRETRO_CORE, core, error)) {
    std::fprintf(stderr, "bench_libretro: %s\n", error.c_str());
    return false;
  }
  // Both depths use the same folder, so a demo.EPM left there is removed first; its absence is no
  // error.
  std::error_code ignored;
  fs::remove(folder + "/demo.EPM", ignored);
  std::string path = folder + "/demo.drv";
  // Only the path is passed, with null data and size 0; path must outlive the call because the
  // struct holds its pointer.
  retro_game_info game{path.c_str(), nullptr, 0, nullptr};
  if (!core.load_game(&game)) {
    std::fprintf(stderr, "bench_libretro: the demo does not load: %s\n",
                 frontend.logLines.empty() ? "" : frontend.logLines.back().c_str());
    closeCore(core);
    return false;
  }
  // The clock covers the frames alone: loading is done before it starts, and unloading follows the
  // second reading.
  auto start = std::chrono::steady_clock::now();
  for (unsigned frame = 0; frame < frames; ++frame) core.run();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  core.unload_game();
  closeCore(core);
  // 3000 frames in 5 seconds give 600.0 frames/s, and 600 / 59.64 prints as 10.06 x real time.
  double perSecond = seconds > 0 ? frames / seconds : 0;
  std::printf("libretro depth %d: %.1f frames/s, %.2f x real time\n", depth, perSecond, perSecond / 59.64);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // strtoul gives 0 for text that is no number, so that ends in the usage line too.
  unsigned frames = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 3000;
  if (frames == 0) {
    std::fprintf(stderr, "Usage: bench_libretro [FRAMES]\n");
    return 2;
  }
  // mkdtemp writes the final name into this array, so it cannot be a literal.
  char pattern[] = "/tmp/bravik-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string folder = pattern;
  std::error_code error;
  fs::create_directories(folder + "/roms", error);
  fs::copy_file(BRAVIK_DEMO_DRIVER, folder + "/demo.drv", error);
  // Skipped after a failed copy, which keeps the first error for the message below.
  if (!error) fs::copy_file(BRAVIK_DEMO_ARCHIVE, folder + "/roms/demo.zip", error);
  bool ran = !error && runDepth(folder, 32, frames) && runDepth(folder, 8, frames);
  if (error) std::fprintf(stderr, "bench_libretro: %s (build the demo first)\n", error.message().c_str());
  // This reuses error, so the message comes before it and the exit code rests on ran.
  fs::remove_all(folder, error);
  return ran ? 0 : 1;
}
