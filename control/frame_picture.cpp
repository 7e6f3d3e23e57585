/*
 * Draws the start-up logo in one-byte pixels and changes a whole frame buffer between one-byte and
 * four-byte pixels without a second buffer. The picture is built at depth 8 first and then handed
 * to the converter, which returns at once when that is already the current depth.
 */
#include "control/frame_picture.h"

#include <cstring>

#include "control/startup_image.h"
#include "video/colour.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

constexpr int STARTUP_IMAGE_OFFSET = 40 * FRAME_BUFFER_WIDTH + 20;  // 16,020

}  // namespace

void showStartupPicture(uint8_t* frameBuffer) {
  std::memset(frameBuffer, 0, FRAME_BUFFER_SIZE);
  for (int row = 0; row < STARTUP_IMAGE_HEIGHT; ++row)
    std::memcpy(frameBuffer + STARTUP_IMAGE_OFFSET + row * FRAME_BUFFER_WIDTH,
                startupImage + row * STARTUP_IMAGE_WIDTH, STARTUP_IMAGE_WIDTH);
  // Inverting turns the zeroed background into 0xFF, white; the logo's bytes are therefore stored
  // inverted in startupImage.
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frameBuffer[i] = uint8_t(~frameBuffer[i]);
  convertFrameBuffer(frameBuffer, COLOUR_DEPTH_8, videoColourDepth());
}

// Widening runs from the last pixel down and narrowing from the first up, so
// that no pixel is overwritten before it is read.
void convertFrameBuffer(uint8_t* frameBuffer, int32_t fromDepth, int32_t toDepth) {
  if (fromDepth == toDepth) return;
  if (toDepth == COLOUR_DEPTH_32) {
    for (int i = FRAME_BUFFER_SIZE - 1; i >= 0; --i) {
      uint32_t pixel = xrgbOf332(frameBuffer[i]);
      std::memcpy(frameBuffer + 4 * i, &pixel, 4);
    }
    return;
  }
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, frameBuffer + 4 * i, 4);
    frameBuffer[i] = rgb332Of(pixel);
  }
}
