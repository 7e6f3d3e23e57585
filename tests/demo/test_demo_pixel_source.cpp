// The inspector (control/chip_view.h) on the demo and on the demo built for the
// sf2 board (base-register mode), through the engine as the programs drive
// it: for every pixel of chosen frames its answer agrees with the reference
// renderer's passes drawn one at a time; the tile sheets hold the tiles the
// asset tool drew; the colour table, the object list and a layer's map agree
// with what the bus and the reference renderer show; the sound state follows
// register writes; the dump writes its six files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "control/chip_view.h"
#include "control/debug.h"
#include "control/engine.h"
#include "machine/game_sound.h"
#include "tests/demo/demo_folder.h"
#include "tests/test_support.h"
#include "tests/video/reference_pixel_source.h"
#include "tools/headless/runner.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// Where drv/demo.drv maps the object list and the three tile maps.
constexpr uint32_t DEMO_BLOCKS[4] = {0x900000, 0x910000, 0x914000, 0x918000};
constexpr uint32_t DEMO_PALETTE = 0x91C000;

class DemoInspect : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempDir;
    folder->enter();
    makeDemoFolders();
    EngineRunSettings settings;
    settings.logdir = folder->path() + "/";
    settings.sound = false;
    settings.colourDepth = 32;
    started = engineStart(settings);
  }
  static void TearDownTestSuite() {
    engineStop();
    folder->leave();
    delete folder;
  }
  void load(const char* game) {
    ASSERT_TRUE(started);
    testing::internal::CaptureStdout();
    EngineMessages loaded = engineLoadGame(game, EngineDirectories{"drv/", "roms/"});
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(loaded.failure) << loaded.failure.text;
    ASSERT_EQ(engineColourDepth(), 32);
  }
  void TearDown() override { (void)engineUnloadGame(); }

  // Runs to the frame: a coin at 70, a start at 90, then firing while the
  // ship climbs and flies right (the demo's row-scroll wave starts at 518).
  void runTo(uint32_t last) {
    struct Press {
      uint32_t frame;
      int key;
      bool down;
    };
    const Press presses[] = {{70, SCRIPT_F3, true},   {72, SCRIPT_F3, false},    {90, SCRIPT_F1, true},
                             {92, SCRIPT_F1, false},  {100, SCRIPT_X, true},     {110, SCRIPT_UP, true},
                             {150, SCRIPT_UP, false}, {160, SCRIPT_RIGHT, true}, {400, SCRIPT_RIGHT, false}};
    EngineInput input{};
    for (uint32_t frame = uint32_t(engineFrameCount()) + 1; frame <= last; ++frame) {
      for (const Press& p : presses)
        if (p.frame == frame) setScriptKey(input, p.key, p.down);
      ASSERT_TRUE(engineRunFrame(input));
    }
  }

  static TempDir* folder;
  static bool started;
};
TempDir* DemoInspect::folder = nullptr;
bool DemoInspect::started = false;

struct InspectedFrame {
  const char* game;
  uint32_t frame;
  bool rowScroll;  // the demo's wave is on from frame 518
};

void PrintTo(const InspectedFrame& f, std::ostream* out) { *out << f.game << " frame " << f.frame; }

class DemoInspectFrames : public DemoInspect, public testing::WithParamInterface<InspectedFrame> {};

// Every pixel: the source, the entry, the tile and pen, the colour and the
// bus address the inspector names are those of the pass that drew it last.
TEST_P(DemoInspectFrames, EveryPixelIsThePassThatDrewIt) {
  const InspectedFrame& f = GetParam();
  ASSERT_NO_FATAL_FAILURE(load(f.game));
  ASSERT_NO_FATAL_FAILURE(runTo(f.frame));
  int seen[6] = {};
  reference::expectInspectorAgrees(DEMO_BLOCKS, seen,
                                   std::string(f.game) + " frame " + std::to_string(f.frame));
  // Each frame shows every pass: the three layers, the objects and scroll
  // 2's priority pass over them (scroll 3 is opaque at the bottom).
  for (InspectSource source : {InspectSource::Scroll1, InspectSource::Scroll2, InspectSource::Scroll3,
                               InspectSource::Scroll2OverObjects, InspectSource::Object})
    EXPECT_GT(seen[int(source)], 0) << inspectSourceName(source);
  EXPECT_EQ(video.rowScrollEnabled != 0, f.rowScroll);
}

