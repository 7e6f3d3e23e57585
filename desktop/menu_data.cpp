/*
 * Pairs a menu's fixed entries with changeable states at the same index, so that one search by
 * identifier serves reading, flag changes and caption changes.
 */
#include "desktop/menu_data.h"

namespace {

// Identifier 0 never matches, and of duplicates the first wins; a const menu yields a pointer to
// const state.
template <typename MenuType>
auto* findEntry(MenuType& menu, int32_t identifier) {
  decltype(&menu.state[0]) found = nullptr;
  for (int i = 0; i < menu.count && identifier != 0 && !found; ++i)
    if (menu.entries[i].identifier == identifier && menu.entries[i].kind != MENU_END)
      found = &menu.state[size_t(i)];
  return found;
}

}  // namespace

Menu makeMenu(const MenuEntry* entries, int count) {
  Menu menu{entries, count, {}, 0};
  for (int i = 0; i < count; ++i)
    menu.state.push_back({entries[i].caption ? entries[i].caption : "", entries[i].flags});
  return menu;
}

const MenuEntryState* menuEntry(const Menu& menu, int32_t identifier) { return findEntry(menu, identifier); }

void setMenuFlag(Menu& menu, int32_t identifier, uint8_t flag, bool set) {
  if (MenuEntryState* entry = findEntry(menu, identifier))
    entry->flags = set ? entry->flags | flag : entry->flags & ~flag;
}

void setMenuCaption(Menu& menu, int32_t identifier, const std::string& caption) {
  MenuEntryState* entry = findEntry(menu, identifier);
  // An unchanged caption returns before the count moves, so the count rises for real changes only.
  if (!entry || entry->caption == caption) return;
  entry->caption = caption;
  ++menu.captionChanges;
}

std::string captionText(const char* caption) {
  std::string text;
  // "&Open && go" becomes "Open & go"; a lone "&" at the end is dropped, since c[1] is then the
  // terminator.
  for (const char* c = caption ? caption : ""; *c; ++c) {
    if (*c != '&') {
      text += *c;
    } else if (c[1] == '&') {
      text += '&';
      ++c;
    }
  }
  return text;
}
