// The desktop's frame loop on the demo, unthrottled, in a window of the SDL
// host: the cost of a pass (events, the frame, its present) with every
// debugger window closed, and, where the program has them, with the CPU and
// memory windows open, with the video and sound windows open, and with all
// of them closed again. Built from the same source before and after the
// windows came, it gives the figure that closed windows cost nothing.
//   bench_frame_loop_sdl [PASSES]   (under a display; Xvfb will do)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control/engine.h"
#include "desktop/desktop_state.h"
#include "desktop/display.h"
#include "desktop/events.h"
#include "desktop/frame_loop.h"
#include "desktop/main_window.h"
#include "desktop/menu.h"
#if __has_include("desktop/debugger_windows.h")
#include "desktop/debugger_windows.h"
#define BENCH_DEBUGGER_WINDOWS 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WARM_UP = 120;

double millisecondsPerPass(DesktopState& state, int passes) {
  for (int i = 0; i < WARM_UP; ++i) framePass(state);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < passes; ++i) framePass(state);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / passes;
}

bool copy(const std::string& from, const std::string& to) {
  std::error_code error;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  // A folder of the bench's own with the demo's driver and ROM set.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bravik-bench-frame-loop";
  std::filesystem::create_directories(folder / "drv");
  std::filesystem::create_directories(folder / "roms");
  if (!copy(BRAVIK_SOURCE_DIR "/drv/demo.drv", (folder / "drv/demo.drv").string()) ||
      !copy(BRAVIK_BINARY_DIR "/demo/roms/demo.zip", (folder / "roms/demo.zip").string())) {
    std::fprintf(stderr, "bench_frame_loop: the demo's ROM set is not built\n");
    return 1;
  }
  std::filesystem::current_path(folder);
  std::ofstream("bravik.ini") << "Drvdir drv/\nRomdir roms/\nThrottle no\nSound no\nColourDepth 32\n";
  std::filesystem::remove("bravik-menu.cfg");

  static DesktopState state;
  state.menu = makeMainMenu();
  const ViewSize size = modeViewSize(WINDOW_2X, state.view.fit);
  state.windowOpen = openMainWindow(state.log, size.width, size.height);
  if (!state.windowOpen ||
      !displaySetup(state.display, state.log, true, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, 32) ||
      !engineStart() || engineLoadGame("demo").failure) {
    std::fprintf(stderr, "bench_frame_loop: no window, or the demo does not load\n");
    return 1;
  }
  state.depthShown = 32;
  takeEvent(state, HostEvent{HOST_FOCUS, 1});
  engineBeginFrames();
  std::printf("every debugger window closed:  %.4f ms a pass\n", millisecondsPerPass(state, passes));
#ifdef BENCH_DEBUGGER_WINDOWS
  setDebugWindowOpen(state, DEBUG_WINDOW_CPU, true);
  setDebugWindowOpen(state, DEBUG_WINDOW_MEMORY, true);
  std::printf("CPU and memory windows open:   %.4f ms a pass\n", millisecondsPerPass(state, passes));
  setDebugWindowOpen(state, DEBUG_WINDOW_CPU, false);
  setDebugWindowOpen(state, DEBUG_WINDOW_MEMORY, false);
  for (DebugWindowId id : {DEBUG_WINDOW_TILES, DEBUG_WINDOW_PALETTES, DEBUG_WINDOW_OBJECTS,
                           DEBUG_WINDOW_LAYERS, DEBUG_WINDOW_SOUND})
    setDebugWindowOpen(state, id, true);
  std::printf("video and sound windows open:  %.4f ms a pass\n", millisecondsPerPass(state, passes));
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id) setDebugWindowOpen(state, DebugWindowId(id), false);
  std::printf("every window closed again:     %.4f ms a pass\n", millisecondsPerPass(state, passes));
#endif
  engineUnloadGame();
  engineStop();
  displayTerminate(state.display, state.log);
  closeMainWindow(state.log, true);
  return 0;
}
