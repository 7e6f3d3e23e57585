// The menu as data: a flat list of entries (a popup runs to its MENU_END),
// each with its caption, identifier and first state, and what choosing it
// does; the state each entry stands in now (caption, check mark, greying,
// hidden) beside it. The frame loop brings the state up to date before each
// present, and the host draws it and hands a choice back as an event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DesktopState;

enum MenuEntryKind : uint8_t { MENU_POPUP, MENU_END, MENU_ITEM, MENU_SEPARATOR };
enum MenuEntryFlag : uint8_t { MENU_GRAYED = 1, MENU_CHECKED = 2, MENU_HIDDEN = 4 };

// What an entry does and shows. Any of them may be null: no action, a check
// mark and greying that stay as the list gives them, the list's caption.
using MenuAction = void (*)(DesktopState& state, int32_t identifier);
using MenuQuery = bool (*)(const DesktopState& state, int32_t identifier);
using MenuCaption = std::string (*)(const DesktopState& state, int32_t identifier);

struct MenuEntry {
  MenuEntryKind kind;
  const char* caption;  // "&" marks the access letter, "&&" stands for "&"
  int32_t identifier;
  uint8_t flags;  // the first state
  MenuAction choose = nullptr;
  MenuQuery checked = nullptr;
  MenuQuery enabled = nullptr;
  MenuQuery shown = nullptr;
  MenuCaption label = nullptr;  // a caption that follows the state
};

struct MenuEntryState {
  std::string caption;
  uint8_t flags;
};

struct Menu {
  const MenuEntry* entries = nullptr;
  int count = 0;
  std::vector<MenuEntryState> state;  // one per entry
  uint32_t captionChanges = 0;        // counts caption changes, for the host's label caches
};

Menu makeMenu(const MenuEntry* entries, int count);
// The state of the entry (not a MENU_END) with the identifier, or null.
const MenuEntryState* menuEntry(const Menu& menu, int32_t identifier);
// Sets or clears a flag of the entry with the identifier.
void setMenuFlag(Menu& menu, int32_t identifier, uint8_t flag, bool set);
void setMenuCaption(Menu& menu, int32_t identifier, const std::string& caption);
// The caption as shown: the access-letter marks taken out, "&&" as "&".
std::string captionText(const char* caption);
