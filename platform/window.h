// Windows, menus, the thread's message queue and the thread services of the
// host. Message codes and their parameters follow the desktop platform the
// program was first written for, so the window procedures read as they would
// there. A backend (platform/headless, platform/sdl) turns host events into
// these messages.
#pragma once
#include <cstdint>

using PlatformWindow = uint32_t;  // 0 = no window
using PlatformMenu = uint32_t;    // 0 = no menu
using WindowParam = uintptr_t;
using LongParam = intptr_t;
using ProcResult = intptr_t;

enum WindowMessage : uint32_t {
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,  // the user sized the window: lParam low word the view's width, high word its height
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,  // wParam: non-zero when the application becomes active
  WM_KEYDOWN = 0x0100,      // wParam: virtual key (platform/keys.h); lParam bit 30: auto-repeat
  WM_SYSKEYDOWN = 0x0104,   // a key pressed with Alt held; parameters as WM_KEYDOWN
  WM_COMMAND = 0x0111,      // wParam: identifier in the low 16 bits, notification in the high 16
  WM_SYSCOMMAND = 0x0112,   // wParam: one of the SC_ codes
  WM_PAD_BUTTON =
      0x0400,  // to a dialog taking keys: wParam the pad button (platform/gamepad.h), lParam the slot
};

enum SystemCommand : uint32_t {
  SC_MINIMIZE = 0xF020,
  SC_MAXIMIZE = 0xF030,
  SC_KEYMENU = 0xF100,  // the keyboard (Alt, F10) asks for the menu
  SC_SCREENSAVE = 0xF140,
  SC_MONITORPOWER = 0xF170,
};

constexpr LongParam KEY_REPEAT_BIT = LongParam(1) << 30;

// List-box notifications in the high word of a WM_COMMAND's wParam.
enum ListBoxNotification : uint32_t { LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };

constexpr WindowParam commandParam(uint32_t identifier, uint32_t notification) {
  return WindowParam((notification << 16) | (identifier & 0xFFFF));
}

enum ThreadPriority : int {
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_ABOVE_NORMAL = 1,
};

struct PlatformMessage {
  PlatformWindow window;  // 0 for a thread message (the quit message)
  uint32_t message;
  WindowParam wParam;
  LongParam lParam;
};

using WindowProcedure = ProcResult (*)(PlatformWindow window, uint32_t message, WindowParam wParam,
                                       LongParam lParam);

// A menu is described by a flat list: MENU_POPUP opens a submenu that runs to
// its MENU_END; MENU_ITEM carries the identifier sent with WM_COMMAND.
enum MenuEntryKind : uint8_t { MENU_POPUP, MENU_END, MENU_ITEM, MENU_SEPARATOR };
enum MenuEntryFlag : uint8_t { MENU_GRAYED = 1, MENU_CHECKED = 2, MENU_HIDDEN = 4 };

struct MenuEntry {
  MenuEntryKind kind;
  const char* caption;  // "&" marks the access letter, as in the resource
  int32_t identifier;
  uint8_t flags;
};

// Makes a menu from the list (kept by reference: it must outlive the menu).
// The list gives each entry's first state; the calls below change it.
PlatformMenu platformLoadMenu(const MenuEntry* entries, int count);
// The entry with the identifier gets or loses its check mark.
void platformCheckMenuItem(PlatformMenu menu, int32_t identifier, bool checked);
// Enables or greys the entry with the identifier (a popup may carry one
// too); a greyed entry cannot be chosen, nor a greyed popup opened.
void platformEnableMenuItem(PlatformMenu menu, int32_t identifier, bool enabled);
// A new caption ("&" marks the access letter, "&&" stands for "&") for the
// entry with the identifier.
void platformSetMenuItemCaption(PlatformMenu menu, int32_t identifier, const char* caption);
// Shows or hides the entry with the identifier (a separator may carry one
// too); a hidden entry takes no room in its menu.
void platformShowMenuItem(PlatformMenu menu, int32_t identifier, bool shown);

