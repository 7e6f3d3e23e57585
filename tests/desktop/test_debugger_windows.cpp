// The debugger's windows in the frontend: the list behind "&Feilsøking",
// each window opened and closed from the menu or its close box with its
// check mark, the open set kept in the choices file and read back at the
// next start (an unknown or broken entry passed over), and nothing of
// theirs handed to the host while none is open.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "control/debug.h"
#include "control/symbols.h"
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

namespace {

// The CPU and memory windows on the demo (with its ELF's symbols beside its
// ROM set), as the frame loop runs them.
class DebuggerWindowsOnTheDemo : public DebuggerWindows {
 protected:
  void SetUp() override {
    DebuggerWindows::SetUp();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
    const std::string elf = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.elf";
    std::filesystem::create_directories("roms");
    if (fileExists(elf)) std::filesystem::copy_file(elf, "roms/demo.elf");
    if (!loadDemoGame()) GTEST_SKIP() << "the demo's ROM set is not built";
    ASSERT_TRUE(symbolAddress(gameSymbols(), "frame", frame)) << "the demo's symbols are not read";
    ASSERT_TRUE(symbolAddress(gameSymbols(), "ticks", ticks));
    engineBeginFrames();
    audioOutputStart(state.audio);
    // Past the demo's start-up, into the frames its interrupt runs.
    for (int i = 0; i < 30; ++i) pass();
  }
  void TearDown() override {
    audioOutputClose(state.audio);
    debugClearPoints();
    if (debugHolding()) debugContinue();
    engineUnloadGame();
    engineStop();
    DebuggerWindows::TearDown();
  }
  void post(DebugAction action, int32_t value = 0, uint32_t address = 0, const std::string& text = {},
            int32_t option = 0) {
    HostEvent event{HOST_DEBUG, action};
    event.value = value;
    event.address = address;
    event.text = text;
    event.option = option;
    headlessPost(event);
    pumpEvents(state);
  }
  void open(DebugWindowId id) { setDebugWindowOpen(state, id, true); }
  uint32_t pc() {
    uint32_t value = 0;
    debugRegister(DEBUG_68000, DEBUG_68000_PC, &value);
    return value;
  }
  // Passes until the debugger holds the game (at most ten).
  bool passUntilHeld() {
    for (int i = 0; i < 10 && !debugHolding(); ++i) pass();
    return debugHolding();
  }
  // The frames the sound output took (queued, or left out at the queue's limit).
  uint64_t framesGiven() const { return state.audio.counts.framesHeard + state.audio.counts.framesDropped; }
  const CpuWindowView& cpuShown() { return headlessShown().debugWindows.cpu[DEBUG_68000]; }
  const MemoryWindowView& memoryShown() { return headlessShown().debugWindows.memory; }

  uint32_t frame = 0, ticks = 0;
};

// With the CPU window open a breakpoint set by a click on a line holds the
// game on that line: no message box, no frames, the sound not heard, the
// window and the title naming the stop; the line shows the PC and the mark.
// Closed, the stop is told in a box and the game goes on, as before.
TEST_F(DebuggerWindowsOnTheDemo, ABreakpointOfTheWindowHoldsTheGameOnItsLine) {
  open(DEBUG_WINDOW_CPU);
  pass();
  const uint64_t heard = framesGiven();
  pass();
  EXPECT_GT(framesGiven(), heard);                    // running, each frame goes to the device
  post(DEBUG_ACTION_BREAKPOINT, DEBUG_68000, frame);  // the line's click
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(pc(), frame);
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Breakpoint);
  const uint64_t frames = engineFrameCount(), heldHeard = framesGiven();
  for (int i = 0; i < 5; ++i) pass();
  EXPECT_TRUE(debugHolding());
  EXPECT_EQ(engineFrameCount(), frames);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_EQ(framesGiven(), heldHeard);  // held, nothing is heard
  EXPECT_FALSE(state.audio.playing);

