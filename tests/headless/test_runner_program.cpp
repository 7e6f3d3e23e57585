// Runs of the bravik-headless program on the stripes test game. Built only
// when the program is (it needs the game loading and the 68000 core).
#ifdef BRAVIK_HEADLESS_PROGRAM
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "runner_game.h"
#include "tests/write_targets.h"

namespace {

struct RunResult {
  // The exit code, or -1 when the shell did not exit normally.
  int status;
  std::string out;
  std::string err;
};

class RunnerProgram : public testing::Test {
 protected:
  void SetUp() override { runner_game::write(dir); }

  RunResult run(const std::string& arguments) {
    // The redirections belong to the command after cd, so run.out and run.err land in the test
    // folder, and relative names in the arguments resolve there too. The arguments are pasted in
    // unquoted and the shell splits them.
    std::string command =
        "cd '" + dir.path() + "' && '" BRAVIK_HEADLESS_PROGRAM "' " + arguments + " > run.out 2> run.err";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir.file("run.out")),
            readFile(dir.file("run.err"))};
  }

  // The "N HASH" lines of a --hash run, in order (other output is skipped).
  static std::vector<std::string> hashes(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string text;
    for (int expected = 1; std::getline(in, text);) {
      unsigned frame = 0;
      char hash[17] = {};
      int length = 0;
      // %n stores how many characters were consumed and is not counted in the result, hence 2.
      // Frame 12 with its 16 digits gives 2 + 1 + 16 = 19, which must be the whole line; text
      // after the hash or a shorter hash drops the line.
      if (std::sscanf(text.c_str(), "%u %16[0-9a-f]%n", &frame, hash, &length) != 2 ||
          size_t(length) != text.size() || std::strlen(hash) != 16)
        continue;
      // The counter advances on accepted lines only, so a missing, repeated or misplaced frame
      // number fails here.
      EXPECT_EQ(int(frame), expected++);
      lines.push_back(hash);
    }
    return lines;
  }

  TempDir dir;
};

// An RGB picture read back with libpng; empty when the file is not a PNG.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Packs a pixel as 0xRRGGBB. x and y must lie inside the picture, since the index is not
  // checked.
  uint32_t at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

Picture readPng(const std::string& path) {
  Picture picture;
  png_image image{};
  // libpng refuses the structure unless its version is set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // The pixel buffer is already sized here, so a failed decode returns a new Picture to keep the
  // "empty" promise. The row stride 0 asks for tightly packed rows, which at() relies on.
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture{};
  picture.width = image.width, picture.height = image.height;
  return picture;
}

// The game's R3:G3:B2 colours widened to eight bits a channel: 0xE0 has all three red bits set and
// becomes 0xFF0000.
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

TEST_F(RunnerProgram, PngShowsTheGamesPicture) {
  RunResult r = run("--frames 5 --png last.png stripes.drv");
  ASSERT_EQ(r.status, 0) << r.err;
  Picture picture = readPng(dir.file("last.png"));
  ASSERT_EQ(picture.width, 384u);
  ASSERT_EQ(picture.height, 224u);
  // Top, middle and bottom row. Columns 0-7 are stripe 0 and red, 8-15 stripe 1 and green, up to
  // stripe 47, which is green.
  for (uint32_t y : {0u, 111u, 223u})
    for (uint32_t x = 0; x < 384; ++x)
      ASSERT_EQ(picture.at(x, y), (x / 8) % 2 ? GREEN : RED) << x << "," << y;
}

// The command's standard output on a terminal of its own (stderr to a
// file), read until the command ends; the terminal's CR-LF line ends are
// given back as LF.
std::string onTerminal(const std::string& command) {
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  if (child < 0) return out;
  char buffer[4096];
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(terminal);
  waitpid(child, nullptr, 0);
  for (size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
  return out;
}

// The load's progress marks: the byte 0xFE into a file, as always; on a
// terminal the same marks as UTF-8 "■". Nothing else of the output differs.
TEST_F(RunnerProgram, ProgressMarksAreUtf8OnlyOnATerminal) {
  RunResult file = run("--frames 2 --hash stripes.drv");
  ASSERT_EQ(file.status, 0) << file.err;
  const std::string shown = onTerminal(
      "cd '" + dir.path() + "' && '" BRAVIK_HEADLESS_PROGRAM "' --frames 2 --hash stripes.drv 2>/dev/null");
  EXPECT_EQ(std::count(file.out.begin(), file.out.end(), '\xFE'), 6) << file.out;
  EXPECT_EQ(shown.find('\xFE'), std::string::npos) << shown;
  std::string expected = file.out;
  for (size_t at; (at = expected.find('\xFE')) != std::string::npos;) expected.replace(at, 1, "\u25A0");
  EXPECT_EQ(shown, expected);
  EXPECT_NE(shown.find("\xE2\x96\xA0\xE2\x96\xA0\xE2\x96\xA0"), std::string::npos) << shown;
}

TEST_F(RunnerProgram, HashesAreStableAcrossRuns) {
  RunResult first = run("--frames 8 --hash stripes.drv");
  RunResult second = run("--frames 8 --hash stripes.drv");
  ASSERT_EQ(first.status, 0) << first.err;
  std::vector<std::string> a = hashes(first.out), b = hashes(second.out);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[6], a[7]);  // a still picture once the map is filled
}

