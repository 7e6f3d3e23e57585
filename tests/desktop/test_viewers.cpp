// The video and sound windows in the frontend, on the demo: what each shows
// for a known frame, checked against the board's own memories and decoded
// sets (not against the inspection engine that made it), the pointer's place
// on a picture told back as the code, colour or entry under it, the
// inspector's answer for a pixel of the demo's ship and its address opening
// the memory window, and nothing made at all while every viewer is closed.
#include <cstdlib>
#include <set>
#include <string>

#include "control/debug.h"
#include "desktop/debugger_windows.h"
#include "desktop/viewer_data.h"
#include "desktop/viewers.h"
#include "tests/desktop/desktop_fixture.h"
#include "video/colour.h"
#include "video/frame_buffer.h"

namespace {

// Sets an environment variable, or removes it (value null).
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

class Viewers : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\n");
    ASSERT_NO_FATAL_FAILURE(openWindow());
    activate();
    ASSERT_TRUE(engineStart());
    started = true;
    if (!loadDemoGame()) GTEST_SKIP() << "the demo's ROM set is not built";
  }
  void TearDown() override {
    if (engineGameLoaded()) engineUnloadGame();
    if (started) engineStop();
    DesktopTest::TearDown();
  }
  bool started = false;
  void frames(int count, const EngineInput& input = {}) {
    for (int i = 0; i < count; ++i) engineRunFrame(input);
  }
  void open(DebugWindowId id) {
    if (!debugWindowOpen(state, id)) choose(debugWindowEntry(id));
    present(state);
  }
  // What the host does: an event of the window, then the next present.
  void post(int32_t action, int32_t value, uint32_t address = 0) {
    HostEvent event{HOST_DEBUG, action};
    event.value = value;
    event.address = address;
    headlessPost(event);
    pumpEvents(state);
    present(state);
  }
  const ViewerWindows& shown() const { return headlessShown().debugWindows.viewers; }
  static uint16_t objectWord(uint32_t entry, int word) {
    return reinterpret_cast<const uint16_t*>(board.objectRam)[entry * 4 + uint32_t(word)];
  }
  static uint16_t paletteWord(uint32_t index) {
    return uint16_t(board.paletteRam[2 * index] << 8 | board.paletteRam[2 * index + 1]);
  }
};

