// Every scene is drawn by cpsRender and by the reference renderer and the two
// frame buffers must agree pixel for pixel (outside the drawing window too),
// at both colour depths and on every tile-copy path this CPU has. Each
// scene's picture goes to golden_output/<depth>_<path>/ in the test's folder;
// a mismatch also writes the reference picture and a difference map. The
// window hashes of tests/golden/render/scenes.txt (depth 8) and scenes32.txt
// (depth 32) pin the pictures down; BRAVIK_UPDATE_GOLDEN=1 makes one test
// rewrite both files on purpose (each once, so parallel runs lose nothing).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "control/picture_png.h"
#include "reference_render.h"
#include "scene.h"

// Test names and messages show a path by its name.
void PrintTo(BlitPath path, std::ostream* out) { *out << blitPathName(path); }

namespace {

using Build = std::function<void(SceneFixture&)>;

struct Scene {
  // Serves as the picture's file name, as part of the googletest case name and as the key in the
  // baseline files. It must therefore be unique, use letters, digits and underscores, and hold no
  // space, since readBaseline splits on white space.
  const char* name;
  Build build;
};

// Bits OR-ed into the layer control word next to the order; a scene that leaves one out asks for
// that layer to stay disabled even if the order names it.
constexpr uint16_t SCROLL2_ON = 0x0004, SCROLL3_ON = 0x0008;

// The same seed gives the same scene with any standard library, because the sequence of mt19937 is
// fixed by the standard and pick takes a plain remainder, where a library distribution could
// differ. Adding, removing or moving one draw shifts all the draws after it and so changes the
// pinned hashes.
void randomScene(SceneFixture& s, uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      // One draw per statement: argument order is unspecified, and the
      // pinned hashes must not depend on the compiler.
      uint16_t attribute = uint16_t(random());
      s.putScroll1(x, y, uint16_t(0x1C + pick(150)), attribute);
      attribute = uint16_t(random());
      s.putScroll2(x, y, uint16_t(0xFC + pick(250)), attribute);
      attribute = uint16_t(random());
      s.putScroll3(x, y, uint16_t(0x3C + pick(100)), attribute);
    }
  // Three entries in four, on average, are small shifts from -32 to 31, the rest any 16-bit value.
  // The subtraction is unsigned and wraps, and the cast brings the sign back: a pick of 0 gives
  // 0xFFFFFFE0, which becomes -32.
  for (uint32_t e = 0; e < 1024; ++e) s.putRowScroll(e, int16_t(pick(4) ? pick(64) - 32 : random()));
  for (int k = 0; k < 256; ++k) {
    uint16_t palette = uint16_t(pick(256));
    uint16_t width = uint16_t(pick(4));
    uint16_t height = uint16_t(pick(4));
    // Palette byte in bits 0 to 7, width from bit 8, height from bit 12: palette 5, width 2 and
    // height 1 give 0x1205. Width and height stay below 4, so no object here can become the end
    // marker 0xFF00 by chance.
    uint16_t attribute = uint16_t(palette | width << 8 | height << 12);
    uint16_t code = uint16_t(random());
    uint16_t objectY = uint16_t(pick(300));
    uint16_t objectX = uint16_t(pick(520));
    s.putObject(k, objectX, objectY, code, attribute);
  }
  // Seeds 3 and 6 replace one of the objects 100 to 199 with an end marker; the other seeds in the
  // table keep a list without one.
  if (seed % 3 == 0) s.putObject(int(100 + pick(100)), 0, 0, 0, 0xFF00);
  // The comma operator runs its left side first, so X is drawn before Y on each of these lines.
  video.scroll1X = int16_t(random()), video.scroll1Y = int16_t(random());
  video.scroll2X = int16_t(random()), video.scroll2Y = int16_t(random());
  video.scroll3X = int16_t(random()), video.scroll3Y = int16_t(random());
  video.rowScrollOffset = uint16_t(random());
  video.rowScrollEnabled = int32_t(seed & 1);
  for (uint16_t& mask : video.priorityMasks) mask = uint16_t(random());
  // A braced list is evaluated from left to right, which fixes the order of the four draws; as
  // direct arguments of layerOrder they could run in any order.
  int fields[4] = {int(pick(4)), int(pick(4)), int(pick(4)), int(pick(4))};
  s.setLayerControl(
      uint16_t(layerOrder(fields[0], fields[1], fields[2], fields[3]) | SCROLL2_ON | SCROLL3_ON));
}