TEST_F(RunnerProgram, ScriptedInputReachesThePortsOnItsFrames) {
  writeFile(dir.file("keys.txt"), "# hold X for frames 6 to 8\n6 X down\n9 x up\n");
  RunResult r = run("--frames 11 --hash --input keys.txt --png-every 1 frames stripes.drv");
  ASSERT_EQ(r.status, 0) << r.err;
  // h[n] belongs to frame n + 1, while the script and the PNG names count from 1. The key pressed
  // on frame 6 must therefore show in h[5], with no frame of delay.
  std::vector<std::string> h = hashes(r.out);
  ASSERT_EQ(h.size(), 11u);
  EXPECT_EQ(h[3], h[4]);  // frames 4 and 5: released
  EXPECT_NE(h[5], h[4]);  // frame 6: held
  EXPECT_EQ(h[6], h[5]);
  EXPECT_EQ(h[7], h[5]);
  EXPECT_EQ(h[8], h[4]);  // frame 9 on: released again
  EXPECT_EQ(h[10], h[4]);
  EXPECT_EQ(readPng(dir.file("frames/frame_000005.png")).at(0, 0), RED);
  EXPECT_EQ(readPng(dir.file("frames/frame_000007.png")).at(0, 0), BLUE);
  // X recolours pen 1 only, so the second stripe stays green while the first is blue.
  EXPECT_EQ(readPng(dir.file("frames/frame_000007.png")).at(8, 0), GREEN);
  EXPECT_EQ(readPng(dir.file("frames/frame_000010.png")).at(0, 0), RED);
}

TEST_F(RunnerProgram, FrameSkipOfTheSettingsFileHoldsTheLastPicture) {
  writeFile(dir.file("bravik.ini"), "Frameskip 2\n");
  // The press falls on a skipped frame, so its effect can first be seen on frame 10. Skipped
  // frames still print a hash, which is why twelve are expected.
  writeFile(dir.file("keys.txt"), "8 X down\n");
  RunResult r = run("--frames 12 --hash --input keys.txt stripes.drv");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> h = hashes(r.out);
  ASSERT_EQ(h.size(), 12u);
  // Frames 1, 4, 7, 10 are drawn: frames 8 and 9 still show frame 7.
  EXPECT_EQ(h[7], h[6]);
  EXPECT_EQ(h[8], h[6]);
  EXPECT_NE(h[9], h[6]);
}

TEST_F(RunnerProgram, BenchEndsWithItsSummaryLine) {
  RunResult r = run("--frames 20 --bench stripes.drv");
  ASSERT_EQ(r.status, 0) << r.err;
  // Searching with the newline finds the word only at the start of a line; last + 1 then steps
  // over that newline.
  size_t last = r.out.rfind("\nbench: ");
  ASSERT_NE(last, std::string::npos) << r.out;
  double framesPerSecond = 0, realTime = 0, megahertz = 0;
  int length = 0;
  std::string summary = r.out.substr(last + 1);
  // Three numbers are converted and %n adds nothing to the count. Text after the summary would
  // leave length short of the string's size.
  ASSERT_EQ(std::sscanf(summary.c_str(), "bench: %lf frames/s, %lf x real time, %lf emulated MHz\n%n",
                        &framesPerSecond, &realTime, &megahertz, &length),
            3)
      << summary;
  EXPECT_EQ(size_t(length), summary.size()) << "the summary is the last line";
  EXPECT_GT(framesPerSecond, 0);
  // Real time is 59.64 frames a second, and a frame counts as 133332 cycles. At 596.4 frames/s the
  // line should show about 10 x real time and 79.5 MHz.
  EXPECT_NEAR(realTime, framesPerSecond / 59.64, 0.01);
  EXPECT_NEAR(megahertz, framesPerSecond * 133332 / 1e6, 0.2);
  EXPECT_NE(r.out.find("cpu: "), std::string::npos);
  EXPECT_NE(r.out.find("render: "), std::string::npos);
}