// The code under the pointer on a page of tiles: the demo's font is ASCII on
// scroll 1 (base code 0), scroll 2's set starts at its base code 0x400, the
// objects' at 0; a later page and a bigger tile move the answer with them.
TEST_F(Viewers, TheTileUnderThePointerIsNamedByItsCode) {
  open(DEBUG_WINDOW_TILES);
  struct Case {
    int32_t layer;
    int32_t first;
    int32_t column, row;  // of the tile on the page
    const char* hovered;
  } cases[] = {
      {INSPECT_SCROLL1, 0, 1, 4, "Kode 0x0041 (flis 65)"},   // 'A'
      {INSPECT_SCROLL1, 64, 2, 1, "Kode 0x0052 (flis 82)"},  // 'R', on the page from 64 on
      {INSPECT_SCROLL2, 0, 3, 0, "Kode 0x0403 (flis 3)"},
      {INSPECT_SCROLL3, 0, 5, 1, "Kode 0x0815 (flis 21)"},
      {INSPECT_OBJECTS, 0, 0, 2, "Kode 0x0020 (flis 32)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hovered);
    post(VIEWER_TILES_LAYER, c.layer);
    post(VIEWER_TILES_FIRST, c.first);
    const TilesView& tiles = shown().tiles;
    ASSERT_EQ(tiles.first, uint32_t(c.first));
    const int32_t size = tiles.tileSize;
    EXPECT_EQ(tiles.sheet.width, size * int32_t(TILES_PER_ROW));
    post(VIEWER_HOVER, DEBUG_WINDOW_TILES, viewerPosition(c.column * size + size / 2, c.row * size + 1));
    EXPECT_EQ(shown().tiles.hovered, c.hovered);
  }
  post(VIEWER_HOVER, DEBUG_WINDOW_TILES, VIEWER_NOWHERE);
  EXPECT_EQ(shown().tiles.hovered, "");
  // A first tile past the set's end shows the first page; one inside a row
  // starts the row.
  post(VIEWER_TILES_LAYER, INSPECT_SCROLL1);
  post(VIEWER_TILES_FIRST, 0x1000);
  EXPECT_EQ(shown().tiles.first, 0u);
  post(VIEWER_TILES_FIRST, 21);
  EXPECT_EQ(shown().tiles.first, 16u);
  EXPECT_EQ(shown().tiles.status, "128 fliser, 16-127 vist");
}

// The grey palette draws pen n as 17 x n and pen 15 in the viewers' own
// grey, pixel for pixel from the decoded set; a palette draws the colour
// table's colours of the layer's palette.
TEST_F(Viewers, ATilePageShowsTheDecodedPensThroughTheChosenPalette) {
  open(DEBUG_WINDOW_TILES);
  post(VIEWER_TILES_LAYER, INSPECT_SCROLL1);
  post(VIEWER_TILES_PALETTE, -1);
  const ViewerPicture& grey = shown().tiles.sheet;
  ASSERT_EQ(grey.width, 128);
  int wrong = 0;
  for (uint32_t tile = 0; tile < 128; ++tile)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t pen = gameGraphics.scroll1.pixels[tile * 64 + uint32_t(y * 8 + x)];
        const uint32_t want = pen == 15 ? VIEWER_TRANSPARENT : 0x111111u * pen;
        const int32_t px = int32_t(tile % 16) * 8 + x, py = int32_t(tile / 16) * 8 + y;
        wrong += grey.pixels[size_t(py * grey.width + px)] != want;
      }
  EXPECT_EQ(wrong, 0);

  post(VIEWER_TILES_PALETTE, 2);
  const ViewerPicture& coloured = shown().tiles.sheet;
  EXPECT_NE(coloured.serial, 0u);
  wrong = 0;
  for (uint32_t i = 0; i < 64; ++i) {  // tile 0x41's pixels
    const uint8_t pen = gameGraphics.scroll1.pixels[0x41 * 64 + i];
    const uint32_t want = pen == 15 ? VIEWER_TRANSPARENT : xrgbOf332(board.colourTable[(32 + 2) * 16 + pen]);
    wrong += coloured.pixels[size_t((32 + int32_t(i / 8)) * 128 + 8 + int32_t(i % 8))] != want;
  }
  EXPECT_EQ(wrong, 0);
}

// Every colour of the table at its swatch, and the one under the pointer
// named with its palette RAM word and the colour the picture shows.
TEST_F(Viewers, TheColourUnderThePointerIsNamedWithItsWordAndRgb) {
  frames(120);
  open(DEBUG_WINDOW_PALETTES);
  const PalettesView& palettes = shown().palettes;
  ASSERT_FALSE(palettes.pages);  // the demo has no graphics RAM: the whole table
  ASSERT_EQ(palettes.colours.size(), 4096u);
  EXPECT_EQ(palettes.groups.size(), 8u);
  uint32_t known = 0;
  for (uint32_t n = 512; n < 1024 && !known; ++n)
    if (paletteWord(n) != 0) known = n;
  ASSERT_NE(known, 0u) << "the demo sets no scroll-1 colour";
  int32_t x = 0, y = 0;
  paletteSwatchOf(int32_t(known), &x, &y);
  EXPECT_EQ(palettes.table.pixels[size_t(y * palettes.table.width + x)], xrgbOf332(board.colourTable[known]));
  post(VIEWER_HOVER, DEBUG_WINDOW_PALETTES, viewerPosition(x, y));
  char want[96];
  std::snprintf(want, sizeof want, "Farge 0x%03X (palett %u, penn %u): ord 0x%04X, RGB #%06X", known,
                known / 16, known % 16, paletteWord(known), xrgbOf332(board.colourTable[known]));
  EXPECT_EQ(shown().palettes.hovered, want);
  EXPECT_EQ(shown().palettes.hoveredIndex, int32_t(known));
  // Outside the table's swatches: nothing.
  post(VIEWER_HOVER, DEBUG_WINDOW_PALETTES, viewerPosition(70, 3));
  EXPECT_EQ(shown().palettes.hoveredIndex, -1);
  EXPECT_EQ(paletteSwatchAt(shown().palettes, 63, 63), 4095);
  EXPECT_EQ(paletteSwatchAt(shown().palettes, 15, 63), 4 * 512 + 511);
  EXPECT_EQ(paletteSwatchAt(shown().palettes, 16, 0), 512);
  EXPECT_EQ(paletteSwatchAt(shown().palettes, 0, 64), -1);
}

