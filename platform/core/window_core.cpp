/*
 * Keeps the windows, dialogs, menus and message queue that a backend draws and feeds, all in
 * tables shared by the functions below. Host events come in through the coreUser, corePad and
 * coreDialogKey functions, which update a record and post a message; the program's loop takes that
 * message with platformPeekMessage or platformGetMessage and hands it to platformDispatchMessage,
 * which calls the window's procedure. Program calls change the same records directly, and those
 * with an effect on the host then call a backend hook. A class has to be registered before a
 * window of it can be created, while a dialog brings its own procedure. Handles are small numbers
 * looked up on use, so a stale one finds no record and the call does nothing or returns its
 * failure value.
 */
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/core/platform_core.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

std::map<std::string, WindowProcedure> classes;
// Code here and in the backend holds pointers to these records; a std::map keeps its elements in
// place while others are added or erased, so a pointer stays good until its own window goes.
std::map<PlatformWindow, WindowRecord> windows;
std::vector<PlatformWindow> creationOrder;
// A menu's handle is its index plus one, which leaves 0 to mean no menu. Entries are only
// appended, or all dropped by coreResetWindows, so handles do not shift.
std::vector<MenuRecord> menus;
// One queue for all windows, in posting order; platformGetMessage can take a message from the
// middle when it filters.
std::deque<PlatformMessage> queue;
PlatformWindow nextWindow = 1;
// True from the peek that pumps host events until the peek that finds the queue empty.
bool roundOpen = false;
MessageBoxObserver messageBoxObserver = nullptr;

ListBoxRecord* findListBox(PlatformWindow dialog, int32_t control) {
  WindowRecord* record = coreFindWindow(dialog);
  if (!record) return nullptr;
  auto it = record->listBoxes.find(control);
  return it == record->listBoxes.end() ? nullptr : &it->second;
}

ValueControlRecord* findValueControl(PlatformWindow dialog, int32_t control) {
  WindowRecord* record = coreFindWindow(dialog);
  if (!record) return nullptr;
  auto it = record->valueControls.find(control);
  return it == record->valueControls.end() ? nullptr : &it->second;
}

// Identifier 0 is refused outright, so entries without an identifier can't be changed by accident.
// The result points into state, which runs parallel to the entries: the match at entries[i] gives
// state[i].
MenuEntryState* findMenuEntry(PlatformMenu menu, int32_t identifier) {
  if (identifier == 0 || menu < 1 || menu > menus.size()) return nullptr;
  MenuRecord& record = menus[menu - 1];
  for (int i = 0; i < record.count; ++i)
    if (record.entries[i].identifier == identifier && record.entries[i].kind != MENU_END)
      return &record.state[size_t(i)];
  return nullptr;
}

// Changes one flag bit and leaves the others, so an entry can be checked and grayed at once. An
// unknown menu or identifier is ignored.
void setMenuFlag(PlatformMenu menu, int32_t identifier, uint8_t flag, bool set) {
  if (MenuEntryState* entry = findMenuEntry(menu, identifier))
    entry->flags = set ? entry->flags | flag : entry->flags & ~flag;
}

// Gives the first match in template order, so with two default buttons the earlier one wins.
const DialogControl* findButton(const DialogTemplate& resource, bool (*wanted)(const DialogControl&)) {
  for (int i = 0; i < resource.controlCount; ++i)
    if (resource.controls[i].kind == CONTROL_BUTTON && wanted(resource.controls[i]))
      return &resource.controls[i];
  return nullptr;
}

bool isDefaultButton(const DialogControl& control) { return control.flags & CONTROL_DEFAULT; }
bool isCancelButton(const DialogControl& control) { return control.identifier == 2; }

PlatformWindow addWindow(WindowRecord record) {
  record.id = nextWindow++;
  PlatformWindow id = record.id;
  windows[id] = std::move(record);
  creationOrder.push_back(id);
  // The backend is called only after the record is stored, so the reference it receives is to the
  // lasting record and a lookup of the new handle already succeeds.
  backendWindowCreated(windows[id]);
  return id;
}

}  // namespace

