// The desktop's host for tests (desktop/host.h): no window on any screen.
// Each present keeps what it showed (the picture as the texture would have
// it, the menu, the dialog, the banner and the progress bar); the events come
// from what the test posts, taken a round at a time; the window, the
// texture and full screen can be made to fail. Message boxes, titles, pads
// and audio are platform/headless's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/host.h"

// Forgets everything: no window, no events, no failures, nothing shown.
void headlessHostReset();

void headlessFailWindow(bool fail);
void headlessFailPicture(bool fail);
void headlessFailFullScreen(bool fail);
// The desktop's pixel format (default: 32 bits, 0xFF0000, 0x00FF00, 0x0000FF).
void headlessSetPixelFormat(const HostPixelFormat& format);
// While set, the host says a message box is up.
void headlessSetMessageBoxShown(bool shown);

// ---- Events --------------------------------------------------------------------
void headlessPost(const HostEvent& event);
void headlessPostKey(int32_t key, bool down = true, bool repeat = false, bool alt = false);
// A press and its release in the same round.
void headlessTapKey(int32_t key);
void headlessPostMenu(int32_t identifier);
// What the user does in the dialog the last present showed.
void headlessPostDialog(int32_t control, uint8_t action, int32_t value = 0);
void headlessPostClose();
void headlessPostFocus(bool active);
// The user sizes the view (the host's view size changes at once).
void headlessPostResize(int32_t width, int32_t height);
void headlessPostPadButton(int slot, int button);
// Called before each round of events (the first event asked for after the
// host said there was none) with the round's number, from 1.
void headlessSetRoundHook(std::function<void(uint32_t round)> hook);
uint32_t headlessRounds();
void headlessResetRounds();  // the next round is round 1 again

// ---- What was shown ---------------------------------------------------------------
struct HeadlessShown {
  int presents = 0;
  std::vector<uint32_t> picture;  // ENGINE_PICTURE_WIDTH x rows XRGB8888, as the texture had it
  int32_t rows = 0;
  bool pictured = false;  // the last present had a picture
  PictureFit fit;
  bool blackLines = false;
  bool menuActive = true;
  std::string banner;
  uint32_t progressDone = 0, progressTotal = 0;
  Menu menu;                  // as the last present showed it
  DialogState dialog;         // the dialog shown last (no resource: none)
  DebugWindows debugWindows;  // the debugger's windows as the last present had them
};
const HeadlessShown& headlessShown();
// The pixel the last present showed at a place of the picture.
uint32_t headlessPixel(int x, int y);
// An entry of the menu as the user would have seen it at the last present.
struct HeadlessMenuItem {
  bool found = false, shown = false, checked = false, grayed = false;
  std::string caption;
};
HeadlessMenuItem headlessMenuItem(int32_t identifier);
// Every state the progress bar was shown in, in order (total 0: removed).
struct HeadlessProgress {
  uint32_t done, total;
};
const std::vector<HeadlessProgress>& headlessProgress();

bool headlessWindowOpen();
int headlessWindowOpens();
int32_t headlessTextureRows();  // what the last hostPreparePicture made
HostPriority headlessThreadPriority();
uint32_t headlessSleptMilliseconds();
