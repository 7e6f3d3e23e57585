// The menu bar, the open dialog, the banner and the progress bar, drawn with
// Dear ImGui from the frontend's data at each present. A menu choice and
// whatever the user does in the dialog (a button, a list entry, a check
// box, a slider, the close box) become events for the frame loop.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "desktop/sdl/sdl_debug_windows.h"
#include "desktop/sdl/sdl_host.h"

namespace {

// Dialog units to pixels for ImGui's 13-pixel default font.
constexpr float DIALOG_UNIT_X = 1.5f;
constexpr float DIALOG_UNIT_Y = 1.6f;

// The banner over the picture: white text on a grey that no picture of the
// 8-bit colours has, so it never blends into a game's picture.
constexpr ImU32 BANNER_BACKGROUND = IM_COL32(0x30, 0x30, 0x30, 0xFF);
constexpr ImU32 BANNER_TEXT = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
// The progress bar's done part: a blue no picture of the 8-bit colours has.
constexpr ImU32 PROGRESS_FILL = IM_COL32(0x3C, 0x9A, 0xE0, 0xFF);
constexpr float BANNER_FONT_SIZE = 26.0f;

// Where a list entry's second column starts, as a part of the list's width.
constexpr float LIST_NOTE_COLUMN = 0.5f;

// The menu's labels: the captions without their access marks, made unique
// for ImGui; made again when the menu or a caption changes.
struct MenuLabels {
  const MenuEntry* entries = nullptr;
  uint32_t changes = 0;
  std::vector<std::string> labels;
};
MenuLabels menuLabels;

void post(const HostEvent& event) { sdl.events.push_back(event); }

void postDialog(const DialogState& dialog, int32_t control, uint8_t action, int32_t value = 0) {
  HostEvent event{HOST_DIALOG, control};
  event.action = action;
  event.value = value;
  event.dialog = dialog.serial;
  post(event);
}

void makeMenuLabels(const Menu& menu) {
  menuLabels.entries = menu.entries;
  menuLabels.changes = menu.captionChanges;
  menuLabels.labels.clear();
  for (int i = 0; i < menu.count; ++i)
    menuLabels.labels.push_back(captionText(menu.state[size_t(i)].caption.c_str()) + "##" +
                                std::to_string(i));
}

void skipSubmenu(const Menu& menu, int* i) {
  for (int depth = 1; *i < menu.count && depth > 0; ++*i) {
    if (menu.entries[*i].kind == MENU_POPUP) ++depth;
    if (menu.entries[*i].kind == MENU_END) --depth;
  }
}

void drawMenuEntries(const Menu& menu, int* i) {
  while (*i < menu.count) {
    const int index = (*i)++;
    const MenuEntry& entry = menu.entries[index];
    const uint8_t flags = menu.state[size_t(index)].flags;
    const bool enabled = !(flags & MENU_GRAYED);
    const bool shown = !(flags & MENU_HIDDEN);
    const char* label = menuLabels.labels[size_t(index)].c_str();
    switch (entry.kind) {
      case MENU_END:
        return;
      case MENU_SEPARATOR:
        if (shown) ImGui::Separator();
        break;
      case MENU_ITEM:
        if (shown && ImGui::MenuItem(label, nullptr, (flags & MENU_CHECKED) != 0, enabled))
          post(HostEvent{HOST_MENU, entry.identifier});
        break;
      case MENU_POPUP:
        if (shown && ImGui::BeginMenu(label, enabled)) {
          drawMenuEntries(menu, i);
          ImGui::EndMenu();
        } else {
          skipSubmenu(menu, i);
        }
        break;
    }
  }
}

// In full screen the menu bar covers the picture only while it is wanted.
bool menuBarWanted() {
  if (!sdl.fullScreen) return true;
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return true;
  return SDL_GetMouseFocus() == sdl.window && ImGui::GetIO().MousePos.y >= 0 &&
         ImGui::GetIO().MousePos.y < sdl.menuHeight;
}

// The bar is greyed while a dialog or a message box is up.
void drawMenuBar(const Menu& menu, bool active) {
  if (!menuBarWanted() || !ImGui::BeginMainMenuBar()) return;
  if (menuLabels.entries != menu.entries || menuLabels.changes != menu.captionChanges ||
      int(menuLabels.labels.size()) != menu.count)
    makeMenuLabels(menu);
  ImGui::BeginDisabled(!active || !sdl.messageBoxes.empty());
  for (int i = 0; i < menu.count;) drawMenuEntries(menu, &i);
  ImGui::EndDisabled();
  ImGui::EndMainMenuBar();
}

ImVec2 viewCentre() {
  const SDL_Rect view = viewArea();
  return ImVec2(view.x + view.w / 2.0f, view.y + view.h / 2.0f);
}

void drawListBox(const DialogState& dialog, const DialogControl& control, const ImVec2& size) {
  const DialogList* list = dialogList(dialog, control.identifier);
  const std::string id = "##list" + std::to_string(control.identifier);
  if (!list || !ImGui::BeginListBox(id.c_str(), size)) return;
  for (size_t i = 0; i < list->items.size(); ++i) {
    // A second column, after a tab, from the list's middle on.
    const std::string& item = list->items[i];
    const size_t tab = item.find('\t');
    std::string first = item.substr(0, tab);
    // A first column too long for its room ends in "..." before the second.
    const float room = size.x * LIST_NOTE_COLUMN - ImGui::GetStyle().ItemSpacing.x * 2;
    if (tab != std::string::npos && ImGui::CalcTextSize(first.c_str()).x > room) {
      while (!first.empty() && ImGui::CalcTextSize((first + "...").c_str()).x > room) first.pop_back();
      first += "...";
    }
    const std::string label = first + "##" + std::to_string(i);
    if (ImGui::Selectable(label.c_str(), int(i) == list->selection))
      postDialog(dialog, control.identifier, DIALOG_SELECT, int32_t(i));
    const bool hovered = ImGui::IsItemHovered();
    if (tab != std::string::npos) {
      ImGui::SameLine(size.x * LIST_NOTE_COLUMN);
      ImGui::TextUnformatted(item.c_str() + tab + 1);
      // The whole entry, for a note longer than the list is wide.
      if (hovered) ImGui::SetTooltip("%s\n%s", item.substr(0, tab).c_str(), item.c_str() + tab + 1);
    }
    if (hovered && ImGui::IsMouseDoubleClicked(0))
      postDialog(dialog, control.identifier, DIALOG_DOUBLE_CLICK, int32_t(i));
    if (int(i) == list->selection && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
  }
  ImGui::EndListBox();
}

void drawCheckBox(const DialogState& dialog, const DialogControl& control) {
  bool checked = checkBoxChecked(dialog, control.identifier);
  const std::string label = captionText(control.text) + "##check" + std::to_string(control.identifier);
  if (ImGui::Checkbox(label.c_str(), &checked)) postDialog(dialog, control.identifier, DIALOG_CHECK, checked);
}

void drawSlider(const DialogState& dialog, const DialogControl& control, const ImVec2& size) {
  const DialogValue* slider = dialogValue(dialog, control.identifier);
  if (!slider) return;
  int value = slider->value;
  const std::string id = "##slider" + std::to_string(control.identifier);
  ImGui::SetNextItemWidth(size.x);
  if (ImGui::SliderInt(id.c_str(), &value, slider->minimum, slider->maximum, "%d",
                       ImGuiSliderFlags_AlwaysClamp) &&
      value != slider->value)
    postDialog(dialog, control.identifier, DIALOG_SLIDE, value);
}

void drawPicture(const DialogControl& control) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int y = 0; y < control.height; ++y)
    for (int x = 0; x < control.width; ++x) {
      const uint32_t colour = engineXrgbOf332(control.picture[y * control.width + x]);
      draw->AddRectFilled(ImVec2(origin.x + x, origin.y + y), ImVec2(origin.x + x + 1, origin.y + y + 1),
                          IM_COL32(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF, 255));
    }
}

