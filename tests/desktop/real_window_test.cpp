// The desktop program in a real window: a private X server (Xvfb), the
// program started in a temporary run folder, screenshots of its window, the
// menu and game list worked with synthetic mouse clicks, and its sound
// written by SDL's disk audio driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "control/debug.h"
#include "control/engine.h"
#include "control/frame_picture.h"
#include "desktop/debug_windows.h"
#include "desktop/picture_fit.h"
#include "machine/zip_reader.h"
#include "tests/debug/gdb_client.h"
#include "tests/desktop/x11_close_box.h"
#include "tests/machine/zip_builder.h"
#include "tests/test_support.h"
#include "video/colour.h"
#include "video/frame_buffer.h"

namespace {

const std::string PROGRAM = std::string(BRAVIK_BINARY_DIR) + "/desktop/bravik32";
// The program with a virtual game controller, worked through its standard input.
const std::string VIRTUAL_PAD_PROGRAM = std::string(BRAVIK_BINARY_DIR) + "/tests/desktop/desktop_virtual_pad";
const std::string DEMO_ARCHIVE = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";

// Where the program draws its own controls in the 1x window (pixels from the
// client area's top-left corner; the menu bar's height comes on top). They
// follow from the dialog resources and ImGui's default font and metrics.
constexpr int MENU_ROW = 17;            // height of one menu entry
constexpr int FIRST_MENU_ROW = 14;      // centre of a menu's first entry, below the bar
constexpr int LIST_FIRST_TITLE_Y = 42;  // the game list's first title
constexpr int LIST_TITLE_X = 60;
constexpr int LOAD_BUTTON_X = 147, CANCEL_BUTTON_X = 238, BUTTONS_Y = 196;
constexpr int DIALOG_CLOSE_BOX_X = 366, DIALOG_CLOSE_BOX_Y = 14;
// "&Inntak"'s submenu in the 2x window, and the key set-up's control list.
constexpr int INPUT_SUBMENU_X = 420;
constexpr int KEY_SETUP_ROW = 14 + 4 * 17 + 5;
constexpr int KEY_LIST_X = 350, KEY_LIST_FIRST_Y = 125;

bool onPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The colour the window shows for a byte of the 8-bit picture.
void shownColour(uint8_t value, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const uint32_t colour = xrgbOf332(value);
  *red = uint8_t(colour >> 16), *green = uint8_t(colour >> 8), *blue = uint8_t(colour);
}

// A colour an 8-bit picture can show (video/colour.h).
bool isPaletteColour(const uint8_t* rgb) {
  return xrgbOf332(rgb332Of(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2])) ==
         (uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Reads a binary PPM as ImageMagick writes it.
bool readPpm(const std::string& path, Picture* picture) {
  *picture = Picture{};
  std::string data = readFile(path);
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      maxValue != 255 || width <= 0 || height <= 0)
    return false;
  size_t size = size_t(width) * height * 3;
  if (data.size() < size_t(consumed) + 1 + size) return false;
  picture->rgb.assign(data.begin() + consumed + 1, data.begin() + consumed + 1 + size);
  picture->width = width;
  picture->height = height;
  return true;
}

const std::string HEADLESS = std::string(BRAVIK_BINARY_DIR) + "/tools/headless/bravik-headless";

// ---- Comparing the window's sound with the headless runner's --------------
std::vector<int16_t> samplesOf(const std::string& bytes, size_t from = 0) {
  std::vector<int16_t> samples;
  for (size_t i = from; i + 1 < bytes.size(); i += 2)
    samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  return samples;
}

size_t firstLoud(const std::vector<int16_t>& s) {
  size_t i = 0;
  while (i < s.size() && std::abs(s[i]) < 256) ++i;
  return i;
}

// Normalised correlation of count samples of a at i with b at j (0 where
// either is silent or out of range).
double correlation(const std::vector<int16_t>& a, size_t i, const std::vector<int16_t>& b, long j,
                   size_t count) {
  if (j < 0 || i + count > a.size() || size_t(j) + count > b.size()) return 0;
  double ab = 0, aa = 0, bb = 0;
  for (size_t k = 0; k < count; ++k) {
    double x = a[i + k], y = b[size_t(j) + k];
    ab += x * y, aa += x * x, bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The longest run of exact zeros in s[from, to): the silence SDL plays when
// the queue runs dry. A waveform crosses zero now and then, but never stays.
size_t longestSilence(const std::vector<int16_t>& s, size_t from, size_t to) {
  size_t longest = 0, run = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    run = s[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Follows the headless sound through the window's, a block at a time: each
// block is found where it correlates best within a few samples of where the
// last one was (the rate control stretches the window's sound by up to
// 1%). Gives the blocks that matched and the worst correlation seen.
struct Follow {
  size_t blocks = 0, matched = 0;
  double worst = 1;
  long firstLag = 0, lastLag = 0;
};
Follow follow(const std::vector<int16_t>& headless, const std::vector<int16_t>& window, long lag, size_t from,
              size_t windowEnd) {
  constexpr size_t BLOCK = 256;
  Follow f;
  f.firstLag = lag;
  for (size_t at = from; at + BLOCK <= headless.size() && long(at + BLOCK) + lag <= long(windowEnd);
       at += BLOCK) {
    double best = -2;
    long bestLag = lag;
    for (long d = -4; d <= 4; ++d) {
      double c = correlation(headless, at, window, long(at) + lag + d, BLOCK);
      if (c > best) best = c, bestLag = lag + d;
    }
    lag = bestLag;
    ++f.blocks;
    f.matched += best >= 0.9;
    f.worst = std::min(f.worst, best);
  }
  f.lastLag = lag;
  return f;
}

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!fileExists(PROGRAM)) GTEST_SKIP() << "bravik32 is not built";
    for (const char* folder : {"config", "data", "cache", "runtime"})
      std::filesystem::create_directory(session.file(folder));
    std::filesystem::permissions(session.file("runtime"), std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(startServer());
  }
  void TearDown() override {
    if (padInput >= 0) close(padInput);
    if (terminal >= 0) close(terminal);
    if (program > 0) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    if (windowManager > 0) {
      kill(windowManager, SIGTERM);
      waitpid(windowManager, nullptr, 0);
    }
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  // The machine's session is none of the tests' business: every program
  // they start gets a HOME, configuration, data, cache and runtime folder
  // of its own, and no session bus to reach the session's services by.
  void privateSession() const {
    setenv("HOME", session.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", session.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", session.file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", session.file("cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", session.file("runtime").c_str(), 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY"}) unsetenv(name);
  }

  void startServer() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = fork();
    if (server == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
      privateSession();
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes the number and the line end separately; reading
    // both before closing spares it a broken pipe.
    char number[32] = {};
    size_t got = 0;
    while (got < sizeof number - 1 && (got == 0 || number[got - 1] != '\n')) {
      ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    close(fds[0]);
    ASSERT_GT(got, 0u) << "Xvfb did not start";
    char name[16];
    std::snprintf(name, sizeof name, ":%d", std::atoi(number));
    display = name;
  }

  // Runs an X tool; bounded, because import waits forever for a window
  // that has gone.
  std::string x(const std::string& command) {
    return capture("env -u DBUS_SESSION_BUS_ADDRESS HOME=" + session.path() +
                   " XDG_CONFIG_HOME=" + session.file("config") + " XDG_CACHE_HOME=" + session.file("cache") +
                   " XDG_RUNTIME_DIR=" + session.file("runtime") + " DISPLAY=" + display + " timeout 5 " +
                   command + " 2>/dev/null");
  }

  // Full screen is the window manager's to give: these tests run one.
  void startWindowManager() {
    if (!onPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    windowManager = fork();
    if (windowManager == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      privateSession();
      setenv("DISPLAY", display.c_str(), 1);
      if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Its check for a running manager answers once it has taken the screen.
    for (int tries = 0; tries < 50; ++tries) {
      if (x("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "openbox did not start";
  }

  // The window's picture is shown 1:1 (no stretching), as the tests of the
  // other features compare it with the frame buffer pixel for pixel.
  void showUnstretched() {
    std::string choices = readFile(run.file("bravik-menu.cfg"));
    writeFile(run.file("bravik-menu.cfg"), choices + "picture.stretch=no\n");
  }

  void startProgram(const std::string& game = "") { launch(PROGRAM, game, false); }
  // The program with the virtual pad plugged in; padCommand works the pad.
  void startPadProgram(const std::string& game) { launch(VIRTUAL_PAD_PROGRAM, game, true); }
  void padCommand(const std::string& line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(padInput, text.data(), text.size()), ssize_t(text.size()));
  }

  void launch(const std::string& path, const std::string& game, bool withPad) {
    int fds[2] = {-1, -1};
    if (withPad) {
      ASSERT_EQ(pipe(fds), 0);
    }
    int terminalEnd = -1;
    if (onTerminal) {
      ASSERT_EQ(openpty(&terminal, &terminalEnd, nullptr, nullptr, nullptr), 0);
    }
    program = fork();
    if (program == 0) {
      if (terminalEnd >= 0 && (dup2(terminalEnd, STDOUT_FILENO) < 0 || close(terminal) != 0)) _exit(126);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (withPad) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
      }
      privateSession();
      setenv("DISPLAY", display.c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      // SDL's audio thread sleeps in whole milliseconds; without the
      // kernel's timer slack on top, its pace stays close to the rate.
      prctl(PR_SET_TIMERSLACK, 1UL);
      if (chdir(run.path().c_str()) != 0) _exit(126);
      if (!std::freopen("stderr.txt", "w", stderr)) _exit(126);
      if (game.empty())
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      else
        execl(path.c_str(), path.c_str(), game.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (withPad) {
      close(fds[0]);
      if (padInput >= 0) close(padInput);
      padInput = fds[1];
    }
    if (terminalEnd >= 0) {
      close(terminalEnd);
      fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    }
    for (int tries = 0; tries < 100 && window.empty(); ++tries) {
      int status = 0;
      if (waitpid(program, &status, WNOHANG) == program) {
        program = -1;
        FAIL() << "the program ended at once, status " << status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      window = x("xdotool search --name '^Bravik32 0.1.5'");
      window = window.substr(0, window.find('\n'));
    }
    ASSERT_FALSE(window.empty()) << "no window appeared on " << display;
    x("xdotool windowfocus --sync " + window);
  }

  Picture shot() {
    Picture picture;
    std::string file = run.file("shot.ppm");
    std::remove(file.c_str());
    x("import -window " + window + " -depth 8 ppm:" + file);
    readPpm(file, &picture);
    return picture;
  }

  // Pixels of the client area (the bottom 384 x 224 of the window) that do
  // not show the frame buffer's displayed byte through the fixed palette.
  static int differences(const Picture& picture, const std::vector<uint8_t>& frame) {
    int top = picture.height - 224, wrong = 0;
    for (int y = 0; y < 224; ++y)
      for (int xx = 0; xx < 384; ++xx) {
        uint8_t r, g, b;
        shownColour(frame[(24 + y) * FRAME_BUFFER_WIDTH + 8 + xx], &r, &g, &b);
        const uint8_t* p = picture.at(xx, top + y);
        wrong += p[0] != r || p[1] != g || p[2] != b;
      }
    return wrong;
  }

  void click(int xx, int y) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  bool closeBox() { return sendCloseBox(display.c_str(), std::stoul(window)); }

  // What the program wrote to its terminal so far (with onTerminal set).
  std::string terminalOutput() {
    char buffer[4096];
    for (ssize_t n; terminal >= 0 && (n = read(terminal, buffer, sizeof buffer)) > 0;)
      terminalText.append(buffer, size_t(n));
    return terminalText;
  }

  // Whether the program still runs; once it has ended, its status is kept
  // and program is -1.
  bool running() {
    if (program <= 0) return false;
    if (waitpid(program, &endStatus, WNOHANG) != program) return true;
    program = -1;
    return false;
  }

  // Exit status of the program once it has ended, -1 if it did not.
  int waitForEnd() {
    for (int tries = 0; tries < 100 && running(); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (program > 0) return -1;
    return WIFEXITED(endStatus) ? WEXITSTATUS(endStatus) : 128;
  }

  // ---- Helpers of the state tests -----------------------------------------
  std::vector<uint8_t> logoFrame() {
    std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
    showStartupPicture(logo.data());
    return logo;
  }

  // Takes screenshots until one passes the check (about three seconds).
  bool waitForShot(const std::function<bool(const Picture&)>& check, Picture* last = nullptr) {
    for (int tries = 0; tries < 40 && running(); ++tries) {
      Picture picture = shot();
      bool passed = picture.width == 384 && picture.height > 224 && check(picture);
      if (last) *last = picture;
      if (passed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  bool waitForFileText(const std::string& name, const std::string& text) {
    for (int tries = 0; tries < 40; ++tries) {
      if (readFile(run.file(name)).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void key(const std::string& name) { x("xdotool key --window " + window + " " + name); }
  // Held past the server's auto-repeat delay, so that repeats follow.
  void holdKey(const std::string& name) {
    x("xdotool keydown --window " + window + " " + name + " sleep 1.2 keyup --window " + window + " " + name);
  }

  // Clicks (or double-clicks) at a point of the client area.
  void tap(int xx, int y, int clicks = 1) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(menu + y) +
      " sleep 0.1 click --repeat " + std::to_string(clicks) + " --delay 120 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // Opens a menu of the bar; x is the middle of its caption.
  void openMenu(int xx) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(menu / 2) +
      " sleep 0.1 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  void closeMenu() { tap(300, 150); }  // a click on the picture

  // Pixels of the rectangle (client coordinates) that the fixed palette
  // cannot show: they can only be the program's own controls (or a dimmed
  // picture under a modal box).
  int uiPixels(const Picture& picture, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = x0; xx < x1; ++xx) {
        const uint8_t* p = picture.at(xx, menu + y);
        n += !isPaletteColour(p);
      }
    return n;
  }
  int pixelsOf(const Picture& picture, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
               uint8_t b) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = x0; xx < x1; ++xx) {
        const uint8_t* p = picture.at(xx, menu + y);
        n += p[0] == r && p[1] == g && p[2] == b;
      }
    return n;
  }
  int darkPixels(const Picture& picture, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = x0; xx < x1; ++xx) {
        const uint8_t* p = picture.at(xx, menu + y);
        n += p[0] < 0x80 && p[1] < 0x80 && p[2] < 0x80;
      }
    return n;
  }
  // The game list stands over the picture (not under a modal box): its
  // title bar is drawn, the picture's left margin is untouched.
  bool gameListShown(const Picture& picture) const {
    return uiPixels(picture, 10, 8, 360, 20) > 350 * 12 * 9 / 10 && uiPixels(picture, 0, 30, 3, 220) == 0;
  }
  // A modal message box: everything behind it is dimmed, so not even the
  // left margin shows palette colours.
  bool messageBoxShown(const Picture& picture) const { return uiPixels(picture, 0, 30, 3, 220) == 3 * 190; }
  int openedMenuRow(int row) const { return FIRST_MENU_ROW + row * MENU_ROW; }
  void installDemoSets(const std::vector<std::pair<std::string, std::string>>& sets) {
    std::filesystem::create_directories(run.file("drv"));
    std::filesystem::create_directories(run.file("roms"));
    const std::string demo = readFile(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv");
    for (const auto& [set, title] : sets) {
      std::string text = demo;
      text.replace(text.find("GAMENAME \"Bravik Demo\""), 22, "GAMENAME \"" + title + "\"");
      text.replace(text.find("DIRECTORY demo"), 14, "DIRECTORY " + set);
      writeFile(run.file("drv/" + set + ".drv"), text);
      std::filesystem::copy_file(DEMO_ARCHIVE, run.file("roms/" + set + ".zip"));
    }
    // The interface's pixels are told from the picture's by the fixed
    // palette, whose colours only the 8-bit picture keeps to.
    writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 8\n");
  }
  // Starts the program and waits for its logo (shown 1:1); notes the menu
  // bar's height.
  void startAtTheLogo() {
    showUnstretched();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::vector<uint8_t> logo = logoFrame();
    Picture first;
    ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) == 0; }, &first));
    menu = first.height - 224;
  }

  // ---- Helpers of the picture tests ----------------------------------------
  struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
  };
  Geometry geometry() {
    Geometry g;
    const std::string info = x("xwininfo -id " + window);
    auto field = [&](const char* name) {
      size_t at = info.find(name);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    g.x = field("Absolute upper-left X:");
    g.y = field("Absolute upper-left Y:");
    g.width = field("Width:");
    g.height = field("Height:");
    return g;
  }
  bool waitForGeometry(const Geometry& wanted, Geometry* last) {
    for (int tries = 0; tries < 40 && running(); ++tries) {
      *last = geometry();
      if (*last == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Screenshots of any size until one passes the check (about three seconds).
  bool waitForPicture(const std::function<bool(const Picture&)>& check, Picture* last = nullptr) {
    for (int tries = 0; tries < 40 && running(); ++tries) {
      Picture picture = shot();
      bool passed = picture.width > 0 && check(picture);
      if (last) *last = picture;
      if (passed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Pixels of the rectangle (window coordinates) that show no displayed
  // pixel of the frame near where a scaling of the picture to the rectangle
  // puts it: nearest-neighbour scaling may round a position either way.
  static int scaledMisses(const Picture& picture, const PictureRect& rect,
                          const std::vector<uint8_t>& frame) {
    int misses = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      for (int xx = rect.x; xx < rect.x + rect.width; ++xx) {
        const uint8_t* p = picture.at(xx, y);
        const int sx = (xx - rect.x) * 384 / rect.width, sy = (y - rect.y) * 224 / rect.height;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) {
            const int fx = std::clamp(sx + dx, 0, 383), fy = std::clamp(sy + dy, 0, 223);
            uint8_t r, g, b;
            shownColour(frame[(24 + fy) * FRAME_BUFFER_WIDTH + 8 + fx], &r, &g, &b);
            found = p[0] == r && p[1] == g && p[2] == b;
          }
        misses += !found;
      }
    return misses;
  }
  // Pixels of the view (below top) outside the rectangle that are not black.
  static int litOutside(const Picture& picture, int top, const PictureRect& rect) {
    int lit = 0;
    for (int y = top; y < picture.height; ++y)
      for (int xx = 0; xx < picture.width; ++xx) {
        if (xx >= rect.x && xx < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height) continue;
        const uint8_t* p = picture.at(xx, y);
        lit += p[0] || p[1] || p[2];
      }
    return lit;
  }
  void hover(int xx, int y) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(menu + y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  TempDir run;
  TempDir session;  // HOME and the XDG folders of the programs started
  // For the program: by default SDL's audio goes to its dummy driver, which
  // plays nothing and needs no sound card.
  std::vector<std::pair<std::string, std::string>> environment = {{"SDL_AUDIODRIVER", "dummy"}};
  int menu = 19;
  // The program's standard output goes to a terminal of the test's own.
  bool onTerminal = false;
  int terminal = -1;
  std::string terminalText;
  std::string display, window;
  pid_t server = -1, program = -1, windowManager = -1;
  int endStatus = 0;
  int padInput = -1;  // the virtual pad's commands
};

TEST_F(RealWindow, ShowsTheLogoLoadsAGameFromTheListAndQuits) {
  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  const bool haveGame = fileExists(archive);
  std::filesystem::create_directories(run.file("drv"));
  std::filesystem::create_directories(run.file("roms"));
  if (haveGame) {
    std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", run.file("drv/demo.drv"));
    std::filesystem::copy_file(archive, run.file("roms/demo.zip"));
  }
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\n");
  showUnstretched();
  ASSERT_NO_FATAL_FAILURE(startProgram());

  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  Picture first;
  for (int tries = 0; tries < 30; ++tries) {
    first = shot();
    if (first.width == 384 && differences(first, logo) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(first.width, 384);
  ASSERT_GT(first.height, 224);
  EXPECT_EQ(differences(first, logo), 0) << "the client area should show the start-up picture exactly";
  const int menu = first.height - 224;

  if (haveGame) {
    click(20, menu / 2);                             // "&Spill"
    click(25, menu + FIRST_MENU_ROW);                // "&Last"
    click(LIST_TITLE_X, menu + LIST_FIRST_TITLE_Y);  // the first title of the list
    click(LOAD_BUTTON_X, menu + BUTTONS_Y);          // the "&Last" button
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Picture running = shot();
    ASSERT_EQ(running.width, 384);
    EXPECT_GT(differences(running, logo), 384 * 224 / 10) << "the game's picture should replace the logo";
    EXPECT_NE(readFile(run.file("logfile.txt")).find("OK!"), std::string::npos);
  }

  x("xdotool key --window " + window + " Escape");
  int status = waitForEnd();
  ASSERT_EQ(program, -1) << "the program did not end after Escape";
  EXPECT_EQ(status, 0);
  EXPECT_NE(readFile(run.file("logfile.txt")).find("\r\nVK_ESCAPE\r\nWM_CLOSE\r\nWM_QUIT"),
            std::string::npos);
  if (!haveGame) GTEST_SKIP() << "the demo ROM set is not built, so no game was loaded";
}

// Alt and F10 ask for the keyboard menu, which the window refuses (and logs).
TEST_F(RealWindow, AltAndF10AreRefusedTheKeyboardMenu) {
  writeFile(run.file("bravik.ini"), "Throttle no\n");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  for (const char* key : {"F10", "Alt_L", "Escape"}) {
    x("xdotool key --window " + window + " " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(waitForEnd(), 0);
  const std::string log = readFile(run.file("logfile.txt"));
  EXPECT_NE(log.find("\r\nSC_KEYMENU\r\nSC_KEYMENU\r\nVK_ESCAPE\r\nWM_CLOSE"), std::string::npos) << log;
}

// One click on the close box is one close request, as Escape is.
TEST_F(RealWindow, CloseBoxEndsTheProgramWithOneCloseRequest) {
  writeFile(run.file("bravik.ini"), "Throttle no\n");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(closeBox());
  int status = waitForEnd();
  ASSERT_EQ(program, -1) << "the program did not end after the close box";
  EXPECT_EQ(status, 0);
  const std::string log = readFile(run.file("logfile.txt"));
  EXPECT_NE(log.find("\r\nWM_CLOSE\r\nWM_QUIT\r\n DDRAW TERM... OK!"), std::string::npos) << log;
}

// "Avbryt", Escape and the dialog's close box close the game list without
// loading (the logo stays, exactly); Enter and a double click load the
// selected game, which the recent games then name.
TEST_F(RealWindow, GameListCancelsThreeWaysAndLoadsByEnterAndDoubleClick) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}, {"demo2", "Bravik Demo Two"}});
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  auto showsLogo = [&](const Picture& p) { return differences(p, logo) == 0; };
  auto openGameList = [&] {
    openMenu(20);               // "&Spill"
    tap(25, openedMenuRow(0));  // "&Last"
  };
  const struct {
    const char* way;
    std::function<void()> cancel;
  } cancels[] = {
      {"Avbryt", [&] { tap(CANCEL_BUTTON_X, BUTTONS_Y); }},
      {"Escape", [&] { key("Escape"); }},
      {"close box", [&] { tap(DIALOG_CLOSE_BOX_X, DIALOG_CLOSE_BOX_Y); }},
  };
  for (const auto& c : cancels) {
    SCOPED_TRACE(c.way);
    openGameList();
    ASSERT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); })) << "no game list";
    tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y);
    c.cancel();
    EXPECT_TRUE(waitForShot(showsLogo)) << "the list should close on the logo";
    ASSERT_TRUE(running()) << "the program ended";
  }
  EXPECT_EQ(readFile(run.file("bravik-menu.cfg")).find("recent1"), std::string::npos)
      << "nothing may have been loaded";

  openGameList();
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); }));
  tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y);
  key("Return");
  EXPECT_TRUE(waitForShot([&](const Picture& p) {
    return differences(p, logo) > 384 * 224 / 10 && uiPixels(p, 0, 0, 384, 224) == 0;
  })) << "Enter should load the game";
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "recent1.driver=demo.drv\n"));

  openGameList();
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); }));
  tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y + MENU_ROW, 2);  // "Bravik Demo Two"
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg",
                              "recent1.driver=demo2.drv\nrecent1.title=Bravik Demo Two\n"
                              "recent2.driver=demo.drv\n"))
      << readFile(run.file("bravik-menu.cfg"));
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 0, 0, 384, 224) == 0; }));

  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// With the demo running, a game whose ROM files are not there: the game list
