/*
 * Turns the command line into a RunnerOptions, checks the files it names, reads and applies the
 * input script, and hashes or writes pictures. The order of calls matters: parseRunnerOptions
 * judges the text alone, checkRunnerFiles then asks the file system, and takeSlotFiles has to wait
 * until the caller can name a slot's state file, which main does once the game is loaded. The
 * checks and parsers return false at the first problem and leave a sentence for the user in the
 * caller's string; nothing here prints or exits. Script events leave the parser sorted by frame,
 * and setScriptKey puts each one into an EngineInput that the caller keeps from frame to frame.
 */
#include "tools/headless/runner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/driver_file.h"
#include "base/host_files.h"
#include "base/host_paths.h"
#include "control/symbols.h"
#include "tools/headless/wav_writer.h"

// Limits and names are written out by hand here, so a change to the slot count, SCRIPT_KEY_NAMES
// or the exit status of a stopped run needs a change in this text too. main prints it on standard
// output for --help and on standard error after a refused command line.
const char* const RUNNER_USAGE =
    "Usage: bravik-headless [options] DRIVER\n"
    "       bravik-headless --check-driver FILE\n"
    "Loads DRIVER as the emulator does (bravik.ini, then the driver file by name, under\n"
    "Drvdir, and under Drvdir with \".drv\") and runs its frames without a display.\n"
    "Portable (bravik.ini in the current folder, or a program not installed), every file\n"
    "is in the current folder; installed, bravik.ini is in $XDG_CONFIG_HOME/bravik32/, the\n"
    "log, EEPROM files and states in $XDG_DATA_HOME/bravik32/, and the installed drivers\n"
    "and ROM sets are found too.\n"
    "  --frames N        run N frames (default 60)\n"
    "  --png FILE        write the last frame's picture (384 x 224) as an RGB PNG file\n"
    "  --png-every K DIR write every K-th frame as DIR/frame_NNNNNN.png\n"
    "  --hash            print one line per frame: the frame number and a 64-bit hash\n"
    "                    of its picture\n"
    "  --input FILE      replay key presses: lines \"FRAME KEY down|up\", frames from 1,\n"
    "                    keys LEFT RIGHT UP DOWN X C V D F G F1 F2 F3 F4\n"
    "  --wav FILE        write the run's sound as a 16-bit mono PCM WAV file at SampleRate\n"
    "                    (whatever Sound says in bravik.ini)\n"
    "  --save-state FRAME FILE  save the state to FILE after frame FRAME has run (FRAME\n"
    "                    from 1, at most --frames)\n"
    "  --load-state FILE load the state in FILE before the first frame (the frames then\n"
    "                    count from 1 again)\n"
    "  --save-slot FRAME N, --load-slot N  the same with the state file of slot N (1-9),\n"
    "                    Statedir/SET.sN, as the window's F5 and F8 use it\n"
    "  --bench           print the time spent in the CPU, the sound and rendering, then\n"
    "                    \"bench: F frames/s, R x real time, C emulated MHz\"\n"
    "  --gdb PORT        serve the GDB remote protocol for the 68000 on 127.0.0.1:PORT\n"
    "                    (0: a free port, printed) and wait for the client before the\n"
    "                    first instruction\n"
    "  --trace FILE      write every instruction run: its address, its text and the\n"
    "                    registers after it, one line each\n"
    "  --trace-cpu 68000|z80  the CPU --trace follows (default 68000)\n"
    "  --break ADDR      stop at the 68000 address ADDR (hex, or a symbol: NAME or\n"
    "                    NAME+OFFSET), print the registers and the last instructions,\n"
    "                    exit with status 3 (may be given again)\n"
    "  --symbols FILE    the program's symbols: its ELF file or ld map (by default\n"
    "                    SET.elf or SET.map beside the driver or in Romdir)\n"
    "  --dump-layers DIR write the last frame's scroll layers (whole maps, the visible\n"
    "                    window outlined), the objects alone, the object list and the\n"
    "                    palette into DIR: scroll1-3.png, objects.png, objects.txt, palette.png\n"
    "  --check-driver FILE  check the driver file FILE (with Romdir of bravik.ini) for what\n"
    "                    loads silently but is almost certainly a mistake, and run nothing:\n"
    "                    status 0 without warnings, 1 with warnings or a refused driver\n"
    "  --help            show this text and the folders in use\n"
    "  --version         show the version and the folders in use\n"
    "The pictures have the colours of ColourDepth in bravik.ini (8 or 32, default 32).\n"
    "Message boxes are written to standard error; a failed load exits with status 1.\n";

