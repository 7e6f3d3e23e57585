// The frame buffer's picture between games: the start-up picture and the
// conversion between the two pixel forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "control/frame_picture.h"
#include "control/startup_image.h"
#include "video/colour.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// Widening gives the colours the bytes stand for and narrowing keeps the top bits:
// every byte comes back, and a full-colour picture narrows to the 3:3:2 form.
TEST(FrameBufferConversion, BothWaysInPlace) {
  std::vector<uint8_t> buffer(frameBufferBytes(32));
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) buffer[i] = uint8_t(i * 7 + i / 400);
  std::vector<uint8_t> original(buffer.begin(), buffer.begin() + FRAME_BUFFER_SIZE);
  convertFrameBuffer(buffer.data(), 8, 32);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, &buffer[4 * size_t(i)], 4);
    ASSERT_EQ(pixel, xrgbOf332(original[i])) << i;
  }
  convertFrameBuffer(buffer.data(), 32, 8);
  ASSERT_TRUE(std::equal(original.begin(), original.end(), buffer.begin()));

  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint32_t pixel = convertColour32(uint16_t(i));
    std::memcpy(&buffer[4 * size_t(i)], &pixel, 4);
  }
  convertFrameBuffer(buffer.data(), 32, 8);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], convertColour(uint16_t(i))) << i;
  convertFrameBuffer(buffer.data(), 8, 8);  // the same depth: nothing to do
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], convertColour(uint16_t(i))) << i;
}

TEST(StartupPicture, LogoStandsCentredOnWhite) {
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE, 0x12);
  showStartupPicture(frame.data());
  int inside = 0;
  for (int row = 0; row < FRAME_BUFFER_HEIGHT; ++row)
    for (int column = 0; column < FRAME_BUFFER_WIDTH; ++column) {
      bool inPicture = row >= 40 && row < 216 && column >= 20 && column < 380;
      uint8_t expected =
          inPicture ? uint8_t(~startupImage[(row - 40) * STARTUP_IMAGE_WIDTH + column - 20]) : uint8_t(0xFF);
      ASSERT_EQ(frame[row * FRAME_BUFFER_WIDTH + column], expected) << row << "," << column;
      inside += inPicture;
    }
  EXPECT_EQ(inside, 63360);
  // The logo's grey banner and its white lettering are there.
  EXPECT_EQ(frame[(40 + 30) * FRAME_BUFFER_WIDTH + 20 + 30], 0x92);
  EXPECT_EQ(frame[(40 + 170) * FRAME_BUFFER_WIDTH + 20 + 2], 0xFF);
}

// In full colour the logo shows each of its bytes in the colour it stands for.
TEST(StartupPicture, FullColourShowsThePaletteColours) {
  std::vector<uint8_t> logo(FRAME_BUFFER_SIZE);
  showStartupPicture(logo.data());
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_32));
  std::vector<uint32_t> frame(FRAME_BUFFER_SIZE, 0x12345678);
  showStartupPicture(reinterpret_cast<uint8_t*>(frame.data()));
  ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_8));
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    ASSERT_EQ(frame[i], xrgbOf332(logo[i])) << i;
  }
  EXPECT_EQ(frame[(40 + 30) * FRAME_BUFFER_WIDTH + 20 + 30], 0x9292AAu);  // the grey banner
  EXPECT_EQ(frame[0], 0xFFFFFFu);
}

}  // namespace
