/*
 * Turns the set of open debugger windows into the comma-separated keys kept in the choices file
 * and back, looking each key up in DEBUG_WINDOWS.
 */
#include "desktop/debug_windows.h"

DebugWindowId debugWindowByKey(const std::string& key) {
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id)
    if (key == DEBUG_WINDOWS[id].key) return DebugWindowId(id);
  return DEBUG_WINDOW_COUNT;
}

std::string formatOpenDebugWindows(const bool (&open)[DEBUG_WINDOW_COUNT]) {
  std::string text;
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id) {
    if (!open[id]) continue;
    if (!text.empty()) text += ',';
    text += DEBUG_WINDOWS[id].key;
  }
  return text;
}

void parseOpenDebugWindows(const std::string& text, bool (&open)[DEBUG_WINDOW_COUNT]) {
  for (bool& window : open) window = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const DebugWindowId id = debugWindowByKey(text.substr(start, end - start));
    if (id != DEBUG_WINDOW_COUNT) open[id] = true;
    // After the last key this is text.size() + 1, which ends the loop; an empty text is one empty
    // key.
    start = end + 1;
  }
}
