// The pieces of bravik-headless that need no game: its command line, the
// input script, and the displayed picture's hash and PNG.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/engine.h"

struct RunnerOptions {
  uint32_t frames = 60;
  std::string pngFile;    // --png: the last frame's picture
  uint32_t pngEvery = 0;  // --png-every K DIR: every K-th frame
  std::string pngDirectory;
  bool hash = false;            // --hash: one line per frame
  std::string inputFile;        // --input: key presses by frame
  std::string wavFile;          // --wav: the run's sound
  uint32_t saveStateFrame = 0;  // --save-state FRAME FILE: after that frame has run
  std::string saveStateFile;
  std::string loadStateFile;  // --load-state FILE: before the first frame
  bool bench = false;
  bool help = false;
  std::string checkDriver;  // --check-driver FILE: only the driver check, no run
  std::string driver;
  // The file options given (their name may be empty, which the checks refuse).
  bool pngGiven = false, wavGiven = false, inputGiven = false, loadStateGiven = false,
       checkDriverGiven = false;
};

// Reads the command line (without the program name). False with a message
// for an unknown option, a missing or malformed value, or no driver.
bool parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options,
                        std::string& error);

extern const char* const RUNNER_USAGE;

// The largest input script the runner reads (about a million lines).
constexpr uint64_t INPUT_SCRIPT_LIMIT = 16u << 20;

// The files the options name, checked before anything runs: no empty name;
// an input (--input, --load-state) that is a plain file of at most its bound
// (a missing state is the load's to report); an output (--png, --wav,
// --save-state) that can be written (no folder, FIFO or device, no link to
// nothing, nothing read-only; --png and --wav in a folder that exists); a
// --png-every folder that is one or can be made. False with a message naming
// the option.
bool checkRunnerFiles(const RunnerOptions& options, std::string& error);
// Whether --wav's sound for --frames fits a WAV file at sampleRate.
bool checkWavLength(const RunnerOptions& options, int32_t sampleRate, std::string& error);

// The whole of a plain file of at most limit bytes, read with that bound
// (never more than limit + 1 bytes are taken). False with the reason in why.
bool readBoundedFile(const std::string& path, uint64_t limit, std::string& bytes, std::string& why);

// One line of the input script: "FRAME KEY down|up" (frames count from 1).
struct InputEvent {
  uint32_t frame;
  int virtualKey;
  bool down;
};

// Blank lines and lines starting with '#' are skipped. The events come out
// sorted by frame, in file order within a frame. False with a message naming
// the first bad line.
bool parseInputScript(std::string_view text, std::vector<InputEvent>& events, std::string& error);

// The virtual key of a keyboard-table name (LEFT, RIGHT, UP, DOWN, X, C, V,
// D, F, G, F1-F4; any case), or -1.
int keyByName(std::string_view name);

// The runner's picture: the first 224 rows of the engine's displayed picture
// (frame-buffer rows 24-247, columns 8-391).
constexpr int PICTURE_WIDTH = 384;
constexpr int PICTURE_HEIGHT = 224;

// 64-bit FNV-1a hash of the picture, row by row: of each pixel's byte at
// colour depth 8, of each pixel's red, green and blue bytes at 32 (the bytes
// its PNG holds).
uint64_t pictureHash(const EngineFrame& frame);
// An RGB PNG of the picture: R3:G3:B2 scaled to 8 bits at depth 8, the
// XRGB8888 colours as they are at depth 32. False with the reason in why.
bool writePicturePng(const char* path, const EngineFrame& frame, std::string& why);
