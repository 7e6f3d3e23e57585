// bravik-headless --dump-layers: the last frame's layers, object list and
// colour table as files, each replaced whole (base/host_files.h).
#include <cstdio>

#include "base/host_files.h"
#include "control/chip_view.h"
#include "control/picture_png.h"

namespace {

constexpr uint32_t OUTLINE = 0xFFFFFF;
constexpr int32_t SWATCH = 8, PALETTE_COLOURS = 16, PALETTES_A_COLUMN = 32;

// A one-pixel frame just inside each rectangle.
void outline(InspectPicture& picture, const InspectRect& r) {
  // Clips pixel by pixel, so a rectangle reaching past the picture loses only the parts outside,
  // and the index below stays within pixels.
  auto put = [&](int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
      picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] = OUTLINE;
  };
  // The far edge sits at start plus size minus 1 to stay inside the rectangle: y = 0 with height
  // 224 marks rows 0 and 223.
  for (int32_t x = r.x; x < r.x + r.width; ++x) put(x, r.y), put(x, r.y + r.height - 1);
  for (int32_t y = r.y; y < r.y + r.height; ++y) put(r.x, y), put(r.x + r.width - 1, y);
}

// Swatches of SWATCH pixels: a palette a row of 16, 32 palettes (one page)
// a column, the columns side by side.
InspectPicture paletteSwatches(const InspectColourTable& table) {
  const int32_t perColumn = PALETTE_COLOURS * PALETTES_A_COLUMN;
  // Rounds up so that a partly filled page still gets its column: 3072 colours make 6 columns,
  // 4096 make 8, and an empty table gives a picture of width 0.
  const int32_t columns = (int32_t(table.colours.size()) + perColumn - 1) / perColumn;
  InspectPicture picture;
  picture.width = columns * PALETTE_COLOURS * SWATCH;
  picture.height = PALETTES_A_COLUMN * SWATCH;
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
  for (size_t n = 0; n < table.colours.size(); ++n) {
    // The place follows from the position in the list, not from the colour's index field. For n =
    // 1000: column 1, palette 62 % 32 = 30, pen 8, so left = (16 + 8) * 8 = 192 and top = 240.
    int32_t column = int32_t(n) / perColumn, palette = int32_t(n) / PALETTE_COLOURS % PALETTES_A_COLUMN;
    int32_t pen = int32_t(n) % PALETTE_COLOURS;
    int32_t left = (column * PALETTE_COLOURS + pen) * SWATCH, top = palette * SWATCH;
    for (int32_t y = 0; y < SWATCH; ++y)
      for (int32_t x = 0; x < SWATCH; ++x)
        picture.pixels[size_t(top + y) * size_t(picture.width) + size_t(left + x)] = table.colours[n].rgb;
  }
  return picture;
}

Failure notWritten(const std::string& path, const std::string& why) {
  return failure(FailureCause::FileError, "The layer dump '" + path + "' was not written: " + why + ".",
                 "Dump layers");
}

Failure writeBytes(const std::string& path, const void* bytes, size_t count,
                   std::vector<std::string>* written) {
  WriteResult result = replaceFile(path.c_str(), bytes, count, 0644);
  if (!result.ok()) return notWritten(path, writeProblemText(result));
  // Recorded only after the replacement succeeded, so when a later file fails the list still names
  // just the files written; null means the caller wants no list.
  if (written) written->push_back(path);
  return {};
}

Failure writePicture(const std::string& path, const InspectPicture& picture,
                     std::vector<std::string>* written) {
  std::vector<uint8_t> png =
      encodeXrgbPng(picture.pixels.data(), picture.width, picture.height, picture.width);
  // Returns before replaceFile is called, so a failed encoding leaves a file already at this path
  // as it was.
  if (png.empty()) return notWritten(path, "the picture could not be encoded");
  return writeBytes(path, png.data(), png.size(), written);
}

}  // namespace

std::string inspectObjectLine(const InspectObject& o) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%u x=%u y=%u code=0x%04x attribute=0x%04x palette=%u flip=%c%c size=%ux%u address=0x%06x "
                "rect=%d,%d,%dx%d",
                o.entry, o.x, o.y, o.code, o.attribute, o.palette, o.flipX ? 'x' : '-', o.flipY ? 'y' : '-',
                o.width, o.height, o.address, o.left, o.top, o.pixelWidth, o.pixelHeight);
  return line;
}

Failure inspectDumpLayers(const std::string& folder, std::vector<std::string>* written) {
  // Fetched before anything is written, because its valid flag also serves as the test for a game;
  // the same list later fills objects.txt.
  InspectObjectList list = inspectObjectList();
  if (!list.valid)
    return failure(FailureCause::NotAvailable, "There are no layers to dump without a game.", "Dump layers");
  // An empty folder leaves the prefix empty, giving paths relative to the current directory; "out"
  // and "out/" both become "out/".
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (InspectLayer layer : {INSPECT_SCROLL1, INSPECT_SCROLL2, INSPECT_SCROLL3}) {
    InspectLayerMap map = inspectLayerMap(layer);
    for (const InspectRect& r : map.visible) outline(map.map, r);
    // The layer's value (0-2) doubles as the index into INSPECT_DUMP_FILES, so the enum and that
    // array must keep the same order. The first failure ends the dump, and files written before it
    // stay.
    if (Failure f = writePicture(prefix + INSPECT_DUMP_FILES[layer], map.map, written)) return f;
  }
  if (Failure f = writePicture(prefix + INSPECT_DUMP_FILES[3], inspectObjectsPicture(), written)) return f;
  std::string text;
  for (const InspectObject& o : list.objects) text += inspectObjectLine(o) + "\n";
  if (Failure f = writeBytes(prefix + INSPECT_DUMP_FILES[4], text.data(), text.size(), written)) return f;
  return writePicture(prefix + INSPECT_DUMP_FILES[5], paletteSwatches(inspectColourTable()), written);
}