// shows the demo's set complete and the other's files missing; choosing the
// other shows the message, naming the set, a file and the folder, in the
// window, and once it is dismissed the demo goes on. The program's standard
// output is a terminal: the load's progress marks are the UTF-8 square.
TEST_F(RealWindow, AGameWithAMissingRomLeavesTheDemoRunning) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  std::string broken = readFile(run.file("drv/demo.drv"));
  broken.replace(broken.find("GAMENAME \"Bravik Demo\""), 22, "GAMENAME \"Bravik Demo Broken\"");
  broken.replace(broken.find("DIRECTORY demo"), 14, "DIRECTORY lost");
  writeFile(run.file("drv/lost.drv"), broken);
  writeFile(run.file("bravik-menu.cfg"), "recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n");
  onTerminal = true;
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  auto playing = [&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; };
  openMenu(20);
  tap(40, openedMenuRow(2) + 5);  // "&1 Bravik Demo"
  ASSERT_TRUE(waitForShot(playing)) << "the demo should load";

  openMenu(20);
  tap(25, openedMenuRow(0));  // "&Last"
  Picture list;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); }, &list)) << "no game list";
  // The state column of the two rows: "complete" is short; the other names
  // its missing files up to the list's edge.
  auto text = [&](int row, int x0, int x1) {
    const int y = LIST_FIRST_TITLE_Y + row * MENU_ROW;
    return darkPixels(list, x0, y - 6, x1, y + 6);
  };
  EXPECT_GT(text(0, 180, 250), 20) << "\"complete\" beside the demo";
  EXPECT_EQ(text(0, 260, 360), 0);
  EXPECT_GT(text(1, 260, 360), 40) << "the missing files beside the broken set";
  tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y + MENU_ROW);  // "Bravik Demo Broken"
  key("Return");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "no message box";
  EXPECT_TRUE(waitForFileText("stderr.txt",
                              "Not found: The set 'lost' needs the ROM file 'bdemo.g1', which was "
                              "not found.\nSearched in the folder '" +
                                  std::filesystem::canonical(run.path()).string() +
                                  "/roms/': bdemo.g1, lost.zip\n"))
      << readFile(run.file("stderr.txt"));
  key("Return");
  Picture first, second;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return playing(p) && !messageBoxShown(p); }, &first));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  second = shot();
  EXPECT_TRUE(playing(second)) << "the demo's picture stays";
  EXPECT_NE(first.rgb, second.rgb) << "and it moves on";
  ASSERT_TRUE(running());

  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
  const std::string out = terminalOutput();
  EXPECT_NE(out.find("Loading Bravik Demo"), std::string::npos) << out;
  EXPECT_NE(out.find("\u25A0\u25A0\u25A0"), std::string::npos) << out;
  EXPECT_EQ(out.find('\xFE'), std::string::npos) << out;
}

