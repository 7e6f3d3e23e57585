#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/startup.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

class Startup : public testing::Test {
 protected:
  void SetUp() override {
    resetSettings();
    dir.enter();
  }
  void TearDown() override {
    messageLogClose();
    setVideoColourDepth(COLOUR_DEPTH_8);
    dir.leave();
  }
  TempDir dir;
};

// Without settings the frame buffer holds full-colour pixels, four bytes each.
TEST_F(Startup, NoSettingsFileLogsInTheCurrentDirectory) {
  uint8_t* frameBuffer = startupCore();
  ASSERT_NE(frameBuffer, nullptr);
  EXPECT_EQ(videoColourDepth(), 32);
  for (uint32_t i = 0; i < frameBufferBytes(32); ++i) ASSERT_EQ(frameBuffer[i], 0) << i;
  messageLogWrite("line one\nline two\n");
  messageLogClose();
  EXPECT_EQ(readFile("bravik.log"),
            "Allocating 409600 bytes for Frame buffer...Ok!\r\nline one\r\nline two\r\n");
  trackedFree(frameBuffer);
}

// ColourDepth 8: the frame buffer of one byte per pixel, as the system always had.
TEST_F(Startup, ColourDepthEightAllocatesTheByteFrameBuffer) {
  writeFile("bravik.ini", "ColourDepth 8\n");
  uint8_t* frameBuffer = startupCore();
  ASSERT_NE(frameBuffer, nullptr);
  EXPECT_EQ(videoColourDepth(), 8);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) ASSERT_EQ(frameBuffer[i], 0) << i;
  messageLogClose();
  EXPECT_EQ(readFile("bravik.log"), "Allocating 102400 bytes for Frame buffer...Ok!\r\n");
  trackedFree(frameBuffer);
}

TEST_F(Startup, LogdirWithAndWithoutSeparator) {
  std::filesystem::create_directory("logs");
  writeFile("bravik.ini", "Logdir logs/");
  uint8_t* frameBuffer = startupCore();
  ASSERT_NE(frameBuffer, nullptr);
  messageLogClose();
  EXPECT_TRUE(fileExists("logs/bravik.log"));
  EXPECT_FALSE(fileExists("bravik.log"));
  trackedFree(frameBuffer);

  resetSettings();
  writeFile("bravik.ini", "Logdir logs");
  frameBuffer = startupCore();
  messageLogClose();
  EXPECT_TRUE(fileExists("logsbravik.log"));
  trackedFree(frameBuffer);
}

TEST_F(Startup, UnwritableLogdirFallsBackToTheCurrentDirectory) {
  writeFile("bravik.ini", "Logdir no/such/folder/");
  testing::internal::CaptureStdout();
  uint8_t* frameBuffer = startupCore();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: Cannot create the log no/such/folder/bravik.log (No such file or directory): trying "
            "the current directory\n");
  ASSERT_NE(frameBuffer, nullptr);
  messageLogClose();
  EXPECT_TRUE(fileExists("bravik.log"));
  trackedFree(frameBuffer);
}

TEST_F(Startup, NoLogAtAllIsReported) {
  std::filesystem::create_directory("bravik.log");  // a folder where the log file should be
  writeFile("bravik.ini", "Logdir no/such/");
  testing::internal::CaptureStdout();
  EXPECT_EQ(startupCore(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: Cannot create the log no/such/bravik.log (No such file or directory): trying the "
            "current directory\n"
            "Error: Cannot create the log in the current directory\n");
}

// The file a death test's child writes its standard output to. Its name is
// the same in the child, which on Windows runs the test again from the start
// in a new process (a temporary folder would be another one there): the
// test's own name in the folder the test runs in.
struct ChildOutput {
#ifdef _WIN32
  static constexpr const char* LINE_END = "\r\n";  // standard output in text mode
#else
  static constexpr const char* LINE_END = "\n";
#endif
  std::string path = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".out";
  ChildOutput() { std::remove(path.c_str()); }
  ~ChildOutput() { std::remove(path.c_str()); }
};

TEST(StartupDeathTest, FrameBufferFailureEndsWithStatusOne) {
  EXPECT_EXIT(
      {
        trackedFailNextBlock();
        allocateFrameBuffer();
      },
      testing::ExitedWithCode(1), "");
}

TEST(StartupDeathTest, FrameBufferFailureMessage) {
  // The message goes to standard output; run the failing allocation in a child
  // whose output is captured through a pipe-free check of the exit status and
  // stdout redirected to a file.
  ChildOutput out;
  EXPECT_EXIT(
      {
        if (!std::freopen(out.path.c_str(), "w", stdout)) std::exit(3);
        trackedFailNextBlock();
        allocateFrameBuffer();
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(readFile(out.path), std::string(" \376 Not enough memory") + ChildOutput::LINE_END);
}

// Any allocation that fails, also a std::string or std::vector growing
// inside the loaders, takes the "Not enough memory" path instead of an
// uncaught std::bad_alloc.
TEST(StartupDeathTest, FailedAllocationAnywhereIsNotEnoughMemory) {
  ChildOutput out;
  EXPECT_EXIT(
      {
        if (!std::freopen(out.path.c_str(), "w", stdout)) std::exit(3);
        headlessEchoMessageBoxes(stdout);
        installOutOfMemoryHandler();
        std::get_new_handler()();  // what operator new calls when the heap says no
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(readFile(out.path), std::string("Not enough memory") + ChildOutput::LINE_END +
                                    "Erreur: Not enough memory" + ChildOutput::LINE_END);
}

void hostsOwnHandler() { std::abort(); }

// A host that goes on after the run (a frontend closing the libretro core)
// gets its own handler back, also after a run started twice, and keeps
// none of the run's memory.
TEST(StartupHandler, RunsEndGiveTheHostItsAllocationHandlerBack) {
  std::new_handler before = std::set_new_handler(hostsOwnHandler);
  installOutOfMemoryHandler();
  EXPECT_NE(std::get_new_handler(), hostsOwnHandler);
  installOutOfMemoryHandler();
  removeOutOfMemoryHandler();
  EXPECT_EQ(std::get_new_handler(), hostsOwnHandler);
  // A handler the host set during the run is left alone.
  installOutOfMemoryHandler();
  std::set_new_handler(nullptr);
  removeOutOfMemoryHandler();
  EXPECT_EQ(std::get_new_handler(), nullptr);
  std::set_new_handler(before);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAVIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRAVIK_ASAN 1
#endif
#if !defined(BRAVIK_ASAN) && !defined(_WIN32)
// Whether a 1 GiB address-space limit stops an allocation of 2 GiB here: an
// emulator such as qemu-user takes the limit without enforcing it.
bool addressSpaceLimitHolds() {
  pid_t child = fork();
  if (child == 0) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    _exit(std::malloc(size_t(2) << 30) ? 1 : 0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same through a real allocation, under an address-space limit (the
// sanitizers need the address space and report such failures themselves).
TEST(StartupDeathTest, VectorThatCannotGrowIsNotEnoughMemory) {
  if (!addressSpaceLimitHolds())
    GTEST_SKIP() << "the address-space limit is not enforced here (an emulator?)";
  ChildOutput out;
  EXPECT_EXIT(
      {
        if (!std::freopen(out.path.c_str(), "w", stdout)) std::exit(3);
        installOutOfMemoryHandler();
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(4);
        std::vector<char> huge(size_t(2) << 30);
        std::exit(huge.size() == 0 ? 5 : 6);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(readFile(out.path), std::string("Not enough memory") + ChildOutput::LINE_END);
}
#endif

}  // namespace
