// Dialog windows built from a template of controls: list boxes, buttons,
// check boxes, sliders, static texts, group boxes and a small picture. A
// dialog is a window of its own: its procedure receives WM_COMMAND (button or
// check box identifier with notification 0; list box identifier with
// LBN_SELCHANGE or LBN_DBLCLK; slider identifier with SLIDER_MOVED) and
// WM_CLOSE (its close box), and platformGetMessage filtered on it runs its
// message loop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window.h"

enum DialogControlKind : uint8_t {
  CONTROL_LISTBOX,
  CONTROL_BUTTON,
  CONTROL_TEXT,
  CONTROL_GROUPBOX,
  CONTROL_PICTURE,
  CONTROL_CHECKBOX,  // a box with its text, checked or not
  CONTROL_SLIDER,    // a horizontal slider over a range of whole numbers, showing its value
};
constexpr uint32_t SLIDER_MOVED = 3;  // WM_COMMAND notification of a slider the user moved
enum DialogControlFlag : uint8_t {
  CONTROL_SORTED = 1,   // list box keeps its entries in case-insensitive order
  CONTROL_DEFAULT = 2,  // the default button
};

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

// Creates the dialog (hidden; show it with platformShowWindow) with the owner
// and procedure. 0 on failure.
PlatformWindow platformCreateDialog(const DialogTemplate* dialogTemplate, PlatformWindow owner,
                                    WindowProcedure procedure);

// List boxes. Adding to a sorted list inserts in order; the index of the new
// entry is returned (-1 for no such list). Selecting does not notify. An
// entry's text may hold a second column after a tab ("title\tnote"): the
// note is shown beside the title, in a column of its own.
int platformListBoxAdd(PlatformWindow dialog, int32_t control, const char* text);
void platformListBoxClear(PlatformWindow dialog, int32_t control);
int platformListBoxCount(PlatformWindow dialog, int32_t control);
int platformListBoxSetSelection(PlatformWindow dialog, int32_t control, int index);  // -1: none
int platformListBoxSelection(PlatformWindow dialog, int32_t control);                // -1: none
// Copies entry index into buffer (always terminated); false without it.
bool platformListBoxText(PlatformWindow dialog, int32_t control, int index, char* buffer, size_t size);

// While taking keys, the dialog gets every key pressed as WM_KEYDOWN
// (Enter and Escape too, which then neither press a button nor close it)
// and every pad button pressed as WM_PAD_BUTTON: a key set-up asks for one
// this way.
void platformDialogTakeKeys(PlatformWindow dialog, bool take);

// Check boxes (unchecked when made) and sliders (range 0-100, value 0 when
// made). Setting them does not notify; a value is kept within the range.
void platformCheckBoxSet(PlatformWindow dialog, int32_t control, bool checked);
bool platformCheckBoxChecked(PlatformWindow dialog, int32_t control);
void platformSliderSetRange(PlatformWindow dialog, int32_t control, int minimum, int maximum);
void platformSliderSet(PlatformWindow dialog, int32_t control, int value);
int platformSliderValue(PlatformWindow dialog, int32_t control);