void drawControl(const DialogState& dialog, const DialogControl& control, float top) {
  const ImVec2 position(control.x * DIALOG_UNIT_X, top + control.y * DIALOG_UNIT_Y);
  const ImVec2 size(control.width * DIALOG_UNIT_X, control.height * DIALOG_UNIT_Y);
  ImGui::SetCursorPos(position);
  switch (control.kind) {
    case CONTROL_LISTBOX:
      drawListBox(dialog, control, size);
      break;
    case CONTROL_BUTTON:
      ImGui::PushID(control.identifier);
      if (ImGui::Button(captionText(control.text).c_str(), size))
        postDialog(dialog, control.identifier, DIALOG_BUTTON);
      ImGui::PopID();
      break;
    case CONTROL_TEXT:
      ImGui::PushTextWrapPos(position.x + size.x);
      ImGui::TextUnformatted(control.text ? control.text : "");
      ImGui::PopTextWrapPos();
      break;
    case CONTROL_GROUPBOX: {
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      ImGui::GetWindowDrawList()->AddRect(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                                          ImGui::GetColorU32(ImGuiCol_TextDisabled));
      break;
    }
    case CONTROL_PICTURE:
      if (control.picture) drawPicture(control);
      break;
    case CONTROL_CHECKBOX:
      drawCheckBox(dialog, control);
      break;
    case CONTROL_SLIDER:
      drawSlider(dialog, control, size);
      break;
  }
}