// A few objects that show the limits of placement.
void limitObjects(SceneFixture& s) {
  // Each row is x, y, code, attribute. Neighbouring rows stand on both sides of a limit, such as x
  // at 47, 48 and 49, x at 447 and 448, or y at 239 and 240; 0xFFF0 and 0xFFF8 are -16 and -8 when
  // read as signed words.
  const uint16_t objects[][4] = {
      {0, 0, 2, 0x0003},     {47, 100, 3, 0x0004},     {48, 120, 4, 0x0005},     {49, 140, 5, 0x0006},
      {200, 239, 6, 0x0027}, {230, 240, 7, 0x0008},    {260, 0xFFF0, 9, 0x0009}, {447, 60, 10, 0x004A},
      {448, 80, 11, 0x000B}, {440, 232, 12, 0x006C},   {0, 0, 0x20, 0x1101},     {100, 0, 13, 0x000D},
      {0, 50, 14, 0x000E},   {0xFFF8, 30, 15, 0x010F},
  };
  // The fourteen rows take slots 0 to 13. The scene priority_pass_group_masks puts its own object
  // in slot 14, so a fifteenth row here would be overwritten there.
  int k = 0;
  for (const auto& o : objects) s.putObject(k++, o[0], o[1], o[2], o[3]);
}

