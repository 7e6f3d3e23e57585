/*
 * Fills the debugger windows' records before a present and carries out what the user does in them.
 * prepareDebugWindows copies registers, code, points and memory from the debug interface into the
 * state's DebugWindows; takeDebugEvent and takeDebuggerKey go the other way and turn events and
 * keys into calls on that interface. Runs and steps pass through letGo, which first keeps the
 * registers and a block of memory, so that later preparations can mark what the run changed. The
 * open set is changed through setDebugWindowOpen, which keeps anyOpen right and writes the choices
 * file.
 */
#include "desktop/debugger_windows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "control/debug.h"
#include "control/symbols.h"
#include "desktop/diagnostics_log.h"
#include "desktop/keys.h"
#include "desktop/title.h"
#include "desktop/viewers.h"

namespace {

constexpr int CODE_LINES = 24;
// When the code list is moved to the PC, at most this many lines stand above it, so the
// instructions leading up to it can be seen.
constexpr int CODE_LINES_BEFORE_PC = 6;
// How far back a line of code is looked for: the longest 68000
// instruction is ten bytes, so a few lines fit in it.
constexpr uint32_t CODE_LOOK_BACK = 64;
// A whole number of memory rows (512 of 16 bytes) and less than the smaller map, the Z80's 65,536
// bytes; takeSnapshot depends on both.
constexpr uint32_t SNAPSHOT_BYTES = 8192;

// Any value but the Z80's counts as the 68000, so an event's value can be used as an index into
// the per-CPU arrays without a further check.
DebugCpu cpuOf(int32_t value) { return value == DEBUG_Z80 ? DEBUG_Z80 : DEBUG_68000; }
uint32_t mapSize(DebugCpu cpu) { return cpu == DEBUG_Z80 ? 0x10000u : 0x1000000u; }
// The mask works because both map sizes are powers of two. It also brings a negative address round
// to the top: -16 in the Z80's map becomes $fff0.
uint32_t wrap(DebugCpu cpu, int64_t address) { return uint32_t(address) & (mapSize(cpu) - 1); }
int32_t pcRegister(DebugCpu cpu) {
  return cpu == DEBUG_Z80 ? int32_t(DEBUG_Z80_PC) : int32_t(DEBUG_68000_PC);
}

bool anyCpuWindowOpen(const DebugWindows& windows) {
  return windows.open[DEBUG_WINDOW_CPU] || windows.open[DEBUG_WINDOW_Z80];
}

// To be called after each change of the open set: prepareDebugWindows does nothing at all while
// anyOpen is false.
void noteOpenSet(DebugWindows& windows) {
  windows.anyOpen = false;
  for (bool window : windows.open) windows.anyOpen |= window;
}

std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}
// "$00ff04": an address as the windows show it.
std::string dollarHex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "$%0*x", digits, value);
  return text;
}

// A hex number as typed ("1f", "$1f", "0x1f"); false for anything else.
bool parseHex(const std::string& text, uint32_t* value) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // compare accepts a position at the very end of the text, so an empty or blank text simply
  // matches no prefix here and fails below for want of digits.
  if (text.compare(at, 1, "$") == 0) at += 1;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) at += 2;
  uint64_t number = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] != ' '; ++at, ++digits) {
    const char c = text[at];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    // Eight digits fill 32 bits, so the number cannot overflow what is returned. Leading zeros
    // count as digits too.
    if (digit < 0 || digits >= 8) return false;
    number = number << 4 | uint64_t(digit);
  }
  while (at < text.size() && text[at] == ' ') ++at;
  // The text must be used up: "1 2" stops at the inner space with a digit left over and is
  // refused.
  if (digits == 0 || at != text.size()) return false;
  *value = uint32_t(number);
  return true;
}