  const CpuWindowView& view = cpuShown();
  EXPECT_TRUE(view.stopped && view.held);
  EXPECT_EQ(view.status, "Holdt (68000): breakpoint 1 ved $000830");
  EXPECT_NE(headlessCurrentTitle().find("Holdt (68000): breakpoint 1 ved $000830"), std::string::npos);
  int currentLines = 0;
  for (const DebugCodeLine& line : view.lines) {
    currentLines += line.current;
    if (line.current) {
      EXPECT_EQ(line.address, frame);
      EXPECT_TRUE(line.breakpoint);
      EXPECT_EQ(line.label, "frame");
      EXPECT_EQ(line.text, debugDisassemble(DEBUG_68000, frame).text);
    }
  }
  EXPECT_EQ(currentLines, 1);
  ASSERT_EQ(view.points.size(), 1u);
  EXPECT_EQ(view.points[0].text, "$000830 frame");
  EXPECT_EQ(view.points[0].hits, 1u);

  // Run: the next frame stops there again, one more hit.
  post(DEBUG_ACTION_RUN, DEBUG_68000);
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(engineFrameCount(), frames + 1);
  present(state);
  EXPECT_EQ(cpuShown().points[0].hits, 2u);

  // The window closed: told in a box, and the game goes on.
  setDebugWindowOpen(state, DEBUG_WINDOW_CPU, false);
  pass();
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "The 68000 stopped: breakpoint 1.");
  EXPECT_FALSE(debugHolding());
}

// F11 steps one instruction, F10 over a call, Shift+F11 out of it, Shift+F9
// to the frame's end, F9 runs and holds; only while a CPU window is open.
TEST_F(DebuggerWindowsOnTheDemo, TheKeysStepTheCpuWhileItsWindowIsOpen) {
  const uint64_t start = engineFrameCount();
  press(KEY_F11);  // no CPU window: the key is the game's (or nothing)
  pass();
  EXPECT_FALSE(debugHolding());
  press(KEY_F10);
  EXPECT_NE(logBody().find("SC_KEYMENU"), std::string::npos);

  open(DEBUG_WINDOW_CPU);
  debugAddBreakpoint(DEBUG_68000, frame);
  ASSERT_TRUE(passUntilHeld());
  ASSERT_EQ(pc(), frame);
  debugClearPoints();
  // F11 into frame's first call and Shift+F11 back out of it.
  uint32_t call = 0;
  for (int i = 0; i < 12 && call == 0; ++i) {
    const uint32_t before = pc();
    const DebugInstruction instruction = debugDisassemble(DEBUG_68000, before);
    press(KEY_F11);
    ASSERT_TRUE(passUntilHeld());
    EXPECT_EQ(debugLastStop().reason, DebugStopReason::Step);
    if (instruction.text.rfind("bsr", 0) == 0 || instruction.text.rfind("jsr", 0) == 0) {
      const size_t dollar = instruction.text.find('$');
      ASSERT_NE(dollar, std::string::npos) << instruction.text;
      EXPECT_EQ(pc(), std::stoul(instruction.text.substr(dollar + 1), nullptr, 16)) << instruction.text;
      call = before;
      HostEvent shiftF11{HOST_KEY, KEY_F11};
      shiftF11.down = true;
      shiftF11.shift = true;
      headlessPost(shiftF11);
      pumpEvents(state);
      ASSERT_TRUE(passUntilHeld());
      EXPECT_EQ(pc(), before + instruction.length);
    } else if (instruction.text[0] != 'b' && instruction.text[0] != 'j' && instruction.text[0] != 'd') {
      EXPECT_EQ(pc(), before + instruction.length) << instruction.text;  // no branch: the next line
    }
  }
  ASSERT_NE(call, 0u) << "frame calls nothing in its first lines";
  // The next frame, F10 over the same call.
  debugAddBreakpoint(DEBUG_68000, call);
  press(KEY_F9);
  ASSERT_TRUE(passUntilHeld());
  ASSERT_EQ(pc(), call);
  debugClearPoints();
  press(KEY_F10);
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(pc(), call + debugDisassemble(DEBUG_68000, call).length);

  HostEvent shiftF9{HOST_KEY, KEY_F9};
  shiftF9.down = true;
  shiftF9.shift = true;
  headlessPost(shiftF9);
  pumpEvents(state);
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::FrameEnd);
  EXPECT_FALSE(debugFrameInProgress());

  press(KEY_F9);  // runs
  pass();
  EXPECT_FALSE(debugHolding());
  press(KEY_F9);  // and holds
  pass();
  EXPECT_TRUE(debugHolding());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Pause);
  EXPECT_GT(engineFrameCount(), start);
  EXPECT_EQ(count(logBody(), "SC_KEYMENU"), 1);  // F10 was the debugger's

  // The Z80's window: its own steps, its stop named with its PC.
  open(DEBUG_WINDOW_Z80);
  post(DEBUG_ACTION_STEP, DEBUG_Z80);
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(debugLastStop().cpu, DEBUG_Z80);
  uint32_t z80pc = 0;
  ASSERT_TRUE(debugRegister(DEBUG_Z80, DEBUG_Z80_PC, &z80pc));
  present(state);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Holdt (Z80): step ved $%04x", z80pc);
  EXPECT_EQ(headlessShown().debugWindows.cpu[DEBUG_Z80].status, expected);
  EXPECT_EQ(headlessShown().debugWindows.cpu[DEBUG_Z80].registers.size(), size_t(DEBUG_Z80_REGISTERS));
  int current = 0;
  for (const DebugCodeLine& line : headlessShown().debugWindows.cpu[DEBUG_Z80].lines)
    current += line.current && line.address == z80pc;
  EXPECT_EQ(current, 1);
}