WindowRecord* coreFindWindow(PlatformWindow window) {
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

// The pointer goes into a vector that platformLoadMenu may reallocate, so look it up again rather
// than keep it across a load.
const MenuRecord* coreFindMenu(PlatformMenu menu) {
  return menu >= 1 && menu <= menus.size() ? &menus[menu - 1] : nullptr;
}

std::vector<WindowRecord*> coreWindows() {
  std::vector<WindowRecord*> list;
  for (PlatformWindow id : creationOrder)
    if (WindowRecord* record = coreFindWindow(id)) list.push_back(record);
  return list;
}

// Walks creation order from the back and skips ordinary windows. Visibility is not looked at, so a
// hidden dialog can be the result.
WindowRecord* coreTopDialog() {
  for (auto it = creationOrder.rbegin(); it != creationOrder.rend(); ++it) {
    WindowRecord* record = coreFindWindow(*it);
    if (record && record->dialogTemplate) return record;
  }
  return nullptr;
}

void coreUserSelect(PlatformWindow dialog, int32_t control, int index, uint32_t notification) {
  ListBoxRecord* list = findListBox(dialog, control);
  if (!list || index < 0 || index >= int(list->items.size())) return;
  // Set before the message is posted, so the procedure reads the new selection when WM_COMMAND
  // reaches it. platformListBoxSetSelection changes the same field without posting.
  list->selection = index;
  platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(control), notification), 0);
}

void coreUserCheck(PlatformWindow dialog, int32_t control, bool checked) {
  ValueControlRecord* box = findValueControl(dialog, control);
  if (!box) return;
  box->checked = checked;
  platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(control), 0), 0);
}

void coreUserSlide(PlatformWindow dialog, int32_t control, int value) {
  ValueControlRecord* slider = findValueControl(dialog, control);
  if (!slider) return;
  slider->value = std::clamp(value, slider->minimum, slider->maximum);
  platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(control), SLIDER_MOVED), 0);
}

// The test for taking keys comes first, because Enter and Escape must then arrive as plain keys
// instead of pressing buttons. Otherwise Enter counts as handled even where no default button
// exists, and nothing is posted.
bool coreDialogKey(PlatformWindow dialog, int virtualKey) {
  WindowRecord* record = coreFindWindow(dialog);
  if (!record || !record->dialogTemplate) return false;
  if (record->takesKeys) {
    platformPostMessage(dialog, WM_KEYDOWN, WindowParam(virtualKey), 0);
    return true;
  }
  if (virtualKey == VK_RETURN_KEY) {
    if (const DialogControl* button = findButton(*record->dialogTemplate, isDefaultButton))
      platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(button->identifier), 0), 0);
    return true;
  }
  if (virtualKey != VK_ESCAPE_KEY) return false;
  if (const DialogControl* button = findButton(*record->dialogTemplate, isCancelButton))
    platformPostMessage(dialog, WM_COMMAND, commandParam(uint32_t(button->identifier), 0), 0);
  else
    platformPostMessage(dialog, WM_CLOSE, 0, 0);
  return true;
}

// Only the top dialog is considered: if it is hidden or not taking keys the press is dropped, not
// offered to a dialog below. The button travels in wParam and the slot in lParam.
void corePadPressed(int slot, int button) {
  WindowRecord* dialog = coreTopDialog();
  if (dialog && dialog->takesKeys && dialog->visible)
    platformPostMessage(dialog->id, WM_PAD_BUTTON, WindowParam(button), LongParam(slot));
}

void platformDialogTakeKeys(PlatformWindow dialog, bool take) {
  WindowRecord* record = coreFindWindow(dialog);
  if (record && record->dialogTemplate) record->takesKeys = take;
}

// A single mark is skipped and a double one gives one "&": "&Save && Quit" becomes "Save & Quit".
// A mark at the very end is dropped, since c[1] is then the terminator. Null gives an empty
// string.
std::string coreCaptionText(const char* caption) {
  std::string text;
  for (const char* c = caption ? caption : ""; *c; ++c) {
    if (*c != '&') {
      text += *c;
    } else if (c[1] == '&') {
      text += '&';
      ++c;
    }
  }
  return text;
}

void platformObserveMessageBoxes(MessageBoxObserver observer) { messageBoxObserver = observer; }

void coreObserveMessageBox(const char* text, const char* caption) {
  if (messageBoxObserver) messageBoxObserver(text ? text : "", caption ? caption : "");
}

// Drops the records without sending WM_DESTROY or calling the backend. Handles start again from 1,
// so handles kept from before may come to name new windows.
void coreResetWindows() {
  classes.clear();
  windows.clear();
  creationOrder.clear();
  menus.clear();
  queue.clear();
  nextWindow = 1;
  roundOpen = false;
  messageBoxObserver = nullptr;
}

// The entries array is kept by pointer and must outlive the menu; captions and flags are copied
// into state, so later changes leave the array untouched. The first menu loaded gets handle 1.
PlatformMenu platformLoadMenu(const MenuEntry* entries, int count) {
  if (!backendAllows(HOST_LOAD_MENU) || !entries || count <= 0) return 0;
  MenuRecord record{entries, count, {}, 0};
  for (int i = 0; i < count; ++i)
    record.state.push_back({entries[i].caption ? entries[i].caption : "", entries[i].flags});
  menus.push_back(std::move(record));
  return PlatformMenu(menus.size());
}

