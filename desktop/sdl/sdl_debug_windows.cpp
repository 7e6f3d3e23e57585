// The debugger's windows: each open one an ImGui window of its own, movable
// and closable (its close box asks the frame loop to close it, so the open
// set the choices file keeps follows), placed at first in a cascade over the
// picture and then where the user leaves it.
#include "desktop/sdl/sdl_debug_windows.h"

#include <imgui.h>

#include "desktop/sdl/sdl_host.h"

const DebugWindowDraw DEBUG_WINDOW_DRAWS[DEBUG_WINDOW_COUNT] = {
    drawCpuWindow,     drawZ80Window,    drawMemoryWindow, drawTilesWindow,     drawPalettesWindow,
    drawObjectsWindow, drawLayersWindow, drawSoundWindow,  drawInspectorWindow,
};

namespace {

constexpr float CASCADE_STEP = 24.0f;
// Each window's first size, before the user sizes it.
struct FirstSize {
  float width, height;
};
constexpr FirstSize FIRST_SIZES[DEBUG_WINDOW_COUNT] = {
    {520, 560}, {520, 560}, {620, 380}, {310, 380}, {430, 520},
    {440, 360}, {540, 660}, {640, 350}, {340, 190},
};

}  // namespace

void postDebug(DebugAction action, int32_t value, uint32_t address, const std::string& text, int32_t option) {
  HostEvent event{HOST_DEBUG, action};
  event.option = option;
  event.value = value;
  event.address = address;
  event.text = text;
  sdl.events.push_back(event);
}

void drawDebugWindows(const DebugWindows* windows) {
  if (!windows || !windows->anyOpen) return;
  const SDL_Rect view = viewArea();
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id) {
    if (!windows->open[id]) continue;
    const float step = CASCADE_STEP * float(id);
    ImGui::SetNextWindowPos(ImVec2(float(view.x) + 8.0f + step, float(view.y) + 8.0f + step),
                            ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(FIRST_SIZES[id].width, FIRST_SIZES[id].height), ImGuiCond_FirstUseEver);
    bool open = true;
    const std::string title = std::string(DEBUG_WINDOWS[id].title) + "##debug" + std::to_string(id);
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings))
      DEBUG_WINDOW_DRAWS[id](*windows);
    ImGui::End();
    if (!open) postDebug(DEBUG_ACTION_CLOSE, id);
  }
}
