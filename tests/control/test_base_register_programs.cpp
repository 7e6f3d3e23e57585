// 68000 programs of our own (tests/control/m68k/gfx_*.s) on a board in
// base-register mode: GFXRAM at 0x900000, the CPS-B-11's palette control.
// Each runs its frames through the emulation step; every frame's picture
// must equal the reference renderer's (tests/video/reference_render.h, which
// reads GFXRAM by the base registers on its own), and the pictures of chosen
// vertical blanks are pinned by tests/golden/gfxram/ (PNG and hash; the
// test's folder gets them as golden_output/gfxram/; BRAVIK_UPDATE_GOLDEN=1
// rewrites the committed ones, run as one process: build/tests/control/
// control_tests --gtest_filter='*BaseRegisterPrograms*'). The ROM sets are written by
// tools/romset_writer/write_romset.py from the driver below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/chip_view.h"
#include "control/emulation.h"
#include "control/game.h"
#include "control/picture_png.h"
#include "control/startup.h"
#include "tests/test_support.h"
#include "tests/video/reference_render.h"
#include "video/frame_buffer.h"
#include "video/video.h"

#ifdef SOUND_TEST_PROGRAMS
namespace {

const std::string PROGRAMS = SOUND_TEST_PROGRAMS;
const std::string GOLDEN = std::string(BRAVIK_SOURCE_DIR) + "/tests/golden/gfxram/";

// The board: the graphics of the four layers in one small image, the program
// in a word-swapped ROM, GFXRAM and the register window in every data section.
std::string driverText(const std::string& set) {
  return "[general] GAMENAME \"Base registers " + set + "\" DIRECTORY " + set + R"(
[graphics] IMAGE 8000 LOADROM g.bin 8000 0
  DECODECHARS 20 0 4000
  DECODESPRITES 20 200 4000 400
  DECODESCROLL2 20 a00 4000 400
  DECODESCROLL3 8 1200 4000 400
ROMSIZE 10000 [program] LOADROM16SWAP p.bin 10000 0
[programRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM
[dataReadByteRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM 900000 92ffff GFXRAM 800100 8001ff VIDEOPORTS
[dataReadWordRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM 900000 92ffff GFXRAM 800100 8001ff VIDEOPORTS
[dataWriteByteRegions] ff0000 ffffff MAINRAM 900000 92ffff GFXRAM 800100 8001ff VIDEOPORTS
[dataWriteWordRegions] ff0000 ffffff MAINRAM 900000 92ffff GFXRAM 800100 8001ff VIDEOPORTS
[configuration] LAYERCONTROL 66 SCROLL1BASE 0 SCROLL1TILES 20 SCROLL2BASE 0 SCROLL2TILES 20
  SCROLL3BASE 0 SCROLL3TILES 8 PRIORITYMASKS 68 6A 6C 6E LAYERMASKS 02 04 08 30 RESERVED 0 FORCESCROLL2 0
  CPSB 11 CPUCLOCK 16000000
)";
}

// Tile 0 is blank; every other tile is pen (k mod 13) + 1 with a pen-0
// corner at the top left, a pen-14 diagonal and a transparent right and
// bottom edge, so that flips and tile edges show.
std::string tilePens(int size, uint32_t count) {
  std::string pens;
  for (uint32_t k = 0; k < count; ++k)
    for (int v = 0; v < size; ++v)
      for (int u = 0; u < size; ++u) {
        int pen = int(k % 13) + 1;
        if (u < size / 4 && v < size / 4) pen = 0;
        if (u == v) pen = 14;
        if (k == 0 || u == size - 1 || v == size - 1) pen = 15;
        pens.push_back(char(pen));
      }
  return pens;
}

struct Program {
  const char* name;
  uint32_t blanks;               // the run ends at this vertical blank
  std::vector<uint32_t> golden;  // blanks whose picture is pinned
};

const Program PROGRAMS_RUN[] = {
    {"gfx_objects", 24, {20, 21}},         {"gfx_palettes", 76, {10, 25, 35, 45, 58, 75}},
    {"gfx_scroll", 36, {10, 22, 27, 35}},  {"gfx_rowscroll", 36, {10, 25, 35}},
    {"gfx_outside", 66, {10, 30, 50, 65}},
};

void PrintTo(const Program& p, std::ostream* out) { *out << p.name; }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The vertical blanks the program has taken: its long at 0xFF0000.
uint32_t blanksTaken() {
  const uint8_t* ram = board.mainRam;
  return uint32_t(ram[1]) << 24 | uint32_t(ram[0]) << 16 | uint32_t(ram[3]) << 8 | ram[2];
}

// What the player sees: the 384 x 224 picture from frame-buffer row 24.
const uint8_t* shown(const uint8_t* frame) { return frame + DISPLAY_OFFSET; }

uint64_t pictureHash(const uint8_t* frame) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x)
      hash = (hash ^ shown(frame)[y * FRAME_BUFFER_WIDTH + x]) * 0x100000001b3ull;
  return hash;
}

std::string hashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::map<std::string, std::string> readBaseline() {
  std::map<std::string, std::string> hashes;
  std::ifstream in(GOLDEN + "hashes.txt");
  std::string name, hash;
  while (in >> name >> hash)
    if (name[0] != '#') hashes[name] = hash;
  return hashes;
}

bool updating() { return std::getenv("BRAVIK_UPDATE_GOLDEN") != nullptr; }

class BaseRegisterPrograms : public testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    if (!run("python3 -c 'import zipfile' >/dev/null 2>&1")) GTEST_SKIP() << "python3 is missing";
    output = (std::filesystem::current_path() / "golden_output" / "gfxram").string() + "/";
    std::filesystem::create_directories(output);
    dir.enter();
    std::filesystem::create_directories("drv");
    std::filesystem::create_directories("pens");
    writeFile("bravik.ini",
              "Frameskip 0\nuseSwap no\ndebugMode no\nDrvdir drv/\nRomdir roms/\nColourDepth 8\n");
    writeFile("pens/scroll1.pens", tilePens(8, 0x20));
    writeFile("pens/sprites.pens", tilePens(16, 0x20));
    writeFile("pens/scroll2.pens", tilePens(16, 0x20));
    writeFile("pens/scroll3.pens", tilePens(32, 8));
    frameBuffer = startupCore();
    ASSERT_NE(frameBuffer, nullptr);
    ASSERT_TRUE(setVideoColourDepth(COLOUR_DEPTH_8));
  }
  void TearDown() override {
    unloadGame();
    trackedFree(frameBuffer);
    messageLogClose();
    resetSettings();
    dir.leave();
  }
  void load(const std::string& name) {
    writeFile("drv/" + name + ".drv", driverText(name));
    ASSERT_TRUE(run("python3 '" BRAVIK_SOURCE_DIR "/tools/romset_writer/write_romset.py' drv/" + name +
                    ".drv --program '" + PROGRAMS + "/" + name +
                    ".bin' --tiles scroll1:0:pens/scroll1.pens --tiles sprites:0:pens/sprites.pens "
                    "--tiles scroll2:0:pens/scroll2.pens --tiles scroll3:0:pens/scroll3.pens -o roms/" +
                    name + ".zip"));
    testing::internal::CaptureStdout();
    bool loaded = !loadGame(name.c_str()).failure && gameLoaded;
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << name << " did not load";
    ASSERT_TRUE(baseRegisterMode());
  }

  TempDir dir;
  std::string output;  // golden_output/gfxram/ in the folder the test started in
  uint8_t* frameBuffer = nullptr;
};

