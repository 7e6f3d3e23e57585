// Message boxes. Each goes to the standard error stream and the observer at
// once; with the window up it is drawn in it, over the picture and any
// dialog, as an ImGui modal window with its caption, its text and an OK
// button, the first one waiting on top, and the frame loop stands still
// until it has been dismissed (OK, Enter, Escape, or a close request for the
// window, which dismisses them all). Before the window exists or after it
// has gone, SDL's own box is tried; a box that was never drawn when the
// program ends (a fatal message) is shown that way too.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "desktop/sdl/sdl_host.h"
#include "platform/platform.h"

namespace {

MessageBoxObserver messageBoxObserver = nullptr;
bool exitShowRegistered = false;

// At the program's end, the boxes still waiting (the program ended before
// the frame loop could show them) are shown by SDL's own box.
void showWaitingBoxes() {
  for (const ShownMessageBox& box : sdl.messageBoxes)
    if (!box.dismissed)
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, box.caption.c_str(), box.text.c_str(), nullptr);
  sdl.messageBoxes.clear();
}

}  // namespace

void platformObserveMessageBoxes(MessageBoxObserver observer) { messageBoxObserver = observer; }

void platformMessageBox(const char* text, const char* caption) {
  std::string shown = text ? text : "";
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", shown.c_str());
  std::fflush(stderr);
  if (messageBoxObserver) messageBoxObserver(text ? text : "", caption ? caption : "");
  if (!sdl.window || !sdl.renderer) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", shown.c_str(), nullptr);
    return;
  }
  if (!exitShowRegistered) exitShowRegistered = std::atexit(showWaitingBoxes) == 0;
  sdl.messageBoxes.push_back({shown, caption ? caption : "", ++sdl.messageBoxesShown});
}

bool hostMessageBoxShown() { return !sdl.messageBoxes.empty(); }

void dismissMessageBoxes() {
  for (ShownMessageBox& box : sdl.messageBoxes) box.dismissed = true;
}

// The first box waiting: its caption as title, the text, an OK button. A
// dismissed box goes at the next present.
void drawMessageBox() {
  std::erase_if(sdl.messageBoxes, [](const ShownMessageBox& box) { return box.dismissed; });
  if (sdl.messageBoxes.empty()) return;
  ShownMessageBox& box = sdl.messageBoxes.front();
  const std::string id = box.caption + "##message" + std::to_string(box.number);
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  const SDL_Rect view = viewArea();
  ImGui::SetNextWindowPos(ImVec2(view.x + view.w / 2.0f, view.y + view.h / 2.0f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  bool open = true;
  if (!ImGui::BeginPopupModal(
          id.c_str(), &open,
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    box.dismissed = !open;  // its close box
    return;
  }
  const float wrap = std::clamp(view.w - 64.0f, 120.0f, 420.0f);
  ImGui::PushTextWrapPos(wrap);
  ImGui::TextUnformatted(box.text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  const float buttonWidth = 80.0f;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - buttonWidth) / 2));
  if (ImGui::Button("OK", ImVec2(buttonWidth, 0))) box.dismissed = true;
  if (box.dismissed) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