// --break stops at the level-2 handler (0x15e): status 3, the stop, the
// registers and the instructions that led there; --trace writes every
// instruction of the frames run, the registers after each.
TEST_F(RunnerProgram, BreakStopsWithStatus3AndTraceWritesEveryInstruction) {
  RunResult stopped = run("--frames 30 --break 15e stripes.drv");
  EXPECT_EQ(stopped.status, 3) << stopped.err;
  EXPECT_NE(stopped.out.find("stopped: breakpoint 1\n"), std::string::npos) << stopped.out;
  EXPECT_NE(stopped.out.find("PC=0000015e"), std::string::npos) << stopped.out;
  EXPECT_NE(stopped.out.find("last instructions:\n  "), std::string::npos) << stopped.out;

  RunResult traced = run("--frames 2 --trace trace.txt stripes.drv");
  EXPECT_EQ(traced.status, 0) << traced.err;
  std::string trace = readFile(dir.file("trace.txt"));
  EXPECT_EQ(trace.rfind("000100  move.w #$2000,sr", 0), 0u) << trace.substr(0, 200);
  EXPECT_NE(trace.find(" SR=2000\n"), std::string::npos);
  size_t lines = size_t(std::count(trace.begin(), trace.end(), '\n'));
  EXPECT_GT(lines, 1000u);  // the fill loop's 4,096 passes run in the first frame
  // The trace ends with the run's frames: two more add the main loop's passes of two frames.
  EXPECT_EQ(run("--frames 4 --trace trace.txt stripes.drv").status, 0);
  std::string longer = readFile(dir.file("trace.txt"));
  EXPECT_EQ(longer.compare(0, trace.size(), trace), 0);
  EXPECT_GT(longer.size(), trace.size());
  RunResult folder = run("--trace . stripes.drv");
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("--trace ."), std::string::npos) << folder.err;
}

// With the game's symbols (a map of ld's form beside the driver, or the
// file of --symbols) --break takes a name, and the stop and the trace name
// the places; a name the symbols lack, or a file that is no symbols file,
// is told.
TEST_F(RunnerProgram, SymbolsNameTheBreakAndThePlacesOfTheTrace) {
  const std::string map =
      "Linker script and memory map\n\n"
      "                0x00000100                start\n"
      "                0x0000015e                level2\n";
  writeFile(dir.file("program.map"), map);
  RunResult stopped = run("--frames 30 --symbols program.map --break level2 stripes.drv");
  EXPECT_EQ(stopped.status, 3) << stopped.err;
  EXPECT_NE(stopped.out.find("stopped: breakpoint 1 at level2\n"), std::string::npos) << stopped.out;
  EXPECT_NE(stopped.out.find("PC=0000015e"), std::string::npos) << stopped.out;
  EXPECT_NE(stopped.out.find(" <start+$"), std::string::npos) << stopped.out;

  // SET.map beside the driver: the set of stripes.drv is "stripes".
  writeFile(dir.file("stripes.map"), map);
  RunResult traced = run("--frames 1 --trace trace.txt --break start+4 stripes.drv");
  EXPECT_EQ(traced.status, 3) << traced.err;
  EXPECT_NE(traced.out.find("stopped: breakpoint 1 at start+$4\n"), std::string::npos) << traced.out;
  EXPECT_EQ(readFile(dir.file("trace.txt")).rfind("000100 <start>  move.w #$2000,sr", 0), 0u);

  RunResult unknown = run("--frames 1 --break nowhere stripes.drv");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--break nowhere: no symbol of that name in ./stripes.map"), std::string::npos)
      << unknown.err;
  writeFile(dir.file("notes.txt"), "no symbols here\n");
  RunResult refused = run("--frames 2 --symbols notes.txt stripes.drv");
  EXPECT_EQ(refused.status, 0) << refused.err;
  EXPECT_NE(refused.err.find("The symbols file 'notes.txt' is refused: neither an ELF file nor a linker map: "
                             "the game runs without its symbols."),
            std::string::npos)
      << refused.err;
}