// A driver file the list cannot offer (no DIRECTORY): choosing it draws its
// "Erreur" box over the list, which stays; once the box is dismissed the
// list still answers the pointer, and another entry loads.
TEST_F(RealWindow, AGameListEntryThatCannotBeLoadedShowsItsMessageOverTheList) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("drv/broken.drv"), "[general]\nGAMENAME \"Broken\"\n");
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  openMenu(20);               // "&Spill"
  tap(25, openedMenuRow(0));  // "&Last"
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); })) << "no game list";
  tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y + MENU_ROW);  // "broken.drv  no DIRECTORY", sorted after the demo
  key("Return");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "the box is drawn";
  EXPECT_TRUE(waitForFileText("stderr.txt",
                              "Erreur: The driver file 'broken.drv' cannot be loaded (no DIRECTORY).\n"))
      << readFile(run.file("stderr.txt"));
  key("Return");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p) && !messageBoxShown(p); }))
      << "the list stays, the box gone";
  ASSERT_TRUE(running());
  tap(LIST_TITLE_X, LIST_FIRST_TITLE_Y);  // "Bravik Demo"
  tap(LOAD_BUTTON_X, BUTTONS_Y);          // the "&Last" button
  EXPECT_TRUE(waitForShot([&](const Picture& p) {
    return differences(p, logo) > 384 * 224 / 10 && uiPixels(p, 0, 0, 384, 224) == 0;
  })) << "a click on the list and its button loads the demo";
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "recent1.driver=demo.drv\n"));
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// A load long enough to watch (the demo's driver, its graphics image filled
// 600 times over from a megabyte that must be inflated each time, the
// demo's own files found in its set as the parent's): the window shows the
// progress bar part-filled, and then the game without it.
TEST_F(RealWindow, ALoadShowsItsProgressBar) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  std::string slow = readFile(run.file("drv/demo.drv"));
  slow.replace(slow.find("GAMENAME \"Bravik Demo\""), 22, "GAMENAME \"Slow\"");
  slow.replace(slow.find("DIRECTORY demo"), 14, "DIRECTORY slow PARENT demo");
  slow.replace(slow.find("IMAGE 10000"), 11, "IMAGE 1000000");
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "LOADROM big.bin 100000 10000\n";
  slow.insert(slow.find("DECODECHARS"), lines);
  writeFile(run.file("drv/slow.drv"), slow);
  ZipEntryLayout big;
  big.name = "big.bin";
  big.method = 8;
  uint32_t seed = 1;
  for (int i = 0; i < 0x100000; ++i) {
    seed = seed * 1103515245 + 12345;
    big.data += char('a' + (seed >> 16) % 4);
  }
  ZipArchiveLayout layout;
  layout.entries = {big};
  writeFile(run.file("roms/slow.zip"), buildZip(layout));
  writeFile(run.file("bravik-menu.cfg"), "recent1.driver=slow.drv\nrecent1.title=Slow\n");
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  // The bar's filled part, in the blue only it uses, along the picture's bottom.
  auto filled = [&](const Picture& p) { return pixelsOf(p, 0, 190, 384, 224, 0x3C, 0x9A, 0xE0); };
  openMenu(20);
  tap(40, openedMenuRow(2) + 5);  // "&1 Slow"
  Picture partly;
  bool seen = false;
  for (int tries = 0; tries < 1500 && !seen && running(); ++tries) {
    partly = shot();
    seen = partly.width == 384 && filled(partly) > 400 && filled(partly) < 3800;
  }
  EXPECT_TRUE(seen) << "no part-filled progress bar was seen";
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }))
      << "the game should load";
  EXPECT_EQ(filled(shot()), 0) << "the bar goes with the load";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// Message boxes are drawn in the window over the picture, go to the standard
// error stream and the message log, and Enter or Escape dismisses them
// without reaching the window (Escape there would quit), even when held.
TEST_F(RealWindow, MessageBoxesShowInTheWindowAndEnterOrEscapeDismissThem) {
  std::filesystem::create_directories(run.file("empty"));
  writeFile(run.file("bravik.ini"), "Drvdir empty/\n");
  writeFile(run.file("bravik-menu.cfg"), "recent1.driver=nosuch.drv\nrecent1.title=No Such Game\n");
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  auto showsLogo = [&](const Picture& p) { return differences(p, logo) == 0; };

  openMenu(20);
  tap(25, openedMenuRow(0));  // "&Last": no driver files
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "no message box";
  EXPECT_TRUE(waitForFileText("stderr.txt", "Error: No game drivers found\n"));
  key("Return");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return gameListShown(p); })) << "the empty list follows";
  key("Escape");
  EXPECT_TRUE(waitForShot(showsLogo));

  openMenu(20);
  tap(40, openedMenuRow(2) + 5);  // below the separator: "&1 No Such Game"
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "no message box";
  EXPECT_TRUE(
      waitForFileText("stderr.txt", "Erreur: The driver 'nosuch.drv' does not exists or cannot be opened\n"));
  holdKey("Escape");
  EXPECT_TRUE(waitForShot(showsLogo));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(running()) << "the Escape that dismissed the box, or its repeats, went on to the window";

  ASSERT_TRUE(closeBox());
  EXPECT_EQ(waitForEnd(), 0);
  const std::string log = readFile(run.file("bravik.log"));
  EXPECT_NE(log.find("Error: No game drivers found\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Erreur: The driver 'nosuch.drv' does not exists or cannot be opened\r\n"),
            std::string::npos)
      << log;
}

// Pause shows over the picture, in the title and as the menu's check mark;
// "&Bytt taster" gets its mark when chosen. The game comes from the recent
// games of an earlier run.
TEST_F(RealWindow, PauseAndCheckMarksAreVisible) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik-menu.cfg"), "recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n");
  ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
  const std::vector<uint8_t> logo = logoFrame();
  openMenu(20);
  tap(40, openedMenuRow(2) + 5);  // "&1 Bravik Demo"
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }))
      << "the recent game should load";

  // The banner: the grey only it uses, in the middle of the picture.
  auto banner = [&](const Picture& p) { return pixelsOf(p, 140, 90, 244, 134, 0x30, 0x30, 0x30); };
  // The check mark's place at the right end of a menu entry.
  auto mark = [&](const Picture& p, int xx, int row) {
    return darkPixels(p, xx, openedMenuRow(row) - 6, xx + 24, openedMenuRow(row) + 6);
  };
  Picture plain, paused;
  openMenu(95);  // "&PROSESSOR"
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 60, 8, 170, 40) > 3000; }, &plain));
  closeMenu();
  EXPECT_EQ(banner(plain), 0);
  EXPECT_EQ(x("xdotool getwindowname " + window), "Bravik32 0.1.5");

  key("p");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return banner(p) > 1000; })) << "no pause banner";
  EXPECT_EQ(x("xdotool getwindowname " + window), "Bravik32 0.1.5 - Pause");
  openMenu(95);
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 60, 8, 170, 40) > 3000; }, &paused));
  closeMenu();
  EXPECT_EQ(mark(plain, 150, 0), 0) << "unpaused, \"Pause\" has no mark";
  EXPECT_GT(mark(paused, 150, 0), 5) << "paused, \"Pause\" is checked";
  EXPECT_EQ(mark(paused, 150, 1), 0) << "\"Tilbakestill\" is never checked";

  key("Pause");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return banner(p) == 0; })) << "the Pause key resumes";
  EXPECT_EQ(x("xdotool getwindowname " + window), "Bravik32 0.1.5");

  Picture before, after;
  openMenu(170);  // "&Alternativer"
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 140, 8, 370, 110) > 15000; }, &before));
  tap(180, openedMenuRow(2));  // "&Bytt taster"
  openMenu(170);
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 140, 8, 370, 110) > 15000; }, &after));
  closeMenu();
  EXPECT_EQ(mark(before, 345, 2), 0);
  EXPECT_GT(mark(after, 345, 2), 5) << "\"Bytt taster\" should be checked";
  EXPECT_EQ(mark(after, 345, 3), 0) << "row scrolling stays off";

  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// The window plays the demo's sound: with SDL's disk driver the device's