void platformCheckMenuItem(PlatformMenu menu, int32_t identifier, bool checked) {
  setMenuFlag(menu, identifier, MENU_CHECKED, checked);
}

void platformEnableMenuItem(PlatformMenu menu, int32_t identifier, bool enabled) {
  setMenuFlag(menu, identifier, MENU_GRAYED, !enabled);
}

void platformShowMenuItem(PlatformMenu menu, int32_t identifier, bool shown) {
  setMenuFlag(menu, identifier, MENU_HIDDEN, !shown);
}

void platformSetMenuItemCaption(PlatformMenu menu, int32_t identifier, const char* caption) {
  MenuEntryState* entry = findMenuEntry(menu, identifier);
  std::string text = caption ? caption : "";
  // Setting the same text again must not raise captionChanges, or label caches would be rebuilt
  // for nothing.
  if (!entry || entry->caption == text) return;
  entry->caption = text;
  // The index needs no check of its own: findMenuEntry found an entry, so the handle is in range.
  ++menus[menu - 1].captionChanges;
}

int platformRegisterClass(const char* className, WindowProcedure procedure) {
  if (!backendAllows(HOST_REGISTER_CLASS) || !className || !procedure) return 0;
  classes[className] = procedure;
  return 1;
}

PlatformWindow platformCreateWindow(const char* className, const char* title, int width, int height,
                                    PlatformMenu menu) {
  if (!backendAllows(HOST_CREATE_WINDOW) || !className) return 0;
  auto cls = classes.find(className);
  if (cls == classes.end()) return 0;
  WindowRecord record;
  // The procedure is copied into the window, so registering the class name again affects only
  // windows created later.
  record.procedure = cls->second;
  record.className = className;
  record.title = title ? title : "";
  record.width = width;
  record.height = height;
  record.menu = menu;
  // The view starts as the outer size less frame and caption: 646 by 524 gives 640 by 480. Sizes
  // smaller than the frame give 0 instead of a negative view.
  record.viewWidth = std::max(0, width - WINDOW_FRAME_WIDTH);
  record.viewHeight = std::max(0, height - WINDOW_FRAME_HEIGHT);
  return addWindow(std::move(record));
}

// The template is kept by pointer and must outlive the dialog, since coreDialogKey searches its
// buttons later. Records are made only for list boxes, check boxes and sliders, keyed by
// identifier; calls naming another control find nothing.
PlatformWindow platformCreateDialog(const DialogTemplate* dialogTemplate, PlatformWindow owner,
                                    WindowProcedure procedure) {
  if (!backendAllows(HOST_CREATE_DIALOG) || !dialogTemplate || !procedure) return 0;
  WindowRecord record;
  record.procedure = procedure;
  record.title = dialogTemplate->caption ? dialogTemplate->caption : "";
  record.width = dialogTemplate->width;
  record.height = dialogTemplate->height;
  record.dialogTemplate = dialogTemplate;
  record.owner = owner;
  for (int i = 0; i < dialogTemplate->controlCount; ++i) {
    const DialogControl& control = dialogTemplate->controls[i];
    if (control.kind == CONTROL_LISTBOX)
      record.listBoxes[control.identifier].sorted = control.flags & CONTROL_SORTED;
    if (control.kind == CONTROL_CHECKBOX || control.kind == CONTROL_SLIDER)
      record.valueControls[control.identifier] = ValueControlRecord{};
  }
  return addWindow(std::move(record));
}

void platformShowWindow(PlatformWindow window, bool show) {
  if (WindowRecord* record = coreFindWindow(window)) {
    record->visible = show;
    backendWindowChanged(*record);
  }
}

void platformSetWindowSize(PlatformWindow window, int width, int height) {
  if (WindowRecord* record = coreFindWindow(window)) {
    record->width = width;
    record->height = height;
    backendWindowChanged(*record);
  }
}

void platformDestroyWindow(PlatformWindow window) {
  WindowRecord* record = coreFindWindow(window);
  if (!record) return;
  // WM_DESTROY is sent, not posted, so the procedure runs while the record still exists and can
  // still read its controls. The backend is told next, and only then is the record erased.
  // Messages still queued for the window find no record when dispatched and return 0.
  platformSendMessage(window, WM_DESTROY, 0, 0);
  backendWindowDestroyed(*record);
  windows.erase(window);
  creationOrder.erase(std::remove(creationOrder.begin(), creationOrder.end(), window), creationOrder.end());
}

