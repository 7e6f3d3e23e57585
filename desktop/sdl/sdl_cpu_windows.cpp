// The CPU windows (the 68000's "CPU" and the sound board's "Z80") and the
// memory window "Minne", drawn from what the frontend prepared. A click on a
// line of code sets or takes away its breakpoint; the registers and the
// bytes can be typed over while the game stands still.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "desktop/sdl/sdl_debug_windows.h"

namespace {

// The line of the PC, a breakpoint's mark and what changed: colours the
// light style has nowhere else, so that a screenshot tells them apart.
constexpr ImU32 PC_LINE = IM_COL32(0xFF, 0xE0, 0x40, 0xFF);
constexpr ImU32 BREAKPOINT_MARK = IM_COL32(0xD0, 0x10, 0x10, 0xFF);
const ImVec4 CHANGED_TEXT(0.82f, 0.06f, 0.06f, 1.0f);
// Grey for the "--" that stands where a byte cannot be read.
const ImVec4 UNREADABLE_TEXT(0.55f, 0.55f, 0.55f, 1.0f);
constexpr int REGISTER_COLUMNS = 4;
constexpr float MARK_COLUMN = 16.0f;  // left of the address: the breakpoint's mark

// What a field of a window keeps while being typed in.
struct TypedText {
  // Room for 63 bytes and the closing zero.
  char text[64] = "";
};
// The watchpoint fields are kept apart for each CPU, index 0 the 68000 and 1 the Z80, so text
// typed in one window does not show up in the other.
TypedText watchAddress[2], memoryGoto, memoryEdit;
int watchLength[2] = {2, 2};
int watchKind[2] = {1, 1};  // the combo's index: DebugWatchKind - 1, writes
// The CPU whose window last had the focus; -1 until one has, so the first focus is always posted.
int32_t focusedCpu = -1;
// Set by the click that opens the edit field and read when Enter is pressed, frames later.
uint32_t editedAddress = 0;

// Pads with zeros to at least the given digits and cuts nothing: hex(0x1F, 4) is "001F", and
// 0x12345 with 4 digits still shows all five.
std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Runs inside the window being drawn and posts only when the focus moves to the other CPU. Focus
// going to some other window leaves focusedCpu as it is, so coming back to the same CPU posts
// nothing.
void noteFocus(int32_t cpu) {
  if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || focusedCpu == cpu) return;
  focusedCpu = cpu;
  postDebug(DEBUG_ACTION_FOCUS, cpu);
}

// A button with the key that does the same, and what it does in full.
bool button(const char* label, const char* tip) {
  const bool pressed = ImGui::Button(label);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
  // Keeps the next button on the same row; drawButtons ends the row with NewLine.
  ImGui::SameLine();
  return pressed;
}

// The buttons only post requests. The first one changes its label and action when a later view
// says the CPU has stopped or runs again.
void drawButtons(const CpuWindowView& view, int32_t cpu) {
  if (view.stopped ? button("Kj\xC3\xB8r F9", "Kj\xC3\xB8r videre (F9)")
                   : button("Pause F9", "Hold spillet (F9)"))
    postDebug(view.stopped ? DEBUG_ACTION_RUN : DEBUG_ACTION_PAUSE, cpu);
  if (button("Steg F11", "Én instruksjon (F11)")) postDebug(DEBUG_ACTION_STEP, cpu);
  if (button("Over F10", "Over et kall av JSR, BSR eller TRAP (F10)")) postDebug(DEBUG_ACTION_STEP_OVER, cpu);
  if (button("Ut Sh+F11", "Ut av underrutinen (Shift+F11)")) postDebug(DEBUG_ACTION_STEP_OUT, cpu);
  if (button("Bilde Sh+F9", "Til slutten av bildet (Shift+F9)")) postDebug(DEBUG_ACTION_FRAME_END, cpu);
  ImGui::NewLine();
}

