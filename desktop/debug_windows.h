// The debugger's windows inside the main window: one list of them (their
// key in bravik-menu.cfg, their title, their caption under "&Feilsøking"),
// which of them are open, and what each shows, as data the frontend fills
// and the host draws with Dear ImGui after the game's picture. A window can
// be opened, moved and closed while the game runs; the set of open windows
// is remembered in the choices file ("debug.windows=cpu,memory").
//
// How to add a window:
//  1. an id in DebugWindowId, before DEBUG_WINDOW_COUNT (the ids are only
//     the list's order; the choices file keeps the key);
//  2. its line in DEBUG_WINDOWS below: key, title, menu caption;
//  3. its entry in the menu table of desktop/menu.cpp: debugWindowItem(id)
//     under "&Feilsøking" (a test checks every window has one);
//  4. its draw function at its index of the host's table DEBUG_WINDOW_DRAWS
//     (desktop/sdl/sdl_debug_windows.cpp): it draws inside the ImGui window
//     the host has begun (title, close box, position kept by ImGui), from
//     the DebugWindows record, and turns what the user does into HOST_DEBUG
//     events (a DebugAction in the event's code);
//  5. what it shows goes into a record of its own in DebugWindows, filled by
//     the frontend before each present while the window is open
//     (prepareDebugWindows, desktop/debugger_windows.cpp), and its actions
//     are carried out there (takeDebugEvent). With every window closed
//     nothing is prepared and the host draws nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/viewer_data.h"

enum DebugWindowId : int32_t {
  DEBUG_WINDOW_CPU,        // "CPU": the 68000
  DEBUG_WINDOW_Z80,        // "Z80": the sound board's CPU
  DEBUG_WINDOW_MEMORY,     // "Minne": hex and ASCII of either CPU's map
  DEBUG_WINDOW_TILES,      // "Fliser"
  DEBUG_WINDOW_PALETTES,   // "Paletter"
  DEBUG_WINDOW_OBJECTS,    // "Objekter"
  DEBUG_WINDOW_LAYERS,     // "Lag"
  DEBUG_WINDOW_SOUND,      // "Lyd"
  DEBUG_WINDOW_INSPECTOR,  // "Inspektør": the frame inspector on (a click on the picture answers here)
  DEBUG_WINDOW_COUNT
};

struct DebugWindowInfo {
  const char* key;      // in the choices file: letters only
  const char* title;    // the ImGui window's title
  const char* caption;  // the menu entry's ("&" marks the access letter)
};
inline constexpr DebugWindowInfo DEBUG_WINDOWS[DEBUG_WINDOW_COUNT] = {
    {"cpu", "CPU", "&CPU"},
    {"z80", "Z80", "&Z80"},
    {"memory", "Minne", "&Minne"},
    {"tiles", "Fliser", "&Fliser"},
    {"palettes", "Paletter", "&Paletter"},
    {"objects", "Objekter", "&Objekter"},
    {"layers", "Lag", "&Lag"},
    {"sound", "Lyd", "L&yd"},
    {"inspector", "Inspekt\xC3\xB8r", "&Inspekt\xC3\xB8r"},
};
// The window of that key; DEBUG_WINDOW_COUNT for none.
DebugWindowId debugWindowByKey(const std::string& key);

// The choices file's key of the open set, and its value: the open windows'
// keys in the list's order, separated by commas. Reading it, an unknown or
// empty key is passed over.
constexpr const char* DEBUG_WINDOWS_CHOICE = "debug.windows";
std::string formatOpenDebugWindows(const bool (&open)[DEBUG_WINDOW_COUNT]);
void parseOpenDebugWindows(const std::string& text, bool (&open)[DEBUG_WINDOW_COUNT]);

// What the user does in a window, for the frame loop (HostEvent kind
// HOST_DEBUG, the action in its code, the window in its value).
enum DebugAction : int32_t {
  DEBUG_ACTION_CLOSE = 1,  // the window's close box
};

// One window's part of a present: nothing yet but whether it is open; each
// window adds its own record to DebugWindows.
struct DebugWindows {
  bool open[DEBUG_WINDOW_COUNT] = {};
  bool anyOpen = false;  // kept by the frontend: the host skips them all when false
  ViewerWindows viewers;  // the video and sound windows and the inspector (desktop/viewer_data.h)
};