bool platformIsWindow(PlatformWindow window) { return coreFindWindow(window) != nullptr; }

void platformSetWindowBanner(PlatformWindow window, const char* text) {
  if (WindowRecord* record = coreFindWindow(window)) record->banner = text ? text : "";
}

void platformSetWindowProgress(PlatformWindow window, uint32_t done, uint32_t total) {
  WindowRecord* record = coreFindWindow(window);
  if (!record) return;
  // A total of 0 means no bar, so done is cleared with it and no old count remains.
  record->progressDone = total ? done : 0;
  record->progressTotal = total;
  backendShowProgress(*record);
}

bool platformClientToScreen(PlatformWindow window, int32_t* x, int32_t* y) {
  WindowRecord* record = coreFindWindow(window);
  if (!record) return false;
  backendClientOrigin(*record, x, y);
  return true;
}

// Worked out from the outer size, so it doesn't follow the view set by platformSetWindowView or by
// the user. Dialogs are refused because their size is in dialog units, not pixels.
bool platformClientSize(PlatformWindow window, int32_t* width, int32_t* height) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate) return false;
  *width = std::max(0, record->width - WINDOW_FRAME_WIDTH);
  *height = std::max(0, record->height - WINDOW_FRAME_HEIGHT);
  return true;
}

void platformSetPictureFit(PlatformWindow window, const PictureFit& fit) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate) return;
  record->fit = fit;  // the backend's next picture follows it
}

// The program's way to size the view: the backend is told and no WM_SIZE is posted, the reverse of
// coreUserResized.
void platformSetWindowView(PlatformWindow window, int32_t width, int32_t height) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate || width <= 0 || height <= 0) return;
  record->viewWidth = width;
  record->viewHeight = height;
  backendViewChanged(*record);
}

bool platformWindowView(PlatformWindow window, int32_t* width, int32_t* height) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate) return false;
  *width = record->viewWidth;
  *height = record->viewHeight;
  return true;
}

bool platformSetFullScreen(PlatformWindow window, bool fullScreen) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate) return false;
  if (record->fullScreen == fullScreen) return true;
  // The state is recorded only once the host has agreed, so a refusal leaves fullScreen as it was.
  // Asking for the state already in force succeeds without a backend call.
  if (!backendSetFullScreen(*record, fullScreen)) return false;
  record->fullScreen = fullScreen;
  return true;
}

bool platformIsFullScreen(PlatformWindow window) {
  WindowRecord* record = coreFindWindow(window);
  return record && record->fullScreen;
}

void coreUserResized(PlatformWindow window, int32_t width, int32_t height) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || record->dialogTemplate || width <= 0 || height <= 0) return;
  // An unchanged size posts nothing, so a host that reports the same size again causes no further
  // WM_SIZE.
  if (record->viewWidth == width && record->viewHeight == height) return;
  record->viewWidth = width;
  record->viewHeight = height;
  // Height goes in the high 16 bits and width in the low 16: 640 by 400 is 0x280 by 0x190, packed
  // as 0x01900280. The masks keep a large width from spilling into the height.
  platformPostMessage(window, WM_SIZE, 0,
                      LongParam((uint32_t(height) & 0xFFFF) << 16 | (uint32_t(width) & 0xFFFF)));
}

void platformPostMessage(PlatformWindow window, uint32_t message, WindowParam wParam, LongParam lParam) {
  queue.push_back({window, message, wParam, lParam});
}

void platformPostQuitMessage(int exitCode) { queue.push_back({0, WM_QUIT, WindowParam(exitCode), 0}); }

// Calls the procedure at once, bypassing the queue, and returns its result; an unknown window
// gives 0.
ProcResult platformSendMessage(PlatformWindow window, uint32_t message, WindowParam wParam,
                               LongParam lParam) {
  WindowRecord* record = coreFindWindow(window);
  if (!record || !record->procedure) return 0;
  return record->procedure(window, message, wParam, lParam);
}

// Host events are pumped once per round, on its first call. Later calls only drain the queue,
// including messages posted meanwhile, until one finds it empty, returns false and closes the
// round; the call after that pumps again.
bool platformPeekMessage(PlatformMessage* out) {
  if (!roundOpen) {
    roundOpen = true;
    backendPumpHostEvents();
  }
  if (queue.empty()) {
    roundOpen = false;
    return false;
  }
  *out = queue.front();
  queue.pop_front();
  return true;
}

