// The display services: an off-screen back surface of 8 bits (shown through
// the fixed palette) or 32 bits (XRGB8888) that the emulator locks and fills, a primary surface standing for
// the screen, a clipper bound to a window, a palette for 8-bit desktops, and a blit that shows the back
// surface at the window's client origin. Results and error codes follow the DirectDraw services the display
// code was written against.
#pragma once
#include <cstdint>

#include "platform/window.h"

using DdResult = uint32_t;
using DdHandle = uint32_t;  // 0 = none

constexpr DdResult DD_OK = 0;
enum DdError : DdResult {
  DDERR_UNSUPPORTED = 0x80004001,
  DDERR_GENERIC = 0x80004005,
  DDERR_INVALIDPARAMS = 0x80070057,
  DDERR_INVALIDCLIPLIST = 0x8876006E,
  DDERR_INVALIDOBJECT = 0x88760082,
  DDERR_INVALIDRECT = 0x88760096,
  DDERR_NOALPHAHW = 0x887600B4,
  DDERR_NOCLIPLIST = 0x887600CD,
  DDERR_NOMIRRORHW = 0x887600FA,
  DDERR_NORASTEROPHW = 0x88760118,
  DDERR_NOROTATIONHW = 0x88760122,
  DDERR_NOSTRETCHHW = 0x88760136,
  DDERR_NOZBUFFERHW = 0x88760154,
  DDERR_SURFACEBUSY = 0x887601AE,
  DDERR_SURFACELOST = 0x887601C2,
  DDERR_NOBLTHW = 0x8876023F,
  DDERR_NODDROPSHW = 0x88760240,
};

// Every service, so that a test backend can make any one of them fail.
enum DdCall : int {
  DD_CREATE,
  DD_QUERY_INTERFACE,
  DD_SET_COOPERATIVE_LEVEL,
  DD_CREATE_PRIMARY,
  DD_CREATE_BACK,
  DD_GET_PIXEL_FORMAT,
  DD_CREATE_PALETTE,
  DD_SET_PALETTE,
  DD_SET_ENTRIES,
  DD_CREATE_CLIPPER,
  DD_CLIPPER_SET_WINDOW,
  DD_SET_CLIPPER,
  DD_LOCK,
  DD_UNLOCK,
  DD_BLT,
  DD_GET_CAPS,
  DD_RESTORE_DISPLAY_MODE,
  DD_CALL_COUNT
};

enum DdPixelFormatFlag : uint32_t { DDPF_PALETTEINDEXED8 = 0x20, DDPF_RGB = 0x40 };

struct DdPixelFormat {
  uint32_t flags;
  uint32_t bitCount;
  uint32_t redMask, greenMask, blueMask;
};

enum DdSurfaceDescFlag : uint32_t { DDSD_PITCH = 0x8 };

// What a lock reports.
struct DdSurfaceDesc {
  uint32_t flags;  // DDSD_PITCH when pitch is valid
  int32_t width, height;
  int32_t pitch;
  uint8_t* surface;
};

enum DdPaletteFlag : uint8_t { PC_EXPLICIT = 0x02, PC_NOCOLLAPSE = 0x04 };

struct DdPaletteEntry {
  uint8_t red, green, blue, flags;  // PC_EXPLICIT: red is a system palette index
};

struct DdRect {
  int32_t left, top, right, bottom;
};

DdResult ddCreate(DdHandle* directDraw);
DdResult ddQueryInterface2(DdHandle directDraw, DdHandle* directDraw2);
DdResult ddSetCooperativeLevel(DdHandle directDraw2, PlatformWindow window);
DdResult ddCreatePrimarySurface(DdHandle directDraw2, DdHandle* surface);
DdResult ddCreateOffscreenSurface(DdHandle directDraw2, int32_t width, int32_t height,
                                  const DdPixelFormat* format, DdHandle* surface);
DdResult ddGetPixelFormat(DdHandle surface, DdPixelFormat* format);
DdResult ddCreatePalette(DdHandle directDraw2, const DdPaletteEntry entries[256], DdHandle* palette);
DdResult ddSetPalette(DdHandle surface, DdHandle palette);
DdResult ddSetPaletteEntries(DdHandle palette, int first, int count, const DdPaletteEntry* entries);
DdResult ddCreateClipper(DdHandle directDraw, DdHandle* clipper);
DdResult ddClipperSetWindow(DdHandle clipper, PlatformWindow window);
DdResult ddSetClipper(DdHandle surface, DdHandle clipper);  // clipper 0 detaches
DdResult ddLock(DdHandle surface, DdSurfaceDesc* desc);
DdResult ddUnlock(DdHandle surface);
// Copies source rectangle of source onto dest rectangle of dest (same size,
// unscaled); a primary surface with a clipper shows only the window's client
// area.
DdResult ddBlt(DdHandle dest, const DdRect* destRect, DdHandle source, const DdRect* sourceRect);
DdResult ddGetCaps(DdHandle directDraw2);
DdResult ddRestoreDisplayMode(DdHandle directDraw2);
// Releases any object (surface, clipper, palette, interface); 0 = no references left.
uint32_t ddRelease(DdHandle object);

// The screen's system palette: give all 256 entries to the application.
void platformSetSystemPaletteNoStatic();

// Colour shown for an 8-bit value: each R3:G3:B2 field's bits repeated, as
// video/colour.h has it for the rest of the program.
inline void paletteColour(uint8_t value, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = uint8_t((value >> 5) << 5 | (value >> 5) << 2 | (value >> 5) >> 1);
  *green = uint8_t((value >> 2 & 7) << 5 | (value >> 2 & 7) << 2 | (value >> 2 & 7) >> 1);
  *blue = uint8_t((value & 3) * 0x55);
}
