/*
 * Builds the texts and pictures of the debug windows from what the inspect functions report, and
 * keeps them in state.debugWindows.viewers. prepareViewers is the pass before a present: it fills
 * the windows that are open, then lets writeTextsFile write their texts. takeViewerEvent changes
 * the choices kept in the same views. A new layer, palette or page is prepared at once, while a
 * hover position is stored and described when its window is next prepared.
 */
#include "desktop/viewers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/host_files.h"
#include "control/chip_view.h"
#include "control/engine.h"

namespace {

// The layers as the menu's "&Lag" names them.
constexpr const char* LAYER_CAPTIONS[INSPECT_LAYER_COUNT] = {"Rullende 1", "Rullende 2", "Rullende 3",
                                                             "Figurer"};
constexpr const char* PAGE_CAPTIONS[6] = {"Figurer",    "Rullende 1", "Rullende 2",
                                          "Rullende 3", "Stjerner 1", "Stjerner 2"};

// snprintf cuts a text off after 255 characters. The values travel as C varargs, so a std::string
// has to be passed as c_str(), and each type has to match its conversion in the pattern.
std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// A new picture replaces the old one; its serial changes only when a pixel does.
void takePicture(ViewerPicture& shown, InspectPicture&& made) {
  if (shown.width == made.width && shown.height == made.height && shown.pixels == made.pixels) return;
  shown.width = made.width;
  shown.height = made.height;
  shown.pixels = std::move(made.pixels);
  ++shown.serial;
}

// ---- "Fliser" -------------------------------------------------------------------
InspectTileSheet sheetOf(const TilesView& view) {
  // One description serves both the drawing in prepareTiles and the hit test in
  // describeHoveredTile; with separate settings the pointer could name another tile than the one
  // under it.
  InspectTileSheet sheet;
  sheet.layer = InspectLayer(view.layer);
  sheet.first = view.first;
  sheet.count = TILES_PER_ROW * TILE_ROWS;
  sheet.perRow = TILES_PER_ROW;
  sheet.palette = view.palette;
  sheet.transparent = VIEWER_TRANSPARENT;
  return sheet;
}

void describeHoveredTile(TilesView& view) {
  view.hovered.clear();
  if (view.hoverAt == VIEWER_NOWHERE) return;
  const InspectTileAt at = inspectTileAt(sheetOf(view), viewerX(view.hoverAt), viewerY(view.hoverAt));
  if (at.index >= 0) view.hovered = format("Kode 0x%04X (flis %d)", at.code, at.index);
}

// The count, the texts and the tile size are renewed on each call, the picture only with refresh.
// The count has to come first, since the page start is checked against it.
void prepareTiles(TilesView& view, bool refresh) {
  const auto layer = InspectLayer(view.layer);
  view.count = inspectTileCount(layer);
  view.tileSize = inspectTileSize(layer);
  if (view.first >= view.count) view.first = 0;
  if (refresh) takePicture(view.sheet, inspectTiles(sheetOf(view)));
  // last is one past the final tile shown: with 10 tiles, first at 0 and a page that holds more,
  // the text reads "10 fliser, 0-9 vist". A count of 0 has its own text because last - 1 would
  // wrap round to 4294967295.
  const uint32_t last = std::min(view.count, view.first + TILES_PER_ROW * TILE_ROWS);
  view.status = view.count == 0 ? std::string("Ingen fliser")
                                : format("%u fliser, %u-%u vist", view.count, view.first, last - 1);
  describeHoveredTile(view);
}

// ---- "Paletter" -------------------------------------------------------------------
void describeHoveredColour(PalettesView& view) {
  view.hoveredIndex = view.hoverAt == VIEWER_NOWHERE
                          ? -1
                          : paletteSwatchAt(view, viewerX(view.hoverAt), viewerY(view.hoverAt));
  view.hovered.clear();
  if (view.hoveredIndex < 0) return;
  const InspectColour& colour = view.colours[size_t(view.hoveredIndex)];
  // A palette is 16 colours in a row, so index 0x123 (291) is palette 18, pen 3.
  view.hovered = format("Farge 0x%03X (palett %u, penn %u): ord 0x%04X, RGB #%06X", colour.index,
                        colour.index / 16, colour.index % 16, colour.word, colour.rgb);
}

void preparePalettes(PalettesView& view) {
  InspectColourTable table = inspectColourTable();
  view.pages = table.pages;
  view.colours = std::move(table.colours);
  // Rounded up to whole groups of 512 colours, which is 32 palettes of 16: 2048 colours make 4
  // groups, 2049 make 5, an empty table none.
  const int32_t groups = int32_t(view.colours.size() + 511) / 512;
  view.groups.clear();
  // The captions cover 6 groups with pages and 4 without. A later group is named by its palettes:
  // group 4 without pages becomes "Paletter 128-159".
  for (int32_t g = 0; g < groups; ++g)
    view.groups.push_back(g < (view.pages ? 6 : 4) ? std::string(PAGE_CAPTIONS[g])
                                                   : format("Paletter %d-%d", g * 32, g * 32 + 31));
  InspectPicture picture;
  // One pixel per colour: a group is a block 16 wide and 32 high, and a row of groups that is only
  // partly filled still takes its full height.
  picture.width = PALETTE_GROUPS_PER_ROW * 16;
  picture.height = (groups + PALETTE_GROUPS_PER_ROW - 1) / PALETTE_GROUPS_PER_ROW * 32;
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), VIEWER_TRANSPARENT);
  for (size_t n = 0; n < view.colours.size(); ++n) {
    int32_t x = 0, y = 0;
    paletteSwatchOf(int32_t(n), &x, &y);
    picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] = view.colours[n].rgb;
  }
  takePicture(view.table, std::move(picture));
  describeHoveredColour(view);
}

