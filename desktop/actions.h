// What the menu and the program's keys do in the window, between frames:
// the close request, the window modes and full screen, the picture's fit
// and colour depth, the state slot and the snapshot. Each acts on the
// desktop's state at once (the pump runs them at the start of a pass) or
// leaves a command in its slot.
#pragma once
#include <cstdint>

#include "desktop/desktop_state.h"

// The close box, "&Avslutt", Escape: the loop ends at this pass ("WM_CLOSE"
// in the diagnostics log).
void requestClose(DesktopState& state);
// Leaves a frame-loop command in the slot (it replaces one waiting there).
void leaveCommand(DesktopState& state, int32_t command);

void chooseWindowMode(DesktopState& state, WindowMode mode);
// "&8 biter" (depth 8) or "&16 biter" (depth 32), the entry chosen.
void chooseFullScreenEntry(DesktopState& state, int32_t entry, int32_t depth);
void toggleFullScreen(DesktopState& state);
void toggleStretch(DesktopState& state);
void toggleSmooth(DesktopState& state);

// F6 and F7: the slot one down or up, named in the title.
void stepStateSlot(DesktopState& state, int32_t step);
// F12: the snapshot, named in the title.
void takeSnapshotShown(DesktopState& state);
// The player's next device (keyboard 1, keyboard 2, gamepads 1-4, none, and
// round again), kept in the choices file.
void choosePlayerDevice(DesktopState& state, int player);

// "&Last på nytt ved endring": on or off, kept in the choices file.
void toggleReloadOnChange(DesktopState& state);
// Once a pass, before the frame: starts watching a game newly loaded, stops
// without one, and reloads when the watch says so (desktop/reload_on_change.h).
void pollReloadOnChange(DesktopState& state);
