// The CPU windows (the 68000's "CPU" and the sound board's "Z80") and the
// memory window "Minne".
#include <imgui.h>

#include "desktop/sdl/sdl_debug_windows.h"

void drawCpuWindow(const DebugWindows&) {}
void drawZ80Window(const DebugWindows&) {}
void drawMemoryWindow(const DebugWindows&) {}
