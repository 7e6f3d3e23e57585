// The display: the desktop formats the mode report names, the texture made
// for each mode and depth, a texture that cannot be made, and the present's
// sleep while another application is active.
#include "tests/desktop/desktop_fixture.h"

namespace {

using Display = DesktopTest;

TEST_F(Display, DesktopFormatsGiveTheirCodesNamesAndWarnings) {
  struct Case {
    HostPixelFormat format;
    int32_t code;
    const char* name;
    const char* warning;  // null: no warning line at all
  };
  const Case cases[] = {
      {{8, true, 0, 0, 0}, 2, "8 bit (R3:G3:B2)", nullptr},
      {{8, false, 0xE0, 0x1C, 0x03}, -1, "unknown", "WARNING! Unknown palette type"},
      {{16, false, 0x7C00, 0x03E0, 0x001F}, 3, "15 bit (R5:G5:B5)", nullptr},
      {{15, false, 0x7C00, 0x03E0, 0x001F}, 3, "15 bit (R5:G5:B5)", nullptr},
      {{16, false, 0xF800, 0x07E0, 0x001F}, 4, "16 bit (R5:G6:B5)", nullptr},
      {{16, false, 0x001F, 0x07E0, 0xF800}, -3, "unknown", "\r\nWARNING! Unknown 15/16-bit pixel format"},
      {{24, false, 0xFF0000, 0x00FF00, 0x0000FF}, 5, "24 bit (R8:G8:B8)", nullptr},
      {{24, false, 0x0000FF, 0x00FF00, 0xFF0000}, -4, "unknown", "\r\nWARNING! Unknown 24-bit pixel format"},
      {{32, false, 0xFF0000, 0x00FF00, 0x0000FF}, 6, "32 bit (R8:G8:B8)", nullptr},
      {{32, false, 0x0000FF, 0x00FF00, 0xFF0000}, -4, "unknown", nullptr},
      {{4, false, 0, 0, 0}, 0, "unknown", "\r\nWARNING! Unknown 32-bit pixel format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.bits << " bits, code " << c.code);
    headlessHostReset();
    headlessSetPixelFormat(c.format);
    openWindow();
    EXPECT_EQ(state.display.pixelFormatCode, c.code);
    std::string log = logBody();
    EXPECT_NE(log.find(std::string("     Pixel format .............. : ") + c.name), std::string::npos);
    if (c.warning)
      EXPECT_NE(log.find(c.warning), std::string::npos);
    else
      EXPECT_EQ(log.find("WARNING"), std::string::npos);
    diagnosticsClose(state.log);
    displayTerminate(state.display, state.log);
  }
}

// Each mode and depth gets its texture: the picture's 224 rows (448 with
// scanlines) of 384 XRGB8888 pixels whatever the depth, the mode report
// naming its pitch and the mode's size, the format line the picture's form.
TEST_F(Display, ChangeModeRebuildsAtTheNewSizeAndDepth) {
  openWindow();
  EXPECT_EQ(headlessTextureRows(), 224);
  std::string before = logBody();
  EXPECT_EQ(displayChangeMode(state.display, state.log, 768, 448, 8, false, 768, 576), 1);
  EXPECT_EQ(
      logBody().substr(before.size()),
      "\r\n DDRAW CHANGE... \r\n WINDOW CHANGE... OK!8 0x0000 0x0000 0x0000\r\nOK!\r\n   Current mode:\r\n"
      "     Display mode .............. : windowed\r\n     Pitch ..................... : 1536\r\n"
      "     Horizontal resolution ..... : 768\r\n     Vertical resolution ....... : 448\r\n"
      "     Pixel format .............. : 32 bit (R8:G8:B8)OK!");
  EXPECT_EQ(state.display.width, 768);
  EXPECT_EQ(state.display.height, 448);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(hostViewSize(&width, &height));
  EXPECT_EQ(width, 768);
  EXPECT_EQ(height, 576);

  before = logBody();
  EXPECT_EQ(displayChangeMode(state.display, state.log, 768, 448, 32, true, 768, 448), 1);
  const std::string change = logBody().substr(before.size());
  EXPECT_NE(change.find("32 0xff0000 0xff00 0x00ff\r\n"), std::string::npos) << change;
  EXPECT_EQ(state.display.depth, 32);
  EXPECT_TRUE(state.display.blackLines);
  EXPECT_EQ(headlessTextureRows(), 448);
}

// A texture that cannot be made ends the display: set-up fails, and so does
// a change, which then leaves no display to present.
TEST_F(Display, ATextureThatCannotBeMadeEndsTheDisplay) {
  diagnosticsOpen(state.log, PROGRAM_TITLE);
  ASSERT_TRUE(openMainWindow(state.log, 384, 288));
  headlessFailPicture(true);
  std::string before = logBody();
  EXPECT_EQ(displaySetup(state.display, state.log, true, 384, 224, 8), 0);
  EXPECT_FALSE(state.display.ready);
  EXPECT_EQ(logBody().substr(before.size()),
            "\r\n DDRAW INIT... 8 0x0000 0x0000 0x0000\r\nERROR! Cannot create secondary surface\r\n DDRAW "
            "TERM... OK!");
  headlessFailPicture(false);
  ASSERT_EQ(displaySetup(state.display, state.log, true, 384, 224, 8), 1);
  headlessFailPicture(true);
  EXPECT_EQ(displayChangeMode(state.display, state.log, 768, 448, 8, false, 768, 576), 0);
  EXPECT_FALSE(state.display.ready);
  before = logBody();
  EXPECT_EQ(pass(), 1);
  EXPECT_EQ(logBody().substr(before.size()), "\r\nERROR! Cannot flip without primary buffer set");
  // A second end writes its two texts and nothing else.
  before = logBody();
  EXPECT_EQ(displayTerminate(state.display, state.log), 1);
  EXPECT_EQ(logBody().substr(before.size()), "\r\n DDRAW TERM... OK!");
}

TEST_F(Display, WithoutAWindowThereIsNoDisplay) {
  diagnosticsOpen(state.log, PROGRAM_TITLE);
  EXPECT_EQ(displaySetup(state.display, state.log, false, 384, 224, 8), 0);
  EXPECT_EQ(logBody(), "\r\nERROR! Cannot create application's main window for display");
}

TEST_F(Display, InactivePresentSleepsATenthOfASecond) {
  openWindow();
  present(state);  // not yet activated
  EXPECT_EQ(headlessSleptMilliseconds(), 100u);
  activate();
  const uint32_t slept = headlessSleptMilliseconds();
  present(state);
  EXPECT_EQ(headlessSleptMilliseconds(), slept);
}

}  // namespace
