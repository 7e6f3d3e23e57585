// Graphics ROM decoding: the board's bit-plane groups become one pen byte per
// pixel, tile after tile, for the four tile sets of a game.
#include <cstdio>
#include <string>

#include "base/tracked_alloc.h"
#include "video/video.h"

GameGraphics gameGraphics{};

namespace {

constexpr uint32_t MAX_TILE_COUNT = 65535;
constexpr uint32_t PLANAR_TILES = 8192;
constexpr uint32_t PLANAR_BASE = 0x200000;

// True when every byte index up to lastIndex lies inside the image.
bool insideImage(const GraphicsImage& image, uint64_t lastIndex) {
  return image.bytes && lastIndex < image.size;
}

// Pen of pixel k (0 = leftmost) from the four plane bytes.
inline uint8_t composePen(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, int k, bool alternate) {
  int bit = 7 - k;
  uint32_t p0 = (b0 >> bit) & 1, p1 = (b1 >> bit) & 1, p2 = (b2 >> bit) & 1, p3 = (b3 >> bit) & 1;
  return alternate ? uint8_t(p2 << 3 | p3 << 2 | p0 << 1 | p1) : uint8_t(p3 << 3 | p2 << 2 | p1 << 1 | p0);
}

void writeGroup(uint8_t* out, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, bool alternate) {
  for (int k = 0; k < 8; ++k) out[k] = composePen(b0, b1, b2, b3, k, alternate);
}

// Eight pixels of the plane group at byte position g with plane offset P.
void decodeGroup(const GraphicsImage& image, uint32_t g, uint32_t planeOffset, uint8_t* out) {
  const uint8_t* b = image.bytes;
  writeGroup(out, b[g], b[g + 1], b[g + planeOffset], b[g + planeOffset + 1], image.alternatePixelFormat);
}

// The output of a decoder, or null when memory is out; the failure then
// carries the line standard output gets (after the sprite line, for a
// sprite decoder that prints one).
uint8_t* allocateSet(uint64_t size, const char* label, const char* before, Failure& failed) {
  auto* pixels = static_cast<uint8_t*>(trackedAlloc(uint32_t(size), label));
  if (!pixels)
    failed = failure(FailureCause::NoMemory, "Not enough memory", "Erreur",
                     std::string(before ? before : "") + "Not enough memory!\n");
  return pixels;
}

// What a decoder says when its arguments would read past the image.
Failure refused() {
  return failure(FailureCause::DriverRefused, "The graphics decoders refused this driver's decode lines.",
                 "Erreur");
}

// A new set replaces whatever the previous decode left.
void installSet(TileSet& set, uint8_t* pixels, uint32_t count) {
  trackedFree(set.pixels);
  set.pixels = pixels;
  set.count = count;
}

}  // namespace

Failure decodeCharacters(const GraphicsImage& image, uint32_t count, uint32_t offset, uint32_t planeOffset) {
  if (count > MAX_TILE_COUNT) return refused();
  if (count && !insideImage(image, uint64_t(offset) + 16ull * count + planeOffset - 1)) return refused();
  Failure failed;
  uint8_t* pixels = allocateSet(uint64_t(count) * 64, "Decoded scroll 1", nullptr, failed);
  if (!pixels) return failed;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t start = offset + 16 * i;
    for (uint32_t r = 0; r < 8; ++r) decodeGroup(image, start + 2 * r, planeOffset, pixels + 64 * i + 8 * r);
  }
  installSet(gameGraphics.scroll1, pixels, count);
  return {};
}

Failure decodeTiles16(const GraphicsImage& image, Tiles16Set set, uint32_t count, uint32_t offset,
                      uint32_t planeOffset, uint32_t halfOffset, bool halfAreaFirst) {
  if (count > MAX_TILE_COUNT) return refused();
  uint64_t last = uint64_t(offset) + 32ull * count + uint64_t(halfOffset) + planeOffset - 1;
  if (count && !insideImage(image, last)) return refused();
  bool sprites = set == Tiles16Set::Sprites;
  char spriteLine[96];
  std::snprintf(spriteLine, sizeof spriteLine, "\n%u sprites (16*16) for a total of %u bytes\n", count,
                count * 256);
  Failure failed;
  uint8_t* pixels = allocateSet(uint64_t(count) * 256, sprites ? "Decoded sprites" : "Decoded scroll 2",
                                sprites && !halfAreaFirst ? spriteLine : nullptr, failed);
  if (!pixels) return failed;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t start = offset + 32 * i;
    for (uint32_t r = 0; r < 16; ++r) {
      uint8_t* row = pixels + 256 * i + 16 * r;
      decodeGroup(image, start + halfOffset + 2 * r, planeOffset, row + (halfAreaFirst ? 0 : 8));
      decodeGroup(image, start + 2 * r, planeOffset, row + (halfAreaFirst ? 8 : 0));
    }
  }
  installSet(sprites ? gameGraphics.sprites : gameGraphics.scroll2, pixels, count);
  return {};
}