namespace {

// The result is false in every case, so a caller can set the message and leave in one statement:
// return fail(error, ...).
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Decimal digits and nothing else: from_chars skips no spaces and takes no sign for an unsigned
// type. "12x" is refused because reading stops before the end, and 4294967296 because it overflows
// 32 bits. value may already have been written when the result is false ("12x" leaves 12), so use
// it only after true.
bool parseCount(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() && end == text.data() + text.size();
}

// A 68000 address: hex digits, with or without "0x" or "$", at most 24 bits.
bool parseAddress(std::string_view text, uint32_t& value) {
  // from_chars knows no prefix in base 16: it would read the "0" of "0x460" and stop at the x. One
  // prefix at most is taken off, so "$0x460" is refused.
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
    text.remove_prefix(2);
  else if (!text.empty() && text[0] == '$')
    text.remove_prefix(1);
  // A prefix with no digits after it, "$" or "0x", is no address.
  if (text.empty()) return false;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return status == std::errc() && end == text.data() + text.size() && value <= 0xFFFFFF;
}

// What may be a symbol's name, with an offset in hex after a '+': a letter,
// '_' or '.' first, then those and digits.
bool symbolName(std::string_view text) {
  // Only the part before the '+' is judged, the whole text when there is none. The offset is left
  // to findBreaks, which has the game's symbols to resolve it with.
  const std::string_view name = text.substr(0, text.find('+'));
  // Refusing a leading digit makes a mistyped address such as 12G4 an error of the command line at
  // once, instead of a symbol to look for after the game has loaded.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  return true;
}

// Slot 0 must stay refused: the rest of the code reads a saveSlot or loadSlot of 0 as "no slot
// asked for". slot is written only on success.
bool parseSlot(std::string_view text, int& slot) {
  uint32_t value = 0;
  if (!parseCount(text, value) || value < 1 || value > uint32_t(ENGINE_STATE_SLOTS)) return false;
  slot = int(value);
  return true;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep characters above 127 from reaching toupper as negative values, which is undefined.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The words are views into line and hold no text of their own, so they last only as long as the
// text behind it. A carriage return counts as space, which lets scripts with CRLF line ends
// through.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Spaces at the end of a line bring one last pass that finds no word; without this test it
    // would add an empty one, and parseInputScript reads the first character of a word unasked.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

// One pass from left to right, then the rules between options. An option given twice keeps its
// last value, except --break, which collects. After a false result options is partly filled and
// not to be used.
bool parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options,
                        std::string& error) {
  // Moves i on to the value, so the loop does not read it as an option; options with two values
  // call this twice. The value is taken whatever it looks like: "--png --hash" names a file
  // "--hash". The pointer leads into arguments, and nullptr means error is already set.
  auto value = [&](size_t& i, const char* name) -> const std::string* {
    if (i + 1 >= arguments.size()) {
      fail(error, std::string(name) + " needs a value");
      return nullptr;
    }
    return &arguments[++i];
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const std::string* v = nullptr;
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--hash") {
      options.hash = true;
    } else if (a == "--bench") {
      options.bench = true;
    } else if (a == "--frames") {
      if (!(v = value(i, "--frames"))) return false;
      // 0 is accepted here: the game is loaded and runFrames returns without running a frame.
      if (!parseCount(*v, options.frames)) return fail(error, "--frames needs a whole number: " + *v);
    } else if (a == "--png") {
      if (!(v = value(i, "--png"))) return false;
      options.pngFile = *v;
      // The flag tells an empty name from an option not given, so checkRunnerFiles can refuse
      // --png "". The other Given flags for files serve the same end.
      options.pngGiven = true;
    } else if (a == "--png-every") {
      if (!(v = value(i, "--png-every"))) return false;
      // 0 is refused because runFrames takes a pngEvery of 0 as "no pictures", and it is also the
      // divisor there.
      if (!parseCount(*v, options.pngEvery) || options.pngEvery == 0)
        return fail(error, "--png-every needs a number from 1: " + *v);
      if (!(v = value(i, "--png-every"))) return false;
      options.pngDirectory = *v;
    } else if (a == "--wav") {
      if (!(v = value(i, "--wav"))) return false;
      options.wavFile = *v;
      options.wavGiven = true;
    } else if (a == "--save-state") {
      if (!(v = value(i, "--save-state"))) return false;
      if (!parseCount(*v, options.saveStateFrame) || options.saveStateFrame == 0)
        return fail(error, "--save-state needs a frame number from 1: " + *v);
      if (!(v = value(i, "--save-state"))) return false;
      options.saveStateFile = *v;
    } else if (a == "--load-state") {
      if (!(v = value(i, "--load-state"))) return false;
      options.loadStateFile = *v;
      options.loadStateGiven = true;
    } else if (a == "--save-slot") {
      if (!(v = value(i, "--save-slot"))) return false;
      // The frame goes into the same field as that of --save-state; the check after the loop keeps
      // the two options from being used together.
      if (!parseCount(*v, options.saveStateFrame) || options.saveStateFrame == 0)
        return fail(error, "--save-slot needs a frame number from 1: " + *v);
      if (!(v = value(i, "--save-slot"))) return false;
      if (!parseSlot(*v, options.saveSlot)) return fail(error, "--save-slot needs a slot from 1 to 9: " + *v);
    } else if (a == "--load-slot") {
      if (!(v = value(i, "--load-slot"))) return false;
      if (!parseSlot(*v, options.loadSlot)) return fail(error, "--load-slot needs a slot from 1 to 9: " + *v);
    } else if (a == "--check-driver") {
      if (!(v = value(i, "--check-driver"))) return false;
      options.checkDriver = *v;
      options.checkDriverGiven = true;
    } else if (a == "--dump-layers") {
      if (!(v = value(i, "--dump-layers"))) return false;
      options.dumpLayersFolder = *v;
      options.dumpLayersGiven = true;
    } else if (a == "--input") {
      if (!(v = value(i, "--input"))) return false;
      options.inputFile = *v;
      options.inputGiven = true;
    } else if (a == "--gdb") {
      uint32_t port = 0;
      if (!(v = value(i, "--gdb"))) return false;
      if (!parseCount(*v, port) || port > 65535)
        return fail(error, "--gdb needs a port from 0 to 65535: " + *v);
      // Signed on purpose of the range: 0 is a real request (a free port), so main takes a
      // negative value as "no server".
      options.gdbPort = int32_t(port);
    } else if (a == "--trace") {
      if (!(v = value(i, "--trace"))) return false;
      options.traceFile = *v;
      options.traceGiven = true;
    } else if (a == "--trace-cpu") {
      if (!(v = value(i, "--trace-cpu"))) return false;
      if (*v != "68000" && !equalsIgnoringCase(*v, "z80"))
        return fail(error, "--trace-cpu needs 68000 or z80: " + *v);
      // The test above has let only 68000 and z80 through, so whatever is not 68000 is the Z80.
      options.traceZ80 = *v != "68000";
      options.traceCpuGiven = true;
    } else if (a == "--break") {
      uint32_t address = 0;
      if (!(v = value(i, "--break"))) return false;
      const bool hex = parseAddress(*v, address);
      if (!hex && !symbolName(*v))
        return fail(error, "--break needs a 68000 address in hex or a symbol: " + *v);
      // A provisional list: findBreaks empties it and fills it again from breakTargets once the
      // symbols are known. A target such as FADE reads as hex here and may still turn out to be a
      // symbol's name there.
      if (hex) options.breaks.push_back(address);
      options.breakTargets.push_back(*v);
    } else if (a == "--symbols") {
      if (!(v = value(i, "--symbols"))) return false;
      options.symbolsFile = *v;
      options.symbolsGiven = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here; it is taken as a driver's name.
      return fail(error, "unknown option: " + a);
    } else if (options.driver.empty()) {
      options.driver = a;
    } else {
      return fail(error, "only one driver may be named: " + a);
    }
  }
  // These rules wait for the end of the loop because the options may come in any order.
  if (options.checkDriverGiven && !options.driver.empty())
    return fail(error, "--check-driver runs no game: the driver " + options.driver + " is one too many");
  // --help and --version need no driver, since main prints their text and ends before anything is
  // loaded.
  if (options.driver.empty() && !options.help && !options.version && !options.checkDriverGiven)
    return fail(error, "no driver named");
  if (options.traceCpuGiven && options.traceFile.empty()) return fail(error, "--trace-cpu needs --trace");
  if (!options.saveStateFile.empty() && options.saveSlot)
    return fail(error, "--save-state and --save-slot both name where to save");
  if (!options.loadStateFile.empty() && options.loadSlot)
    return fail(error, "--load-state and --load-slot both name what to load");
  const char* saveOption = options.saveSlot ? "--save-slot " : "--save-state ";
  // Without this the save would silently not happen, as runFrames would never reach its frame:
  // "--save-state 100 FILE" with the default of 60 frames is refused because 100 > 60.
  if ((!options.saveStateFile.empty() || options.saveSlot) && options.saveStateFrame > options.frames)
    return fail(error, saveOption + std::to_string(options.saveStateFrame) + " is after the last frame (" +
                           std::to_string(options.frames) + ")");
  return true;
}

