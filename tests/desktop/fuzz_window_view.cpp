// Feeds arbitrary bytes as the menu-choices file to the window's start: the
// display must come out in one of its modes, the view at a size the window
// can take, and any value refused in one message box.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/choices_file.h"
#include "desktop/desktop_state.h"
#include "desktop/headless/headless_host.h"
#include "desktop/main_window.h"
#include "desktop/window_view.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  headlessHostReset();
  headlessClearRecords();
  DesktopState state;
  if (!openMainWindow(state.log, 384, 288) || !displaySetup(state.display, state.log, true, 384, 224, 8))
    __builtin_trap();
  std::vector<std::string> faults;
  const Choices choices = parseChoices(std::string_view(reinterpret_cast<const char*>(data), size), &faults);
  restoreWindowView(state.view, state.display, state.log, choices);
  int32_t width = 0, height = 0;
  if (!hostViewSize(&width, &height)) __builtin_trap();
  const bool modeView =
      (width == 384 || width == 768) && (height == 224 || height == 288 || height == 448 || height == 576);
  if (!modeView && (width < 64 || width > 16384 || height < 64 || height > 16384)) __builtin_trap();
  if (state.display.width != 384 && state.display.width != 768) __builtin_trap();
  if (state.display.blackLines && state.display.width != 768) __builtin_trap();
  if (headlessMessageBoxes().size() > 1) __builtin_trap();
  displayTerminate(state.display, state.log);
  return 0;
}