TEST_F(RunnerProgram, FailedLoadExitsWithStatus1AndItsMessageBox) {
  // The three runs separate the exit codes: 1 for a driver that cannot be loaded, 2 for a bad
  // command line with the usage on standard error, 0 for help on standard output.
  RunResult r = run("nothere");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Erreur: The driver 'nothere' does not exists or cannot be opened"), std::string::npos)
      << r.err;
  r = run("--frames x stripes.drv");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Usage: bravik-headless"), std::string::npos);
  r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--png-every K DIR"), std::string::npos);
}

// --save-state in one run and --load-state in the next: the second run's
// frames are the first run's frames after the saved one, for the demo and
// for the stripes game; a state that cannot be loaded ends the run with its
// message and status 1, running no frame.
TEST_F(RunnerProgram, StatesCarryAGameFromOneRunIntoTheNext) {
  const std::string demo = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  struct Game {
    const char* driver;
    bool present;
  } games[] = {{"stripes.drv", true}, {"demo.drv", fileExists(demo)}};
  if (games[1].present) {
    writeFile(dir.file("demo.drv"), readFile(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv"));
    writeFile(dir.file("demo.zip"), readFile(demo));
  }
  // Every key is up again before the save: the second run holds none.
  writeFile(dir.file("keys.txt"), "30 X down\n45 LEFT down\n80 X up\n150 LEFT up\n160 UP down\n170 UP up\n");
  for (const Game& game : games) {
    if (!game.present) continue;
    SCOPED_TRACE(game.driver);
    RunResult first =
        run(std::string("--frames 300 --hash --input keys.txt --save-state 180 saved.st ") + game.driver);
    ASSERT_EQ(first.status, 0) << first.err;
    RunResult second = run(std::string("--frames 120 --hash --load-state saved.st ") + game.driver);
    ASSERT_EQ(second.status, 0) << second.err;
    std::vector<std::string> straight = hashes(first.out), loaded = hashes(second.out);
    ASSERT_EQ(straight.size(), 300u);
    ASSERT_EQ(loaded.size(), 120u);
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), straight.begin() + 180));
  }

  writeFile(dir.file("broken.st"), readFile(dir.file("saved.st")).substr(0, 5000));
  for (const auto& [file, message] :
       {std::pair<std::string, std::string>{"nothere.st", "There is no saved state 'nothere.st'."},
        {"broken.st", "'broken.st': The saved state was not loaded: it is cut short (5000 of its"}}) {
    RunResult r = run("--frames 5 --hash --load-state " + file + " stripes.drv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_TRUE(hashes(r.out).empty());
  }
}

// --save-slot and --load-slot carry a run on through Statedir/SET.sN; a
// slot's file that cannot be used is refused once the game is loaded, before
// any frame runs (status 2, the option named), and nothing is written.
TEST_F(RunnerProgram, SlotsCarryAGameOnAndRefuseFilesThatCannotBeUsed) {
  RunResult first = run("--frames 10 --hash --save-slot 6 4 stripes.drv");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(fileExists(dir.file("states/stripes.s4")));
  RunResult second = run("--frames 4 --hash --load-slot 4 stripes.drv");
  ASSERT_EQ(second.status, 0) << second.err;
  std::vector<std::string> straight = hashes(first.out), loaded = hashes(second.out);
  ASSERT_EQ(straight.size(), 10u);
  EXPECT_EQ(loaded, std::vector<std::string>(straight.begin() + 6, straight.end()));

  std::filesystem::create_directory(dir.file("states/stripes.s2"));
  writeFile(dir.file("states/stripes.s3"), OLD_CONTENTS);
  chmod(dir.file("states/stripes.s3").c_str(), 0444);
  const std::pair<const char*, const char*> refused[] = {
      {"--save-slot 3 2", "--save-slot states/stripes.s2: it is a folder"},
      {"--save-slot 3 3", "--save-slot states/stripes.s3: it is read-only"},
      {"--load-slot 2", "--load-slot states/stripes.s2: it is a folder"},
  };
  for (const auto& [arguments, message] : refused) {
    SCOPED_TRACE(arguments);
    RunResult r = run(std::string("--frames 5 --hash ") + arguments + " stripes.drv");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("bravik-headless: ") + message), std::string::npos) << r.err;
    EXPECT_TRUE(hashes(r.out).empty());
  }
  EXPECT_EQ(readFile(dir.file("states/stripes.s3")), OLD_CONTENTS);
}

