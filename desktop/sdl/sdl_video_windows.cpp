// The video chip's and the sound board's windows: the tile sets, the colour
// table, the object list, the scroll layers, the sound chips, and the frame
// inspector's answer.
#include <imgui.h>

#include "desktop/sdl/sdl_debug_windows.h"

void drawTilesWindow(const DebugWindows&) {}
void drawPalettesWindow(const DebugWindows&) {}
void drawObjectsWindow(const DebugWindows&) {}
void drawLayersWindow(const DebugWindows&) {}
void drawSoundWindow(const DebugWindows&) {}
void drawInspectorWindow(const DebugWindows&) {}
