// The desktop program in a real window: a private X server (Xvfb), the
// program started in a temporary run folder, screenshots of its window, and
// the menu and game list worked with synthetic mouse clicks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "control/frame_loop.h"
#include "platform/ddraw.h"
#include "tests/test_support.h"
#include "tests/win/x11_close_box.h"
#include "video/frame_buffer.h"

namespace {

const std::string PROGRAM = std::string(BRAVIK_BINARY_DIR) + "/win/bravik32";

// The shell's own "command -v" does the search, and exit status 0 means the tool was found.
bool onPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects the command's standard output and strips line ends and spaces from its end. The
// command's exit status is dropped, so a failed command and one that prints nothing both give an
// empty string.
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

// Pixels lie row by row, three bytes each. at() checks no bounds, so the caller must know the size
// first.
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
  // %n is not counted in sscanf's result, so 3 means that all three numbers were read. For
  // "P6\n384 268\n255\n" consumed is 14, and the pixels begin at 15, after the single separator
  // byte.
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      maxValue != 255 || width <= 0 || height <= 0)
    return false;
  size_t size = size_t(width) * height * 3;
  // A truncated file is refused here, which keeps the copy below inside the data and leaves the
  // picture empty.
  if (data.size() < size_t(consumed) + 1 + size) return false;
  picture->rgb.assign(data.begin() + consumed + 1, data.begin() + consumed + 1 + size);
  picture->width = width;
  picture->height = height;
  return true;
}

