/*
 * Turns a 32 x 32 drawing made of characters into colour bytes while compiling, so the program
 * holds finished pixels and does no work for them at run time. Each character passes through a
 * colour function into a constant object, and the exported pointer leads to its bytes.
 */
#include "desktop/about_picture.h"

namespace {

// '.' white, 'o' grey, 'r' red.
constexpr const char* ART[32] = {
    "................................", "................................",
    ".......oooooooooooooooooo.......", "....oooooooooooooooooooooooo....",
    "...oooooooooooooooooooooooooo...", "...oooooooooooooooooooooooooo...",
    "...oooooooooooooooooooooooooo...", "..oooooooooooooooooooooooooooo..",
    "..oooooooorrrrrrrrrooooooooooo..", "..oooooooorrrrrrrrrroooooooooo..",
    "..oooooooorrrooooorrrooooooooo..", "..oooooooorrroooooorrroooooooo..",
    "..oooooooorrroooooorrroooooooo..", "..oooooooorrrooooorrrooooooooo..",
    "..oooooooorrrrrrrrrooooooooooo..", "..oooooooorrrrrrrrrooooooooooo..",
    "..oooooooorrrooooorrrooooooooo..", "..oooooooorrroooooorrroooooooo..",
    "..oooooooorrroooooorrroooooooo..", "..oooooooorrroooooorrroooooooo..",
    "..oooooooorrrooooorrrooooooooo..", "..oooooooorrrrrrrrrroooooooooo..",
    "..oooooooorrrrrrrrrooooooooooo..", "..oooooooooooooooooooooooooooo..",
    "..oooooooooooooooooooooooooooo..", "...oooooooooooooooooooooooooo...",
    "...oooooooooooooooooooooooooo...", "...oooooooooooooooooooooooooo...",
    "....oooooooooooooooooooooooo....", ".......oooooooooooooooooo.......",
    "................................", "................................",
};

// In R3:G3:B2, $92 is 4, 4, 2 and $E0 is full red alone. Characters other than 'o' and 'r' become
// white.
constexpr uint8_t colourOf(char c) { return c == 'o' ? 0x92 : c == 'r' ? 0xE0 : 0xFF; }

struct Picture {
  uint8_t pixels[32 * 32];
  constexpr Picture() : pixels() {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = colourOf(ART[y][x]);
  }
};
// constexpr forces the loops to run in the compiler.
constexpr Picture PICTURE;

}  // namespace

// External only because the header declares it extern first; a const at namespace scope is
// otherwise local to its file.
const uint8_t* const aboutPicture = PICTURE.pixels;
