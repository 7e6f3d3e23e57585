// Inside the SDL backend: the debugger's windows (desktop/debug_windows.h),
// each drawn by its function of DEBUG_WINDOW_DRAWS inside the ImGui window
// drawDebugWindows has begun for it. What the user does in one goes to the
// frame loop as a HOST_DEBUG event (postDebug).
#pragma once
#include "desktop/debug_windows.h"
#include "desktop/host.h"

using DebugWindowDraw = void (*)(const DebugWindows& windows);
extern const DebugWindowDraw DEBUG_WINDOW_DRAWS[DEBUG_WINDOW_COUNT];

// Every open window, after the picture and before the menu bar and the
// dialog (which stay on top); nothing at all while none is open.
void drawDebugWindows(const DebugWindows* windows);
void postDebug(DebugAction action, int32_t value = 0, uint32_t address = 0, const std::string& text = {},
               int32_t option = 0);

// sdl_cpu_windows.cpp
void drawCpuWindow(const DebugWindows& windows);
void drawZ80Window(const DebugWindows& windows);
void drawMemoryWindow(const DebugWindows& windows);
// sdl_video_windows.cpp
void drawTilesWindow(const DebugWindows& windows);
void drawPalettesWindow(const DebugWindows& windows);
void drawObjectsWindow(const DebugWindows& windows);
void drawLayersWindow(const DebugWindows& windows);
void drawSoundWindow(const DebugWindows& windows);
void drawInspectorWindow(const DebugWindows& windows);
