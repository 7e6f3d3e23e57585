/*
 * Stands in for the desktop's window with plain memory, so that the frame loop can run with no
 * screen. The host functions and the test controls meet in one file-wide state: controls set
 * failures and queue events, host calls read them and record what they were asked to do. Events
 * are handed out in rounds, and a round lasts until the queue is found empty. A present copies the
 * picture and the screen's parts, and the getters and new dialog events work from that copy, so
 * they lag behind the desktop's state until the next present.
 */
#include "desktop/headless/headless_host.h"

#include <algorithm>
#include <deque>

namespace {

constexpr HostPixelFormat DEFAULT_FORMAT = {32, false, 0xFF0000, 0x00FF00, 0x0000FF};

// The defaults here are also the state after a reset, which assigns a fresh object; a new field
// needs a default that means "nothing has happened yet".
struct HeadlessHost {
  bool failWindow = false, failPicture = false, failFullScreen = false;
  HostPixelFormat format = DEFAULT_FORMAT;
  bool messageBoxShown = false;
  bool windowOpen = false;
  int windowOpens = 0;
  int32_t viewWidth = 0, viewHeight = 0;
  bool fullScreen = false;
  int32_t textureRows = 0;
  std::deque<HostEvent> events;
  bool roundOpen = false;
  uint32_t rounds = 0;
  std::function<void(uint32_t)> roundHook;
  HeadlessShown shown;
  std::vector<HeadlessProgress> progress;
  HostPriority priority = PRIORITY_NORMAL;
  uint32_t slept = 0;
};
HeadlessHost host;

// Keeps changes only. An empty list counts as no bar, so presents before a load add nothing: 0/0,
// 0/10, 5/10, 5/10, 0/0 leaves 0/10, 5/10, 0/0.
void noteProgress(uint32_t done, uint32_t total) {
  const bool changed = host.progress.empty()
                           ? total != 0
                           : host.progress.back().done != done || host.progress.back().total != total;
  if (changed) host.progress.push_back({done, total});
}

}  // namespace

// ---- The host ---------------------------------------------------------------------
bool hostOpenWindow(const char*, int32_t viewWidth, int32_t viewHeight) {
  // A refused open is not counted and leaves the earlier view size alone.
  if (host.failWindow) return false;
  host.windowOpen = true;
  ++host.windowOpens;
  host.viewWidth = viewWidth;
  host.viewHeight = viewHeight;
  return true;
}

void hostCloseWindow() { host.windowOpen = false; }

void hostSetViewSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  host.viewWidth = width;
  host.viewHeight = height;
}

bool hostViewSize(int32_t* width, int32_t* height) {
  // Without a window the outputs are left untouched, so a caller must set them beforehand.
  if (!host.windowOpen) return false;
  *width = host.viewWidth;
  *height = host.viewHeight;
  return true;
}

bool hostSetFullScreen(bool fullScreen) {
  // The forced failure refuses only a change; asking for the mode already in force still succeeds.
  if (!host.windowOpen || (fullScreen != host.fullScreen && host.failFullScreen)) return false;
  host.fullScreen = fullScreen;
  return true;
}

bool hostFullScreen() { return host.fullScreen; }
HostPixelFormat hostPixelFormat() { return host.format; }

int32_t hostPreparePicture(int32_t rows) {
  if (host.failPicture || !host.windowOpen) return 0;
  host.textureRows = rows;
  return ENGINE_PICTURE_WIDTH * 4;
}

void hostPresent(const EngineFrame& frame, const HostScreen& screen) {
  HeadlessShown& shown = host.shown;
  ++shown.presents;
  shown.rows = screen.blackLines ? 2 * ENGINE_PICTURE_HEIGHT : ENGINE_PICTURE_HEIGHT;
  // Sized before data() is taken, since resizing may move the pixels.
  shown.picture.resize(size_t(ENGINE_PICTURE_WIDTH) * shown.rows);
  shown.pictured =
      engineXrgbPicture(frame, shown.picture.data(), ENGINE_PICTURE_WIDTH * 4, screen.blackLines);
  // The resize keeps old pixels, so without a picture the previous one would otherwise still be
  // there.
  if (!shown.pictured) std::fill(shown.picture.begin(), shown.picture.end(), 0u);
  shown.fit = screen.fit;
  shown.blackLines = screen.blackLines;
  shown.menuActive = screen.menuActive;
  shown.banner = screen.banner ? screen.banner : "";
  shown.progressDone = screen.progressDone;
  shown.progressTotal = screen.progressTotal;
  // Copied because the pointers lead to the desktop's live state, which changes after the present.
  shown.menu = screen.menu ? *screen.menu : Menu{};
  shown.dialog = screen.dialog ? *screen.dialog : DialogState{};
  shown.debugWindows = screen.debugWindows ? *screen.debugWindows : DebugWindows{};
  noteProgress(screen.progressDone, screen.progressTotal);
}