// 1 when the class is registered, 0 on failure.
int platformRegisterClass(const char* className, WindowProcedure procedure);
// A top-level window of the class with the given outer size (frame, caption
// and menu included) and menu; not shown yet. 0 on failure.
PlatformWindow platformCreateWindow(const char* className, const char* title, int width, int height,
                                    PlatformMenu menu);
void platformShowWindow(PlatformWindow window, bool show);
// Resizes without moving (outer size).
void platformSetWindowSize(PlatformWindow window, int width, int height);
void platformDestroyWindow(PlatformWindow window);
bool platformIsWindow(PlatformWindow window);
// Screen position of the client area's top-left corner.
bool platformClientToScreen(PlatformWindow window, int32_t* x, int32_t* y);
// Client area size of a top-level window (outer size less frame, caption, menu).
bool platformClientSize(PlatformWindow window, int32_t* width, int32_t* height);
// A short text shown over the middle of the window's client area, above the
// picture and below menus and dialogs; null or "" removes it.
void platformSetWindowBanner(PlatformWindow window, const char* text);
// A progress bar along the bottom of the window's picture: done of total
// steps, shown at once (the caller's loop stands still meanwhile, so the
// window is drawn again here, without taking any message). Total 0 removes it.
void platformSetWindowProgress(PlatformWindow window, uint32_t done, uint32_t total);

void platformPostMessage(PlatformWindow window, uint32_t message, WindowParam wParam, LongParam lParam);
void platformPostQuitMessage(int exitCode);
// Calls the window's procedure at once; 0 for a window that does not exist.
ProcResult platformSendMessage(PlatformWindow window, uint32_t message, WindowParam wParam, LongParam lParam);
// Takes the next waiting message of any window; false when none waits. The
// host's events are gathered first.
bool platformPeekMessage(PlatformMessage* out);
// Waits for the next message for the filter window (0: any); 0 when the quit
// message (or nothing more can ever come) ends the wait, else 1.
int platformGetMessage(PlatformMessage* out, PlatformWindow filter);
ProcResult platformDispatchMessage(const PlatformMessage* message);
// The default handling; WM_CLOSE destroys the window.
ProcResult platformDefWindowProc(PlatformWindow window, uint32_t message, WindowParam wParam,
                                 LongParam lParam);

// ---- The picture in a window of any size --------------------------------
// Blits fill the client picture at the window's base size (platformSetWindowSize
// less frame, caption and menu). The window's view, the area under its menu
// bar that the user can size, or the whole screen in full screen, shows that
// picture scaled by the fit below, centred on black.
struct PictureFit {
  // Stretched: the largest rectangle of aspectWidth:aspectHeight that fits
  // the view. Not stretched: the largest whole multiple of the picture with
  // square pixels (a view smaller than the picture shrinks it to fit).
  bool stretch = true;
  bool smooth = false;  // linear filtering, else nearest neighbour
  int32_t aspectWidth = 4, aspectHeight = 3;
};
struct PictureRect {
  int32_t x, y, width, height;
};
// Where a picture of pictureWidth x pictureHeight pixels stands in a view.
PictureRect fitPicture(const PictureFit& fit, int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                       int32_t viewHeight);

void platformSetPictureFit(PlatformWindow window, const PictureFit& fit);
// The size of the window's view when not in full screen, as the user leaves
// it (WM_SIZE tells of each change) or as set here; in full screen the size
// it comes back to. A new window's view is its client area.
void platformSetWindowView(PlatformWindow window, int32_t width, int32_t height);
bool platformWindowView(PlatformWindow window, int32_t* width, int32_t* height);
// Full screen at the desktop's resolution, or back to the window; false
// when the host refuses (the state then stays as it was).
bool platformSetFullScreen(PlatformWindow window, bool fullScreen);
bool platformIsFullScreen(PlatformWindow window);

void platformSetThreadPriority(int priority);
void platformSleep(uint32_t milliseconds);
