// What the window shows of the emulator's state: the menu's check marks
// (pause, frame skip, swapped keys, row scrolling, the four layers, the
// window mode, full screen, stretch, smooth scaling, full colour), the
// entries greyed until they can act (the states and dumps), the pause banner
// over the picture, the title, and the recent games. The message pump brings it up to date at every present.
#pragma once
#include <string>

void showWindowState();
// Sets the title for the pause state and whether the application sleeps (it
// is inactive); activation changes call it.
void showWindowTitle(bool sleeping);
// A short note (the snapshot written) after the title for a few seconds.
void showTitleNotice(const std::string& text);
// Program start: awake, nothing shown yet.
void resetWindowState();
