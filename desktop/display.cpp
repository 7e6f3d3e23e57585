/*
 * Has the host prepare the picture's texture and keeps its measurements in a Display, writing each
 * step to the diagnostics log. Set-up and mode changes both go through build, which sets ready
 * once the host has returned a usable pitch. A mode change clears ready first and resizes the
 * window before rebuilding. When the texture fails, build ends the display itself and the 0 it
 * returns is passed up to the caller.
 */
#include "desktop/display.h"

#include <cstdio>

#include "control/engine.h"
#include "desktop/host.h"
#include "desktop/main_window.h"

namespace {

bool masksAre(const HostPixelFormat& format, uint32_t red, uint32_t green, uint32_t blue) {
  return format.red == red && format.green == green && format.blue == blue;
}

// The desktop's format by its bits and masks; an unknown one is warned of
// and the picture is shown all the same (the host converts).
int32_t pixelFormatCodeOf(const HostPixelFormat& format, DiagnosticsLog& log) {
  switch (format.bits) {
    case 8:
      if (format.indexed) return 2;
      diagnosticsWrite(log, "WARNING! Unknown palette type");
      return -1;
    case 15:
    // A desktop reporting 16 bits may use five bits per colour or six for green, so the masks
    // decide and not the bit count: 16 bits with green 0x03E0 gives code 3, with 0x07E0 code 4.
    case 16:
      if (masksAre(format, 0x7C00, 0x03E0, 0x001F)) return 3;
      if (masksAre(format, 0xF800, 0x07E0, 0x001F)) return 4;
      diagnosticsWrite(log, "\r\nWARNING! Unknown 15/16-bit pixel format");
      return -3;
    case 24:
      if (masksAre(format, 0xFF0000, 0x00FF00, 0x0000FF)) return 5;
      diagnosticsWrite(log, "\r\nWARNING! Unknown 24-bit pixel format");
      return -4;
    case 32:
      return masksAre(format, 0xFF0000, 0x00FF00, 0x0000FF) ? 6 : -4;
    default:
      diagnosticsWrite(log, "\r\nWARNING! Unknown 32-bit pixel format");
      return 0;
  }
}

void writeModeReport(const Display& display, DiagnosticsLog& log) {
  char report[512];
  std::snprintf(report, sizeof report,
                "OK!\r\n   Current mode:\r\n     Display mode .............. : %s\r\n"
                "     Pitch ..................... : %d\r\n     Horizontal resolution ..... : %d\r\n"
                "     Vertical resolution ....... : %d\r\n     Pixel format .............. : %s",
                "windowed", display.pitch, display.width, display.height,
                pixelFormatName(display.pixelFormatCode));
  diagnosticsWrite(log, report);
}

// The steps set-up and change share: the picture's form, the texture, the
// desktop's format, the report.
int build(Display& display, DiagnosticsLog& log, int32_t width, int32_t height, int32_t depth,
          bool blackLines) {
  display.width = width;
  display.height = height;
  // Any depth but 32 falls back to 8, so a request for 16 is stored as 8.
  display.depth = depth == 32 ? 32 : 8;
  display.blackLines = blackLines;
  char formatLine[64];
  // The masks are padded to at least four hex digits, not cut to four: the 32-bit line reads "32
  // 0xff0000 0xff00 0x00ff". The 8-bit line has zeros for masks.
  if (display.depth == 32)
    std::snprintf(formatLine, sizeof formatLine, "%i 0x%.4x 0x%.4x 0x%.4x\r\n", 32, 0xFF0000u, 0xFF00u,
                  0xFFu);
  else
    std::snprintf(formatLine, sizeof formatLine, "%i 0x%.4x 0x%.4x 0x%.4x\r\n", 8, 0u, 0u, 0u);
  diagnosticsWrite(log, formatLine);
  // The number of rows depends on blackLines alone, not on height: a 2x mode without black lines
  // still gets a texture of the engine's own height.
  display.pitch = hostPreparePicture(blackLines ? 2 * ENGINE_PICTURE_HEIGHT : ENGINE_PICTURE_HEIGHT);
  if (display.pitch <= 0) {
    diagnosticsWrite(log, "ERROR! Cannot create secondary surface");
    displayTerminate(display, log);
    return 0;
  }
  display.pixelFormatCode = pixelFormatCodeOf(hostPixelFormat(), log);
  display.ready = true;
  writeModeReport(display, log);
  return 1;
}

}  // namespace

const char* pixelFormatName(int32_t code) {
  switch (code) {
    case 2:
      return "8 bit (R3:G3:B2)";
    case 3:
      return "15 bit (R5:G5:B5)";
    case 4:
      return "16 bit (R5:G6:B5)";
    case 5:
      return "24 bit (R8:G8:B8)";
    case 6:
      return "32 bit (R8:G8:B8)";
    default:
      return "unknown";
  }
}

int displaySetup(Display& display, DiagnosticsLog& log, bool windowReady, int32_t width, int32_t height,
                 int32_t depth) {
  // Clears what an earlier set-up left, so a failure below returns a display that is not ready and
  // has no size.
  display = Display{};
  if (!windowReady) {
    diagnosticsWrite(log, "\r\nERROR! Cannot create application's main window for display");
    return 0;
  }
  diagnosticsWrite(log, "\r\n DDRAW INIT... ");
  return build(display, log, width, height, depth, false);
}

int displayChangeMode(Display& display, DiagnosticsLog& log, int32_t width, int32_t height, int32_t depth,
                      bool blackLines, int32_t viewWidth, int32_t viewHeight) {
  diagnosticsWrite(log, "\r\n DDRAW CHANGE... ");
  // Stays false while the window changes size and the texture is remade; build sets it again on
  // success.
  display.ready = false;
  windowChange(log, viewWidth, viewHeight);
  if (!build(display, log, width, height, depth, blackLines)) return 0;
  diagnosticsWrite(log, "OK!");
  return 1;
}

// Clears only the ready mark; size, depth and pitch keep their last values. It always returns 1,
// so build returns its own 0 after calling it.
int displayTerminate(Display& display, DiagnosticsLog& log) {
  diagnosticsWrite(log, "\r\n DDRAW TERM... ");
  display.ready = false;
  diagnosticsWrite(log, "OK!");
  return 1;
}
