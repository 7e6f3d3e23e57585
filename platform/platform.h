// The host services the emulator core reaches: message boxes, the main
// window's title and the keyboard's state. Each backend (platform/headless,
// platform/sdl) implements these plain functions; a program or test links
// exactly one backend.
#pragma once
#include <cstdint>

// Shows a message box with no owner window and an OK button; returns once it
// has been dismissed.
void platformMessageBox(const char* text, const char* caption);
// Every message box's text and caption are handed to the observer before the
// box shows (the desktop program copies them into its message log). Null, the
// default, hands them to nobody.
using MessageBoxObserver = void (*)(const char* text, const char* caption);
void platformObserveMessageBoxes(MessageBoxObserver observer);

// Sets the main window's title.
void platformSetWindowTitle(const char* title);

// Asynchronous key state of a virtual key (platform/keys.h): non-zero when the
// key is down now (bit 15) or was pressed since the previous query of that key
// (bit 0). The query clears the "pressed since" note.
uint16_t platformAsyncKeyState(int virtualKey);
// How often the key went down since the previous call for it (auto-repeats
// do not count); the call starts the count again. A tap too short for any
// state query to see is counted here.
int platformKeyPresses(int virtualKey);