// The list as the object RAM holds it up to its end marker, a row each,
// the row under the pointer kept for the outline on the game's picture.
TEST_F(Viewers, TheObjectListHasTheDemosEntriesUpToItsEndMarker) {
  frames(200);
  open(DEBUG_WINDOW_OBJECTS);
  uint32_t entries = 0;
  while (entries < 256 && objectWord(entries, 3) != 0xFF00) ++entries;
  const ObjectsView& objects = shown().objects;
  ASSERT_TRUE(objects.list.valid);
  ASSERT_EQ(objects.list.objects.size(), entries);
  ASSERT_GT(entries, 4u);  // the ship and the four markers at least
  EXPECT_EQ(objects.status, std::to_string(entries) + " objekter, liste ved 0x900000");
  ASSERT_EQ(objects.lines.size(), entries + 1);
  char first[96];
  std::snprintf(first, sizeof first, "0\t%u\t%u\t0x%04X\t", objectWord(0, 0), objectWord(0, 1),
                objectWord(0, 2));
  EXPECT_EQ(objects.lines[1].rfind(first, 0), 0u) << objects.lines[1];
  EXPECT_NE(objects.lines[1].find("\t2x2\t0x900000"), std::string::npos) << objects.lines[1];  // the ship
  post(VIEWER_HOVER, DEBUG_WINDOW_OBJECTS, 2);
  EXPECT_EQ(shown().objects.hoveredEntry, 2);
  post(VIEWER_HOVER, DEBUG_WINDOW_OBJECTS, VIEWER_NOWHERE);
  EXPECT_EQ(shown().objects.hoveredEntry, -1);
}

// A scroll layer's whole map with the window the picture shows of it: as
// big as the picture, where the layer's scroll registers put it.
TEST_F(Viewers, ALayersMapShowsTheVisibleWindowAndItsScroll) {
  frames(100);
  open(DEBUG_WINDOW_LAYERS);
  for (int32_t layer : {INSPECT_SCROLL3, INSPECT_SCROLL2, INSPECT_SCROLL1}) {
    SCOPED_TRACE(layer);
    post(VIEWER_LAYERS_LAYER, layer);
    const LayersView& view = shown().layers;
    const int32_t size = 64 * inspectTileSize(InspectLayer(layer));
    EXPECT_EQ(view.picture.width, size);
    EXPECT_EQ(view.picture.height, size);
    int32_t area = 0;
    for (const InspectRect& r : view.map.visible) area += r.width * r.height;
    EXPECT_EQ(area, ENGINE_PICTURE_WIDTH * ENGINE_PICTURE_HEIGHT);
    const int16_t scroll[3][2] = {
        {video.scroll1X, video.scroll1Y}, {video.scroll2X, video.scroll2Y}, {video.scroll3X, video.scroll3Y}};
    ASSERT_GE(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[2],
              "Rulling X " + std::to_string(scroll[layer][0]) + ", Y " + std::to_string(scroll[layer][1]));
    EXPECT_EQ(view.lines[1].rfind("Kart ved 0x9", 0), 0u) << view.lines[1];
  }
  // Scroll 3 moves a pixel a frame: its map and scroll are read again once
  // within the refresh's passes, not at every present.
  post(VIEWER_LAYERS_LAYER, INSPECT_SCROLL3);
  const std::string before = shown().layers.lines[2];
  std::set<std::string> had;
  for (uint32_t n = 0; n < LAYERS_REFRESH_PASSES; ++n) {
    frames(1);
    had.insert("Rulling X " + std::to_string(video.scroll3X) + ", Y " + std::to_string(video.scroll3Y));
    present(state);
  }
  EXPECT_NE(shown().layers.lines[2], before);
  EXPECT_EQ(had.count(shown().layers.lines[2]), 1u) << shown().layers.lines[2];
}