INSTANTIATE_TEST_SUITE_P(Frames, DemoInspectFrames,
                         testing::Values(InspectedFrame{"demo", 200, false},
                                         InspectedFrame{"demo", 330, false},
                                         InspectedFrame{"demo", 560, true}, InspectedFrame{"sf2", 200, false},
                                         InspectedFrame{"sf2", 330, false}, InspectedFrame{"sf2", 560, true}),
                         [](const testing::TestParamInfo<InspectedFrame>& info) {
                           return std::string(info.param.game) + "_" + std::to_string(info.param.frame);
                         });

// The scroll 2 priority pass, row scroll and frames the frame skip leaves
// undrawn: the demo's frame 560 has row scroll on; after a write the
// inspector's colours no longer agree with the picture until it is drawn.
TEST_F(DemoInspect, TheInspectorSaysWhenThePictureIsOlderThanTheMemories) {
  ASSERT_NO_FATAL_FAILURE(load("demo"));
  ASSERT_NO_FATAL_FAILURE(runTo(560));
  EXPECT_TRUE(video.rowScrollEnabled) << "the demo's wave is on from frame 518";
  InspectPixel before = inspectPixel(200, 100);
  ASSERT_TRUE(before.valid && before.matchesFrame);
  ASSERT_NE(before.source, InspectSource::Backdrop);
  // Another colour word for the pixel's colour, written through the bus.
  uint16_t word = uint16_t(before.word ^ 0x0FFF) | 0xF000;
  const uint8_t bytes[2] = {uint8_t(word >> 8), uint8_t(word)};
  ASSERT_EQ(debugPoke(DEBUG_68000, DEMO_PALETTE + 2 * before.colourIndex, bytes, 2), 2u);
  inspectForget();
  InspectPixel after = inspectPixel(200, 100);
  EXPECT_EQ(after.word, word);
  EXPECT_FALSE(after.matchesFrame);
  engineRedraw();
  EXPECT_TRUE(inspectPixel(200, 100).matchesFrame);
}

// The sheets hold the decoded tiles: with the grey palette each pen n is
// 17 n, pen 15 the transparent colour; the code under a position draws that
// tile by the driver's base code and count.
TEST_F(DemoInspect, TileSheetsShowTheDrawnTilesAndNameTheirCodes) {
  struct Sheet {
    const char* game;
    InspectLayer layer;
    const char* pens;
    uint32_t first;  // where the drawn tiles lie in the set
  };
  const Sheet sheets[] = {{"demo", INSPECT_SCROLL1, "scroll1.pens", 0},
                          {"demo", INSPECT_OBJECTS, "sprites.pens", 0},
                          {"sf2", INSPECT_SCROLL2, "scroll2.pens", 0x400},
                          {"sf2", INSPECT_SCROLL3, "scroll3.pens", 0x100}};
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.pens);
    ASSERT_NO_FATAL_FAILURE(load(s.game));
    std::string drawn = readFile(DEMO_BUILD + "/pens/" + s.pens);
    int32_t size = inspectTileSize(s.layer);
    uint32_t tiles = uint32_t(drawn.size()) / uint32_t(size * size);
    ASSERT_GT(tiles, 3u);
    InspectTileSheet sheet{s.layer, s.first + 1, 3, 2, -1, 0x123456};
    InspectPicture picture = inspectTiles(sheet);
    ASSERT_EQ(picture.width, 2 * size);
    ASSERT_EQ(picture.height, 2 * size);
    for (uint32_t t = 0; t < 3; ++t)
      for (int32_t v = 0; v < size; ++v)
        for (int32_t u = 0; u < size; ++u) {
          uint8_t pen = uint8_t(drawn[size_t((t + 1) * uint32_t(size * size) + uint32_t(v * size + u))]);
          uint32_t x = (t % 2) * uint32_t(size) + uint32_t(u), y = (t / 2) * uint32_t(size) + uint32_t(v);
          ASSERT_EQ(picture.pixels[y * uint32_t(picture.width) + x], pen == 15 ? 0x123456u : 0x111111u * pen)
              << "tile " << t << " pixel (" << u << ", " << v << ")";
        }
    EXPECT_EQ(picture.pixels[size_t(2 * size * size + size)], 0x123456u) << "no fourth tile";
    InspectTileAt at = inspectTileAt(sheet, size + 1, size + 1);  // the fourth place: empty
    EXPECT_EQ(at.index, -1);
    at = inspectTileAt(sheet, size + 1, 1);
    ASSERT_EQ(at.index, int32_t(s.first + 2));
    if (s.layer == INSPECT_OBJECTS) {
      EXPECT_EQ(at.code % inspectTileCount(s.layer), s.first + 2);
    } else {
      uint32_t base[] = {videoConfig.scroll1BaseCode, videoConfig.scroll2BaseCode,
                         videoConfig.scroll3BaseCode};
      uint32_t count[] = {videoConfig.scroll1TileCount, videoConfig.scroll2TileCount,
                          videoConfig.scroll3TileCount};
      EXPECT_GE(at.code, base[s.layer] + (s.layer == INSPECT_SCROLL1));
      EXPECT_EQ((at.code - base[s.layer]) % count[s.layer], s.first + 2);
    }
    (void)engineUnloadGame();
  }
}

