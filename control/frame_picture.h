// The frame buffer's picture between games: the start-up picture, and the
// conversion of a whole picture from one pixel form to the other.
#pragma once
#include <cstdint>

// The start-up picture: the logo on white, in the displayed area, in the
// pixel form of the current colour depth (at depth 32 each R3:G3:B2 byte in
// the colour it stands for, video/colour.h).
void showStartupPicture(uint8_t* frameBuffer);

// Converts the whole frame buffer from one pixel form to the other, in place
// (the buffer holds frameBufferBytes of the larger depth): R3:G3:B2 bytes
// widen to the colours they stand for, XRGB words keep the top bits of each
// channel, so depth 8 -> 32 -> 8 gives back every byte (video/colour.h).
void convertFrameBuffer(uint8_t* frameBuffer, int32_t fromDepth, int32_t toDepth);
