// bravik-headless: loads a game as the emulator does and runs its frames
// without a display, writing pictures, hashes or timings.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/settings.h"
#include "control/emulation.h"
#include "control/frame_sound.h"
#include "control/game.h"
#include "control/startup.h"
#include "platform/headless/headless_platform.h"
#include "tools/headless/runner.h"
#include "tools/headless/wav_writer.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rendering time, measured around the game's own render entry point so that
// the frame itself still runs through emulateFrame.
double renderSeconds = 0;
uint32_t framesRendered = 0;
void (*gameRender)(uint8_t*) = nullptr;

void timedRender(uint8_t* frameBuffer) {
  Clock::time_point start = Clock::now();
  gameRender(frameBuffer);
  renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  ++framesRendered;
}

bool readInputScript(const std::string& path, std::vector<InputEvent>& events) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bravik-headless: cannot read %s\n", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  if (parseInputScript(text.str(), events, error)) return true;
  std::fprintf(stderr, "bravik-headless: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool writePng(const std::string& path, const uint8_t* frameBuffer) {
  if (writePicturePng(path.c_str(), frameBuffer, videoColourDepth())) return true;
  std::fprintf(stderr, "bravik-headless: cannot write %s\n", path.c_str());
  return false;
}

void printBench(uint32_t frames, double seconds) {
  double soundSeconds = emulationSoundTiming.seconds;
  double cpuSeconds = seconds - renderSeconds - soundSeconds;
  std::printf("frames: %u run, %u rendered\n", frames, framesRendered);
  std::printf("cpu: %.3f s (%.3f ms per frame)\n", cpuSeconds, frames ? 1000 * cpuSeconds / frames : 0.0);
  std::printf("sound: %.3f s (%.3f ms per frame)\n", soundSeconds,
              frames ? 1000 * soundSeconds / frames : 0.0);
  std::printf("render: %.3f s (%.3f ms per rendered frame)\n", renderSeconds,
              framesRendered ? 1000 * renderSeconds / framesRendered : 0.0);
  double framesPerSecond = seconds > 0 ? frames / seconds : 0;
  double megahertz = seconds > 0 ? 2.0 * cyclesPerSlice * frames / seconds / 1e6 : 0;
  std::printf("bench: %.1f frames/s, %.2f x real time, %.1f emulated MHz\n", framesPerSecond,
              framesPerSecond / 59.64, megahertz);
}

// Runs the frames; false when a picture or the sound could not be written.
bool runFrames(const RunnerOptions& options, const std::vector<InputEvent>& events, uint8_t* frameBuffer,
               double& seconds, WavWriter* wav) {
  size_t next = 0;
  emulationStart();
  if (wav && frameSoundRate() == 0) {
    wav->failed = true;
    wav->error = "the sound output could not be opened";
    return false;
  }
  if (wav && !wavOpen(*wav, options.wavFile, frameSoundRate())) return false;
  for (uint32_t frame = 1; frame <= options.frames; ++frame) {
    for (; next < events.size() && events[next].frame <= frame; ++next)
      headlessSetKey(events[next].virtualKey, events[next].down);
    Clock::time_point start = Clock::now();
    emulateFrame(frameBuffer);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (wav) {
      SoundSamples sound = frameSoundSamples();
      if (!wavAppend(*wav, sound.data, sound.count)) return false;
    }
    if (options.hash)
      std::printf("%u %016llx\n", frame,
                  static_cast<unsigned long long>(pictureHash(frameBuffer, videoColourDepth())));
    if (options.pngEvery && frame % options.pngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06u.png", frame);
      if (!writePng((std::filesystem::path(options.pngDirectory) / name).string(), frameBuffer)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RunnerOptions options;
  std::string error;
  if (!parseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "bravik-headless: %s\n%s", error.c_str(), RUNNER_USAGE);
    return 2;
  }
  if (options.help) {
    std::fputs(RUNNER_USAGE, stdout);
    return 0;
  }
  std::vector<InputEvent> events;
  if (!options.inputFile.empty() && !readInputScript(options.inputFile, events)) return 2;
  if (options.pngEvery) {
    std::error_code ignored;
    std::filesystem::create_directories(options.pngDirectory, ignored);
  }
  headlessEchoMessageBoxes(stderr);
  uint8_t* frameBuffer = startupCore();
  if (!frameBuffer) return 1;
  if (!loadGame(options.driver.c_str()) || !gameLoaded) {
    std::fflush(stdout);
    std::fprintf(stderr, "bravik-headless: cannot load %s\n", options.driver.c_str());
    unloadGame();
    return 1;
  }
  std::fflush(stdout);
  gameRender = gameDriver.render;
  if (gameRender) gameDriver.render = timedRender;
  double seconds = 0;
  WavWriter wav;
  // The command line asks for the sound, so it is made whatever bravik.ini says.
  if (!options.wavFile.empty()) settings.sound = 1;
  emulationSoundTiming.on = options.bench;
  bool written = runFrames(options, events, frameBuffer, seconds, options.wavFile.empty() ? nullptr : &wav);
  if (!options.wavFile.empty() && !wavClose(wav)) {
    std::fprintf(stderr, "bravik-headless: %s\n", wav.error.c_str());
    written = false;
  }
  if (written && !options.pngFile.empty()) written = writePng(options.pngFile, frameBuffer);
  if (options.bench) printBench(options.frames, seconds);
  gameDriver.render = gameRender;
  unloadGame();
  // A run whose high scores could not be saved did not end well either.
  return written && !eepromLostAtUnload() ? 0 : 1;
}
