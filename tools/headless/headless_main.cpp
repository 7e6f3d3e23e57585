// bravik-headless: loads a game as the emulator does and runs its frames
// without a display, writing pictures, hashes or timings.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/host_paths.h"
#include "base/host_program.h"
#include "control/chip_view.h"
#include "control/debug.h"
#include "control/engine.h"
#include "control/symbols.h"
#include "platform/headless/headless_platform.h"
#include "tools/headless/runner.h"
#include "tools/headless/wav_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

bool readInputScript(const std::string& path, std::vector<InputEvent>& events) {
  std::string text, error;
  if (!readBoundedFile(path, INPUT_SCRIPT_LIMIT, text, error)) {
    std::fprintf(stderr, "bravik-headless: --input %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (parseInputScript(text, events, error)) return true;
  std::fprintf(stderr, "bravik-headless: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool writePng(const std::string& path) {
  std::string why;
  if (writePicturePng(path.c_str(), engineFrame(), why)) return true;
  std::fprintf(stderr, "bravik-headless: cannot write %s: %s\n", path.c_str(), why.c_str());
  return false;
}

bool dumpLayers(const std::string& folder) {
  if (Failure failed = inspectDumpLayers(folder, nullptr)) {
    std::fprintf(stderr, "bravik-headless: %s\n", failed.text.c_str());
    return false;
  }
  return true;
}

// The CPU's share is not measured: it is what remains of the frames' wall time after rendering and
// sound are taken off. Each division is guarded, so a run of 0 frames prints zeros. With 60 frames
// in 0.5 s it prints 120.0 frames/s and 120 / 59.64 = 2.01 x real time.
void printBench(uint32_t frames, double seconds) {
  EngineTimes times = engineTimes();
  double cpuSeconds = seconds - times.renderSeconds - times.soundSeconds;
  std::printf("frames: %u run, %u rendered\n", frames, times.framesDrawn);
  std::printf("cpu: %.3f s (%.3f ms per frame)\n", cpuSeconds, frames ? 1000 * cpuSeconds / frames : 0.0);
  std::printf("sound: %.3f s (%.3f ms per frame)\n", times.soundSeconds,
              frames ? 1000 * times.soundSeconds / frames : 0.0);
  std::printf("render: %.3f s (%.3f ms per rendered frame)\n", times.renderSeconds,
              times.framesDrawn ? 1000 * times.renderSeconds / times.framesDrawn : 0.0);
  double framesPerSecond = seconds > 0 ? frames / seconds : 0;
  double megahertz = seconds > 0 ? double(engineCyclesPerFrame()) * frames / seconds / 1e6 : 0;
  std::printf("bench: %.1f frames/s, %.2f x real time, %.1f emulated MHz\n", framesPerSecond,
              framesPerSecond / 59.64, megahertz);
}

// The script's key presses act before the slices of their frame.
void applyEvents(const std::vector<InputEvent>& events, size_t& next, uint32_t frame, EngineInput& input) {
  for (; next < events.size() && events[next].frame <= frame; ++next)
    setScriptKey(input, events[next].key, events[next].down);
}

// A state file's failure on standard error (its message box too, for a
// refusal, as the window shows it).
bool stateDone(const Failure& failure) {
  if (!failure) return true;
  std::fprintf(stderr, "bravik-headless: %s\n", failure.text.c_str());
  return false;
}

// The debugger's side of a run: the trace file and the GDB client.
struct Debugging {
  FILE* trace = nullptr;
  bool traceFailed = false;
  bool gdb = false;
};

// A trace line of the 68000 with the game's symbols names the place after
// the address, as objdump does: "000460 <frame+$2>  addq.l ...".
std::string withSymbol(const DebugTraceEntry& entry, std::string line) {
  if (entry.cpu != DEBUG_68000) return line;
  const std::string place = symbolText(gameSymbols(), entry.pc);
  const size_t after = line.find(' ');
  if (place.empty() || after == std::string::npos) return line;
  return line.insert(after, " <" + place + ">");
}

void writeTraceLine(const DebugTraceEntry& entry, void* user) {
  auto* debugging = static_cast<Debugging*>(user);
  if (debugging->traceFailed) return;
  std::string line = withSymbol(entry, debugTraceLine(entry, true)) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), debugging->trace) != line.size())
    debugging->traceFailed = true;
}