// One line of code: the breakpoint's mark, the address, the bytes, the
// text; the PC's line on yellow. A click sets or takes away the breakpoint.
void drawCodeLine(const DebugCodeLine& line, int32_t cpu, int digits) {
  if (!line.label.empty()) ImGui::TextDisabled("%s:", line.label.c_str());
  // Taken before the Selectable moves the cursor on; the yellow bar, the mark and the text are all
  // placed from here.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetTextLineHeight();
  // What follows "##" is an id and is not shown, so the Selectable draws just its hover colour and
  // the visible text comes later.
  const std::string text = "##line" + std::to_string(line.address);
  ImGui::PushID(int(line.address));
  if (ImGui::Selectable(text.c_str(), false, ImGuiSelectableFlags_AllowItemOverlap))
    postDebug(DEBUG_ACTION_BREAKPOINT, cpu, line.address);
  if (!line.location.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", line.location.c_str());
  ImGui::PopID();
  // Over the line's hover colour, under its text.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (line.current)
    draw->AddRectFilled(origin, ImVec2(origin.x + ImGui::GetContentRegionAvail().x, origin.y + height),
                        PC_LINE);
  if (line.breakpoint)
    draw->AddCircleFilled(ImVec2(origin.x + MARK_COLUMN / 2, origin.y + height / 2), height / 2 - 1,
                          BREAKPOINT_MARK);
  // SameLine counts from the window's left edge while origin is a screen position, hence the
  // subtraction. It brings the cursor back onto the Selectable's line, just right of the mark.
  ImGui::SameLine(origin.x - ImGui::GetWindowPos().x + MARK_COLUMN);
  // The bytes are padded to 20 characters so that the instructions line up.
  ImGui::Text("%s  %-20s %s", hex(line.address, digits).c_str(), line.bytes.c_str(), line.text.c_str());
}

void drawCode(const CpuWindowView& view, int32_t cpu) {
  // The Z80 has 16-bit addresses, four hex digits; the 68000 has 24 address bits, six digits.
  const int digits = cpu == 1 ? 4 : 6;
  const float height = ImGui::GetTextLineHeightWithSpacing() * 15;
  if (!ImGui::BeginChild("code", ImVec2(0, height), true, ImGuiWindowFlags_NoScrollbar)) {
    // ImGui wants EndChild even when BeginChild returns false, unlike the table and the popup
    // below, which are ended only when begun.
    ImGui::EndChild();
    return;
  }
  for (const DebugCodeLine& line : view.lines) drawCodeLine(line, cpu, digits);
  // The wheel moves the code; it comes back to the PC when the PC leaves it.
  const float wheel = ImGui::GetIO().MouseWheel;
  // Asked before EndChild, so it is the code area that must be under the mouse. Wheel up sends -3,
  // towards lower addresses, and wheel down 3.
  if (ImGui::IsWindowHovered() && wheel != 0)
    postDebug(DEBUG_ACTION_CODE_SCROLL, cpu, 0, {}, wheel > 0 ? -3 : 3);
  ImGui::EndChild();
}

void drawRegisters(const CpuWindowView& view, int32_t cpu) {
  if (!ImGui::BeginTable("registers", REGISTER_COLUMNS, ImGuiTableFlags_SizingFixedFit)) return;
  for (size_t i = 0; i < view.registers.size(); ++i) {
    const DebugRegisterShown& shown = view.registers[i];
    ImGui::TableNextColumn();
    // Four bits to a digit: a 16-bit register shows 4 digits, a 32-bit one 8.
    const std::string value = hex(shown.value, shown.bits / 4);
    if (shown.changed) ImGui::PushStyleColor(ImGuiCol_Text, CHANGED_TEXT);
    if (!view.stopped) {
      ImGui::Text("%-4s %s", shown.name.c_str(), value.c_str());
    } else {
      ImGui::Text("%-4s", shown.name.c_str());
      ImGui::SameLine();
      // Filled anew from the register each frame. ImGui keeps its own copy of a field while it is
      // being edited, so this does not disturb the typing.
      char typed[16];
      std::snprintf(typed, sizeof typed, "%s", value.c_str());
      ImGui::SetNextItemWidth(ImGui::CalcTextSize("00000000").x + 8);
      const std::string id = "##register" + std::to_string(i);
      // True only on Enter; leaving the field otherwise sends nothing. The text goes out with the
      // register's index in the address argument, and the view itself is not changed here.
      if (ImGui::InputText(id.c_str(), typed, sizeof typed,
                           ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_EnterReturnsTrue))
        postDebug(DEBUG_ACTION_REGISTER, cpu, uint32_t(i), typed);
    }
    if (shown.changed) ImGui::PopStyleColor();
  }
  ImGui::EndTable();
}

void drawPoints(const CpuWindowView& view, int32_t cpu) {
  ImGui::TextUnformatted("Stoppunkter og vakter:");
  for (const DebugPointShown& point : view.points) {
    // Every button is labelled "x", so the point's id is what tells them apart for ImGui.
    ImGui::PushID(point.id);
    if (ImGui::SmallButton("x")) postDebug(DEBUG_ACTION_REMOVE_POINT, cpu, 0, {}, point.id);
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::Text("%s %d  %s  treff %llu", point.watchpoint ? "vakt" : "stopp", point.id, point.text.c_str(),
                static_cast<unsigned long long>(point.hits));
  }
  // A watchpoint: first address (or symbol), length, what it watches.
  static const char* const KINDS[] = {"lesing", "skriving", "begge"};
  ImGui::SetNextItemWidth(110);
  ImGui::InputText("##watchaddress", watchAddress[cpu].text, sizeof watchAddress[cpu].text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80);
  ImGui::InputInt("##watchlength", &watchLength[cpu]);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90);
  ImGui::Combo("##watchkind", &watchKind[cpu], KINDS, 3);
  ImGui::SameLine();
  // An empty address adds nothing. The length travels in the address argument, and a negative one
  // is sent as 0, since -1 would turn into 4294967295. The kind is the combo's index plus one:
  // "skriving", index 1, is sent as 2.
  if (ImGui::Button("Legg til vakt") && watchAddress[cpu].text[0])
    postDebug(DEBUG_ACTION_WATCHPOINT, cpu, uint32_t(watchLength[cpu] > 0 ? watchLength[cpu] : 0),
              watchAddress[cpu].text, watchKind[cpu] + 1);
  if (!view.problem.empty()) ImGui::TextColored(CHANGED_TEXT, "%s", view.problem.c_str());
}