// The dialog, centred on the view. It keeps the focus, but not from a
// message box over it: the box is modal, the dialog waits behind it.
void drawDialog(const DialogState& dialog) {
  const DialogTemplate& resource = *dialog.resource;
  const float titleHeight = ImGui::GetFrameHeight();
  const ImVec2 size(resource.width * DIALOG_UNIT_X, resource.height * DIALOG_UNIT_Y + titleHeight);
  ImGui::SetNextWindowPos(viewCentre(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // At least the resource's size; taller when a wrapped text needs it.
  ImGui::SetNextWindowSizeConstraints(size, ImVec2(size.x, 4096.0f));
  if (sdl.messageBoxes.empty()) ImGui::SetNextWindowFocus();
  bool open = true;
  const std::string title = std::string(resource.caption) + "##dialog" + std::to_string(dialog.serial);
  if (ImGui::Begin(title.c_str(), &open,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                       ImGuiWindowFlags_AlwaysAutoResize)) {
    for (int i = 0; i < resource.controlCount; ++i) drawControl(dialog, resource.controls[i], titleHeight);
  }
  ImGui::End();
  if (!open) postDialog(dialog, 0, DIALOG_CLOSE);
}

// Drawn behind every ImGui window, so menus, dialogs and boxes stay on top.
void drawBanner(const char* text) {
  if (!text || !*text) return;
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(BANNER_FONT_SIZE, 1e6f, 0.0f, text);
  const ImVec2 centre = viewCentre();
  const ImVec2 padding(16.0f, 8.0f);
  const ImVec2 topLeft(centre.x - size.x / 2 - padding.x, centre.y - size.y / 2 - padding.y);
  const ImVec2 bottomRight(centre.x + size.x / 2 + padding.x, centre.y + size.y / 2 + padding.y);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(topLeft, bottomRight, BANNER_BACKGROUND);
  draw->AddText(font, BANNER_FONT_SIZE, ImVec2(topLeft.x + padding.x, topLeft.y + padding.y), BANNER_TEXT,
                text);
}

// The load's progress bar along the bottom of the picture: the part done
// filled, the rest in the banner's grey, behind every ImGui window.
void drawProgress(uint32_t done, uint32_t total) {
  if (total == 0) return;
  const SDL_Rect view = viewArea();
  const float left = view.x + 16.0f, right = view.x + view.w - 16.0f;
  const float bottom = view.y + view.h - 12.0f, top = bottom - 12.0f;
  if (right <= left + 4) return;
  const float part = std::min(1.0f, float(done) / float(total));
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(ImVec2(left - 2, top - 2), ImVec2(right + 2, bottom + 2), BANNER_BACKGROUND);
  draw->AddRectFilled(ImVec2(left, top), ImVec2(left + (right - left) * part, bottom), PROGRESS_FILL);
}

}  // namespace

void drawScreenParts(const HostScreen& screen) {
  drawBanner(screen.banner);
  drawProgress(screen.progressDone, screen.progressTotal);
  drawDebugWindows(screen.debugWindows);
  if (screen.menu) drawMenuBar(*screen.menu, screen.menuActive);
  sdl.dialogShown = screen.dialog && screen.dialog->resource;
  if (sdl.dialogShown) drawDialog(*screen.dialog);
}
