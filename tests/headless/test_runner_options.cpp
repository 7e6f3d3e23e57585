/*
 * Checks the headless runner's inputs before and around a run: the command line, the files it
 * names, the key script and the hash of a picture. A command line goes through three stages that
 * build on one RunnerOptions: parseRunnerOptions fills it, checkRunnerFiles looks at the named
 * files, and takeSlotFiles turns a slot number into a file name once a game could supply it. A
 * refusal at these stages is a false result plus one exact message, which the tables of cases
 * below pin word for word. The file tests need real files, so they work inside a temporary folder
 * with relative names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "control/symbols.h"
#include "tests/test_support.h"
#include "tools/headless/runner.h"
#include "video/frame_buffer.h"

namespace {

// The list holds no program name: its first element is already an option or the driver.
bool parse(std::vector<std::string> arguments, RunnerOptions& options, std::string& error) {
  return parseRunnerOptions(arguments, options, error);
}

// Command lines mostly get a RunnerOptions of their own, so a value left by an earlier parse
// cannot make a later expectation pass.
TEST(RunnerOptions, ReadsEveryOption) {
  RunnerOptions options;
  std::string error;
  // --png-every and --save-state take two values each, a number and then a name. That is why "out"
  // and "at100.st" are not taken for the driver, and "game", the one word left over, is.
  ASSERT_TRUE(parse(
      {"--frames", "120", "--png", "last.png", "--png-every", "10", "out", "--hash", "--input", "keys.txt",
       "--bench", "--wav", "run.wav", "--save-state", "100", "at100.st", "--load-state", "start.st", "game"},
      options, error))
      << error;
  EXPECT_EQ(options.frames, 120u);
  EXPECT_EQ(options.pngFile, "last.png");
  EXPECT_EQ(options.pngEvery, 10u);
  EXPECT_EQ(options.pngDirectory, "out");
  EXPECT_TRUE(options.hash);
  EXPECT_EQ(options.inputFile, "keys.txt");
  EXPECT_TRUE(options.bench);
  EXPECT_EQ(options.wavFile, "run.wav");
  EXPECT_EQ(options.saveStateFrame, 100u);
  EXPECT_EQ(options.saveStateFile, "at100.st");
  EXPECT_EQ(options.loadStateFile, "start.st");
  EXPECT_EQ(options.driver, "game");
  RunnerOptions debugging;
  // Addresses are hex with 0x, with $ or with no prefix, so "830" becomes 0x830 and not decimal
  // 830. The list keeps the order of the command line.
  ASSERT_TRUE(parse({"--gdb", "0", "--trace", "t.txt", "--trace-cpu", "Z80", "--break", "0x1a2", "--break",
                     "$ff", "--break", "830", "game"},
                    debugging, error))
      << error;
  // Port 0 is a valid request, so the default tested below has to be -1 and not 0.
  EXPECT_EQ(debugging.gdbPort, 0);
  EXPECT_EQ(debugging.traceFile, "t.txt");
  EXPECT_TRUE(debugging.traceZ80);
  EXPECT_EQ(debugging.breaks, (std::vector<uint32_t>{0x1A2, 0xFF, 0x830}));
  // A symbol's name waits for the game's symbols; one that is hex digits too
  // is an address unless the symbols have that name.
  RunnerOptions named;
  ASSERT_TRUE(
      parse({"--symbols", "game.map", "--break", "frame+1a", "--break", "beef", "--break", "_start", "game"},
            named, error))
      << error;
  EXPECT_EQ(named.symbolsFile, "game.map");
  // "beef" lands in both lists: as a name in breakTargets, so the symbols can still claim it, and
  // as the address 0xBEEF in breaks. "frame+1a" and "_start" are not plain hex, so they appear
  // only as names.
  EXPECT_EQ(named.breakTargets, (std::vector<std::string>{"frame+1a", "beef", "_start"}));
  EXPECT_EQ(named.breaks, (std::vector<uint32_t>{0xBEEF}));
  RunnerOptions defaults;
  ASSERT_TRUE(parse({"sf2"}, defaults, error));
  EXPECT_EQ(defaults.gdbPort, -1);
  EXPECT_FALSE(defaults.traceZ80);
  EXPECT_EQ(defaults.frames, 60u);
  EXPECT_FALSE(defaults.hash || defaults.bench);
  // This parse reuses an object that already names the driver sf2; the --version parse after it
  // starts from a fresh one and so shows that no driver is required.
  ASSERT_TRUE(parse({"--help"}, defaults, error));
  EXPECT_TRUE(defaults.help);
  RunnerOptions version;
  ASSERT_TRUE(parse({"--version"}, version, error)) << "no driver is needed to tell the version";
  EXPECT_TRUE(version.version);
  RunnerOptions slots;
  ASSERT_TRUE(parse({"--save-slot", "30", "9", "--load-slot", "1", "game"}, slots, error)) << error;
  // A slot save shares saveStateFrame with --save-state; only the target differs. The file names
  // stay empty here because they depend on the game, and takeSlotFiles fills them later.
  EXPECT_EQ(slots.saveStateFrame, 30u);
  EXPECT_EQ(slots.saveSlot, 9);
  EXPECT_EQ(slots.loadSlot, 1);
  EXPECT_TRUE(slots.saveStateFile.empty() && slots.loadStateFile.empty());
  RunnerOptions dump;
  ASSERT_TRUE(parse({"--dump-layers", "layers", "game"}, dump, error)) << error;
  EXPECT_TRUE(dump.dumpLayersGiven);
  EXPECT_EQ(dump.dumpLayersFolder, "layers");
  RunnerOptions check;
  ASSERT_TRUE(parse({"--check-driver", "drv/sf2.drv"}, check, error)) << error;
  EXPECT_EQ(check.checkDriver, "drv/sf2.drv");
  // The path belongs to --check-driver itself and does not count as the driver to run.
  EXPECT_EQ(check.driver, "");
}

TEST(RunnerOptions, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    // The whole message is compared, including the offending value at its end. Several cases sit
    // just past a limit: port 65536, slot 10, address 1000000 (one above ffffff, the top of the
    // 68000's 24-bit range) and frame 61, where the default run has 60 frames.
    const char* message;
  } cases[] = {
      {{}, "no driver named"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3", "game"}, "--frames needs a whole number: -3"},
      {{"--frames", "12x", "game"}, "--frames needs a whole number: 12x"},
      {{"--png-every", "0", "dir", "game"}, "--png-every needs a number from 1: 0"},
      {{"--png-every", "5"}, "--png-every needs a value"},
      {{"game", "--wav"}, "--wav needs a value"},
      {{"--fast", "game"}, "unknown option: --fast"},
      {{"--save-state", "0", "s.st", "game"}, "--save-state needs a frame number from 1: 0"},
      {{"--save-state", "10"}, "--save-state needs a value"},
      {{"--save-state", "61", "s.st", "game"}, "--save-state 61 is after the last frame (60)"},
      {{"game", "--load-state"}, "--load-state needs a value"},
      {{"one", "two"}, "only one driver may be named: two"},
      {{"--gdb", "65536", "game"}, "--gdb needs a port from 0 to 65535: 65536"},
      {{"--gdb", "x", "game"}, "--gdb needs a port from 0 to 65535: x"},
      {{"--trace-cpu", "arm", "game"}, "--trace-cpu needs 68000 or z80: arm"},
      {{"--trace-cpu", "z80", "game"}, "--trace-cpu needs --trace"},
      {{"--break", "1000000", "game"}, "--break needs a 68000 address in hex or a symbol: 1000000"},
      {{"--break", "0xzz", "game"}, "--break needs a 68000 address in hex or a symbol: 0xzz"},
      {{"game", "--break"}, "--break needs a value"},
      {{"--break", "frame-2", "game"}, "--break needs a 68000 address in hex or a symbol: frame-2"},
      {{"game", "--symbols"}, "--symbols needs a value"},
      {{"--save-slot", "10", "0", "game"}, "--save-slot needs a slot from 1 to 9: 0"},
      {{"--save-slot", "10", "10", "game"}, "--save-slot needs a slot from 1 to 9: 10"},
      {{"--save-slot", "x", "1", "game"}, "--save-slot needs a frame number from 1: x"},
      {{"--save-slot", "61", "1", "game"}, "--save-slot 61 is after the last frame (60)"},
      {{"--load-slot", "1a", "game"}, "--load-slot needs a slot from 1 to 9: 1a"},
      {{"--save-slot", "5", "1", "--save-state", "5", "s.st", "game"},
       "--save-state and --save-slot both name where to save"},
      {{"--load-slot", "2", "--load-state", "s.st", "game"},
       "--load-state and --load-slot both name what to load"},
      {{"--check-driver"}, "--check-driver needs a value"},
      {{"--check-driver", "a.drv", "game"}, "--check-driver runs no game: the driver game is one too many"},
  };
  // Parsing alone must refuse these; no file is set up and checkRunnerFiles is not called.
  for (const Case& c : cases) {
    RunnerOptions options;
    std::string error;
    EXPECT_FALSE(parse(c.arguments, options, error));
    EXPECT_EQ(error, c.message);
  }
}

#ifdef _WIN32
const char* const DEVICE_IN = "CON";
const char* const DEVICE_OUT = "NUL";
#else
// An input device that never ends and an output device that swallows everything: reading or
// writing them would not fail by itself, so they have to be refused by their file type.
const char* const DEVICE_IN = "/dev/zero";
const char* const DEVICE_OUT = "/dev/null";
#endif

// The files the options name, checked before anything runs: each refusal
// names the option and says why.
TEST(RunnerOptions, RefusesFilesThatCannotBeUsed) {
  TempDir dir;
  dir.enter();
  writeFile("keys.txt", "1 X down\n");
  writeFile("kept.png", "old");
  // Mode 0444 takes away the write permission, which gives the "it is read-only" case for an
  // output that already exists.
  chmod("kept.png", 0444);
  std::filesystem::create_directory("folder");
  const std::string fifo = nonRegularFile(".", "").substr(2);  // "fifo", or the device "nul"
  writeFile("huge.txt", "");
  // One byte over the limit is the smallest size that must be refused. Resizing sets the length
  // without the test having to write 16 MiB of content.
  std::filesystem::resize_file("huge.txt", INPUT_SCRIPT_LIMIT + 1);
  writeFile("huge.st", "");
  std::filesystem::resize_file("huge.st", ENGINE_STATE_FILE_LIMIT + 1);
  writeFile("file", "a file");
  // A folder stands where --dump-layers would write its objects.txt, so the check must look at the
  // files inside the target folder and not just at the folder.
  std::filesystem::create_directories("taken/objects.txt");
  writeFile("huge.elf", "");
  std::filesystem::resize_file("huge.elf", SYMBOL_FILE_LIMIT + 1);
  // The first case also fixes two differences: a state to load may be missing, and a state may be
  // saved into a folder that does not exist yet, while --png into a missing folder is refused.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // "" when the files are fine
  } cases[] = {
      {{"--input", "keys.txt", "--png", "out.png", "--wav", "new.wav", "--save-state", "9", "states/x.st",
        "--png-every", "5", "frames", "--load-state", "missing.st", "--dump-layers", "layers", "game"},
       ""},
      {{"--input", "", "game"}, "--input needs a file name"},
      {{"--input", "folder", "game"}, "--input folder: it is a folder"},
      {{"--input", fifo, "game"}, "--input " + fifo + ": it is not a plain file (a FIFO, device or socket)"},
      {{"--input", DEVICE_IN, "game"},
       std::string("--input ") + DEVICE_IN + ": it is not a plain file (a FIFO, device or socket)"},
      {{"--input", "gone.txt", "game"}, "--input gone.txt: No such file or directory"},
      {{"--input", "huge.txt", "game"}, "--input huge.txt: it is larger than 16 MiB, the most it may be"},
      {{"--load-state", "", "game"}, "--load-state needs a file name"},
      {{"--load-state", "folder", "game"}, "--load-state folder: it is a folder"},
      {{"--load-state", "huge.st", "game"},
       "--load-state huge.st: it is larger than 16 MiB, the most it may be"},
      {{"--png", "", "game"}, "--png needs a file name"},
      {{"--png", "folder", "game"}, "--png folder: it is a folder"},
      {{"--png", "kept.png", "game"}, "--png kept.png: it is read-only"},
      {{"--png", DEVICE_OUT, "game"},
       std::string("--png ") + DEVICE_OUT + ": it is not a plain file (a FIFO, device or socket)"},
      {{"--png", "nowhere/x.png", "game"}, "--png nowhere/x.png: the folder nowhere does not exist"},
      {{"--wav", fifo, "game"}, "--wav " + fifo + ": it is not a plain file (a FIFO, device or socket)"},
      {{"--wav", "", "game"}, "--wav needs a file name"},
      {{"--save-state", "1", "", "game"}, "--save-state needs a file name"},
      {{"--save-state", "1", "folder", "game"}, "--save-state folder: it is a folder"},
      {{"--png-every", "1", "", "game"}, "--png-every needs a folder name"},
      {{"--png-every", "1", "file", "game"}, "--png-every file: it is not a folder"},
      {{"--dump-layers", "", "game"}, "--dump-layers needs a folder name"},
      {{"--dump-layers", "file", "game"}, "--dump-layers file: it is not a folder"},
      {{"--dump-layers", "taken", "game"}, "--dump-layers taken: taken/objects.txt: it is a folder"},
      {{"--symbols", "file", "game"}, ""},  // neither ELF nor map: the load tells it, the game runs
      {{"--symbols", "", "game"}, "--symbols needs a file name"},
      {{"--symbols", "folder", "game"}, "--symbols folder: it is a folder"},
      {{"--symbols", fifo, "game"},
       "--symbols " + fifo + ": it is not a plain file (a FIFO, device or socket)"},
      {{"--symbols", "gone.elf", "game"}, "--symbols gone.elf: No such file or directory"},
      {{"--symbols", "huge.elf", "game"}, "--symbols huge.elf: it is larger than 64 MiB, the most it may be"},
  };
  for (const Case& c : cases) {
    RunnerOptions options;
    std::string error;
    // Even an empty file name gets through parsing; refusing it is left to checkRunnerFiles.
    ASSERT_TRUE(parse(c.arguments, options, error)) << error;
    EXPECT_EQ(checkRunnerFiles(options, error), c.message.empty()) << c.message;
    // For a good command line this also requires that the error text stays empty.
    EXPECT_EQ(error, c.message);
  }
  EXPECT_TRUE(std::filesystem::is_directory("frames")) << "--png-every's folder is made";
  EXPECT_TRUE(std::filesystem::is_directory("layers")) << "--dump-layers' folder is made";
  // Checking an output must leave nothing behind: no empty out.png or new.wav, and no states
  // folder, although the two picture folders above are made.
  EXPECT_FALSE(fileExists("out.png") || fileExists("new.wav") || fileExists("states"));
  dir.leave();
}

#ifndef _WIN32  // a FIFO among the slots
// A slot's state file, named once the game is loaded, meets the rules of
// --save-state's and --load-state's files; a slot needs no file name on
// the command line.
TEST(RunnerOptions, SlotFilesMeetTheStateFilesRules) {
  TempDir dir;
  dir.enter();
  // Each slot from 2 to 5 gets one obstacle and slot 1 stays without a file. This call comes first
  // because it also makes the states folder that the later files go into.
  std::filesystem::create_directories("states/game.s2");
  writeFile("states/game.s3", "old");
  chmod("states/game.s3", 0444);
  // Opening a FIFO for reading normally waits for a writer, so a check that simply opened the file
  // could hang here.
  mkfifo("states/game.s4", 0644);
  writeFile("states/game.s5", "");
  std::filesystem::resize_file("states/game.s5", ENGINE_STATE_FILE_LIMIT + 1);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // "" when the slot's file is fine
  } cases[] = {
      {{"--save-slot", "5", "1", "game"}, ""},
      {{"--save-slot", "5", "2", "game"}, "--save-slot states/game.s2: it is a folder"},
      {{"--save-slot", "5", "3", "game"}, "--save-slot states/game.s3: it is read-only"},
      {{"--save-slot", "5", "4", "game"},
       "--save-slot states/game.s4: it is not a plain file (a FIFO, device or socket)"},
      {{"--load-slot", "1", "game"}, ""},  // a missing state is the load's to report
      {{"--load-slot", "3", "game"}, ""},  // a read-only state loads
      {{"--load-slot", "2", "game"}, "--load-slot states/game.s2: it is a folder"},
      {{"--load-slot", "4", "game"},
       "--load-slot states/game.s4: it is not a plain file (a FIFO, device or socket)"},
      {{"--load-slot", "5", "game"},
       "--load-slot states/game.s5: it is larger than 16 MiB, the most it may be"},
  };
  for (const Case& c : cases) {
    // The driver is last, so the second word from the end is the slot number: "2" in both
    // "--save-slot 5 2 game" and "--load-slot 2 game".
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[c.arguments.size() - 2]);
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(parse(c.arguments, options, error)) << error;
    // This passes for every case, bad slots included, because no slot has a file name yet.
    ASSERT_TRUE(checkRunnerFiles(options, error)) << error;
    // The function passed in stands for the loaded game: it maps a slot number to a path, such as
    // 3 to states/game.s3.
    EXPECT_EQ(takeSlotFiles(
                  options, [](int slot) { return "states/game.s" + std::to_string(slot); }, error),
              *c.message == '\0');
    EXPECT_EQ(error, c.message);
    // Slots run from 1 to 9, so 0 can mean that no save slot was given. The name is expected to be
    // filled in even when the file is refused.
    const std::string& taken = options.saveSlot ? options.saveStateFile : options.loadStateFile;
    EXPECT_EQ(taken, "states/game.s" + c.arguments[c.arguments.size() - 2]);
  }
  // Accepting slot 1 for saving must not create its file.
  EXPECT_FALSE(fileExists("states/game.s1"));
  dir.leave();
}
#endif

// --wav's sound must fit a WAV file's 32-bit sizes at the run's rate.
TEST(RunnerOptions, RefusesMoreSoundThanAWavFileHolds) {
  RunnerOptions options;
  std::string error;
  ASSERT_TRUE(parse({"--frames", "2600000", "--wav", "long.wav", "game"}, options, error));
  // The frame count is the same in both calls, but 192000 Hz gives four times the samples of 48000
  // Hz, which takes the sound past the limit. The rate is a separate argument because the command
  // line does not hold it.
  EXPECT_TRUE(checkWavLength(options, 48000, error)) << error;
  EXPECT_FALSE(checkWavLength(options, 192000, error));
  EXPECT_EQ(error, "--wav: 2600000 frames at 192000 Hz are more sound than a WAV file holds");
}

TEST(InputScript, ReadsKeyEventsSortedByFrame) {
  std::vector<InputEvent> events;
  std::string error;
  // The script mixes a comment, an empty line, outer spaces, a CRLF ending and both letter cases.
  // The four events come out as frame 5 left, 10 F3, 10 X, 12 F3: sorting must keep the file order
  // within a frame.
  ASSERT_TRUE(parseInputScript("# start the game\n10 F3 down\n\n 12 f3 up \r\n5 left DOWN\n10 X down\n",
                               events, error))
      << error;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 5u);
  EXPECT_EQ(events[0].key, SCRIPT_LEFT);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[1].key, SCRIPT_F3);  // frame 10 in file order
  EXPECT_EQ(events[2].key, SCRIPT_X);
  EXPECT_EQ(events[3].frame, 12u);
  EXPECT_FALSE(events[3].down);
}

TEST(InputScript, NamesTheFirstBadLine) {
  // In order: an unknown key, frame 0 (frames count from 1), a frame that is no number, an unknown
  // action, a missing action and a word too many.
  const char* bad[] = {"3 SPACE down", "0 X down", "x X down", "4 X pressed", "4 X", "4 X down now"};
  for (const char* line : bad) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(parseInputScript(std::string("1 X down\n") + line + "\n", events, error)) << line;
    // rfind with position 0 can match only at the start, so this tests the prefix. The bad line
    // always follows one good line, hence number 2.
    EXPECT_EQ(error.rfind("input line 2 is not", 0), 0u) << error;
  }
}

TEST(InputScript, KeyNamesOfTheKeyboardTableInAnyCase) {
  EXPECT_EQ(scriptKeyByName("RIGHT"), SCRIPT_RIGHT);
  // G is pinned by its distance from X, so reordering the key codes breaks this line.
  EXPECT_EQ(scriptKeyByName("g"), SCRIPT_X + 5);
  EXPECT_EQ(scriptKeyByName("f4"), SCRIPT_F4);
  // Names must match whole: "XX" does not pass as X, and a trailing space is not trimmed here,
  // although the script parser accepts one at the end of a line.
  for (const char* unknown : {"F5", "ESCAPE", "", "XX", "LEFT "})
    EXPECT_EQ(scriptKeyByName(unknown), -1) << unknown;
}

// The engine's picture over a frame buffer of depth 8.
EngineFrame pictureOf(const std::vector<uint8_t>& frame) {
  // The result points into the vector, which must outlive it and not be resized. Rows are
  // FRAME_BUFFER_WIDTH bytes apart, not 384, so a reader has to step by that width.
  return EngineFrame{frame.data() + DISPLAY_OFFSET, 384, 232, FRAME_BUFFER_WIDTH, 8, true};
}

TEST(Picture, HashCoversExactlyTheDisplayedPart) {
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE, 0);
  uint64_t blank = pictureHash(pictureOf(frame));
  // Outside the picture: row 23, row 248, column 7, column 392.
  for (int offset : {23 * 400 + 100, 248 * 400 + 100, 100 * 400 + 7, 100 * 400 + 392}) {
    // The changes pile up in one buffer, which is fine since none of them may alter the hash.
    frame[size_t(offset)] = 0xFF;
    EXPECT_EQ(pictureHash(pictureOf(frame)), blank) << offset;
  }
  // The first and last pixels that count, offsets 9608 and 99191. Rows 24 to 247 are 224 rows,
  // fewer than the 232 the picture declares, so the hash is expected to leave eight out.
  for (int offset : {24 * 400 + 8, 247 * 400 + 391}) {
    // A new buffer for each corner, so that each pixel has to change the hash on its own, even
    // with a value of just 1.
    std::vector<uint8_t> changed(FRAME_BUFFER_SIZE, 0);
    changed[size_t(offset)] = 1;
    EXPECT_NE(pictureHash(pictureOf(changed)), blank) << offset;
  }
}

}  // namespace