void drawCpu(const CpuWindowView& view, int32_t cpu) {
  // Before the check for a CPU, so a window with nothing to show takes the focus too.
  noteFocus(cpu);
  if (!view.available) {
    ImGui::TextUnformatted(cpu == 1 ? "Ingen Z80 i spillet." : "Ingen spill lastet.");
    return;
  }
  ImGui::TextWrapped("%s", view.status.c_str());
  drawButtons(view, cpu);
  drawCode(view, cpu);
  drawRegisters(view, cpu);
  ImGui::Text("Flagg: %s", view.flags.c_str());
  ImGui::Separator();
  drawPoints(view, cpu);
}

// ---- Memory ------------------------------------------------------------------------
void drawMemoryHeader(const MemoryWindowView& memory) {
  int cpu = memory.cpu;
  // A radio button reports a click even when it is already chosen; the second test keeps that from
  // posting a switch to the same CPU.
  if (ImGui::RadioButton("68000", cpu == 0) && cpu != 0) postDebug(DEBUG_ACTION_MEMORY_CPU, 0);
  ImGui::SameLine();
  if (ImGui::RadioButton("Z80", cpu == 1) && cpu != 1) postDebug(DEBUG_ACTION_MEMORY_CPU, 1);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140);
  const bool entered = ImGui::InputText("##goto", memoryGoto.text, sizeof memoryGoto.text,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  // Enter in the field and the button do the same, and an empty field does nothing.
  if ((ImGui::Button("G\xC3\xA5 til") || entered) && memoryGoto.text[0])
    postDebug(DEBUG_ACTION_MEMORY_GOTO, cpu, 0, memoryGoto.text);
  ImGui::SameLine();
  // The arrows move by a whole window of MEMORY_ROWS rows.
  if (ImGui::ArrowButton("##up", ImGuiDir_Up))
    postDebug(DEBUG_ACTION_MEMORY_SCROLL, cpu, 0, {}, -MEMORY_ROWS);
  ImGui::SameLine();
  if (ImGui::ArrowButton("##down", ImGuiDir_Down))
    postDebug(DEBUG_ACTION_MEMORY_SCROLL, cpu, 0, {}, MEMORY_ROWS);
  if (!memory.problem.empty()) ImGui::TextColored(CHANGED_TEXT, "%s", memory.problem.c_str());
}