// An address as typed: a symbol of the program (the 68000's), or hex.
bool parseAddress(DebugCpu cpu, const std::string& text, uint32_t* address) {
  // The Z80 gets an empty table, so a name from the 68000's program is not taken for a Z80
  // address.
  static const SymbolTable none;
  uint32_t found = 0;
  if (!symbolOrAddress(cpu == DEBUG_68000 ? gameSymbols() : none, text, found) || found >= mapSize(cpu))
    return false;
  *address = found;
  return true;
}

// The bytes of "12 34", "1234" or "12,34"; false for an odd digit or anything else.
bool parseBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  std::string digits;
  for (char c : text) {
    // Separators are dropped before the digits are paired, so they need not fall between bytes: "1
    // 2" is the one byte $12.
    if (c == ' ' || c == ',') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.empty() || digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes->push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return true;
}

uint32_t pcOf(DebugCpu cpu) {
  uint32_t pc = 0;
  debugRegister(cpu, pcRegister(cpu), &pc);
  return pc;
}

// A length of zero is replaced by the smallest step, 1 byte for the Z80 and 2 for the 68000, so
// that a walk through the code moves on over what cannot be disassembled.
uint32_t lengthAt(DebugCpu cpu, uint32_t address) {
  const uint32_t length = debugDisassemble(cpu, address).length;
  return length ? length : (cpu == DEBUG_Z80 ? 1 : 2);
}

// The address lines instructions before address: the farthest start within
// the look-back whose instructions meet address exactly and are no more
// than that many; address itself when none is.
uint32_t linesBefore(DebugCpu cpu, uint32_t address, int lines) {
  const uint32_t step = cpu == DEBUG_Z80 ? 1 : 2;
  // Instructions cannot be read backwards, so starts are tried from the farthest inwards. With
  // two-byte instructions before $1000 and six lines wanted, starts from $0fc0 on need too many
  // lines until $0ff4, which meets $1000 in exactly six.
  for (uint32_t back = CODE_LOOK_BACK; back >= step; back -= step) {
    // A start this far back would lie below address 0.
    if (back > address) continue;
    uint32_t at = address - back;
    int count = 0;
    // Ends once the count passes lines, as such a start is refused however it meets the address.
    while (at < address && count <= lines) {
      at += lengthAt(cpu, at);
      ++count;
    }
    if (at == address && count <= lines) return address - back;
  }
  return address;
}

// Wraps at the end of the map, so the result can be lower than the address given.
uint32_t linesAfter(DebugCpu cpu, uint32_t address, int lines) {
  for (int i = 0; i < lines; ++i) address = wrap(cpu, address + lengthAt(cpu, address));
  return address;
}

// No game counts as standing still, so a caller that needs a game must ask engineGameLoaded as
// well.
bool stoppedNow(const DesktopState& state) { return debugHolding() || state.paused || !engineGameLoaded(); }

// Spells each flag out with its value. A 68000 SR of $2700 gives "T=0 S=1 I=7 X=0 N=0 Z=0 V=0
// C=0"; for the Z80 the low byte of AF is read from bit 7 down, so $41 there sets Z and C.
std::string flagsOf(DebugCpu cpu) {
  uint32_t value = 0;
  if (cpu == DEBUG_68000) {
    debugRegister(cpu, DEBUG_68000_SR, &value);
    std::string text;
    auto flag = [&](const char* name, int bit) {
      text += std::string(name) + (value >> bit & 1 ? "=1 " : "=0 ");
    };
    flag("T", 15);
    flag("S", 13);
    text += "I=" + std::to_string(value >> 8 & 7) + " ";
    flag("X", 4);
    flag("N", 3);
    flag("Z", 2);
    flag("V", 1);
    flag("C", 0);
    text.pop_back();
    return text;
  }
  debugRegister(cpu, DEBUG_Z80_AF, &value);
  static const char NAMES[] = "SZ5H3PNC";
  std::string text;
  for (int bit = 7; bit >= 0; --bit) {
    text += NAMES[7 - bit];
    text += value >> bit & 1 ? "=1 " : "=0 ";
  }
  text.pop_back();
  return text;
}

