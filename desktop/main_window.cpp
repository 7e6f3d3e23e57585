#include "desktop/main_window.h"

#include <string>

#include "control/engine.h"
#include "desktop/diagnostics_log.h"
#include "desktop/dialogs.h"
#include "desktop/display.h"
#include "desktop/frame_loop.h"
#include "desktop/player_input.h"
#include "desktop/recent_games.h"
#include "desktop/snapshot.h"
#include "desktop/sound_choices.h"
#include "desktop/state_slots.h"
#include "desktop/window_state.h"
#include "desktop/window_view.h"
#include "platform/gamepad.h"
#include "platform/keys.h"
#include "platform/platform.h"

PlatformWindow mainWindow = 0;
PlatformMenu mainWindowMenu = 0;
int32_t appActive = 0;
int32_t quitRequested = 0;

namespace {

// Window sizes are rebuilt at the run's colour depth.
int32_t depth() { return engineColourDepth(); }

// The pad slots in use when the players' entries were last shown.
uint32_t shownPads = 0;

uint32_t connectedPads() {
  uint32_t pads = 0;
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) pads |= uint32_t(platformPadConnected(slot)) << slot;
  return pads;
}

constexpr MenuEntry popup(const char* caption, uint8_t flags = 0) { return {MENU_POPUP, caption, 0, flags}; }
constexpr MenuEntry item(const char* caption, int32_t identifier, uint8_t flags = 0) {
  return {MENU_ITEM, caption, identifier, flags};
}
constexpr MenuEntry END = {MENU_END, nullptr, 0, 0};
constexpr MenuEntry SEPARATOR = {MENU_SEPARATOR, nullptr, 0, 0};

// Like the other menu commands, a layer toggle acts at the next pass.
void toggleLayer(EngineLayer layer) { pendingCommand = CMD_LAYER_0 + int32_t(layer); }

void onActivate(bool active) {
  if (active) {
    platformSetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    appActive = 1;
    showWindowTitle(false);
    if (displayHasPrimary()) displayPresent();
  } else {
    appActive = 0;
    showWindowTitle(true);
    platformSetThreadPriority(THREAD_PRIORITY_LOWEST);
  }
}

bool onKey(PlatformWindow window, WindowParam key, LongParam lParam) {
  switch (key) {
    case VK_ESCAPE_KEY:
      platformPostMessage(window, WM_CLOSE, 0, 0);
      diagnosticsWrite("\r\nVK_ESCAPE");
      return true;
    case VK_ADD_KEY:
      if (!(lParam & KEY_REPEAT_BIT)) {
        diagnosticsWrite("\r\nADD");
        chooseWindowMode(WINDOW_2X);
      }
      return true;
    case VK_SUBTRACT_KEY:
      if (!(lParam & KEY_REPEAT_BIT)) {
        diagnosticsWrite("\r\nSUBTRACT");
        chooseWindowMode(WINDOW_1X);
      }
      return true;
    // F5 saves and F8 loads the state of the slot F6 and F7 choose.
    case VK_F5_KEY:
      if (!(lParam & KEY_REPEAT_BIT) && engineGameLoaded()) pendingCommand = CMD_SAVE_STATE;
      return true;
    case VK_F8_KEY:
      if (!(lParam & KEY_REPEAT_BIT) && engineGameLoaded()) pendingCommand = CMD_LOAD_STATE;
      return true;
    case VK_F6_KEY:
      stepStateSlot(-1);
      return true;
    case VK_F7_KEY:
      stepStateSlot(1);
      return true;
    case VK_F12_KEY:
      if (!(lParam & KEY_REPEAT_BIT)) takeSnapshot();
      return true;
    case VK_P_KEY:
    case VK_PAUSE_KEY:
      // As "&Pause" does; holding the key does not toggle again.
      if (!(lParam & KEY_REPEAT_BIT)) pendingCommand = CMD_PAUSE;
      return true;
    default:
      return false;
  }
}