// A stop with no client to hand it to: where and why, the registers, and
// the instructions that led there.
void printStop() {
  uint32_t pc = 0;
  debugRegister(DEBUG_68000, DEBUG_68000_PC, &pc);
  const std::string place = symbolText(gameSymbols(), pc);
  std::printf("stopped: %s%s\n", debugStopText(debugLastStop()).c_str(),
              place.empty() ? "" : (" at " + place).c_str());
  for (int32_t i = 0; i < DEBUG_68000_REGISTERS; ++i) {
    uint32_t value = 0;
    debugRegister(DEBUG_68000, i, &value);
    std::printf("%s%s=%0*x", i % 8 ? " " : "", debugRegisterName(DEBUG_68000, i), i == DEBUG_68000_SR ? 4 : 8,
                value);
    if (i % 8 == 7 || i == DEBUG_68000_REGISTERS - 1) std::printf("\n");
  }
  std::printf("last instructions:\n");
  for (const DebugTraceEntry& entry : debugTrace(DEBUG_68000))
    std::printf("  %s\n", withSymbol(entry, debugTraceLine(entry, false)).c_str());
  std::fflush(stdout);
}

// The --break values once the game's symbols are known: a symbol's name
// (NAME, NAME+OFFSET) is its address, anything else the hex address it is.
bool findBreaks(RunnerOptions& options, std::string& error) {
  options.breaks.clear();
  const SymbolTable& symbols = gameSymbols();
  for (const std::string& target : options.breakTargets) {
    uint32_t address = 0;
    if (!symbolOrAddress(symbols, target, address) || address > 0xFFFFFF) {
      error =
          "--break " + target + ": " +
          (symbols.symbols.empty() ? std::string("the game has no symbols (SET.elf or SET.map, or --symbols)")
                                   : "no symbol of that name in " + symbols.file);
      return false;
    }
    options.breaks.push_back(address);
  }
  return true;
}

enum class FrameOutcome { Ran, Stopped, Killed };

// One frame, through every hold of the debugger: a GDB client is served
// until it lets the game go on (or ends the run); a stop no client takes
// ends the run.
FrameOutcome runOneFrame(const EngineInput& input, const Debugging& debugging) {
  uint64_t before = engineFrameCount();
  for (;;) {
    if (debugHolding()) {
      if (!debugging.gdb || !debugGdbAttached()) return FrameOutcome::Stopped;
      debugGdbServe(50);
      if (debugGdbKillRequested()) return FrameOutcome::Killed;
      continue;
    }
    if (engineFrameCount() > before && !debugFrameInProgress()) return FrameOutcome::Ran;
    uint64_t count = engineFrameCount();
    engineRunFrame(input);
    if (debugging.gdb) debugGdbServe(0);
    if (debugGdbKillRequested()) return FrameOutcome::Killed;
    if (engineFrameCount() == count && !debugHolding() && !debugFrameInProgress()) return FrameOutcome::Ran;
  }
}

