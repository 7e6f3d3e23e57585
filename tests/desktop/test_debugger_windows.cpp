// The debugger's windows in the frontend: the list behind "&Feilsøking",
// each window opened and closed from the menu or its close box with its
// check mark, the open set kept in the choices file and read back at the
// next start (an unknown or broken entry passed over), and nothing of
// theirs handed to the host while none is open.
#include <set>
#include <string>

#include "desktop/choices_file.h"
#include "desktop/debug_windows.h"
#include "desktop/debugger_windows.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class DebuggerWindows : public DesktopTest {
 protected:
  HeadlessMenuItem entry(DebugWindowId id) {
    present(state);
    return headlessMenuItem(debugWindowEntry(id));
  }
  // A new run reading the choices file, as the program starts one.
  void restart() {
    freshState();
    std::string fault;
    state.choices = readRunChoices(CHOICES_FILE_NAME, &fault);
    restoreDebugWindows(state.debugWindows, state.choices);
  }
};

// Every window of the list has its entry under "&Feilsøking" with the
// list's caption, and the keys the file keeps are distinct.
TEST_F(DebuggerWindows, EveryWindowOfTheListHasItsMenuEntry) {
  std::set<std::string> keys;
  for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id) {
    const HeadlessMenuItem item = entry(DebugWindowId(id));
    EXPECT_TRUE(item.found) << DEBUG_WINDOWS[id].title;
    EXPECT_EQ(item.caption, DEBUG_WINDOWS[id].caption);
    EXPECT_FALSE(item.checked);
    EXPECT_TRUE(isChoiceKey(DEBUG_WINDOWS[id].key));
    EXPECT_TRUE(keys.insert(DEBUG_WINDOWS[id].key).second) << DEBUG_WINDOWS[id].key;
    EXPECT_EQ(debugWindowByKey(DEBUG_WINDOWS[id].key), id);
  }
  EXPECT_EQ(debugWindowByKey("cpus"), DEBUG_WINDOW_COUNT);
}

// The menu opens a window and checks it; the close box closes it; the file
// follows each, and a new run opens what was open.
TEST_F(DebuggerWindows, TheOpenSetFollowsTheMenuAndTheCloseBoxAndIsKept) {
  choose(debugWindowEntry(DEBUG_WINDOW_CPU));
  choose(debugWindowEntry(DEBUG_WINDOW_MEMORY));
  choose(debugWindowEntry(DEBUG_WINDOW_SOUND));
  EXPECT_TRUE(entry(DEBUG_WINDOW_CPU).checked);
  EXPECT_TRUE(headlessShown().debugWindows.anyOpen);
  EXPECT_TRUE(headlessShown().debugWindows.open[DEBUG_WINDOW_MEMORY]);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("debug.windows=cpu,memory,sound\n"), std::string::npos);

  HostEvent closed{HOST_DEBUG, DEBUG_ACTION_CLOSE};
  closed.value = DEBUG_WINDOW_SOUND;
  headlessPost(closed);
  pumpEvents(state);
  choose(debugWindowEntry(DEBUG_WINDOW_CPU));  // the menu closes it too
  EXPECT_FALSE(entry(DEBUG_WINDOW_CPU).checked);
  EXPECT_FALSE(entry(DEBUG_WINDOW_SOUND).checked);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("debug.windows=memory\n"), std::string::npos);

  restart();
  EXPECT_TRUE(entry(DEBUG_WINDOW_MEMORY).checked);
  EXPECT_FALSE(entry(DEBUG_WINDOW_CPU).checked);
  EXPECT_TRUE(headlessShown().debugWindows.anyOpen);

  choose(debugWindowEntry(DEBUG_WINDOW_MEMORY));  // the last one closed: the key goes
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("debug.windows"), std::string::npos);
  present(state);
  EXPECT_FALSE(headlessShown().debugWindows.anyOpen);
}

// What a file may hold: unknown keys, doubled commas, spaces, a window
// twice. Each known key opens its window; nothing else is fatal, and the
// rest of the file stays readable.
TEST_F(DebuggerWindows, UnknownOrBrokenEntriesOfTheFileArePassedOver) {
  struct Case {
    const char* value;
    std::set<DebugWindowId> open;
  } cases[] = {
      {"", {}},
      {"cpu", {DEBUG_WINDOW_CPU}},
      {"z80,,memory,", {DEBUG_WINDOW_Z80, DEBUG_WINDOW_MEMORY}},
      {"lyd,tiles,registers", {DEBUG_WINDOW_TILES}},
      {" cpu,CPU,inspector,inspector", {DEBUG_WINDOW_INSPECTOR}},
      {",,,", {}},
  };
  for (const Case& c : cases) {
    writeFile(CHOICES_FILE_NAME, std::string("window.mode=2x\ndebug.windows=") + c.value + "\n");
    restart();
    for (int id = 0; id < DEBUG_WINDOW_COUNT; ++id)
      EXPECT_EQ(state.debugWindows.open[id], c.open.count(DebugWindowId(id)) == 1) << c.value << " " << id;
    EXPECT_EQ(state.debugWindows.anyOpen, !c.open.empty()) << c.value;
    ASSERT_NE(state.choices.find("window.mode"), nullptr);
  }
}

}  // namespace