// The table's words are the palette RAM's as the bus reads them, its colours
// the picture's; the sf2 board shows the six upload pages.
TEST_F(DemoInspect, ColourTableHoldsThePaletteWordsAndThePicturesColours) {
  ASSERT_NO_FATAL_FAILURE(load("demo"));
  ASSERT_NO_FATAL_FAILURE(runTo(200));
  InspectColourTable table = inspectColourTable();
  EXPECT_FALSE(table.pages);
  ASSERT_EQ(table.colours.size(), 4096u);
  uint8_t bytes[8192];
  ASSERT_EQ(debugPeek(DEBUG_68000, DEMO_PALETTE, bytes, sizeof bytes), sizeof bytes);
  int lit = 0;
  for (uint32_t n = 0; n < 4096; ++n) {
    ASSERT_EQ(table.colours[n].index, n);
    ASSERT_EQ(table.colours[n].word, uint16_t(bytes[2 * n] << 8 | bytes[2 * n + 1])) << "colour " << n;
    ASSERT_EQ(table.colours[n].rgb, convertColour32(table.colours[n].word)) << "colour " << n;
    lit += table.colours[n].rgb != 0;
  }
  EXPECT_GT(lit, 16);
  // An object's pixel: its colour is the table's.
  InspectPixel object;
  for (int x = 0; x < 384 && object.source != InspectSource::Object; ++x)
    for (int y = 0; y < 224 && object.source != InspectSource::Object; ++y) object = inspectPixel(x, y);
  ASSERT_EQ(object.source, InspectSource::Object);
  EXPECT_EQ(inspectColour(object.colourIndex).rgb, object.rgb);
  EXPECT_EQ(inspectColour(object.colourIndex).word, object.word);
  (void)engineUnloadGame();
  ASSERT_NO_FATAL_FAILURE(load("sf2"));
  ASSERT_NO_FATAL_FAILURE(runTo(60));
  table = inspectColourTable();
  EXPECT_TRUE(table.pages);
  EXPECT_EQ(table.colours.size(), 6u * 32 * 16);
}

// The list up to its end marker as the bus holds it at the driver's address;
// the demo's game has sixteen entries at frame 200.
TEST_F(DemoInspect, ObjectListIsTheListBeforeItsEndMarker) {
  ASSERT_NO_FATAL_FAILURE(load("demo"));
  ASSERT_NO_FATAL_FAILURE(runTo(200));
  InspectObjectList list = inspectObjectList();
  ASSERT_TRUE(list.valid);
  EXPECT_EQ(list.address, DEMO_BLOCKS[0]);
  EXPECT_EQ(list.limit, 256u);
  ASSERT_EQ(list.objects.size(), 16u);
  uint8_t bytes[8 * 17];
  ASSERT_EQ(debugPeek(DEBUG_68000, DEMO_BLOCKS[0], bytes, sizeof bytes), sizeof bytes);
  auto word = [&](size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); };
  EXPECT_EQ(word(8 * 16 + 6), 0xFF00) << "entry 16 is the end marker";
  for (const InspectObject& o : list.objects) {
    SCOPED_TRACE(inspectObjectLine(o));
    EXPECT_EQ(o.address, DEMO_BLOCKS[0] + 8 * o.entry);
    EXPECT_EQ(o.x, word(8 * o.entry));
    EXPECT_EQ(o.y, word(8 * o.entry + 2));
    EXPECT_EQ(o.code, word(8 * o.entry + 4));
    EXPECT_EQ(o.attribute, word(8 * o.entry + 6));
    EXPECT_EQ(o.left, int32_t(o.x) - 64);
    EXPECT_EQ(o.top, int32_t(o.y) - 16);
    EXPECT_EQ(o.pixelWidth, int32_t(16 * (((o.attribute >> 8) & 15) + 1)));
  }
  // The objects' picture: where an entry's block covers the picture and the
  // reference draws its pens, the entry's colours.
  InspectPicture objects = inspectObjectsPicture(0x000001);
  ASSERT_EQ(objects.width, 384);
  ASSERT_EQ(objects.height, 224);
  std::vector<uint32_t> alone(FRAME_BUFFER_SIZE, reference::NOTHING);
  reference::sprites(alone);
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 384; ++x) {
      uint32_t c = alone[size_t((y + 24) * FRAME_BUFFER_WIDTH + x + 8)];
      ASSERT_EQ(objects.pixels[size_t(y * 384 + x)], c == reference::NOTHING ? 0x000001u : c)
          << "(" << x << ", " << y << ")";
    }
}