// The tune keys the YM2151's channels from the start; a coin's sound plays
// on one of the OKI's voices.
TEST_F(Viewers, TheSoundWindowShowsKeyedChannelsAndAPlayingVoice) {
  open(DEBUG_WINDOW_SOUND);
  frames(240);
  present(state);
  const SoundView& sound = shown().sound;
  ASSERT_TRUE(sound.sound.present);
  int keyed = 0;
  for (const InspectFmChannel& channel : sound.sound.channels) keyed += channel.keyOn;
  EXPECT_GT(keyed, 0);
  ASSERT_EQ(sound.active.size(), sound.lines.size());
  for (int n = 0; n < 8; ++n) EXPECT_EQ(sound.active[size_t(1 + n)] != 0, sound.sound.channels[n].keyOn) << n;
  ASSERT_EQ(sound.lines.size(), 18u);
  EXPECT_EQ(sound.lines[0], "YM2151");
  EXPECT_EQ(sound.lines[9].rfind("Tidtaker A: ", 0), 0u);
  EXPECT_NE(sound.lines[9].find("IRQ p\xC3\xA5"), std::string::npos) << sound.lines[9];  // the tune's tick

  EngineInput coin{};
  coin.players[0].coin = true;
  frames(1, coin);
  bool playing = false;
  for (int frame = 0; frame < 30 && !playing; ++frame) {
    frames(1);
    present(state);
    for (size_t n = 12; n < 16; ++n)
      playing |= shown().sound.lines[n].find("spiller frase") != std::string::npos;
  }
  EXPECT_TRUE(playing);
  EXPECT_EQ(shown().sound.lines[16].rfind("Kommandol\xC3\xA5s 0x", 0), 0u);
  EXPECT_EQ(shown().sound.lines[17].rfind("Z80-bank ", 0), 0u);
}