void onMenu(PlatformWindow window, int32_t identifier) {
  switch (identifier) {
    case IDM_LOAD:
      runGameList();
      break;
    case IDM_SWITCHES:
      runSwitchDialog();
      break;
    case IDM_ABOUT:
      runAboutBox();
      break;
    case IDM_SOUND_SETUP:
      runSoundDialog();
      break;
    case IDM_KEY_SETUP:
      runKeySetup();
      break;
    case IDM_EXIT:
      platformSendMessage(window, WM_CLOSE, 0, 0);
      break;
    case IDM_PAUSE:
      pendingCommand = CMD_PAUSE;
      break;
    case IDM_RESET:
      pendingCommand = CMD_RESET;
      break;
    case IDM_FRAMESKIP_0:
      pendingCommand = CMD_FRAMESKIP_0;
      break;
    case IDM_FRAMESKIP_1:
      pendingCommand = CMD_FRAMESKIP_0 + 1;
      break;
    case IDM_FRAMESKIP_2:
      pendingCommand = CMD_FRAMESKIP_0 + 2;
      break;
    case IDM_FRAMESKIP_3:
      pendingCommand = CMD_FRAMESKIP_0 + 3;
      break;
    case IDM_FRAMESKIP_4:
      pendingCommand = CMD_FRAMESKIP_0 + 4;
      break;
    case IDM_SWAP_KEYS:
      pendingCommand = CMD_SWAPKEYS;
      break;
    case IDM_ROW_SCROLL:
      pendingCommand = CMD_ROWSCROLL;
      break;
    case IDM_SCROLL_1:
      toggleLayer(ENGINE_SCROLL1);
      break;
    case IDM_SCROLL_2:
      toggleLayer(ENGINE_SCROLL2);
      break;
    case IDM_SCROLL_3:
      toggleLayer(ENGINE_SCROLL3);
      break;
    case IDM_SPRITES:
      toggleLayer(ENGINE_SPRITES);
      break;
    case IDM_WINDOW_1X:
      chooseWindowMode(WINDOW_1X);
      break;
    case IDM_WINDOW_2X:
      chooseWindowMode(WINDOW_2X);
      break;
    case IDM_WINDOW_2X_SCANLINES:
      chooseWindowMode(WINDOW_2X_SCANLINES);
      break;
    case IDM_STRETCH:
      toggleStretch();
      break;
    case IDM_SMOOTH:
      toggleSmooth();
      break;
    case IDM_FULL_COLOUR:
      switchColourDepth(depth() == 32 ? 8 : 32);
      break;
    // Greyed without a game, where they do nothing.
    case IDM_SAVE_STATE:
      if (engineGameLoaded()) pendingCommand = CMD_SAVE_STATE;
      break;
    case IDM_LOAD_STATE:
      if (engineGameLoaded()) pendingCommand = CMD_LOAD_STATE;
      break;
    default:
      // The dumps, the full-screen sizes and the recent games; the greyed entries do nothing.
      if (identifier >= IDM_DUMP_RAM && identifier < IDM_DUMP_RAM + ENGINE_DUMP_COUNT)
        writeDump(EngineDump(identifier - IDM_DUMP_RAM));
      if (identifier >= IDM_FULLSCREEN_8 && identifier < IDM_FULLSCREEN_16 + 4) chooseFullScreen(identifier);
      if (identifier >= IDM_RECENT_GAME_1 && identifier < IDM_RECENT_GAME_1 + RECENT_GAME_LIMIT)
        chooseRecentGame(identifier - IDM_RECENT_GAME_1);
      if (identifier >= IDM_PLAYER_1 && identifier < IDM_PLAYER_1 + PLAYER_COUNT)
        choosePlayerDevice(identifier - IDM_PLAYER_1);
      break;
  }
}

bool onSystemCommand(WindowParam command) {
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      diagnosticsWrite("\r\nSC_MINIMIZE");
      break;
    case SC_MAXIMIZE:
      diagnosticsWrite("\r\nSC_MAXIMIZE");
      break;
    case SC_SCREENSAVE:
      diagnosticsWrite("\r\nSC_SCREENSAVE");
      break;
    case SC_MONITORPOWER:
      diagnosticsWrite("\r\nSC_MONITORPOWER");
      break;
    case SC_KEYMENU:
      diagnosticsWrite("\r\nSC_KEYMENU");
      return true;
    default:
      break;
  }
  return false;
}

}  // namespace

