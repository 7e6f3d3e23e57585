// The display: a back surface the size of the window that the frame loop
// fills, shown at the main window's client origin through a clipper, with the
// fixed R3:G3:B2 palette on an 8-bit desktop. The back surface has 8 bits per
// pixel at colour depth 8 and 32 bits (XRGB8888) at depth 32, whatever the
// desktop's format. Every step and failure is written to the diagnostics log.
#pragma once
#include <cstdint>

#include "platform/ddraw.h"
#include "platform/window.h"

extern int32_t displayWidth;   // 390 or 774
extern int32_t displayHeight;  // 268 or 492
extern int32_t displayDepth;   // bits per pixel of the back surface: 8 or 32
extern int32_t surfacePitch;   // bytes per row, as the last lock reported it
extern int32_t pixelFormatCode;
extern uint8_t scanlineMode;  // cleared by every mode report; set by "2x &scanlinjer"
extern DdPaletteEntry paletteEntries[256];

// 1 = ready, 0 = failed (the log says why). A depth of 32 makes a 32-bit back
// surface, any other an 8-bit one.
int displaySetup(PlatformWindow window, int32_t width, int32_t height, int32_t depth);
int displayChangeMode(int32_t width, int32_t height, int32_t depth);
// The back surface's first pixel, or null. reportedPitch (may be null)
// receives the pitch of this lock, 0 when the lock gave none.
uint8_t* displayLock(int32_t* reportedPitch);
int displayUnlock();
// 0 = go on, 1 = the display failed, 2 = a close was requested.
int displayPresent();
int displayTerminate();
bool displayHasPrimary();
// The name the mode report gives the desktop's format.
const char* pixelFormatName(int32_t code);