// output goes to a file, which holds the headless runner's sound of the same
// frames after the silence before the game: heard from the start, in order,
// without a gap, the rate control's stretch within its 1%, and as long as
// the frames the window ran. SDL's disk driver sleeps whole milliseconds and
// a little more for each buffer, so it runs up to about 1% slow: the test
// gives it a 40 ms buffer, where the rate control follows it.
TEST_F(RealWindow, SoundOfTheWindowIsTheHeadlessRunsSound) {
  if (!fileExists(HEADLESS) || !fileExists(DEMO_ARCHIVE))
    GTEST_SKIP() << "bravik-headless or the demo ROM set is not built";
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", run.file("demo.drv"));
  std::filesystem::copy_file(DEMO_ARCHIVE, run.file("demo.zip"));
  writeFile(run.file("bravik.ini"), "Romdir ./\nDrvdir ./\nColourDepth 8\nSampleRate 48000\n");
  writeFile(run.file("bravik-menu.cfg"), "recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n");
  environment = {{"SDL_AUDIODRIVER", "disk"},
                 {"SDL_DISKAUDIOFILE", run.file("window.raw")},
                 {"SDL_AUDIO_SAMPLES", "1920"}};
  // The scripted run: the demo from the recent games, four seconds of its
  // title and attract mode with the music, Escape. A machine too busy to give SDL's audio thread its time
  // makes the device stall, which the program's counts show as a dropped frame or an underrun; such a run is
  // made again, up to three times in all.
  std::string log;
  std::smatch counts;
  const std::regex countsLine(
      "Sound output closed: (\\d+) frames heard \\((\\d+) samples\\), (\\d+) samples of silence before "
      "(\\d+) starts, (\\d+) underruns, (\\d+) frames dropped, (\\d+) samples left unplayed");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    std::remove(run.file("window.raw").c_str());
    window.clear();
    ASSERT_NO_FATAL_FAILURE(startAtTheLogo());
    const std::vector<uint8_t> logo = logoFrame();
    openMenu(20);
    tap(40, openedMenuRow(2) + 5);  // "&1 Bravik Demo"
    ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }))
        << "the game should load";
    std::this_thread::sleep_for(std::chrono::seconds(4));
    key("Escape");
    ASSERT_EQ(waitForEnd(), 0);
    log = readFile(run.file("bravik.log"));
    ASSERT_TRUE(std::regex_search(log, counts, countsLine)) << log;
    if (counts[4] == "1" && counts[5] == "0" && counts[6] == "0") break;
    std::printf("attempt %d: the device stalled: %s\n", attempt, counts[0].str().c_str());
  }
  const long frames = std::stol(counts[1]), queued = std::stol(counts[2]), unplayed = std::stol(counts[7]);
  EXPECT_EQ(counts[4], "1") << "one start, when the game loaded";
  EXPECT_EQ(counts[5], "0") << "underruns";
  EXPECT_EQ(counts[6], "0") << "dropped frames";
  EXPECT_GT(frames, 150);
  const double nominal = frames * 48000.0 * 25 / 1491;
  EXPECT_NEAR(queued, nominal, nominal * 0.01 + 1) << "the frames' length, trimmed by at most 1%";
  EXPECT_NE(log.find("through disk with a 1920-sample buffer"), std::string::npos) << log;

  ASSERT_EQ(std::system(("cd '" + run.path() + "' && '" + HEADLESS + "' --frames " + std::to_string(frames) +
                         " --wav headless.wav demo.drv > headless.out 2>&1")
                            .c_str()),
            0);
  const std::vector<int16_t> headless = samplesOf(readFile(run.file("headless.wav")), 44);
  const std::vector<int16_t> window = samplesOf(readFile(run.file("window.raw")));
  ASSERT_EQ(headless.size(), size_t(nominal));
  const size_t onset = firstLoud(headless);
  ASSERT_LT(onset, size_t(48000)) << "the demo is heard within its first second";
  constexpr size_t GAP = 24;  // 0.5 ms
  ASSERT_LT(longestSilence(headless, onset, headless.size()), GAP) << "the music never falls silent";

  // The device played the start's silence, then every queued sample but those
  // still waiting at the end; after that the stopped device wrote silence, if
  // anything. So the frames' sound starts where the counts say.
  size_t end = window.size();
  while (end > 0 && window[end - 1] == 0) --end;
  const long played = queued - unplayed, silence = std::stol(counts[3]);
  ASSERT_GE(long(end), played + silence) << "the window's file is shorter than what was played";
  const long start = long(end) - played;
  EXPECT_EQ(longestSilence(window, size_t(start - silence), size_t(start)), size_t(silence))
      << "the start's silence";
  // The headless sound's onset in the window's: where the counts put it,
  // give or take the trim's stretch until then.
  const long reach = long(onset) / 100 + 16;
  long lag = start;
  double best = -2;
  for (long d = -reach; d <= reach; ++d) {
    double c = correlation(headless, onset, window, long(onset) + start + d, 1024);
    if (c > best) best = c, lag = start + d;
  }
  EXPECT_GT(best, 0.9) << "the 21 ms from the onset agree";
  EXPECT_LT(longestSilence(window, size_t(lag) + onset, end), GAP) << "a gap in the window's sound";
  Follow f = follow(headless, window, lag, onset, end);
  EXPECT_GT(f.blocks, size_t(frames) * 800 / 256 * 8 / 10) << "the comparison covers the whole run";
  EXPECT_EQ(f.matched, f.blocks) << "worst block correlation " << f.worst;
  EXPECT_LE(std::abs(f.lastLag - start), long(nominal * 0.01) + 4) << "stretched beyond the trim's reach";
  // The last block compared lies within a block and the stretch of the end.
  const long compared = long(onset + f.blocks * 256) + f.lastLag;
  EXPECT_LE(compared, long(end));
  EXPECT_LT(long(end) - compared, long(256 + nominal * 0.01));
}

// The window at its 1x size shows the picture at 4:3, the board's 384
// columns whole. Sized by the user, the picture follows, stretched to 4:3
// on black, then ("&Strekk" unchecked) at the largest whole multiple,
// centred; "&Myk skalering" blends its pixels. The size and the choices are
// in bravik-menu.cfg once the size has settled.
TEST_F(RealWindow, ResizedWindowScalesThePictureStretchedOrByWholeMultiples) {
  writeFile(run.file("bravik.ini"), "ColourDepth 8\n");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  const std::vector<uint8_t> logo = logoFrame();
  Picture first;
  ASSERT_TRUE(waitForPicture([](const Picture& p) { return p.width == 384 && p.height > 288; }, &first));
  menu = first.height - 288;
  Picture last;
  // The 1x window is the picture at 4:3 with all its 384 columns: 384 x 288.
  const PictureRect fourToThree{0, menu, 384, 288};
  EXPECT_TRUE(waitForPicture(
      [&](const Picture& p) {
        return p.height == menu + 288 && scaledMisses(p, fourToThree, logo) == 0 &&
               litOutside(p, menu, fourToThree) == 0;
      },
      &last))
      << "the 1x window should show the picture at 4:3: misses " << scaledMisses(last, fourToThree, logo)
      << ", lit " << litOutside(last, menu, fourToThree);

  // Where it stands the window could not grow past the screen's edge.
  x("xdotool windowmove --sync " + window + " 0 0 windowsize --sync " + window + " 800 " +
    std::to_string(menu + 500));
  const PictureRect stretched{67, menu, 666, 500};
  EXPECT_TRUE(waitForPicture(
      [&](const Picture& p) {
        return p.width == 800 && p.height == menu + 500 && scaledMisses(p, stretched, logo) == 0 &&
               litOutside(p, menu, stretched) == 0;
      },
      &last))
      << last.width << " x " << last.height << ": misses " << scaledMisses(last, stretched, logo);

  openMenu(262);                   // "&Video"
  tap(270, openedMenuRow(3) + 5);  // "&Strekk", below the separator
  const PictureRect whole{16, menu + 26, 768, 448};
  auto twiceTheLogo = [&](const Picture& p) {
    for (int y = 0; y < whole.height; ++y)
      for (int xx = 0; xx < whole.width; ++xx) {
        uint8_t r, g, b;
        shownColour(logo[(24 + y / 2) * FRAME_BUFFER_WIDTH + 8 + xx / 2], &r, &g, &b);
        const uint8_t* shown = p.at(whole.x + xx, whole.y + y);
        if (shown[0] != r || shown[1] != g || shown[2] != b) return false;
      }
    return litOutside(p, menu, whole) == 0;
  };
  EXPECT_TRUE(waitForPicture([&](const Picture& p) { return p.width == 800 && twiceTheLogo(p); }))
      << "unstretched, the picture is the logo twice its size, centred";
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "window.width=800\nwindow.height=500\n"))
      << readFile(run.file("bravik-menu.cfg"));
  EXPECT_NE(readFile(run.file("bravik-menu.cfg")).find("picture.stretch=no\n"), std::string::npos);

  openMenu(262);
  tap(270, openedMenuRow(4) + 5);  // "&Myk skalering"
  auto blended = [&](const Picture& p) {
    int n = 0;
    for (int y = whole.y; y < whole.y + whole.height; ++y)
      for (int xx = whole.x; xx < whole.x + whole.width; ++xx) n += !isPaletteColour(p.at(xx, y));
    return n;
  };
  EXPECT_TRUE(waitForPicture([&](const Picture& p) { return p.width == 800 && blended(p) > 1000; }))
      << "smooth scaling mixes the colours of neighbouring pixels";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
  EXPECT_NE(readFile(run.file("bravik-menu.cfg")).find("picture.smooth=yes\n"), std::string::npos);
}