// The table is a local static, built at the first call, so it is ready when the test parameters
// are made from its size. Tests hold an index into it, and the reference stays valid for the whole
// run.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> table = {
      {"scroll1_flips",
       [](SceneFixture& s) {
         fillScroll1(s);
         s.setLayerControl(layerOrder(1, 1, 1, 1));
       }},
      {"scroll1_coarse_scroll",
       [](SceneFixture& s) {
         fillScroll1(s, 13);
         // Neither value is a multiple of the 8-pixel character size: -13 is -16 + 3, and 0x01F7
         // is 62 * 8 + 7.
         video.scroll1X = -13, video.scroll1Y = 0x01F7;
         s.setLayerControl(layerOrder(1, 0, 0, 0));
       }},
      {"scroll1_over_opaque_scroll3",
       [](SceneFixture& s) {
         fillScroll1(s);
         fillScroll3(s);
         // Eight pixels further on the position is 0x8000, which no longer fits a signed 16-bit
         // value.
         video.scroll1X = 0x7FF8;
         // Layers go by number, 0 for the objects and 1 to 3 for the scrolls, and are listed from
         // back to front: scroll 3 lies under scroll 1 here.
         s.setLayerControl(layerOrder(3, 1, 0, 0) | SCROLL3_ON);
       }},
      {"scroll2_flips",
       [](SceneFixture& s) {
         fillScroll2(s);
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"scroll2_fine_scroll_negative",
       [](SceneFixture& s) {
         fillScroll2(s);
         // Negative positions must round down to a tile: -1 is pixel 15 of tile -1, while a
         // division that rounds toward zero would give tile 0.
         video.scroll2X = -1, video.scroll2Y = -7;
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"scroll2_fine_scroll_wrapping",
       [](SceneFixture& s) {
         fillScroll2(s);
         // 0x1235 starts 5 pixels into a 16-pixel tile, and 0x7FF9 passes the signed 16-bit range
         // after 7 lines.
         video.scroll2X = 0x1235, video.scroll2Y = 0x7FF9;
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"scroll2_index_wrap",
       [](SceneFixture& s) {
         fillScroll2(s);
         // 37 is no power of two, so a remainder and a bit mask give different tiles: 40 % 37 is
         // 3, but 40 & 36 is 32.
         videoConfig.scroll2TileCount = 37;
         video.scroll2X = 5, video.scroll2Y = 3;
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"scroll2_row_scroll_single_lines",
       [](SceneFixture& s) {
         fillScroll2(s);
         video.rowScrollEnabled = 1;
         video.rowScrollOffset = 1020;  // the table wraps after line 3
         s.putRowScroll(1020 + 10, 16);
         s.putRowScroll((1020 + 50) & 1023, -3);
         s.putRowScroll((1020 + 51) & 1023, 0x7FFF);
         s.putRowScroll((1020 + 239) & 1023, -0x8000);
         video.scroll2X = 0x7FF0, video.scroll2Y = -20;
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"scroll2_row_scroll_every_line",
       [](SceneFixture& s) {
         fillScroll2(s);
         video.rowScrollEnabled = 1;
         // Shifts range from -45 to 45 and change at each step: entries 0 to 3 hold -45, -8, 29
         // and -25. No two neighbouring lines can be drawn as one strip.
         for (uint32_t e = 0; e < 1024; ++e) s.putRowScroll(e, int16_t((e * 37) % 91 - 45));
         video.scroll2X = 3, video.scroll2Y = 9;
         s.setLayerControl(layerOrder(3, 2, 0, 0) | SCROLL2_ON | SCROLL3_ON);
       }},
      {"scroll3_opaque_first",
       [](SceneFixture& s) {
         fillScroll3(s);
         video.scroll3X = 8, video.scroll3Y = 26;  // a tile at (-8, 230) and tiles on every edge
         s.setLayerControl(layerOrder(3, 0, 0, 0) | SCROLL3_ON);
       }},
      {"scroll3_transparent_second",
       [](SceneFixture& s) {
         fillScroll3(s);
         fillScroll1(s);
         video.scroll3X = -40, video.scroll3Y = -33;
         // Scroll 3 now comes after scroll 1, so its transparent pixels matter; in
         // scroll3_opaque_first nothing was drawn beneath it.
         s.setLayerControl(layerOrder(1, 3, 0, 0) | SCROLL3_ON);
       }},
      {"sprite_limits",
       [](SceneFixture& s) {
         limitObjects(s);
         s.setLayerControl(layerOrder(0, 1, 1, 1));
       }},
      {"sprite_blocks_and_mirrors",
       [](SceneFixture& s) {
         // Attribute bits 0x20 and 0x40 are tried alone and then together as 0x60. The size digits
         // count from zero: 0x1260 is a block 3 tiles wide and 2 high.
         s.putObject(0, 100, 40, 0x100, 0x1120);
         s.putObject(1, 160, 40, 0x100, 0x1140);
         s.putObject(2, 220, 40, 0x100, 0x1260);
         s.putObject(3, 300, 100, 0x37, 0x3307);
         s.putObject(4, 40, 150, 0xFFF0, 0x2F61);
         s.putObject(5, 400, 200, 0x05, 0xFF01);  // not a marker: a 16 x 16-tile block
         s.setLayerControl(layerOrder(0, 0, 0, 0));
       }},
      {"sprite_order_and_end_marker",
       [](SceneFixture& s) {
         // Steps of 6 pixels across and 5 down make the 16-pixel objects overlap, so the order in
         // which they are drawn shows in the picture.
         for (int k = 0; k < 6; ++k)
           s.putObject(k, uint16_t(120 + 6 * k), uint16_t(60 + 5 * k), uint16_t(2 + k), uint16_t(k));
         // Replaces object 3 from the loop with the end marker. Objects 4, 5 and 7 stay in the
         // table behind it, where a renderer that missed the marker would draw them.
         s.putObject(3, 140, 70, 9, 0xFF00);
         s.putObject(7, 300, 70, 9, 0x0001);
         s.setLayerControl(layerOrder(0, 0, 0, 0));
       }},
      {"sprite_list_without_marker",
       [](SceneFixture& s) {
         // Fills the 256 slots with attributes below 128, so none equals 0xFF00 and the renderer
         // has to stop at the end of the table by itself.
         for (int k = 0; k < 256; ++k)
           s.putObject(k, uint16_t(64 + (k * 29) % 380), uint16_t((k * 17) % 250), uint16_t(k * 3),
                       uint16_t(k % 128));
         s.setLayerControl(layerOrder(0, 0, 0, 0));
       }},
      {"priority_pass_group_masks",
       [](SceneFixture& s) {
         fillScroll2(s, 1);
         limitObjects(s);
         s.putObject(14, 100, 60, 0x21, 0x3301);
         video.priorityMasks[1] = 0x8001, video.priorityMasks[2] = 0x00F0, video.priorityMasks[3] = 0xFFFF;
         video.scroll2X = -6, video.scroll2Y = 11;
         s.setLayerControl(layerOrder(2, 0, 0, 0) | SCROLL2_ON);
       }},
      {"priority_pass_ignores_row_scroll",
       [](SceneFixture& s) {
         fillScroll2(s, 1);
         video.rowScrollEnabled = 1;
         // Shifts of 0 to 39 displace most lines, so a second pass over scroll 2 gives a different
         // picture depending on whether it applies them.
         for (uint32_t e = 0; e < 1024; ++e) s.putRowScroll(e, int16_t(e % 40));
         video.priorityMasks[1] = 0x0F0F, video.priorityMasks[2] = 0x3333, video.priorityMasks[3] = 0x8000;
         s.setLayerControl(layerOrder(2, 0, 1, 1) | SCROLL2_ON);
       }},
      {"layer_order_3_2_0_1",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll2(s, 1), fillScroll3(s), limitObjects(s);
         video.priorityMasks[2] = 0x1234;
         s.setLayerControl(layerOrder(3, 2, 0, 1) | SCROLL2_ON | SCROLL3_ON);
       }},
      {"layer_order_lc_zero",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll2(s, 1), fillScroll3(s), limitObjects(s);
         videoConfig.forceScroll2 = 1;
         video.priorityMasks[1] = 0xFFFF;
         s.setLayerControl(0);
       }},
      {"enable_masks_off",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll2(s), fillScroll3(s);
         // 0x0031 contains neither 0x0004 nor 0x0008, so both layers are disabled although the
         // order still names them.
         s.setLayerControl(layerOrder(3, 2, 0, 1) | 0x0031);
       }},
      {"force_scroll2",
       [](SceneFixture& s) {
         fillScroll2(s, 1), fillScroll3(s), limitObjects(s);
         videoConfig.forceScroll2 = 1;
         video.priorityMasks[3] = 0x7FFF;
         // SCROLL2_ON is missing from the word, which leaves forceScroll2 as the one setting here
         // that asks for scroll 2.
         s.setLayerControl(layerOrder(3, 2, 0, 0) | SCROLL3_ON);
       }},
      {"menu_switches_sprites_off",
       [](SceneFixture& s) {
         fillScroll2(s, 1), fillScroll1(s), limitObjects(s);
         video.priorityMasks[1] = 0xFFFF;
         video.layerEnables[LAYER_SPRITES] = 0;
         // The order still names the objects twice; the switch in layerEnables is separate from
         // the register.
         s.setLayerControl(layerOrder(2, 0, 1, 0) | SCROLL2_ON);
       }},
      {"menu_switches_scroll2_and_3_off",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll2(s, 1), fillScroll3(s), limitObjects(s);
         video.priorityMasks[1] = 0xFFFF;
         video.layerEnables[LAYER_SCROLL2] = 0, video.layerEnables[LAYER_SCROLL3] = 0;
         // The register enables both layers while layerEnables denies them, so the picture shows
         // which of the two wins.
         s.setLayerControl(layerOrder(3, 2, 0, 1) | SCROLL2_ON | SCROLL3_ON);
       }},
      {"menu_switches_scroll1_off",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll3(s);
         video.layerEnables[LAYER_SCROLL1] = 0;
         s.setLayerControl(layerOrder(3, 1, 1, 1) | SCROLL3_ON);
       }},
      {"layer_control_at_the_last_register",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll3(s);
         // 0xFF is the last byte of the register file, so a word stored there needs a second byte
         // beyond the end; the port tests expect such a word to continue at index 0.
         videoConfig.layerControlOffset = 0xFF;
         s.setLayerControl(layerOrder(3, 1, 0, 0) | SCROLL3_ON);
       }},
      {"tile_counts_zero",
       [](SceneFixture& s) {
         fillScroll1(s), fillScroll2(s, 1), fillScroll3(s), limitObjects(s);
         // The counts are cleared after the maps are filled, so the maps still name tiles. Taking
         // an index modulo a count of 0 would divide by zero.
         videoConfig.scroll1TileCount = 0, videoConfig.scroll2TileCount = 0, videoConfig.scroll3TileCount = 0;
         video.priorityMasks[1] = 0xFFFF;
         s.setLayerControl(layerOrder(3, 2, 0, 1) | SCROLL2_ON | SCROLL3_ON);
       }},
      {"random_1", [](SceneFixture& s) { randomScene(s, 1); }},
      {"random_2", [](SceneFixture& s) { randomScene(s, 2); }},
      {"random_3", [](SceneFixture& s) { randomScene(s, 3); }},
      {"random_4", [](SceneFixture& s) { randomScene(s, 4); }},
      {"random_5", [](SceneFixture& s) { randomScene(s, 5); }},
      {"random_6", [](SceneFixture& s) { randomScene(s, 6); }},
  };
  return table;
}

