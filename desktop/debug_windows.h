// The debugger's windows inside the main window: one list of them (their
// key in bravik-menu.cfg, their title, their caption under "&Feilsøking"),
// which of them are open, and what each shows, as data the frontend fills
// and the host draws with Dear ImGui after the game's picture. A window can
// be opened, moved and closed while the game runs; the set of open windows
// is remembered in the choices file ("debug.windows=cpu,memory").
//
// How to add a window:
//  1. an id in DebugWindowId, before DEBUG_WINDOW_COUNT (the ids are only
//     the list's order; the choices file keeps the key);
//  2. its line in DEBUG_WINDOWS below: key, title, menu caption;
//  3. its entry in the menu table of desktop/menu.cpp: debugWindowItem(id)
//     under "&Feilsøking" (a test checks every window has one);
//  4. its draw function at its index of the host's table DEBUG_WINDOW_DRAWS
//     (desktop/sdl/sdl_debug_windows.cpp): it draws inside the ImGui window
//     the host has begun (title, close box, position kept by ImGui), from
//     the DebugWindows record, and turns what the user does into HOST_DEBUG
//     events (a DebugAction in the event's code);
//  5. what it shows goes into a record of its own in DebugWindows, filled by
//     the frontend before each present while the window is open
//     (prepareDebugWindows, desktop/debugger_windows.cpp), and its actions
//     are carried out there (takeDebugEvent). With every window closed
//     nothing is prepared and the host draws nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/debug.h"
#include "desktop/viewer_data.h"

enum DebugWindowId : int32_t {
  DEBUG_WINDOW_CPU,        // "CPU": the 68000
  DEBUG_WINDOW_Z80,        // "Z80": the sound board's CPU
  DEBUG_WINDOW_MEMORY,     // "Minne": hex and ASCII of either CPU's map
  DEBUG_WINDOW_TILES,      // "Fliser"
  DEBUG_WINDOW_PALETTES,   // "Paletter"
  DEBUG_WINDOW_OBJECTS,    // "Objekter"
  DEBUG_WINDOW_LAYERS,     // "Lag"
  DEBUG_WINDOW_SOUND,      // "Lyd"
  DEBUG_WINDOW_INSPECTOR,  // "Inspektør": the frame inspector on (a click on the picture answers here)
  DEBUG_WINDOW_COUNT
};

struct DebugWindowInfo {
  const char* key;      // in the choices file: letters only
  const char* title;    // the ImGui window's title
  const char* caption;  // the menu entry's ("&" marks the access letter)
};
inline constexpr DebugWindowInfo DEBUG_WINDOWS[DEBUG_WINDOW_COUNT] = {
    {"cpu", "CPU", "&CPU"},
    {"z80", "Z80", "&Z80"},
    {"memory", "Minne", "&Minne"},
    {"tiles", "Fliser", "&Fliser"},
    {"palettes", "Paletter", "&Paletter"},
    {"objects", "Objekter", "&Objekter"},
    {"layers", "Lag", "&Lag"},
    {"sound", "Lyd", "L&yd"},
    {"inspector", "Inspekt\xC3\xB8r", "&Inspekt\xC3\xB8r"},
};
// The window of that key; DEBUG_WINDOW_COUNT for none.
DebugWindowId debugWindowByKey(const std::string& key);

// The choices file's key of the open set, and its value: the open windows'
// keys in the list's order, separated by commas. Reading it, an unknown or
// empty key is passed over.
constexpr const char* DEBUG_WINDOWS_CHOICE = "debug.windows";
std::string formatOpenDebugWindows(const bool (&open)[DEBUG_WINDOW_COUNT]);
void parseOpenDebugWindows(const std::string& text, bool (&open)[DEBUG_WINDOW_COUNT]);

// What the user does in a window, for the frame loop (HostEvent kind
// HOST_DEBUG, the action in its code). The CPU's actions name the CPU
// (DebugCpu of control/debug.h: 0 the 68000, 1 the Z80) in the value.
enum DebugAction : int32_t {
  DEBUG_ACTION_CLOSE = 1,         // the window's close box; value: the window
  DEBUG_ACTION_RUN = 2,           // let the game go on (or hold it, if it runs)
  DEBUG_ACTION_PAUSE = 3,         // hold the game at once
  DEBUG_ACTION_STEP = 4,          // one instruction of the CPU
  DEBUG_ACTION_STEP_OVER = 5,     // over a subroutine or trap call
  DEBUG_ACTION_STEP_OUT = 6,      // out of the subroutine
  DEBUG_ACTION_FRAME_END = 7,     // run to the end of the frame
  DEBUG_ACTION_BREAKPOINT = 8,    // a breakpoint at address set, or taken away
  DEBUG_ACTION_REMOVE_POINT = 9,  // option: the breakpoint's or watchpoint's id
  DEBUG_ACTION_WATCHPOINT =
      10,  // text: its first address or symbol; address: its length; option: DebugWatchKind
  DEBUG_ACTION_REGISTER = 11,     // address: the register (debugRegister's index); text: the new value in hex
  DEBUG_ACTION_CODE_SCROLL = 12,  // option: lines down (up when negative); 0: back to the PC
  DEBUG_ACTION_FOCUS = 13,        // the CPU's window has the focus: the keys step that CPU
  DEBUG_ACTION_MEMORY_CPU = 20,   // the memory window shows the CPU's map
  DEBUG_ACTION_MEMORY_GOTO = 21,  // text: an address or a symbol
  DEBUG_ACTION_MEMORY_SCROLL = 22,  // option: rows down (up when negative)
  DEBUG_ACTION_MEMORY_WRITE = 23,   // address: where; text: the bytes in hex ("3f", "12 34")
  DEBUG_ACTION_MEMORY_AT = 24,      // open the memory window at address of the CPU's map
};

