/*
 * Keeps the contents of the open dialog's controls as plain data, apart from any drawing. Opening
 * builds one list or value record for each list box, check box and slider of the template; the
 * other functions then find a record by its control identifier. An identifier without a record is
 * harmless: setters do nothing and getters give -1, "", false or 0.
 */
#include "desktop/dialog_data.h"

#include <algorithm>

#include "base/text_case.h"

namespace {

// The pointer leads into the vector itself, so it holds only until the dialog is opened or closed
// again.
template <typename Item>
Item* findControl(std::vector<Item>& items, int32_t control) {
  for (Item& item : items)
    if (item.control == control) return &item;
  return nullptr;
}

const DialogControl* findButton(const DialogTemplate& resource, bool (*wanted)(const DialogControl&)) {
  for (int i = 0; i < resource.controlCount; ++i)
    if (resource.controls[i].kind == CONTROL_BUTTON && wanted(resource.controls[i]))
      return &resource.controls[i];
  return nullptr;
}

}  // namespace

void openDialogState(DialogState& dialog, const DialogTemplate& resource) {
  // The serial outlives the reset, so each opening gets a new number: after 4, opening gives 5,
  // closing keeps 5 and the next opening gives 6.
  const uint32_t serial = dialog.serial + 1;
  dialog = DialogState{};
  // Only the address is kept, so the template must outlive the open dialog.
  dialog.resource = &resource;
  dialog.serial = serial;
  for (int i = 0; i < resource.controlCount; ++i) {
    const DialogControl& control = resource.controls[i];
    if (control.kind == CONTROL_LISTBOX)
      dialog.lists.push_back({control.identifier, (control.flags & CONTROL_SORTED) != 0, {}, -1});
    if (control.kind == CONTROL_CHECKBOX || control.kind == CONTROL_SLIDER)
      dialog.values.push_back({control.identifier});
  }
}

void closeDialogState(DialogState& dialog) {
  const uint32_t serial = dialog.serial;
  dialog = DialogState{};
  dialog.serial = serial;
}

DialogList* dialogList(DialogState& dialog, int32_t control) { return findControl(dialog.lists, control); }
// The cast only shares the lookup, which changes nothing; the result is const again.
const DialogList* dialogList(const DialogState& dialog, int32_t control) {
  return dialogList(const_cast<DialogState&>(dialog), control);
}
DialogValue* dialogValue(DialogState& dialog, int32_t control) { return findControl(dialog.values, control); }
const DialogValue* dialogValue(const DialogState& dialog, int32_t control) {
  return dialogValue(const_cast<DialogState&>(dialog), control);
}

int listAdd(DialogState& dialog, int32_t control, const std::string& text) {
  DialogList* list = dialogList(dialog, control);
  if (!list) return -1;
  auto position = list->items.end();
  // upper_bound puts a text after its equals: "ALFA" added to "Alfa", "beta" goes to index 1. This
  // relies on the items already being in the same caseless order.
  if (list->sorted)
    position = std::upper_bound(
        list->items.begin(), list->items.end(), text,
        [](const std::string& a, const std::string& b) { return compareIgnoringCase(a, b) < 0; });
  const int index = int(position - list->items.begin());
  list->items.insert(position, text);
  // Keeps the same item selected: with 2 selected, an insertion at 1 makes it 3, one at 3 leaves
  // it. No selection (-1) stays so, as index is at least 0.
  if (list->selection >= index) ++list->selection;
  return index;
}

void listClear(DialogState& dialog, int32_t control) {
  if (DialogList* list = dialogList(dialog, control)) {
    list->items.clear();
    list->selection = -1;
  }
}

int listSelect(DialogState& dialog, int32_t control, int index) {
  DialogList* list = dialogList(dialog, control);
  if (!list) return -1;
  // An index outside the list clears the selection.
  list->selection = index >= 0 && index < int(list->items.size()) ? index : -1;
  return list->selection;
}

int listSelection(const DialogState& dialog, int32_t control) {
  const DialogList* list = dialogList(dialog, control);
  return list ? list->selection : -1;
}

std::string listText(const DialogState& dialog, int32_t control, int index) {
  const DialogList* list = dialogList(dialog, control);
  return list && index >= 0 && index < int(list->items.size()) ? list->items[size_t(index)] : "";
}

void checkBoxSet(DialogState& dialog, int32_t control, bool checked) {
  if (DialogValue* box = dialogValue(dialog, control)) box->checked = checked;
}

bool checkBoxChecked(const DialogState& dialog, int32_t control) {
  const DialogValue* box = dialogValue(dialog, control);
  return box && box->checked;
}

void sliderSetRange(DialogState& dialog, int32_t control, int minimum, int maximum) {
  DialogValue* slider = dialogValue(dialog, control);
  // A reversed range is refused, as std::clamp needs minimum <= maximum.
  if (!slider || maximum < minimum) return;
  slider->minimum = minimum;
  slider->maximum = maximum;
  // The old value is pulled into the new range: 50 becomes 20 in 0 to 20.
  slider->value = std::clamp(slider->value, minimum, maximum);
}

// Clamps to the range in force now, so the range has to be set before the value.
void sliderSet(DialogState& dialog, int32_t control, int value) {
  if (DialogValue* slider = dialogValue(dialog, control))
    slider->value = std::clamp(value, slider->minimum, slider->maximum);
}

int sliderValue(const DialogState& dialog, int32_t control) {
  const DialogValue* slider = dialogValue(dialog, control);
  return slider ? slider->value : 0;
}

const DialogControl* defaultButton(const DialogTemplate& resource) {
  return findButton(resource, [](const DialogControl& c) { return (c.flags & CONTROL_DEFAULT) != 0; });
}

const DialogControl* cancelButton(const DialogTemplate& resource) {
  return findButton(resource, [](const DialogControl& c) { return c.identifier == CONTROL_CANCEL; });
}
