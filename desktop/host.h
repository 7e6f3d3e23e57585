// What the desktop needs of its host: one window, whose view (the area under
// the menu bar, or the whole screen in full screen) shows the picture; the
// present, which uploads the engine's picture once and draws it with the
// menu, the open dialog, the banner, the progress bar and the message boxes
// over it; the host's events, taken by the frame loop at the start of each
// pass; and the thread's priority and sleep. desktop/sdl implements it with
// SDL2 and Dear ImGui, desktop/headless for the tests. Message boxes, the
// title, the gamepads and the audio device are the host services of
// platform/ (platform.h, gamepad.h, audio.h).
#pragma once
#include <cstdint>
#include <string>

#include "control/engine.h"
#include "desktop/debug_windows.h"
#include "desktop/dialog_data.h"
#include "desktop/menu_data.h"
#include "desktop/picture_fit.h"

// ---- The window ---------------------------------------------------------------
// Opens the window with its title and a view of the given size; false when
// the host has no window to give.
bool hostOpenWindow(const char* title, int32_t viewWidth, int32_t viewHeight);
void hostCloseWindow();
// The view's size out of full screen: set here, or as the user leaves it
// (HOST_RESIZED tells); in full screen the size the window comes back to.
void hostSetViewSize(int32_t width, int32_t height);
bool hostViewSize(int32_t* width, int32_t* height);
// Full screen at the desktop's resolution, or back to the window; false
// when the host refuses (the window then stays as it was).
bool hostSetFullScreen(bool fullScreen);
bool hostFullScreen();

// The desktop's pixel format, for the display's mode report.
struct HostPixelFormat {
  uint32_t bits;
  bool indexed;  // 8 bits through a palette
  uint32_t red, green, blue;
};
HostPixelFormat hostPixelFormat();

// ---- The present --------------------------------------------------------------
// Makes the picture's texture: ENGINE_PICTURE_WIDTH x rows XRGB8888 pixels
// (224 rows, or 448 with a black line after each). Its pitch in bytes; 0
// when it cannot be made.
int32_t hostPreparePicture(int32_t rows);

// Everything a present shows besides the picture.
struct HostScreen {
  PictureFit fit;
  bool blackLines = false;                       // "2x scanlinjer": the texture's 448 rows
  const Menu* menu = nullptr;                    // the menu bar; null: none
  bool menuActive = true;                        // false while a dialog is open: the bar is greyed
  const DialogState* dialog = nullptr;           // the open dialog; null or no resource: none
  const char* banner = "";                       // a short text over the middle of the picture
  uint32_t progressDone = 0, progressTotal = 0;  // the load's progress bar; total 0: none
  const DebugWindows* debugWindows = nullptr;  // the debugger's windows, drawn after the picture; null: none
};
// Puts the frame's picture into the texture (engineXrgbPicture) and shows it
// scaled by the fit, centred on black, with the screen's parts and the top
// message box over it.
void hostPresent(const EngineFrame& frame, const HostScreen& screen);
// True while a message box is up: nothing behind it may act meanwhile.
bool hostMessageBoxShown();

// ---- Events -------------------------------------------------------------------
enum HostEventKind : uint8_t {
  HOST_CLOSE,       // the close box, or a quit request of the system's
  HOST_FOCUS,       // code 1: the window became active; 0: another did
  HOST_MINIMIZED,   // the user minimised the window
  HOST_MAXIMIZED,   // or maximised it
  HOST_RESIZED,     // the user sized the view: width, height
  HOST_KEY,         // code: the key (desktop/keys.h)
  HOST_PAD_BUTTON,  // code: the pad button pressed (platform/gamepad.h); value: the slot
  HOST_MENU,        // code: the menu entry chosen
  HOST_DIALOG,      // code: the control; action and value say what was done
  HOST_DEBUG,       // code: a DebugAction (desktop/debug_windows.h); value, address, text its operands
};
enum HostDialogAction : uint8_t {
  DIALOG_BUTTON,        // pressed
  DIALOG_SELECT,        // a list entry chosen: value its index
  DIALOG_DOUBLE_CLICK,  // a list entry double-clicked: value its index
  DIALOG_CHECK,         // a check box set: value 1 or 0
  DIALOG_SLIDE,         // a slider moved: value where to
  DIALOG_CLOSE,         // the dialog's close box (no control)
};
struct HostEvent {
  HostEventKind kind;
  int32_t code = 0;
  int32_t width = 0, height = 0;
  bool down = false;      // HOST_KEY: pressed, else released
  bool repeat = false;    // HOST_KEY: an auto-repeat
  bool alt = false;       // HOST_KEY: with Alt held
  bool shift = false;     // HOST_KEY: with Shift held
  bool captured = false;  // HOST_KEY: the menu bar had the keyboard (an open menu)
  uint8_t action = 0;     // HOST_DIALOG: a HostDialogAction
  int32_t value = 0;      // HOST_DIALOG; HOST_PAD_BUTTON: the slot
  uint32_t dialog = 0;    // HOST_DIALOG: the serial of the dialog it was done in
  uint32_t address = 0;   // HOST_DEBUG: an address of a CPU's map
  int32_t option = 0;     // HOST_DEBUG: a further operand
  std::string text = {};  // HOST_DEBUG: what was typed (an address or a symbol, a register's value)
};
// The host's next event; false when none waits. The first call after a
// false one gathers what the host has seen since.
bool hostNextEvent(HostEvent* event);

// ---- The thread -----------------------------------------------------------------
enum HostPriority : int { PRIORITY_LOWEST = -2, PRIORITY_NORMAL = 0, PRIORITY_ABOVE_NORMAL = 1 };
void hostSetThreadPriority(HostPriority priority);
void hostSleep(uint32_t milliseconds);
