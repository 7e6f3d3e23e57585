/*
 * Defines the main menu as one flat table and runs it. Each entry carries its own functions: one
 * that acts when it is chosen, and optional ones that tell its check mark, greying, visibility and
 * caption. refreshMenu asks those functions and stores the answers in the menu's state, beside the
 * constant table. chooseMenuEntry finds an entry by identifier, looks at the stored flags and
 * calls its action. Some actions act at once, while others leave a command for the next pass.
 */
#include "desktop/menu.h"

#include <string>

#include "desktop/actions.h"
#include "desktop/debugger_windows.h"
#include "desktop/debugging.h"
#include "desktop/dialogs.h"
#include "desktop/host.h"
#include "desktop/title.h"
#include "platform/gamepad.h"

namespace {

// ---- What the entries do ----------------------------------------------------
constexpr int32_t FRAMESKIP_ENTRIES[5] = {IDM_FRAMESKIP_0, IDM_FRAMESKIP_1, IDM_FRAMESKIP_2, IDM_FRAMESKIP_3,
                                          IDM_FRAMESKIP_4};
// The frame skip identifiers are not in one run (40007, then 40029 to 40032), so the number is
// looked up instead of subtracted: 40030 is at index 2. An identifier not in the list gives 0.
int frameSkipOf(int32_t identifier) {
  for (int n = 0; n < 5; ++n)
    if (FRAMESKIP_ENTRIES[n] == identifier) return n;
  return 0;
}

// IDM_SPRITES has no case of its own and falls to the default, as would any identifier that is not
// a layer's, so call this for layer entries only.
EngineLayer layerOf(int32_t identifier) {
  switch (identifier) {
    case IDM_SCROLL_1:
      return ENGINE_SCROLL1;
    case IDM_SCROLL_2:
      return ENGINE_SCROLL2;
    case IDM_SCROLL_3:
      return ENGINE_SCROLL3;
    default:
      return ENGINE_SPRITES;
  }
}

// Anything but the 1x and 2x entries counts as scanlines, so this too is only for the window size
// entries.
WindowMode modeOf(int32_t identifier) {
  return identifier == IDM_WINDOW_1X   ? WINDOW_1X
         : identifier == IDM_WINDOW_2X ? WINDOW_2X
                                       : WINDOW_2X_SCANLINES;
}

// The command is a template argument because a table entry holds a plain function that gets only
// the state and the identifier. Each command so gets a function of its own, and the identifier is
// not needed.
template <int32_t COMMAND>
void leave(DesktopState& state, int32_t) {
  leaveCommand(state, COMMAND);
}
// The skip is added to CMD_FRAMESKIP_0, so the commands for 0 to 4 must be consecutive, unlike the
// menu identifiers.
void leaveFrameSkip(DesktopState& state, int32_t id) {
  leaveCommand(state, CMD_FRAMESKIP_0 + frameSkipOf(id));
}
// Like the other menu commands, a layer toggle acts at the next pass.
void leaveLayer(DesktopState& state, int32_t id) { leaveCommand(state, CMD_LAYER_0 + int32_t(layerOf(id))); }

void gameList(DesktopState& state, int32_t) { openGameList(state); }
void switchDialog(DesktopState& state, int32_t) { openSwitchDialog(state); }
void soundSetup(DesktopState& state, int32_t) { openSoundSetup(state); }
void keySetup(DesktopState& state, int32_t) { openKeySetup(state); }
void aboutBox(DesktopState& state, int32_t) { openAboutBox(state); }
void exitProgram(DesktopState& state, int32_t) { requestClose(state); }
void gdbServer(DesktopState& state, int32_t) { toggleGdbServer(state); }
void reloadOnChange(DesktopState& state, int32_t) { toggleReloadOnChange(state); }
void debugWindow(DesktopState& state, int32_t id) {
  // The inverse of debugWindowEntry.
  toggleDebugWindow(state, DebugWindowId(id - IDM_DEBUG_WINDOW_0));
}

void recentGame(DesktopState& state, int32_t id) {
  // An identifier below the first recent one becomes a huge unsigned number here, so the one
  // comparison below rejects both ends.
  const size_t index = size_t(id - IDM_RECENT_GAME_1);
  if (index >= state.recent.games.size()) return;
  // A copy, not a reference: noteLoadRequest is handed the list this entry comes from, and the
  // driver is still needed after that call.
  const RecentGame game = state.recent.games[index];
  noteLoadRequest(state.recent, game.driver, game.title);
  // Set before the command is left, so the choice is in place when the load is carried out.
  state.selectedDriver = game.driver;
  leaveCommand(state, CMD_LOAD);
}

// The offset from IDM_DUMP_RAM is the EngineDump value, so the "Dump" entries must stand in that
// enum's order: 40016, "Qsound ram", is dump 2.
void dump(DesktopState& state, int32_t id) {
  showTitleNotice(state,
                  writeDump(EngineDump(id - IDM_DUMP_RAM), inDataFolder(state.folders, ENGINE_DUMP_FOLDER)));
}

void windowMode(DesktopState& state, int32_t id) { chooseWindowMode(state, modeOf(id)); }
void fullScreen(DesktopState& state, int32_t id) {
  // The 8 bit entries are 40043 to 40046 and the 16 bit ones start at 40047, so one comparison
  // tells them apart. The entries under "&16 biter" pass 32 as the depth.
  chooseFullScreenEntry(state, id, id >= IDM_FULLSCREEN_16 ? 32 : 8);
}
void stretch(DesktopState& state, int32_t) { toggleStretch(state); }
void smooth(DesktopState& state, int32_t) { toggleSmooth(state); }
// The depth is kept by the engine alone, so it is read back to find the other value; any depth but
// 32 turns into 32.
void fullColour(DesktopState&, int32_t) { engineSetColourDepth(engineColourDepth() == 32 ? 8 : 32); }
void playerDevice(DesktopState& state, int32_t id) { choosePlayerDevice(state, id - IDM_PLAYER_1); }

// ---- What the entries show --------------------------------------------------
bool gameLoaded(const DesktopState&, int32_t) { return engineGameLoaded(); }
// Takes the same offset as dump, so the greying and the action speak of the same memory.
bool canDump(const DesktopState&, int32_t id) { return engineCanDump(EngineDump(id - IDM_DUMP_RAM)); }
bool paused(const DesktopState& state, int32_t) { return state.paused; }
bool gdbListening(const DesktopState&, int32_t) { return gdbServerListening(); }
bool reloadWatched(const DesktopState& state, int32_t) { return state.reload.on; }
bool debugWindowShown(const DesktopState& state, int32_t id) {
  return debugWindowOpen(state, DebugWindowId(id - IDM_DEBUG_WINDOW_0));
}
bool frameSkipIs(const DesktopState&, int32_t id) { return engineFrameSkip() == frameSkipOf(id); }
bool keysSwapped(const DesktopState& state, int32_t) { return state.swapKeys; }
bool rowScroll(const DesktopState&, int32_t) { return engineRowScroll(); }
bool layerShown(const DesktopState&, int32_t id) { return engineLayer(layerOf(id)); }
bool modeIs(const DesktopState& state, int32_t id) { return currentWindowMode(state.display) == modeOf(id); }
// The chosen entry is remembered in the view, so the host is asked as well; otherwise the mark
// could stay on in a window.
bool fullScreenEntryIs(const DesktopState& state, int32_t id) {
  return hostFullScreen() && state.view.fullScreenEntry == id;
}
bool stretched(const DesktopState& state, int32_t) { return state.view.fit.stretch; }
bool smoothed(const DesktopState& state, int32_t) { return state.view.fit.smooth; }
bool fullColourShown(const DesktopState&, int32_t) { return engineColourDepth() == 32; }
// The same bound as in recentGame, so an entry shows just when choosing it has a game to load.
// With two games 40070 and 40071 are shown and 40072 is not.
bool recentGameListed(const DesktopState& state, int32_t id) {
  return size_t(id - IDM_RECENT_GAME_1) < state.recent.games.size();
}
bool anyRecentGame(const DesktopState& state, int32_t) { return !state.recent.games.empty(); }

std::string recentGameLabel(const DesktopState& state, int32_t id) {
  return recentGameCaption(state.recent, id - IDM_RECENT_GAME_1);
}
// "Spiller 1: tastatur 1"; a pad slot with no pad in it "(ikke tilkoblet)".
std::string playerLabel(const DesktopState& state, int32_t id) {
  // Counted from 0 for the devices array and from 1 in the caption: 40023 is player 1 here and
  // reads "Spiller 2".
  const int player = id - IDM_PLAYER_1;
  const InputDevice device = state.players.setup.devices[player];
  std::string caption = "Spiller " + std::to_string(player + 1) + ": " + deviceCaption(device);
  // Checked first because the device less DEVICE_PAD_1 is a slot number only inside this range;
  // keyboards and no device get no addition.
  const bool pad = device >= DEVICE_PAD_1 && device < DEVICE_PAD_1 + PAD_SLOT_COUNT;
  if (pad && !platformPadConnected(device - DEVICE_PAD_1)) caption += " (ikke tilkoblet)";
  return caption;
}

// ---- The table ----------------------------------------------------------------
constexpr MenuEntry popup(const char* caption, uint8_t flags = 0) { return {MENU_POPUP, caption, 0, flags}; }
// A query left null means that refreshMenu does not touch that flag; flags is then what the entry
// keeps, and otherwise only its state until the first refresh.
constexpr MenuEntry item(const char* caption, int32_t identifier, MenuAction choose,
                         MenuQuery checked = nullptr, MenuQuery enabled = nullptr, uint8_t flags = 0) {
  return {MENU_ITEM, caption, identifier, flags, choose, checked, enabled};
}
// Starts hidden and without a caption, as both depend on the games known at run time;
// recentGameListed and recentGameLabel supply them at each refresh.
constexpr MenuEntry recent(int index) {
  return {MENU_ITEM, "",      IDM_RECENT_GAME_1 + index, MENU_HIDDEN,    recentGame,
          nullptr,   nullptr, recentGameListed,          recentGameLabel};
}
// The caption given is only the one before the first refresh; after that playerLabel writes it
// from the devices.
constexpr MenuEntry player(int index, const char* caption) {
  return {MENU_ITEM, caption, IDM_PLAYER_1 + index, 0, playerDevice, nullptr, nullptr, nullptr, playerLabel};
}
// A window of the debugger's list (desktop/debug_windows.h), checked while open.
constexpr MenuEntry debugWindowItem(DebugWindowId id) {
  // The caption is taken by the id as an index, so DEBUG_WINDOWS must be in the order of
  // DebugWindowId.
  return item(DEBUG_WINDOWS[id].caption, debugWindowEntry(id), debugWindow, debugWindowShown);
}
constexpr MenuEntry END = {MENU_END, nullptr, 0, 0};
constexpr MenuEntry SEPARATOR = {MENU_SEPARATOR, nullptr, 0, 0};

}  // namespace

