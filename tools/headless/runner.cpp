#include "tools/headless/runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

const char* const RUNNER_USAGE =
    "Usage: bravik-headless [options] DRIVER\n"
    "Loads DRIVER as the emulator does (bravik.ini from the current directory, then the\n"
    "driver file by name, under Drvdir, and under Drvdir with \".drv\") and runs its frames\n"
    "without a display.\n"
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
    "  --bench           print the time spent in the CPU, the sound and rendering, then\n"
    "                    \"bench: F frames/s, R x real time, C emulated MHz\"\n"
    "  --help            show this text\n"
    "The pictures have the colours of ColourDepth in bravik.ini (8 or 32, default 32).\n"
    "Message boxes are written to standard error; a failed load exits with status 1.\n";

namespace {

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

bool parseCount(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() && end == text.data() + text.size();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

bool parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options,
                        std::string& error) {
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
    } else if (a == "--hash") {
      options.hash = true;
    } else if (a == "--bench") {
      options.bench = true;
    } else if (a == "--frames") {
      if (!(v = value(i, "--frames"))) return false;
      if (!parseCount(*v, options.frames)) return fail(error, "--frames needs a whole number: " + *v);
    } else if (a == "--png") {
      if (!(v = value(i, "--png"))) return false;
      options.pngFile = *v;
    } else if (a == "--png-every") {
      if (!(v = value(i, "--png-every"))) return false;
      if (!parseCount(*v, options.pngEvery) || options.pngEvery == 0)
        return fail(error, "--png-every needs a number from 1: " + *v);
      if (!(v = value(i, "--png-every"))) return false;
      options.pngDirectory = *v;
    } else if (a == "--wav") {
      if (!(v = value(i, "--wav"))) return false;
      options.wavFile = *v;
    } else if (a == "--save-state") {
      if (!(v = value(i, "--save-state"))) return false;
      if (!parseCount(*v, options.saveStateFrame) || options.saveStateFrame == 0)
        return fail(error, "--save-state needs a frame number from 1: " + *v);
      if (!(v = value(i, "--save-state"))) return false;
      options.saveStateFile = *v;
    } else if (a == "--load-state") {
      if (!(v = value(i, "--load-state"))) return false;
      options.loadStateFile = *v;
    } else if (a == "--input") {
      if (!(v = value(i, "--input"))) return false;
      options.inputFile = *v;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail(error, "unknown option: " + a);
    } else if (options.driver.empty()) {
      options.driver = a;
    } else {
      return fail(error, "only one driver may be named: " + a);
    }
  }
  if (options.driver.empty() && !options.help) return fail(error, "no driver named");
  if (!options.saveStateFile.empty() && options.saveStateFrame > options.frames)
    return fail(error, "--save-state " + std::to_string(options.saveStateFrame) +
                           " is after the last frame (" + std::to_string(options.frames) + ")");
  return true;
}

namespace {

const char* const SCRIPT_KEY_NAMES[SCRIPT_KEY_COUNT] = {"LEFT", "RIGHT", "UP", "DOWN", "X",  "C",  "V",
                                                        "D",    "F",     "G",  "F1",   "F2", "F3", "F4"};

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
      return key >= SCRIPT_X && key < SCRIPT_X + 6 ? &p1.buttons[key - SCRIPT_X] : nullptr;
  }
}

}  // namespace

int scriptKeyByName(std::string_view name) {
  for (int key = 0; key < SCRIPT_KEY_COUNT; ++key)
    if (equalsIgnoringCase(name, SCRIPT_KEY_NAMES[key])) return key;
  return -1;
}

void setScriptKey(EngineInput& input, int key, bool down) {
  if (bool* control = scriptControl(input, key)) *control = down;
}

bool parseInputScript(std::string_view text, std::vector<InputEvent>& events, std::string& error) {
  events.clear();
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    std::vector<std::string_view> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    InputEvent event{};
    bool down = w.size() == 3 && equalsIgnoringCase(w[2], "down");
    bool up = w.size() == 3 && equalsIgnoringCase(w[2], "up");
    event.key = w.size() == 3 ? scriptKeyByName(w[1]) : -1;
    if (!(down || up) || !parseCount(w[0], event.frame) || event.frame == 0 || event.key < 0) {
      return fail(error, "input line " + std::to_string(lineNumber) +
                             " is not \"FRAME KEY down|up\": " + std::string(line));
    }
    event.down = down;
    events.push_back(event);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return true;
}

uint64_t pictureHash(const EngineFrame& frame) {
  uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ull; };
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    const uint8_t* row = frame.pixels + size_t(y) * frame.pitch;
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      if (frame.depth != 32) {
        add(row[x]);
        continue;
      }
      const uint8_t* pixel = row + 4 * x;  // XRGB8888 in host order: B, G, R, X
      add(pixel[2]), add(pixel[1]), add(pixel[0]);
    }
  }
  return hash;
}

bool writePicturePng(const char* path, const EngineFrame& frame) {
  const std::vector<uint8_t> png = enginePicturePng(frame);
  if (png.empty()) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}