// The order of the tests is the order of precedence: a debugger hold is named before a pause, as
// both can be true at once.
std::string stopText(const DesktopState& state) {
  if (!engineGameLoaded()) return "Ingen spill";
  if (debugHolding()) {
    const DebugStop stop = debugLastStop();
    std::string text = stop.cpu == DEBUG_Z80 ? "Holdt (Z80): " : "Holdt (68000): ";
    std::string what = debugStopText(stop);
    if (what.rfind("Z80 ", 0) == 0) what.erase(0, 4);  // named already
    return text.append(what).append(" ved ").append(dollarHex(pcOf(stop.cpu), stop.cpu == DEBUG_Z80 ? 4 : 6));
  }
  return state.paused ? "Pause" : "Kj\xC3\xB8rer";
}

// The first line stays where it is while the PC is among the lines shown, so that stepping moves
// the mark and not the whole list. Once the PC leaves them, the list is placed anew around it.
void prepareCode(DesktopState& state, DebugCpu cpu, CpuWindowView& view) {
  DebugWindows& windows = state.debugWindows;
  uint32_t& top = windows.codeTop[cpu];
  const uint32_t end = linesAfter(cpu, top, CODE_LINES);
  // When the lines run past the end of the map, end is below top and the view is two pieces: with
  // top $fff0 and end $0010, a PC of $0004 is in view.
  const bool inView = end > top ? view.pc >= top && view.pc < end : view.pc >= top || view.pc < end;
  if (!inView) top = linesBefore(cpu, view.pc, CODE_LINES_BEFORE_PC);
  const std::vector<DebugBreakpoint> breakpoints = debugBreakpoints();
  const SymbolTable& symbols = gameSymbols();
  view.lines.clear();
  uint32_t at = top;
  for (int i = 0; i < CODE_LINES; ++i) {
    const DebugInstruction instruction = debugDisassemble(cpu, at);
    // The same smallest step as in lengthAt, here to keep the list from repeating one address.
    const uint32_t length = instruction.length ? instruction.length : (cpu == DEBUG_Z80 ? 1 : 2);
    DebugCodeLine line{at, "", instruction.text, "", "", false, at == view.pc};
    uint8_t bytes[16] = {};
    debugPeek(cpu, at, bytes, std::min<size_t>(length, sizeof bytes));
    for (uint32_t b = 0; b < length && b < sizeof bytes; ++b) line.bytes += hex(bytes[b], 2);
    if (cpu == DEBUG_68000 && !symbols.symbols.empty()) {
      const SymbolMatch match = symbolAt(symbols, at);
      if (match.symbol) {
        line.location = symbolText(symbols, at);
        // Only a symbol that starts exactly here becomes a label; inside a routine the line has
        // just its location.
        if (match.offset == 0) line.label = match.symbol->name;
      }
    }
    for (const DebugBreakpoint& point : breakpoints)
      line.breakpoint |= point.cpu == cpu && point.address == at;
    view.lines.push_back(std::move(line));
    at = wrap(cpu, at + length);
  }
}

// Builds one list for the window, breakpoints first and then watchpoints; the flag in each entry
// tells them apart, while removal needs only the id.
void preparePoints(DebugCpu cpu, CpuWindowView& view) {
  view.points.clear();
  const SymbolTable& symbols = gameSymbols();
  const int digits = cpu == DEBUG_Z80 ? 4 : 6;
  for (const DebugBreakpoint& point : debugBreakpoints()) {
    if (point.cpu != cpu) continue;
    std::string text = dollarHex(point.address, digits);
    if (cpu == DEBUG_68000 && !symbols.symbols.empty()) {
      const std::string name = symbolText(symbols, point.address);
      if (!name.empty()) text.append(" ").append(name);
    }
    view.points.push_back({point.id, false, text, point.hits});
  }
  static const char* const KINDS[] = {"", "read", "write", "read/write"};
  for (const DebugWatchpoint& point : debugWatchpoints()) {
    if (point.cpu != cpu) continue;
    std::string text = dollarHex(point.first, digits);
    if (point.last != point.first) text.append("-").append(dollarHex(point.last, digits));
    // The mask keeps the index within the four names, where 3 is read and write together.
    text.append(" ").append(KINDS[point.kind & 3]);
    view.points.push_back({point.id, true, text, point.hits});
  }
}

