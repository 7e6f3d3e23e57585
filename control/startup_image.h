// The program's logo shown until a game is loaded: 360 x 176 pixels, rows top
// to bottom, each byte the complement of its R3:G3:B2 colour (so the stored
// zero bytes are white). Generated at build time by tools/startup_logo.
#pragma once
#include <cstdint>

constexpr int STARTUP_IMAGE_WIDTH = 360;
constexpr int STARTUP_IMAGE_HEIGHT = 176;
extern const uint8_t startupImage[STARTUP_IMAGE_WIDTH * STARTUP_IMAGE_HEIGHT];
