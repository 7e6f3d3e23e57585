// The desktop backend. One SDL window holds the menu bar (drawn by ImGui) and,
// below it, the view where the client picture that blits leave is shown,
// scaled to the view by the window's picture fit: an 8-bit picture through
// the fixed R3:G3:B2 palette, a 32-bit one as it is. The user may size the
// window; in full screen (at the desktop's resolution) the view is the whole
// screen and the menu bar shows over the picture while the pointer is on it
// or a menu is open. Dialogs are ImGui windows centred on the client area;
// their buttons, list boxes, check boxes and sliders post the messages the
// dialog procedures expect. The audio output is in sdl_audio.cpp. Message
// boxes are ImGui modal windows over the picture, each run by a loop of its
// own until dismissed. Host events become messages at the start of each
// pumping round; the gamepads (SDL's game-controller API, hot-plugged) are
// followed in the same round.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/platform_core.h"
#include "platform/gamepad.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

// Dialog units to pixels for ImGui's 13-pixel default font.
constexpr float DIALOG_UNIT_X = 1.5f;
constexpr float DIALOG_UNIT_Y = 1.6f;

// The banner over the picture: white text on a grey that the fixed palette
// cannot show, so it never blends into a game's picture.
constexpr ImU32 BANNER_BACKGROUND = IM_COL32(0x30, 0x30, 0x30, 0xFF);
constexpr ImU32 BANNER_TEXT = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
// The progress bar's done part: a blue no picture of the fixed palette has.
constexpr ImU32 PROGRESS_FILL = IM_COL32(0x3C, 0x9A, 0xE0, 0xFF);
constexpr float BANNER_FONT_SIZE = 26.0f;

// Where a list entry's second column starts, as a part of the list's width.
constexpr float LIST_NOTE_COLUMN = 0.5f;

// Half the 1x picture: the smallest view the window can be sized to.
constexpr int MINIMUM_VIEW_WIDTH = 192, MINIMUM_VIEW_HEIGHT = 112;

struct ShownMessageBox {
  std::string text, caption;
  int number = 0;          // makes each box's window a new one
  bool dismissed = false;  // OK, Enter, Escape, a close request
  bool closed = false;     // its window has gone
};

struct SdlState {
  bool ready = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  PlatformWindow main = 0;
  int menuHeight = 19;
  int clientWidth = 0, clientHeight = 0;  // the client picture (the window's base size)
  std::vector<std::string> menuLabels;
  uint32_t menuLabelsChanges = 0;
  bool keyDown[256] = {};
  bool keyPressed[256] = {};
  int keyPresses[256] = {};
  // Keys a message box or dialog took: their auto-repeats are dropped until
  // they are released, so a held Escape does not go on to the window.
  bool keySwallowed[256] = {};
  std::vector<ShownMessageBox> messageBoxes;  // the last one is on top
  int messageBoxesShown = 0;
};
SdlState sdl;

// The left stick counts as a direction past half its travel.
constexpr int STICK_THRESHOLD = 16384;

struct PadSlot {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID instance = -1;
  std::string name;
  bool buttons[PAD_BUTTON_COUNT] = {};  // the d-pad and the other buttons as SDL reports them
  bool stick[4] = {};                   // the left stick past the threshold: up, down, left, right
  bool down[PAD_BUTTON_COUNT] = {};     // what the program sees: d-pad or stick for the directions
  int presses[PAD_BUTTON_COUNT] = {};
};
PadSlot pads[PAD_SLOT_COUNT];
bool padsStarted = false;

int padButtonOf(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
      return PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
      return PAD_B;
    case SDL_CONTROLLER_BUTTON_X:
      return PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PAD_Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_START:
      return PAD_START;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PAD_BACK;
    default:
      return -1;
  }
}

PadSlot* padOf(SDL_JoystickID instance) {
  for (PadSlot& pad : pads)
    if (pad.controller && pad.instance == instance) return &pad;
  return nullptr;
}

// What the program sees follows the raw state; each new press is counted.
void settlePad(PadSlot& pad) {
  for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
    bool down = pad.buttons[b] || (b <= PAD_RIGHT && pad.stick[b]);
    if (down && !pad.down[b]) {
      ++pad.presses[b];
      corePadPressed(int(&pad - pads), b);
    }
    pad.down[b] = down;
  }
}

void openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  if (padOf(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;  // already in a slot
  for (PadSlot& pad : pads) {
    if (pad.controller) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
      SDL_Log("SDL_GameControllerOpen: %s", SDL_GetError());
      return;
    }
    pad = PadSlot{};
    pad.controller = controller;
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    pad.name = name ? name : "Gamepad";
    return;
  }
}

void closePad(SDL_JoystickID instance) {
  if (PadSlot* pad = padOf(instance)) {
    SDL_GameControllerClose(pad->controller);
    *pad = PadSlot{};
  }
}

void onPadButton(const SDL_ControllerButtonEvent& event) {
  PadSlot* pad = padOf(event.which);
  int button = padButtonOf(event.button);
  if (!pad || button < 0) return;
  pad->buttons[button] = event.state == SDL_PRESSED;
  settlePad(*pad);
}

void onPadAxis(const SDL_ControllerAxisEvent& event) {
  PadSlot* pad = padOf(event.which);
  if (!pad) return;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad->stick[PAD_LEFT] = event.value <= -STICK_THRESHOLD;
    pad->stick[PAD_RIGHT] = event.value >= STICK_THRESHOLD;
  } else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad->stick[PAD_UP] = event.value <= -STICK_THRESHOLD;
    pad->stick[PAD_DOWN] = event.value >= STICK_THRESHOLD;
  } else {
    return;
  }
  settlePad(*pad);
}

// The game-controller part of SDL is started with the window; a host
// without it still runs, with no pads.
void startPads() {
  if (padsStarted) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("SDL_InitSubSystem(GAMECONTROLLER): %s", SDL_GetError());
    return;
  }
  padsStarted = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
}

void stopPads() {
  for (PadSlot& pad : pads) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad = PadSlot{};
  }
  if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsStarted = false;
}

int virtualKeyOf(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_BACKSPACE:
      return VK_BACK_KEY;
    case SDLK_TAB:
      return VK_TAB_KEY;
    case SDLK_ESCAPE:
      return VK_ESCAPE_KEY;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN_KEY;
    case SDLK_PAUSE:
      return VK_PAUSE_KEY;
    case SDLK_LEFT:
      return VK_LEFT_KEY;
    case SDLK_UP:
      return VK_UP_KEY;
    case SDLK_RIGHT:
      return VK_RIGHT_KEY;
    case SDLK_DOWN:
      return VK_DOWN_KEY;
    case SDLK_KP_PLUS:
      return VK_ADD_KEY;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT_KEY;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY_KEY;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE_KEY;
    case SDLK_KP_PERIOD:
      return VK_DECIMAL_KEY;
    case SDLK_SPACE:
      return VK_SPACE_KEY;
    case SDLK_PAGEUP:
      return VK_PAGE_UP_KEY;
    case SDLK_PAGEDOWN:
      return VK_PAGE_DOWN_KEY;
    case SDLK_END:
      return VK_END_KEY;
    case SDLK_HOME:
      return VK_HOME_KEY;
    case SDLK_INSERT:
      return VK_INSERT_KEY;
    case SDLK_DELETE:
      return VK_DELETE_KEY;
    case SDLK_LSHIFT:
      return VK_LEFT_SHIFT_KEY;
    case SDLK_RSHIFT:
      return VK_RIGHT_SHIFT_KEY;
    case SDLK_LCTRL:
      return VK_LEFT_CONTROL_KEY;
    case SDLK_RCTRL:
      return VK_RIGHT_CONTROL_KEY;
    case SDLK_SEMICOLON:
      return VK_SEMICOLON_KEY;
    case SDLK_EQUALS:
      return VK_EQUALS_KEY;
    case SDLK_COMMA:
      return VK_COMMA_KEY;
    case SDLK_MINUS:
      return VK_MINUS_KEY;
    case SDLK_PERIOD:
      return VK_PERIOD_KEY;
    case SDLK_SLASH:
      return VK_SLASH_KEY;
    case SDLK_LEFTBRACKET:
      return VK_LEFT_BRACKET_KEY;
    case SDLK_BACKSLASH:
      return VK_BACKSLASH_KEY;
    case SDLK_RIGHTBRACKET:
      return VK_RIGHT_BRACKET_KEY;
    case SDLK_QUOTE:
      return VK_QUOTE_KEY;
    default:
      break;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) return VK_F1_KEY + (key.sym - SDLK_F1);
  if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) return VK_NUMPAD0_KEY + 1 + (key.sym - SDLK_KP_1);
  if (key.sym == SDLK_KP_0) return VK_NUMPAD0_KEY;
  return 0;
}