// Whether the PC can be read decides if there is anything to show. If not, the lists are emptied
// so that nothing from an earlier game stays on view, but the status is still set.
void prepareCpu(DesktopState& state, DebugCpu cpu) {
  DebugWindows& windows = state.debugWindows;
  CpuWindowView& view = windows.cpu[cpu];
  uint32_t pc = 0;
  view.available = debugRegister(cpu, pcRegister(cpu), &pc);
  view.stopped = stoppedNow(state);
  view.held = debugHolding();
  view.status = stopText(state);
  view.pc = pc;
  view.registers.clear();
  if (!view.available) {
    view.lines.clear();
    view.points.clear();
    view.flags.clear();
    return;
  }
  for (int32_t i = 0; i < debugRegisterCount(cpu); ++i) {
    uint32_t value = 0;
    debugRegister(cpu, i, &value);
    // Without kept registers nothing is marked, as there is no earlier value to compare with.
    const bool changed = windows.registersKept[cpu] && windows.registersAtGo[cpu][i] != value;
    view.registers.push_back({debugRegisterName(cpu, i), value, debugRegisterBits(cpu, i), changed});
  }
  view.flags = flagsOf(cpu);
  prepareCode(state, cpu, view);
  preparePoints(cpu, view);
}

// Keeps a block of memory around the window's first row, together with which of its bytes could be
// read, for prepareMemory to compare with.
void takeSnapshot(DebugWindows& windows) {
  const MemoryWindowView& memory = windows.memory;
  const DebugCpu cpu = cpuOf(memory.cpu);
  windows.snapshotCpu = memory.cpu;
  windows.snapshotAddress = memory.address >= SNAPSHOT_BYTES / 2 ? memory.address - SNAPSHOT_BYTES / 2 : 0;
  // Holds the block inside the map: a Z80 address of $f800 would start it at $e800, which is
  // brought down to $e000 so that its 8,192 bytes end at the top.
  windows.snapshotAddress = std::min(windows.snapshotAddress, mapSize(cpu) - SNAPSHOT_BYTES);
  windows.snapshot.assign(SNAPSHOT_BYTES, 0);
  windows.snapshotReadable.assign(SNAPSHOT_BYTES, 0);
  // Read a row at a time, so a row that cannot be read in full does not cost the rows after it.
  for (uint32_t row = 0; row < SNAPSHOT_BYTES; row += MEMORY_ROW_BYTES) {
    const size_t read =
        debugPeek(cpu, windows.snapshotAddress + row, &windows.snapshot[row], MEMORY_ROW_BYTES);
    for (size_t b = 0; b < read; ++b) windows.snapshotReadable[row + b] = 1;
  }
}

void prepareMemory(DesktopState& state) {
  DebugWindows& windows = state.debugWindows;
  MemoryWindowView& memory = windows.memory;
  const DebugCpu cpu = cpuOf(memory.cpu);
  memory.limit = mapSize(cpu);
  memory.editable = engineGameLoaded() && stoppedNow(state);
  uint32_t unused = 0;
  memory.available = debugRegister(cpu, pcRegister(cpu), &unused);
  // Covers a first preparation, a window opened again and a change of CPU. Until the CPU can be
  // read, it is tried again at each preparation.
  if (windows.snapshotCpu != memory.cpu && memory.available) takeSnapshot(windows);
  memory.rows.resize(MEMORY_ROWS);
  for (int r = 0; r < MEMORY_ROWS; ++r) {
    MemoryRow& row = memory.rows[size_t(r)];
    row.address = wrap(cpu, int64_t(memory.address) + int64_t(r) * MEMORY_ROW_BYTES);
    const size_t read = debugPeek(cpu, row.address, row.bytes, MEMORY_ROW_BYTES);
    // One bit for each byte read: 16 bytes give $ffff and 5 give $1f. A shift by 32 would be
    // undefined, hence the separate case.
    row.readable = read >= 32 ? ~0u : (1u << read) - 1;
    row.changed = 0;
    for (int b = 0; b < MEMORY_ROW_BYTES; ++b) {
      // An address below the snapshot wraps to a very large unsigned number, so the one test
      // against the size rules out both sides. Bytes outside the snapshot are not marked as
      // changed.
      const uint32_t at = row.address + uint32_t(b) - windows.snapshotAddress;
      if (windows.snapshotCpu == memory.cpu && at < windows.snapshot.size() && windows.snapshotReadable[at] &&
          (row.readable >> b & 1) && windows.snapshot[at] != row.bytes[b])
        row.changed |= 1u << b;
    }
    row.region = debugRegionName(cpu, row.address);
  }
}

