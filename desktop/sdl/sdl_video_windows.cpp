// The video chip's and the sound board's windows: the tile sets, the colour
// table, the object list, the scroll layers, the sound chips, and the frame
// inspector's answer, drawn from the frontend's records (desktop/
// viewer_data.h). Their pictures go into textures of their own, uploaded
// only when a picture's serial changed; a closed window's texture is not
// touched. The pointer's place on a picture, a choice and a click on the
// game's picture with the inspector on go to the frontend as HOST_DEBUG
// events (a ViewerAction); the frontend answers in the next present.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "control/debug.h"
#include "desktop/sdl/sdl_debug_windows.h"
#include "desktop/sdl/sdl_host.h"

namespace {

// Outlines on the game's picture and on a layer's map: a yellow no 8-bit
// colour is, two pixels wide.
constexpr ImU32 OUTLINE = IM_COL32(0xFF, 0xE0, 0x20, 0xFF);
constexpr ImU32 GROUP_FRAME = IM_COL32(0x90, 0x90, 0x90, 0xFF);
constexpr ImU32 INSPECTED = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
const ImVec4 ACTIVE_TEXT(0.0f, 0.55f, 0.0f, 1.0f);
constexpr float PALETTE_SWATCH = 6.0f;
constexpr float LAYER_MAP_SIZES[3] = {256.0f, 512.0f, 1024.0f};

enum ViewerTextureSlot { TEXTURE_TILES, TEXTURE_PALETTES, TEXTURE_LAYERS, TEXTURE_SLOTS };
struct ViewerTexture {
  SDL_Renderer* renderer = nullptr;  // a texture dies with its renderer
  SDL_Texture* texture = nullptr;
  int32_t width = 0, height = 0;
  uint32_t serial = 0;
};
ViewerTexture textures[TEXTURE_SLOTS];

// The picture in its slot's texture, uploaded again only when it changed.
SDL_Texture* textureOf(ViewerTextureSlot slot, const ViewerPicture& picture) {
  ViewerTexture& t = textures[slot];
  if (t.renderer != sdl.renderer) t = ViewerTexture{sdl.renderer};
  if (picture.width <= 0 || picture.height <= 0 || !sdl.renderer) return nullptr;
  if (!t.texture || t.width != picture.width || t.height != picture.height) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                  picture.width, picture.height);
    if (!t.texture) return nullptr;
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    t.width = picture.width;
    t.height = picture.height;
    t.serial = picture.serial - 1;
  }
  if (t.serial != picture.serial) {
    SDL_UpdateTexture(t.texture, nullptr, picture.pixels.data(), picture.width * 4);
    t.serial = picture.serial;
  }
  return t.texture;
}

// The pointer's place on each window's picture as last told to the frontend.
uint32_t hoverTold[DEBUG_WINDOW_COUNT] = {VIEWER_NOWHERE, VIEWER_NOWHERE, VIEWER_NOWHERE,
                                          VIEWER_NOWHERE, VIEWER_NOWHERE, VIEWER_NOWHERE,
                                          VIEWER_NOWHERE, VIEWER_NOWHERE, VIEWER_NOWHERE};
void tellHover(DebugWindowId window, uint32_t at) {
  if (hoverTold[window] == at) return;
  hoverTold[window] = at;
  postDebug(DebugAction(VIEWER_HOVER), window, at);
}

// A picture drawn scale times its size; the pointer's place on it (in the
// picture's pixels) goes to the frontend while it is over it.
ImVec2 drawPicture(DebugWindowId window, ViewerTextureSlot slot, const ViewerPicture& picture, float scale) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  SDL_Texture* texture = textureOf(slot, picture);
  const ImVec2 size(float(picture.width) * scale, float(picture.height) * scale);
  if (!texture) {
    tellHover(window, VIEWER_NOWHERE);
    return origin;
  }
  ImGui::Image(texture, size);
  if (ImGui::IsItemHovered()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int32_t x = std::clamp(int32_t((mouse.x - origin.x) / scale), 0, picture.width - 1);
    const int32_t y = std::clamp(int32_t((mouse.y - origin.y) / scale), 0, picture.height - 1);
    tellHover(window, viewerPosition(x, y));
  } else {
    tellHover(window, VIEWER_NOWHERE);
  }
  return origin;
}