bool initialise() {
  if (sdl.ready) return true;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The close box already gives its window-close event; a quit event on top
  // would be a second close request. SDL_QUIT then comes only from signals.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImFont* font = io.Fonts->AddFontDefault();  // covers U+0020-U+00FF: æ, ø, å
  io.Fonts->Build();                          // sets the font's size
  ImGui::StyleColorsLight();
  sdl.menuHeight = int(font->FontSize + ImGui::GetStyle().FramePadding.y * 2);
  sdl.ready = true;
  return true;
}

void makeMenuLabels(const MenuRecord& menu) {
  sdl.menuLabels.clear();
  for (int i = 0; i < menu.count; ++i)
    sdl.menuLabels.push_back(coreCaptionText(menu.state[size_t(i)].caption.c_str()) + "##" +
                             std::to_string(i));
  sdl.menuLabelsChanges = menu.captionChanges;
}

void skipSubmenu(const MenuRecord& menu, int* i) {
  for (int depth = 1; *i < menu.count && depth > 0; ++*i) {
    if (menu.entries[*i].kind == MENU_POPUP) ++depth;
    if (menu.entries[*i].kind == MENU_END) --depth;
  }
}

void drawMenuEntries(const MenuRecord& menu, int* i) {
  while (*i < menu.count) {
    int index = (*i)++;
    const MenuEntry& entry = menu.entries[index];
    const uint8_t flags = menu.state[size_t(index)].flags;
    const bool enabled = !(flags & MENU_GRAYED);
    const bool shown = !(flags & MENU_HIDDEN);
    switch (entry.kind) {
      case MENU_END:
        return;
      case MENU_SEPARATOR:
        if (shown) ImGui::Separator();
        break;
      case MENU_ITEM:
        if (shown &&
            ImGui::MenuItem(sdl.menuLabels[index].c_str(), nullptr, (flags & MENU_CHECKED) != 0, enabled))
          platformPostMessage(sdl.main, WM_COMMAND, commandParam(uint32_t(entry.identifier), 0), 0);
        break;
      case MENU_POPUP:
        if (shown && ImGui::BeginMenu(sdl.menuLabels[index].c_str(), enabled)) {
          drawMenuEntries(menu, i);
          ImGui::EndMenu();
        } else {
          skipSubmenu(menu, i);
        }
        break;
    }
  }
}

void drawMenuBar() {
  WindowRecord* main = coreFindWindow(sdl.main);
  const MenuRecord* menu = main ? coreFindMenu(main->menu) : nullptr;
  if (!menu || !ImGui::BeginMainMenuBar()) return;
  if (int(sdl.menuLabels.size()) != menu->count || sdl.menuLabelsChanges != menu->captionChanges)
    makeMenuLabels(*menu);
  for (int i = 0; i < menu->count;) drawMenuEntries(*menu, &i);
  ImGui::EndMainMenuBar();
}