// Registers and memory change only while the game stands still, through
// the bus; what a frame changed is marked at the next stop.
TEST_F(DebuggerWindowsOnTheDemo, RegistersAndBytesAreTypedOverOnlyWhileTheGameStandsStill) {
  open(DEBUG_WINDOW_CPU);
  open(DEBUG_WINDOW_MEMORY);
  pass();
  post(DEBUG_ACTION_REGISTER, DEBUG_68000, DEBUG_68000_D0, "1234abcd");  // running: refused
  uint32_t d0 = 0;
  debugRegister(DEBUG_68000, DEBUG_68000_D0, &d0);
  EXPECT_NE(d0, 0x1234abcdu);

  post(DEBUG_ACTION_PAUSE, DEBUG_68000);
  ASSERT_TRUE(passUntilHeld());
  post(DEBUG_ACTION_REGISTER, DEBUG_68000, DEBUG_68000_D0, "1234abcd");
  debugRegister(DEBUG_68000, DEBUG_68000_D0, &d0);
  EXPECT_EQ(d0, 0x1234abcdu);
  for (const char* bad : {"", "xyz", "123456789", "12 34"}) {
    post(DEBUG_ACTION_REGISTER, DEBUG_68000, DEBUG_68000_D0, bad);
    debugRegister(DEBUG_68000, DEBUG_68000_D0, &d0);
    EXPECT_EQ(d0, 0x1234abcdu) << bad;
  }
  post(DEBUG_ACTION_REGISTER, DEBUG_Z80, DEBUG_Z80_I, "1ff");  // wider than the register
  uint32_t i = 0;
  debugRegister(DEBUG_Z80, DEBUG_Z80_I, &i);
  EXPECT_NE(i, 0x1ffu);

  // The memory window at a symbol: its rows as peeked, the region named.
  post(DEBUG_ACTION_MEMORY_GOTO, DEBUG_68000, 0, "ticks");
  present(state);
  const MemoryWindowView& memory = memoryShown();
  ASSERT_EQ(memory.rows.size(), size_t(MEMORY_ROWS));
  EXPECT_EQ(memory.rows[0].address, ticks);
  EXPECT_TRUE(memory.editable);
  EXPECT_EQ(memory.rows[0].region, debugRegionName(DEBUG_68000, ticks));
  EXPECT_FALSE(memory.rows[0].region.empty());
  uint8_t peeked[MEMORY_ROW_BYTES];
  debugPeek(DEBUG_68000, ticks, peeked, sizeof peeked);
  EXPECT_EQ(std::memcmp(memory.rows[0].bytes, peeked, sizeof peeked), 0);
  EXPECT_EQ(memory.rows[0].readable, 0xFFFFu);
  EXPECT_EQ(memory.rows[0].changed, 0u);

  post(DEBUG_ACTION_MEMORY_WRITE, DEBUG_68000, ticks + 8, "a5 5a");
  uint8_t written[2] = {};
  debugPeek(DEBUG_68000, ticks + 8, written, 2);
  EXPECT_EQ(written[0], 0xA5);
  EXPECT_EQ(written[1], 0x5A);
  post(DEBUG_ACTION_MEMORY_WRITE, DEBUG_68000, ticks + 8, "a");  // half a byte: nothing
  present(state);
  EXPECT_EQ(memoryShown().problem, "Ugyldige byte: \"a\"");
  debugPeek(DEBUG_68000, ticks + 8, written, 2);
  EXPECT_EQ(written[0], 0xA5);

  // A frame runs: its tick counter changed, marked at the next stop.
  post(DEBUG_ACTION_FRAME_END, DEBUG_68000);
  ASSERT_TRUE(passUntilHeld());
  present(state);
  EXPECT_NE(memoryShown().rows[0].changed & 0xF, 0u);  // ticks, a long
  debugPeek(DEBUG_68000, ticks, peeked, sizeof peeked);
  EXPECT_EQ(std::memcmp(memoryShown().rows[0].bytes, peeked, sizeof peeked), 0);

  // Running, nothing is written.
  post(DEBUG_ACTION_RUN, DEBUG_68000);
  pass();
  post(DEBUG_ACTION_MEMORY_WRITE, DEBUG_68000, ticks + 8, "00");
  debugPeek(DEBUG_68000, ticks + 8, written, 1);
  EXPECT_NE(written[0], 0x00);

  post(DEBUG_ACTION_MEMORY_GOTO, DEBUG_68000, 0, "no_such_label");
  present(state);
  EXPECT_EQ(memoryShown().problem, "Finner ikke \"no_such_label\"");
  EXPECT_EQ(memoryShown().rows[0].address, ticks);  // stays where it was
}