namespace {

// Rounds down to whole mebibytes: 1572864 bytes give "1 MiB".
std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// An input file: a plain file of at most limit bytes. missingOk leaves a
// missing file to the reader that reports it.
bool checkInput(const char* option, const std::string& path, uint64_t limit, bool missingOk,
                std::string& error) {
  if (path.empty()) return fail(error, std::string(option) + " needs a file name");
  uint64_t size = 0;
  FileOpenResult found = inspectRegularFile(path.c_str(), size);
  // Has to come before the general test for a problem below, which would report the missing file.
  // Only the state files are checked with missingOk.
  if (missingOk && found.error == ENOENT) return true;
  // A folder is also "not regular", so it must be told apart before the wider case that follows.
  if (found.problem == FileProblem::NotRegular && found.error == EISDIR)
    return fail(error, std::string(option) + " " + path + ": it is a folder");
  if (found.problem == FileProblem::NotRegular)
    return fail(error,
                std::string(option) + " " + path + ": it is not a plain file (a FIFO, device or socket)");
  if (found.problem != FileProblem::None)
    return fail(error, std::string(option) + " " + path + ": " + std::strerror(found.error));
  // A file of exactly limit bytes passes, as it does in readBoundedFile.
  if (size > limit)
    return fail(error, std::string(option) + " " + path + ": it is larger than " + mebibytes(limit) +
                           ", the most it may be");
  return true;
}

// An output file: one a replacement may write; folderMustExist for the
// outputs whose folder the run does not make.
bool checkOutput(const char* option, const std::string& path, bool folderMustExist, std::string& error) {
  if (path.empty()) return fail(error, std::string(option) + " needs a file name");
  // Pictures and layers are written only after the last frame, so a bad path not caught here would
  // show itself after the whole run.
  WriteResult target = checkWriteTarget(path.c_str());
  if (!target.ok()) return fail(error, std::string(option) + " " + path + ": " + writeProblemText(target));
  const std::string where = folderOf(path);
  if (folderMustExist && !isFolder(where))
    return fail(error, std::string(option) + " " + path + ": the folder " + where + " does not exist");
  return true;
}

// Makes the folder as part of the check, so it is there when runFrames writes its first picture,
// and it stays even if a later step ends the program.
bool checkPngFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return fail(error, "--png-every needs a folder name");
  std::error_code code;
  if (!makeFolders(folder, code)) {
    std::error_code ignored;
    // Tells the two failures apart: if the name exists after all, something other than a folder
    // holds it; otherwise the system's own message says why. The error_code overload keeps exists
    // from throwing.
    bool taken = std::filesystem::exists(nativePath(folder), ignored);
    return fail(
        error, "--png-every " + folder + ": " + (taken ? std::string("it is not a folder") : code.message()));
  }
  return true;
}