// ---- The CPU windows ("CPU", "Z80") ------------------------------------------------
struct DebugCodeLine {
  uint32_t address;
  std::string bytes;     // the instruction's bytes in hex
  std::string text;      // the disassembler's
  std::string location;  // the symbol and offset it lies at ("main+$1a"); "" without symbols
  std::string label;     // a symbol that starts here ("main"), shown as a line above it
  bool breakpoint;
  bool current;  // the CPU's PC
};
struct DebugRegisterShown {
  std::string name;
  uint32_t value;
  int32_t bits;  // 32, 16 or 8: how many hex digits
  bool changed;  // since the game was last let go
};
struct DebugPointShown {
  int32_t id;
  bool watchpoint;
  std::string text;  // "$000410 main", "$ff0004-$ff0005 write"
  uint64_t hits;
};
struct CpuWindowView {
  bool available = false;  // a game (with a sound board, for the Z80)
  bool stopped = false;    // the game stands still (held or paused): the registers may be changed
  bool held = false;       // the debugger holds it
  std::string status;      // "Kjører", "Stoppet: breakpoint 1 at $000410", ...
  uint32_t pc = 0;
  std::vector<DebugCodeLine> lines;
  std::vector<DebugRegisterShown> registers;
  std::string flags;  // the 68000's "T S I=7 X N Z V C" or the Z80's "S Z 5 H 3 P N C", set ones capital
  std::vector<DebugPointShown> points;  // this CPU's breakpoints and watchpoints
  std::string problem;                  // why the last watchpoint asked for was not set ("" when it was)
};

// ---- The memory window ("Minne") -------------------------------------------------
constexpr int MEMORY_ROW_BYTES = 16;
constexpr int MEMORY_ROWS = 16;
struct MemoryRow {
  uint32_t address;
  uint8_t bytes[MEMORY_ROW_BYTES];
  uint32_t readable;   // bit n: byte n could be read (peeked); the others show as "--"
  uint32_t changed;    // bit n: byte n differs from what it was when the game last stood still
  std::string region;  // the driver map's name of the region ("MAINRAM"), "" for none
};
struct MemoryWindowView {
  int32_t cpu = DEBUG_68000;
  bool available = false;
  bool editable = false;  // the game stands still: bytes may be written
  uint32_t address = 0;   // the first row's
  uint32_t limit = 0;     // the map's size: 1 << 24 or 1 << 16
  std::vector<MemoryRow> rows;
  std::string problem;  // what a "go to" could not find, or a write that failed
};

// One window's part of a present: whether it is open and what it shows
// (prepared only while open).
struct DebugWindows {
  bool open[DEBUG_WINDOW_COUNT] = {};
  bool anyOpen = false;                // kept by the frontend: the host skips them all when false
  CpuWindowView cpu[DEBUG_CPU_COUNT];  // the 68000's and the Z80's (DebugCpu)
  MemoryWindowView memory;

  // The frontend's own, kept between presents (the host does not read them).
  int32_t keyCpu = 0;  // the CPU F9, F10, F11 step: the one whose window had the focus last
  uint32_t codeTop[DEBUG_CPU_COUNT] = {};  // the first line of each CPU window's code
  bool stoppedBefore = false;              // the game stood still at the last preparation
  uint32_t registersAtGo[DEBUG_CPU_COUNT][DEBUG_68000_REGISTERS] =
      {};  // as they were when the game was last let go
  bool registersKept[DEBUG_CPU_COUNT] = {};
  int32_t snapshotCpu = -1;  // the memory as it was when the game last stood still
  uint32_t snapshotAddress = 0;
  std::vector<uint8_t> snapshot;
  std::vector<uint8_t> snapshotReadable;
  ViewerWindows viewers;  // the video and sound windows and the inspector (desktop/viewer_data.h)
};