// Alt+Enter makes the window the whole screen, the picture stretched over
// it and the menu bar out of the way, and gives the window back at its size;
// "&16 biter" -> "640x480" goes to full screen at depth 32, and "&Vindu" ->
// "&1x", from the menu bar shown over the picture, comes back.
TEST_F(RealWindow, AltEnterAndTheFullScreenEntriesTakeTheWholeScreenAndGiveItBack) {
  ASSERT_NO_FATAL_FAILURE(startWindowManager());
  writeFile(run.file("bravik.ini"), "ColourDepth 8\n");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  const std::vector<uint8_t> logo = logoFrame();
  Picture first;
  ASSERT_TRUE(waitForPicture([](const Picture& p) { return p.width == 384 && p.height > 288; }, &first));
  menu = first.height - 288;
  const Geometry windowed = geometry();
  ASSERT_EQ(windowed.width, 384);
  ASSERT_EQ(windowed.height, menu + 288);
  const Geometry screen{0, 0, 1024, 768};
  Geometry last;

  x("xdotool mousemove 512 400");
  key("alt+Return");
  EXPECT_TRUE(waitForGeometry(screen, &last))
      << last.x << "," << last.y << " " << last.width << "x" << last.height;
  EXPECT_TRUE(waitForPicture([&](const Picture& p) {
    return p.width == 1024 && p.height == 768 && scaledMisses(p, {0, 0, 1024, 768}, logo) == 0;
  })) << "the picture should fill the 4:3 screen, the menu bar hidden";
  key("alt+Return");
  EXPECT_TRUE(waitForGeometry(windowed, &last)) << last.width << "x" << last.height;

  // A menu walk by the pointer, given up to three tries: a busy machine can
  // draw a submenu after the click meant for it has gone by. An entry that
  // does not act fails all three.
  auto walkMenu = [&](const std::function<void()>& walk, const Geometry& wanted) {
    for (int tries = 0; tries < 3; ++tries) {
      walk();
      if (waitForGeometry(wanted, &last)) return true;
      closeMenu();
    }
    return false;
  };
  EXPECT_TRUE(walkMenu(
      [&] {
        openMenu(262);                              // "&Video"
        hover(270, openedMenuRow(2));               // "&16 biter"
        tap(190, openedMenuRow(2) + 3 * MENU_ROW);  // "640x480", opened to the left
      },
      screen))
      << last.width << "x" << last.height;
  EXPECT_TRUE(waitForFileText("logfile.txt", "32 0xff0000 0xff00 0x00ff")) << "rebuilt at depth 32";

  x("xdotool mousemove --window " + window + " 262 " + std::to_string(menu / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(waitForPicture([&](const Picture& p) {
    return p.width == 1024 && uiPixels(p, 0, -menu, 400, 0) > 1000;
  })) << "the menu bar shows while the pointer is on it";
  EXPECT_TRUE(walkMenu(
      [&] {
        x("xdotool mousemove --window " + window + " 262 " + std::to_string(menu / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        openMenu(262);
        hover(270, openedMenuRow(0));  // "&Vindu"
        tap(400, openedMenuRow(0));    // "&1x", opened to the right
      },
      windowed))
      << last.width << "x" << last.height;
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
  EXPECT_NE(readFile(run.file("bravik-menu.cfg")).find("window.fullscreen=no\n"), std::string::npos);
}

// An RGB PNG read back with libpng; empty when the file is not one.
Picture readPng(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture{};
  picture.width = int(image.width);
  picture.height = int(image.height);
  return picture;
}

// "bravik32 demo" starts the demo; F12 writes what the window shows (the
// pause banner aside) as snaps/demo-0001.png and the title names it, at
// either depth: the 8-bit picture's colours in the window are the
// snapshot's (and the PNG writer's and the libretro core's, one conversion).
// A game that does not load ends the program with status 1 once its message
// box is dismissed.
TEST_F(RealWindow, CommandLineGameAndF12SnapshotOfThePicture) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  for (int depth : {32, 8}) {
    SCOPED_TRACE(depth);
    std::filesystem::remove_all(run.file("snaps"));
    writeFile(run.file("bravik.ini"),
              "Drvdir drv/\nRomdir roms/\nColourDepth " + std::to_string(depth) + "\n");
    showUnstretched();
    window.clear();
    ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
    const std::vector<uint8_t> logo = logoFrame();
    Picture shown;
    ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }, &shown))
        << "the demo should run at once";
    menu = shown.height - 224;
    key("p");
    auto banner = [&](const Picture& p) { return pixelsOf(p, 140, 90, 244, 134, 0x30, 0x30, 0x30); };
    ASSERT_TRUE(waitForShot([&](const Picture& p) { return banner(p) > 1000; }));
    key("F12");
    const std::string snapshot = run.file("snaps/demo-0001.png");
    for (int tries = 0; tries < 40 && !fileExists(snapshot); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(x("xdotool getwindowname " + window), "Bravik32 0.1.5 - Pause - snaps/demo-0001.png");
    const Picture png = readPng(snapshot);
    ASSERT_EQ(png.width, 384);
    ASSERT_EQ(png.height, 224);
    const Picture now = shot();
    ASSERT_EQ(now.width, 384);
    int compared = 0, wrong = 0, eightBit = 0;
    for (int y = 0; y < 224; ++y)
      for (int xx = 0; xx < 384; ++xx) {
        if (xx >= 100 && xx < 284 && y >= 70 && y < 154) continue;  // the banner and its surround
        ++compared;
        wrong += !std::equal(png.at(xx, y), png.at(xx, y) + 3, now.at(xx, menu + y));
        eightBit += isPaletteColour(now.at(xx, menu + y));
      }
    EXPECT_EQ(compared, 384 * 224 - 184 * 84);
    EXPECT_EQ(wrong, 0) << "the snapshot should be the picture shown";
    if (depth == 8) {
      EXPECT_EQ(eightBit, compared) << "every colour shown is one the 8-bit picture has";
    }
    key("Escape");
    EXPECT_EQ(waitForEnd(), 0);
  }

  window.clear();
  ASSERT_NO_FATAL_FAILURE(startProgram("nosuch"));
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "no message box";
  EXPECT_TRUE(
      waitForFileText("stderr.txt", "Erreur: The driver 'nosuch' does not exists or cannot be opened\n"));
  key("Return");
  EXPECT_EQ(waitForEnd(), 1);
}

// F5 saves the paused demo's moment to the slot F7 chose; once the game has
// run on, F8 brings that moment back: the same picture at once (still
// paused), the title naming the file each time. An empty slot's refusal is
// a message box, and the game runs on. The slot is remembered in the
// menu-choices file.
TEST_F(RealWindow, F5SavesAndF8LoadsTheStateOfTheChosenSlot) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 32\n");
  showUnstretched();
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  const std::vector<uint8_t> logo = logoFrame();
  Picture shown;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }, &shown))
      << "the demo should run at once";
  menu = shown.height - 224;
  auto title = [&] { return x("xdotool getwindowname " + window); };
  auto waitForTitle = [&](const std::string& wanted) {
    for (int tries = 0; tries < 40 && title() != wanted; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return title();
  };
  // Pixels of the picture (the banner included) that differ between two shots.
  auto changed = [&](const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = 0; y < 224; ++y)
      for (int xx = 0; xx < 384; ++xx)
        count += !std::equal(a.at(xx, menu + y), a.at(xx, menu + y) + 3, b.at(xx, menu + y));
    return count;
  };
  auto banner = [&](const Picture& p) { return pixelsOf(p, 140, 90, 244, 134, 0x30, 0x30, 0x30); };

  key("F7");
  EXPECT_EQ(waitForTitle("Bravik32 0.1.5 - State slot 2"), "Bravik32 0.1.5 - State slot 2");
  key("p");
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return banner(p) > 1000; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Picture saved = shot();
  key("F5");
  const std::string state = run.file("states/demo.s2");
  for (int tries = 0; tries < 40 && !fileExists(state); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fileExists(state));
  EXPECT_EQ(waitForTitle("Bravik32 0.1.5 - Pause - State saved to states/demo.s2 (slot 2)"),
            "Bravik32 0.1.5 - Pause - State saved to states/demo.s2 (slot 2)");

  key("p");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return banner(p) == 0 && changed(p, saved) > 2000; }))
      << "the demo should run on";
  key("p");
  Picture later;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return banner(p) > 1000; }, &later));
  EXPECT_GT(changed(later, saved), 1000) << "the paused picture should be a later one";
  key("F8");
  Picture loaded;
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return changed(p, saved) == 0; }, &loaded))
      << "F8 should show the saved moment's picture; pixels differing: " << changed(loaded, saved);
  EXPECT_EQ(waitForTitle("Bravik32 0.1.5 - Pause - State loaded from states/demo.s2 (slot 2)"),
            "Bravik32 0.1.5 - Pause - State loaded from states/demo.s2 (slot 2)");
  key("p");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return banner(p) == 0 && changed(p, saved) > 2000; }))
      << "the game should run on from the loaded moment";

  // An empty slot: the refusal in a message box (and the log), the game going on once it is dismissed.
  key("F7");
  key("F8");
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return messageBoxShown(p); })) << "no message box";
  key("Return");
  Picture before = shot(), running;
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return !messageBoxShown(p) && changed(p, before) > 2000; },
                          &running))
      << "the game should run on";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
  EXPECT_NE(readFile(run.file("bravik-menu.cfg")).find("state.slot=3\n"), std::string::npos);
  EXPECT_NE(readFile(run.file("bravik.log")).find("Message: There is no saved state 'states/demo.s3'.\r\n"),
            std::string::npos);
}

// A high score on disk newer than a saved state: F8 loads the state (its
// EEPROM holds the older record) and Escape quits; SET.EPM keeps the newer
// record, since the game has not written its EEPROM after the load.
TEST_F(RealWindow, AHighScoreIsKeptAfterAStateLoadAndAQuit) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  if (!fileExists(HEADLESS)) GTEST_SKIP() << "bravik-headless is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 32\n");
  // The demo's record: 'B' 'D', the high score in BCD, the sum of bytes 0-5.
  auto record = [](uint8_t hundreds, uint8_t units) {
    std::string bytes = std::string("BD\0\0", 4) + char(hundreds) + char(units);
    uint8_t sum = 0;
    for (char c : bytes) sum = uint8_t(sum + uint8_t(c));
    return bytes + char(sum) + std::string(121, '\xFF');
  };
  const std::string older = record(0x10, 0x00), newer = record(0x11, 0x93);  // HI 1000, HI 1193
  writeFile(run.file("demo.EPM"), older);
  ASSERT_EQ(std::system(("cd " + run.path() + " && " + HEADLESS +
                         " --frames 60 --save-state 30 states/demo.s1 demo >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_TRUE(fileExists(run.file("states/demo.s1")));
  ASSERT_EQ(readFile(run.file("demo.EPM")), older);
  writeFile(run.file("demo.EPM"), newer);  // a later run's high score

  showUnstretched();
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  const std::vector<uint8_t> logo = logoFrame();
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }))
      << "the demo should run at once";
  const std::string loaded = "Bravik32 0.1.5 - State loaded from states/demo.s1 (slot 1)";
  std::string title;
  for (int tries = 0; tries < 3 && title != loaded; ++tries) {
    key("F8");
    for (int looks = 0; looks < 40 && (title = x("xdotool getwindowname " + window)) != loaded; ++looks)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(title, loaded);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
  EXPECT_EQ(readFile(run.file("demo.EPM")), newer) << "the state's older high score replaced the newer one";
  EXPECT_NE(readFile(run.file("bravik.log")).find("The EEPROM file 'demo.EPM' is kept as it is"),
            std::string::npos);
}

// ---- Players, pads and keys ------------------------------------------------
// SDL's game-controller buttons and axes, as the virtual pad takes them.
constexpr int PAD_DPAD_RIGHT = 14, PAD_LEFT_X = 0;

// The demo's ship is the only thing drawn in magenta (its palette's colour
// 0xFF0F, at full colour and the brightness of the demo's fade): the mean
// column of those pixels in the rectangle is where it is, -1 while none
// shows.
double shipColumn(const Picture& picture, int top, int height, int width) {
  long sum = 0, count = 0;
  for (int y = 0; y < height && top + y < picture.height; ++y)
    for (int xx = 0; xx < width && xx < picture.width; ++xx) {
      const uint8_t* p = picture.at(xx, top + y);
      if (p[0] >= 0x80 && p[1] == 0 && p[2] == p[0]) sum += xx, ++count;
    }
  return count ? double(sum) / double(count) : -1;
}

// A real gamepad's part played by SDL's virtual joystick: its d-pad flies the
// ship as player 1; "Spiller 1" and "Spiller 2" in "&Inntak" then give the
// pad to player 2, whose stick flies the ship too (the demo steers it with
// both players' sticks); pulled out and plugged in again, the pad takes its
// slot back.
TEST_F(RealWindow, GamepadFliesTheDemosShipAsPlayerOneAndAsPlayerTwo) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  if (!fileExists(VIRTUAL_PAD_PROGRAM)) GTEST_SKIP() << "the virtual pad program is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 32\n");
  writeFile(run.file("bravik-menu.cfg"),
            "player1.device=pad1\nwindow.mode=2x\nwindow.width=768\n"
            "window.height=448\npicture.stretch=no\n");
  ASSERT_NO_FATAL_FAILURE(startPadProgram("demo"));
  x("xdotool windowmove " + window + " 0 0");  // all of the 2x window on the screen, for the screenshots
  // The ship's column in the window, whatever the picture's scale.
  auto ship = [](const Picture& p) { return p.width > 0 ? shipColumn(p, 0, p.height, p.width) : -1.0; };
  Picture shown;
  ASSERT_TRUE(waitForPicture([&](const Picture& p) { return ship(p) >= 0; }, &shown))
      << "the demo's ship should show";
  menu = shown.height - 448;
  const double start = ship(shown);

  padCommand("button " + std::to_string(PAD_DPAD_RIGHT) + " 1");
  Picture moved;
  EXPECT_TRUE(waitForPicture([&](const Picture& p) { return ship(p) > start + 60; }, &moved))
      << "player 1's d-pad should fly the ship right from " << start << " (last at " << ship(moved) << ")";
  padCommand("button " + std::to_string(PAD_DPAD_RIGHT) + " 0");
  // The release reaches the game within a few frames; a busy machine may
  // take longer to hand it over, so the ship is given a few looks to stop.
  double rested = ship(shot()), now = -1;
  for (int looks = 0; looks < 8; ++looks) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    now = ship(shot());
    if (std::abs(now - rested) <= 1.0) break;
    rested = now;
  }
  EXPECT_NEAR(now, rested, 1.0) << "released, the ship stays";

  // "&Alternativer" -> "&Inntak": player 1 to the next pad, player 2 to pad 1.
  openMenu(170);
  hover(180, openedMenuRow(0));
  tap(INPUT_SUBMENU_X, openedMenuRow(0));  // "Spiller 1: spillkontroll 1"
  openMenu(170);
  hover(180, openedMenuRow(0));
  tap(INPUT_SUBMENU_X, openedMenuRow(1));  // "Spiller 2: tastatur 2"
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "player2.device=pad1\n"));
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "player1.device=pad2\n"));

  const double before = ship(shot());
  padCommand("axis " + std::to_string(PAD_LEFT_X) + " -32000");
  EXPECT_TRUE(waitForPicture([&](const Picture& p) { return ship(p) < before - 60; }, &moved))
      << "player 2's stick should fly the ship left from " << before << " (last at " << ship(moved) << ")";
  padCommand("axis " + std::to_string(PAD_LEFT_X) + " 0");

  padCommand("unplug");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  padCommand("plug");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double replugged = ship(shot());
  padCommand("button " + std::to_string(PAD_DPAD_RIGHT) + " 1");
  EXPECT_TRUE(waitForPicture([&](const Picture& p) { return ship(p) > replugged + 60; }, &moved))
      << "plugged in again, the pad should be player 2's again";
  padCommand("button " + std::to_string(PAD_DPAD_RIGHT) + " 0");
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// The demo's credit count (one digit at column 9 of the bottom row, yellow,
// at the brightness of the demo's fade) as the yellow pixels of the bottom
// strip.
std::vector<int> creditPixels(const Picture& picture, int top, int width) {
  std::vector<int> at;
  for (int y = 200; y < 224; ++y)
    for (int xx = 0; xx < 120; ++xx) {
      const uint8_t* p = &picture.rgb[(size_t(top + y) * width + xx) * 3];
      if (p[0] > 0x90 && p[1] > 0x90 && p[2] < 0x40) at.push_back(y * 384 + xx);
    }
  return at;
}

