// Draws the start-up picture (the program's name on a grey rounded banner,
// a subtitle naming the emulated boards, on a light background) and writes it
// as a C++ source: 360 x 176 bytes, each the complement of its R3:G3:B2
// colour. With --icon it draws the program's icon from the same banner and
// lettering instead: a square RGBA PNG of the size asked for.
//   startup_logo <bold font .ttf> <regular font .ttf> <output .cpp>
//   startup_logo --icon SIZE <bold font .ttf> <output .png>
#define STB_TRUETYPE_IMPLEMENTATION
#include <png.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "video/colour.h"

namespace {

constexpr int WIDTH = 360;
constexpr int HEIGHT = 176;

struct Rgb {
  double r, g, b;
};

// Colour and coverage (alpha, 0-1) per pixel; the start-up picture starts
// opaque white, the icon transparent.
struct Canvas {
  int width, height;
  std::vector<Rgb> colour;
  std::vector<double> alpha;
  Canvas(int w, int h, double opacity)
      : width(w), height(h), colour(size_t(w) * h, Rgb{255, 255, 255}), alpha(size_t(w) * h, opacity) {}
};

Canvas canvas(WIDTH, HEIGHT, 1.0);

// The colour the program shows for the byte.
void paletteColour(int value, Rgb* out) {
  const uint32_t xrgb = xrgbOf332(uint8_t(value));
  *out = {double(xrgb >> 16), double(xrgb >> 8 & 0xFF), double(xrgb & 0xFF)};
}

uint8_t nearestColour(const Rgb& c) {
  int best = 0;
  double bestDistance = 1e18;
  for (int v = 0; v < 256; ++v) {
    Rgb p;
    paletteColour(v, &p);
    double d =
        (p.r - c.r) * (p.r - c.r) * 0.3 + (p.g - c.g) * (p.g - c.g) * 0.59 + (p.b - c.b) * (p.b - c.b) * 0.11;
    if (d < bestDistance) {
      bestDistance = d;
      best = v;
    }
  }
  return uint8_t(best);
}

// The colour laid over the pixel with the coverage (Porter-Duff "over"); on
// an opaque pixel this is the plain mix of the two.
void blend(int x, int y, const Rgb& colour, double coverage) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || coverage <= 0) return;
  size_t at = size_t(y) * canvas.width + x;
  Rgb& p = canvas.colour[at];
  double& a = canvas.alpha[at];
  coverage = coverage > 1 ? 1 : coverage;
  if (a >= 1) {
    p = {p.r + (colour.r - p.r) * coverage, p.g + (colour.g - p.g) * coverage,
         p.b + (colour.b - p.b) * coverage};
    return;
  }
  double covered = coverage + a * (1 - coverage);
  double above = coverage / covered, below = a * (1 - coverage) / covered;
  p = {colour.r * above + p.r * below, colour.g * above + p.g * below, colour.b * above + p.b * below};
  a = covered;
}

// A rounded rectangle with a softened edge.
void roundedRect(int left, int top, int right, int bottom, double radius, const Rgb& colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      double cx = std::fmin(std::fmax(x + 0.5, left + radius), right - radius);
      double cy = std::fmin(std::fmax(y + 0.5, top + radius), bottom - radius);
      double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      blend(x, y, colour, radius - distance + 0.5);
    }
}

std::vector<unsigned char> readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width of the text in pixels at that height (0 for an unusable font).
double textWidth(const std::vector<unsigned char>& font, const char* s, double pixelHeight) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) return 0;
  float scale = stbtt_ScaleForPixelHeight(&info, float(pixelHeight));
  double width = 0;
  for (const char* c = s; *c; ++c) {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
    width += advance * scale;
    if (c[1]) width += stbtt_GetCodepointKernAdvance(&info, c[0], c[1]) * scale;
  }
  return width;
}

// Draws text centred on centreX with its baseline at baseline.
bool text(const std::vector<unsigned char>& font, const char* s, double pixelHeight, double centreX,
          double baseline, const Rgb& colour) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) return false;
  float scale = stbtt_ScaleForPixelHeight(&info, float(pixelHeight));
  double penX = centreX - textWidth(font, s, pixelHeight) / 2;
  for (const char* c = s; *c; ++c) {
    int w, h, xoff, yoff;
    unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(
        &info, scale, scale, float(penX - std::floor(penX)), 0, *c, &w, &h, &xoff, &yoff);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        blend(int(std::floor(penX)) + xoff + x, int(std::lround(baseline)) + yoff + y, colour,
              bitmap[y * w + x] / 255.0);
    stbtt_FreeBitmap(bitmap, nullptr);
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
    penX += advance * scale;
    if (c[1]) penX += stbtt_GetCodepointKernAdvance(&info, c[0], c[1]) * scale;
  }
  return true;
}

