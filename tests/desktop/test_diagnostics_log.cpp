#include <sys/stat.h>

#include <cctype>

#include "desktop/program.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

const std::string SET_UP = "\r\n LoadMenu Succeeded\r\n WINDOW INIT... OK!\r\n DDRAW INIT... ";
const std::string FORMAT_LINE = "8 0x0000 0x0000 0x0000\r\n";
const std::string MODE_REPORT =
    "OK!\r\n   Current mode:\r\n     Display mode .............. : windowed\r\n"
    "     Pitch ..................... : 392\r\n     Horizontal resolution ..... : 390\r\n"
    "     Vertical resolution ....... : 268\r\n     Pixel format .............. : 32 bit (R8:G8:B8)";
const std::string TERM = "\r\n DDRAW TERM... OK!";
const std::string TEARDOWN = TERM + "\r\n WINDOW TERM... OK!" + FOOTER;

class ProgramRun : public WinTest {
 protected:
  // Activates the window at the first pump and presses Escape later.
  static void quitByEscape() {
    headlessSetPumpHook([](uint32_t round) {
      if (round == 1) platformPostMessage(headlessMainWindow(), WM_ACTIVATEAPP, 1, 0);
      if (round == 4) headlessPostKeyDown(VK_ESCAPE_KEY, false);
    });
  }
  // The display's own log lines, as the system always wrote them: colour depth 8.
  void SetUp() override {
    WinTest::SetUp();
    writeFile("bravik.ini", "Throttle no\nColourDepth 8\n");
  }
};

TEST_F(ProgramRun, NormalRunWritesHeaderSetUpMessagesTeardownAndFooter) {
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  std::string log = readFile("logfile.txt");
  const std::string rule(78, '='), title = " LOGFILE.TXT - Bravik32 0.1.5 - Release build, ";
  ASSERT_EQ(log.substr(0, 80 + title.size()), rule + "\r\n" + title) << log;
  // The build's date and time: "Mmm dd yyyy, hh:mm:ss".
  const std::string stamp = log.substr(80 + title.size(), 21);
  const std::string shape = "Aaa ?9 9999, 99:99:99";
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = stamp[i];
    bool fits = shape[i] == 'A'   ? std::isupper(c)
                : shape[i] == 'a' ? std::islower(c)
                : shape[i] == '9' ? std::isdigit(c)
                : shape[i] == '?' ? (c == ' ' || std::isdigit(c))
                                  : c == shape[i];
    EXPECT_TRUE(fits) << "position " << i << " of " << stamp;
  }
  const size_t headerLength = 80 + title.size() + 21 + 2 + 80;
  ASSERT_EQ(log.substr(headerLength - 82, 82), "\r\n" + rule + "\r\n");
  EXPECT_EQ(log.substr(headerLength),
            SET_UP + FORMAT_LINE + MODE_REPORT + "\r\nVK_ESCAPE\r\nWM_CLOSE\r\nWM_QUIT" + TEARDOWN);
  EXPECT_NE(readFile("bravik.log").find("Allocating 102400 bytes for Frame buffer...Ok!\r\n"),
            std::string::npos);
}

// In full colour (the default) the display, set up at 8 bits before the
// settings are read, is rebuilt at 32 bits at the frame loop's first pass.
TEST_F(ProgramRun, FullColourRunRebuildsTheDisplayAtThirtyTwoBits) {
  writeFile("bravik.ini", "Throttle no\n");
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  const std::string rebuild =
      "\r\n DDRAW CHANGE... \r\n WINDOW CHANGE... OK!32 0xff0000 0xff00 0x00ff\r\n"
      "OK!\r\n   Current mode:\r\n     Display mode .............. : windowed\r\n"
      "     Pitch ..................... : 1560\r\n     Horizontal resolution ..... : 390\r\n"
      "     Vertical resolution ....... : 268\r\n     Pixel format .............. : 32 bit (R8:G8:B8)OK!";
  EXPECT_EQ(logBody(),
            SET_UP + FORMAT_LINE + MODE_REPORT + rebuild + "\r\nVK_ESCAPE\r\nWM_CLOSE\r\nWM_QUIT" + TEARDOWN);
  EXPECT_NE(readFile("bravik.log").find("Allocating 409600 bytes for Frame buffer...Ok!\r\n"),
            std::string::npos);
  EXPECT_EQ(displayDepth, 32);
}