const MenuEntry mainMenu[] = {
    popup("&Spill"),
    item("&Last", IDM_LOAD),
    item("Dip &brytere", IDM_SWITCHES),
    SEPARATOR,
    // The recent games, shown once there are some.
    item("", IDM_RECENT_GAME_1, MENU_HIDDEN),
    item("", IDM_RECENT_GAME_1 + 1, MENU_HIDDEN),
    item("", IDM_RECENT_GAME_1 + 2, MENU_HIDDEN),
    item("", IDM_RECENT_GAME_1 + 3, MENU_HIDDEN),
    item("", IDM_RECENT_GAME_1 + 4, MENU_HIDDEN),
    {MENU_SEPARATOR, nullptr, IDM_RECENT_GAMES_END, MENU_HIDDEN},
    item("&Avslutt", IDM_EXIT),
    END,
    popup("&PROSESSOR"),
    item("&Pause", IDM_PAUSE),
    item("&Tilbakestill", IDM_RESET),
    // Greyed until a game is loaded; then each entry that has something to dump.
    {MENU_POPUP, "Dump", IDM_DUMP_MENU, MENU_GRAYED},
    item("Ram", IDM_DUMP_RAM, MENU_GRAYED),
    item("Rom", IDM_DUMP_RAM + 1, MENU_GRAYED),
    item("Qsound ram", IDM_DUMP_RAM + 2, MENU_GRAYED),
    item("Meldinger", IDM_DUMP_RAM + 3, MENU_GRAYED),
    item("Eeprom", IDM_DUMP_RAM + 4, MENU_GRAYED),
    item("Z80 ram", IDM_DUMP_RAM + 5, MENU_GRAYED),
    END,
    SEPARATOR,
    item("&Spar status", IDM_SAVE_STATE, MENU_GRAYED),
    item("&Last status", IDM_LOAD_STATE, MENU_GRAYED),
    END,
    popup("&Alternativer"),
    popup("&Inntak"),
    item("Spiller 1: tastatur 1", IDM_PLAYER_1),
    item("Spiller 2: tastatur 2", IDM_PLAYER_1 + 1),
    item("Spiller 3: ingen", IDM_PLAYER_1 + 2),
    item("Spiller 4: ingen", IDM_PLAYER_1 + 3),
    SEPARATOR,
    item("&Tastoppsett", IDM_KEY_SETUP),
    END,
    popup("&Rammehopp"),
    item("0", IDM_FRAMESKIP_0),
    item("1", IDM_FRAMESKIP_1),
    item("2", IDM_FRAMESKIP_2),
    item("3", IDM_FRAMESKIP_3),
    item("4", IDM_FRAMESKIP_4),
    END,
    item("&Bytt taster", IDM_SWAP_KEYS),
    item("Muliggjør/Kople ut radrulling", IDM_ROW_SCROLL),
    popup("&Lag"),
    item("Rullende &1", IDM_SCROLL_1),
    item("Rullende &2", IDM_SCROLL_2),
    item("Rullende &3", IDM_SCROLL_3),
    item("&Figurer", IDM_SPRITES),
    END,
    END,
    popup("&Video"),
    popup("&Vindu"),
    item("&1x", IDM_WINDOW_1X),
    item("&2x", IDM_WINDOW_2X),
    SEPARATOR,
    item("2x &scanlinjer", IDM_WINDOW_2X_SCANLINES),
    END,
    popup("&8 biter"),
    item("320x240", IDM_FULLSCREEN_8),
    item("400x300", IDM_FULLSCREEN_8 + 1),
    item("512x384", IDM_FULLSCREEN_8 + 2),
    item("640x480", IDM_FULLSCREEN_8 + 3),
    END,
    popup("&16 biter"),
    item("320x240", IDM_FULLSCREEN_16),
    item("400x300", IDM_FULLSCREEN_16 + 1),
    item("512x384", IDM_FULLSCREEN_16 + 2),
    item("640x480", IDM_FULLSCREEN_16 + 3),
    END,
    SEPARATOR,
    item("&Strekk", IDM_STRETCH, MENU_CHECKED),
    item("&Myk skalering", IDM_SMOOTH),
    item("&Full farge", IDM_FULL_COLOUR),
    END,
    popup("&Lyd"),
    item("&Oppsett", IDM_SOUND_SETUP),
    END,
    popup("&Hjelp"),
    item("&Om", IDM_ABOUT),
    END,
};
const int mainMenuCount = int(sizeof mainMenu / sizeof mainMenu[0]);

int createMainWindow(int width, int height) {
  PlatformMenu menu = platformLoadMenu(mainMenu, mainMenuCount);
  mainWindowMenu = menu;
  diagnosticsWrite(menu ? "\r\n LoadMenu Succeeded" : "\r\n LoadMenu failed");
  diagnosticsWrite("\r\n WINDOW INIT... ");
  if (!platformRegisterClass(WINDOW_CLASS_NAME, mainWindowProcedure)) {
    diagnosticsWrite("ERROR! Cannot create application's class");
    quitRequested = 1;
    return 0;
  }
  mainWindow = platformCreateWindow(WINDOW_CLASS_NAME, PROGRAM_TITLE, width, height, menu);
  if (!mainWindow) {
    diagnosticsWrite("ERROR! Cannot create application's window");
    quitRequested = 1;
    return 0;
  }
  platformShowWindow(mainWindow, true);
  quitRequested = 0;
  diagnosticsWrite("OK!");
  return 1;
}