// A watchpoint added in the window stops the game at the write, and the
// list shows it with its hits; the Z80's memory shows its own map.
TEST_F(DebuggerWindowsOnTheDemo, AWatchpointOfTheWindowStopsAtTheWriteAndCountsItsHits) {
  open(DEBUG_WINDOW_CPU);
  post(DEBUG_ACTION_WATCHPOINT, DEBUG_68000, 4, "ticks", DEBUG_WATCH_WRITE);
  ASSERT_TRUE(passUntilHeld());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Watchpoint);
  EXPECT_EQ(debugLastStop().access.address & ~3u, ticks);
  present(state);
  ASSERT_EQ(cpuShown().points.size(), 1u);
  EXPECT_TRUE(cpuShown().points[0].watchpoint);
  EXPECT_EQ(cpuShown().points[0].text, "$ff0000-$ff0003 write");
  EXPECT_EQ(cpuShown().points[0].hits, 1u);
  post(DEBUG_ACTION_REMOVE_POINT, DEBUG_68000, 0, {}, cpuShown().points[0].id);
  EXPECT_TRUE(debugWatchpoints().empty());
  struct Refused {
    const char* address;
    uint32_t length;
    int32_t kind;
    const char* problem;
  } refused[] = {
      {"nowhere", 4, DEBUG_WATCH_WRITE, "Finner ikke \"nowhere\""},
      {"1000000", 4, DEBUG_WATCH_WRITE, "Finner ikke \"1000000\""},  // past the 68000's map
      {"ticks", 0, DEBUG_WATCH_WRITE, "Kan ikke vokte $ff0000 (0 byte)"},
      {"ticks", 4, 7, "Kan ikke vokte $ff0000 (4 byte)"},  // no such kind
      {"fffffe", 4, DEBUG_WATCH_READ, "Kan ikke vokte $fffffe (4 byte)"},
  };
  for (const Refused& r : refused) {
    post(DEBUG_ACTION_WATCHPOINT, DEBUG_68000, r.length, r.address, r.kind);
    present(state);
    EXPECT_TRUE(debugWatchpoints().empty()) << r.address;
    EXPECT_EQ(cpuShown().problem, r.problem);
  }
  post(DEBUG_ACTION_WATCHPOINT, DEBUG_68000, 2, "ticks", DEBUG_WATCH_READ);
  present(state);
  EXPECT_EQ(debugWatchpoints().size(), 1u);
  EXPECT_EQ(cpuShown().problem, "");
  debugClearPoints();

  openMemoryWindowAt(state, DEBUG_Z80, 0x1234);
  present(state);
  EXPECT_TRUE(headlessShown().debugWindows.open[DEBUG_WINDOW_MEMORY]);
  EXPECT_EQ(memoryShown().cpu, DEBUG_Z80);
  EXPECT_EQ(memoryShown().rows[0].address, 0x1230u);
  EXPECT_EQ(memoryShown().limit, 0x10000u);
  EXPECT_EQ(memoryShown().rows[0].region, debugRegionName(DEBUG_Z80, 0x1230));
  post(DEBUG_ACTION_MEMORY_SCROLL, DEBUG_Z80, 0, {}, -0x200);  // wraps round the map
  present(state);
  EXPECT_EQ(memoryShown().rows[0].address, (0x1230u - 0x2000u) & 0xFFFFu);
}

}  // namespace

