#include "desktop/display.h"

#include <cstdio>

#include "desktop/audio_output.h"
#include "desktop/diagnostics_log.h"
#include "desktop/main_window.h"

int32_t displayWidth = 0;
int32_t displayHeight = 0;
int32_t displayDepth = 0;
int32_t surfacePitch = 0;
int32_t pixelFormatCode = 0;
uint8_t scanlineMode = 0;
DdPaletteEntry paletteEntries[256];

namespace {

struct DisplayObjects {
  DdHandle directDraw, directDraw2, primary, back, clipper, palette;
  PlatformWindow window;
  uint8_t* locked;
};
DisplayObjects objects;

void release(DdHandle* object) {
  if (*object) ddRelease(*object);
  *object = 0;
}

void releaseSurfaces() {
  release(&objects.clipper);
  release(&objects.palette);
  release(&objects.back);
  release(&objects.primary);
}

int failAndTerminate(const char* text) {
  diagnosticsWrite(text);
  displayTerminate();
  return 0;
}

void fillFixedPalette() {
  for (int i = 0; i < 256; ++i)
    paletteEntries[i] = {uint8_t(i & 0xE0), uint8_t((i & 0x1C) * 8), uint8_t((i & 0x03) * 64), PC_NOCOLLAPSE};
  paletteEntries[0] = {0, 0, 0, PC_EXPLICIT};
  paletteEntries[255] = {0xFF, 0, 0, PC_EXPLICIT};
}

bool install8BitPalette(const DdPixelFormat& format) {
  pixelFormatCode = -1;
  platformSetSystemPaletteNoStatic();
  if (!(format.flags & DDPF_PALETTEINDEXED8)) {
    diagnosticsWrite("WARNING! Unknown palette type");
    return true;
  }
  fillFixedPalette();
  if (ddCreatePalette(objects.directDraw2, paletteEntries, &objects.palette) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot create palette");
    return false;
  }
  if (ddSetPalette(objects.primary, objects.palette) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot attach palette");
    return false;
  }
  ddSetPaletteEntries(objects.palette, 0, 256, paletteEntries);
  pixelFormatCode = 2;
  return true;
}

bool masksAre(const DdPixelFormat& format, uint32_t red, uint32_t green, uint32_t blue) {
  return (format.flags & DDPF_RGB) && format.redMask == red && format.greenMask == green &&
         format.blueMask == blue;
}

bool detectPixelFormat() {
  DdPixelFormat format{};
  if (ddGetPixelFormat(objects.primary, &format) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot get pixel format");
    return false;
  }
  switch (format.bitCount) {
    case 8:
      return install8BitPalette(format);
    case 15:
    case 16:
      if (masksAre(format, 0x7C00, 0x03E0, 0x001F)) {
        pixelFormatCode = 3;
      } else if (masksAre(format, 0xF800, 0x07E0, 0x001F)) {
        pixelFormatCode = 4;
      } else {
        diagnosticsWrite("\r\nWARNING! Unknown 15/16-bit pixel format");
        pixelFormatCode = -3;
      }
      return true;
    case 24:
      pixelFormatCode = masksAre(format, 0xFF0000, 0x00FF00, 0x0000FF) ? 5 : -4;
      if (pixelFormatCode < 0) diagnosticsWrite("\r\nWARNING! Unknown 24-bit pixel format");
      return true;
    case 32:
      pixelFormatCode = masksAre(format, 0xFF0000, 0x00FF00, 0x0000FF) ? 6 : -4;
      return true;
    default:
      diagnosticsWrite("\r\nWARNING! Unknown 32-bit pixel format");
      pixelFormatCode = 0;
      return true;
  }
}

void writeModeReport() {
  scanlineMode = 0;
  if (ddGetCaps(objects.directDraw2) != DD_OK) return;
  char report[512];
  std::snprintf(report, sizeof report,
                "OK!\r\n   Current mode:\r\n     Display mode .............. : %s\r\n"
                "     Pitch ..................... : %d\r\n     Horizontal resolution ..... : %d\r\n"
                "     Vertical resolution ....... : %d\r\n     Pixel format .............. : %s",
                "windowed", surfacePitch, displayWidth, displayHeight, pixelFormatName(pixelFormatCode));
  diagnosticsWrite(report);
}

// Depth 8: palette-indexed bytes, whatever the desktop's format. Depth 32:
// XRGB8888 words, whatever the desktop's format too; the blit converts for
// a desktop of another format as it does at depth 8.
DdPixelFormat backSurfaceFormat(int32_t depth) {
  if (depth == 32) return {DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF};
  return {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0};
}

// Steps shared by set-up and change mode: surfaces, format, clipper, pitch.
int buildSurfaces(int32_t width, int32_t height, int32_t depth) {
  if (ddSetCooperativeLevel(objects.directDraw2, objects.window) != DD_OK)
    return failAndTerminate("ERROR! Cannot set normal cooperative level");
  displayWidth = width;
  displayHeight = height;
  displayDepth = depth == 32 ? 32 : 8;
  if (ddCreatePrimarySurface(objects.directDraw2, &objects.primary) != DD_OK)
    return failAndTerminate("ERROR! Cannot create primary surface");

  const DdPixelFormat backFormat = backSurfaceFormat(depth);
  char formatLine[64];
  std::snprintf(formatLine, sizeof formatLine, "%i 0x%.4x 0x%.4x 0x%.4x\r\n", int(backFormat.bitCount),
                backFormat.redMask, backFormat.greenMask, backFormat.blueMask);
  diagnosticsWrite(formatLine);
  if (ddCreateOffscreenSurface(objects.directDraw2, width, height, &backFormat, &objects.back) != DD_OK)
    return failAndTerminate("ERROR! Cannot create secondary surface");
  if (!detectPixelFormat()) return failAndTerminate("");

  if (ddCreateClipper(objects.directDraw, &objects.clipper) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot create clipper object");
    return 0;
  }
  if (ddClipperSetWindow(objects.clipper, objects.window) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot attach clipper to window");
    return 0;
  }
  if (ddSetClipper(objects.primary, objects.clipper) != DD_OK) {
    diagnosticsWrite("ERROR! Cannot set clipper");
    return 0;
  }

  DdSurfaceDesc desc{};
  if (ddLock(objects.back, &desc) != DD_OK) return failAndTerminate("ERROR! Cannot lock surface");
  if (desc.flags & DDSD_PITCH)
    surfacePitch = desc.pitch;
  else
    diagnosticsWrite("WARNING! Cannot retrieve backbuffer's pitch");
  if (ddUnlock(objects.back) != DD_OK) return failAndTerminate("ERROR! Cannot unlock surface");
  writeModeReport();
  return 1;
}

const char* bltErrorText(DdResult code) {
  switch (code) {
    case DDERR_UNSUPPORTED:
      return "\r\nunsupported op error";
    case DDERR_GENERIC:
      return "\r\nGeneric error";
    case DDERR_INVALIDPARAMS:
      return "\r\nInvalid parms error";
    case DDERR_INVALIDCLIPLIST:
      return "\r\nInvalid clip list error";
    case DDERR_INVALIDOBJECT:
      return "\r\nInvalid object error";
    case DDERR_INVALIDRECT:
      return "\r\nInvalid rect error";
    case DDERR_NOALPHAHW:
      return "\r\nNo alpha error";
    case DDERR_NOCLIPLIST:
      return "\r\nno clip list error";
    case DDERR_NOMIRRORHW:
      return "\r\nNo hw mirror error";
    case DDERR_NORASTEROPHW:
      return "\r\nNo hw raster op error";
    case DDERR_NOROTATIONHW:
      return "\r\nNo hw rotation error";
    case DDERR_NOSTRETCHHW:
      return "\r\nNo hw stretch error";
    case DDERR_NOZBUFFERHW:
      return "\r\nNo hw zbuffer error";
    case DDERR_SURFACEBUSY:
      return "\r\nsurface busy error";
    case DDERR_SURFACELOST:
      return "\r\nsurface lost error";
    case DDERR_NOBLTHW:
      return "\r\nNo hardware blt error";
    case DDERR_NODDROPSHW:
      return "\r\nNo hw ddrops error";
    default:
      return "\r\nUnknown error";
  }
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

int displaySetup(PlatformWindow window, int32_t width, int32_t height, int32_t depth) {
  if (!window) {
    diagnosticsWrite("\r\nERROR! Cannot create application's main window for display");
    return 0;
  }
  diagnosticsWrite("\r\n DDRAW INIT... ");
  objects = DisplayObjects{};
  objects.window = window;
  displayWidth = displayHeight = displayDepth = 0;
  pixelFormatCode = 0;
  if (ddCreate(&objects.directDraw) != DD_OK)
    return failAndTerminate("ERROR! Cannot create the main ddraw object");
  if (ddQueryInterface2(objects.directDraw, &objects.directDraw2) != DD_OK)
    return failAndTerminate("ERROR! Cannot get DDraw2 interface");
  return buildSurfaces(width, height, depth);
}

int displayChangeMode(int32_t width, int32_t height, int32_t depth) {
  diagnosticsWrite("\r\n DDRAW CHANGE... ");
  if (!objects.directDraw) {
    diagnosticsWrite("ERROR! Cannot find DirectDraw object");
    return 0;
  }
  if (!objects.directDraw2) {
    diagnosticsWrite("ERROR! Cannot find DirectDraw2 object");
    return 0;
  }
  ddRestoreDisplayMode(objects.directDraw2);
  ddSetCooperativeLevel(objects.directDraw2, objects.window);
  if (objects.primary) ddSetClipper(objects.primary, 0);
  releaseSurfaces();
  windowChange(width, height);
  if (!buildSurfaces(width, height, depth)) return 0;
  diagnosticsWrite("OK!");
  return 1;
}

uint8_t* displayLock(int32_t* reportedPitch) {
  if (reportedPitch) *reportedPitch = 0;
  DdSurfaceDesc desc{};
  if (ddLock(objects.back, &desc) != DD_OK) {
    diagnosticsWrite("\r\nERROR! Cannot lock surface");
    objects.locked = nullptr;
    surfacePitch = 0;
    return nullptr;
  }
  if (desc.flags & DDSD_PITCH) {
    surfacePitch = desc.pitch;
    if (reportedPitch) *reportedPitch = desc.pitch;
  }
  objects.locked = desc.surface;
  return objects.locked;
}

int displayUnlock() {
  if (!objects.locked) {
    diagnosticsWrite("\r\nERROR! Unvalid surface pointer");
    return 0;
  }
  if (ddUnlock(objects.back) != DD_OK) {
    diagnosticsWrite("\r\nERROR! Cannot unlock surface");
    return 0;
  }
  objects.locked = nullptr;
  return 1;
}

int displayPresent() {
  if (!pumpMessages()) return 2;
  // Asleep, the loop runs a tenth of the board's pace: too slow to be heard.
  audioOutputSetAsleep(!appActive);
  if (!objects.primary) {
    diagnosticsWrite("\r\nERROR! Cannot flip without primary buffer set");
    return 1;
  }
  int32_t x = 0, y = 0;
  platformClientToScreen(objects.window, &x, &y);
  DdRect source{0, 0, displayWidth, displayHeight};
  DdRect dest{x, y, x + displayWidth, y + displayHeight};
  DdResult result = ddBlt(objects.primary, &dest, objects.back, &source);
  if (result == DD_OK) {
    if (!appActive) platformSleep(100);
    return 0;
  }
  diagnosticsWrite("\r\nERROR! Cannot blit surface in windowed mode");
  diagnosticsWrite(bltErrorText(result));
  return 1;
}

int displayTerminate() {
  diagnosticsWrite("\r\n DDRAW TERM... ");
  if (objects.directDraw) {
    if (objects.directDraw2) {
      ddRestoreDisplayMode(objects.directDraw2);
      ddSetCooperativeLevel(objects.directDraw2, objects.window);
    }
    releaseSurfaces();
    release(&objects.directDraw2);
    release(&objects.directDraw);
  }
  objects.locked = nullptr;
  diagnosticsWrite("OK!");
  return 1;
}

bool displayHasPrimary() { return objects.primary != 0; }
