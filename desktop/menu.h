// The window's menu: its entries with their Norwegian captions as the
// program always had them, what each does, and what its check mark and
// greying stand for. An entry is one line of the table in menu.cpp: its
// caption, identifier, first state, and the functions that choose it and
// show its state.
#pragma once
#include <cstdint>

#include "desktop/desktop_state.h"

enum MenuIdentifier : int32_t {
  IDM_LOAD = 40001,
  IDM_SWITCHES = 40003,
  IDM_PAUSE = 40004,
  IDM_RESET = 40006,
  IDM_FRAMESKIP_0 = 40007,
  IDM_SAVE_STATE = 40008,
  IDM_SWAP_KEYS = 40009,
  IDM_ROW_SCROLL = 40010,
  IDM_EXIT = 40013,
  IDM_DUMP_RAM = 40014,  // to 40019
  IDM_LOAD_STATE = 40020,
  IDM_PLAYER_1 = 40022,  // to 40025
  IDM_FRAMESKIP_1 = 40029,
  IDM_FRAMESKIP_2 = 40030,
  IDM_FRAMESKIP_3 = 40031,
  IDM_FRAMESKIP_4 = 40032,
  IDM_STRETCH = 40038,
  IDM_WINDOW_1X = 40039,
  IDM_WINDOW_2X = 40040,
  IDM_WINDOW_2X_SCANLINES = 40042,
  IDM_FULLSCREEN_8 = 40043,   // to 40046
  IDM_FULLSCREEN_16 = 40047,  // to 40050
  IDM_SPRITES = 40051,
  IDM_SCROLL_1 = 40052,
  IDM_SCROLL_2 = 40053,
  IDM_SCROLL_3 = 40054,
  IDM_SOUND_SETUP = 40055,
  IDM_ABOUT = 40062,
  IDM_FULL_COLOUR = 40063,       // "&Full farge": colour depth 32 (checked) or 8
  IDM_SMOOTH = 40064,            // "&Myk skalering": linear scaling of the picture (checked) or nearest
  IDM_RECENT_GAME_1 = 40070,     // to 40074: the recent games of "&Spill"
  IDM_RECENT_GAMES_END = 40075,  // the separator below them
  IDM_KEY_SETUP = 40080,         // "&Tastoppsett" under "&Inntak"
  IDM_DUMP_MENU = 40081,         // the "Dump" popup (greyed without a game)
  IDM_GDB_SERVER = 40082,        // "&GDB-tjener": the debugger's GDB server (checked while it listens)
  IDM_RELOAD_ON_CHANGE = 40083,  // "&Last på nytt ved endring" (checked while the set's files are watched)
  IDM_DEBUG_WINDOW_0 = 40090,    // to 40090 + DEBUG_WINDOW_COUNT - 1: the windows of "&Feilsøking"
};

constexpr int32_t debugWindowEntry(DebugWindowId id) { return IDM_DEBUG_WINDOW_0 + int32_t(id); }

// The menu as it stands in the table, each entry in its first state.
extern const MenuEntry MAIN_MENU[];
extern const int MAIN_MENU_COUNT;
Menu makeMainMenu();

// Before each present: every entry's check mark, greying, visibility and
// caption as the state has them now.
void refreshMenu(DesktopState& state);
// A choice of the host's menu bar: the entry's action, unless the entry is
// greyed or hidden (or no entry of the menu) now.
void chooseMenuEntry(DesktopState& state, int32_t identifier);