void drawListBox(WindowRecord& dialog, const DialogControl& control, const ImVec2& size) {
  ListBoxRecord& list = dialog.listBoxes[control.identifier];
  std::string id = "##list" + std::to_string(control.identifier);
  if (!ImGui::BeginListBox(id.c_str(), size)) return;
  for (size_t i = 0; i < list.items.size(); ++i) {
    // A second column, after a tab, from the list's middle on.
    const std::string& item = list.items[i];
    const size_t tab = item.find('\t');
    std::string first = item.substr(0, tab);
    // A first column too long for its room ends in "..." before the second.
    const float room = size.x * LIST_NOTE_COLUMN - ImGui::GetStyle().ItemSpacing.x * 2;
    if (tab != std::string::npos && ImGui::CalcTextSize(first.c_str()).x > room) {
      while (!first.empty() && ImGui::CalcTextSize((first + "...").c_str()).x > room) first.pop_back();
      first += "...";
    }
    std::string label = first + "##" + std::to_string(i);
    if (ImGui::Selectable(label.c_str(), int(i) == list.selection))
      coreUserSelect(dialog.id, control.identifier, int(i), LBN_SELCHANGE);
    const bool hovered = ImGui::IsItemHovered();
    if (tab != std::string::npos) {
      ImGui::SameLine(size.x * LIST_NOTE_COLUMN);
      ImGui::TextUnformatted(item.c_str() + tab + 1);
      // The whole entry, for a note longer than the list is wide.
      if (hovered) ImGui::SetTooltip("%s\n%s", item.substr(0, tab).c_str(), item.c_str() + tab + 1);
    }
    if (hovered && ImGui::IsMouseDoubleClicked(0))
      platformPostMessage(dialog.id, WM_COMMAND, commandParam(uint32_t(control.identifier), LBN_DBLCLK), 0);
    if (int(i) == list.selection && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
  }
  ImGui::EndListBox();
}

void drawCheckBox(WindowRecord& dialog, const DialogControl& control) {
  bool checked = dialog.valueControls[control.identifier].checked;
  std::string label = coreCaptionText(control.text) + "##check" + std::to_string(control.identifier);
  if (ImGui::Checkbox(label.c_str(), &checked)) coreUserCheck(dialog.id, control.identifier, checked);
}

void drawSlider(WindowRecord& dialog, const DialogControl& control, const ImVec2& size) {
  ValueControlRecord& slider = dialog.valueControls[control.identifier];
  int value = slider.value;
  std::string id = "##slider" + std::to_string(control.identifier);
  ImGui::SetNextItemWidth(size.x);
  if (ImGui::SliderInt(id.c_str(), &value, slider.minimum, slider.maximum, "%d",
                       ImGuiSliderFlags_AlwaysClamp) &&
      value != slider.value)
    coreUserSlide(dialog.id, control.identifier, value);
}

void drawPicture(const DialogControl& control) {
  ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int y = 0; y < control.height; ++y)
    for (int x = 0; x < control.width; ++x) {
      uint8_t r, g, b;
      paletteColour(control.picture[y * control.width + x], &r, &g, &b);
      draw->AddRectFilled(ImVec2(origin.x + x, origin.y + y), ImVec2(origin.x + x + 1, origin.y + y + 1),
                          IM_COL32(r, g, b, 255));
    }
}

