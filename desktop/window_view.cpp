/*
 * Carries out the choices about window mode, full screen, stretch and smoothing, and keeps them in
 * the choices file. The choose and toggle functions act on the host or the display first and call
 * saveChoices last, because it reads back the state that resulted. A size dragged by the user
 * takes a slower way: noteViewResized marks it, and settleViewChoices or saveWindowViewNow writes
 * it. restoreWindowView goes the other way at the start, from the file to the window.
 */
#include "desktop/window_view.h"

#include <charconv>
#include <string>

#include "control/engine.h"
#include "desktop/host.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
// A drag sends a size at every step; the one it ends with is written.
constexpr auto RESIZE_SETTLE_TIME = std::chrono::seconds(1);

// Views the window can be left at, in pixels; larger numbers are not a window.
constexpr int32_t VIEW_LIMIT_LOW = 64, VIEW_LIMIT_HIGH = 16384;

struct ModeInfo {
  const char* name;  // as the choices file gives it
  int32_t scale;
  bool blackLines;
};
// Indexed by WindowMode, so the order has to be that of the enum.
constexpr ModeInfo MODES[] = {{"1x", 1, false}, {"2x", 2, false}, {"2x-scanlines", 2, true}};

// The choices in the run's copy of the file, then the file written whole.
void saveChoices(WindowView& view, const Display& display, Choices& choices) {
  int32_t width = 0, height = 0;
  choices.set("window.mode", MODES[currentWindowMode(display)].name);
  // Without a size from the host, the one remembered earlier stays in the choices.
  if (hostViewSize(&width, &height)) {
    choices.set("window.width", std::to_string(width));
    choices.set("window.height", std::to_string(height));
  }
  choices.set("window.fullscreen", hostFullScreen() ? "yes" : "no");
  choices.set("picture.stretch", view.fit.stretch ? "yes" : "no");
  choices.set("picture.smooth", view.fit.smooth ? "yes" : "no");
  // Cleared before the write and whatever its outcome, so settleViewChoices does not try a failing
  // file again at every present.
  view.resized = false;
  std::string error;
  if (writeRunChoices(choices, &error) || view.writeFailureShown) return;
  view.writeFailureShown = true;
  platformMessageBox(("The window choices could not be saved: " + error).c_str(), "Error");
}

void applyMode(const WindowView& view, Display& display, DiagnosticsLog& log, WindowMode mode) {
  const ModeInfo& info = MODES[mode];
  const ViewSize size = modeViewSize(mode, view.fit);
  displayChangeMode(display, log, ENGINE_PICTURE_WIDTH * info.scale, ENGINE_PICTURE_HEIGHT * info.scale,
                    engineColourDepth(), info.blackLines, size.width, size.height);
}

bool atModeSize(WindowMode mode, const PictureFit& fit) {
  int32_t width = 0, height = 0;
  const ViewSize size = modeViewSize(mode, fit);
  return hostViewSize(&width, &height) && width == size.width && height == size.height;
}

// ---- Reading the remembered choices ---------------------------------------
bool readFlag(const Choices& choices, const std::string& key, bool* flag, std::string* rejected) {
  // A missing key returns false in silence, while a bad value also adds a line to rejected. Both
  // leave *flag as it was, which is how the default survives.
  const std::string* value = choices.find(key);
  if (!value) return false;
  if (*value == "yes" || *value == "no") {
    *flag = *value == "yes";
    return true;
  }
  rejected->append("\n").append(key).append(" '").append(*value).append("' is neither yes nor no.");
  return false;
}

bool readMode(const Choices& choices, WindowMode* mode, std::string* rejected) {
  const std::string* value = choices.find("window.mode");
  if (!value) return false;
  for (int m = WINDOW_1X; m <= WINDOW_2X_SCANLINES; ++m)
    if (*value == MODES[m].name) {
      *mode = WindowMode(m);
      return true;
    }
  rejected->append("\nwindow.mode '").append(*value).append("' is not 1x, 2x or 2x-scanlines.");
  return false;
}

bool readLength(const Choices& choices, const std::string& key, int32_t* length, std::string* rejected) {
  const std::string* value = choices.find(key);
  if (!value) return false;
  int32_t number = 0;
  // The whole value has to be a number: "800px" stops at the p and is refused, as are an empty
  // value and one too large for int32_t.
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

}  // namespace

