// The host services for the libretro core: a message box becomes a line of
// the frontend's log (through the observer the core sets); the frontend owns
// the window, so the title goes nowhere.
#include "platform/platform.h"

namespace {

MessageBoxObserver observer = nullptr;

}  // namespace

void platformMessageBox(const char* text, const char* caption) {
  if (observer) observer(text, caption);
}

void platformObserveMessageBoxes(MessageBoxObserver observe) { observer = observe; }

void platformSetWindowTitle(const char*) {}
