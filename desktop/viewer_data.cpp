/*
 * Converts between a colour's index and its place in the palette picture, in both directions.
 */
#include "desktop/viewer_data.h"

namespace {

// A group is 32 palettes of 16 colours: 16 swatches wide, 32 high.
constexpr int32_t GROUP_WIDTH = 16, GROUP_HEIGHT = 32, GROUP_COLOURS = GROUP_WIDTH * GROUP_HEIGHT;

}  // namespace

// Colour 530 is number 18 of group 1, so x = 16 + 2 = 18 and y = 1.
void paletteSwatchOf(int32_t n, int32_t* x, int32_t* y) {
  const int32_t group = n / GROUP_COLOURS, within = n % GROUP_COLOURS;
  *x = group % PALETTE_GROUPS_PER_ROW * GROUP_WIDTH + within % GROUP_WIDTH;
  *y = group / PALETTE_GROUPS_PER_ROW * GROUP_HEIGHT + within / GROUP_WIDTH;
}

int32_t paletteSwatchAt(const PalettesView& view, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= PALETTE_GROUPS_PER_ROW * GROUP_WIDTH) return -1;
  const int32_t group = y / GROUP_HEIGHT * PALETTE_GROUPS_PER_ROW + x / GROUP_WIDTH;
  // Computed in 64 bits because a large y could overflow int32_t before the size test.
  const int64_t n = int64_t(group) * GROUP_COLOURS + y % GROUP_HEIGHT * GROUP_WIDTH + x % GROUP_WIDTH;
  return n < int64_t(view.colours.size()) ? int32_t(n) : -1;
}