// A layer's map picture: the picture's window on it (cut where it wraps)
// shows what the reference draws of that layer alone. The demo's scroll 2
// and 3 move right as the ship flies, so the window wraps at the map's edge
// within the frames run.
TEST_F(DemoInspect, LayerMapsShowTheWindowThePictureSees) {
  ASSERT_NO_FATAL_FAILURE(load("demo"));
  bool wrapped = false;
  for (uint32_t frame : {200u, 330u, 420u}) {
    ASSERT_NO_FATAL_FAILURE(runTo(frame));
    for (InspectLayer layer : {INSPECT_SCROLL1, INSPECT_SCROLL2, INSPECT_SCROLL3}) {
      SCOPED_TRACE(std::string(inspectLayerName(layer)) + " at frame " + std::to_string(frame));
      InspectLayerMap m = inspectLayerMap(layer, reference::NOTHING);
      ASSERT_TRUE(m.valid);
      EXPECT_FALSE(m.baseRegisterMode);
      EXPECT_EQ(m.address, DEMO_BLOCKS[layer + 1]);
      int32_t side = 64 * inspectTileSize(layer);
      ASSERT_EQ(m.map.width, side);
      ASSERT_FALSE(m.visible.empty());
      int32_t area = 0;
      for (const InspectRect& r : m.visible) {
        area += r.width * r.height;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= side && r.y + r.height <= side);
      }
      EXPECT_EQ(area, 384 * 224);
      wrapped = wrapped || m.visible.size() > 1;
      std::vector<uint32_t> alone(FRAME_BUFFER_SIZE, reference::NOTHING);
      if (layer == INSPECT_SCROLL1) reference::scroll1(alone);
      if (layer == INSPECT_SCROLL2) reference::scroll2(alone);
      if (layer == INSPECT_SCROLL3) reference::scroll3(alone, false);
      int32_t ox = m.visible[0].x, oy = m.visible[0].y;
      for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 384; ++x) {
          uint32_t c = alone[size_t((y + 24) * FRAME_BUFFER_WIDTH + x + 8)];
          int32_t shift = m.rowScrollOn ? m.rowScroll[size_t(y)] : 0;
          int32_t mx = ((ox + x + shift) % side + side) % side, my = (oy + y) % side;
          ASSERT_EQ(m.map.pixels[size_t(my * side + mx)], c) << "picture (" << x << ", " << y << ")";
        }
      // The cell under a map position: its entry as the bus holds it.
      InspectMapCell cell = inspectMapCell(layer, ox, oy);
      ASSERT_TRUE(cell.valid);
      uint8_t bytes[4];
      ASSERT_EQ(debugPeek(DEBUG_68000, cell.address, bytes, 4), 4u);
      EXPECT_EQ(cell.code, uint16_t(bytes[0] << 8 | bytes[1]));
      EXPECT_EQ(cell.attribute, uint16_t(bytes[2] << 8 | bytes[3]));
    }
  }
  EXPECT_TRUE(wrapped) << "no window wrapped at a map's edge";
}