// When the game is let go, what it stood at is kept: the registers and the
// memory around the memory window, to mark what the run changes.
void noteLetGo(DebugWindows& windows) {
  for (int cpu = 0; cpu < DEBUG_CPU_COUNT; ++cpu) {
    windows.registersKept[cpu] = false;
    for (int32_t i = 0; i < debugRegisterCount(DebugCpu(cpu)) && i < DEBUG_68000_REGISTERS; ++i)
      windows.registersKept[cpu] |= debugRegister(DebugCpu(cpu), i, &windows.registersAtGo[cpu][i]);
  }
  // The memory is kept only for an open window; one opened later gets its snapshot at its first
  // preparation.
  if (windows.open[DEBUG_WINDOW_MEMORY]) takeSnapshot(windows);
}

// Every action but pausing lets a paused game go on too: a step needs the
// frames to run.
void letGo(DesktopState& state) {
  // Comes before the debugger is told to run, so the marks compare with the state before the step.
  // Clearing stoppedBefore also keeps prepareDebugWindows from noting it a second time once the
  // game moves.
  noteLetGo(state.debugWindows);
  state.debugWindows.stoppedBefore = false;  // the next stop is named again
  state.paused = false;
}

// One command for both ways. A game that is only paused goes on through letGo clearing the pause;
// debugContinue is for a debugger hold.
void runOrHold(DesktopState& state) {
  if (!engineGameLoaded()) return;
  if (debugHolding() || state.paused) {
    letGo(state);
    if (debugHolding()) debugContinue();
  } else {
    debugPause();
  }
}

// Lets go first and then orders the step, so a paused game can run the frames the step needs.
// Running to the frame's end is the default case and does not use the CPU.
void step(DesktopState& state, DebugAction action, DebugCpu cpu) {
  if (!engineGameLoaded()) return;
  letGo(state);
  switch (action) {
    case DEBUG_ACTION_STEP:
      debugStep(cpu);
      break;
    case DEBUG_ACTION_STEP_OVER:
      debugStepOver(cpu);
      break;
    case DEBUG_ACTION_STEP_OUT:
      debugStepOut(cpu);
      break;
    default:
      debugRunToFrameEnd();
      break;
  }
}

void setRegister(DesktopState& state, DebugCpu cpu, int32_t index, const std::string& text) {
  uint32_t value = 0;
  if (!stoppedNow(state) || !parseHex(text, &value)) return;
  const int32_t bits = debugRegisterBits(cpu, index);
  // Refuses a value too wide for the register rather than cutting it: with 8 bits, $ff is taken
  // and $1ff is not. The width is tested first because shifting a 32-bit value by 32 is undefined.
  if (bits < 32 && value >> bits) return;
  debugSetRegister(cpu, index, value);
}

