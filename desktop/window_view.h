// How the main window shows the picture: the window mode of "&Vindu" (the
// base size and the copy), full screen ("&8 biter" and "&16 biter", Alt+Enter),
// "&Strekk" and smooth scaling, and the window's size as the user leaves it.
// These choices are kept across runs in the menu-choices file
// (desktop/choices_file.h) as window.mode, window.width, window.height,
// window.fullscreen, picture.stretch and picture.smooth.
#pragma once
#include <cstdint>

enum WindowMode : int32_t { WINDOW_1X, WINDOW_2X, WINDOW_2X_SCANLINES };

// The mode the display has now.
WindowMode currentWindowMode();
// "&1x", "&2x", "2x &scanlinjer" and keypad + / -: the display rebuilt at the
// mode's size (390 x 268 or 774 x 492 at the run's depth) with its copy, out
// of full screen, and the window back at that size.
void chooseWindowMode(WindowMode mode);
// The entries under "&8 biter" (colour depth 8) and "&16 biter" (depth 32):
// full screen at the desktop's resolution, at that depth. The four sizes of
// each are the mode list of old; every one gives the same full screen, and
// the one chosen is checked while it lasts.
void chooseFullScreen(int32_t identifier);
// Alt+Enter: into full screen, or back to the window.
void toggleFullScreen();
void toggleStretch();
void toggleSmooth();
// WM_SIZE: the user sized the window; the size is kept once it has settled.
void noteViewResized();

// The check marks of "&Strekk", smooth scaling and the full-screen entries.
void checkViewEntries();
// At each present: a size the user left a second ago is written.
void settleViewChoices();

// Program start, after the choices file has been read: the remembered mode,
// size, full screen and fit applied. A value it cannot take is named in a
// message box and left at its default.
void restoreWindowView();
// Program end: a size not yet written is written.
void saveWindowViewNow();
// Fresh start (tests): stretched, nearest neighbour, nothing noted.
void resetWindowView();