// A byte typed over: a click on it while the game stands still opens its field.
void drawEditPopup(int32_t cpu) {
  if (!ImGui::BeginPopup("edit")) return;
  ImGui::Text("$%s:", hex(editedAddress, cpu == 1 ? 4 : 6).c_str());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  // Only as the popup appears, so the user can type at once and the focus is not grabbed again on
  // later frames.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  if (ImGui::InputText("##byte", memoryEdit.text, sizeof memoryEdit.text,
                       ImGuiInputTextFlags_EnterReturnsTrue)) {
    // The text goes out as typed, with no check here that it is a byte.
    postDebug(DEBUG_ACTION_MEMORY_WRITE, cpu, editedAddress, memoryEdit.text);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void drawMemoryRow(const MemoryWindowView& memory, const MemoryRow& row) {
  const int digits = memory.cpu == 1 ? 4 : 6;
  ImGui::Text("%s", hex(row.address, digits).c_str());
  // One character for each byte and a closing zero, which TextUnformatted needs to find the end.
  char ascii[MEMORY_ROW_BYTES + 1] = {};
  for (int b = 0; b < MEMORY_ROW_BYTES; ++b) {
    // A wider gap before byte 8 splits the row into two halves.
    ImGui::SameLine(0, b == 0 ? 8.0f : b == 8 ? 10.0f : 5.0f);
    // Bit b of the mask stands for byte b: a mask of 5 marks bytes 0 and 2.
    const bool readable = row.readable >> b & 1;
    const bool changed = row.changed >> b & 1;
    const std::string text = readable ? hex(row.bytes[b], 2) : "--";
    // Printable ASCII is shown as it is and the rest as a dot: 0x41 gives "A", 0x0A gives ".".
    ascii[b] = readable && row.bytes[b] >= 0x20 && row.bytes[b] < 0x7F ? char(row.bytes[b]) : '.';
    if (changed) ImGui::PushStyleColor(ImGuiCol_Text, CHANGED_TEXT);
    if (!readable) ImGui::PushStyleColor(ImGuiCol_Text, UNREADABLE_TEXT);
    ImGui::PushID(b);
    // Without a size of its own a Selectable would stretch over the rest of the row.
    const ImVec2 size = ImGui::CalcTextSize("00");
    if (ImGui::Selectable(text.c_str(), false, 0, size) && memory.editable) {
      // The field starts with the text on show: byte 10 of the row at $1000 is $100A.
      editedAddress = row.address + uint32_t(b);
      std::snprintf(memoryEdit.text, sizeof memoryEdit.text, "%s", text.c_str());
      ImGui::OpenPopup("edit");
    }
    drawEditPopup(memory.cpu);
    ImGui::PopID();
    if (!readable || changed) ImGui::PopStyleColor();
  }
  ImGui::SameLine(0, 10.0f);
  ImGui::TextUnformatted(ascii);
  ImGui::SameLine(0, 10.0f);
  ImGui::TextDisabled("%s", row.region.c_str());
}

}  // namespace

void drawCpuWindow(const DebugWindows& windows) { drawCpu(windows.cpu[0], 0); }
void drawZ80Window(const DebugWindows& windows) { drawCpu(windows.cpu[1], 1); }

void drawMemoryWindow(const DebugWindows& windows) {
  const MemoryWindowView& memory = windows.memory;
  // Drawn even when there is no memory to show, so the user can still switch to the other CPU.
  drawMemoryHeader(memory);
  if (!memory.available) {
    ImGui::TextUnformatted(memory.cpu == 1 ? "Ingen Z80 i spillet." : "Ingen spill lastet.");
    return;
  }
  for (const MemoryRow& row : memory.rows) drawMemoryRow(memory, row);
  const float wheel = ImGui::GetIO().MouseWheel;
  // The sign is as for the arrows: wheel up sends -4, wheel down 4.
  if (ImGui::IsWindowHovered() && wheel != 0)
    postDebug(DEBUG_ACTION_MEMORY_SCROLL, memory.cpu, 0, {}, wheel > 0 ? -4 : 4);
  ImGui::TextDisabled(memory.editable ? "Klikk en byte for \xC3\xA5 skrive den."
                                      : "Stopp spillet for \xC3\xA5 skrive.");
}
