// A fresh desktop for each test: the headless host and platform, the
// engine's settings at their defaults, a new desktop state with its menu, in
// a temporary folder that is the current directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/engine.h"
#include "desktop/desktop_state.h"
#include "desktop/dialogs.h"
#include "desktop/display.h"
#include "desktop/events.h"
#include "desktop/frame_loop.h"
#include "desktop/headless/headless_host.h"
#include "desktop/main_window.h"
#include "desktop/menu.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "video/video.h"

inline const std::string FOOTER =
    "\r\n\r\n==============================================================================\r\n END OF "
    "LOGFILE.TXT\r\n"
    "==============================================================================\r\n";

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    headlessHostReset();
    headlessResetPlatform();
    resetSettings();
    machineSwitches = MachineSwitches{};
    for (int32_t& layer : video.layerEnables) layer = 1;
    setVideoColourDepth(COLOUR_DEPTH_8);
    state.menu = makeMainMenu();
  }
  void TearDown() override {
    setVideoColourDepth(COLOUR_DEPTH_8);
    diagnosticsClose(state.log);
    messageLogClose();
    headlessHostReset();
    headlessResetPlatform();
    dir.leave();
  }

  // The window and a 1x display at 8 bits, as start-up makes them.
  void openWindow() {
    diagnosticsOpen(state.log, PROGRAM_TITLE);
    const ViewSize size = modeViewSize(WINDOW_1X, state.view.fit);
    state.windowOpen = openMainWindow(state.log, size.width, size.height);
    ASSERT_TRUE(state.windowOpen);
    ASSERT_EQ(displaySetup(state.display, state.log, true, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, 8),
              1);
    state.depthShown = 8;
  }
  void activate() { takeEvent(state, HostEvent{HOST_FOCUS, 1}); }
  void deactivate() { takeEvent(state, HostEvent{HOST_FOCUS, 0}); }
  // A choice of the menu bar, as the pump takes it.
  void choose(int32_t identifier) {
    headlessPostMenu(identifier);
    pumpEvents(state);
  }
  // A key pressed (and released) in the window, as the pump takes it.
  void press(int32_t key, bool repeat = false, bool alt = false) {
    headlessPostKey(key, true, repeat, alt);
    headlessPostKey(key, false);
    pumpEvents(state);
  }
  // What the user does in the dialog shown, as the pump takes it; the dialog
  // is presented first, as the user saw it.
  void inDialog(int32_t control, uint8_t action, int32_t value = 0) {
    present(state);
    headlessPostDialog(control, action, value);
    pumpEvents(state);
  }
  int pass() { return framePass(state); }
  // A new run's state, as the program makes it (made in place: a moved
  // state of this size trips the compiler's flow analysis), after the last
  // run's log was closed as its program closes it (Windows replaces no file
  // that is still open for writing).
  void freshState() {
    diagnosticsClose(state.log);
    state.~DesktopState();
    new (&state) DesktopState();
    state.menu = makeMainMenu();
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
  DesktopState state;
};
