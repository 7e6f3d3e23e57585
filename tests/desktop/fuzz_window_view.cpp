// Feeds arbitrary bytes as the menu-choices file to the window's start: the
// display must come out in one of its modes, the view at a size the window
// can take, and any value refused in one message box.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/choices_file.h"
#include "desktop/display.h"
#include "desktop/main_window.h"
#include "desktop/window_view.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  headlessResetHost();
  headlessClearRecords();
  resetMainWindowState();
  scanlineMode = 0;
  if (!createMainWindow(390, 268) || !displaySetup(mainWindow, 390, 268, 8)) __builtin_trap();
  std::vector<std::string> faults;
  runChoices() = parseChoices(std::string_view(reinterpret_cast<const char*>(data), size), &faults);
  restoreWindowView();
  int32_t width = 0, height = 0;
  if (!platformWindowView(mainWindow, &width, &height)) __builtin_trap();
  const bool defaultView = width == 384 && height == 224;
  if (!defaultView && (width < 64 || width > 16384 || height < 64 || height > 16384)) __builtin_trap();
  if (displayWidth != 390 && displayWidth != 774) __builtin_trap();
  if (scanlineMode && displayWidth != 774) __builtin_trap();
  if (headlessMessageBoxes().size() > 1) __builtin_trap();
  displayTerminate();
  return 0;
}
