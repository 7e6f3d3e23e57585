// Decodes an arbitrary graphics image with arbitrary decoder arguments, then
// renders a frame from arbitrary RAM contents, registers and configuration,
// at the colour depth and on the tile-copy path the input chooses (every one
// this CPU has): nothing may read or write outside a buffer, nothing outside
// the drawing window may change, and the path must draw exactly what the
// plain copies draw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint32_t u32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | (at < size ? data[at++] : 0);
    return value;
  }
};

std::vector<uint8_t> blocks[9];
std::vector<uint32_t> colourTable32(COLOUR_TABLE_SIZE);

void fillBoard(const uint8_t* data, size_t size) {
  const uint32_t sizes[9] = {MAINRAM_SIZE,      SCROLL_RAM_SIZE,      SCROLL_RAM_SIZE,
                             SCROLL_RAM_SIZE,   OBJECTRAM_SIZE,       PALETTERAM_SIZE,
                             ROWSCROLLRAM_SIZE, VIDEO_REGISTERS_SIZE, COLOUR_TABLE_SIZE};
  for (int b = 0; b < 9; ++b) {
    blocks[b].assign(sizes[b], 0);
    // The input repeated, each block starting at another place in it.
    for (uint32_t i = 0; size && i < sizes[b];) {
      size_t from = (size_t(b) * 7 + i) % size, length = std::min<size_t>(size - from, sizes[b] - i);
      std::memcpy(&blocks[b][i], data + from, length);
      i += uint32_t(length);
    }
  }
  board = {blocks[0].data(),
           blocks[1].data(),
           blocks[2].data(),
           blocks[3].data(),
           blocks[4].data(),
           blocks[5].data(),
           blocks[6].data(),
           blocks[7].data(),
           blocks[8].data(),
           colourTable32.data(),
           nullptr,
           0,
           0};
}

constexpr uint32_t OUTSIDE = 0xA5A5A5A5u;

bool inDrawingWindow(int i) {
  int row = i / FRAME_BUFFER_WIDTH, column = i % FRAME_BUFFER_WIDTH;
  return row >= 8 && row < 8 + DRAW_WINDOW_HEIGHT && column >= 8 && column < 8 + DRAW_WINDOW_WIDTH;
}

// A frame buffer of exactly one frame, so that the sanitizer sees any step
// past its end; the pixels outside the drawing window carry a mark.
template <typename Pixel>
std::vector<Pixel> renderOnce() {
  std::vector<Pixel> frame(FRAME_BUFFER_SIZE);
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frame[size_t(i)] = inDrawingWindow(i) ? 0 : Pixel(OUTSIDE);
  cpsRender(reinterpret_cast<uint8_t*>(frame.data()));
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i)
    if (!inDrawingWindow(i) && frame[size_t(i)] != Pixel(OUTSIDE)) __builtin_trap();
  return frame;
}

// A path the CPU lacks leaves the plain copies in place.
template <typename Pixel>
void renderOnPath(BlitPath path) {
  setBlitPath(BlitPath::Scalar);
  const std::vector<Pixel> plain = renderOnce<Pixel>();
  if (path != BlitPath::Scalar && setBlitPath(path) && renderOnce<Pixel>() != plain) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint32_t args[20];
  for (uint32_t& a : args) a = in.u32();
  const uint8_t* imageBytes = data + in.at;
  GraphicsImage image{imageBytes, uint32_t(size - in.at), (args[0] & 1) != 0};
  // Counts kept small so that one run stays quick; offsets are left free.
  // A refused decode leaves the previous set; the renderers take either.
  (void)decodeCharacters(image, args[1] % 300, args[2], args[3]);
  (void)decodeTiles16(image, Tiles16Set::Sprites, args[4] % 300, args[5], args[6], args[7], args[0] & 2);
  (void)decodeTiles16(image, Tiles16Set::Scroll2, args[8] % 300, args[9], args[6], args[7], args[0] & 4);
  (void)decodeTiles32(image, args[10] % 100, args[11], args[12], args[13], args[0] & 8);
  if (classifyTiles(args[14] % 400, 0, args[15] % 400, args[16] % 200)) __builtin_trap();

  fillBoard(imageBytes, image.size);
  videoConfig = VideoConfig{in.u32(), in.u32(), in.u32(), in.u32(),
                            in.u32(), in.u32(), in.u32(), {in.u32(), in.u32(), in.u32(), in.u32()},
                            in.u32(), in.u32(), in.u32()};
  uint32_t values[4] = {in.u32(), in.u32(), in.u32(), in.u32()};
  video.scroll1X = int16_t(values[0]), video.scroll1Y = int16_t(values[0] >> 16);
  video.scroll2X = int16_t(values[1]), video.scroll2Y = int16_t(values[1] >> 16);
  video.scroll3X = int16_t(values[2]), video.scroll3Y = int16_t(values[2] >> 16);
  video.rowScrollOffset = uint16_t(values[3]);
  video.rowScrollEnabled = (values[3] >> 16) & 1;
  for (int k = 0; k < 4; ++k) {
    video.priorityMasks[k] = uint16_t(values[k] >> 3);
    video.layerEnables[k] = (values[3] >> (20 + k)) & 1;
  }
  // At depth 8 the colour table is the input's own bytes; the 32-bit table
  // is converted from the palette block, as it always is.
  BlitPath path = BLIT_PATHS[(args[0] >> 4) & 3];
  if (args[0] & 64) {
    setVideoColourDepth(COLOUR_DEPTH_32);
    renderOnPath<uint32_t>(path);
  } else {
    const std::vector<uint8_t> inputTable = blocks[8];
    setVideoColourDepth(COLOUR_DEPTH_8);
    std::copy(inputTable.begin(), inputTable.end(), blocks[8].begin());
    renderOnPath<uint8_t>(path);
  }
  releaseGameGraphics();
  return 0;
}
