#include "platform/headless/headless_platform.h"

#include "platform/core/platform_core.h"
#include "platform/gamepad.h"
#include "platform/platform.h"

namespace {

std::vector<HeadlessMessageBox> messageBoxes;
std::vector<std::string> titles;
std::string currentTitle;
FILE* echoStream = nullptr;

bool keyDown[256];
bool keyPressedSinceQuery[256];
int keyPresses[256];

struct HeadlessPad {
  bool connected = false;
  std::string name;
  bool down[PAD_BUTTON_COUNT] = {};
  int presses[PAD_BUTTON_COUNT] = {};
};
HeadlessPad pads[PAD_SLOT_COUNT];

bool validPadButton(int slot, int button) {
  return slot >= 0 && slot < PAD_SLOT_COUNT && button >= 0 && button < PAD_BUTTON_COUNT;
}

}  // namespace

void platformMessageBox(const char* text, const char* caption) {
  coreObserveMessageBox(text, caption);
  messageBoxes.push_back({text ? text : "", caption ? caption : ""});
  if (echoStream) {
    std::fprintf(echoStream, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(echoStream);
  }
}

void platformSetWindowTitle(const char* title) {
  currentTitle = title ? title : "";
  titles.push_back(currentTitle);
}

uint16_t platformAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  uint16_t state = (keyDown[virtualKey] ? 0x8000 : 0) | (keyPressedSinceQuery[virtualKey] ? 1 : 0);
  keyPressedSinceQuery[virtualKey] = false;
  return state;
}

int platformKeyPresses(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  int presses = keyPresses[virtualKey];
  keyPresses[virtualKey] = 0;
  return presses;
}

bool platformPadConnected(int slot) { return slot >= 0 && slot < PAD_SLOT_COUNT && pads[slot].connected; }
const char* platformPadName(int slot) { return platformPadConnected(slot) ? pads[slot].name.c_str() : ""; }
bool platformPadButtonDown(int slot, int button) {
  return validPadButton(slot, button) && pads[slot].connected && pads[slot].down[button];
}
int platformPadButtonPresses(int slot, int button) {
  if (!validPadButton(slot, button)) return 0;
  int presses = pads[slot].presses[button];
  pads[slot].presses[button] = 0;
  return presses;
}

const std::vector<HeadlessMessageBox>& headlessMessageBoxes() { return messageBoxes; }
const std::vector<std::string>& headlessTitles() { return titles; }
const std::string& headlessCurrentTitle() { return currentTitle; }

void headlessClearRecords() {
  messageBoxes.clear();
  titles.clear();
}

void headlessEchoMessageBoxes(FILE* stream) { echoStream = stream; }

void headlessSetKey(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  if (down && !keyDown[virtualKey]) {
    keyPressedSinceQuery[virtualKey] = true;
    ++keyPresses[virtualKey];
  }
  keyDown[virtualKey] = down;
}

void headlessTapKey(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return;
  keyPressedSinceQuery[virtualKey] = true;
  ++keyPresses[virtualKey];
}

void headlessReleaseAllKeys() {
  for (int k = 0; k < 256; ++k) {
    keyDown[k] = false;
    keyPressedSinceQuery[k] = false;
    keyPresses[k] = 0;
  }
}

int headlessConnectPad(const char* name) {
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) {
    if (pads[slot].connected) continue;
    pads[slot] = HeadlessPad{};
    pads[slot].connected = true;
    pads[slot].name = name ? name : "";
    return slot;
  }
  return -1;
}

void headlessDisconnectPad(int slot) {
  if (slot >= 0 && slot < PAD_SLOT_COUNT) pads[slot] = HeadlessPad{};
}

void headlessSetPadButton(int slot, int button, bool down) {
  if (!validPadButton(slot, button) || !pads[slot].connected) return;
  if (down && !pads[slot].down[button]) {
    ++pads[slot].presses[button];
    corePadPressed(slot, button);
  }
  pads[slot].down[button] = down;
}

void headlessDisconnectAllPads() {
  for (HeadlessPad& pad : pads) pad = HeadlessPad{};
}

// ---- Windows, dialogs and the display -------------------------------------
#include <deque>

