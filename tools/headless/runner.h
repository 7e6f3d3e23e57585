// The pieces of bravik-headless that need no game: its command line, the
// input script, and the displayed picture's hash and PNG.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/chip_view.h"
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
  // --save-slot FRAME N, --load-slot N: the state file of slot N (1-9), as
  // the window's F5 and F8 use it; 0 for none.
  int saveSlot = 0;
  int loadSlot = 0;
  bool bench = false;
  int32_t gdbPort = -1;   // --gdb PORT: wait for a GDB client there before the first instruction
  std::string traceFile;  // --trace FILE: every instruction of the run
  bool traceZ80 = false;  // --trace-cpu z80 (68000 by default)
  bool traceCpuGiven = false;
  std::vector<uint32_t> breaks;  // --break ADDR: stop there, print the registers and the trace, exit 3
  std::string dumpLayersFolder;  // --dump-layers DIR: the last frame's layers, objects and palette
  // --break NAME (or NAME+OFFSET): a symbol of the game's, found once it is
  // loaded; every --break value in order, for a name that is hex digits too.
  std::vector<std::string> breakTargets;
  std::string symbolsFile;  // --symbols FILE: the program's ELF file or ld map
  bool symbolsGiven = false;
  bool help = false;
  bool version = false;
  std::string checkDriver;  // --check-driver FILE: only the driver check, no run
  std::string driver;
  // The file options given (their name may be empty, which the checks refuse).
  bool pngGiven = false, wavGiven = false, inputGiven = false, loadStateGiven = false,
       checkDriverGiven = false, traceGiven = false, dumpLayersGiven = false;
};

// Exit status of a run that stopped at a --break address (or any other stop
// of the debugger with no GDB client to hand it to).
constexpr int RUNNER_STOPPED = 3;

// Reads the command line (without the program name). False with a message
// for an unknown option, a missing or malformed value, no driver (unless
// --help or --version is asked for), or a state saved both ways.
bool parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options,
                        std::string& error);

extern const char* const RUNNER_USAGE;

// The largest input script the runner reads (about a million lines).
constexpr uint64_t INPUT_SCRIPT_LIMIT = 16u << 20;

// The files the options name, checked before anything runs: no empty name;
// an input (--input, --load-state) that is a plain file of at most its bound
// (a missing state is the load's to report); an output (--png, --wav,
// --trace, --save-state) that can be written (no folder, FIFO or device, no
// link to nothing, nothing read-only; --png, --wav and --trace in a folder
// that exists); a
// --png-every folder that is one or can be made; a --dump-layers folder that
// is one or can be made, that files may be created in, and whose files of
// the dump (INSPECT_DUMP_FILES) can be replaced. False with a message naming
// the option.
bool checkRunnerFiles(const RunnerOptions& options, std::string& error);
// The slots' state files (Statedir/SET.sN, known once the game is loaded:
// slotFile gives them) taken as --save-state's and --load-state's files and
// checked as those are. False with a message naming --save-slot or
// --load-slot.
bool takeSlotFiles(RunnerOptions& options, std::string (*slotFile)(int slot), std::string& error);
// Whether --wav's sound for --frames fits a WAV file at sampleRate.
bool checkWavLength(const RunnerOptions& options, int32_t sampleRate, std::string& error);

// The whole of a plain file of at most limit bytes, read with that bound
// (never more than limit + 1 bytes are taken). False with the reason in why.
bool readBoundedFile(const std::string& path, uint64_t limit, std::string& bytes, std::string& why);

// The keys of the input script: the desktop's keyboard 1 as it always was,
// the arrows and X C V D F G for player 1's stick and buttons 1-6, F1 and F2
// the starts and F3 and F4 the coins of players 1 and 2.
enum ScriptKey : int {
  SCRIPT_LEFT,
  SCRIPT_RIGHT,
  SCRIPT_UP,
  SCRIPT_DOWN,
  SCRIPT_X,  // to SCRIPT_X + 5: buttons 1-6 (X C V D F G)
  SCRIPT_F1 = SCRIPT_X + 6,
  SCRIPT_F2,
  SCRIPT_F3,
  SCRIPT_F4,
  SCRIPT_KEY_COUNT
};

// One line of the input script: "FRAME KEY down|up" (frames count from 1).
struct InputEvent {
  uint32_t frame;
  int key;  // a ScriptKey
  bool down;
};

// Blank lines and lines starting with '#' are skipped. The events come out
// sorted by frame, in file order within a frame. False with a message naming
// the first bad line.
bool parseInputScript(std::string_view text, std::vector<InputEvent>& events, std::string& error);

// The ScriptKey of a name (LEFT, RIGHT, UP, DOWN, X, C, V, D, F, G, F1-F4;
// any case), or -1.
int scriptKeyByName(std::string_view name);
// Sets the control the key stands for; nothing for a key that is none.
void setScriptKey(EngineInput& input, int key, bool down);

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