// Runs the frames; false when a picture, the sound or a state could not be
// written, or the state to start from could not be loaded. *outcome tells
// whether the run was stopped by the debugger or ended by a GDB client.
bool runFrames(const RunnerOptions& options, const std::vector<InputEvent>& events, double& seconds,
               WavWriter* wav, const Debugging& debugging, FrameOutcome* outcome) {
  size_t next = 0;
  EngineInput input{};
  engineBeginFrames();
  if (wav && engineFrameSound().rate == 0) {
    wav->failed = true;
    wav->error = "the sound output could not be opened";
    return false;
  }
  if (wav && !wavOpen(*wav, options.wavFile, engineFrameSound().rate)) return false;
  if (!options.loadStateFile.empty() && !stateDone(engineLoadStateFile(options.loadStateFile.c_str())))
    return false;
  if (debugging.gdb) {
    std::printf("bravik-headless: GDB server on 127.0.0.1:%u, waiting for the client\n", debugGdbPort());
    std::fflush(stdout);
    while (!debugGdbAttached()) debugGdbServe(200);  // the one wait for the network
  }
  for (uint32_t frame = 1; frame <= options.frames; ++frame) {
    applyEvents(events, next, frame, input);
    Clock::time_point start = Clock::now();
    *outcome = runOneFrame(input, debugging);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (*outcome != FrameOutcome::Ran) return true;
    if (wav) {
      EngineSound sound = engineFrameSound();
      if (!wavAppend(*wav, sound.samples, sound.count)) return false;
    }
    if (frame == options.saveStateFrame && !options.saveStateFile.empty() &&
        !stateDone(engineSaveStateFile(options.saveStateFile.c_str())))
      return false;
    if (options.hash)
      std::printf("%u %016llx\n", frame, static_cast<unsigned long long>(pictureHash(engineFrame())));
    if (options.pngEvery && frame % options.pngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06u.png", frame);
      std::string folder = options.pngDirectory;
      if (!isPathSeparator(folder.back())) folder += '/';
      if (!writePng(folder + name)) return false;
    }
  }
  return true;
}

// --check-driver: the warnings on standard output; 0 without any, 1 with
// warnings or when the driver cannot be read or is refused.
int checkDriverFile(const std::string& path) {
  EngineDriverCheck check = engineCheckDriver(path.c_str(), engineSettingsDirectories());
  if (check.driver) {
    std::printf("%s: the driver cannot be used: %s\n", path.c_str(), check.driver.text.c_str());
    return 1;
  }
  if (check.warnings.empty()) {
    std::printf("%s: no warnings\n", path.c_str());
    return 0;
  }
  std::printf("%s: %zu warning%s\n", path.c_str(), check.warnings.size(),
              check.warnings.size() == 1 ? "" : "s");
  for (const std::string& warning : check.warnings) std::printf("warning: %s\n", warning.c_str());
  return 1;
}

// The end of a run: the unload's messages, and whether its EEPROM was saved.
bool endRun() {
  engineShowMessages(engineUnloadGame());
  // Asked after the unload, whose saving it reports on, and before the engine stops.
  bool saved = !engineEepromLost();
  engineStop();
  return saved;
}