// FNV-1a over the window: the byte of each pixel at depth 8, its red, green
// and blue bytes at depth 32 (what the PNG holds).
template <typename Pixel>
uint64_t windowHash(const std::vector<Pixel>& frame) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // The byte goes in before the multiplication, which is the 1a order; swapping the two steps
  // would change the pinned hashes. The unsigned product wraps at 64 bits as the hash requires.
  auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ull; };
  for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
    for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) {
      Pixel pixel = frame[size_t(DRAW_WINDOW_OFFSET + y * FRAME_BUFFER_WIDTH + x)];
      if constexpr (sizeof(Pixel) == 1) {
        add(pixel);
      } else {
        // The top byte is left out, so 0xFF123456 and 0x00123456 hash alike as 12, 34, 56. The
        // comma operator keeps the order red, green, blue.
        add(uint8_t(pixel >> 16)), add(uint8_t(pixel >> 8)), add(uint8_t(pixel));
      }
    }
  return hash;
}

// Leading zeros are kept, so the text is 16 digits long, plus the terminator in the buffer.
// Baselines are compared as text, so a change of this format calls for a rewrite of both files.
std::string hashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The pointer skips to the first window pixel, and the frame buffer width is passed as the step
// from row to row, so the border is left out. The type of the frame chooses between this overload
// and the 32-bit one.
void writeWindowPng(const std::string& folder, const std::string& name, const std::vector<uint8_t>& frame) {
  EXPECT_TRUE(writeRgb332Png((folder + name + ".png").c_str(), frame.data() + DRAW_WINDOW_OFFSET,
                             DRAW_WINDOW_WIDTH, DRAW_WINDOW_HEIGHT, FRAME_BUFFER_WIDTH));
}
void writeWindowPng(const std::string& folder, const std::string& name, const std::vector<uint32_t>& frame) {
  EXPECT_TRUE(writeXrgbPng((folder + name + ".png").c_str(), frame.data() + DRAW_WINDOW_OFFSET,
                           DRAW_WINDOW_WIDTH, DRAW_WINDOW_HEIGHT, FRAME_BUFFER_WIDTH));
}