// Takes the oldest message that fits the filter and leaves the others queued in order. A quit
// message has window 0 and would never match a filter, so it is let through explicitly; otherwise
// a dialog's loop could not end on quit.
int platformGetMessage(PlatformMessage* out, PlatformWindow filter) {
  for (;;) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      bool quit = it->message == WM_QUIT && it->window == 0;
      if (filter == 0 || it->window == filter || quit) {
        *out = *it;
        queue.erase(it);
        return out->message == WM_QUIT ? 0 : 1;
      }
    }
    if (!backendWaitForMessage(filter)) {
      *out = {0, WM_QUIT, 0, 0};
      return 0;
    }
  }
}

ProcResult platformDispatchMessage(const PlatformMessage* message) {
  if (!message || message->window == 0) return 0;
  return platformSendMessage(message->window, message->message, message->wParam, message->lParam);
}

// Closing destroys the window, so a procedure that wants to stay open must handle WM_CLOSE itself
// and not pass it here.
ProcResult platformDefWindowProc(PlatformWindow window, uint32_t message, WindowParam, LongParam) {
  if (message == WM_CLOSE) platformDestroyWindow(window);
  return 0;
}

int platformListBoxAdd(PlatformWindow dialog, int32_t control, const char* text) {
  ListBoxRecord* list = findListBox(dialog, control);
  if (!list) return -1;
  std::string entry = text ? text : "";
  auto position = list->items.end();
  if (list->sorted)
    position = std::upper_bound(
        list->items.begin(), list->items.end(), entry,
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  // Taken before the insertion, which may invalidate the position.
  int index = int(position - list->items.begin());
  list->items.insert(position, entry);
  // Keeps the same entry selected when one goes in at or before it. With "Alpha" and "Delta" and
  // selection 1, adding "beta" to a sorted list gives index 1, and the selection moves to 2, still
  // "Delta". No selection (-1) stays -1.
  if (list->selection >= index) ++list->selection;
  return index;
}

void platformListBoxClear(PlatformWindow dialog, int32_t control) {
  if (ListBoxRecord* list = findListBox(dialog, control)) {
    list->items.clear();
    list->selection = -1;
  }
}

int platformListBoxCount(PlatformWindow dialog, int32_t control) {
  ListBoxRecord* list = findListBox(dialog, control);
  return list ? int(list->items.size()) : 0;
}

int platformListBoxSetSelection(PlatformWindow dialog, int32_t control, int index) {
  ListBoxRecord* list = findListBox(dialog, control);
  if (!list) return -1;
  // An index outside the list clears the selection instead of keeping the old one.
  list->selection = index >= 0 && index < int(list->items.size()) ? index : -1;
  return list->selection;
}

int platformListBoxSelection(PlatformWindow dialog, int32_t control) {
  ListBoxRecord* list = findListBox(dialog, control);
  return list ? list->selection : -1;
}

bool platformListBoxText(PlatformWindow dialog, int32_t control, int index, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  // Emptied first, so a failed lookup leaves a valid empty string.
  buffer[0] = 0;
  ListBoxRecord* list = findListBox(dialog, control);
  if (!list || index < 0 || index >= int(list->items.size())) return false;
  std::strncpy(buffer, list->items[index].c_str(), size - 1);
  // strncpy writes no terminator when the text fills its limit; a size of 4 turns "Hello" into
  // "Hel".
  buffer[size - 1] = 0;
  return true;
}

void platformCheckBoxSet(PlatformWindow dialog, int32_t control, bool checked) {
  if (ValueControlRecord* box = findValueControl(dialog, control)) box->checked = checked;
}

bool platformCheckBoxChecked(PlatformWindow dialog, int32_t control) {
  ValueControlRecord* box = findValueControl(dialog, control);
  return box && box->checked;
}

void platformSliderSetRange(PlatformWindow dialog, int32_t control, int minimum, int maximum) {
  ValueControlRecord* slider = findValueControl(dialog, control);
  // A reversed range is ignored, which keeps minimum <= maximum, as std::clamp requires here and
  // in the other slider calls.
  if (!slider || maximum < minimum) return;
  slider->minimum = minimum;
  slider->maximum = maximum;
  // The old value is pulled into the new range: a new slider at 0 given the range 10 to 50 then
  // stands at 10. No message is posted.
  slider->value = std::clamp(slider->value, minimum, maximum);
}

void platformSliderSet(PlatformWindow dialog, int32_t control, int value) {
  if (ValueControlRecord* slider = findValueControl(dialog, control))
    slider->value = std::clamp(value, slider->minimum, slider->maximum);
}

int platformSliderValue(PlatformWindow dialog, int32_t control) {
  ValueControlRecord* slider = findValueControl(dialog, control);
  return slider ? slider->value : 0;
}