bool checkDumpFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return fail(error, "--dump-layers needs a folder name");
  std::error_code code;
  if (!makeFolders(folder, code)) {
    std::error_code ignored;
    bool taken = std::filesystem::exists(nativePath(folder), ignored);
    return fail(error, "--dump-layers " + folder + ": " +
                           (taken ? std::string("it is not a folder") : code.message()));
  }
  if (!mayCreateFilesIn(folder))
    return fail(error, "--dump-layers " + folder + ": files cannot be written there");
  // A folder that takes new files may still hold an entry under one of these names that cannot be
  // replaced, so each target is asked about by itself.
  for (const char* name : INSPECT_DUMP_FILES) {
    std::string path = folder + "/" + name;
    WriteResult target = checkWriteTarget(path.c_str());
    if (!target.ok())
      return fail(error, "--dump-layers " + folder + ": " + path + ": " + writeProblemText(target));
  }
  return true;
}

}  // namespace

// The two checks that make folders stand last, so a file name refused before them leaves no new
// folder behind. Slots are not looked at here, because their paths are not known yet.
bool checkRunnerFiles(const RunnerOptions& options, std::string& error) {
  if (options.checkDriverGiven &&
      !checkInput("--check-driver", options.checkDriver, MAX_DRIVER_FILE_SIZE, false, error))
    return false;
  if (options.inputGiven && !checkInput("--input", options.inputFile, INPUT_SCRIPT_LIMIT, false, error))
    return false;
  if (options.loadStateGiven &&
      !checkInput("--load-state", options.loadStateFile, ENGINE_STATE_FILE_LIMIT, true, error))
    return false;
  if (options.pngGiven && !checkOutput("--png", options.pngFile, true, error)) return false;
  if (options.wavGiven && !checkOutput("--wav", options.wavFile, true, error)) return false;
  if (options.traceGiven && !checkOutput("--trace", options.traceFile, true, error)) return false;
  // The function returns the problem's text, empty when there is none; the assignment both stores
  // the message and decides the test.
  if (options.symbolsGiven && !(error = symbolFileOptionProblem(options.symbolsFile)).empty()) return false;
  // A frame other than 0 shows that a save was asked for, even with an empty file name, which
  // checkOutput then refuses. With a slot, takeSlotFiles makes this check later.
  if (options.saveStateFrame && !options.saveSlot &&
      !checkOutput("--save-state", options.saveStateFile, false, error))
    return false;
  if (options.dumpLayersGiven && !checkDumpFolder(options.dumpLayersFolder, error)) return false;
  return !options.pngEvery || checkPngFolder(options.pngDirectory, error);
}