std::string baselinePath(int32_t depth) {
  return std::string(BRAVIK_SOURCE_DIR) + "/tests/golden/render/" +
         (depth == 32 ? "scenes32.txt" : "scenes.txt");
}

// A missing file yields an empty map, which check then reports as a scene without a baseline.
std::map<std::string, std::string> readBaseline(int32_t depth) {
  std::map<std::string, std::string> hashes;
  std::ifstream in(baselinePath(depth));
  std::string name, hash;
  while (in >> name >> hash) hashes[name] = hash;
  return hashes;
}

// Being set is enough: an empty value or 0 also counts.
bool updating() { return std::getenv("BRAVIK_UPDATE_GOLDEN") != nullptr; }

// The path the program chose at start, put back after each test.
const BlitPath STARTING_PATH = blitPath();

// Builds a scene at a depth (the 3:3:2 table of the fixture at 8, palette
// words converted at 32) and renders it with cpsRender and the reference.
template <typename Pixel>
struct Drawn {
  // Whole frame buffers rather than windows, so that check can also see a pixel drawn outside the
  // window.
  std::vector<Pixel> rendered, expected;
};

// The scene must be built before either renderer runs. reference::render receives nothing but its
// frame, so it reads the scene from the same global state as cpsRender, and runs after it.
template <typename Pixel>
Drawn<Pixel> drawScene(SceneFixture& fixture, const Scene& scene) {
  scene.build(fixture);
  if constexpr (sizeof(Pixel) == 4) fixture.useFullColour();
  Drawn<Pixel> drawn{fixture.renderFrame<Pixel>(), SceneFixture::freshFrame<Pixel>()};
  reference::render(drawn.expected);
  return drawn;
}