bool hostMessageBoxShown() { return host.messageBoxShown; }

bool hostNextEvent(HostEvent* event) {
  if (!host.roundOpen) {
    // Marked open before the hook runs, so a hook that asks for events itself does not start a
    // second round.
    host.roundOpen = true;
    ++host.rounds;
    // Runs before the queue is looked at, so what the hook posts is taken in this same round.
    if (host.roundHook) host.roundHook(host.rounds);
  }
  if (host.events.empty()) {
    host.roundOpen = false;
    return false;
  }
  *event = host.events.front();
  host.events.pop_front();
  return true;
}

void hostSetThreadPriority(HostPriority priority) { host.priority = priority; }

// Tests run at full speed: sleeping is only counted.
void hostSleep(uint32_t milliseconds) { host.slept += milliseconds; }

// ---- Test controls ------------------------------------------------------------------
void headlessHostReset() { host = HeadlessHost{}; }
void headlessFailWindow(bool fail) { host.failWindow = fail; }
void headlessFailPicture(bool fail) { host.failPicture = fail; }
void headlessFailFullScreen(bool fail) { host.failFullScreen = fail; }
void headlessSetPixelFormat(const HostPixelFormat& format) { host.format = format; }
void headlessSetMessageBoxShown(bool shown) { host.messageBoxShown = shown; }

void headlessPost(const HostEvent& event) { host.events.push_back(event); }

void headlessPostKey(int32_t key, bool down, bool repeat, bool alt) {
  HostEvent event{HOST_KEY, key};
  event.down = down;
  event.repeat = repeat;
  event.alt = alt;
  headlessPost(event);
}

void headlessTapKey(int32_t key) {
  headlessPostKey(key, true);
  headlessPostKey(key, false);
}

void headlessPostMenu(int32_t identifier) { headlessPost(HostEvent{HOST_MENU, identifier}); }

void headlessPostDialog(int32_t control, uint8_t action, int32_t value) {
  HostEvent event{HOST_DIALOG, control};
  event.action = action;
  event.value = value;
  // The serial is read when the event is posted: a dialog opened since the last present must be
  // presented first, or the event carries the earlier serial.
  event.dialog = host.shown.dialog.serial;
  headlessPost(event);
}

void headlessPostClose() { headlessPost(HostEvent{HOST_CLOSE}); }
void headlessPostFocus(bool active) { headlessPost(HostEvent{HOST_FOCUS, active ? 1 : 0}); }

void headlessPostResize(int32_t width, int32_t height) {
  hostSetViewSize(width, height);
  HostEvent event{HOST_RESIZED};
  event.width = width;
  event.height = height;
  headlessPost(event);
}

void headlessPostPadButton(int slot, int button) {
  HostEvent event{HOST_PAD_BUTTON, button};
  event.value = slot;
  headlessPost(event);
}

void headlessSetRoundHook(std::function<void(uint32_t)> hook) { host.roundHook = std::move(hook); }
uint32_t headlessRounds() { return host.rounds; }
void headlessResetRounds() { host.rounds = 0; }

const HeadlessShown& headlessShown() { return host.shown; }

uint32_t headlessPixel(int x, int y) {
  const HeadlessShown& shown = host.shown;
  // Before the first present rows is 0, so every place gives 0, the same value as a blanked pixel.
  if (x < 0 || y < 0 || x >= ENGINE_PICTURE_WIDTH || y >= shown.rows) return 0;
  return shown.picture[size_t(y) * ENGINE_PICTURE_WIDTH + x];
}

HeadlessMenuItem headlessMenuItem(int32_t identifier) {
  const Menu& menu = host.shown.menu;
  for (int i = 0; i < menu.count; ++i) {
    if (menu.entries[i].identifier != identifier || menu.entries[i].kind == MENU_END) continue;
    const uint8_t flags = menu.state[size_t(i)].flags;
    return {true, !(flags & MENU_HIDDEN), (flags & MENU_CHECKED) != 0, (flags & MENU_GRAYED) != 0,
            menu.state[size_t(i)].caption};
  }
  return {};
}

const std::vector<HeadlessProgress>& headlessProgress() { return host.progress; }
bool headlessWindowOpen() { return host.windowOpen; }
int headlessWindowOpens() { return host.windowOpens; }
int32_t headlessTextureRows() { return host.textureRows; }
HostPriority headlessThreadPriority() { return host.priority; }
uint32_t headlessSleptMilliseconds() { return host.slept; }
