// The about box's 32 x 32 picture (R3:G3:B2 bytes, rows top to bottom).
#pragma once
#include <cstdint>

extern const uint8_t* const aboutPicture;
