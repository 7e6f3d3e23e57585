// The colours of the 8-bit picture: what each R3:G3:B2 byte stands for, and
// the rows of either depth as XRGB8888.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "video/colour.h"
#include "video/video.h"

namespace {

// Each field's levels spread evenly from black to full intensity: the 8-bit
// value nearest v / 7 (or v / 3) of 255.
TEST(Colour332, FieldsAreTheirShareOfFullIntensity) {
  const uint8_t threeBits[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  const uint8_t twoBits[4] = {0, 85, 170, 255};
  for (uint32_t v = 0; v < 8; ++v) {
    EXPECT_EQ(expandThreeBits(v), threeBits[v]) << v;
    EXPECT_LE(std::abs(int(threeBits[v]) * 7 - int(v) * 255), 3) << "nearest to v / 7 of 255";
  }
  for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(expandTwoBits(v), twoBits[v]) << v;
  const struct {
    uint8_t colour;
    uint32_t xrgb;
  } named[] = {{0x00, 0x000000}, {0xFF, 0xFFFFFF}, {0xFE, 0xFFFFAA}, {0xE0, 0xFF0000},
               {0x1C, 0x00FF00}, {0x03, 0x0000FF}, {0x92, 0x9292AA}, {0x49, 0x494955}};
  for (const auto& n : named) EXPECT_EQ(xrgbOf332(n.colour), n.xrgb) << int(n.colour);
}

// The byte's colour lies among the full-colour values whose top bits the
// byte keeps: for every palette word, the 8-bit picture's colour and the
// full-colour picture's agree in those bits, and a byte widened and
// narrowed again is itself.
TEST(Colour332, EveryColourStaysInTheRangeItCameFrom) {
  for (uint32_t word = 0; word <= 0xFFFF; ++word) {
    const uint32_t full = convertColour32(uint16_t(word));
    const uint32_t shown = xrgbOf332(convertColour(uint16_t(word)));
    ASSERT_EQ(shown >> 21 & 7, full >> 21 & 7) << std::hex << word;
    ASSERT_EQ(shown >> 13 & 7, full >> 13 & 7) << std::hex << word;
    ASSERT_EQ(shown >> 6 & 3, full >> 6 & 3) << std::hex << word;
  }
  for (int c = 0; c < 256; ++c) ASSERT_EQ(rgb332Of(xrgbOf332(uint8_t(c))), c) << c;
}

TEST(Colour332, RowsOfEitherDepthBecomeXrgbRows) {
  constexpr int WIDTH = 5, ROWS = 3, PITCH = 8, OUT_PITCH = 6 * 4;
  std::vector<uint8_t> bytes(PITCH * ROWS);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37);
  std::vector<uint32_t> words(PITCH * ROWS);
  for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(i * 0x10203u);
  for (bool blackLines : {false, true}) {
    for (int depth : {8, 32}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << ", black lines " << blackLines);
      std::vector<uint32_t> out(6 * 2 * ROWS, 0xA5A5A5A5u);
      const uint8_t* source = depth == 8 ? bytes.data() : reinterpret_cast<const uint8_t*>(words.data());
      pictureRowsToXrgb(source, depth == 8 ? PITCH : PITCH * 4, depth, WIDTH, ROWS, out.data(), OUT_PITCH,
                        blackLines);
      for (int y = 0; y < 2 * ROWS; ++y)
        for (int x = 0; x < 6; ++x) {
          uint32_t expected = 0xA5A5A5A5u;  // past the rows or the width: untouched
          const int row = blackLines ? y / 2 : y;
          if (x < WIDTH && row < ROWS && blackLines && y % 2 == 1)
            expected = 0;
          else if (x < WIDTH && row < ROWS && (!blackLines || y % 2 == 0))
            expected = depth == 8 ? xrgbOf332(bytes[row * PITCH + x]) : words[row * PITCH + x];
          ASSERT_EQ(out[size_t(y) * 6 + x], expected) << x << "," << y;
        }
    }
  }
}

}  // namespace