// A rectangle of the game's picture (picture coordinates) on the screen.
bool pictureToScreen(int32_t x, int32_t y, int32_t width, int32_t height, ImVec2* topLeft,
                     ImVec2* bottomRight) {
  const SDL_Rect area = pictureArea();
  if (area.w <= 0 || area.h <= 0) return false;
  const float sx = float(area.w) / float(ENGINE_PICTURE_WIDTH),
              sy = float(area.h) / float(ENGINE_PICTURE_HEIGHT);
  *topLeft = ImVec2(float(area.x) + float(x) * sx, float(area.y) + float(y) * sy);
  *bottomRight = ImVec2(float(area.x) + float(x + width) * sx, float(area.y) + float(y + height) * sy);
  return true;
}

void textLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) ImGui::TextUnformatted(line.c_str());
}

// ---- "Fliser" -------------------------------------------------------------------
void tileChoices(const TilesView& view) {
  static const char* const LAYERS[INSPECT_LAYER_COUNT] = {"Rullende 1 (8x8)", "Rullende 2 (16x16)",
                                                          "Rullende 3 (32x32)", "Figurer (16x16)"};
  int layer = view.layer;
  ImGui::SetNextItemWidth(140);
  if (ImGui::Combo("##tileslayer", &layer, LAYERS, INSPECT_LAYER_COUNT))
    postDebug(DebugAction(VIEWER_TILES_LAYER), layer);
  ImGui::SameLine();
  int palette = view.palette;
  ImGui::SetNextItemWidth(80);
  if (ImGui::InputInt("Palett##tiles", &palette)) postDebug(DebugAction(VIEWER_TILES_PALETTE), palette);
  const int32_t page = int32_t(TILES_PER_ROW * TILE_ROWS);
  if (ImGui::ArrowButton("##tilesup", ImGuiDir_Left))
    postDebug(DebugAction(VIEWER_TILES_FIRST), std::max(0, int32_t(view.first) - page));
  ImGui::SameLine();
  if (ImGui::ArrowButton("##tilesdown", ImGuiDir_Right) && view.first + uint32_t(page) < view.count)
    postDebug(DebugAction(VIEWER_TILES_FIRST), int32_t(view.first) + page);
  ImGui::SameLine();
  ImGui::TextUnformatted(view.status.c_str());
}

}  // namespace

void drawTilesWindow(const DebugWindows& windows) {
  const TilesView& view = windows.viewers.tiles;
  tileChoices(view);
  ImGui::TextUnformatted(view.hovered.empty() ? "-" : view.hovered.c_str());
  const float scale = view.tileSize == 8 ? 2.0f : 1.0f;
  drawPicture(DEBUG_WINDOW_TILES, TEXTURE_TILES, view.sheet, scale);
  // The wheel over the sheet moves through the set a row of tiles at a time.
  const float wheel = ImGui::GetIO().MouseWheel;
  if (ImGui::IsItemHovered() && wheel != 0.0f) {
    const int32_t rows = wheel > 0 ? -1 : 1;
    const int32_t first = int32_t(view.first) + rows * int32_t(TILES_PER_ROW);
    if (first >= 0 && uint32_t(first) < view.count) postDebug(DebugAction(VIEWER_TILES_FIRST), first);
  }
}