namespace {

constexpr DdPixelFormat DEFAULT_DESKTOP = {DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF};

struct HostState {
  bool failLoadMenu = false, failRegisterClass = false, failCreateWindow = false, failFullScreen = false;
  DdResult ddFailures[DD_CALL_COUNT] = {};
  DdPixelFormat desktop = DEFAULT_DESKTOP;
  bool lockReportsPitch = true;
  int32_t lockPitchOverride = 0;
  int blits = 0;
  int systemPaletteCalls = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  uint32_t slept = 0;
  int sleepCalls = 0;
  uint32_t rounds = 0;
  std::function<void(uint32_t)> pumpHook;
  std::deque<std::function<void(PlatformWindow)>> dialogScript;
  int starved = 0;
  std::vector<int32_t> dialogsCreated;
  std::vector<HeadlessProgress> progress;
};

HostState host;
const std::vector<uint8_t> noPicture;

int32_t listIndexOf(PlatformWindow dialog, int32_t control, const std::string& text) {
  std::vector<std::string> items = headlessListBoxItems(dialog, control);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return int32_t(i);
  // A user reads an entry of two columns by its first.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].substr(0, items[i].find('\t')) == text) return int32_t(i);
  return -1;
}

}  // namespace

bool backendAllows(HostCall call) {
  switch (call) {
    case HOST_LOAD_MENU:
      return !host.failLoadMenu;
    case HOST_REGISTER_CLASS:
      return !host.failRegisterClass;
    case HOST_CREATE_WINDOW:
      return !host.failCreateWindow;
    case HOST_CREATE_DIALOG:
      return true;
  }
  return true;
}

void backendWindowCreated(WindowRecord& window) {
  if (window.dialogTemplate) host.dialogsCreated.push_back(window.dialogTemplate->resource);
}
void backendWindowChanged(WindowRecord&) {}
void backendWindowDestroyed(WindowRecord&) {}
void backendViewChanged(WindowRecord&) {}
bool backendSetFullScreen(WindowRecord&, bool) { return !host.failFullScreen; }

void backendPumpHostEvents() {
  ++host.rounds;
  if (host.pumpHook) host.pumpHook(host.rounds);
}

bool backendWaitForMessage(PlatformWindow filter) {
  if (host.dialogScript.empty()) {
    ++host.starved;
    return false;
  }
  auto action = std::move(host.dialogScript.front());
  host.dialogScript.pop_front();
  WindowRecord* dialog = coreTopDialog();
  action(dialog ? dialog->id : filter);
  return true;
}

// The window stands at (100, 100); its client area starts inside the frame,
// below the caption and the menu.
void backendClientOrigin(const WindowRecord& window, int32_t* x, int32_t* y) {
  *x = window.dialogTemplate ? 0 : 100 + WINDOW_FRAME_WIDTH / 2;
  *y = window.dialogTemplate ? 0 : 100 + WINDOW_FRAME_HEIGHT - WINDOW_FRAME_WIDTH / 2;
}

DdResult backendDdFailure(DdCall call) {
  return call >= 0 && call < DD_CALL_COUNT ? host.ddFailures[call] : 0;
}
DdPixelFormat backendDesktopFormat() { return host.desktop; }
void backendShowClient(WindowRecord&) { ++host.blits; }
void backendShowProgress(WindowRecord& window) {
  host.progress.push_back({window.progressDone, window.progressTotal});
}

void backendAdjustLock(DdSurfaceDesc* desc) {
  if (host.lockPitchOverride) desc->pitch = host.lockPitchOverride;
  if (!host.lockReportsPitch) {
    desc->flags &= ~DDSD_PITCH;
    desc->pitch = 0;
  }
}

void platformSetSystemPaletteNoStatic() { ++host.systemPaletteCalls; }
void platformSetThreadPriority(int priority) { host.priority = priority; }

// Tests run at full speed: sleeping is only counted.
void platformSleep(uint32_t milliseconds) {
  host.slept += milliseconds;
  ++host.sleepCalls;
}

void headlessResetHost() {
  coreResetWindows();
  coreResetSurfaces();
  host = HostState{};
  headlessAudioReset();
  headlessDisconnectAllPads();
}

void headlessFailLoadMenu(bool fail) { host.failLoadMenu = fail; }
void headlessFailRegisterClass(bool fail) { host.failRegisterClass = fail; }
void headlessFailCreateWindow(bool fail) { host.failCreateWindow = fail; }
void headlessFailFullScreen(bool fail) { host.failFullScreen = fail; }
void headlessFailDdCall(DdCall call, DdResult code) {
  if (call >= 0 && call < DD_CALL_COUNT) host.ddFailures[call] = code;
}
void headlessSetDesktopFormat(const DdPixelFormat& format) { host.desktop = format; }
void headlessLockReportsPitch(bool reports) { host.lockReportsPitch = reports; }
void headlessLockPitchOverride(int32_t pitch) { host.lockPitchOverride = pitch; }

PlatformWindow headlessMainWindow() {
  for (WindowRecord* window : coreWindows())
    if (!window->dialogTemplate) return window->id;
  return 0;
}

