// The host services the emulator core reaches: message boxes and the main
// window's title. Each backend (platform/headless for tests and tools,
// desktop/sdl for the desktop, libretro/host.cpp for the libretro core)
// implements these plain functions; a program or test links exactly one.
#pragma once
#include <cstdint>

// Shows a message box with no owner window and an OK button. A backend with
// a window of its own may show it there and return at once, the window's
// loop standing still until it is dismissed; otherwise it returns once the
// box has been dismissed (or, headless, recorded).
void platformMessageBox(const char* text, const char* caption);
// Every message box's text and caption are handed to the observer before the
// box shows (the desktop program copies them into its message log). Null, the
// default, hands them to nobody.
using MessageBoxObserver = void (*)(const char* text, const char* caption);
void platformObserveMessageBoxes(MessageBoxObserver observer);

// Sets the main window's title.
void platformSetWindowTitle(const char* title);