// ---- "Paletter" -------------------------------------------------------------------
void drawPalettesWindow(const DebugWindows& windows) {
  const PalettesView& view = windows.viewers.palettes;
  ImGui::TextUnformatted(view.pages ? "Basisregistre: de seks sidene" : "Hele fargetabellen");
  ImGui::TextUnformatted(view.hovered.empty() ? "-" : view.hovered.c_str());
  const ImVec2 origin = drawPicture(DEBUG_WINDOW_PALETTES, TEXTURE_PALETTES, view.table, PALETTE_SWATCH);
  // Each group of 32 palettes framed and named in its top-left corner.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (size_t g = 0; g < view.groups.size(); ++g) {
    int32_t x = 0, y = 0;
    paletteSwatchOf(int32_t(g) * 512, &x, &y);
    const ImVec2 a(origin.x + float(x) * PALETTE_SWATCH, origin.y + float(y) * PALETTE_SWATCH);
    draw->AddRect(a, ImVec2(a.x + 16 * PALETTE_SWATCH, a.y + 32 * PALETTE_SWATCH), GROUP_FRAME);
  }
  if (view.hoveredIndex >= 0) {
    int32_t x = 0, y = 0;
    paletteSwatchOf(view.hoveredIndex, &x, &y);
    const ImVec2 a(origin.x + float(x) * PALETTE_SWATCH, origin.y + float(y) * PALETTE_SWATCH);
    draw->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(a.x + PALETTE_SWATCH + 1, a.y + PALETTE_SWATCH + 1),
                  OUTLINE);
  }
  std::string groups;
  for (size_t g = 0; g < view.groups.size(); ++g)
    groups += (g ? ", " : "") + std::to_string(g + 1) + " " + view.groups[g];
  ImGui::TextWrapped("%s", groups.c_str());
}

// ---- "Objekter" -------------------------------------------------------------------
namespace {

std::vector<std::string> columnsOf(const std::string& line) {
  std::vector<std::string> columns;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    columns.push_back(line.substr(start, tab - start));
  columns.push_back(line.substr(start));
  return columns;
}

void outlineObject(const ObjectsView& view) {
  if (view.hoveredEntry < 0 || size_t(view.hoveredEntry) >= view.list.objects.size()) return;
  const InspectObject& object = view.list.objects[size_t(view.hoveredEntry)];
  ImVec2 a, b;
  if (!pictureToScreen(object.left, object.top, int32_t(object.pixelWidth), int32_t(object.pixelHeight), &a,
                       &b))
    return;
  ImGui::GetBackgroundDrawList()->AddRect(a, b, OUTLINE, 0.0f, 0, 2.0f);
}

}  // namespace

void drawObjectsWindow(const DebugWindows& windows) {
  const ObjectsView& view = windows.viewers.objects;
  ImGui::TextUnformatted(view.status.c_str());
  outlineObject(view);
  if (view.lines.empty()) return;
  const std::vector<std::string> header = columnsOf(view.lines[0]);
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingFixedFit;
  bool anyHovered = false;
  if (ImGui::BeginTable("##objects", int(header.size()), flags)) {
    ImGui::TableSetupScrollFreeze(0, 1);
    for (const std::string& name : header) ImGui::TableSetupColumn(name.c_str());
    ImGui::TableHeadersRow();
    for (size_t row = 1; row < view.lines.size(); ++row) {
      const std::vector<std::string> columns = columnsOf(view.lines[row]);
      ImGui::TableNextRow();
      for (size_t c = 0; c < columns.size() && c < header.size(); ++c) {
        ImGui::TableSetColumnIndex(int(c));
        if (c == 0) {
          const std::string label = columns[0] + "##object" + std::to_string(row);
          ImGui::Selectable(label.c_str(), int32_t(row - 1) == view.hoveredEntry,
                            ImGuiSelectableFlags_SpanAllColumns);
          if (ImGui::IsItemHovered()) {
            tellHover(DEBUG_WINDOW_OBJECTS, uint32_t(row - 1));
            anyHovered = true;
          }
        } else {
          ImGui::TextUnformatted(columns[c].c_str());
        }
      }
    }
    ImGui::EndTable();
  }
  if (!anyHovered) tellHover(DEBUG_WINDOW_OBJECTS, VIEWER_NOWHERE);
}