// ---- "Objekter" --------------------------------------------------------------------
const char* flipsOf(const InspectObject& object) {
  return object.flipX ? (object.flipY ? "XY" : "X") : (object.flipY ? "Y" : "-");
}

void prepareObjects(ObjectsView& view) {
  view.list = inspectObjectList();
  view.status = view.list.valid ? format("%u objekter, liste ved 0x%06X", unsigned(view.list.objects.size()),
                                         view.list.address)
                                : std::string("Ingen objektliste");
  view.lines.clear();
  // Tabs separate the columns, and the row pattern below has to keep the same eight in the same
  // order. The heading stays when there are no objects, so object n of the list is in line n + 1.
  view.lines.push_back("Nr\tX\tY\tKode\tPalett\tSpeil\tStr.\tAdresse");
  for (const InspectObject& object : view.list.objects)
    view.lines.push_back(format("%u\t%u\t%u\t0x%04X\t%u\t%s\t%ux%u\t0x%06X", object.entry, object.x, object.y,
                                object.code, object.palette, flipsOf(object), object.width, object.height,
                                object.address));
  // The list may have become shorter since the pointer last moved, so the entry is checked against
  // the new length.
  if (view.hoveredEntry >= int32_t(view.list.objects.size())) view.hoveredEntry = -1;
}

// ---- "Lag" -------------------------------------------------------------------------
void describeHoveredCell(LayersView& view) {
  // The cell is read on each call, so its code and attribute follow the game even in passes that
  // leave the map picture as it was.
  view.hovered.clear();
  if (view.hoverAt == VIEWER_NOWHERE) return;
  const InspectMapCell cell =
      inspectMapCell(InspectLayer(view.layer), viewerX(view.hoverAt), viewerY(view.hoverAt));
  if (cell.valid)
    view.hovered = format("Celle (%d, %d): kode 0x%04X, attributt 0x%04X, adresse 0x%06X", cell.column,
                          cell.row, cell.code, cell.attribute, cell.address);
}

void describeLayer(LayersView& view) {
  // Works from the stored map alone, so the scroll values shown are those of the last refresh in
  // prepareLayers.
  const InspectLayerMap& map = view.map;
  view.lines.clear();
  if (!map.valid) {
    view.lines.push_back("Ingen spill lastet");
    return;
  }
  view.lines.push_back(format("%s: %s", LAYER_CAPTIONS[view.layer], map.drawn ? "tegnes" : "tegnes ikke"));
  if (map.baseRegisterMode)
    view.lines.push_back(format("Basisregister 0x%04X: kart ved 0x%06X", map.baseRegister, map.address));
  else
    view.lines.push_back(format("Kart ved 0x%06X", map.address));
  view.lines.push_back(format("Rulling X %d, Y %d", map.scrollX, map.scrollY));
  if (!map.rowScrollOn) {
    view.lines.push_back("Radrulling: av");
    return;
  }
  view.lines.push_back("Radrulling: p\xC3\xA5 (forskyvning per linje)");
  // Sixteen values to a line, headed by the number of the first: 224 values would give 14 lines,
  // from 0 to 208. The inner test on size() ends a last line that is not full.
  for (size_t line = 0; line < map.rowScroll.size(); line += 16) {
    std::string text = format("%3u:", unsigned(line));
    for (size_t n = line; n < line + 16 && n < map.rowScroll.size(); ++n)
      text += format(" %d", map.rowScroll[n]);
    view.lines.push_back(text);
  }
}