// The nesting is in the order alone: a popup takes the entries up to its own END, and popups may
// stand inside popups. After "&Figurer" the first END closes "&Lag" and the second
// "&Alternativer", so an END too few or too many shifts everything below it. Entries that can be
// greyed start greyed, which keeps them from being chosen before the first refresh.
const MenuEntry MAIN_MENU[] = {
    popup("&Spill"),
    item("&Last", IDM_LOAD, gameList),
    item("Dip &brytere", IDM_SWITCHES, switchDialog),
    SEPARATOR,
    // The recent games, shown once there are some.
    recent(0),
    recent(1),
    recent(2),
    recent(3),
    recent(4),
    {MENU_SEPARATOR, nullptr, IDM_RECENT_GAMES_END, MENU_HIDDEN, nullptr, nullptr, nullptr, anyRecentGame},
    item("&Last p\xC3\xA5 nytt ved endring", IDM_RELOAD_ON_CHANGE, reloadOnChange, reloadWatched),
    SEPARATOR,
    item("&Avslutt", IDM_EXIT, exitProgram),
    END,
    popup("&PROSESSOR"),
    item("&Pause", IDM_PAUSE, leave<CMD_PAUSE>, paused),
    item("&Tilbakestill", IDM_RESET, leave<CMD_RESET>),
    // Greyed until a game is loaded; then each entry that has something to dump.
    {MENU_POPUP, "Dump", IDM_DUMP_MENU, MENU_GRAYED, nullptr, nullptr, gameLoaded},
    item("Ram", IDM_DUMP_RAM, dump, nullptr, canDump, MENU_GRAYED),
    item("Rom", IDM_DUMP_RAM + 1, dump, nullptr, canDump, MENU_GRAYED),
    item("Qsound ram", IDM_DUMP_RAM + 2, dump, nullptr, canDump, MENU_GRAYED),
    item("Meldinger", IDM_DUMP_RAM + 3, dump, nullptr, canDump, MENU_GRAYED),
    item("Eeprom", IDM_DUMP_RAM + 4, dump, nullptr, canDump, MENU_GRAYED),
    item("Z80 ram", IDM_DUMP_RAM + 5, dump, nullptr, canDump, MENU_GRAYED),
    END,
    SEPARATOR,
    item("&Spar status", IDM_SAVE_STATE, leave<CMD_SAVE_STATE>, nullptr, gameLoaded, MENU_GRAYED),
    item("&Last status", IDM_LOAD_STATE, leave<CMD_LOAD_STATE>, nullptr, gameLoaded, MENU_GRAYED),
    SEPARATOR,
    item("&GDB-tjener", IDM_GDB_SERVER, gdbServer, gdbListening),
    END,
    popup("&Alternativer"),
    popup("&Inntak"),
    player(0, "Spiller 1: tastatur 1"),
    player(1, "Spiller 2: tastatur 2"),
    player(2, "Spiller 3: ingen"),
    player(3, "Spiller 4: ingen"),
    SEPARATOR,
    item("&Tastoppsett", IDM_KEY_SETUP, keySetup),
    END,
    popup("&Rammehopp"),
    item("0", IDM_FRAMESKIP_0, leaveFrameSkip, frameSkipIs),
    item("1", IDM_FRAMESKIP_1, leaveFrameSkip, frameSkipIs),
    item("2", IDM_FRAMESKIP_2, leaveFrameSkip, frameSkipIs),
    item("3", IDM_FRAMESKIP_3, leaveFrameSkip, frameSkipIs),
    item("4", IDM_FRAMESKIP_4, leaveFrameSkip, frameSkipIs),
    END,
    item("&Bytt taster", IDM_SWAP_KEYS, leave<CMD_SWAPKEYS>, keysSwapped),
    item("Muliggjør/Kople ut radrulling", IDM_ROW_SCROLL, leave<CMD_ROWSCROLL>, rowScroll),
    popup("&Lag"),
    item("Rullende &1", IDM_SCROLL_1, leaveLayer, layerShown),
    item("Rullende &2", IDM_SCROLL_2, leaveLayer, layerShown),
    item("Rullende &3", IDM_SCROLL_3, leaveLayer, layerShown),
    item("&Figurer", IDM_SPRITES, leaveLayer, layerShown),
    END,
    END,
    popup("&Video"),
    popup("&Vindu"),
    item("&1x", IDM_WINDOW_1X, windowMode, modeIs),
    item("&2x", IDM_WINDOW_2X, windowMode, modeIs),
    SEPARATOR,
    item("2x &scanlinjer", IDM_WINDOW_2X_SCANLINES, windowMode, modeIs),
    END,
    popup("&8 biter"),
    item("320x240", IDM_FULLSCREEN_8, fullScreen, fullScreenEntryIs),
    item("400x300", IDM_FULLSCREEN_8 + 1, fullScreen, fullScreenEntryIs),
    item("512x384", IDM_FULLSCREEN_8 + 2, fullScreen, fullScreenEntryIs),
    item("640x480", IDM_FULLSCREEN_8 + 3, fullScreen, fullScreenEntryIs),
    END,
    popup("&16 biter"),
    item("320x240", IDM_FULLSCREEN_16, fullScreen, fullScreenEntryIs),
    item("400x300", IDM_FULLSCREEN_16 + 1, fullScreen, fullScreenEntryIs),
    item("512x384", IDM_FULLSCREEN_16 + 2, fullScreen, fullScreenEntryIs),
    item("640x480", IDM_FULLSCREEN_16 + 3, fullScreen, fullScreenEntryIs),
    END,
    SEPARATOR,
    item("&Strekk", IDM_STRETCH, stretch, stretched, nullptr, MENU_CHECKED),
    item("&Myk skalering", IDM_SMOOTH, smooth, smoothed),
    item("&Full farge", IDM_FULL_COLOUR, fullColour, fullColourShown),
    END,
    popup("&Lyd"),
    item("&Oppsett", IDM_SOUND_SETUP, soundSetup),
    END,
    popup("&Feils\xC3\xB8king"),
    debugWindowItem(DEBUG_WINDOW_CPU),
    debugWindowItem(DEBUG_WINDOW_Z80),
    debugWindowItem(DEBUG_WINDOW_MEMORY),
    SEPARATOR,
    debugWindowItem(DEBUG_WINDOW_TILES),
    debugWindowItem(DEBUG_WINDOW_PALETTES),
    debugWindowItem(DEBUG_WINDOW_OBJECTS),
    debugWindowItem(DEBUG_WINDOW_LAYERS),
    debugWindowItem(DEBUG_WINDOW_SOUND),
    SEPARATOR,
    debugWindowItem(DEBUG_WINDOW_INSPECTOR),
    END,
    popup("&Hjelp"),
    item("&Om", IDM_ABOUT, aboutBox),
    END,
};
// Computed here because the size of the array is known only where its entries are; the header
// declares it without one.
const int MAIN_MENU_COUNT = int(sizeof MAIN_MENU / sizeof MAIN_MENU[0]);