// Register writes to the game's sound board show as written; a phrase the
// OKI plays is named by its table entry.
TEST_F(DemoInspect, SoundStateFollowsTheChipsRegisters) {
  ASSERT_NO_FATAL_FAILURE(load("demo"));
  ASSERT_NO_FATAL_FAILURE(runTo(30));
  SoundBoard* sound = gameSoundBoard();
  ASSERT_NE(sound, nullptr);
  Ym2151& ym = sound->state.ym2151;
  auto write = [&](uint8_t reg, uint8_t value) {
    ym2151WriteAddress(ym, reg);
    ym2151WriteData(ym, value);
  };
  write(0x20 + 5, 0xC0 | 3 << 3 | 6);  // both outputs, feedback 3, algorithm 6
  write(0x28 + 5, 0x4A);
  write(0x30 + 5, 0x5C);
  for (uint8_t i = 0; i < 4; ++i) write(uint8_t(0x60 + 8 * i + 5), uint8_t(10 + i));
  write(0x08, 0x28 | 5);  // channel 5: M1 and M2 keyed
  write(0x10, 0x9A);
  write(0x11, 0x02);
  write(0x12, 0x33);
  write(0x14, 0x02 | 0x04);  // timer B runs, timer A's IRQ enabled
  OkiRom rom = sound->samples;
  okiWrite(sound->state.oki, 0x80 | 1, rom);  // phrase 1 on voice 2 at level 3
  okiWrite(sound->state.oki, 0x40 | 3, rom);
  sound->state.latches[0] = 0x21, sound->state.latches[1] = 0x07;
  InspectSound s = inspectSound();
  ASSERT_TRUE(s.present);
  const InspectFmChannel& c = s.channels[5];
  EXPECT_TRUE(c.keyOn);
  EXPECT_EQ(c.operatorsOn, 0x05);  // M1 and M2: bits 0 and 2 of M1, C1, M2, C2
  EXPECT_EQ(c.algorithm, 6);
  EXPECT_EQ(c.feedback, 3);
  EXPECT_TRUE(c.left && c.right);
  EXPECT_EQ(c.keyCode, 0x4A);
  EXPECT_EQ(c.keyFraction, 0x5C >> 2);
  EXPECT_EQ(c.totalLevels[0], 10);
  EXPECT_EQ(c.totalLevels[3], 13);
  EXPECT_EQ(s.timerA.value, 0x9Au << 2 | 2);
  EXPECT_FALSE(s.timerA.running);
  EXPECT_TRUE(s.timerA.irqEnabled);
  EXPECT_EQ(s.timerB.value, 0x33u);
  EXPECT_TRUE(s.timerB.running);
  EXPECT_FALSE(s.timerB.irqEnabled);
  ASSERT_TRUE(s.voices[2].playing);
  EXPECT_EQ(s.voices[2].phrase, 1);
  EXPECT_EQ(s.voices[2].attenuation, 3u);
  EXPECT_EQ(s.latches[0], 0x21);
  EXPECT_EQ(s.latches[1], 0x07);
  EXPECT_EQ(s.bank, sound->state.bank);
}

// The dump: six files; objects.txt a line per entry; the palette's swatches.
TEST_F(DemoInspect, DumpWritesTheLayersTheObjectsAndThePalette) {
  ASSERT_NO_FATAL_FAILURE(load("sf2"));
  ASSERT_NO_FATAL_FAILURE(runTo(200));
  std::filesystem::create_directories("dump");
  std::vector<std::string> written;
  ASSERT_FALSE(inspectDumpLayers("dump", &written));
  ASSERT_EQ(written.size(), std::size(INSPECT_DUMP_FILES));
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(written[i], std::string("dump/") + INSPECT_DUMP_FILES[i]);
  std::string text = readFile("dump/objects.txt");
  InspectObjectList list = inspectObjectList();
  ASSERT_FALSE(list.objects.empty());
  EXPECT_EQ(text.substr(0, text.find('\n')), inspectObjectLine(list.objects[0]));
  EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), list.objects.size());
  // A name the dump cannot replace stops it with the file's name.
  std::filesystem::remove("dump/palette.png");
  std::filesystem::create_directories("dump/palette.png");
  Failure failed = inspectDumpLayers("dump", nullptr);
  EXPECT_EQ(failed.cause, FailureCause::FileError);
  EXPECT_NE(failed.text.find("dump/palette.png"), std::string::npos) << failed.text;
}

}  // namespace