void prepareLayers(LayersView& view, bool refresh) {
  if (refresh) {
    view.map = inspectLayerMap(InspectLayer(view.layer), VIEWER_TRANSPARENT);
    takePicture(view.picture, std::move(view.map.map));
    // takePicture leaves its argument untouched when the picture has not changed, so the move
    // alone does not empty it. This drops the second set of pixels in either case.
    view.map.map = InspectPicture{};  // the pixels live in picture
  }
  describeLayer(view);
  describeHoveredCell(view);
}

// ---- "Lyd" -------------------------------------------------------------------------
std::string operatorsOf(uint8_t bits) {
  // Bit n stands for NAMES[n]: 0x05 gives "M1 M2", and 0 gives an empty text.
  static constexpr const char* NAMES[4] = {"M1", "C1", "M2", "C2"};
  std::string text;
  for (int n = 0; n < 4; ++n)
    if (bits >> n & 1) text += std::string(text.empty() ? "" : " ") + NAMES[n];
  return text;
}

std::string timerLine(const char* name, const InspectFmTimer& timer) {
  return format("Tidtaker %s: 0x%03X, %s, IRQ %s%s", name, timer.value,
                timer.running ? "g\xC3\xA5r" : "stopp", timer.irqEnabled ? "p\xC3\xA5" : "av",
                timer.overflow ? ", flagg satt" : "");
}

// Adds to both lists at once, so that active[n] belongs to lines[n]. A line pushed straight into
// view.lines would shift the marks of those after it.
void addSoundLine(SoundView& view, std::string text, bool active = false) {
  view.lines.push_back(std::move(text));
  view.active.push_back(active);
}

void prepareSound(SoundView& view) {
  view.sound = inspectSound();
  const InspectSound& sound = view.sound;
  view.lines.clear();
  view.active.clear();
  if (!sound.present) {
    addSoundLine(view, engineGameLoaded() ? "Spillet har ikke lydkort" : "Ingen spill lastet");
    return;
  }
  addSoundLine(view, "YM2151");
  for (int n = 0; n < 8; ++n) {
    const InspectFmChannel& c = sound.channels[n];
    // The key code holds the octave in bits 4-6 and the note in the low four: 0x4A is octave 4,
    // note 10. The operators are padded to 11 characters, the length of "M1 C1 M2 C2", so the
    // columns after them stay in place. Their temporary string lives until the whole call is done,
    // so c_str() holds while format reads it.
    addSoundLine(
        view,
        format("Kanal %d: %s %-11s kode 0x%02X (oktav %u note %2u) alg %u tilb %u "
               "niv\xC3\xA5 %u/%u/%u/%u %s%s",
               n + 1, c.keyOn ? "p\xC3\xA5" : "av", operatorsOf(c.operatorsOn).c_str(), c.keyCode,
               c.keyCode >> 4 & 7, c.keyCode & 15, c.algorithm, c.feedback, c.totalLevels[0],
               c.totalLevels[1], c.totalLevels[2], c.totalLevels[3], c.left ? "V" : "-", c.right ? "H" : "-"),
        c.keyOn);
  }
  addSoundLine(view, timerLine("A", sound.timerA));
  addSoundLine(view, timerLine("B", sound.timerB));
  addSoundLine(view, "OKI MSM6295");
  for (int n = 0; n < 4; ++n) {
    const InspectOkiVoice& v = sound.voices[n];
    if (v.playing)
      addSoundLine(view,
                   format("Stemme %d: spiller frase %d, demping %u (adresse 0x%05X, slutt 0x%05X)", n + 1,
                          v.phrase, v.attenuation, v.address, v.end),
                   true);
    else
      addSoundLine(view, format("Stemme %d: stille, demping %u", n + 1, v.attenuation));
  }
  addSoundLine(
      view, format("Kommandol\xC3\xA5s 0x%02X, fadel\xC3\xA5s 0x%02X", sound.latches[0], sound.latches[1]));
  addSoundLine(view, format("Z80-bank %u", sound.bank));
}

