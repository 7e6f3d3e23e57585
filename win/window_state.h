// What the window shows of the emulator's state: the menu's check marks
// (pause, frame skip, swapped keys, row scrolling, the four layers, the
// window mode, full colour), the pause banner over the picture, the title, and the
// recent games. The message pump brings it up to date at every present.
#pragma once

void showWindowState();
// Sets the title for the pause state and whether the application sleeps (it
// is inactive); activation changes call it.
void showWindowTitle(bool sleeping);
// Program start: awake, nothing shown yet.
void resetWindowState();
