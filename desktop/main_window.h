// The program's one top-level window: its menu, its window procedure, which
// turns menu choices and keys into frame-loop commands or immediate actions,
// and the message pump the display's present runs.
#pragma once
#include <cstdint>

#include "platform/window.h"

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
};

constexpr const char* WINDOW_CLASS_NAME = "BRAVIK32";
constexpr const char* SLEEPING_TITLE = "Bravik32 0.1.5 - Sleeping mode";
constexpr const char* PAUSED_TITLE = "Bravik32 0.1.5 - Pause";
constexpr const char* PAUSED_SLEEPING_TITLE = "Bravik32 0.1.5 - Pause - Sleeping mode";
constexpr const char* PAUSE_BANNER = "PAUSE";

extern PlatformWindow mainWindow;
extern PlatformMenu mainWindowMenu;  // 0 when the menu did not load
extern int32_t appActive;            // set by the first activation
extern int32_t quitRequested;        // a close was asked for

// The menu as loaded: the resource's captions, identifiers and states.
extern const MenuEntry mainMenu[];
extern const int mainMenuCount;

int createMainWindow(int width, int height);  // 1 / 0
int windowChange(int width, int height);      // 1
int pumpMessages();                           // 1 = go on, 0 = quit requested
void windowTeardown();
ProcResult mainWindowProcedure(PlatformWindow window, uint32_t message, WindowParam wParam, LongParam lParam);
// Resets the window state for a fresh start (tests).
void resetMainWindowState();

// Switches the run to colour depth 8 or 32 (false for another depth): the
// colour table is converted again at once, and the frame loop redraws the
// picture and the display at its next pass; "&Full farge" shows the depth by
// its check mark from the next present on. The full-screen sizes call it too.
bool switchColourDepth(int32_t depth);

// The "&Inntak" entries of players 1-4 show each player's device
// ("Spiller 1: tastatur 1"; a pad slot with no pad in it "(ikke tilkoblet)",
// followed as pads come and go); choosing one gives the player the next device
// (keyboard 1, keyboard 2, gamepads 1-4, none, and round again), kept in the
// choices file.
void showPlayerDevices();
void choosePlayerDevice(int player);