// An answer goes into the view of the CPU concerned, where it stays until the next request for
// that CPU replaces or clears it.
void addWatchpoint(DesktopState& state, const HostEvent& event) {
  const DebugCpu cpu = cpuOf(event.value);
  CpuWindowView& view = state.debugWindows.cpu[cpu];
  uint32_t first = 0;
  const uint32_t length = event.address;
  const auto kind = DebugWatchKind(event.option);
  if (!parseAddress(cpu, event.text, &first)) {
    view.problem = "Finner ikke \"" + event.text + "\"";
    return;
  }
  const bool kindKnown = kind == DEBUG_WATCH_READ || kind == DEBUG_WATCH_WRITE || kind == DEBUG_WATCH_ACCESS;
  // The sum is made in 64 bits so that a huge length cannot wrap to a small end. The last address
  // is included: $ff0004 with length 2 watches $ff0004 to $ff0005. A zero length must be refused
  // before that subtraction.
  if (length == 0 || !kindKnown || first + uint64_t(length) > mapSize(cpu) ||
      !debugAddWatchpoint(cpu, first, first + length - 1, kind)) {
    view.problem = "Kan ikke vokte " + dollarHex(first, cpu == DEBUG_Z80 ? 4 : 6);
    view.problem.append(" (").append(std::to_string(length)).append(" byte)");
    return;
  }
  view.problem.clear();
}

void removePoint(int32_t id) {
  // The event has only an id and not its kind, so it is tried as a breakpoint first and as a
  // watchpoint if that fails.
  if (!debugRemoveBreakpoint(id)) debugRemoveWatchpoint(id);
}

void toggleBreakpoint(DebugCpu cpu, uint32_t address) {
  if (address >= mapSize(cpu)) return;
  // Removing comes first: its result tells whether there was a breakpoint, and only if not is one
  // added.
  if (!debugRemoveBreakpointAt(cpu, address)) debugAddBreakpoint(cpu, address);
}

// Positive lines go down and negative ones up; 0 places the list around the PC as prepareCode
// does. Upwards the reach is CODE_LOOK_BACK bytes at most, and the top stays put when no start
// fits.
void scrollCode(DebugWindows& windows, DebugCpu cpu, int32_t lines) {
  uint32_t& top = windows.codeTop[cpu];
  if (lines == 0)
    top = linesBefore(cpu, pcOf(cpu), CODE_LINES_BEFORE_PC);
  else if (lines > 0)
    top = linesAfter(cpu, top, lines);
  else
    top = linesBefore(cpu, top, -lines);
}

void memoryGoto(DebugWindows& windows, const std::string& text) {
  MemoryWindowView& memory = windows.memory;
  uint32_t address = 0;
  if (!parseAddress(cpuOf(memory.cpu), text, &address)) {
    memory.problem = "Finner ikke \"" + text + "\"";
    return;
  }
  memory.problem.clear();
  // Rounded down to a whole row, so $041a shows the row at $0410 with the byte in it. After a
  // failed search the address is left as it was.
  memory.address = address & ~uint32_t(MEMORY_ROW_BYTES - 1);
}

void memoryWrite(DesktopState& state, uint32_t address, const std::string& text) {
  MemoryWindowView& memory = state.debugWindows.memory;
  std::vector<uint8_t> bytes;
  const DebugCpu cpu = cpuOf(memory.cpu);
  if (!engineGameLoaded() || !stoppedNow(state)) return;
  // The whole text is checked before anything is written, so a bad digit or a block running past
  // the map's end changes no memory.
  if (!parseBytes(text, &bytes) || address + uint64_t(bytes.size()) > mapSize(cpu)) {
    memory.problem = "Ugyldige byte: \"" + text + "\"";
    return;
  }
  memory.problem.clear();
  if (debugPoke(cpu, address, bytes.data(), bytes.size()) != bytes.size())
    memory.problem = "Kunne ikke skrive alt til " + dollarHex(address, 6);
  if (state.paused) engineRedraw();
}

}  // namespace

// A missing entry is read as an empty list, which closes all the windows. The choices file is not
// written here.
void restoreDebugWindows(DebugWindows& windows, const Choices& choices) {
  const std::string* open = choices.find(DEBUG_WINDOWS_CHOICE);
  parseOpenDebugWindows(open ? *open : std::string(), windows.open);
  noteOpenSet(windows);
}