int windowChange(int width, int height) {
  diagnosticsWrite("\r\n WINDOW CHANGE... ");
  platformShowWindow(mainWindow, false);
  platformSetWindowSize(mainWindow, width, height);
  platformShowWindow(mainWindow, true);
  diagnosticsWrite("OK!");
  return 1;
}

int pumpMessages() {
  PlatformMessage message;
  while (platformPeekMessage(&message)) platformDispatchMessage(&message);
  // Held Tab runs the game unpaced, as long as the window has the keyboard.
  fastForward = appActive && (platformAsyncKeyState(VK_TAB_KEY) & 0x8000) ? 1 : 0;
  // A pad plugged in or pulled out shows in the players' entries.
  if (connectedPads() != shownPads) showPlayerDevices();
  settleViewChoices();
  showWindowState();
  return quitRequested ? 0 : 1;
}

void windowTeardown() {
  diagnosticsWrite("\r\n WINDOW TERM... ");
  if (platformIsWindow(mainWindow)) {
    platformDestroyWindow(mainWindow);
    platformPostQuitMessage(0);
    PlatformMessage message;
    while (platformGetMessage(&message, 0)) platformDispatchMessage(&message);
  }
  mainWindow = 0;
  diagnosticsWrite("OK!");
}

void resetMainWindowState() {
  mainWindow = 0;
  mainWindowMenu = 0;
  resetWindowState();
  resetRecentGames();
  resetSoundChoices();
  resetStateSlots();
  resetPlayerInput();
  shownPads = 0;
  resetWindowView();
  fastForward = 0;
  appActive = 0;
  quitRequested = 0;
}

bool switchColourDepth(int32_t colourDepth) { return engineSetColourDepth(colourDepth); }

void showPlayerDevices() {
  shownPads = connectedPads();
  if (!mainWindowMenu) return;
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    InputDevice device = inputSetup().devices[player];
    std::string caption = "Spiller " + std::to_string(player + 1) + ": " + deviceCaption(device);
    const bool pad = device >= DEVICE_PAD_1 && device < DEVICE_PAD_1 + PAD_SLOT_COUNT;
    if (pad && !(shownPads >> (device - DEVICE_PAD_1) & 1)) caption += " (ikke tilkoblet)";
    platformSetMenuItemCaption(mainWindowMenu, IDM_PLAYER_1 + player, caption.c_str());
  }
}

void choosePlayerDevice(int player) {
  if (player < 0 || player >= PLAYER_COUNT) return;
  InputDevice& device = inputSetup().devices[player];
  device = InputDevice((device + 1) % DEVICE_COUNT);
  showPlayerDevices();
  keepInputChoices();
}

ProcResult mainWindowProcedure(PlatformWindow window, uint32_t message, WindowParam wParam,
                               LongParam lParam) {
  switch (message) {
    case WM_CLOSE:
      platformPostMessage(window, WM_QUIT, 0, 0);
      quitRequested = 1;
      diagnosticsWrite("\r\nWM_CLOSE");
      return 0;
    case WM_QUIT:
      diagnosticsWrite("\r\nWM_QUIT");
      break;
    case WM_ACTIVATEAPP:
      onActivate(wParam != 0);
      return 0;
    case WM_MOVE:
      if (displayHasPrimary()) displayPresent();
      return 0;
    case WM_KEYDOWN:
      if (appActive && onKey(window, wParam, lParam)) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (appActive && wParam == VK_RETURN_KEY && !(lParam & KEY_REPEAT_BIT)) {
        diagnosticsWrite("\r\nALT+ENTER");
        toggleFullScreen();
        return 0;
      }
      break;
    case WM_SIZE:
      noteViewResized();
      return 0;
    case WM_COMMAND:
      onMenu(window, int32_t(wParam & 0xFFFF));
      break;
    case WM_SYSCOMMAND:
      if (onSystemCommand(wParam)) return 0;
      break;
    default:
      break;
  }
  return platformDefWindowProc(window, message, wParam, lParam);
}
