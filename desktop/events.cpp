#include "desktop/events.h"

#include "desktop/actions.h"
#include "desktop/debugger_windows.h"
#include "desktop/dialogs.h"
#include "desktop/menu.h"
#include "desktop/title.h"

namespace {

// The keys of the window, while it is active and no dialog is open. Alt and
// F10 ask for the keyboard menu, which the window refuses; while a CPU
// window is open, F9, F10 and F11 are the debugger's.
void onWindowKey(DesktopState& state, const HostEvent& key) {
  if (takeDebuggerKey(state, key)) return;
  if (key.code == KEY_LEFT_ALT || key.code == KEY_RIGHT_ALT || key.code == KEY_F10) {
    diagnosticsWrite(state.log, "\r\nSC_KEYMENU");
    return;
  }
  if (key.alt) {
    if (isEnterKey(key.code) && !key.repeat) {
      diagnosticsWrite(state.log, "\r\nALT+ENTER");
      toggleFullScreen(state);
    }
    return;
  }
  switch (key.code) {
    case KEY_ESCAPE:
      diagnosticsWrite(state.log, "\r\nVK_ESCAPE");
      requestClose(state);
      break;
    case KEY_KEYPAD_PLUS:
      if (key.repeat) break;
      diagnosticsWrite(state.log, "\r\nADD");
      chooseWindowMode(state, WINDOW_2X);
      break;
    case KEY_KEYPAD_MINUS:
      if (key.repeat) break;
      diagnosticsWrite(state.log, "\r\nSUBTRACT");
      chooseWindowMode(state, WINDOW_1X);
      break;
    // F5 saves and F8 loads the state of the slot F6 and F7 choose.
    case KEY_F5:
      if (!key.repeat && engineGameLoaded()) leaveCommand(state, CMD_SAVE_STATE);
      break;
    case KEY_F8:
      if (!key.repeat && engineGameLoaded()) leaveCommand(state, CMD_LOAD_STATE);
      break;
    case KEY_F6:
      stepStateSlot(state, -1);
      break;
    case KEY_F7:
      stepStateSlot(state, 1);
      break;
    case KEY_F12:
      if (!key.repeat) takeSnapshotShown(state);
      break;
    case KEY_P:
    case KEY_PAUSE:
      // As "&Pause" does; holding the key does not toggle again.
      if (!key.repeat) leaveCommand(state, CMD_PAUSE);
      break;
    default:
      break;
  }
}

void onKey(DesktopState& state, const HostEvent& key) {
  if (key.down && key.repeat && keySwallowed(state.keyboard, key.code)) return;
  noteKey(state.keyboard, key.code, key.down, key.repeat);
  if (!key.down) return;
  if (dialogIsOpen(state)) {
    if (!key.repeat && onDialogKey(state, key.code)) swallowKey(state.keyboard, key.code);
    return;  // the dialog has the keyboard
  }
  if (state.active && !key.captured) onWindowKey(state, key);
}

}  // namespace

void activate(DesktopState& state, bool active) {
  state.active = active;
  if (active) {
    hostSetThreadPriority(PRIORITY_ABOVE_NORMAL);
    showWindowTitle(state, false);
  } else {
    showWindowTitle(state, true);
    hostSetThreadPriority(PRIORITY_LOWEST);
  }
}

void takeEvent(DesktopState& state, const HostEvent& event) {
  switch (event.kind) {
    case HOST_CLOSE:
      requestClose(state);
      break;
    case HOST_FOCUS:
      activate(state, event.code != 0);
      break;
    case HOST_MINIMIZED:
      diagnosticsWrite(state.log, "\r\nSC_MINIMIZE");
      break;
    case HOST_MAXIMIZED:
      diagnosticsWrite(state.log, "\r\nSC_MAXIMIZE");
      break;
    case HOST_RESIZED:
      noteViewResized(state.view);
      break;
    case HOST_KEY:
      onKey(state, event);
      break;
    case HOST_PAD_BUTTON:
      onDialogPadButton(state, event.code);
      break;
    case HOST_MENU:
      // The menu bar is greyed while a dialog is open.
      if (!dialogIsOpen(state)) chooseMenuEntry(state, event.code);
      break;
    case HOST_DIALOG:
      onDialogEvent(state, event);
      break;
    case HOST_DEBUG:
      takeDebugEvent(state, event);
      break;
  }
}

bool pumpEvents(DesktopState& state) {
  HostEvent event;
  while (hostNextEvent(&event)) takeEvent(state, event);
  // Held Tab runs the game unpaced, as long as the window has the keyboard.
  state.fastForward = state.active && keyDown(state.keyboard, KEY_TAB);
  return !state.quitRequested;
}
