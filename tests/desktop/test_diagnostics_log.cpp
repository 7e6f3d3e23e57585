#include <sys/stat.h>

#include <cctype>

#include "desktop/program.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

const std::string SET_UP = "\r\n LoadMenu Succeeded\r\n WINDOW INIT... OK!\r\n DDRAW INIT... ";
const std::string FORMAT_LINE = "8 0x0000 0x0000 0x0000\r\n";
const std::string MODE_REPORT =
    "OK!\r\n   Current mode:\r\n     Display mode .............. : windowed\r\n"
    "     Pitch ..................... : 1536\r\n     Horizontal resolution ..... : 384\r\n"
    "     Vertical resolution ....... : 224\r\n     Pixel format .............. : 32 bit (R8:G8:B8)";
const std::string TERM = "\r\n DDRAW TERM... OK!";
const std::string TEARDOWN = TERM + "\r\n WINDOW TERM... OK!" + FOOTER;

class ProgramRun : public DesktopTest {
 protected:
  // Activates the window at the first pump and presses Escape later.
  static void quitByEscape() {
    headlessSetRoundHook([](uint32_t round) {
      if (round == 1) headlessPostFocus(true);
      if (round == 4) headlessPostKey(KEY_ESCAPE);
    });
  }
  // The display's own log lines, as the system always wrote them: colour depth 8.
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("bravik.ini", "Throttle no\nColourDepth 8\n");
  }
  void TearDown() override {
    headlessSetRoundHook(nullptr);
    DesktopTest::TearDown();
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
      "     Pitch ..................... : 1536\r\n     Horizontal resolution ..... : 384\r\n"
      "     Vertical resolution ....... : 224\r\n     Pixel format .............. : 32 bit (R8:G8:B8)OK!";
  EXPECT_EQ(logBody(),
            SET_UP + FORMAT_LINE + MODE_REPORT + rebuild + "\r\nVK_ESCAPE\r\nWM_CLOSE\r\nWM_QUIT" + TEARDOWN);
  EXPECT_NE(readFile("bravik.log").find("Allocating 409600 bytes for Frame buffer...Ok!\r\n"),
            std::string::npos);
}

// A window the host cannot give, or a texture it cannot make: the log says
// which, the footer is written, and the program ends with status 1 before
// the message log is made.
TEST_F(ProgramRun, FailedSetUpStepsLogTheirErrorsWriteTheFooterAndExitWithOne) {
  struct Case {
    const char* name;
    void (*inject)();
    std::string body;
  };
  const Case cases[] = {
      {"window", [] { headlessFailWindow(true); },
       "\r\n LoadMenu Succeeded\r\n WINDOW INIT... ERROR! Cannot create application's window"
       "\r\nERROR! Cannot create application's main window for display" +
           TEARDOWN},
      {"texture", [] { headlessFailPicture(true); },
       SET_UP + FORMAT_LINE + "ERROR! Cannot create secondary surface" + TERM + TEARDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessHostReset();
    std::remove("bravik.log");
    c.inject();
    EXPECT_EQ(runProgram(), 1);
    EXPECT_EQ(logBody(), c.body);
    EXPECT_FALSE(fileExists("bravik.log"));
  }
}

TEST_F(ProgramRun, MessageLogThatCannotBeCreatedEndsTheProgramWithOne) {
  std::filesystem::create_directory("bravik.log");  // a folder in its place
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(logBody(), SET_UP + FORMAT_LINE + MODE_REPORT + TEARDOWN);
}

TEST_F(ProgramRun, UnwritableLogGivesNoLogAndNoError) {
  std::filesystem::create_directory("logfile.txt");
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
  DiagnosticsLog log;
  diagnosticsOpen(log, "T");
  EXPECT_EQ(diagnosticsWrite(log, "\r\n DDRAW INIT... "), 1);
  EXPECT_NE(readFile("logfile.txt").find("\r\n DDRAW INIT... "), std::string::npos);  // before any close
  diagnosticsClose(log);
  EXPECT_EQ(diagnosticsWrite(log, "after"), 0);
  EXPECT_EQ(readFile("logfile.txt").find("after"), std::string::npos);
  dir.leave();
}

}  // namespace