// Five taps of F3 as quick as xdotool sends them, each a press and a release
// at once: five credits, as the headless runner's five slow coins give.
TEST_F(RealWindow, FiveQuickCoinTapsGiveFiveCredits) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  if (!fileExists(HEADLESS)) GTEST_SKIP() << "bravik-headless is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 32\n");
  // The credit digit the headless runner shows after four and after five coins.
  std::vector<int> digit[2];
  for (int coins : {4, 5}) {
    std::string script;
    for (int c = 0; c < coins; ++c)
      script += std::to_string(10 + 6 * c) + " F3 down\n" + std::to_string(13 + 6 * c) + " F3 up\n";
    writeFile(run.file("coins.txt"), script);
    const std::string png = run.file("coins.png");
    ASSERT_EQ(std::system(("cd " + run.path() + " && " + HEADLESS + " --frames 60 --input coins.txt --png " +
                           png + " demo >/dev/null 2>&1")
                              .c_str()),
              0);
    Picture reference = readPng(png);
    ASSERT_EQ(reference.width, 384);
    digit[coins - 4] = creditPixels(reference, 0, 384);
    ASSERT_FALSE(digit[coins - 4].empty());
  }
  ASSERT_NE(digit[0], digit[1]);

  showUnstretched();
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  Picture shown;
  ASSERT_TRUE(
      waitForShot([&](const Picture& p) { return !creditPixels(p, p.height - 224, 384).empty(); }, &shown))
      << "the demo should show its credits";
  menu = shown.height - 224;
  x("xdotool key --window " + window + " --delay 5 F3 F3 F3 F3 F3");
  Picture last;
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return creditPixels(p, menu, 384) == digit[1]; }, &last))
      << "five taps should give five credits"
      << (creditPixels(last, menu, 384) == digit[0] ? " (four shown)" : "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(creditPixels(shot(), menu, 384), digit[1]) << "and no more";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// "&Inntak" -> "&Tastoppsett" in the window: keyboard 1's right is given
// the key B, which then flies the demo's ship right while the arrow key no
// longer does; the choice is in the choices file.
TEST_F(RealWindow, KeySetupGivesAControlANewKey) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 32\n");
  writeFile(run.file("bravik-menu.cfg"),
            "window.mode=2x\nwindow.width=768\nwindow.height=448\npicture.stretch=no\n");
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  x("xdotool windowmove " + window + " 0 0");  // all of the 2x window on the screen, for the screenshots
  auto ship = [](const Picture& p) { return p.width > 0 ? shipColumn(p, 0, p.height, p.width) : -1.0; };
  // The dialog's background (ImGui's light style, 240 grey) is no colour of
  // the board's full-colour picture, whose levels are multiples of 17.
  auto dialogPixels = [&](const Picture& p) { return pixelsOf(p, 0, 0, 768, 448, 0xF0, 0xF0, 0xF0); };
  Picture shown;
  ASSERT_TRUE(waitForPicture([&](const Picture& p) { return p.width == 768 && ship(p) >= 0; }, &shown));
  menu = shown.height - 448;
  EXPECT_EQ(dialogPixels(shown), 0);
  openMenu(170);
  hover(180, openedMenuRow(0));
  tap(INPUT_SUBMENU_X, KEY_SETUP_ROW);  // "&Tastoppsett"
  Picture dialog;
  ASSERT_TRUE(
      waitForPicture([&](const Picture& p) { return p.width == 768 && dialogPixels(p) > 20000; }, &dialog))
      << "the key set-up should open";
  tap(KEY_LIST_X, KEY_LIST_FIRST_Y + 3 * MENU_ROW, 2);  // "Høyre: Right", double-clicked
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  key("b");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  key("Return");  // "&Lukk"
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "keyboard1.right=B\n"));
  ASSERT_TRUE(waitForPicture([&](const Picture& p) { return p.width == 768 && dialogPixels(p) == 0; }))
      << "the set-up should have closed";

  const double before = ship(shot());
  x("xdotool keydown --window " + window + " Right sleep 0.6 keyup --window " + window + " Right");
  EXPECT_NEAR(ship(shot()), before, 1.0) << "the arrow is no key of keyboard 1 any more";
  x("xdotool keydown --window " + window + " b sleep 0.6 keyup --window " + window + " b");
  EXPECT_GT(ship(shot()), before + 60) << "B should fly the ship right";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// "PROSESSOR" -> "GDB-tjener" starts the server on GdbPort; Debian's gdb
