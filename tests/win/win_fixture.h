// A fresh host for each test: headless windows and surfaces, the window,
// dialog and frame-loop state back at program start, in a temporary folder
// that is the current directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "tests/test_support.h"
#include "video/video.h"
#include "win/diagnostics_log.h"
#include "win/dialogs.h"
#include "win/display.h"
#include "win/frame_loop.h"
#include "win/main_window.h"

inline const std::string FOOTER =
    "\r\n\r\n==============================================================================\r\n END OF "
    "LOGFILE.TXT\r\n"
    "==============================================================================\r\n";

class WinTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    headlessResetHost();
    headlessClearRecords();
    headlessReleaseAllKeys();
    resetMainWindowState();
    resetDialogState();
    resetSettings();
    machineSwitches = MachineSwitches{};
    pendingCommand = 0;
    paused = 0;
    swapKeys = 0;
    setSelectedDriver("");
    for (int32_t& layer : video.layerEnables) layer = 1;
    scanlineMode = 0;
    setVideoColourDepth(COLOUR_DEPTH_8);
  }
  void TearDown() override {
    setVideoColourDepth(COLOUR_DEPTH_8);
    diagnosticsClose();
    displayTerminate();
    messageLogClose();
    headlessResetHost();
    dir.leave();
  }

  // The main window and a 1x display, as start-up makes them.
  void openWindow() {
    diagnosticsOpen(PROGRAM_TITLE);
    ASSERT_EQ(createMainWindow(390, 268), 1);
    ASSERT_EQ(displaySetup(mainWindow, 390, 268, 8), 1);
  }
  void activate() { platformSendMessage(mainWindow, WM_ACTIVATEAPP, 1, 0); }
  void command(int32_t identifier) {
    platformSendMessage(mainWindow, WM_COMMAND, WindowParam(identifier), 0);
  }

  // The demo loaded from drv/ and roms/ under the current folder (bravik.ini
  // naming them, the run started), its frames begun; false when its ROM set
  // is not built or it does not load.
  static bool loadDemoGame() {
    const std::string demo = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
    if (!fileExists(demo)) return false;
    std::filesystem::create_directories("drv");
    std::filesystem::create_directories("roms");
    std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
    std::filesystem::copy_file(demo, "roms/demo.zip");
    testing::internal::CaptureStdout();
    bool loaded = !engineLoadGame("demo").failure;
    testing::internal::GetCapturedStdout();
    engineBeginFrames();
    return loaded;
  }

  // The log without its header.
  std::string logBody() {
    std::string log = readFile("logfile.txt");
    size_t end = 0;
    for (int line = 0; line < 3 && end != std::string::npos; ++line)
      end = log.find("\r\n", end == 0 ? 0 : end + 2);
    return end == std::string::npos ? log : log.substr(end + 2);
  }
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  TempDir dir;
};