// Runs one X server for each test and, when the test asks, the program as a second child process.
// A pid of -1 means that there is no such child to end, and window stays empty until the program's
// window has been found.
class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp passes over the test body, but TearDown still runs, with both pids at -1.
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!fileExists(PROGRAM)) GTEST_SKIP() << "bravik32 is not built";
    ASSERT_NO_FATAL_FAILURE(startServer());
  }
  void TearDown() override {
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal. The program goes first, as it is a client of the server, and waitpid then reaps each
    // child.
    if (program > 0) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  void startServer() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = fork();
    if (server == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
      close(fds[0]);
      // The write end of the pipe stays open across exec. With -displayfd, Xvfb picks a free
      // display itself and writes its number there, so runs side by side do not clash.
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      // Reached only if exec failed. _exit ends the child without running the exit handlers it
      // copied from the test process.
      _exit(127);
    }
    // With the parent's copy closed, a server that dies early gives end of file to the read below,
    // where it would otherwise block for good.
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
    // Atoi stops at the line end, so "99\n" becomes ":99".
    std::snprintf(name, sizeof name, ":%d", std::atoi(number));
    display = name;
  }

  // Runs a command against the private display. Its error output is discarded, so a failure shows
  // up as an empty result.
  std::string x(const std::string& command) {
    return capture("DISPLAY=" + display + " " + command + " 2>/dev/null");
  }

  // Starts the program inside the run folder and waits for its window. The settings file must be
  // written before this call. The fatal checks only leave this function, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void startProgram() {
    program = fork();
    if (program == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("DISPLAY", display.c_str(), 1);
      if (chdir(run.path().c_str()) != 0) _exit(126);
      execl(PROGRAM.c_str(), PROGRAM.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int tries = 0; tries < 100 && window.empty(); ++tries) {
      int status = 0;
      if (waitpid(program, &status, WNOHANG) == program) {
        // The child has been reaped by now, so TearDown must not signal this pid again.
        program = -1;
        FAIL() << "the program ended at once, status " << status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      window = x("xdotool search --name '^Bravik32 0.1.5'");
      // Several matches come one to a line, and only the first is kept. Without a line end, find
      // gives npos and the whole string stays.
      window = window.substr(0, window.find('\n'));
    }
    ASSERT_FALSE(window.empty()) << "no window appeared on " << display;
    x("xdotool windowfocus --sync " + window);
  }

  Picture shot() {
    Picture picture;
    std::string file = run.file("shot.ppm");
    // The old file goes first, so a failed capture gives an empty picture and not the previous
    // one.
    std::remove(file.c_str());
    x("import -window " + window + " -depth 8 ppm:" + file);
    readPpm(file, &picture);
    return picture;
  }

  // Pixels of the client area (the bottom 384 x 224 of the window) that do
  // not show the frame buffer's displayed byte through the fixed palette.
  static int differences(const Picture& picture, const std::vector<uint8_t>& frame) {
    // What stands above the last 224 rows is the menu, whatever its height. The picture must be
    // 384 wide, which callers check before they call.
    int top = picture.height - 224, wrong = 0;
    for (int y = 0; y < 224; ++y)
      for (int xx = 0; xx < 384; ++xx) {
        uint8_t r, g, b;
        // The displayed part of the frame buffer starts at row 24, column 8, so client pixel (0,
        // 0) is byte 24 * FRAME_BUFFER_WIDTH + 8.
        paletteColour(frame[(24 + y) * FRAME_BUFFER_WIDTH + 8 + xx], &r, &g, &b);
        const uint8_t* p = picture.at(xx, top + y);
        wrong += p[0] != r || p[1] != g || p[2] != b;
      }
    return wrong;
  }

  // Coordinates count from the top left of the window, menu included. The pauses give the program
  // time to take in the move and then the click.
  void click(int xx, int y) {
    x("xdotool mousemove --window " + window + " " + std::to_string(xx) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  // The window id is kept as the decimal text xdotool printed. stoul throws on an empty string, so
  // the window must have been found.
  bool closeBox() { return sendCloseBox(display.c_str(), std::stoul(window)); }

  // Exit status of the program once it has ended, -1 if it did not.
  int waitForEnd() {
    int status = -1;
    for (int tries = 0; tries < 100; ++tries) {
      if (waitpid(program, &status, WNOHANG) == program) {
        // Clearing the pid tells the caller that the program really ended and keeps TearDown from
        // signalling it. An end by a signal is reported as 128.
        program = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  TempDir run;
  std::string display, window;
  pid_t server = -1, program = -1;
};

TEST_F(RealWindow, ShowsTheLogoLoadsAGameFromTheListAndQuits) {
  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  // Without the demo set the logo and Escape are still tested, and the skip comes only at the very
  // end.
  const bool haveGame = fileExists(archive);
  std::filesystem::create_directories(run.file("drv"));
  std::filesystem::create_directories(run.file("roms"));
  if (haveGame) {
    std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", run.file("drv/demo.drv"));
    std::filesystem::copy_file(archive, run.file("roms/demo.zip"));
  }
  writeFile(run.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\n");
  ASSERT_NO_FATAL_FAILURE(startProgram());

  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  // The expected picture is drawn here in the test process by the same function, so no stored
  // image is needed.
  showStartupPicture(logo.data());
  Picture first;
  // The window can exist before its first picture is painted, so the shot is repeated up to 30
  // times until it matches.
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
    click(20, menu / 2);     // "&Spill"
    click(25, menu + 14);    // "&Last"
    click(60, menu + 42);    // the first title of the list
    click(147, menu + 196);  // the "&Last" button
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Picture running = shot();
    ASSERT_EQ(running.width, 384);
    // More than a tenth of the client area must differ: 384 * 224 / 10 is 8601 pixels.
    EXPECT_GT(differences(running, logo), 384 * 224 / 10) << "the game's picture should replace the logo";
    EXPECT_NE(readFile(run.file("logfile.txt")).find("OK!"), std::string::npos);
  }

  x("xdotool key --window " + window + " Escape");
  int status = waitForEnd();
  // waitForEnd returns -1 on a timeout; the cleared pid is what proves that the program ended.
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
  // F10 and Alt must each leave one SC_KEYMENU line in the log, and only Escape may end the
  // program.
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
  // The lines must follow each other directly, so a second WM_CLOSE between the first and WM_QUIT
  // would fail the search.
  EXPECT_NE(log.find("\r\nWM_CLOSE\r\nWM_QUIT\r\n DDRAW TERM... OK!"), std::string::npos) << log;
}

}  // namespace
