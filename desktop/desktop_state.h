// The desktop's state: one record, made by the program and handed to the
// frame loop, which owns it; everything the window, its menu, its dialogs,
// the players and the sound keep lives here, in the records of the units
// that work on them. Commands the menu, the keys and the dialogs leave for
// the loop's next pass go into its one slot.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "control/engine.h"
#include "desktop/audio_output.h"
#include "desktop/choices_file.h"
#include "desktop/debug_windows.h"
#include "desktop/diagnostics_log.h"
#include "desktop/dialog_data.h"
#include "desktop/display.h"
#include "desktop/keyboard.h"
#include "desktop/menu_data.h"
#include "desktop/player_input.h"
#include "desktop/recent_games.h"
#include "desktop/reload_on_change.h"
#include "desktop/sound_choices.h"
#include "desktop/state_slots.h"
#include "desktop/window_view.h"

// The frame loop's commands, carried out at the start of its next pass.
enum Command : int32_t {
  CMD_RESET = 1,
  CMD_PAUSE = 2,
  CMD_LOAD = 3,  // the selected driver
  CMD_ROWSCROLL = 220,
  CMD_SWAPKEYS = 230,
  CMD_FRAMESKIP_0 = 240,  // to CMD_FRAMESKIP_0 + 4
  CMD_LAYER_0 = 250,      // to CMD_LAYER_0 + 3: toggles the layer of that EngineLayer
  CMD_SAVE_STATE = 260,   // the running game to the state slot (desktop/state_slots.h)
  CMD_LOAD_STATE = 261,
};

// The window's title: paused, asleep (another application is active), and a
// short note after it for a few seconds (a snapshot or a state written).
struct TitleState {
  bool asleep = false;
  std::string shown = PROGRAM_TITLE;  // the window is made with it
  std::string notice;
  std::chrono::steady_clock::time_point noticeEnd;
};

// What the dialogs keep between openings and while open.
struct UnusableDriver {
  std::string file;     // the driver file's name in the folder
  std::string problem;  // "no GAMENAME", "cannot be read: ...", ...
};
struct DriverList {
  std::vector<std::string> driverNames;  // "%s.drv" of each usable file's DIRECTORY, in the order read
  std::vector<std::string> titles;       // GAMENAME, as listed
  std::vector<UnusableDriver> unusable;
};
constexpr int SWITCH_COUNT = 8;
struct SwitchDialogMemory {  // kept between openings; all 0 at program start
  int32_t currentSwitch = 0;
  int32_t choices[SWITCH_COUNT] = {};
};
struct KeySetupState {
  int set = 0;              // the binding set shown (BindingSet)
  int waitingControl = -1;  // the control waiting for its key or button
  bool changed = false;
};
struct DialogMemory {
  DriverList driverList;
  SwitchDialogMemory switches;
  std::vector<int32_t> listedRates;  // the sound set-up's rate list, in order
  KeySetupState keySetup;
};

struct DesktopState {
  RunFolders folders;  // where the run reads its settings and keeps its files, decided at start-up
  DiagnosticsLog log;
  Display display;
  WindowView view;
  bool windowOpen = false;
  Menu menu;           // desktop/menu.h fills it
  DialogState dialog;  // the dialog that is open, if any
  DialogMemory dialogs;
  Keyboard keyboard;
  PlayerInput players = defaultPlayerInput();
  AudioOutput audio;
  Choices choices;  // the run's copy of bravik-menu.cfg
  RecentGames recent;
  SoundChoices sound;
  StateSlots slots;
  TitleState title;
  DebugWindows debugWindows;  // the debugger's windows (desktop/debugger_windows.h)
  ReloadOnChange reload;      // "&Last på nytt ved endring"

  int32_t pendingCommand = 0;  // one slot: a second command before the next pass replaces the first
  bool paused = false;         // cleared by CMD_RESET and by a CMD_LOAD whose game passes its check
  bool swapKeys = false;       // the arrows turned a quarter turn ("&Bytt taster"); kept across loads
  bool fastForward = false;    // the fast-forward key (Tab) held: the loop runs unpaced
  bool active = false;         // the window is the active one; set by the first activation
  bool quitRequested = false;
  std::string selectedDriver;     // the driver CMD_LOAD loads ("" = none)
  int64_t lastProgressShown = 0;  // the load's progress bar, drawn again at most every 20 ms
  uint32_t progressDone = 0, progressTotal = 0;
  int32_t depthShown = 0;  // the engine's colour depth the display was last built for
};