namespace {

int64_t testClock = 0;
int64_t testNow(void*) { return testClock; }

// "&Last på nytt ved endring" on the demo copied into the run's own
// folders, on a clock of the test's: the check mark kept, a changed ROM
// file reloaded once it has stayed unchanged for half a second, a broken
// one refused with the running game kept and the reason told.
class ReloadOnChangeOfTheDemo : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
    if (!loadDemoGame()) GTEST_SKIP() << "the demo's ROM set is not built";
    testClock = 1000000000;
    state.reload.hooks.now = testNow;
    testing::internal::CaptureStdout();  // the loads' console lines
  }
  void TearDown() override {
    if (engineGameLoaded()) testing::internal::GetCapturedStdout();
    engineUnloadGame();
    engineStop();
    DesktopTest::TearDown();
  }
  // Passes with the clock moved on by the milliseconds before each.
  void passesAfter(int milliseconds, int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      testClock += int64_t(milliseconds) * 1000000;
      pass();
    }
  }
  // The file rewritten with its time moved on, as a build leaves it.
  static void rewrite(const std::string& path, const std::string& bytes) {
    writeFile(path, bytes);
    const auto later = std::filesystem::last_write_time(path) + std::chrono::seconds(2);
    std::filesystem::last_write_time(path, later);
  }
};

TEST_F(ReloadOnChangeOfTheDemo, AChangedRomIsReloadedOnceItStaysTheSameAndABrokenOneIsRefused) {
  present(state);
  EXPECT_FALSE(headlessMenuItem(IDM_RELOAD_ON_CHANGE).checked);
  choose(IDM_RELOAD_ON_CHANGE);
  present(state);
  EXPECT_TRUE(headlessMenuItem(IDM_RELOAD_ON_CHANGE).checked);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("game.reload-on-change=yes\n"), std::string::npos);
  pass();  // the watch starts on the loaded set's files
  ASSERT_TRUE(state.reload.watch.watching);
  EXPECT_GE(state.reload.watch.files.size(), 2u);  // the driver and the archive at least

  const std::string zip = readFile("roms/demo.zip");
  passesAfter(1100, 3);
  EXPECT_EQ(state.reload.reloads, 0u);  // nothing changed
  const uint64_t before = engineFrameCount();
  rewrite("roms/demo.zip", zip);
  passesAfter(1000);  // seen
  passesAfter(300);
  EXPECT_EQ(state.reload.reloads, 0u);  // not yet half a second the same
  passesAfter(300);
  EXPECT_EQ(state.reload.reloads, 1u);
  EXPECT_LT(engineFrameCount(), before);  // the game started afresh
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_NE(headlessCurrentTitle().find("Lastet p\xC3\xA5 nytt: demo"), std::string::npos);
  EXPECT_TRUE(headlessMessageBoxes().empty());

  // A broken archive: refused, the game goes on, the message names it.
  rewrite("roms/demo.zip", "not a zip");
  passesAfter(1000);
  passesAfter(600, 2);
  EXPECT_EQ(state.reload.reloads, 1u);
  EXPECT_TRUE(engineGameLoaded());
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_NE(headlessMessageBoxes()[0].text.find("demo"), std::string::npos) << headlessMessageBoxes()[0].text;
  const uint64_t running = engineFrameCount();
  pass();
  EXPECT_GT(engineFrameCount(), running);

  // Mended, it is reloaded; off, nothing is watched, and the next run keeps it off.
  rewrite("roms/demo.zip", zip);
  passesAfter(1000);
  passesAfter(600, 2);
  EXPECT_EQ(state.reload.reloads, 2u);
  choose(IDM_RELOAD_ON_CHANGE);
  pass();
  EXPECT_FALSE(state.reload.watch.watching);
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("game.reload-on-change"), std::string::npos);
}

}  // namespace
