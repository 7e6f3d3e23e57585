#include <cstring>

#include "desktop/frame_loop.h"
#include "tests/desktop/desktop_fixture.h"
#include "video/frame_buffer.h"

namespace {

using Display = WinTest;

TEST_F(Display, DesktopFormatsGiveTheirCodesNamesAndWarnings) {
  struct Case {
    DdPixelFormat format;
    int32_t code;
    const char* name;
    const char* warning;  // null: no warning line at all
  };
  const Case cases[] = {
      {{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0}, 2, "8 bit (R3:G3:B2)", nullptr},
      {{DDPF_RGB, 8, 0, 0, 0}, -1, "unknown", "WARNING! Unknown palette type"},
      {{DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F}, 3, "15 bit (R5:G5:B5)", nullptr},
      {{DDPF_RGB, 15, 0x7C00, 0x03E0, 0x001F}, 3, "15 bit (R5:G5:B5)", nullptr},
      {{DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F}, 4, "16 bit (R5:G6:B5)", nullptr},
      {{DDPF_RGB, 16, 0x001F, 0x07E0, 0xF800}, -3, "unknown", "\r\nWARNING! Unknown 15/16-bit pixel format"},
      {{DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF}, 5, "24 bit (R8:G8:B8)", nullptr},
      {{DDPF_RGB, 24, 0x0000FF, 0x00FF00, 0xFF0000},
       -4,
       "unknown",
       "\r\nWARNING! Unknown 24-bit pixel format"},
      {{DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF}, 6, "32 bit (R8:G8:B8)", nullptr},
      {{DDPF_RGB, 32, 0x0000FF, 0x00FF00, 0xFF0000}, -4, "unknown", nullptr},
      {{DDPF_RGB, 4, 0, 0, 0}, 0, "unknown", "\r\nWARNING! Unknown 32-bit pixel format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.bitCount << " bits, code " << c.code);
    headlessResetHost();
    headlessSetDesktopFormat(c.format);
    openWindow();
    EXPECT_EQ(pixelFormatCode, c.code);
    std::string log = logBody();
    EXPECT_NE(log.find(std::string("     Pixel format .............. : ") + c.name), std::string::npos);
    if (c.warning)
      EXPECT_NE(log.find(c.warning), std::string::npos);
    else
      EXPECT_EQ(log.find("WARNING"), std::string::npos);
    EXPECT_EQ(headlessSystemPaletteCalls(), c.format.bitCount == 8 ? 1 : 0);
    diagnosticsClose();
    displayTerminate();
  }
}

TEST_F(Display, EightBitDesktopGetsTheFixedPalette) {
  headlessSetDesktopFormat({DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0});
  openWindow();
  const DdPaletteEntry& grey = paletteEntries[0x92];
  EXPECT_EQ(grey.red, 0x80);
  EXPECT_EQ(grey.green, 0x80);
  EXPECT_EQ(grey.blue, 0x80);
  EXPECT_EQ(grey.flags, PC_NOCOLLAPSE);
  EXPECT_EQ(paletteEntries[0x03].blue, 0xC0);
  EXPECT_EQ(paletteEntries[0x1C].green, 0xE0);
  // The system's own black and white.
  EXPECT_EQ(paletteEntries[0].flags, PC_EXPLICIT);
  EXPECT_EQ(paletteEntries[0].red, 0);
  EXPECT_EQ(paletteEntries[255].flags, PC_EXPLICIT);
  EXPECT_EQ(paletteEntries[255].red, 0xFF);
  EXPECT_EQ(paletteEntries[255].green, 0);
}

TEST_F(Display, PresentShowsTheBackSurfaceAtTheClientOrigin) {
  openWindow();
  activate();
  int32_t pitch = 0;
  uint8_t* surface = displayLock(&pitch);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(pitch, 392);
  for (int y = 0; y < 268; ++y)
    for (int x = 0; x < 390; ++x) surface[y * pitch + x] = uint8_t(x * 3 + y * 7);
  EXPECT_EQ(displayUnlock(), 1);
  EXPECT_EQ(displayPresent(), 0);
  int width = 0, height = 0;
  const std::vector<uint8_t>& client = headlessClientPicture(mainWindow, &width, &height);
  ASSERT_EQ(width, 384);
  ASSERT_EQ(height, 224);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(client[y * width + x], uint8_t(x * 3 + y * 7)) << x << "," << y;

  command(IDM_WINDOW_2X);
  EXPECT_EQ(displayPresent(), 0);
  headlessClientPicture(mainWindow, &width, &height);
  EXPECT_EQ(width, 768);
  EXPECT_EQ(height, 448);
}

// Depth 32: an XRGB8888 back surface whatever the desktop's format (the
// desktop is still detected, and given its palette when it has 8 bits), shown
// pixel for pixel; a change back to depth 8 gives the 8-bit surface again.
TEST_F(Display, FullColourBackSurfaceIsShownAsItIs) {
  for (uint32_t desktopBits : {32u, 8u}) {
    SCOPED_TRACE(desktopBits);
    headlessResetHost();
    resetMainWindowState();
    if (desktopBits == 8) headlessSetDesktopFormat({DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0});
    diagnosticsOpen(PROGRAM_TITLE);
    ASSERT_EQ(createMainWindow(390, 268), 1);
    ASSERT_EQ(displaySetup(mainWindow, 390, 268, 32), 1);
    activate();
    EXPECT_EQ(displayDepth, 32);
    EXPECT_EQ(pixelFormatCode, desktopBits == 8 ? 2 : 6);
    std::string log = logBody();
    EXPECT_NE(log.find("32 0xff0000 0xff00 0x00ff\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("     Pitch ..................... : 1560\r\n"), std::string::npos) << log;
    int32_t pitch = 0;
    uint8_t* surface = displayLock(&pitch);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(pitch, 1560);
    for (int y = 0; y < 268; ++y)
      for (int x = 0; x < 390; ++x) {
        uint32_t pixel = uint32_t(x * 0x10101 + y * 0x3F00) & 0xFFFFFF;
        std::memcpy(surface + y * pitch + 4 * x, &pixel, 4);
      }
    EXPECT_EQ(displayUnlock(), 1);
    EXPECT_EQ(displayPresent(), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t>& client = headlessClientPicture(mainWindow, &width, &height);
    ASSERT_EQ(headlessClientDepth(mainWindow), 32);
    ASSERT_EQ(client.size(), size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, &client[(size_t(y) * width + x) * 4], 4);
        ASSERT_EQ(pixel, uint32_t(x * 0x10101 + y * 0x3F00) & 0xFFFFFF) << x << "," << y;
      }
    std::string before = logBody();
    ASSERT_EQ(displayChangeMode(390, 268, 8), 1);
    EXPECT_NE(logBody().substr(before.size()).find("8 0x0000 0x0000 0x0000\r\n"), std::string::npos);
    EXPECT_EQ(displayDepth, 8);
    EXPECT_EQ(surfacePitch, 392);
    EXPECT_EQ(displayPresent(), 0);
    EXPECT_EQ(headlessClientDepth(mainWindow), 8);
    diagnosticsClose();
    displayTerminate();
  }
}

TEST_F(Display, ChangeModeRebuildsAtTheNewSize) {
  openWindow();
  std::string before = logBody();
  EXPECT_EQ(displayChangeMode(774, 492, 8), 1);
  EXPECT_EQ(
      logBody().substr(before.size()),
      "\r\n DDRAW CHANGE... \r\n WINDOW CHANGE... OK!8 0x0000 0x0000 0x0000\r\nOK!\r\n   Current mode:\r\n"
      "     Display mode .............. : windowed\r\n     Pitch ..................... : 776\r\n"
      "     Horizontal resolution ..... : 774\r\n     Vertical resolution ....... : 492\r\n"
      "     Pixel format .............. : 32 bit (R8:G8:B8)OK!");
  EXPECT_EQ(displayWidth, 774);
  EXPECT_EQ(displayHeight, 492);
}

TEST_F(Display, LockAndUnlockFailuresAreLogged) {
  openWindow();
  std::string before = logBody();
  EXPECT_EQ(displayUnlock(), 0);
  headlessFailDdCall(DD_LOCK, DDERR_SURFACELOST);
  int32_t pitch = 99;
  EXPECT_EQ(displayLock(&pitch), nullptr);
  EXPECT_EQ(pitch, 0);
  EXPECT_EQ(surfacePitch, 0);
  headlessFailDdCall(DD_LOCK, DD_OK);
  ASSERT_NE(displayLock(&pitch), nullptr);
  headlessFailDdCall(DD_UNLOCK, DDERR_GENERIC);
  EXPECT_EQ(displayUnlock(), 0);
  EXPECT_EQ(
      logBody().substr(before.size()),
      "\r\nERROR! Unvalid surface pointer\r\nERROR! Cannot lock surface\r\nERROR! Cannot unlock surface");
}

// A lock that reports no pitch leaves the previous mode's pitch standing; the
// frame copy must not trust it.
TEST_F(Display, StalePitchFromAnEarlierModeIsNotUsedForTheCopy) {
  openWindow();
  ASSERT_EQ(displayChangeMode(774, 492, 8), 1);
  headlessLockReportsPitch(false);
  ASSERT_EQ(displayChangeMode(390, 268, 8), 1);
  EXPECT_NE(logBody().find("WARNING! Cannot retrieve backbuffer's pitch"), std::string::npos);
  EXPECT_EQ(surfacePitch, 776);  // stale
  int32_t reported = -1;
  uint8_t* surface = displayLock(&reported);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(reported, 0);
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE, 0x55);
  EngineFrame picture{frame.data() + DISPLAY_OFFSET, 384, 232, FRAME_BUFFER_WIDTH, 8, true};
  EXPECT_FALSE(copyToSurface(picture, surface, reported, displayWidth, false));
  displayUnlock();
}

TEST_F(Display, FailedBlitLogsTheErrorCodeText) {
  struct Case {
    DdResult code;
    const char* text;
  };
  const Case cases[] = {
      {DDERR_UNSUPPORTED, "\r\nunsupported op error"},
      {DDERR_GENERIC, "\r\nGeneric error"},
      {DDERR_INVALIDPARAMS, "\r\nInvalid parms error"},
      {DDERR_INVALIDCLIPLIST, "\r\nInvalid clip list error"},
      {DDERR_INVALIDOBJECT, "\r\nInvalid object error"},
      {DDERR_INVALIDRECT, "\r\nInvalid rect error"},
      {DDERR_NOALPHAHW, "\r\nNo alpha error"},
      {DDERR_NOCLIPLIST, "\r\nno clip list error"},
      {DDERR_NOMIRRORHW, "\r\nNo hw mirror error"},
      {DDERR_NORASTEROPHW, "\r\nNo hw raster op error"},
      {DDERR_NOROTATIONHW, "\r\nNo hw rotation error"},
      {DDERR_NOSTRETCHHW, "\r\nNo hw stretch error"},
      {DDERR_NOZBUFFERHW, "\r\nNo hw zbuffer error"},
      {DDERR_SURFACEBUSY, "\r\nsurface busy error"},
      {DDERR_SURFACELOST, "\r\nsurface lost error"},
      {DDERR_NOBLTHW, "\r\nNo hardware blt error"},
      {DDERR_NODDROPSHW, "\r\nNo hw ddrops error"},
      {0x88760999, "\r\nUnknown error"},
  };
  openWindow();
  activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string before = logBody();
    headlessFailDdCall(DD_BLT, c.code);
    EXPECT_EQ(displayPresent(), 1);
    EXPECT_EQ(logBody().substr(before.size()),
              std::string("\r\nERROR! Cannot blit surface in windowed mode") + c.text);
  }
}

TEST_F(Display, TerminateTwiceAndPresentWithoutSurfaces) {
  headlessFailDdCall(DD_CREATE, DDERR_GENERIC);
  diagnosticsOpen(PROGRAM_TITLE);
  ASSERT_EQ(createMainWindow(390, 268), 1);
  EXPECT_EQ(displaySetup(mainWindow, 390, 268, 8), 0);
  std::string before = logBody();
  EXPECT_EQ(displayTerminate(), 1);
  EXPECT_EQ(displayPresent(), 1);
  EXPECT_EQ(displayChangeMode(774, 492, 8), 0);
  EXPECT_EQ(logBody().substr(before.size()),
            "\r\n DDRAW TERM... OK!\r\nERROR! Cannot flip without primary buffer set"
            "\r\n DDRAW CHANGE... ERROR! Cannot find DirectDraw object");
}

TEST_F(Display, InactivePresentSleepsATenthOfASecond) {
  openWindow();
  EXPECT_EQ(displayPresent(), 0);  // not yet activated
  EXPECT_EQ(headlessSleptMilliseconds(), 100u);
  activate();
  uint32_t slept = headlessSleptMilliseconds();
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(headlessSleptMilliseconds(), slept);
}

}  // namespace