using Variant = std::tuple<size_t, int32_t, BlitPath>;  // scene, colour depth, path

class RenderGolden : public SceneFixture, public ::testing::WithParamInterface<Variant> {
 protected:
  // Googletest also calls this after a failed or skipped body, so the tile-copy path, which is
  // shared by the whole process, does not leak into the next test.
  void TearDown() override {
    setBlitPath(STARTING_PATH);
    SceneFixture::TearDown();
  }

  // Writes the picture first, so it exists even if a later comparison fails. The EXPECT checks let
  // the function carry on, so one run can report a mismatch, an empty picture and a changed hash
  // together.
  template <typename Pixel>
  void check(const Scene& scene, int32_t depth) {
    Drawn<Pixel> drawn = drawScene<Pixel>(*this, scene);
    // Depth and path are part of the folder name, so variants of one scene running in parallel do
    // not overwrite each other's pictures.
    std::string folder = "golden_output/" + std::to_string(depth) + "_" + blitPathName(blitPath()) + "/";
    std::filesystem::create_directories(folder);
    writeWindowPng(folder, scene.name, drawn.rendered);
    size_t differences = 0, first = 0;
    // The count goes up only at a mismatch, and it is still 0 only at the first one: mismatches at
    // 500 and 900 leave first at 500 and differences at 2.
    for (size_t i = 0; i < drawn.rendered.size(); ++i)
      if (drawn.rendered[i] != drawn.expected[i] && differences++ == 0) first = i;
    EXPECT_EQ(differences, 0u) << scene.name << ": first at frame row " << first / FRAME_BUFFER_WIDTH
                               << ", column " << first % FRAME_BUFFER_WIDTH;
    if (differences) {
      writeWindowPng(folder, std::string(scene.name) + ".reference", drawn.expected);
      // Black marks equal pixels. The other value is cut to the pixel size: light grey at depth
      // 32, but 0xE0 at depth 8, which is full red in 3:3:2. The picture covers the window, so a
      // mismatch outside it shows only in the message above.
      std::vector<Pixel> diff(drawn.rendered.size());
      for (size_t i = 0; i < diff.size(); ++i)
        diff[i] = drawn.rendered[i] == drawn.expected[i] ? 0 : Pixel(0xFFE0E0E0u);
      writeWindowPng(folder, std::string(scene.name) + ".difference", diff);
    }
    // A scene that shows nothing would compare equal for the wrong reason.
    size_t shown = 0;
    for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
      for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) shown += windowPixel(drawn.rendered, x, y) != 0;
    EXPECT_GT(shown, 0u) << scene.name;
    if (updating()) return;  // RenderGoldenBaselines rewrites the hashes
    std::map<std::string, std::string> hashes = readBaseline(depth);
    // Stops here because the lookup with [] below would insert an empty hash for an unknown name.
    ASSERT_TRUE(hashes.count(scene.name))
        << scene.name << " has no baseline; run with BRAVIK_UPDATE_GOLDEN=1";
    // Catches what the comparison of the two renderers cannot: a change that alters both pictures
    // in the same way, for instance in the scene or the fixture.
    EXPECT_EQ(hashes[scene.name], hashText(windowHash(drawn.rendered))) << scene.name;
  }
};