// A pixel of the ship (entry 0, in front of every other object): the
// inspector names the entry, the tile and its address in object RAM, and a
// click on the address opens the memory window there. Which pixels the ship
// drew is found without the inspector: those that change when the sprites
// are switched off, inside the ship's block and no other entry's.
TEST_F(Viewers, TheInspectorNamesTheShipsEntryAndItsAddressOpensTheMemoryWindow) {
  frames(200);
  open(DEBUG_WINDOW_OBJECTS);
  open(DEBUG_WINDOW_INSPECTOR);
  const std::vector<InspectObject> objects = shown().objects.list.objects;
  ASSERT_FALSE(objects.empty());
  const InspectObject ship = objects[0];
  std::vector<uint8_t> with(ENGINE_PICTURE_WIDTH * ENGINE_PICTURE_HEIGHT), without(with.size());
  auto take = [](std::vector<uint8_t>& into) {
    const EngineFrame frame = engineFrame();
    for (int y = 0; y < ENGINE_PICTURE_HEIGHT; ++y)
      for (int x = 0; x < ENGINE_PICTURE_WIDTH; ++x)
        into[size_t(y * ENGINE_PICTURE_WIDTH + x)] = frame.pixels[y * frame.pitch + x];
  };
  take(with);
  engineSetLayer(ENGINE_SPRITES, false);
  engineRedraw();
  take(without);
  engineSetLayer(ENGINE_SPRITES, true);
  engineRedraw();
  auto inside = [](const InspectObject& o, int x, int y) {
    return x >= o.left && y >= o.top && x < o.left + int32_t(o.pixelWidth) &&
           y < o.top + int32_t(o.pixelHeight);
  };
  int px = -1, py = -1;
  for (int y = 0; y < ENGINE_PICTURE_HEIGHT && px < 0; ++y)
    for (int x = 0; x < ENGINE_PICTURE_WIDTH && px < 0; ++x) {
      if (!inside(ship, x, y) || with[size_t(y * ENGINE_PICTURE_WIDTH + x)] == without[size_t(y * 384 + x)])
        continue;
      bool alone = true;
      for (size_t n = 1; n < objects.size(); ++n) alone &= !inside(objects[n], x, y);
      if (alone) px = x, py = y;
    }
  ASSERT_GE(px, 0) << "the ship draws no pixel of its own";

  post(VIEWER_INSPECT, 0, viewerPosition(px, py));
  const InspectorView& inspector = shown().inspector;
  ASSERT_TRUE(inspector.pixel.valid);
  EXPECT_EQ(inspector.pixel.source, InspectSource::Object);
  EXPECT_EQ(inspector.pixel.objectEntry, 0);
  EXPECT_EQ(inspector.pixel.address, 0x900000u);
  EXPECT_TRUE(inspector.pixel.matchesFrame);
  const std::string text = viewerTexts(headlessShown().debugWindows);
  EXPECT_NE(text.find("Tegnet av: objekt, oppf\xC3\xB8ring 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Adresse 0x900000\n"), std::string::npos) << text;
  char pixel[32];
  std::snprintf(pixel, sizeof pixel, "Punkt (%d, %d)\n", px, py);
  EXPECT_NE(text.find(pixel), std::string::npos) << text;

  // The address's button, as the host posts it.
  HostEvent memory{HOST_DEBUG, DEBUG_ACTION_MEMORY_AT};
  memory.value = DEBUG_68000;
  memory.address = inspector.pixel.address;
  headlessPost(memory);
  pumpEvents(state);
  present(state);
  EXPECT_TRUE(debugWindowOpen(state, DEBUG_WINDOW_MEMORY));
  EXPECT_EQ(headlessShown().debugWindows.memory.address, 0x900000u);
}

// With every viewer closed nothing of theirs is made, however many frames
// run; a closed viewer's record stays as it was while another is open.
TEST_F(Viewers, ClosedViewersMakeNothing) {
  for (int n = 0; n < 20; ++n) pass();
  const ViewerWindows& v = headlessShown().debugWindows.viewers;
  EXPECT_EQ(v.passes, 0u);
  EXPECT_EQ(v.tiles.sheet.serial, 0u);
  EXPECT_TRUE(v.palettes.colours.empty());
  EXPECT_FALSE(v.objects.list.valid);
  EXPECT_EQ(v.layers.picture.serial, 0u);
  EXPECT_FALSE(v.sound.sound.present);
  open(DEBUG_WINDOW_SOUND);
  for (int n = 0; n < 5; ++n) pass();
  EXPECT_EQ(shown().passes, 6u);
  EXPECT_TRUE(shown().sound.sound.present);
  EXPECT_EQ(shown().tiles.sheet.serial, 0u);
  EXPECT_TRUE(shown().palettes.colours.empty());
}

// A script's copy of the open viewers' texts, written when they change.
TEST_F(Viewers, TheTextsGoToTheFileTheEnvironmentNames) {
  setVariable("BRAVIK_DEBUG_TEXT", "viewers.txt");
  open(DEBUG_WINDOW_TILES);
  post(VIEWER_HOVER, DEBUG_WINDOW_TILES, viewerPosition(8 + 3, 32 + 3));
  setVariable("BRAVIK_DEBUG_TEXT", nullptr);
  EXPECT_EQ(readFile("viewers.txt"), "[Fliser]\n128 fliser, 0-127 vist\nKode 0x0041 (flis 65)\n");
}

}  // namespace
