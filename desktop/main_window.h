// The program's one window, opened, sized and closed with the diagnostics
// log's lines for each step: "LoadMenu Succeeded" (the menu is the program's
// own data, desktop/menu.h), "WINDOW INIT... ", "WINDOW CHANGE... " and
// "WINDOW TERM... ".
#pragma once
#include <cstdint>

#include "desktop/diagnostics_log.h"

// Opens the window with a view of the size; false, with the log's error
// line, when the host has no window to give.
bool openMainWindow(DiagnosticsLog& log, int32_t viewWidth, int32_t viewHeight);
// Gives the window's view a new size (a mode change).
void windowChange(DiagnosticsLog& log, int32_t viewWidth, int32_t viewHeight);
// Closes the window when it is open; the log's lines either way.
void closeMainWindow(DiagnosticsLog& log, bool open);