void drawControl(WindowRecord& dialog, const DialogControl& control, float top) {
  ImVec2 position(control.x * DIALOG_UNIT_X, top + control.y * DIALOG_UNIT_Y);
  ImVec2 size(control.width * DIALOG_UNIT_X, control.height * DIALOG_UNIT_Y);
  ImGui::SetCursorPos(position);
  switch (control.kind) {
    case CONTROL_LISTBOX:
      drawListBox(dialog, control, size);
      break;
    case CONTROL_BUTTON:
      ImGui::PushID(control.identifier);
      if (ImGui::Button(coreCaptionText(control.text).c_str(), size))
        platformPostMessage(dialog.id, WM_COMMAND, commandParam(uint32_t(control.identifier), 0), 0);
      ImGui::PopID();
      break;
    case CONTROL_TEXT:
      ImGui::PushTextWrapPos(position.x + size.x);
      ImGui::TextUnformatted(control.text ? control.text : "");
      ImGui::PopTextWrapPos();
      break;
    case CONTROL_GROUPBOX: {
      ImVec2 origin = ImGui::GetCursorScreenPos();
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

WindowRecord* mainRecord() { return coreFindWindow(sdl.main); }
bool fullScreen() {
  WindowRecord* main = mainRecord();
  return main && main->fullScreen;
}

// The area the picture is shown in: under the menu bar, or in full screen
// the whole screen.
SDL_Rect viewArea() {
  int width = 0, height = 0;
  if (sdl.renderer) SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
  const int top = fullScreen() ? 0 : sdl.menuHeight;
  return {0, top, width, std::max(0, height - top)};
}

ImVec2 clientCentre() {
  SDL_Rect view = viewArea();
  return ImVec2(view.x + view.w / 2.0f, view.y + view.h / 2.0f);
}

// In full screen the menu bar covers the picture only while it is wanted.
bool menuBarWanted() {
  if (!fullScreen()) return true;
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return true;
  return SDL_GetMouseFocus() == sdl.window && ImGui::GetIO().MousePos.y >= 0 &&
         ImGui::GetIO().MousePos.y < sdl.menuHeight;
}

void drawPicture() {
  WindowRecord* main = mainRecord();
  if (!sdl.texture || !main) return;
  SDL_Rect view = viewArea();
  PictureRect shown = fitPicture(main->fit, sdl.clientWidth, sdl.clientHeight, view.w, view.h);
  if (shown.width <= 0 || shown.height <= 0) return;
  SDL_SetTextureScaleMode(sdl.texture, main->fit.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_Rect source{0, 0, sdl.clientWidth, sdl.clientHeight};
  SDL_Rect dest{view.x + shown.x, view.y + shown.y, shown.width, shown.height};
  SDL_RenderCopy(sdl.renderer, sdl.texture, &source, &dest);
}

void drawDialogs() {
  for (WindowRecord* dialog : coreWindows()) {
    if (!dialog->dialogTemplate || !dialog->visible) continue;
    const DialogTemplate& resource = *dialog->dialogTemplate;
    float titleHeight = ImGui::GetFrameHeight();
    ImVec2 size(resource.width * DIALOG_UNIT_X, resource.height * DIALOG_UNIT_Y + titleHeight);
    ImGui::SetNextWindowPos(clientCentre(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // At least the resource's size; taller when a wrapped text needs it.
    ImGui::SetNextWindowSizeConstraints(size, ImVec2(size.x, 4096.0f));
    ImGui::SetNextWindowFocus();
    bool open = true;
    std::string title = dialog->title + "##dialog" + std::to_string(dialog->id);
    if (ImGui::Begin(title.c_str(), &open,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
      for (int i = 0; i < resource.controlCount; ++i) drawControl(*dialog, resource.controls[i], titleHeight);
    }
    ImGui::End();
    if (!open) platformPostMessage(dialog->id, WM_CLOSE, 0, 0);
  }
}

// Drawn behind every ImGui window, so menus, dialogs and boxes stay on top.
void drawBanner() {
  WindowRecord* main = coreFindWindow(sdl.main);
  if (!main || main->banner.empty()) return;
  ImFont* font = ImGui::GetFont();
  const char* text = main->banner.c_str();
  ImVec2 size = font->CalcTextSizeA(BANNER_FONT_SIZE, 1e6f, 0.0f, text);
  ImVec2 centre = clientCentre();
  ImVec2 padding(16.0f, 8.0f);
  ImVec2 topLeft(centre.x - size.x / 2 - padding.x, centre.y - size.y / 2 - padding.y);
  ImVec2 bottomRight(centre.x + size.x / 2 + padding.x, centre.y + size.y / 2 + padding.y);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(topLeft, bottomRight, BANNER_BACKGROUND);
  draw->AddText(font, BANNER_FONT_SIZE, ImVec2(topLeft.x + padding.x, topLeft.y + padding.y), BANNER_TEXT,
                text);
}

// The load's progress bar along the bottom of the picture: the part done
// filled, the rest in the banner's grey, behind every ImGui window.
void drawProgress() {
  WindowRecord* main = coreFindWindow(sdl.main);
  if (!main || main->progressTotal == 0) return;
  SDL_Rect view = viewArea();
  const float left = view.x + 16.0f, right = view.x + view.w - 16.0f;
  const float bottom = view.y + view.h - 12.0f, top = bottom - 12.0f;
  if (right <= left + 4) return;
  const float part = std::min(1.0f, float(main->progressDone) / float(main->progressTotal));
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(ImVec2(left - 2, top - 2), ImVec2(right + 2, bottom + 2), BANNER_BACKGROUND);
  draw->AddRectFilled(ImVec2(left, top), ImVec2(left + (right - left) * part, bottom), PROGRESS_FILL);
}

// The top message box: its caption as title, the text, an OK button.
void drawMessageBox() {
  if (sdl.messageBoxes.empty()) return;
  ShownMessageBox& box = sdl.messageBoxes.back();
  if (box.closed) return;
  std::string id = box.caption + "##message" + std::to_string(box.number);
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  ImGui::SetNextWindowPos(clientCentre(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  bool open = true;
  if (!ImGui::BeginPopupModal(
          id.c_str(), &open,
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    box.closed = true;  // its close box
    return;
  }
  const float wrap = std::clamp(sdl.clientWidth - 64.0f, 120.0f, 420.0f);
  ImGui::PushTextWrapPos(wrap);
  ImGui::TextUnformatted(box.text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  const float buttonWidth = 80.0f;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - buttonWidth) / 2));
  if (ImGui::Button("OK", ImVec2(buttonWidth, 0))) box.dismissed = true;
  if (box.dismissed) {
    ImGui::CloseCurrentPopup();
    box.closed = true;
  }
  ImGui::EndPopup();
}

void dismissMessageBoxes() {
  for (ShownMessageBox& box : sdl.messageBoxes) box.dismissed = true;
}

// One picture of the window: the client picture, the banner, the menu bar,
// open dialogs and the top message box.
void drawFrame() {
  if (!sdl.ready || !sdl.renderer) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The backend reads the global mouse state, which synthetic pointer motion
  // (xdotool under Xvfb) does not move; the window's own state is reliable.
  if (SDL_GetMouseFocus() == sdl.window) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    ImGui::GetIO().MousePos = ImVec2(float(x), float(y));
  }
  ImGui::NewFrame();
  drawBanner();
  drawProgress();
  if (menuBarWanted()) drawMenuBar();
  drawDialogs();
  drawMessageBox();
  ImGui::Render();
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl.renderer);
  drawPicture();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(sdl.renderer);
}

bool dismissesMessageBox(int key) { return key == VK_RETURN_KEY || key == VK_ESCAPE_KEY; }

// Enter and Escape for the top message box or dialog; true when taken.
bool takenByBoxOrDialog(int key, bool down, bool repeat) {
  if (!sdl.messageBoxes.empty()) {
    if (down && !repeat && dismissesMessageBox(key)) {
      sdl.messageBoxes.back().dismissed = true;
      sdl.keySwallowed[key] = true;
    }
    return true;  // nothing reaches the windows below a box
  }
  WindowRecord* dialog = coreTopDialog();
  if (!dialog || !down || repeat || !dialog->visible) return false;
  if (!coreDialogKey(dialog->id, key)) return false;
  sdl.keySwallowed[key] = true;
  return true;
}

void onKey(const SDL_KeyboardEvent& event) {
  bool down = event.type == SDL_KEYDOWN;
  int key = virtualKeyOf(event.keysym);
  bool known = key > 0 && key <= 255;
  if (known && !down) sdl.keySwallowed[key] = false;
  if (known && down && event.repeat && sdl.keySwallowed[key]) return;
  if (known && down && !sdl.keyDown[key]) {
    sdl.keyPressed[key] = true;
    ++sdl.keyPresses[key];
  }
  if (known) sdl.keyDown[key] = down;
  if (known ? takenByBoxOrDialog(key, down, event.repeat != 0) : !sdl.messageBoxes.empty()) return;
  // While a dialog is open, or ImGui has the keyboard, keys are ImGui's.
  bool forWindow = down && !coreTopDialog() && !ImGui::GetIO().WantCaptureKeyboard;
  // Alt, which has no key code of its own here, asks for the keyboard menu as F10 does.
  if (forWindow && (event.keysym.sym == SDLK_LALT || event.keysym.sym == SDLK_RALT)) {
    platformPostMessage(sdl.main, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return;
  }
  if (!known || !forWindow) return;
  if (key == VK_F10_KEY) {
    platformPostMessage(sdl.main, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return;
  }
  const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
  if (alt) {
    platformPostMessage(sdl.main, WM_SYSKEYDOWN, WindowParam(key), event.repeat ? KEY_REPEAT_BIT : 0);
    return;
  }
  platformPostMessage(sdl.main, WM_KEYDOWN, WindowParam(key), event.repeat ? KEY_REPEAT_BIT : 0);
}

void onWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      dismissMessageBoxes();  // the user wants out: the close acts once the box returns
      platformPostMessage(sdl.main, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      platformPostMessage(sdl.main, WM_ACTIVATEAPP, 1, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      platformPostMessage(sdl.main, WM_ACTIVATEAPP, 0, 0);
      break;
    case SDL_WINDOWEVENT_MOVED:
      platformPostMessage(sdl.main, WM_MOVE, 0, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      drawFrame();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Full screen's own size is not the window's.
      if (!fullScreen() && event.data2 > sdl.menuHeight)
        coreUserResized(sdl.main, event.data1, event.data2 - sdl.menuHeight);
      drawFrame();
      break;
    default:
      break;
  }
}

void handleEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  switch (event.type) {
    case SDL_QUIT:
      dismissMessageBoxes();
      platformPostMessage(sdl.main, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(event.key);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openPad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      onPadButton(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      onPadAxis(event.caxis);
      break;
    default:
      break;
  }
}

void updateTexture(const WindowRecord& window) {
  if (!sdl.texture || sdl.textureWidth != window.clientWidth || sdl.textureHeight != window.clientHeight) {
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    window.clientWidth, window.clientHeight);
    sdl.textureWidth = window.clientWidth;
    sdl.textureHeight = window.clientHeight;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (!sdl.texture || SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < window.clientHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
    if (window.clientDepth == 32) {
      // Full colour: XRGB8888 words, made opaque for the ARGB texture.
      const uint8_t* source = window.clientPicture.data() + size_t(y) * window.clientWidth * 4;
      for (int x = 0; x < window.clientWidth; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, source + 4 * x, 4);
        row[x] = 0xFF000000u | pixel;
      }
      continue;
    }
    const uint8_t* source = window.clientPicture.data() + size_t(y) * window.clientWidth;
    for (int x = 0; x < window.clientWidth; ++x) {
      uint8_t r, g, b;
      paletteColour(source[x], &r, &g, &b);
      row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
  }
  SDL_UnlockTexture(sdl.texture);
}

}  // namespace

// ---- Hooks of the shared code ---------------------------------------------
bool backendAllows(HostCall call) { return call != HOST_CREATE_WINDOW || initialise(); }

void backendWindowCreated(WindowRecord& window) {
  if (window.dialogTemplate || sdl.window) return;
  sdl.main = window.id;
  sdl.clientWidth = window.width - WINDOW_FRAME_WIDTH;
  sdl.clientHeight = window.height - WINDOW_FRAME_HEIGHT;
  sdl.window = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                sdl.clientWidth, sdl.clientHeight + sdl.menuHeight,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!sdl.window) return;
  SDL_SetWindowMinimumSize(sdl.window, MINIMUM_VIEW_WIDTH, MINIMUM_VIEW_HEIGHT + sdl.menuHeight);
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  ImGui_ImplSDL2_InitForSDLRenderer(sdl.window);
  ImGui_ImplSDLRenderer_Init(sdl.renderer);
  startPads();
}

// A new base size makes a new client picture; the window keeps the size of
// its view (the program sets that apart).
void backendWindowChanged(WindowRecord& window) {
  if (window.id != sdl.main || !sdl.window) return;
  sdl.clientWidth = window.width - WINDOW_FRAME_WIDTH;
  sdl.clientHeight = window.height - WINDOW_FRAME_HEIGHT;
  // Hiding around a resize would hand the focus away and back; the window
  // stays mapped once shown.
  if (window.visible && !(SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_SHOWN)) {
    SDL_ShowWindow(sdl.window);
    SDL_RaiseWindow(sdl.window);
  }
}

void backendWindowDestroyed(WindowRecord& window) {
  if (window.id != sdl.main || !sdl.window) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  stopPads();
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  SDL_DestroyRenderer(sdl.renderer);
  SDL_DestroyWindow(sdl.window);
  SDL_Quit();
  sdl = SdlState{};
}

// In full screen this sets the size the window comes back to.
void backendViewChanged(WindowRecord& window) {
  if (window.id != sdl.main || !sdl.window) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl.window, &width, &height);
  if (window.fullScreen || width != window.viewWidth || height != window.viewHeight + sdl.menuHeight)
    SDL_SetWindowSize(sdl.window, window.viewWidth, window.viewHeight + sdl.menuHeight);
  drawFrame();
}

bool backendSetFullScreen(WindowRecord& window, bool on) {
  if (window.id != sdl.main || !sdl.window) return false;
  if (SDL_SetWindowFullscreen(sdl.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SDL_Log("SDL_SetWindowFullscreen: %s", SDL_GetError());
    return false;
  }
  return true;
}

void backendPumpHostEvents() {
  if (!sdl.window) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

bool backendWaitForMessage(PlatformWindow) {
  if (!sdl.window) return false;
  drawFrame();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, 15)) {
    handleEvent(event);
    while (SDL_PollEvent(&event)) handleEvent(event);
  }
  return true;
}

void backendClientOrigin(const WindowRecord& window, int32_t* x, int32_t* y) {
  *x = *y = 0;
  if (window.id != sdl.main || !sdl.window) return;
  int left = 0, top = 0;
  SDL_GetWindowPosition(sdl.window, &left, &top);
  *x = left;
  *y = top + sdl.menuHeight;
}

DdResult backendDdFailure(DdCall) { return DD_OK; }

DdPixelFormat backendDesktopFormat() {
  uint32_t format = SDL_PIXELFORMAT_RGB888;
  if (sdl.window) format = SDL_GetWindowPixelFormat(sdl.window);
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  if (int(SDL_PIXELTYPE(format)) == int(SDL_PIXELTYPE_INDEX8))
    return {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0};
  SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha);
  return {DDPF_RGB, uint32_t(SDL_BYTESPERPIXEL(format) * 8), red, green, blue};
}

void backendShowClient(WindowRecord& window) {
  if (window.id != sdl.main || !sdl.renderer) return;
  updateTexture(window);
  drawFrame();
}

void backendShowProgress(WindowRecord& window) {
  if (window.id == sdl.main) drawFrame();
}

void backendAdjustLock(DdSurfaceDesc*) {}

// ---- Host services ---------------------------------------------------------
// A message box also goes to the standard error stream and the observer. With
// the window up it is drawn in it and runs its own event loop, as the frame
// loop stands still; before the window exists or after it has gone, SDL's
// own box is tried, and where even that cannot show, the stream has the text.
void platformMessageBox(const char* text, const char* caption) {
  std::string shown = text ? text : "";
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", shown.c_str());
  std::fflush(stderr);
  coreObserveMessageBox(text, caption);
  if (!sdl.window || !sdl.renderer) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", shown.c_str(), nullptr);
    return;
  }
  sdl.messageBoxes.push_back({shown, caption ? caption : "", ++sdl.messageBoxesShown});
  const size_t depth = sdl.messageBoxes.size();
  while (sdl.window && sdl.messageBoxes.size() >= depth && !sdl.messageBoxes[depth - 1].closed) {
    drawFrame();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 15)) {
      handleEvent(event);
      while (SDL_PollEvent(&event)) handleEvent(event);
    }
  }
  if (sdl.messageBoxes.size() >= depth) sdl.messageBoxes.resize(depth - 1);
}

void platformSetWindowTitle(const char* title) {
  if (sdl.window) SDL_SetWindowTitle(sdl.window, title ? title : "");
}

uint16_t platformAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  uint16_t state = (sdl.keyDown[virtualKey] ? 0x8000 : 0) | (sdl.keyPressed[virtualKey] ? 1 : 0);
  sdl.keyPressed[virtualKey] = false;
  return state;
}

int platformKeyPresses(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  int presses = sdl.keyPresses[virtualKey];
  sdl.keyPresses[virtualKey] = 0;
  return presses;
}

bool platformPadConnected(int slot) {
  return slot >= 0 && slot < PAD_SLOT_COUNT && pads[slot].controller != nullptr;
}
const char* platformPadName(int slot) { return platformPadConnected(slot) ? pads[slot].name.c_str() : ""; }
bool platformPadButtonDown(int slot, int button) {
  return platformPadConnected(slot) && button >= 0 && button < PAD_BUTTON_COUNT && pads[slot].down[button];
}
int platformPadButtonPresses(int slot, int button) {
  if (!platformPadConnected(slot) || button < 0 || button >= PAD_BUTTON_COUNT) return 0;
  int presses = pads[slot].presses[button];
  pads[slot].presses[button] = 0;
  return presses;
}

void platformSetSystemPaletteNoStatic() {}

void platformSetThreadPriority(int priority) {
  SDL_ThreadPriority level = SDL_THREAD_PRIORITY_NORMAL;
  if (priority > 0) level = SDL_THREAD_PRIORITY_HIGH;
  if (priority < 0) level = SDL_THREAD_PRIORITY_LOW;
  SDL_SetThreadPriority(level);
}

void platformSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