// Before the engine's own handler is in place (and after it is gone): an
// allocation that fails ends the run with a message, never with an
// uncaught exception.
void outOfMemory() {
  std::fputs("bravik-headless: not enough memory\n", stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(outOfMemory);
  RunnerOptions options;
  std::string error;
  if (!parseRunnerOptions(programArguments(argc, argv), options, error)) {
    std::fprintf(stderr, "bravik-headless: %s\n%s", error.c_str(), RUNNER_USAGE);
    return 2;
  }
  // Decided once; --help and --version only tell it and make nothing.
  RunFolders folders = decideRunFolders(runEnvironment());
  if (options.help || options.version) {
    if (options.version) std::printf("bravik-headless (Bravik32) %s\n", PROGRAM_VERSION);
    if (options.help) std::fputs(RUNNER_USAGE, stdout);
    std::fputs(describeRunFolders(folders).c_str(), stdout);
    return 0;
  }
  // Every file named is checked, and the input script read, before anything
  // runs (the settings and the log included).
  if (!checkRunnerFiles(options, error)) {
    std::fprintf(stderr, "bravik-headless: %s\n", error.c_str());
    return 2;
  }
  std::vector<InputEvent> events;
  if (options.inputGiven && !readInputScript(options.inputFile, events)) return 2;
  Debugging debugging;
  if (options.traceGiven && !(debugging.trace = std::fopen(options.traceFile.c_str(), "w"))) {
    std::fprintf(stderr, "bravik-headless: --trace %s: %s\n", options.traceFile.c_str(),
                 std::strerror(errno));
    return 2;
  }
  headlessEchoMessageBoxes(stderr);
  prepareRunFolders(folders);
  for (const std::string& problem : folders.problems)
    std::fprintf(stderr, "bravik-headless: %s\n", problem.c_str());
  if (!engineStart(folders)) return 1;
  if (options.checkDriverGiven) {
    int status = checkDriverFile(options.checkDriver);
    engineStop();
    return status;
  }
  if (options.wavGiven && !checkWavLength(options, engineSampleRate(), error)) {
    std::fprintf(stderr, "bravik-headless: %s\n", error.c_str());
    engineStop();
    return 2;
  }
  gameSymbolsSetFile(options.symbolsFile);
  EngineMessages loaded = engineLoadGame(options.driver.c_str());
  engineShowMessages(loaded);
  if (loaded.failure || !engineGameLoaded()) {
    std::fflush(stdout);
    std::fprintf(stderr, "bravik-headless: cannot load %s\n", options.driver.c_str());
    endRun();
    return 1;
  }
  std::fflush(stdout);
  if (!takeSlotFiles(options, engineStateFilePath, error) || !findBreaks(options, error)) {
    std::fprintf(stderr, "bravik-headless: %s\n", error.c_str());
    endRun();
    return 2;
  }
  double seconds = 0;
  WavWriter wav;
  // The command line asks for the sound, so it is made whatever bravik.ini says.
  if (!options.wavFile.empty()) engineSetSound(true);
  engineMeasureTimes(options.bench);
  if (debugging.trace)
    debugSetTraceSink(options.traceZ80 ? DEBUG_Z80 : DEBUG_68000, writeTraceLine, &debugging);
  if (!options.breaks.empty()) debugSetTraceDepth(DEBUG_68000, 16);
  for (uint32_t address : options.breaks) debugAddBreakpoint(DEBUG_68000, address);
  if (options.gdbPort >= 0) {
    std::string why;
    if (!debugGdbStart(uint16_t(options.gdbPort), &why)) {
      std::fprintf(stderr, "bravik-headless: %s\n", why.c_str());
      endRun();
      return 1;
    }
    debugging.gdb = true;
  }
  FrameOutcome outcome = FrameOutcome::Ran;
  bool written =
      runFrames(options, events, seconds, options.wavFile.empty() ? nullptr : &wav, debugging, &outcome);
  if (outcome == FrameOutcome::Stopped) printStop();
  debugGdbStop();
  if (debugging.trace) {
    debugSetTraceSink(DEBUG_68000, nullptr, nullptr);
    debugSetTraceSink(DEBUG_Z80, nullptr, nullptr);
    if (std::fclose(debugging.trace) != 0) debugging.traceFailed = true;
    if (debugging.traceFailed) {
      std::fprintf(stderr, "bravik-headless: the trace could not be written to %s\n",
                   options.traceFile.c_str());
      written = false;
    }
  }
  if (!options.wavFile.empty() && !wavClose(wav)) {
    std::fprintf(stderr, "bravik-headless: %s\n", wav.error.c_str());
    written = false;
  }
  if (written && !options.pngFile.empty()) written = writePng(options.pngFile);
  if (written && options.dumpLayersGiven) written = dumpLayers(options.dumpLayersFolder);
  if (options.bench) printBench(options.frames, seconds);
  // A run whose high scores could not be saved did not end well either.
  bool saved = endRun();
  if (!written || !saved) return 1;
  return outcome == FrameOutcome::Stopped ? RUNNER_STOPPED : 0;
}
