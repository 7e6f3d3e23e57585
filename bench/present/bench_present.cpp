// The present's cost: the engine's picture put into the window's texture
// (the one copy, with the 8-bit picture's colours made on the way), and the
// whole present (the texture scaled into the view, an ImGui frame, the
// flip), at each window mode and both colour depths. The picture is a fixed
// pattern in the engine frame's form; the conversion does not depend on
// what the pixels are.
//   bench_present_headless [frames]   the headless host keeps the picture
//   bench_present_sdl [frames]        the SDL host (under a display or Xvfb)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "desktop/display.h"
#include "desktop/host.h"
#include "desktop/main_window.h"
#include "desktop/window_view.h"
#ifdef BENCH_SDL
#include "desktop/sdl/sdl_host.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The board's frame buffer is 512 pixels a row; the engine's frame shows a
// window of it.
constexpr int32_t BUFFER_WIDTH = 512, BUFFER_ROWS = 232;
constexpr int WARM_UP = 50;

double milliseconds(Clock::duration time, int frames) {
  return std::chrono::duration<double, std::milli>(time).count() / frames;
}

// The step the present makes of the picture: the SDL host's texture upload;
// the headless host has nothing else, its present is the keeping.
void upload(const EngineFrame& frame, const HostScreen& screen) {
#ifdef BENCH_SDL
  (void)screen;
  uploadPicture(frame);
#else
  hostPresent(frame, screen);
#endif
}

template <typename Step>
double timed(int frames, Step step) {
  for (int i = 0; i < WARM_UP; ++i) step();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) step();
  return milliseconds(Clock::now() - start, frames);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  DiagnosticsLog log;  // no file: the display's lines go nowhere
  Display display;
  PictureFit fit;
  const ViewSize first = modeViewSize(WINDOW_1X, fit);
  if (!openMainWindow(log, first.width, first.height) ||
      !displaySetup(display, log, true, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, 8)) {
    std::fprintf(stderr, "bench_present: no window\n");
    return 1;
  }
  std::vector<uint32_t> words(size_t(BUFFER_WIDTH) * BUFFER_ROWS);
  std::vector<uint8_t> bytes(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    bytes[i] = uint8_t(i * 31 + i / 400 * 7);
  }
  struct Mode {
    const char* name;
    WindowMode mode;
    int32_t scale;
  };
  const Mode modes[] = {{"1x", WINDOW_1X, 1}, {"2x", WINDOW_2X, 2}, {"2x scanlines", WINDOW_2X_SCANLINES, 2}};
  for (const int32_t depth : {8, 32})
    for (const Mode& mode : modes) {
      const bool blackLines = mode.mode == WINDOW_2X_SCANLINES;
      const ViewSize view = modeViewSize(mode.mode, fit);
      if (!displayChangeMode(display, log, ENGINE_PICTURE_WIDTH * mode.scale,
                             ENGINE_PICTURE_HEIGHT * mode.scale, depth, blackLines, view.width,
                             view.height)) {
        std::fprintf(stderr, "bench_present: the display could not change mode\n");
        return 1;
      }
      const uint8_t* pixels = depth == 32 ? reinterpret_cast<const uint8_t*>(words.data()) : bytes.data();
      const int32_t pitch = BUFFER_WIDTH * (depth == 32 ? 4 : 1);
      const EngineFrame frame{pixels, ENGINE_PICTURE_WIDTH, BUFFER_ROWS, pitch, depth, true};
      const DebugWindows closed;  // the debugger's windows as the frame loop hands them, all closed
      HostScreen screen;
      screen.fit = fit;
      screen.debugWindows = &closed;
      screen.blackLines = blackLines;
      const double toTexture = timed(frames, [&] { upload(frame, screen); });
      const double whole = timed(frames, [&] { hostPresent(frame, screen); });
      std::printf("%-12s depth %2d (view %dx%d): picture to texture %.4f ms, whole present %.4f ms\n",
                  mode.name, depth, view.width, view.height, toTexture, whole);
    }
  displayTerminate(display, log);
  closeMainWindow(log, true);
  return 0;
}
