#include "desktop/debugger_windows.h"

#include "desktop/diagnostics_log.h"
#include "desktop/viewers.h"

void restoreDebugWindows(DebugWindows& windows, const Choices& choices) {
  const std::string* open = choices.find(DEBUG_WINDOWS_CHOICE);
  parseOpenDebugWindows(open ? *open : std::string(), windows.open);
  windows.anyOpen = false;
  for (bool window : windows.open) windows.anyOpen |= window;
}

void setDebugWindowOpen(DesktopState& state, DebugWindowId id, bool open) {
  if (id < 0 || id >= DEBUG_WINDOW_COUNT) return;
  DebugWindows& windows = state.debugWindows;
  if (windows.open[id] == open) return;
  windows.open[id] = open;
  windows.anyOpen = false;
  for (bool window : windows.open) windows.anyOpen |= window;
  const std::string text = formatOpenDebugWindows(windows.open);
  if (text.empty())
    state.choices.erase(DEBUG_WINDOWS_CHOICE);
  else
    state.choices.set(DEBUG_WINDOWS_CHOICE, text);
  std::string error;
  if (!writeRunChoices(state.choices, &error))
    diagnosticsWrite(state.log, ("\r\nThe open debugger windows could not be kept: " + error).c_str());
}

void toggleDebugWindow(DesktopState& state, DebugWindowId id) {
  if (id >= 0 && id < DEBUG_WINDOW_COUNT) setDebugWindowOpen(state, id, !state.debugWindows.open[id]);
}

bool debugWindowOpen(const DesktopState& state, DebugWindowId id) {
  return id >= 0 && id < DEBUG_WINDOW_COUNT && state.debugWindows.open[id];
}

void takeDebugEvent(DesktopState& state, const HostEvent& event) {
  switch (event.code) {
    case DEBUG_ACTION_CLOSE:
      setDebugWindowOpen(state, DebugWindowId(event.value), false);
      break;
    default:
      takeViewerEvent(state, event);
      break;
  }
}

void prepareDebugWindows(DesktopState& state) {
  if (!state.debugWindows.anyOpen) return;
  prepareViewers(state);
}