TEST_F(ProgramRun, FailedSetUpStepsLogTheirErrorsWriteTheFooterAndExitWithOne) {
  struct Case {
    const char* name;
    void (*inject)();
    std::string body;
  };
  const std::string noWindow = "\r\nERROR! Cannot create application's main window for display" + TEARDOWN;
  const Case cases[] = {
      {"class", [] { headlessFailRegisterClass(true); },
       "\r\n LoadMenu Succeeded\r\n WINDOW INIT... ERROR! Cannot create application's class" + noWindow},
      {"window", [] { headlessFailCreateWindow(true); },
       "\r\n LoadMenu Succeeded\r\n WINDOW INIT... ERROR! Cannot create application's window" + noWindow},
      {"create", [] { headlessFailDdCall(DD_CREATE, DDERR_GENERIC); },
       SET_UP + "ERROR! Cannot create the main ddraw object" + TERM + TEARDOWN},
      {"query", [] { headlessFailDdCall(DD_QUERY_INTERFACE, DDERR_GENERIC); },
       SET_UP + "ERROR! Cannot get DDraw2 interface" + TERM + TEARDOWN},
      {"cooperative", [] { headlessFailDdCall(DD_SET_COOPERATIVE_LEVEL, DDERR_GENERIC); },
       SET_UP + "ERROR! Cannot set normal cooperative level" + TERM + TEARDOWN},
      {"primary", [] { headlessFailDdCall(DD_CREATE_PRIMARY, DDERR_GENERIC); },
       SET_UP + "ERROR! Cannot create primary surface" + TERM + TEARDOWN},
      {"back", [] { headlessFailDdCall(DD_CREATE_BACK, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot create secondary surface" + TERM + TEARDOWN},
      {"format", [] { headlessFailDdCall(DD_GET_PIXEL_FORMAT, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot get pixel format" + TERM + TEARDOWN},
      {"palette",
       [] {
         headlessSetDesktopFormat({DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0});
         headlessFailDdCall(DD_CREATE_PALETTE, DDERR_GENERIC);
       },
       SET_UP + FORMAT_LINE + "ERROR! Cannot create palette" + TERM + TEARDOWN},
      {"attach palette",
       [] {
         headlessSetDesktopFormat({DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0});
         headlessFailDdCall(DD_SET_PALETTE, DDERR_GENERIC);
       },
       SET_UP + FORMAT_LINE + "ERROR! Cannot attach palette" + TERM + TEARDOWN},
      // The clipper steps leave what was made for the shutdown to release.
      {"clipper", [] { headlessFailDdCall(DD_CREATE_CLIPPER, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot create clipper object" + TEARDOWN},
      {"clipper window", [] { headlessFailDdCall(DD_CLIPPER_SET_WINDOW, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot attach clipper to window" + TEARDOWN},
      {"set clipper", [] { headlessFailDdCall(DD_SET_CLIPPER, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot set clipper" + TEARDOWN},
      {"lock", [] { headlessFailDdCall(DD_LOCK, DDERR_SURFACEBUSY); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot lock surface" + TERM + TEARDOWN},
      {"unlock", [] { headlessFailDdCall(DD_UNLOCK, DDERR_GENERIC); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot unlock surface" + TERM + TEARDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessResetHost();
    resetMainWindowState();
    std::remove("bravik.log");
    c.inject();
    EXPECT_EQ(runProgram(), 1);
    EXPECT_EQ(logBody(), c.body);
    EXPECT_FALSE(fileExists("bravik.log"));
  }
}

TEST_F(ProgramRun, MissingMenuIsLoggedAndTheProgramRunsOn) {
  headlessFailLoadMenu(true);
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(logBody().rfind("\r\n LoadMenu failed\r\n WINDOW INIT... OK!", 0), 0u);
}

TEST_F(ProgramRun, MessageLogThatCannotBeCreatedEndsTheProgramWithOne) {
  mkdir("bravik.log", 0755);  // a folder in its place
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(logBody(), SET_UP + FORMAT_LINE + MODE_REPORT + TEARDOWN);
}

TEST_F(ProgramRun, FailedBlitEndsTheProgramWithOne) {
  headlessSetPumpHook([](uint32_t round) {
    if (round == 3) headlessFailDdCall(DD_BLT, DDERR_SURFACELOST);
  });
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(logBody(), SET_UP + FORMAT_LINE + MODE_REPORT +
                           "\r\nERROR! Cannot blit surface in windowed mode\r\nsurface lost error" +
                           TEARDOWN);
}

TEST_F(ProgramRun, UnwritableLogGivesNoLogAndNoError) {
  mkdir("logfile.txt", 0755);
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

// Read-only is the file's own mark, whoever runs the program (also root).
TEST_F(ProgramRun, ReadOnlyLogIsLeftAsItIs) {
  writeFile("logfile.txt", "an earlier run's log");
  ASSERT_EQ(chmod("logfile.txt", 0444), 0);
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(readFile("logfile.txt"), "an earlier run's log");
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

TEST_F(ProgramRun, SecondRunReplacesTheLog) {
  writeFile("logfile.txt", "an earlier run's text that is longer than nothing");
  quitByEscape();
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(readFile("logfile.txt").find("an earlier run"), std::string::npos);
  EXPECT_EQ(logBody().rfind(SET_UP, 0), 0u);
}

TEST(DiagnosticsLog, WritesGoStraightToTheFile) {
  TempDir dir;
  dir.enter();
  diagnosticsOpen("T");
  EXPECT_EQ(diagnosticsWrite("\r\n DDRAW INIT... "), 1);
  EXPECT_NE(readFile("logfile.txt").find("\r\n DDRAW INIT... "), std::string::npos);  // before any close
  diagnosticsClose();
  EXPECT_EQ(diagnosticsWrite("after"), 0);
  EXPECT_EQ(readFile("logfile.txt").find("after"), std::string::npos);
  dir.leave();
}

}  // namespace