Failure decodeTiles16Planar(const GraphicsImage& image, uint32_t count, uint32_t, uint32_t plane0,
                            uint32_t plane1, uint32_t plane2, uint32_t plane3, uint32_t leftOffset) {
  if (count > MAX_TILE_COUNT) return refused();
  const uint32_t planes[4] = {plane0, plane1, plane2, plane3};
  uint64_t highestPlane = 0;
  for (uint32_t p : planes) highestPlane = p > highestPlane ? p : highestPlane;
  uint64_t lastQ = PLANAR_BASE + 16ull * PLANAR_TILES - 1;
  if (!insideImage(image, lastQ + highestPlane + leftOffset)) return refused();
  Failure failed;
  uint8_t* pixels = allocateSet(uint64_t(PLANAR_TILES) * 256, "Decoded scroll 2", nullptr, failed);
  if (!pixels) return failed;
  const uint8_t* b = image.bytes;
  for (uint32_t i = 0; i < PLANAR_TILES; ++i) {
    for (uint32_t r = 0; r < 16; ++r) {
      uint32_t q = PLANAR_BASE + 16 * i + r;
      uint8_t* row = pixels + 256 * i + 16 * r;
      uint32_t left = q + leftOffset;
      writeGroup(row, b[left + plane0], b[left + plane1], b[left + plane2], b[left + plane3],
                 image.alternatePixelFormat);
      writeGroup(row + 8, b[q + plane0], b[q + plane1], b[q + plane2], b[q + plane3],
                 image.alternatePixelFormat);
    }
  }
  installSet(gameGraphics.scroll2, pixels, PLANAR_TILES);
  return {};
}

Failure decodeTiles32(const GraphicsImage& image, uint32_t count, uint32_t offset, uint32_t planeOffset,
                      uint32_t halfOffset, bool halfAreaFirst) {
  if (count > MAX_TILE_COUNT) return refused();
  uint64_t last = uint64_t(offset) + 128ull * count + uint64_t(halfOffset) + planeOffset - 1;
  if (count && !insideImage(image, last)) return refused();
  Failure failed;
  uint8_t* pixels = allocateSet(uint64_t(count) * 1024,
                                halfAreaFirst ? "Decoded scroll 3" : "Decoded Scroll 3", nullptr, failed);
  if (!pixels) return failed;
  // Left to right, the four groups of a row come from the half area or the
  // base area, two bytes apart for the second pair.
  uint32_t firstArea = halfAreaFirst ? halfOffset : 0;
  uint32_t secondArea = halfAreaFirst ? 0 : halfOffset;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t start = offset + 128 * i;
    for (uint32_t r = 0; r < 32; ++r) {
      uint8_t* row = pixels + 1024 * i + 32 * r;
      uint32_t g = start + 4 * r;
      decodeGroup(image, g + firstArea, planeOffset, row);
      decodeGroup(image, g + secondArea, planeOffset, row + 8);
      decodeGroup(image, g + firstArea + 2, planeOffset, row + 16);
      decodeGroup(image, g + secondArea + 2, planeOffset, row + 24);
    }
  }
  installSet(gameGraphics.scroll3, pixels, count);
  return {};
}

void releaseGameGraphics() {
  for (TileSet* set :
       {&gameGraphics.scroll1, &gameGraphics.sprites, &gameGraphics.scroll2, &gameGraphics.scroll3})
    installSet(*set, nullptr, 0);
  for (uint8_t** classes :
       {&gameGraphics.scroll1Classes, &gameGraphics.scroll2Classes, &gameGraphics.scroll3Classes}) {
    trackedFree(*classes);
    *classes = nullptr;
  }
  gameGraphics.scroll1ClassCount = gameGraphics.scroll2ClassCount = gameGraphics.scroll3ClassCount = 0;
}
