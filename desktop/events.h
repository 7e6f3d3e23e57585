// The frame loop's pump: at the start of each pass every event the host has
// seen since the last one goes to what it is for. Keys note the keyboard's
// state and do the program's own key actions (or go to the open dialog),
// menu choices and dialog actions go to the menu and the dialogs, and the
// window's own events (close, activation, size) change the desktop's state;
// none of them presents or pumps again.
#pragma once
#include "desktop/desktop_state.h"
#include "desktop/host.h"

// Takes every waiting event; false once a close was asked for.
bool pumpEvents(DesktopState& state);
// One event, as the pump hands it on.
void takeEvent(DesktopState& state, const HostEvent& event);
// Activation and deactivation: priority, title and the sleep of the present.
void activate(DesktopState& state, bool active);