void setDebugWindowOpen(DesktopState& state, DebugWindowId id, bool open) {
  // Needed because the close event hands its value on as a window id without a check.
  if (id < 0 || id >= DEBUG_WINDOW_COUNT) return;
  DebugWindows& windows = state.debugWindows;
  // No change, no write: without this, each repeated call would rewrite the choices file.
  if (windows.open[id] == open) return;
  windows.open[id] = open;
  noteOpenSet(windows);
  // A newly opened CPU window takes the stepping keys at once, without waiting for a focus event.
  if (open && id == DEBUG_WINDOW_Z80) windows.keyCpu = DEBUG_Z80;
  if (open && id == DEBUG_WINDOW_CPU) windows.keyCpu = DEBUG_68000;
  if (open && id == DEBUG_WINDOW_MEMORY) windows.snapshotCpu = -1;  // taken afresh at the next present
  const std::string text = formatOpenDebugWindows(windows.open);
  if (text.empty())
    state.choices.erase(DEBUG_WINDOWS_CHOICE);
  else
    state.choices.set(DEBUG_WINDOWS_CHOICE, text);
  std::string error;
  // A failed write is only logged; the window still opens or closes for this run.
  if (!writeRunChoices(state.choices, &error))
    diagnosticsWrite(state.log, ("\r\nThe open debugger windows could not be kept: " + error).c_str());
}

void toggleDebugWindow(DesktopState& state, DebugWindowId id) {
  if (id >= 0 && id < DEBUG_WINDOW_COUNT) setDebugWindowOpen(state, id, !state.debugWindows.open[id]);
}

bool debugWindowOpen(const DesktopState& state, DebugWindowId id) {
  return id >= 0 && id < DEBUG_WINDOW_COUNT && state.debugWindows.open[id];
}

bool cpuWindowOpen(const DesktopState& state) { return anyCpuWindowOpen(state.debugWindows); }

void openMemoryWindowAt(DesktopState& state, int32_t cpu, uint32_t address) {
  MemoryWindowView& memory = state.debugWindows.memory;
  const DebugCpu chosen = cpuOf(cpu);
  // Bytes from the other CPU's map cannot be compared, so the snapshot is dropped. With the same
  // CPU it is kept, even if the new address lies outside it.
  if (memory.cpu != chosen) state.debugWindows.snapshotCpu = -1;
  memory.cpu = chosen;
  memory.address = wrap(chosen, address) & ~uint32_t(MEMORY_ROW_BYTES - 1);
  memory.problem.clear();
  setDebugWindowOpen(state, DEBUG_WINDOW_MEMORY, true);
}

// True means the key is used up. With no CPU window open, or with Alt held, the key is left to the
// caller.
bool takeDebuggerKey(DesktopState& state, const HostEvent& key) {
  if (!cpuWindowOpen(state) || key.alt) return false;
  // The CPU of the window that had the focus last, or the one whose window is open.
  const DebugWindows& windows = state.debugWindows;
  DebugCpu cpu = cpuOf(windows.keyCpu);
  // The window last focused may have been closed since. At least one of the two is open at this
  // point, so it must be the other.
  if (!windows.open[cpu == DEBUG_Z80 ? DEBUG_WINDOW_Z80 : DEBUG_WINDOW_CPU])
    cpu = cpu == DEBUG_Z80 ? DEBUG_68000 : DEBUG_Z80;
  switch (key.code) {
    case KEY_F9:
      // A held F9 would switch between running and holding at each repeat, so repeats are ignored,
      // yet still used up.
      if (!key.repeat) key.shift ? step(state, DEBUG_ACTION_FRAME_END, cpu) : runOrHold(state);
      return true;
    case KEY_F10:
      step(state, DEBUG_ACTION_STEP_OVER, cpu);  // held, it steps on
      return true;
    case KEY_F11:
      step(state, key.shift ? DEBUG_ACTION_STEP_OUT : DEBUG_ACTION_STEP, cpu);
      return true;
    default:
      return false;
  }
}