// ---- "Inspektør" ---------------------------------------------------------------------
const char* sourceCaption(InspectSource source) {
  // describePixel deals with Object and Backdrop itself before it calls this, so the default is a
  // fallback there.
  switch (source) {
    case InspectSource::Scroll1:
      return "rullende 1";
    case InspectSource::Scroll2:
      return "rullende 2";
    case InspectSource::Scroll3:
      return "rullende 3";
    case InspectSource::Scroll2OverObjects:
      return "rullende 2 (foran objektene)";
    default:
      return "objekt";
  }
}

// Words the pixel that inspect stored at the click and reads nothing new from the game. The passes
// of prepareViewers therefore repeat the same answer until the next click.
void describePixel(InspectorView& view) {
  view.lines.clear();
  if (!view.asked) {
    view.lines.push_back("Klikk p\xC3\xA5 et punkt i bildet");
    return;
  }
  const InspectPixel& p = view.pixel;
  view.lines.push_back(format("Punkt (%d, %d)", view.x, view.y));
  if (!p.valid) {
    view.lines.push_back("Ikke noe bilde der");
    return;
  }
  if (p.source == InspectSource::Backdrop) {
    view.lines.push_back("Ingen lag tegnet punktet (bakgrunn)");
  } else {
    if (p.source == InspectSource::Object)
      view.lines.push_back(format("Tegnet av: objekt, oppf\xC3\xB8ring %d", p.objectEntry));
    else
      view.lines.push_back(
          format("Tegnet av: %s, celle (%d, %d)", sourceCaption(p.source), p.mapColumn, p.mapRow));
    view.lines.push_back(format("Kode 0x%04X (flis %u), attributt 0x%04X", p.code, p.tile, p.attribute));
    view.lines.push_back(format("Palett %u, penn %u (farge 0x%03X)", p.palette, p.pen, p.colourIndex));
  }
  view.lines.push_back(format("Ord 0x%04X, RGB #%06X", p.word, p.rgb));
  if (p.source != InspectSource::Backdrop) view.lines.push_back(format("Adresse 0x%06X", p.address));
  if (!p.matchesFrame) view.lines.push_back("Minnet er endret siden bildet ble tegnet");
}

void inspect(InspectorView& view, int32_t x, int32_t y) {
  view.asked = true;
  view.x = x;
  view.y = y;
  view.pixel = inspectPixel(x, y);
  describePixel(view);
}

// ---- The texts for a script ----------------------------------------------------
void appendLines(std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) text += line + "\n";
}

void writeTextsFile(DebugWindows& windows) {
  const char* path = std::getenv("BRAVIK_DEBUG_TEXT");
  // Unset and empty both mean that no file is wanted.
  if (!path || !*path) return;
  std::string text = viewerTexts(windows);
  std::string& written = windows.viewers.textsWritten;
  if (text == written) return;
  // The text is remembered only once the file has been replaced, so a write that failed is tried
  // again in the next pass even if nothing has changed.
  if (replaceFile(path, text.data(), text.size()).ok()) written = std::move(text);
}

}  // namespace

std::string viewerTexts(const DebugWindows& windows) {
  const ViewerWindows& v = windows.viewers;
  std::string text;
  auto section = [&](DebugWindowId id) {
    if (!windows.open[id]) return false;
    text += std::string("[") + DEBUG_WINDOWS[id].title + "]\n";
    return true;
  };
  // The hover text gets its line even when it is empty, so this section keeps the same number of
  // lines.
  if (section(DEBUG_WINDOW_TILES)) text += v.tiles.status + "\n" + v.tiles.hovered + "\n";
  if (section(DEBUG_WINDOW_PALETTES)) text += v.palettes.hovered + "\n";
  if (section(DEBUG_WINDOW_OBJECTS)) {
    text += v.objects.status + "\n";
    appendLines(text, v.objects.lines);
    text += format("Pekt p\xC3\xA5: %d\n", v.objects.hoveredEntry);
  }
  if (section(DEBUG_WINDOW_LAYERS)) {
    appendLines(text, v.layers.lines);
    text += v.layers.hovered + "\n";
  }
  if (section(DEBUG_WINDOW_SOUND)) appendLines(text, v.sound.lines);
  if (section(DEBUG_WINDOW_INSPECTOR)) appendLines(text, v.inspector.lines);
  return text;
}