const Rgb GREY{128, 128, 128}, DARK_GREY{64, 64, 64}, WHITE{255, 255, 255}, SHADOW{0, 0, 0};

// The icon: the banner as a rounded square filling the picture, with the
// name's lettering on it ("B32", or "B" where three letters would not be
// legible), with the banner's shadow from 32 pixels up.
bool drawIcon(const std::vector<unsigned char>& bold, int size) {
  canvas = Canvas(size, size, 0.0);
  double margin = size / 16.0;
  roundedRect(int(std::lround(margin)), int(std::lround(margin)), size - int(std::lround(margin)),
              size - int(std::lround(margin)), size * 0.18, GREY);
  const char* lettering = size < 32 ? "B" : "B32";
  double height = size * 0.62;
  double room = size - 4 * margin;
  double width = textWidth(bold, lettering, height);
  if (width <= 0) return false;
  if (width > room) height *= room / width;
  double baseline = size / 2.0 + height * 0.36;
  // Below 32 pixels a shadow only blurs the letter.
  double shadow = size / 64.0;
  return (shadow < 0.5 || text(bold, lettering, height, size / 2.0 + shadow, baseline + shadow, SHADOW)) &&
         text(bold, lettering, height, size / 2.0, baseline, WHITE);
}

bool writeIconPng(const char* path) {
  std::vector<uint8_t> rgba(size_t(canvas.width) * canvas.height * 4);
  for (size_t i = 0; i < canvas.alpha.size(); ++i) {
    const Rgb& c = canvas.colour[i];
    const double channels[4] = {c.r, c.g, c.b, canvas.alpha[i] * 255};
    for (int k = 0; k < 4; ++k)
      rgba[i * 4 + k] = uint8_t(std::lround(std::fmin(std::fmax(channels[k], 0), 255)));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(canvas.width);
  image.height = uint32_t(canvas.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t length = 0;
  std::vector<uint8_t> png;
  if (png_image_write_get_memory_size(image, length, 0, rgba.data(), 0, nullptr)) png.resize(length);
  if (png.empty() || !png_image_write_to_memory(&image, png.data(), &length, 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "startup_logo: cannot encode the icon: %s\n", image.message);
    return false;
  }
  WriteResult written = replaceFile(path, png.data(), length);
  if (!written.ok())
    std::fprintf(stderr, "startup_logo: cannot write %s: %s\n", path, writeProblemText(written).c_str());
  return written.ok();
}

int iconMain(int argc, char** argv) {
  int size = argc == 5 ? std::atoi(argv[2]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: startup_logo --icon SIZE (16-1024) <bold.ttf> <out.png>\n");
    return 2;
  }
  std::vector<unsigned char> bold = readAll(argv[3]);
  if (bold.empty() || !drawIcon(bold, size)) {
    std::fprintf(stderr, "startup_logo: cannot draw with the font %s\n", argv[3]);
    return 1;
  }
  return writeIconPng(argv[4]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--icon") == 0) return iconMain(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: startup_logo <bold.ttf> <regular.ttf> <out.cpp>\n");
    return 2;
  }
  std::vector<unsigned char> bold = readAll(argv[1]), regular = readAll(argv[2]);
  if (bold.empty() || regular.empty()) {
    std::fprintf(stderr, "startup_logo: cannot read the fonts %s, %s\n", argv[1], argv[2]);
    return 1;
  }
  roundedRect(14, 18, 346, 122, 26, GREY);
  if (!text(bold, "Bravik32", 78, 182, 99, SHADOW) || !text(bold, "Bravik32", 78, 180, 97, WHITE) ||
      !text(regular, "Capcom CPS-1 / CPS-2 arcade emulator", 19, 180, 152, DARK_GREY)) {
    std::fprintf(stderr, "startup_logo: unusable font\n");
    return 1;
  }

  std::string out =
      "// Generated by tools/startup_logo; do not edit.\n#include \"control/startup_image.h\"\n\n"
      "const uint8_t startupImage[STARTUP_IMAGE_WIDTH * STARTUP_IMAGE_HEIGHT] = {\n";
  for (int i = 0; i < WIDTH * HEIGHT; ++i) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "0x%02x,%s", unsigned(uint8_t(~nearestColour(canvas.colour[i]))),
                  i % 24 == 23 ? "\n" : "");
    out += entry;
  }
  out += "};\n";
  WriteResult written = replaceFile(argv[3], out.data(), out.size());
  if (written.ok()) return 0;
  std::fprintf(stderr, "startup_logo: cannot write %s: %s\n", argv[3], writeProblemText(written).c_str());
  return 1;
}