// Turns slots into plain file names, so runFrames need not know of them. No name given by the user
// is overwritten, as parseRunnerOptions refuses a file and a slot together. It must run before
// runFrames, which reads both names.
bool takeSlotFiles(RunnerOptions& options, std::string (*slotFile)(int slot), std::string& error) {
  if (options.saveSlot) {
    options.saveStateFile = slotFile(options.saveSlot);
    if (!checkOutput("--save-slot", options.saveStateFile, false, error)) return false;
  }
  if (options.loadSlot) {
    options.loadStateFile = slotFile(options.loadSlot);
    if (!checkInput("--load-slot", options.loadStateFile, ENGINE_STATE_FILE_LIMIT, true, error)) return false;
  }
  return true;
}

// Works with an upper bound, so an accepted run cannot outgrow the file, while one just under the
// limit may be refused. At 44100 Hz a frame counts as 44100 x 25 / 1491 + 1 = 739 + 1 = 740
// samples, and 60 frames as 44400. The product needs 64 bits: the largest frame count times 740 is
// far beyond 32.
bool checkWavLength(const RunnerOptions& options, int32_t sampleRate, std::string& error) {
  // Every frame gives at most rate x 25 / 1491 + 1 samples.
  const uint64_t samples = uint64_t(options.frames) * (uint64_t(sampleRate) * 25 / 1491 + 1);
  if (options.wavGiven && samples > WAV_MAX_SAMPLES)
    return fail(error, "--wav: " + std::to_string(options.frames) + " frames at " +
                           std::to_string(sampleRate) + " Hz are more sound than a WAV file holds");
  return true;
}

// The limit is enforced on the bytes really read, since a file can grow after checkInput has seen
// its size. Use bytes only after true: a read error leaves in it what had arrived.
bool readBoundedFile(const std::string& path, uint64_t limit, std::string& bytes, std::string& why) {
  FileOpenResult opened;
  FILE* file = openRegularFile(path.c_str(), &opened);
  if (!file) {
    why = opened.problem == FileProblem::NotRegular ? "it is not a plain file" : std::strerror(opened.error);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t got = 0;
  // Asks for one byte more than allowed, so that a file too large shows itself without being read
  // to its end: with a limit of 10, at most 11 bytes are read, and an 11th means refusal.
  for (uint64_t left = limit + 1;
       left > 0 && (got = std::fread(buffer, 1, std::min<uint64_t>(sizeof buffer, left), file)) > 0;
       left -= got)
    bytes.append(buffer, got);
  // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart, and
  // it has to be asked before the file is closed.
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    why = std::strerror(EIO);
    return false;
  }
  if (bytes.size() > limit) {
    why = "it is larger than " + mebibytes(limit) + ", the most it may be";
    bytes.clear();
    return false;
  }
  return true;
}