ViewSize modeViewSize(WindowMode mode, const PictureFit& fit) {
  const int32_t width = ENGINE_PICTURE_WIDTH * MODES[mode].scale;
  // The width stays and the height follows the aspect: at 2x and 4:3, 768 * 3 / 4 = 576, against
  // 448 without stretch. The tests above zero also keep the division from a zero width.
  if (fit.stretch && fit.aspectWidth > 0 && fit.aspectHeight > 0)
    return {width, width * fit.aspectHeight / fit.aspectWidth};
  return {width, ENGINE_PICTURE_HEIGHT * MODES[mode].scale};
}

WindowMode currentWindowMode(const Display& display) {
  if (display.blackLines) return WINDOW_2X_SCANLINES;
  return display.width == ENGINE_PICTURE_WIDTH ? WINDOW_1X : WINDOW_2X;
}

void chooseWindowMode(WindowView& view, Display& display, DiagnosticsLog& log, Choices& choices,
                      WindowMode mode) {
  hostSetFullScreen(false);
  applyMode(view, display, log, mode);
  saveChoices(view, display, choices);
}

void chooseFullScreen(WindowView& view, const Display& display, Choices& choices, int32_t entry,
                      int32_t depth) {
  engineSetColourDepth(depth);
  // The entry is noted only if full screen was really entered; the colour depth has changed by
  // then either way.
  if (hostSetFullScreen(true)) view.fullScreenEntry = entry;
  saveChoices(view, display, choices);
}

void toggleFullScreen(WindowView& view, const Display& display, Choices& choices) {
  hostSetFullScreen(!hostFullScreen());
  saveChoices(view, display, choices);
}

void toggleStretch(WindowView& view, const Display& display, Choices& choices) {
  const WindowMode mode = currentWindowMode(display);
  // Has to be found out before the fit changes, since the mode's size depends on it. At 2x and
  // 4:3, a window of 768 x 576 goes to 768 x 448, while one dragged to another size keeps it.
  const bool fitted = !hostFullScreen() && atModeSize(mode, view.fit);
  view.fit.stretch = !view.fit.stretch;
  if (fitted) {
    const ViewSize size = modeViewSize(mode, view.fit);
    hostSetViewSize(size.width, size.height);
  }
  saveChoices(view, display, choices);
}

void toggleSmooth(WindowView& view, const Display& display, Choices& choices) {
  view.fit.smooth = !view.fit.smooth;
  saveChoices(view, display, choices);
}

void noteViewResized(WindowView& view) {
  view.resized = true;
  // Each step of a drag starts the wait again, so settleViewChoices writes once the size has been
  // still for a second.
  view.resizedAt = Clock::now();
}

void settleViewChoices(WindowView& view, const Display& display, Choices& choices) {
  if (view.resized && Clock::now() - view.resizedAt >= RESIZE_SETTLE_TIME)
    saveChoices(view, display, choices);
}

void restoreWindowView(WindowView& view, Display& display, DiagnosticsLog& log, const Choices& choices) {
  std::string rejected;
  WindowMode mode = currentWindowMode(display);
  const bool modeRead = readMode(choices, &mode, &rejected);
  // Kept because the window still has the size of the old fit; atModeSize below needs it to tell
  // whether the window is at its mode's size.
  const PictureFit before = view.fit;
  readFlag(choices, "picture.stretch", &view.fit.stretch, &rejected);
  readFlag(choices, "picture.smooth", &view.fit.smooth, &rejected);
  int32_t width = 0, height = 0;
  bool sized = readLength(choices, "window.width", &width, &rejected);
  // readLength stands before "&& sized" so that a bad height is reported even when the width has
  // failed. A size counts only with both lengths.
  sized = readLength(choices, "window.height", &height, &rejected) && sized;
  // A changed mode brings the window to its size under the new fit. With the mode unchanged, the
  // window is resized here only if no size is remembered and it stood at the old fit's size.
  if (modeRead && mode != currentWindowMode(display)) {
    applyMode(view, display, log, mode);
  } else if (!sized && atModeSize(mode, before)) {
    const ViewSize size = modeViewSize(mode, view.fit);
    hostSetViewSize(size.width, size.height);
  }
  // Comes after the mode, whose own size would otherwise replace the remembered one.
  if (sized) hostSetViewSize(width, height);
  bool full = false;
  if (readFlag(choices, "window.fullscreen", &full, &rejected) && full) hostSetFullScreen(true);
  if (!rejected.empty())
    platformMessageBox(
        (std::string(CHOICES_FILE_NAME) + ":" + rejected + "\nSuch a choice is left at its default.").c_str(),
        "Message");
}

void saveWindowViewNow(WindowView& view, const Display& display, Choices& choices) {
  if (view.resized) saveChoices(view, display, choices);
}
