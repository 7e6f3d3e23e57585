// The display: the texture the picture goes into, made for the window mode's
// rows, and the diagnostics log's account of it. Set-up, each change of mode
// or colour depth and the end write their steps ("DDRAW INIT... ",
// "DDRAW CHANGE... ", "DDRAW TERM... "), the picture's pixel form, and a
// mode report naming the texture's pitch, the mode's size and the desktop's
// pixel format.
#pragma once
#include <cstdint>

#include "desktop/diagnostics_log.h"

struct Display {
  bool ready = false;
  int32_t width = 0, height = 0;  // the mode's picture: 384 x 224 (1x) or 768 x 448 (2x)
  int32_t depth = 0;              // the picture's bits per pixel: 8 or 32
  bool blackLines = false;        // "2x &scanlinjer": a black line after each of the picture's
  int32_t pitch = 0;              // bytes per row of the texture
  int32_t pixelFormatCode = 0;    // the desktop's format: pixelFormatName
};

// 1 = ready, 0 = failed (the log says why). windowReady false: the window
// could not be opened. A depth of 32 is the full-colour picture, any other 8.
int displaySetup(Display& display, DiagnosticsLog& log, bool windowReady, int32_t width, int32_t height,
                 int32_t depth);
// Rebuilds for a new mode or depth, giving the window's view the size; 0 when
// the texture cannot be made (the display is then ended).
int displayChangeMode(Display& display, DiagnosticsLog& log, int32_t width, int32_t height, int32_t depth,
                      bool blackLines, int32_t viewWidth, int32_t viewHeight);
int displayTerminate(Display& display, DiagnosticsLog& log);
// The name the mode report gives the desktop's format.
const char* pixelFormatName(int32_t code);
