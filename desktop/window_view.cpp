#include "desktop/window_view.h"

#include <charconv>
#include <chrono>
#include <string>

#include "control/engine.h"
#include "desktop/choices_file.h"
#include "desktop/display.h"
#include "desktop/main_window.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;
// A drag sends a size at every step; the one it ends with is written.
constexpr auto RESIZE_SETTLE_TIME = std::chrono::seconds(1);

// Views the window can be left at, in pixels; larger numbers are not a window.
constexpr int32_t VIEW_LIMIT_LOW = 64, VIEW_LIMIT_HIGH = 16384;

struct ModeSize {
  const char* name;  // as the choices file gives it
  int32_t width, height;
  uint8_t scanlines;
};
constexpr ModeSize MODES[] = {{"1x", 390, 268, 0}, {"2x", 774, 492, 0}, {"2x-scanlines", 774, 492, 1}};

struct ViewState {
  PictureFit fit;
  int32_t fullScreenEntry = 0;  // the entry chosen last; 0: none
  bool resized = false;         // a size the user left is not written yet
  Clock::time_point resizedAt;
  bool writeFailureShown = false;  // one message a run is enough
};
ViewState view;

const ModeSize& modeSize(WindowMode mode) { return MODES[mode]; }

bool fullScreen() { return platformIsFullScreen(mainWindow); }

// The choices in the run's copy of the file, then the file written whole.
void saveChoices() {
  Choices& choices = runChoices();
  int32_t width = 0, height = 0;
  choices.set("window.mode", modeSize(currentWindowMode()).name);
  if (platformWindowView(mainWindow, &width, &height)) {
    choices.set("window.width", std::to_string(width));
    choices.set("window.height", std::to_string(height));
  }
  choices.set("window.fullscreen", fullScreen() ? "yes" : "no");
  choices.set("picture.stretch", view.fit.stretch ? "yes" : "no");
  choices.set("picture.smooth", view.fit.smooth ? "yes" : "no");
  view.resized = false;
  std::string error;
  if (writeRunChoices(&error) || view.writeFailureShown) return;
  view.writeFailureShown = true;
  platformMessageBox(("The window choices could not be saved: " + error).c_str(), "Error");
}

void changeFit() {
  platformSetPictureFit(mainWindow, view.fit);
  saveChoices();
}

// ---- Reading the remembered choices ---------------------------------------
bool readFlag(const std::string& key, bool* flag, std::string* rejected) {
  const std::string* value = runChoices().find(key);
  if (!value) return false;
  if (*value == "yes" || *value == "no") {
    *flag = *value == "yes";
    return true;
  }
  rejected->append("\n").append(key).append(" '").append(*value).append("' is neither yes nor no.");
  return false;
}

bool readMode(WindowMode* mode, std::string* rejected) {
  const std::string* value = runChoices().find("window.mode");
  if (!value) return false;
  for (int m = WINDOW_1X; m <= WINDOW_2X_SCANLINES; ++m)
    if (*value == MODES[m].name) {
      *mode = WindowMode(m);
      return true;
    }
  rejected->append("\nwindow.mode '").append(*value).append("' is not 1x, 2x or 2x-scanlines.");
  return false;
}

bool readLength(const std::string& key, int32_t* length, std::string* rejected) {
  const std::string* value = runChoices().find(key);
  if (!value) return false;
  int32_t number = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (error == std::errc() && end == value->data() + value->size() && number >= VIEW_LIMIT_LOW &&
      number <= VIEW_LIMIT_HIGH) {
    *length = number;
    return true;
  }
  rejected->append("\n").append(key).append(" '").append(*value).append("' is not a number of pixels from ");
  rejected->append(std::to_string(VIEW_LIMIT_LOW) + " to " + std::to_string(VIEW_LIMIT_HIGH) + ".");
  return false;
}

void applyMode(WindowMode mode) {
  const ModeSize& size = modeSize(mode);
  displayChangeMode(size.width, size.height, engineColourDepth());
  scanlineMode = size.scanlines;
}

}  // namespace

WindowMode currentWindowMode() {
  if (scanlineMode) return WINDOW_2X_SCANLINES;
  return displayWidth == MODES[WINDOW_1X].width ? WINDOW_1X : WINDOW_2X;
}

void chooseWindowMode(WindowMode mode) {
  platformSetFullScreen(mainWindow, false);
  applyMode(mode);
  int32_t clientWidth = 0, clientHeight = 0;
  if (platformClientSize(mainWindow, &clientWidth, &clientHeight))
    platformSetWindowView(mainWindow, clientWidth, clientHeight);
  saveChoices();
}

void chooseFullScreen(int32_t identifier) {
  switchColourDepth(identifier >= IDM_FULLSCREEN_16 ? 32 : 8);
  if (platformSetFullScreen(mainWindow, true)) view.fullScreenEntry = identifier;
  saveChoices();
}

void toggleFullScreen() {
  platformSetFullScreen(mainWindow, !fullScreen());
  saveChoices();
}

void toggleStretch() {
  view.fit.stretch = !view.fit.stretch;
  changeFit();
}

void toggleSmooth() {
  view.fit.smooth = !view.fit.smooth;
  changeFit();
}

void noteViewResized() {
  view.resized = true;
  view.resizedAt = Clock::now();
}

void checkViewEntries() {
  platformCheckMenuItem(mainWindowMenu, IDM_STRETCH, view.fit.stretch);
  platformCheckMenuItem(mainWindowMenu, IDM_SMOOTH, view.fit.smooth);
  const bool full = fullScreen();
  for (int32_t entry = IDM_FULLSCREEN_8; entry < IDM_FULLSCREEN_16 + 4; ++entry)
    platformCheckMenuItem(mainWindowMenu, entry, full && entry == view.fullScreenEntry);
}

void settleViewChoices() {
  if (view.resized && Clock::now() - view.resizedAt >= RESIZE_SETTLE_TIME) saveChoices();
}

void restoreWindowView() {
  std::string rejected;
  WindowMode mode = WINDOW_1X;
  if (readMode(&mode, &rejected) && mode != currentWindowMode()) applyMode(mode);
  int32_t width = 0, height = 0;
  bool sized = readLength("window.width", &width, &rejected);
  sized = readLength("window.height", &height, &rejected) && sized;
  if (sized) platformSetWindowView(mainWindow, width, height);
  readFlag("picture.stretch", &view.fit.stretch, &rejected);
  readFlag("picture.smooth", &view.fit.smooth, &rejected);
  platformSetPictureFit(mainWindow, view.fit);
  bool full = false;
  if (readFlag("window.fullscreen", &full, &rejected) && full) platformSetFullScreen(mainWindow, true);
  if (!rejected.empty())
    platformMessageBox(
        (std::string(CHOICES_FILE_NAME) + ":" + rejected + "\nSuch a choice is left at its default.").c_str(),
        "Message");
}

void saveWindowViewNow() {
  if (view.resized) saveChoices();
}

void resetWindowView() { view = ViewState{}; }
