// The window's title: "Bravik32 0.1.5", with " - Pause" while paused, " -
// Sleeping mode" while another application is active, " - GDB client
// attached" while a debugger's client is (desktop/debugging.h), and a short
// note after it for a few seconds (the snapshot written, the state saved).
#pragma once
#include <string>

#include "desktop/desktop_state.h"

constexpr const char* SLEEPING_TITLE = "Bravik32 0.1.5 - Sleeping mode";
constexpr const char* PAUSED_TITLE = "Bravik32 0.1.5 - Pause";
constexpr const char* PAUSED_SLEEPING_TITLE = "Bravik32 0.1.5 - Pause - Sleeping mode";

// The title as it should stand now.
std::string wantedTitle(DesktopState& state);
// Sets the title for whether the application sleeps (it is inactive) and
// the pause; activation changes call it.
void showWindowTitle(DesktopState& state, bool sleeping);
// Before each present: the title brought up to date when it changed.
void settleWindowTitle(DesktopState& state);
// A short note after the title for a few seconds ("" sets none).
void showTitleNotice(DesktopState& state, const std::string& text);
