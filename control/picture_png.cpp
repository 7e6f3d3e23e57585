/*
 * Turns 8-bit or 32-bit pixel buffers into PNG images in memory, and from there into files. Each
 * encoder first unpacks its pixels into tightly packed RGB bytes, which drops the pitch, and both
 * then share one libpng pass that collects its output in a vector. An empty vector stands for
 * failure all the way up, and the file writers turn it into false.
 */
#include "control/picture_png.h"

#include <png.h>

#include <cstdio>

#include "base/host_files.h"
#include "video/colour.h"

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed instead of null, for which libpng would install its stdio flush and treat the vector
// pointer as a FILE*.
void noFlush(png_structp) {}

// libpng reports errors by long jump; everything it touches is set up before
// the jump point so that the failure path only has to clean up.
std::vector<uint8_t> encodeRows(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return file;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return file;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // The rows point into rgb without copying, so rgb must outlive the write.
  for (int y = 0; y < height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(rgb.data() + size_t(y) * width * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Drops the bytes written before the error, so that a partial PNG never passes for a whole
    // one.
    file.clear();
    return file;
  }
  png_set_write_fn(png, &file, appendBytes, noFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

// An empty image returns false before replaceFile is called, leaving an existing file untouched.
bool writeBytes(const char* path, const std::vector<uint8_t>& bytes) {
  return !bytes.empty() && replaceFile(path, bytes.data(), bytes.size(), 0644).ok();
}

}  // namespace

std::vector<uint8_t> encodeRgb332Png(const uint8_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return {};
  // The size_t cast comes first so that the product is not computed in int.
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = xrgbOf332(pixels[y * pitch + x]);
      // With width 4, the pixel at x 1, y 2 starts at byte (2 * 4 + 1) * 3 = 27.
      uint8_t* out = &rgb[(size_t(y) * width + x) * 3];
      out[0] = uint8_t(colour >> 16), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour);
    }
  return encodeRows(rgb, width, height);
}

std::vector<uint8_t> encodeXrgbPng(const uint32_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = pixels[y * pitch + x];
      uint8_t* out = &rgb[(size_t(y) * width + x) * 3];
      // The top byte is dropped: 0x00FF8040 gives FF, 80, 40.
      out[0] = uint8_t(pixel >> 16), out[1] = uint8_t(pixel >> 8), out[2] = uint8_t(pixel);
    }
  return encodeRows(rgb, width, height);
}

bool writeRgb332Png(const char* path, const uint8_t* pixels, int width, int height, int pitch) {
  return writeBytes(path, encodeRgb332Png(pixels, width, height, pitch));
}

bool writeXrgbPng(const char* path, const uint32_t* pixels, int width, int height, int pitch) {
  return writeBytes(path, encodeXrgbPng(pixels, width, height, pitch));
}