// (a private HOME, no gdbinit, a batch script, bounded) attaches, stops the
// demo at its frame code while the title names the stop, and its kill
// resets the game, which runs on in the window.
TEST_F(RealWindow, TheGdbEntryServesGdbAndTheTitleNamesTheClient) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  const std::string elf = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.elf";
  if (!onPath("gdb-multiarch") || !fileExists(elf)) GTEST_SKIP() << "gdb-multiarch or demo.elf is missing";
  installDemoSets({{"demo", "Bravik Demo"}});
  const uint16_t port = freeLoopbackPort();
  ASSERT_NE(port, 0);
  writeFile(run.file("bravik.ini"),
            "Drvdir drv/\nRomdir roms/\nColourDepth 8\nGdbPort " + std::to_string(port) + "\n");
  showUnstretched();
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  const std::vector<uint8_t> logo = logoFrame();
  Picture shown;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }, &shown));
  menu = shown.height - 224;
  openMenu(95);  // "&PROSESSOR"
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return uiPixels(p, 60, 8, 170, 40) > 3000; }));
  tap(60, openedMenuRow(5) + 2 * 5);  // "&GDB-tjener", below two separators
  const std::string listening = "GDB server on 127.0.0.1:" + std::to_string(port);
  auto titleHas = [&](const std::string& text) {
    for (int tries = 0; tries < 100; ++tries) {
      if (x("xdotool getwindowname " + window).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(titleHas(listening)) << x("xdotool getwindowname " + window);

  writeFile(run.file("session.gdb"),
            "set confirm off\nset pagination off\ntarget remote 127.0.0.1:" + std::to_string(port) +
                "\nbreak frame\ncontinue\ninfo registers pc\nshell sleep 3\nkill\n");
  std::string gdbOutput;
  std::thread gdb([&] {
    gdbOutput =
        capture("cd " + run.path() + " && env -i PATH=/usr/bin:/bin HOME=" + session.path() +
                " XDG_CONFIG_HOME=" + session.file("config") + " XDG_CACHE_HOME=" + session.file("cache") +
                " XDG_RUNTIME_DIR=" + session.file("runtime") +
                " timeout 60 gdb-multiarch -nx -batch -x session.gdb " + elf + " 2>&1");
  });
  const bool held = titleHas("GDB client attached, held: breakpoint 1");
  gdb.join();
  EXPECT_TRUE(held) << gdbOutput;
  EXPECT_NE(gdbOutput.find("Breakpoint 1, "), std::string::npos) << gdbOutput;
  EXPECT_TRUE(std::regex_search(gdbOutput, std::regex("pc +0x[0-9a-f]+ +0x[0-9a-f]+ <frame"))) << gdbOutput;
  // The client gone, the title is the program's own again and the game runs.
  bool own = false;
  for (int tries = 0; tries < 100 && !own; ++tries) {
    own = x("xdotool getwindowname " + window) == "Bravik32 0.1.5";
    if (!own) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(own) << x("xdotool getwindowname " + window);
  const Picture before = shot();
  EXPECT_TRUE(waitForShot([&](const Picture& p) { return p.rgb != before.rgb; }))
      << "the demo should run on after the kill";
  EXPECT_NE(readFile(run.file("bravik.log")).find("GDB: the client ended the run (kill)"), std::string::npos);
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// ---- The debugger's windows ----------------------------------------------------
// The colours the CPU window gives the PC's line and a breakpoint's mark.
constexpr uint8_t PC_LINE[3] = {0xFF, 0xE0, 0x40};
constexpr uint8_t BREAKPOINT_MARK[3] = {0xD0, 0x10, 0x10};

// The rows of a colour between x0 and x1 (at least least pixels of it in a
// row), with the first column it has in them; top -1 for none.
struct Band {
  int top = -1, bottom = -1, left = -1;
};
Band bandOf(const Picture& picture, const uint8_t* colour, int x0, int x1, int least) {
  Band band;
  for (int y = 0; y < picture.height; ++y) {
    int n = 0, first = -1;
    for (int xx = x0; xx < x1 && xx < picture.width; ++xx) {
      const uint8_t* p = picture.at(xx, y);
      if (p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) {
        if (first < 0) first = xx;
        ++n;
      }
    }
    if (n < least) continue;
    if (band.top < 0) band.top = y, band.left = first;
    band.bottom = y;
  }
  return band;
}

int colourIn(const Picture& picture, const uint8_t* colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < y1 && y < picture.height; ++y)
    for (int xx = std::max(0, x0); xx < x1 && xx < picture.width; ++xx) {
      const uint8_t* p = picture.at(xx, y);
      n += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
    }
  return n;
}

// The address a stop in the title names ("... ved $000488"); -1 for none.
long stopAddress(const std::string& title) {
  const size_t at = title.rfind("ved $");
  return at == std::string::npos ? -1 : std::strtol(title.c_str() + at + 5, nullptr, 16);
}

// The demo as the engine has it, from a load of the test's own in a folder
// of its own: the instruction at an address, and the bytes of the map.
struct DemoLook {
  DebugInstruction instruction;
  std::vector<uint8_t> bytes;
};
DemoLook lookAtDemo(const std::string& drivers, const std::string& roms, uint32_t address, size_t length) {
  DemoLook look;
  TempDir scratch;
  EngineRunSettings settings;
  settings.logdir = scratch.path() + "/";
  settings.sound = false;
  if (!engineStart(settings)) return look;
  testing::internal::CaptureStdout();
  EngineDirectories directories{drivers, roms, scratch.path() + "/"};
  if (!engineLoadGame("demo", directories).failure) {
    look.instruction = debugDisassemble(DEBUG_68000, address);
    look.bytes.resize(length);
    debugPeek(DEBUG_68000, address, look.bytes.data(), length);
  }
  engineUnloadGame();
  testing::internal::GetCapturedStdout();
  engineStop();
  return look;
}

// ImGui's default font draws each character in a cell 7 pixels wide and 13
// high; the memory window's text is read back by comparing cells, with the
// row addresses' digits as the templates.
constexpr int CELL_WIDTH = 7, CELL_HEIGHT = 13, ROW_PITCH = 17;
using Glyph = std::vector<bool>;
Glyph glyphAt(const Picture& picture, int x0, int y0) {
  Glyph glyph(CELL_WIDTH * CELL_HEIGHT);
  for (int y = 0; y < CELL_HEIGHT; ++y)
    for (int xx = 0; xx < CELL_WIDTH; ++xx) {
      if (x0 + xx < 0 || y0 + y < 0 || x0 + xx >= picture.width || y0 + y >= picture.height) continue;
      const uint8_t* p = picture.at(x0 + xx, y0 + y);
      glyph[size_t(y * CELL_WIDTH + xx)] = p[0] + p[1] + p[2] < 3 * 110;  // dark text on the light window
    }
  return glyph;
}
int distance(const Glyph& a, const Glyph& b) {
  int d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i];
  return d;
}

// The memory window's sixteen rows of a page at base (base & 0xF00 == 0):
// their addresses "BBBBr0" end in the sixteen hex digits in order. Found
// near where the window puts them; false when no place fits.
struct MemoryText {
  int x0 = 0, y0 = 0;
  Glyph digits[16];
};
bool findMemoryRows(const Picture& picture, int nearX, int nearY, MemoryText* text) {
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) {
      const int x0 = nearX + dx, y0 = nearY + dy;
      Glyph fifth[16];
      bool fits = true;
      for (int r = 0; r < 16 && fits; ++r) {
        fifth[r] = glyphAt(picture, x0 + 4 * CELL_WIDTH, y0 + r * ROW_PITCH);
        // the other characters of every row's address are those of the first row's
        for (int c : {0, 1, 2, 3, 5})
          fits &= glyphAt(picture, x0 + c * CELL_WIDTH, y0 + r * ROW_PITCH) ==
                  glyphAt(picture, x0 + c * CELL_WIDTH, y0);
      }
      for (int r = 0; r < 16 && fits; ++r) {
        fits &= std::count(fifth[r].begin(), fifth[r].end(), true) > 4;
        for (int q = 0; q < r && fits; ++q) fits &= fifth[q] != fifth[r];
      }
      // the last character is a 0, as is the first row's fifth
      fits = fits && glyphAt(picture, x0 + 5 * CELL_WIDTH, y0) == fifth[0];
      if (!fits) continue;
      text->x0 = x0;
      text->y0 = y0;
      for (int d = 0; d < 16; ++d) text->digits[d] = fifth[d];
      return true;
    }
  return false;
}
// The hex digit a cell shows, or -1 when it is none of them.
int digitAt(const Picture& picture, const MemoryText& text, int x0, int y0) {
  const Glyph glyph = glyphAt(picture, x0, y0);
  for (int d = 0; d < 16; ++d)
    if (distance(glyph, text.digits[d]) == 0) return d;
  return -1;
}
// The bytes of a row as the window shows them: after the address (6
// characters and 8 pixels), each two characters with 5 pixels between
// them, 10 in the middle.
std::vector<int> bytesShown(const Picture& picture, const MemoryText& text, int row) {
  std::vector<int> bytes;
  const int y = text.y0 + row * ROW_PITCH;
  int xx = text.x0 + 6 * CELL_WIDTH + 8;
  for (int b = 0; b < 16; ++b) {
    if (b > 0) xx += 2 * CELL_WIDTH + (b == 8 ? 10 : 5);
    const int high = digitAt(picture, text, xx, y), low = digitAt(picture, text, xx + CELL_WIDTH, y);
    bytes.push_back(high < 0 || low < 0 ? -1 : high * 16 + low);
  }
  return bytes;
}

// The CPU window, opened from "&Feilsøking" on the demo: the PC's line on yellow; F9 holds the game
// there, a click on the line sets its breakpoint (its mark appears), F9
// runs on to it, and F11 moves the PC one instruction, as the engine's own
// disassembly of the demo says, the yellow line with it.
TEST_F(RealWindow, TheCpuWindowStopsOnAClickedLineAndStepsOneInstruction) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik-menu.cfg"), "window.mode=2x\n");
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  openMenu(365);               // "&Feilsøking"
  tap(380, openedMenuRow(0));  // "&CPU"
  EXPECT_TRUE(waitForFileText("bravik-menu.cfg", "debug.windows=cpu\n"));
  auto title = [&] { return x("xdotool getwindowname " + window); };
  auto titleHas = [&](const std::string& text) {
    for (int tries = 0; tries < 60; ++tries) {
      if (title().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  auto pcLine = [](const Picture& p) { return bandOf(p, PC_LINE, 0, 530, 200); };
  ASSERT_TRUE(waitForPicture([&](const Picture& p) { return pcLine(p).top >= 0; })) << "no CPU window";

  key("F9");
  ASSERT_TRUE(titleHas("Holdt (68000): paused ved $")) << title();
  const long paused = stopAddress(title());
  ASSERT_GE(paused, 0);
  Picture held;
  ASSERT_TRUE(waitForPicture([&](const Picture& p) { return pcLine(p).top >= 0; }, &held));
  const Band line = pcLine(held);
  EXPECT_EQ(colourIn(held, BREAKPOINT_MARK, line.left, line.top, line.left + 16, line.bottom + 1), 0);
  click(line.left + 200, (line.top + line.bottom) / 2);
  Picture marked;
  EXPECT_TRUE(waitForPicture(
      [&](const Picture& p) {
        return colourIn(p, BREAKPOINT_MARK, line.left, line.top, line.left + 16, line.bottom + 1) >= 12;
      },
      &marked))
      << "no breakpoint mark on the clicked line";
  key("F9");
  char at[16];
  std::snprintf(at, sizeof at, "$%06lx", paused);
  ASSERT_TRUE(titleHas(std::string("Holdt (68000): breakpoint 1 ved ") + at)) << title();

  key("F11");
  ASSERT_TRUE(titleHas("Holdt (68000): step ved $")) << title();
  const long stepped = stopAddress(title());
  const DemoLook look = lookAtDemo(run.file("drv/"), run.file("roms/"), uint32_t(paused), 2);
  ASSERT_GT(look.instruction.length, 0u);
  // The next instruction, or where a branch goes ("bra.w $484").
  const size_t dollar = look.instruction.text.rfind('$');
  const long target =
      dollar == std::string::npos ? -1 : std::strtol(look.instruction.text.c_str() + dollar + 1, nullptr, 16);
  EXPECT_TRUE(stepped == paused + long(look.instruction.length) ||
              (look.instruction.text[0] == 'b' && stepped == target))
      << std::hex << paused << " " << look.instruction.text << " -> " << stepped;
  Picture after;
  EXPECT_TRUE(waitForPicture(
      [&](const Picture& p) { return pcLine(p).top >= 0 && pcLine(p).top != line.top; }, &after));
  EXPECT_EQ(pcLine(after).top < line.top, stepped < paused);
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// The memory window: the rows of the 68000's map from 0 with their bytes as
// the engine peeks them; a typed address moves it there.
TEST_F(RealWindow, TheMemoryWindowShowsTheMapsBytesAtTheAddressTyped) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik-menu.cfg"), "window.mode=2x\ndebug.windows=memory\n");
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  // The window's first place: the cascade's third, below its title and its
  // line of controls.
  const int textX = 8 + 48 + 8, textY = menu + 8 + 48 + 19 + 8 + 19 + 4;
  for (const uint32_t base : {0x000000u, 0x008000u}) {
    if (base != 0) {
      const int controls = textY - 4 - 19 / 2 - menu;  // the middle of the line of controls
      tap(textX + 180, controls);                      // the address field
      x("xdotool type --window " + window + " 8000");
      tap(textX + 290, controls);  // "Gå til"
    }
    const DemoLook look = lookAtDemo(run.file("drv/"), run.file("roms/"), base, 32);
    ASSERT_EQ(look.bytes.size(), 32u);
    MemoryText text;
    Picture shown;
    std::vector<int> first, second;
    EXPECT_TRUE(waitForPicture(
        [&](const Picture& p) {
          if (!findMemoryRows(p, textX, textY, &text)) return false;
          first = bytesShown(p, text, 0);
          second = bytesShown(p, text, 1);
          return std::equal(first.begin(), first.end(), look.bytes.begin()) &&
                 std::equal(second.begin(), second.end(), look.bytes.begin() + 16);
        },
        &shown))
        << std::hex << base;
    for (int b = 0; b < 16 && b < int(first.size()); ++b)
      EXPECT_EQ(first[size_t(b)], look.bytes[size_t(b)]) << std::hex << base << " + " << b;
  }
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// "&Last på nytt ved endring" on: a ROM file of the set in the run's own
// Romdir changed (the graphics inverted) is loaded within two seconds, the
// title saying so, and the picture shows the changed graphics.
TEST_F(RealWindow, ReloadOnChangePicksUpAChangedRomWithinTwoSeconds) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  installDemoSets({{"demo", "Bravik Demo"}});
  writeFile(run.file("bravik-menu.cfg"), "game.reload-on-change=yes\npicture.stretch=no\n");
  ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
  const std::vector<uint8_t> logo = logoFrame();
  Picture before;
  ASSERT_TRUE(waitForShot([&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10; }, &before));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the watch has looked at the files once

  ZipArchiveLayout layout;
  for (const char* name :
       {"bdemo.g1", "bdemo.g2", "bdemo.g3", "bdemo.p1e", "bdemo.p1o", "bdemo.p2", "bdemo.z80", "bdemo.oki"}) {
    ZipMember member = readZipMember(DEMO_ARCHIVE.c_str(), name);
    ASSERT_TRUE(member.found) << name;
    std::string bytes(reinterpret_cast<const char*>(member.bytes), member.size);
    std::free(member.bytes);
    if (name[6] == 'g')
      for (char& c : bytes) c = char(~c);  // every tile's pens the other way round
    ZipEntryLayout entry;
    entry.name = name;
    entry.data = bytes;
    layout.entries.push_back(entry);
  }
  const std::string changed = buildZip(layout);
  const std::string temporary = run.file("roms/demo.zip.new");
  writeFile(temporary, changed);
  std::filesystem::rename(temporary, run.file("roms/demo.zip"));  // as a build installs it
  const auto written = std::chrono::steady_clock::now();
  std::string shownTitle;
  bool reloaded = false;
  while (!reloaded && std::chrono::steady_clock::now() - written < std::chrono::seconds(3)) {
    shownTitle = x("xdotool getwindowname " + window);
    reloaded = shownTitle.find("Lastet p\xC3\xA5 nytt: demo") != std::string::npos;
    if (!reloaded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - written);
  ASSERT_TRUE(reloaded) << shownTitle;
  EXPECT_LT(took.count(), 2000);
  RecordProperty("reload_milliseconds", int(took.count()));
  // The inverted graphics: most of the game's tiles now show other pens.
  Picture after;
  EXPECT_TRUE(waitForShot(
      [&](const Picture& p) { return differences(p, logo) > 384 * 224 / 10 && p.rgb != before.rgb; },
      &after));
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// ---- The video and sound windows ----------------------------------------------
// Where "&Feilsøking" and its entries are in the menu bar (client area).
constexpr int DEBUG_MENU_X = 365, DEBUG_ENTRY_X = 345;
constexpr int DEBUG_ROW_TILES = 88, DEBUG_ROW_PALETTES = 105, DEBUG_ROW_OBJECTS = 122, DEBUG_ROW_LAYERS = 139,
              DEBUG_ROW_SOUND = 156, DEBUG_ROW_INSPECTOR = 178;
// The windows open in a cascade: the n-th of the list at 8 + 24 n from the
// view's corner.
constexpr int debugWindowLeft(int n) { return 8 + 24 * n; }
// The viewers' pen 15, the yellow of their outlines.
constexpr uint8_t TRANSPARENT_GREY[3] = {0x40, 0x48, 0x50};
constexpr uint8_t OUTLINE_YELLOW[3] = {0xFF, 0xE0, 0x20};
// The demo's list before a game: the ship, the five enemies and the four
// markers (demo/main.s, build_objects; shots and explosions come in a game).
constexpr int DEMO_TITLE_OBJECTS = 10;

// A colour word's colour at depth 8, worked out from the word: each field
// lit by the brightness (floor(C x L / 15)), cut to 3:3:2, widened again.
uint32_t colourOfWord(uint16_t word) {
  auto lit = [&](int shift) { return uint32_t(word >> shift & 15) * uint32_t(word >> 12) / 15; };
  return xrgbOf332(uint8_t((lit(8) >> 1) << 5 | (lit(4) >> 1) << 2 | lit(0) >> 2));
}

class DebugViewers : public RealWindow {
 protected:
  void startBig() {
    installDemoSets({{"demo", "Bravik Demo"}});
    // A big view, the picture twice its size in the middle of it.
    writeFile(run.file("bravik-menu.cfg"), "picture.stretch=no\nwindow.width=1000\nwindow.height=720\n");
    environment.push_back({"BRAVIK_DEBUG_TEXT", run.file("viewers.txt")});
    ASSERT_NO_FATAL_FAILURE(startProgram("demo"));
    x("xdotool windowmove --sync " + window + " 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Picture first;
    for (int tries = 0; tries < 40 && first.width != 1000; ++tries) first = shot();
    ASSERT_EQ(first.width, 1000);
    menu = first.height - 720;
  }
  // An entry of "&Feilsøking" (its row in client coordinates).
  void debugEntry(int row) {
    click(DEBUG_MENU_X, menu / 2);
    click(DEBUG_ENTRY_X, row);
  }
  void pointAt(int xx, int y) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  void drag(int fromX, int fromY, int toX, int toY) {
    x("xdotool mousemove --window " + window + " " + std::to_string(fromX) + " " + std::to_string(fromY) +
      " sleep 0.2 mousedown 1 sleep 0.2 mousemove --window " + window + " " +
      std::to_string((fromX + toX) / 2) + " " + std::to_string((fromY + toY) / 2) +
      " sleep 0.2 mousemove --window " + window + " " + std::to_string(toX) + " " + std::to_string(toY) +
      " sleep 0.3 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The viewers' texts once they hold a match of the pattern (about four seconds).
  std::string textsMatching(const std::string& pattern) {
    const std::regex wanted(pattern);
    std::string text;
    for (int tries = 0; tries < 80; ++tries) {
      text = readFile(run.file("viewers.txt"));
      if (std::regex_search(text, wanted)) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no /" << pattern << "/ in:\n" << text;
    return text;
  }
  static int count(const Picture& p, int x0, int y0, int x1, int y1, const uint8_t* rgb) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
      for (int xx = std::max(0, x0); xx < std::min(p.width, x1); ++xx) {
        const uint8_t* q = p.at(xx, y);
        n += q[0] == rgb[0] && q[1] == rgb[1] && q[2] == rgb[2];
      }
    return n;
  }
  // The bounding box of a colour's pixels in a rectangle; width 0 when none.
  static Geometry boxOf(const Picture& p, int x0, int y0, int x1, int y1, const uint8_t* rgb) {
    int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
      for (int xx = std::max(0, x0); xx < std::min(p.width, x1); ++xx) {
        const uint8_t* q = p.at(xx, y);
        if (q[0] != rgb[0] || q[1] != rgb[1] || q[2] != rgb[2]) continue;
        left = std::min(left, xx), right = std::max(right, xx);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }
  // The picture (twice its size, centred in the 1000 x 720 view) on the
  // window: a pixel of the board's picture to the window's.
  int screenX(int pictureX) const { return (1000 - 768) / 2 + 2 * pictureX; }
  int screenY(int pictureY) const { return menu + (720 - 448) / 2 + 2 * pictureY; }
};

// "Lyd": the tune keys the YM2151's channels; a coin's sound plays on an
// OKI voice, which the window shows in green.
TEST_F(DebugViewers, TheSoundWindowShowsTheTuneAndACoinsVoice) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  ASSERT_NO_FATAL_FAILURE(startBig());
  debugEntry(DEBUG_ROW_SOUND);
  textsMatching("\\[Lyd\\]\nYM2151\n(.*\n)*Kanal [1-8]: p\xC3\xA5 ");
  key("F3");
  const std::string text = textsMatching("Stemme [1-4]: spiller frase [0-9]+, demping");
  EXPECT_NE(text.find("Tidtaker A: "), std::string::npos);
  const int left = debugWindowLeft(DEBUG_WINDOW_SOUND), top = menu + left;
  int green = 0;
  for (int tries = 0; tries < 20 && green < 40; ++tries) {
    const Picture p = shot();
    green = 0;
    for (int y = top; y < top + 330; ++y)
      for (int xx = left; xx < left + 540; ++xx) {
        const uint8_t* q = p.at(xx, y);
        green += q[1] > 0x60 && q[0] < 0x40 && q[2] < 0x40;
      }
  }
  EXPECT_GE(green, 40) << "the keyed channels stand out in green";
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// "Fliser": the font's 'A' under the pointer on scroll 1's first page is
// code 0x41; "Paletter": the colour under the pointer is the one its word
// gives, on the screen too; "Lag": the layer's map with the window the
// picture shows outlined, 384 x 224 at the map's own size.
TEST_F(DebugViewers, TilesPalettesAndLayersShowTheDemosSetsAndColours) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  ASSERT_NO_FATAL_FAILURE(startBig());
  debugEntry(DEBUG_ROW_TILES);
  textsMatching("\\[Fliser\\]\n128 fliser");
  const int tilesLeft = debugWindowLeft(DEBUG_WINDOW_TILES), tilesTop = menu + tilesLeft;
  // The sheet: 16 tiles of 8 x 8 a row at twice their size; tile 0 (a
  // space) is all pen 15.
  Geometry sheet;
  for (int tries = 0; tries < 20 && sheet.width != 256; ++tries)
    sheet = boxOf(shot(), tilesLeft, tilesTop, tilesLeft + 310, tilesTop + 380, TRANSPARENT_GREY);
  ASSERT_EQ(sheet.width, 256);
  pointAt(sheet.x + 16 * 1 + 7, sheet.y + 16 * 4 + 5);  // 'A': column 1, row 4
  textsMatching("\\[Fliser\\]\n128 fliser, 0-127 vist\nKode 0x0041 \\(flis 65\\)\n");
  const Picture tiles = shot();
  const int glyph =
      16 * 16 - count(tiles, sheet.x + 16, sheet.y + 64, sheet.x + 32, sheet.y + 80, TRANSPARENT_GREY);
  EXPECT_GT(glyph, 20) << "the 'A' is drawn";
  debugEntry(DEBUG_ROW_TILES);  // closed again

  debugEntry(DEBUG_ROW_PALETTES);
  textsMatching("\\[Paletter\\]\n");
  const int left = debugWindowLeft(DEBUG_WINDOW_PALETTES), top = menu + left;
  // The swatches (6 pixels each) start under two lines of text; the demo's
  // colours are in the first palettes of each layer's group.
  const int swatchesX = left + 8, swatchesY = top + 19 + 8 + 2 * 17;
  int named = 0, lit = 0;
  for (int group = 0; group < 4; ++group)
    for (int pen : {1, 4, 7}) {
      const int px = swatchesX + 6 * (16 * group + pen) + 3, py = swatchesY + 3;
      pointAt(px, py);
      const std::string text =
          textsMatching("\\[Paletter\\]\nFarge 0x[0-9A-F]{3} \\(palett " + std::to_string(32 * group) +
                        ", penn " + std::to_string(pen) + "\\)");
      std::smatch m;
      if (!std::regex_search(text, m, std::regex("ord 0x([0-9A-F]{4}), RGB #([0-9A-F]{6})"))) continue;
      ++named;
      const uint32_t word = uint32_t(std::stoul(m[1], nullptr, 16)),
                     rgb = uint32_t(std::stoul(m[2], nullptr, 16));
      EXPECT_EQ(rgb, colourOfWord(uint16_t(word))) << text;
      const Picture p = shot();
      const uint8_t* q = p.at(px, py);
      EXPECT_EQ(uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2], rgb) << "the swatch under the pointer";
      lit += rgb != 0;
    }
  EXPECT_EQ(named, 12);
  EXPECT_GT(lit, 0) << "the demo's scroll-1 colours are not all black";
  debugEntry(DEBUG_ROW_PALETTES);

  debugEntry(DEBUG_ROW_LAYERS);
  const std::string layer =
      textsMatching("\\[Lag\\]\nRullende 1: tegnes\nKart ved 0x910000\nRulling X -?[0-9]+");
  const int layersLeft = debugWindowLeft(DEBUG_WINDOW_LAYERS), layersTop = menu + layersLeft;
  Geometry outline;
  int yellow = 0;
  for (int tries = 0; tries < 20 && yellow < 1000; ++tries) {
    const Picture p = shot();
    outline = boxOf(p, layersLeft, layersTop, layersLeft + 540, layersTop + 660, OUTLINE_YELLOW);
    yellow = count(p, layersLeft, layersTop, layersLeft + 540, layersTop + 660, OUTLINE_YELLOW);
  }
  // Two pixels wide around 384 x 224 (cut in parts where it wraps).
  EXPECT_GE(yellow, 2 * 2 * (384 + 224) * 9 / 10) << layer;
  EXPECT_LE(outline.width, 512 + 2);
  EXPECT_GE(outline.width, 384) << layer;
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

// "Objekter": the demo's list with its count, the ship's row outlining the
// ship on the picture; the inspector on a pixel of the ship names entry 0
// at 0x900000, and that address opens "Minne".
TEST_F(DebugViewers, TheObjectListOutlinesTheShipAndTheInspectorNamesIt) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  ASSERT_NO_FATAL_FAILURE(startBig());
  key("p");  // the list stands still
  debugEntry(DEBUG_ROW_OBJECTS);
  std::string text = textsMatching("\\[Objekter\\]\n[0-9]+ objekter, liste ved 0x900000\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("([0-9]+) objekter")));
  const int objects = std::stoi(m[1]);
  EXPECT_EQ(objects, DEMO_TITLE_OBJECTS);
  EXPECT_EQ(int(std::count(text.begin(), text.end(), '\n')), 1 + 1 + 1 + objects + 1);
  ASSERT_TRUE(std::regex_search(
      text, m, std::regex("\n0\t([0-9]+)\t([0-9]+)\t0x[0-9A-F]{4}\t[0-9]+\t\\S+\t2x2\t0x900000\n")))
      << text;
  const int shipLeft = std::stoi(m[1]) - 64, shipTop = std::stoi(m[2]) - 16;
  // The window moved off the ship by its title bar, then the pointer on
  // the ship's row.
  const int left = debugWindowLeft(DEBUG_WINDOW_OBJECTS), top = menu + left;
  drag(left + 60, top + 8, 540, 380);
  const int movedLeft = left + (540 - left - 60), movedTop = top + (380 - top - 8);
  pointAt(movedLeft + 12, movedTop + 70);
  textsMatching("Pekt p\xC3\xA5: 0\n");
  Picture p;
  int yellow = 0;
  for (int tries = 0; tries < 20 && yellow < 100; ++tries) {
    p = shot();
    yellow = count(p, screenX(shipLeft) - 3, screenY(shipTop) - 3, screenX(shipLeft + 32) + 3,
                   screenY(shipTop + 32) + 3, OUTLINE_YELLOW);
  }
  EXPECT_GE(yellow, 2 * 4 * 64 * 8 / 10) << "the ship outlined";
  debugEntry(DEBUG_ROW_OBJECTS);

  debugEntry(DEBUG_ROW_INSPECTOR);
  textsMatching("\\[Inspekt\xC3\xB8r\\]\nKlikk");
  // Its window moved off the ship too.
  const int inspectorLeft = debugWindowLeft(DEBUG_WINDOW_INSPECTOR), inspectorTop = menu + inspectorLeft;
  drag(inspectorLeft + 60, inspectorTop + 8, 660, 530);
  const int inspectorMovedLeft = 600, inspectorMovedTop = 522;
  // Points of the ship's block, from its middle out, until one is drawn by it.
  bool found = false;
  for (int d = 0; d < 14 && !found; d += 2)
    for (const auto& [dx, dy] : {std::pair{d, 0}, {0, d}, {-d, 0}, {0, -d}}) {
      const int px = shipLeft + 16 + dx, py = shipTop + 16 + dy;
      click(screenX(px) + 1, screenY(py) + 1);
      text = textsMatching("Punkt \\(" + std::to_string(px) + ", " + std::to_string(py) + "\\)");
      if (text.find("Tegnet av: objekt, oppf\xC3\xB8ring 0\n") == std::string::npos) continue;
      found = true;
      EXPECT_NE(text.find("Adresse 0x900000\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("Minnet er endret"), std::string::npos) << text;
      break;
    }
  ASSERT_TRUE(found) << text;
  // The address's button: the answer's sixth line (Punkt, Tegnet av, Kode,
  // Palett, Ord, Adresse) under the title bar.
  const int addressLine = 5;
  click(inspectorMovedLeft + 40, inspectorMovedTop + 19 + 8 + addressLine * 17 + 8);
  bool memory = false;
  for (int tries = 0; tries < 40 && !memory; ++tries) {
    memory =
        readFile(run.file("bravik-menu.cfg")).find("debug.windows=memory,inspector") != std::string::npos;
    if (!memory) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(memory) << readFile(run.file("bravik-menu.cfg"));
  key("Escape");
  EXPECT_EQ(waitForEnd(), 0);
}

}  // namespace