// The event's fields change meaning with the action: the value is a window for a close and a CPU
// for most others, and for a register the address is its index. The CPU worked out above the
// switch is therefore not used in each case.
void takeDebugEvent(DesktopState& state, const HostEvent& event) {
  DebugWindows& windows = state.debugWindows;
  const DebugCpu cpu = cpuOf(event.value);
  switch (event.code) {
    case DEBUG_ACTION_CLOSE:
      setDebugWindowOpen(state, DebugWindowId(event.value), false);
      break;
    case DEBUG_ACTION_RUN:
      runOrHold(state);
      break;
    case DEBUG_ACTION_PAUSE:
      if (engineGameLoaded() && !debugHolding()) debugPause();
      break;
    case DEBUG_ACTION_STEP:
    case DEBUG_ACTION_STEP_OVER:
    case DEBUG_ACTION_STEP_OUT:
    case DEBUG_ACTION_FRAME_END:
      step(state, DebugAction(event.code), cpu);
      break;
    case DEBUG_ACTION_BREAKPOINT:
      toggleBreakpoint(cpu, event.address);
      break;
    case DEBUG_ACTION_REMOVE_POINT:
      removePoint(event.option);
      break;
    case DEBUG_ACTION_WATCHPOINT:
      addWatchpoint(state, event);
      break;
    case DEBUG_ACTION_REGISTER:
      setRegister(state, cpu, int32_t(event.address), event.text);
      break;
    case DEBUG_ACTION_CODE_SCROLL:
      scrollCode(windows, cpu, event.option);
      break;
    case DEBUG_ACTION_FOCUS:
      windows.keyCpu = cpu;
      break;
    case DEBUG_ACTION_MEMORY_CPU:
      // Choosing the CPU already shown is ignored, as it would throw the view back to address 0.
      if (windows.memory.cpu != cpu) openMemoryWindowAt(state, cpu, 0);
      break;
    case DEBUG_ACTION_MEMORY_GOTO:
      memoryGoto(windows, event.text);
      break;
    case DEBUG_ACTION_MEMORY_SCROLL: {
      const DebugCpu shown = cpuOf(windows.memory.cpu);
      // Worked out in signed 64 bits, so scrolling up from 0 wraps instead of overflowing: one row
      // up in the Z80's map gives $fff0.
      windows.memory.address =
          wrap(shown, int64_t(windows.memory.address) + int64_t(event.option) * MEMORY_ROW_BYTES);
      break;
    }
    case DEBUG_ACTION_MEMORY_WRITE:
      memoryWrite(state, event.address, event.text);
      break;
    case DEBUG_ACTION_MEMORY_AT:
      openMemoryWindowAt(state, cpu, event.address);
      break;
    default:
      // Codes not handled here belong to the video, sound and inspector windows.
      takeViewerEvent(state, event);
      break;
  }
}

// To be called before each present. The change between standing and running is looked at before
// the views are filled, so that they compare with the newest kept state.
void prepareDebugWindows(DesktopState& state) {
  DebugWindows& windows = state.debugWindows;
  if (!windows.anyOpen) return;
  const bool stopped = stoppedNow(state);
  // A stop of the debugger is named in the title, once.
  if (stopped && !windows.stoppedBefore && debugHolding()) showTitleNotice(state, stopText(state));
  // Catches a game set going by something other than letGo, which would have cleared stoppedBefore
  // itself.
  if (!stopped && windows.stoppedBefore) noteLetGo(windows);
  windows.stoppedBefore = stopped;
  for (int cpu = 0; cpu < DEBUG_CPU_COUNT; ++cpu)
    if (windows.open[cpu == DEBUG_Z80 ? DEBUG_WINDOW_Z80 : DEBUG_WINDOW_CPU])
      prepareCpu(state, DebugCpu(cpu));
  if (windows.open[DEBUG_WINDOW_MEMORY]) prepareMemory(state);
  prepareViewers(state);
}