TEST_P(BaseRegisterPrograms, EveryFrameEqualsTheReferenceAndTheGoldenPicturesHold) {
  const Program& program = GetParam();
  ASSERT_NO_FATAL_FAILURE(load(program.name));
  std::map<std::string, std::string> baseline = readBaseline();
  std::map<uint32_t, uint64_t> pinned;
  std::vector<uint8_t> expected(FRAME_BUFFER_SIZE);
  emulationStart();
  for (uint32_t frame = 1; frame <= 400 && blanksTaken() < program.blanks; ++frame) {
    ASSERT_TRUE(emulateFrame(frameBuffer));
    std::fill(expected.begin(), expected.end(), 0);
    reference::render(expected);
    for (int y = 0; y < DRAW_WINDOW_HEIGHT; ++y)
      for (int x = 0; x < DRAW_WINDOW_WIDTH; ++x) {
        size_t at = size_t(DRAW_WINDOW_OFFSET + y * FRAME_BUFFER_WIDTH + x);
        ASSERT_EQ(frameBuffer[at], expected[at])
            << "frame " << frame << ", window pixel (" << x << ", " << y << ")";
      }
    uint32_t blank = blanksTaken();
    bool golden = std::find(program.golden.begin(), program.golden.end(), blank) != program.golden.end();
    if (!golden || pinned.count(blank)) continue;
    pinned[blank] = pictureHash(frameBuffer);
    const std::string name = std::string(program.name) + "_" + std::to_string(blank);
    const std::string png = output + name + ".png";
    ASSERT_TRUE(writeRgb332Png(png.c_str(), shown(frameBuffer), DRAW_WINDOW_WIDTH, 224, FRAME_BUFFER_WIDTH));
    if (updating()) {
      std::filesystem::copy_file(png, GOLDEN + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    ASSERT_TRUE(baseline.count(name)) << name << " has no baseline; run with BRAVIK_UPDATE_GOLDEN=1";
    EXPECT_EQ(hashText(pinned[blank]), baseline[name]) << name << " (picture in " << png << ")";
  }
  ASSERT_EQ(pinned.size(), program.golden.size()) << "the run did not reach every golden blank";
  if (updating()) {
    // Each program's lines are replaced, the others' kept.
    for (const auto& [blank, hash] : pinned)
      baseline[std::string(program.name) + "_" + std::to_string(blank)] = hashText(hash);
    std::ofstream out(GOLDEN + "hashes.txt", std::ios::trunc);
    for (const auto& [name, hash] : baseline) out << name << ' ' << hash << '\n';
  }
  // What the programs show on purpose: colours written without an upload
  // leave the picture as it was; the double-buffered lists alternate.
  if (std::string(program.name) == "gfx_palettes") {
    EXPECT_EQ(pinned[25], pinned[35]);
    EXPECT_NE(pinned[25], pinned[10]);
    EXPECT_NE(pinned[45], pinned[58]);
  }
  if (std::string(program.name) == "gfx_objects") {
    EXPECT_NE(pinned[20], pinned[21]);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, BaseRegisterPrograms, testing::ValuesIn(PROGRAMS_RUN),
                         [](const testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

// The inspector on gfx_outside, whose bases point at the end of GFXRAM and
// past it: the object list its program writes at 0x92FC00 is read up to the
// end (128 of its 200 entries, their words as written), the maps past the
// end and in the work RAM hold nothing, scroll 2's map at 0x92E000 has rows
// 0-31 and nothing below. Nothing is read outside GFXRAM (the sanitizer
// build checks that too).
class BaseRegisterInspector : public BaseRegisterPrograms {};

TEST_P(BaseRegisterInspector, ReadsOnlyWhatLiesInsideGfxRam) {
  ASSERT_NO_FATAL_FAILURE(load(GetParam().name));
  emulationStart();
  auto runTo = [&](uint32_t blank) {
    for (uint32_t frame = 1; frame <= 400 && blanksTaken() < blank; ++frame)
      ASSERT_TRUE(emulateFrame(frameBuffer));
  };
  ASSERT_NO_FATAL_FAILURE(runTo(10));
  InspectObjectList list = inspectObjectList();
  ASSERT_TRUE(list.valid);
  EXPECT_EQ(list.address, 0x92FC00u);
  EXPECT_EQ(list.limit, 128u);
  ASSERT_EQ(list.objects.size(), 128u);
  for (const InspectObject& o : list.objects) {
    SCOPED_TRACE(inspectObjectLine(o));
    EXPECT_EQ(o.x, (o.entry & 15) * 22 + 68);
    EXPECT_EQ(o.y, (o.entry >> 4) * 16 + 16);
    EXPECT_EQ(o.code, o.entry & 31);
    EXPECT_EQ(o.attribute, o.entry & 0x7F);
    EXPECT_EQ(o.palette, o.entry & 31);
    EXPECT_EQ(o.flipX, (o.entry & 0x20) != 0);
    EXPECT_EQ(o.flipY, (o.entry & 0x40) != 0);
    EXPECT_EQ(o.width * o.height, 1u);
    EXPECT_EQ(o.address, 0x92FC00 + 8 * o.entry);
  }
  // Scroll 1 in the work RAM, scroll 3 past the end: no cell, nothing drawn.
  for (InspectLayer layer : {INSPECT_SCROLL1, INSPECT_SCROLL3}) {
    InspectLayerMap m = inspectLayerMap(layer, 0x010203);
    ASSERT_TRUE(m.valid);
    EXPECT_TRUE(m.baseRegisterMode);
    EXPECT_EQ(m.address, layer == INSPECT_SCROLL1 ? 0xFF4000u : 0x930000u);
    EXPECT_EQ(m.baseRegister, layer == INSPECT_SCROLL1 ? 0xFF40u : 0x9300u);
    EXPECT_EQ(std::count(m.map.pixels.begin(), m.map.pixels.end(), 0x010203u),
              ptrdiff_t(m.map.pixels.size()));
    EXPECT_FALSE(inspectMapCell(layer, 0, 0).valid);
  }
  ASSERT_NO_FATAL_FAILURE(runTo(30));
  InspectLayerMap m = inspectLayerMap(INSPECT_SCROLL2, 0x010203);
  EXPECT_EQ(m.address, 0x92E000u);
  ASSERT_EQ(m.map.width, 1024);
  // The program writes entry n as code n mod 32, palette (n / 8) mod 32.
  for (int32_t row = 0; row < 64; ++row) {
    InspectMapCell cell = inspectMapCell(INSPECT_SCROLL2, 63 * 16 + 5, row * 16 + 5);
    ASSERT_EQ(cell.valid, row < 32) << "map row " << row;
    if (!cell.valid) continue;
    uint32_t n = (cell.address - 0x92E000) / 4;
    EXPECT_EQ(cell.code, n % 32);
    EXPECT_EQ(cell.attribute, (n / 8) % 32);
  }
  EXPECT_EQ(std::count(m.map.pixels.begin() + 32 * 16 * 1024, m.map.pixels.end(), 0x010203u),
            ptrdiff_t(m.map.pixels.size() - 32 * 16 * 1024))
      << "map rows 32-63 lie past the end of GFXRAM";
}

INSTANTIATE_TEST_SUITE_P(Outside, BaseRegisterInspector, testing::Values(PROGRAMS_RUN[4]),
                         [](const testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
#endif