Menu makeMainMenu() { return makeMenu(MAIN_MENU, MAIN_MENU_COUNT); }

void refreshMenu(DesktopState& state) {
  Menu& menu = state.menu;
  // The index serves both arrays: menu.state[i] holds the changing flags of the constant
  // entries[i].
  for (int i = 0; i < menu.count; ++i) {
    const MenuEntry& entry = menu.entries[i];
    if (entry.kind == MENU_END) continue;
    uint8_t& flags = menu.state[size_t(i)].flags;
    // Each query changes its own bit only and leaves the others as they are, so the three can
    // follow each other in any order.
    if (entry.checked)
      flags = entry.checked(state, entry.identifier) ? flags | MENU_CHECKED : flags & ~MENU_CHECKED;
    // The sense is turned round here and for shown: the functions answer yes for usable or
    // visible, while the flags mark greyed and hidden. A yes therefore clears the bit.
    if (entry.enabled)
      flags = entry.enabled(state, entry.identifier) ? flags & ~MENU_GRAYED : flags | MENU_GRAYED;
    if (entry.shown)
      flags = entry.shown(state, entry.identifier) ? flags & ~MENU_HIDDEN : flags | MENU_HIDDEN;
    // The caption is set by identifier and not by index, so an entry with a label function needs
    // an identifier of its own.
    if (entry.label) setMenuCaption(menu, entry.identifier, entry.label(state, entry.identifier));
  }
}

void chooseMenuEntry(DesktopState& state, int32_t identifier) {
  for (int i = 0; i < state.menu.count; ++i) {
    const MenuEntry& entry = state.menu.entries[i];
    // Popups and separators can have identifiers too, such as IDM_DUMP_MENU and
    // IDM_RECENT_GAMES_END, but they are not to be chosen.
    if (entry.kind != MENU_ITEM || entry.identifier != identifier) continue;
    // Goes by the flags of the last refreshMenu and does not ask the queries again, so an action
    // must still check what may have changed since, as recentGame does with its index. A refused
    // entry ends the search.
    if (state.menu.state[size_t(i)].flags & (MENU_GRAYED | MENU_HIDDEN) || !entry.choose) return;
    entry.choose(state, identifier);
    return;
  }
}