TEST_P(RenderGolden, MatchesTheReferenceRenderer) {
  auto [index, depth, path] = GetParam();
  // Must come before check, which takes the folder name from the path in force.
  if (!setBlitPath(path)) GTEST_SKIP() << "this CPU or build has no " << blitPathName(path) << " tile copies";
  if (depth == 32)
    check<uint32_t>(scenes()[index], depth);
  else
    check<uint8_t>(scenes()[index], depth);
}

// Combines each scene with both depths and each entry of BLIT_PATHS; a path that cannot be
// selected is reported as skipped.
INSTANTIATE_TEST_SUITE_P(Scenes, RenderGolden,
                         ::testing::Combine(::testing::Range<size_t>(0, scenes().size()),
                                            ::testing::Values(8, 32), ::testing::ValuesIn(BLIT_PATHS)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           // Googletest accepts only letters, digits and underscores in these
                           // names and requires them to be unique, so blitPathName has to return
                           // such text too.
                           return std::string(scenes()[std::get<0>(info.param)].name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "_" +
                                  blitPathName(std::get<2>(info.param));
                         });

// The scenes as a fixture of their own, for the baseline rewrite.
class SceneRun : public SceneFixture {
 public:
  // The base class leaves this pure virtual; the empty body allows an object to be created outside
  // the test runner.
  void TestBody() override {}
};

// Uses a new fixture for each scene, so nothing set by one scene reaches the next. SetUp and
// TearDown are called by hand because googletest does not manage this object. The scalar path
// makes the result independent of the tile copies the CPU offers.
template <typename Pixel>
std::string sceneHash(const Scene& scene) {
  SceneRun run;
  run.SetUp();
  setBlitPath(BlitPath::Scalar);
  std::string hash = hashText(windowHash(drawScene<Pixel>(run, scene).rendered));
  setBlitPath(STARTING_PATH);
  run.TearDown();
  return hash;
}

// Each baseline file is written once, after every scene is drawn, by this
// one test: the parameterised tests may run in parallel processes.
TEST(RenderGoldenBaselines, RewrittenOnRequest) {
  if (!updating())
    GTEST_SKIP() << "BRAVIK_UPDATE_GOLDEN=1 rewrites " << baselinePath(8) << " and scenes32.txt";
  for (int32_t depth : {8, 32}) {
    // The map sorts by name, so moving a scene within the table leaves the file unchanged.
    std::map<std::string, std::string> hashes;
    for (const Scene& scene : scenes())
      hashes[scene.name] = depth == 32 ? sceneHash<uint32_t>(scene) : sceneHash<uint8_t>(scene);
    std::filesystem::create_directories(std::filesystem::path(baselinePath(depth)).parent_path());
    // Truncating drops the lines of scenes that no longer exist.
    std::ofstream out(baselinePath(depth), std::ios::trunc);
    for (const auto& [name, value] : hashes) out << name << ' ' << value << '\n';
    EXPECT_TRUE(out.good()) << baselinePath(depth);
  }
}

}  // namespace