// --check-driver FILE runs no game: status 0 and "no warnings" for a clean
// driver, 1 and a line per warning for one with mistakes or missing files,
// 1 and the refusal for a driver that cannot be used; a FILE that is missing
// or no plain file is a bad command line (status 2, the option named).
TEST_F(RunnerProgram, CheckDriverReportsWarningsByItsStatus) {
  std::string mistaken = runner_game::driver();
  mistaken.replace(mistaken.find("LOADROM16SWAP p.bin"), 19, "LOADROM p.bin");
  writeFile(dir.file("mistaken.drv"), mistaken);
  std::string refused = runner_game::driver();
  refused.replace(refused.find("LOADROM g.bin 2000 0"), 20, "LOADROM g.bin 4000 0");
  writeFile(dir.file("refused.drv"), refused);
  RunResult clean = run("--check-driver stripes.drv");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "stripes.drv: no warnings\n");
  RunResult warned = run("--check-driver mistaken.drv");
  EXPECT_EQ(warned.status, 1);
  EXPECT_EQ(warned.out,
            "mistaken.drv: 1 warning\nwarning: [program]: 'LOADROM' is no [program] keyword (LOADROMEVENODD, "
            "LOADROM16SWAP): it and the 3 tokens after it are skipped, and nothing is loaded for them\n");
  RunResult bad = run("--check-driver refused.drv");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(
      bad.out.find("refused.drv: the driver cannot be used: This [graphics] line reaches past the graphics "
                   "image:"),
      0u)
      << bad.out;
  RunResult gone = run("--check-driver nothere.drv");
  EXPECT_EQ(gone.status, 2);
  EXPECT_NE(gone.err.find("--check-driver nothere.drv: No such file or directory"), std::string::npos)
      << gone.err;
  RunResult folder = run("--check-driver .");
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("--check-driver .: it is a folder"), std::string::npos) << folder.err;
  EXPECT_EQ(run("--check-driver").status, 2);
}

// Every file the runner writes, through the runner itself, against every
// kind of target. The outputs the command line names are checked before
// anything runs (status 2, the option named); the files of a run (the
// EEPROM, the log, --png-every's pictures) are refused when they are met.
struct RunnerOutput {
  const char* what;
  const char* name;  // the file's name in the run's folder
  bool named;        // a file the command line names (else its name is fixed)
  std::string (*arguments)(const std::string& target);
  bool (*holdsNew)(const std::string& bytes);
  int refusedStatus;
  const char* refusal;  // what the message says before the reason
};

bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG", 0) == 0; }
bool isWav(const std::string& bytes) { return bytes.rfind("RIFF", 0) == 0 && bytes.size() > 44; }
bool isState(const std::string& bytes) { return bytes.rfind("BRVKSTAT", 0) == 0; }
bool isEeprom(const std::string& bytes) { return bytes.size() == 128; }
bool isLog(const std::string& bytes) { return bytes.find("Frame buffer") != std::string::npos; }

const RunnerOutput RUNNER_OUTPUTS[] = {
    {"--png", "out.png", true, [](const std::string& t) { return "--png " + t; }, isPng, 2, "--png "},
    {"--wav", "out.wav", true, [](const std::string& t) { return "--wav " + t; }, isWav, 2, "--wav "},
    {"--save-state", "out.st", true, [](const std::string& t) { return "--save-state 3 " + t; }, isState, 2,
     "--save-state "},
    {"--png-every", "frame_000009.png", false,
     [](const std::string&) { return std::string("--png-every 9 ."); }, isPng, 1,
     "cannot write ./frame_000009.png: "},
    {"the EEPROM file", "stripes.EPM", false, [](const std::string&) { return std::string(); }, isEeprom, 0,
     "The EEPROM file '"},
    {"the message log", "bravik.log", false, [](const std::string&) { return std::string(); }, isLog, 1, ""},
};