void prepareViewers(DesktopState& state) {
  DebugWindows& windows = state.debugWindows;
  ViewerWindows& v = windows.viewers;
  const bool any = windows.open[DEBUG_WINDOW_TILES] || windows.open[DEBUG_WINDOW_PALETTES] ||
                   windows.open[DEBUG_WINDOW_OBJECTS] || windows.open[DEBUG_WINDOW_LAYERS] ||
                   windows.open[DEBUG_WINDOW_SOUND] || windows.open[DEBUG_WINDOW_INSPECTOR];
  if (!any) return;
  // Both pictures go by this one counter, which stands still while no viewer is open. Pass 0 makes
  // both, pass 15 the map and pass 30 both again.
  const uint32_t pass = v.passes++;
  if (windows.open[DEBUG_WINDOW_TILES]) prepareTiles(v.tiles, pass % TILES_REFRESH_PASSES == 0);
  if (windows.open[DEBUG_WINDOW_PALETTES]) preparePalettes(v.palettes);
  if (windows.open[DEBUG_WINDOW_OBJECTS]) prepareObjects(v.objects);
  if (windows.open[DEBUG_WINDOW_LAYERS]) prepareLayers(v.layers, pass % LAYERS_REFRESH_PASSES == 0);
  if (windows.open[DEBUG_WINDOW_SOUND]) prepareSound(v.sound);
  if (windows.open[DEBUG_WINDOW_INSPECTOR]) describePixel(v.inspector);
  // Has to come after the windows are prepared, or the file would be one pass behind. When the
  // last viewer closes, the return above skips this too, and the file keeps its last texts.
  writeTextsFile(windows);
}

bool takeViewerEvent(DesktopState& state, const HostEvent& event) {
  ViewerWindows& v = state.debugWindows.viewers;
  // What event.value means depends on the code: the window for a hover, the choice itself for the
  // tile and layer entries. A value out of range is ignored but still answered with true, as the
  // event was a viewer's.
  switch (event.code) {
    case VIEWER_HOVER:
      if (event.value == DEBUG_WINDOW_TILES) v.tiles.hoverAt = event.address;
      if (event.value == DEBUG_WINDOW_PALETTES) v.palettes.hoverAt = event.address;
      if (event.value == DEBUG_WINDOW_LAYERS) v.layers.hoverAt = event.address;
      if (event.value == DEBUG_WINDOW_OBJECTS)
        v.objects.hoveredEntry = event.address == VIEWER_NOWHERE ? -1 : int32_t(event.address);
      return true;
    case VIEWER_TILES_LAYER:
      if (event.value < 0 || event.value >= INSPECT_LAYER_COUNT) return true;
      v.tiles.layer = event.value;
      // The old start was a place among the other layer's tiles, so the new layer is shown from
      // its beginning.
      v.tiles.first = 0;
      prepareTiles(v.tiles, true);
      return true;
    case VIEWER_TILES_PALETTE:
      v.tiles.palette = std::clamp(event.value, -1, 31);
      prepareTiles(v.tiles, true);
      return true;
    case VIEWER_TILES_FIRST:
      // Negative values become 0 before the cast, which would otherwise make them huge. The
      // division then rounds down to the start of a row: with rows of 16, 37 would become 32. A
      // start past the last tile is put right by prepareTiles.
      v.tiles.first = uint32_t(std::max(0, event.value)) / TILES_PER_ROW * TILES_PER_ROW;
      prepareTiles(v.tiles, true);
      return true;
    case VIEWER_LAYERS_LAYER:
      // Stops at the third scroll layer, unlike the tile window above, which also takes the
      // figures.
      if (event.value < 0 || event.value > INSPECT_SCROLL3) return true;
      v.layers.layer = event.value;
      prepareLayers(v.layers, true);
      return true;
    case VIEWER_INSPECT:
      inspect(v.inspector, viewerX(event.address), viewerY(event.address));
      return true;
    default:
      return false;
  }
}