namespace {

// The index is the key's number, so the order must be that of the SCRIPT_ constants. X C V D F G
// must also stay together and in this order, because scriptControl counts the buttons from X.
const char* const SCRIPT_KEY_NAMES[SCRIPT_KEY_COUNT] = {"LEFT", "RIGHT", "UP", "DOWN", "X",  "C",  "V",
                                                        "D",    "F",     "G",  "F1",   "F2", "F3", "F4"};

// The pointer leads into input and lasts as long as it does. The script has directions and buttons
// for the first player only; the second has start and coin.
bool* scriptControl(EngineInput& input, int key) {
  EnginePlayer& p1 = input.players[0];
  switch (key) {
    case SCRIPT_LEFT:
      return &p1.left;
    case SCRIPT_RIGHT:
      return &p1.right;
    case SCRIPT_UP:
      return &p1.up;
    case SCRIPT_DOWN:
      return &p1.down;
    case SCRIPT_F1:
      return &p1.start;
    case SCRIPT_F2:
      return &input.players[1].start;
    case SCRIPT_F3:
      return &p1.coin;
    case SCRIPT_F4:
      return &input.players[1].coin;
    default:
      // X is entry 4 of the names and V entry 6, so V is buttons[6 - 4], the third button. A
      // number that is no key gives nullptr.
      return key >= SCRIPT_X && key < SCRIPT_X + 6 ? &p1.buttons[key - SCRIPT_X] : nullptr;
  }
}

}  // namespace

int scriptKeyByName(std::string_view name) {
  for (int key = 0; key < SCRIPT_KEY_COUNT; ++key)
    if (equalsIgnoringCase(name, SCRIPT_KEY_NAMES[key])) return key;
  return -1;
}

// Changes one control and leaves the others alone, so a key stays down through the following
// frames until its "up" event. A number that is no key does nothing.
void setScriptKey(EngineInput& input, int key, bool down) {
  if (bool* control = scriptControl(input, key)) *control = down;
}

// The first bad line ends the parse, with the events before it still in the list and not yet
// sorted. Blank lines and comments are skipped but counted, so the number in the message is the
// one an editor shows.
bool parseInputScript(std::string_view text, std::vector<InputEvent>& events, std::string& error) {
  events.clear();
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline. npos + 1 wraps to 0, so without this case substr would
    // return the same text again and the loop would not end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    std::vector<std::string_view> w = words(line);
    // '#' starts a comment only as the first thing on a line; after an event it makes more than
    // three words, and the line is refused.
    if (w.empty() || w[0][0] == '#') continue;
    InputEvent event{};
    bool down = w.size() == 3 && equalsIgnoringCase(w[2], "down");
    bool up = w.size() == 3 && equalsIgnoringCase(w[2], "up");
    event.key = w.size() == 3 ? scriptKeyByName(w[1]) : -1;
    // Frame 0 is refused because runFrames counts from 1. A wrong number of words ends here too,
    // since down and up are then both false.
    if (!(down || up) || !parseCount(w[0], event.frame) || event.frame == 0 || event.key < 0) {
      return fail(error, "input line " + std::to_string(lineNumber) +
                             " is not \"FRAME KEY down|up\": " + std::string(line));
    }
    event.down = down;
    events.push_back(event);
  }
  // applyEvents walks the list once and never goes back, so it must be in frame order. The sort is
  // stable to keep the script's order within a frame: "5 X down" followed by "5 X up" must leave X
  // up.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return true;
}

// The 64-bit FNV-1a hash over the visible pixels, row by row. Depth 8 adds the stored byte and
// depth 32 three colour bytes, so hashes can be compared only between runs of the same
// ColourDepth.
uint64_t pictureHash(const EngineFrame& frame) {
  uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ull; };
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    // pitch counts bytes here, and a row may be longer than the picture; what lies beyond
    // PICTURE_WIDTH stays out of the hash.
    const uint8_t* row = frame.pixels + size_t(y) * frame.pitch;
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      if (frame.depth != 32) {
        add(row[x]);
        continue;
      }
      const uint8_t* pixel = row + 4 * x;  // XRGB8888 in host order: B, G, R, X
      // Red, green, blue, whatever their order in memory: the word 0x00FF8040 lies as 40 80 FF 00
      // and is added as FF, 80, 40. The X byte is no colour and is left out.
      add(pixel[2]), add(pixel[1]), add(pixel[0]);
    }
  }
  return hash;
}

// The PNG is made whole in memory first, so a picture that cannot be encoded leaves a file already
// at path untouched. why is assigned after a successful write as well; the result, not the text,
// tells whether it worked.
bool writePicturePng(const char* path, const EngineFrame& frame, std::string& why) {
  const std::vector<uint8_t> png = enginePicturePng(frame);
  if (png.empty()) {
    why = "the picture could not be made into a PNG";
    return false;
  }
  WriteResult written = replaceFile(path, png.data(), png.size(), 0644);
  why = writeProblemText(written);
  return written.ok();
}