TEST(RunnerFiles, EveryOutputAgainstEveryKindOfTarget) {
  for (const RunnerOutput& output : RUNNER_OUTPUTS)
    for (const TargetCase& c : TARGET_CASES) {
      SCOPED_TRACE(std::string(output.what) + ", " + c.label);
      TempDir dir;
      runner_game::write(dir);
      std::string target = makeTarget(c.kind, dir.path(), output.name, !output.named);
      if (target.rfind(dir.path(), 0) == 0) target = target.substr(dir.path().size() + 1);
      // The run's output goes beside the folder: nothing but the run's files is in it.
      const std::string command = "cd '" + dir.path() + "' && '" BRAVIK_HEADLESS_PROGRAM "' --frames 9 " +
                                  output.arguments(target) + " stripes.drv > '" + dir.path() + ".out' 2> '" +
                                  dir.path() + ".err'";
      int status = std::system(command.c_str());
      const std::string err = readFile(dir.path() + ".err"), out = readFile(dir.path() + ".out");
      std::filesystem::remove(dir.path() + ".err");
      std::filesystem::remove(dir.path() + ".out");
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.reason ? output.refusedStatus : 0) << err;
      EXPECT_EQ(checkTarget(c, dir.path(), output.name, output.holdsNew), "");
      if (!c.reason) continue;
      if (output.named) {
        EXPECT_NE(err.find(std::string(output.refusal) + target + ": " + c.reason), std::string::npos) << err;
      } else if (output.refusedStatus == 1) {  // the log: no run at all
        EXPECT_NE((err + out).find(*output.refusal ? output.refusal + std::string(c.reason)
                                                   : "Error: Cannot create the log in the current directory"),
                  std::string::npos)
            << err << out;
      } else {  // the EEPROM file: the game runs, its high scores are not saved
        EXPECT_NE(err.find(std::string(output.refusal) + output.name + "' "), std::string::npos) << err;
        EXPECT_NE(err.find("high scores will not be saved"), std::string::npos) << err;
      }
    }
}

// A full disk: the picture and the EEPROM file of the run are not written,
// each says why, and the files there before are kept whole.
TEST(RunnerFiles, FullDiskKeepsTheOldFilesAndSaysWhy) {
  TempDir dir;
  const std::string folder = dir.file("disk");
  FullDiskRun run = runOnFullDisk(
      folder,
      [&] {
        TempDir game;
        runner_game::write(game);
        for (const auto& entry : std::filesystem::directory_iterator(game.path()))
          std::filesystem::copy(entry.path(), folder);
        writeFile(folder + "/out.png", OLD_CONTENTS);
        writeFile(folder + "/stripes.EPM", OLD_CONTENTS);
      },
      [&]() -> std::string {
        const std::string command =
            "cd '" + folder + "' && '" BRAVIK_HEADLESS_PROGRAM "' --frames 5 --png out.png stripes.drv > '" +
            folder + ".out' 2> '" + folder + ".err'";
        int status = std::system(command.c_str());
        const std::string err = readFile(folder + ".err");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
          return "status " + std::to_string(status) + ": " + err;
        for (const char* said : {"cannot write out.png: ", "The EEPROM file '"}) {
          size_t at = err.find(said);
          if (at == std::string::npos || !isFullDiskReason(err.substr(at, err.find('\n', at) - at)))
            return "no reason given for " + std::string(said) + " in: " + err;
        }
        if (readFile(folder + "/out.png") != OLD_CONTENTS) return "the old picture changed";
        if (readFile(folder + "/stripes.EPM") != OLD_CONTENTS) return "the old EEPROM file changed";
        if (std::string left = temporaryLeftIn(folder); !left.empty()) return "left " + left;
        return "";
      });
  EXPECT_EQ(run.failure, "") << (run.tmpfs ? "on a full tmpfs" : "under a file-size limit");
}

// Six runs at once in one folder, forty times over, saving one state file
// and sharing the EEPROM file and the log: no save fails for another's.
TEST(RunnerFiles, SixRunsSharingAFolderNeverFailEachOther) {
  TempDir dir;
  runner_game::write(dir);
  std::string command = "cd '" + dir.path() + "' && for round in $(seq 1 40); do ";
  for (int k = 1; k <= 6; ++k)
    command += "('" BRAVIK_HEADLESS_PROGRAM "' --frames " + std::to_string(10 + k) + " --save-state " +
               std::to_string(10 + k) + " shared.st stripes.drv > /dev/null 2>> ../" + dir.path().substr(5) +
               ".err || echo \"run " + std::to_string(k) + " failed\" >> ../" + dir.path().substr(5) +
               ".err) & ";
  command += "wait; done";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string err = readFile(dir.path() + ".err");
  std::filesystem::remove(dir.path() + ".err");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(isState(readFile(dir.file("shared.st"))));
  EXPECT_EQ(readFile(dir.file("stripes.EPM")).size(), 128u);
  EXPECT_EQ(temporaryLeftIn(dir.path()), "");
}

}  // namespace
#endif