const std::vector<uint8_t>& headlessClientPicture(PlatformWindow window, int* width, int* height) {
  WindowRecord* record = coreFindWindow(window);
  *width = record ? record->clientWidth : 0;
  *height = record ? record->clientHeight : 0;
  return record ? record->clientPicture : noPicture;
}

int headlessClientDepth(PlatformWindow window) {
  WindowRecord* record = coreFindWindow(window);
  return record ? record->clientDepth : 0;
}

int headlessBlitCount() { return host.blits; }
int headlessSystemPaletteCalls() { return host.systemPaletteCalls; }
int headlessThreadPriority() { return host.priority; }
uint32_t headlessSleptMilliseconds() { return host.slept; }
int headlessSleepCalls() { return host.sleepCalls; }
void headlessSetPumpHook(std::function<void(uint32_t)> hook) { host.pumpHook = std::move(hook); }
uint32_t headlessPumpRounds() { return host.rounds; }

void headlessPostKeyDown(int virtualKey, bool autoRepeat) {
  platformPostMessage(headlessMainWindow(), WM_KEYDOWN, WindowParam(virtualKey),
                      autoRepeat ? KEY_REPEAT_BIT : 0);
}

void headlessQueueDialogSelect(int32_t control, int index) {
  host.dialogScript.push_back(
      [=](PlatformWindow dialog) { coreUserSelect(dialog, control, index, LBN_SELCHANGE); });
}

void headlessQueueDialogSelectText(int32_t control, const std::string& text) {
  host.dialogScript.push_back([=](PlatformWindow dialog) {
    coreUserSelect(dialog, control, listIndexOf(dialog, control, text), LBN_SELCHANGE);
  });
}

void headlessQueueDialogDoubleClick(int32_t control, int index) {
  host.dialogScript.push_back(
      [=](PlatformWindow dialog) { coreUserSelect(dialog, control, index, LBN_DBLCLK); });
}

void headlessQueueDialogClick(int32_t control) {
  host.dialogScript.push_back([=](PlatformWindow dialog) {
    platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(control), 0), 0);
  });
}

void headlessQueueDialogKey(int virtualKey) {
  host.dialogScript.push_back([=](PlatformWindow dialog) { coreDialogKey(dialog, virtualKey); });
}

void headlessQueueDialogCheck(int32_t control, bool checked) {
  host.dialogScript.push_back([=](PlatformWindow dialog) { coreUserCheck(dialog, control, checked); });
}

void headlessQueueDialogSlide(int32_t control, int value) {
  host.dialogScript.push_back([=](PlatformWindow dialog) { coreUserSlide(dialog, control, value); });
}

void headlessQueueDialogCloseBox() {
  host.dialogScript.push_back([](PlatformWindow dialog) { platformPostMessage(dialog, WM_CLOSE, 0, 0); });
}

void headlessQueueDialogCall(std::function<void(PlatformWindow)> call) {
  host.dialogScript.push_back(std::move(call));
}

int headlessDialogStarved() { return host.starved; }
const std::vector<int32_t>& headlessDialogsCreated() { return host.dialogsCreated; }

std::vector<std::string> headlessListBoxItems(PlatformWindow dialog, int32_t control) {
  WindowRecord* record = coreFindWindow(dialog);
  if (!record) return {};
  auto it = record->listBoxes.find(control);
  return it == record->listBoxes.end() ? std::vector<std::string>{} : it->second.items;
}

HeadlessMenuItem headlessMenuItem(int32_t identifier) {
  WindowRecord* window = coreFindWindow(headlessMainWindow());
  const MenuRecord* menu = window ? coreFindMenu(window->menu) : nullptr;
  for (int i = 0; menu && i < menu->count; ++i) {
    if (menu->entries[i].identifier != identifier || menu->entries[i].kind == MENU_END) continue;
    uint8_t flags = menu->state[size_t(i)].flags;
    return {true, !(flags & MENU_HIDDEN), (flags & MENU_CHECKED) != 0, (flags & MENU_GRAYED) != 0,
            menu->state[size_t(i)].caption};
  }
  return {};
}

const std::vector<HeadlessProgress>& headlessProgress() { return host.progress; }

std::string headlessBanner() {
  WindowRecord* window = coreFindWindow(headlessMainWindow());
  return window ? window->banner : "";
}

void headlessUserResize(int32_t width, int32_t height) {
  coreUserResized(headlessMainWindow(), width, height);
}

PictureFit headlessPictureFit() {
  WindowRecord* window = coreFindWindow(headlessMainWindow());
  return window ? window->fit : PictureFit{};
}
