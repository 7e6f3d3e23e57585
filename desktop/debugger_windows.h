// The debugger's windows in the frontend (desktop/debug_windows.h is the
// list and the data the host draws): opening and closing them from
// "&Feilsøking", the open set kept in the choices file, what the user does
// in them (HOST_DEBUG events), and what they show, prepared before each
// present while any is open.
#pragma once
#include "desktop/desktop_state.h"
#include "desktop/host.h"

// The open set as the choices file has it (read once at start; an unknown
// key in it is passed over).
void restoreDebugWindows(DebugWindows& windows, const Choices& choices);
// Opens or closes a window and writes the open set to the choices file.
void setDebugWindowOpen(DesktopState& state, DebugWindowId id, bool open);
void toggleDebugWindow(DesktopState& state, DebugWindowId id);
bool debugWindowOpen(const DesktopState& state, DebugWindowId id);

// A CPU window ("CPU" or "Z80") is open: a stop of the debugger then holds
// the game (desktop/debugging.h).
bool cpuWindowOpen(const DesktopState& state);
// Opens the memory window at the address of the CPU's map (DebugCpu), its
// row first; the frame inspector's bus addresses lead here.
void openMemoryWindowAt(DesktopState& state, int32_t cpu, uint32_t address);
// The debugger's keys while a CPU window is open, for the CPU whose window
// had the focus last: F9 runs or holds the game, Shift+F9 runs to the end
// of the frame, F10 steps over, F11 steps, Shift+F11 steps out. True when
// the key was one of them (it then does nothing else in the window).
bool takeDebuggerKey(DesktopState& state, const HostEvent& key);
// A HOST_DEBUG event: what the user did in a window.
void takeDebugEvent(DesktopState& state, const HostEvent& event);
// Before each present: the open windows' contents as the game stands now.
void prepareDebugWindows(DesktopState& state);
