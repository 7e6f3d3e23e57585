// How the window shows the picture: the window mode of "&Vindu" (1x, 2x, 2x
// with scanlines), full screen ("&8 biter" and "&16 biter", Alt+Enter),
// "&Strekk" and smooth scaling, and the window's size as the user leaves it.
// A mode gives the window the picture's size at that scale: 384 x 224 (or
// 768 x 448), stretched to the cabinet's 4:3 shape by default, 384 x 288
// (768 x 576), so the board's 384 columns are never squeezed. These choices
// are kept across runs in the menu-choices file (desktop/choices_file.h) as
// window.mode, window.width, window.height, window.fullscreen,
// picture.stretch and picture.smooth.
#pragma once
#include <chrono>
#include <cstdint>

#include "desktop/choices_file.h"
#include "desktop/diagnostics_log.h"
#include "desktop/display.h"
#include "desktop/picture_fit.h"

enum WindowMode : int32_t { WINDOW_1X, WINDOW_2X, WINDOW_2X_SCANLINES };

struct WindowView {
  PictureFit fit;
  int32_t fullScreenEntry = 0;  // the full-screen entry chosen last; 0: none
  bool resized = false;         // a size the user left is not written yet
  std::chrono::steady_clock::time_point resizedAt;
  bool writeFailureShown = false;  // one message a run is enough
};

// The view a mode gives the window under a fit.
struct ViewSize {
  int32_t width, height;
};
ViewSize modeViewSize(WindowMode mode, const PictureFit& fit);
// The mode the display has now.
WindowMode currentWindowMode(const Display& display);

// "&1x", "&2x", "2x &scanlinjer" and keypad + / -: the display rebuilt for
// the mode, out of full screen, and the window at the mode's size.
void chooseWindowMode(WindowView& view, Display& display, DiagnosticsLog& log, Choices& choices,
                      WindowMode mode);
// The entries under "&8 biter" (colour depth 8) and "&16 biter" (depth 32):
// full screen at the desktop's resolution, at that depth. The four sizes of
// each are the mode list of old; every one gives the same full screen, and
// the one chosen is checked while it lasts.
void chooseFullScreen(WindowView& view, const Display& display, Choices& choices, int32_t entry,
                      int32_t depth);
// Alt+Enter: into full screen, or back to the window.
void toggleFullScreen(WindowView& view, const Display& display, Choices& choices);
// "&Strekk": a window at its mode's size takes the mode's size of the new fit.
void toggleStretch(WindowView& view, const Display& display, Choices& choices);
void toggleSmooth(WindowView& view, const Display& display, Choices& choices);
// HOST_RESIZED: the user sized the window; the size is kept once it has settled.
void noteViewResized(WindowView& view);
// Before each present: a size the user left a second ago is written.
void settleViewChoices(WindowView& view, const Display& display, Choices& choices);

// Program start, after the choices file has been read: the remembered mode,
// size, full screen and fit applied. A value it cannot take is named in a
// message box and left at its default.
void restoreWindowView(WindowView& view, Display& display, DiagnosticsLog& log, const Choices& choices);
// Program end: a size not yet written is written.
void saveWindowViewNow(WindowView& view, const Display& display, Choices& choices);
