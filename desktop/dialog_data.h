// The dialogs as data: each dialog's template of controls (list boxes,
// buttons, texts, group boxes, a small picture, check boxes and sliders, in
// dialog units), and the state of the dialog that is open: the entries and
// selection of its list boxes and the values of its check boxes and
// sliders. The host draws them and hands what the user does back as events;
// the dialog's own code (desktop/dialogs.h) changes the state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum DialogControlKind : uint8_t {
  CONTROL_LISTBOX,
  CONTROL_BUTTON,
  CONTROL_TEXT,
  CONTROL_GROUPBOX,
  CONTROL_PICTURE,
  CONTROL_CHECKBOX,  // a box with its text, checked or not
  CONTROL_SLIDER,    // a horizontal slider over a range of whole numbers, showing its value
};
enum DialogControlFlag : uint8_t {
  CONTROL_SORTED = 1,   // list box keeps its entries in case-insensitive order
  CONTROL_DEFAULT = 2,  // the default button: Enter presses it
};
// The button Escape presses, where a dialog has one; else Escape is the close box.
constexpr int32_t CONTROL_CANCEL = 2;

// Positions and sizes in dialog units (a quarter of the font's average width
// horizontally, an eighth of its height vertically).
struct DialogControl {
  DialogControlKind kind;
  int32_t identifier;  // -1 for static controls
  const char* text;
  int16_t x, y, width, height;
  uint8_t flags;
  const uint8_t* picture;  // CONTROL_PICTURE: width x height R3:G3:B2 bytes (pixels, not units)
};

struct DialogTemplate {
  int32_t resource;
  const char* caption;
  int16_t width, height;
  const DialogControl* controls;
  int controlCount;
};

// A list box's entries. An entry's text may hold a second column after a tab
// ("title\tnote"): the note is shown beside the title, in a column of its own.
struct DialogList {
  int32_t control;
  bool sorted;
  std::vector<std::string> items;
  int selection = -1;  // -1: none
};
// A check box (checked) or a slider (value within minimum..maximum, 0-100 and 0 when made).
struct DialogValue {
  int32_t control;
  bool checked = false;
  int value = 0, minimum = 0, maximum = 100;
};

struct DialogState {
  const DialogTemplate* resource = nullptr;  // null: no dialog is open
  uint32_t serial = 0;                       // counts the dialogs opened; events name theirs
  std::vector<DialogList> lists;
  std::vector<DialogValue> values;
  // Waiting for a key or pad button (the key set-up): every key goes to the
  // dialog, Enter and Escape too.
  bool takesKeys = false;
};

// Makes the state of a newly opened dialog from its template: empty lists,
// unchecked boxes, sliders at 0 of 0-100.
void openDialogState(DialogState& dialog, const DialogTemplate& resource);
void closeDialogState(DialogState& dialog);

DialogList* dialogList(DialogState& dialog, int32_t control);
const DialogList* dialogList(const DialogState& dialog, int32_t control);
DialogValue* dialogValue(DialogState& dialog, int32_t control);
const DialogValue* dialogValue(const DialogState& dialog, int32_t control);

// Adds an entry (in order for a sorted list); its index, -1 for no such list.
int listAdd(DialogState& dialog, int32_t control, const std::string& text);
void listClear(DialogState& dialog, int32_t control);
// Selects an entry (-1 or one out of range: none); the selection.
int listSelect(DialogState& dialog, int32_t control, int index);
int listSelection(const DialogState& dialog, int32_t control);
// The entry's text, "" without it.
std::string listText(const DialogState& dialog, int32_t control, int index);
void checkBoxSet(DialogState& dialog, int32_t control, bool checked);
bool checkBoxChecked(const DialogState& dialog, int32_t control);
// A value is kept within the range.
void sliderSetRange(DialogState& dialog, int32_t control, int minimum, int maximum);
void sliderSet(DialogState& dialog, int32_t control, int value);
int sliderValue(const DialogState& dialog, int32_t control);

// The template's default button and its cancel button, or null.
const DialogControl* defaultButton(const DialogTemplate& resource);
const DialogControl* cancelButton(const DialogTemplate& resource);
