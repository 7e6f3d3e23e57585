// Inside the dialogs: what each dialog does with its state, for the dialogs'
// common code (dialogs.cpp) to call.
#pragma once
#include <cstdint>

#include "desktop/desktop_state.h"

struct DialogKind {
  const DialogTemplate* resource;
  void (*fill)(DesktopState& state);
  // A button pressed, a list entry chosen or double-clicked, a box checked
  // or a slider moved (the dialog's state shows it already); true when the
  // dialog is to close.
  bool (*act)(DesktopState& state, int32_t control, uint8_t action);
  // The close step, however the dialog closes.
  void (*close)(DesktopState& state);
  // While the dialog takes keys: a key pressed, a pad button pressed.
  void (*waitingKey)(DesktopState& state, int32_t key);
  void (*waitingPad)(DesktopState& state, int button);
};

extern const DialogKind GAME_LIST_DIALOG;
extern const DialogKind KEY_SETUP_DIALOG;