// ---- "Lag" -------------------------------------------------------------------------
void drawLayersWindow(const DebugWindows& windows) {
  const LayersView& view = windows.viewers.layers;
  static const char* const LAYERS[3] = {"Rullende 1", "Rullende 2", "Rullende 3"};
  static int shownSize = 1;  // LAYER_MAP_SIZES
  static const char* const SIZES[3] = {"256", "512", "1024"};
  int layer = view.layer;
  ImGui::SetNextItemWidth(120);
  if (ImGui::Combo("##layerslayer", &layer, LAYERS, 3)) postDebug(DebugAction(VIEWER_LAYERS_LAYER), layer);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  ImGui::Combo("Punkter##layerssize", &shownSize, SIZES, 3);
  if (view.lines.size() > 4) {
    textLines(std::vector<std::string>(view.lines.begin(), view.lines.begin() + 4));
    if (ImGui::TreeNode("Forskyvninger##rowscroll")) {
      textLines(std::vector<std::string>(view.lines.begin() + 4, view.lines.end()));
      ImGui::TreePop();
    }
  } else {
    textLines(view.lines);
  }
  ImGui::TextUnformatted(view.hovered.empty() ? "-" : view.hovered.c_str());
  if (view.picture.width <= 0) return;
  const float scale = LAYER_MAP_SIZES[shownSize] / float(view.picture.width);
  const ImVec2 origin = drawPicture(DEBUG_WINDOW_LAYERS, TEXTURE_LAYERS, view.picture, scale);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const InspectRect& r : view.map.visible)
    draw->AddRect(ImVec2(origin.x + float(r.x) * scale, origin.y + float(r.y) * scale),
                  ImVec2(origin.x + float(r.x + r.width) * scale, origin.y + float(r.y + r.height) * scale),
                  OUTLINE, 0.0f, 0, 2.0f);
}

// ---- "Lyd" -------------------------------------------------------------------------
// Channels keyed on and voices playing stand out.
void drawSoundWindow(const DebugWindows& windows) {
  const SoundView& view = windows.viewers.sound;
  for (size_t n = 0; n < view.lines.size(); ++n) {
    if (n < view.active.size() && view.active[n])
      ImGui::TextColored(ACTIVE_TEXT, "%s", view.lines[n].c_str());
    else
      ImGui::TextUnformatted(view.lines[n].c_str());
  }
}

// ---- "Inspektør" ---------------------------------------------------------------------
namespace {

// A click on the game's picture (not on any window or the menu bar) asks
// about the pixel under it.
void takePictureClick() {
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) ||
      ImGui::IsAnyItemHovered())
    return;
  const SDL_Rect area = pictureArea();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (area.w <= 0 || area.h <= 0 || mouse.x < float(area.x) || mouse.y < float(area.y)) return;
  const int32_t x = int32_t((mouse.x - float(area.x)) * float(ENGINE_PICTURE_WIDTH) / float(area.w));
  const int32_t y = int32_t((mouse.y - float(area.y)) * float(ENGINE_PICTURE_HEIGHT) / float(area.h));
  if (x >= ENGINE_PICTURE_WIDTH || y >= ENGINE_PICTURE_HEIGHT) return;
  postDebug(DebugAction(VIEWER_INSPECT), 0, viewerPosition(x, y));
}

void markInspected(const InspectorView& view) {
  ImVec2 a, b;
  if (!view.asked || !pictureToScreen(view.x, view.y, 1, 1, &a, &b)) return;
  // A white square in a black one, seen on any picture.
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRect(ImVec2(a.x - 6, a.y - 6), ImVec2(b.x + 6, b.y + 6), IM_COL32(0, 0, 0, 255), 0.0f, 0, 3.0f);
  draw->AddRect(ImVec2(a.x - 6, a.y - 6), ImVec2(b.x + 6, b.y + 6), INSPECTED, 0.0f, 0, 1.0f);
}

}  // namespace

void drawInspectorWindow(const DebugWindows& windows) {
  const InspectorView& view = windows.viewers.inspector;
  takePictureClick();
  markInspected(view);
  const bool address = view.asked && view.pixel.valid && view.pixel.source != InspectSource::Backdrop;
  for (const std::string& line : view.lines) {
    if (address && line.rfind("Adresse ", 0) == 0) {
      // The entry's address opens the memory window there.
      if (ImGui::SmallButton(line.c_str()))
        postDebug(DEBUG_ACTION_MEMORY_AT, DEBUG_68000, view.pixel.address);
      continue;
    }
    ImGui::TextUnformatted(line.c_str());
  }
}
