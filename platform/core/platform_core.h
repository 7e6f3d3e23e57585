// Shared inside platform/: the window, dialog and surface records both
// backends keep, and the hooks through which the shared code asks its backend
// for host events, failures and pictures. Only platform/ includes this.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/dialog.h"
#include "platform/window.h"

// The classic frame, caption and menu of a top-level window.
constexpr int WINDOW_FRAME_WIDTH = 6;
constexpr int WINDOW_FRAME_HEIGHT = 44;

struct ListBoxRecord {
  std::vector<std::string> items;
  int selection = -1;
  bool sorted = false;
};

// A check box (checked) or a slider (value within minimum..maximum).
struct ValueControlRecord {
  bool checked = false;
  int value = 0, minimum = 0, maximum = 100;
};

struct WindowRecord {
  PlatformWindow id = 0;
  WindowProcedure procedure = nullptr;
  std::string className;
  std::string title;
  int width = 0, height = 0;  // outer size; dialog units for a dialog
  bool visible = false;
  PlatformMenu menu = 0;
  const DialogTemplate* dialogTemplate = nullptr;  // set for a dialog
  PlatformWindow owner = 0;
  std::map<int32_t, ListBoxRecord> listBoxes;
  std::map<int32_t, ValueControlRecord> valueControls;
  // What the last blits left in the client area: one byte per pixel shown
  // through the fixed palette (clientDepth 8), or XRGB8888 words in host
  // order (clientDepth 32, four bytes per pixel).
  std::vector<uint8_t> clientPicture;
  int clientWidth = 0, clientHeight = 0;
  int clientDepth = 8;
  std::string banner;                            // shown over the client area; empty: none
  uint32_t progressDone = 0, progressTotal = 0;  // the progress bar; total 0: none
  // The view of a top-level window (its size when not in full screen), full
  // screen, and how the client picture fills the view.
  int32_t viewWidth = 0, viewHeight = 0;
  bool fullScreen = false;
  PictureFit fit;
  bool takesKeys = false;  // a dialog asking for the next key or pad button (platformDialogTakeKeys)
};

// An entry's state as it stands now: the list's caption and flags, changed
// by the check, caption and show calls.
struct MenuEntryState {
  std::string caption;
  uint8_t flags;
};

struct MenuRecord {
  const MenuEntry* entries;
  int count;
  std::vector<MenuEntryState> state;  // one per entry
  uint32_t captionChanges = 0;        // counts caption changes, for label caches
};

WindowRecord* coreFindWindow(PlatformWindow window);
const MenuRecord* coreFindMenu(PlatformMenu menu);
// Top-level windows and dialogs in creation order.
std::vector<WindowRecord*> coreWindows();
// The dialog created last that still exists, or null.
WindowRecord* coreTopDialog();
// A list box entry chosen by the user: selected and notified.
void coreUserSelect(PlatformWindow dialog, int32_t control, int index, uint32_t notification);
// A check box or slider changed by the user: set and notified.
void coreUserCheck(PlatformWindow dialog, int32_t control, bool checked);
void coreUserSlide(PlatformWindow dialog, int32_t control, int value);
// The dialog keys: Enter presses the default button; Escape presses the
// cancel button (identifier 2) where the dialog has one, else the close box.
// False for any other key. A dialog that takes keys gets every key as
// WM_KEYDOWN instead (true).
bool coreDialogKey(PlatformWindow dialog, int virtualKey);
// A pad button went down: the top dialog gets WM_PAD_BUTTON when it takes keys.
void corePadPressed(int slot, int button);
// The caption as shown: access-letter marks taken out, "&&" as "&".
std::string coreCaptionText(const char* caption);
// The user sized the window's view (not in full screen): recorded, and
// WM_SIZE posted to the window.
void coreUserResized(PlatformWindow window, int32_t width, int32_t height);
// Hands a message box to the observer, if one is set.
void coreObserveMessageBox(const char* text, const char* caption);
void coreResetWindows();
void coreResetSurfaces();

// Host services the shared code may be told to refuse (the headless backend).
enum HostCall : int { HOST_LOAD_MENU, HOST_REGISTER_CLASS, HOST_CREATE_WINDOW, HOST_CREATE_DIALOG };

// ---- Implemented by each backend ------------------------------------------
bool backendAllows(HostCall call);
void backendWindowCreated(WindowRecord& window);
void backendWindowChanged(WindowRecord& window);
void backendWindowDestroyed(WindowRecord& window);
// The program set the view's size.
void backendViewChanged(WindowRecord& window);
// Enters or leaves full screen; false when the host refuses.
bool backendSetFullScreen(WindowRecord& window, bool fullScreen);
// Start of a pumping round: turn waiting host events into messages.
void backendPumpHostEvents();
// The message loop found nothing for filter: wait for host events (drawing
// open dialogs meanwhile). False when nothing more can ever arrive.
bool backendWaitForMessage(PlatformWindow filter);
void backendClientOrigin(const WindowRecord& window, int32_t* x, int32_t* y);
DdResult backendDdFailure(DdCall call);
DdPixelFormat backendDesktopFormat();
// A blit changed the window's client picture (clientWidth x clientHeight
// pixels of clientDepth bits).
void backendShowClient(WindowRecord& window);
// The window's progress bar changed: draw it now.
void backendShowProgress(WindowRecord& window);
// Lock descriptions may be altered by a test backend (no pitch, other pitch).
void backendAdjustLock(DdSurfaceDesc* desc);
