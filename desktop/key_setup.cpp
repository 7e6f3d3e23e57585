// The key set-up: the bindings of keyboard 1, keyboard 2 and the pads, a
// control at a time given the next key or pad button.
#include <algorithm>
#include <string>

#include "desktop/dialog_kinds.h"
#include "desktop/dialogs.h"
#include "platform/gamepad.h"

namespace {

// A row's place here is its set number: fillKeys lists the captions in this order and actOnKeys
// takes the selected row as the set, so the order must follow the SET_ constants.
const char* const KEY_SET_CAPTIONS[BINDING_SET_COUNT] = {"Tastatur 1", "Tastatur 2", "Spillkontroller"};

// A pad binding holds a button number and a key binding a key code, so the set decides where the
// name comes from. KEY_NONE needs its own word because keyName gives an empty string for it.
std::string bindingText(int set, int value) {
  if (set == SET_PAD) return padButtonName(value);
  return value == KEY_NONE ? "ingen" : keyName(value);
}

void showControls(DesktopState& state) {
  const KeySetupState& setup = state.dialogs.keySetup;
  // Read before the clearing, as the rebuilt list gets its selection back from this at the end.
  const int selected = listSelection(state.dialog, IDC_KEY_CONTROL_LIST);
  listClear(state.dialog, IDC_KEY_CONTROL_LIST);
  const InputSetup& input = state.players.setup;
  for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
    std::string text = std::string(controlCaption(control)) + ": ";
    if (control == setup.waitingControl)
      text += setup.set == SET_PAD ? "<trykk en knapp>" : "<trykk en tast>";
    else
      text += bindingText(setup.set, input.bindings[setup.set][control]);
    listAdd(state.dialog, IDC_KEY_CONTROL_LIST, text);
  }
  listSelect(state.dialog, IDC_KEY_CONTROL_LIST, selected);
}

// waitingControl and the dialog's takesKeys are set together in startWaiting, so they are cleared
// together too.
void stopWaiting(DesktopState& state) {
  state.dialogs.keySetup.waitingControl = -1;
  state.dialog.takesKeys = false;
  showControls(state);
}

// The value goes to the waiting control; a control of the same kind that
// had it takes the waiting control's old one.
void assignWaiting(DesktopState& state, int value) {
  KeySetupState& setup = state.dialogs.keySetup;
  InputSetup& input = state.players.setup;
  int32_t& target = input.bindings[setup.set][setup.waitingControl];
  const int32_t old = target;
  // The two keyboard sets share one keyboard, so a key is searched for in both; a pad button only
  // concerns the pad set. If the waiting control holds X and a control of the other keyboard holds
  // C, pressing C leaves them with C and X.
  const int firstSet = setup.set == SET_PAD ? SET_PAD : SET_KEYBOARD_1;
  const int lastSet = setup.set == SET_PAD ? SET_PAD : SET_KEYBOARD_2;
  for (int set = firstSet; set <= lastSet; ++set)
    for (int32_t& other : input.bindings[set])
      if (other == value && &other != &target) other = old;
  // Stored before stopWaiting, which redraws the rows from the bindings.
  target = value;
  setup.changed = true;
  stopWaiting(state);
}

void startWaiting(DesktopState& state) {
  const int control = listSelection(state.dialog, IDC_KEY_CONTROL_LIST);
  if (control < 0 || control >= PLAYER_CONTROL_COUNT) return;
  state.dialogs.keySetup.waitingControl = control;
  state.dialog.takesKeys = true;
  showControls(state);
}

void fillKeys(DesktopState& state) {
  state.dialogs.keySetup = KeySetupState{};
  for (const char* caption : KEY_SET_CAPTIONS) listAdd(state.dialog, IDC_KEY_SET_LIST, caption);
  listSelect(state.dialog, IDC_KEY_SET_LIST, state.dialogs.keySetup.set);
  showControls(state);
}

// "&Normal": the shown set's defaults. Keyboard 1's defaults may take keys
// keyboard 2 was given, and the other way round; those go.
void takeDefaults(DesktopState& state) {
  const int shown = state.dialogs.keySetup.set;
  InputSetup& input = state.players.setup;
  const InputSetup defaults = defaultInputSetup();
  std::copy(std::begin(defaults.bindings[shown]), std::end(defaults.bindings[shown]),
            std::begin(input.bindings[shown]));
  // Button numbers and key codes are different things, so the pad set's defaults leave the
  // keyboards alone.
  if (shown != SET_PAD) {
    const int other = shown == SET_KEYBOARD_1 ? SET_KEYBOARD_2 : SET_KEYBOARD_1;
    for (int32_t& key : input.bindings[other])
      for (int32_t taken : defaults.bindings[shown])
        if (key == taken) key = KEY_NONE;
  }
  state.dialogs.keySetup.changed = true;
  showControls(state);
}

bool actOnKeys(DesktopState& state, int32_t control, uint8_t action) {
  KeySetupState& setup = state.dialogs.keySetup;
  if (control == IDC_OK && action == DIALOG_BUTTON) return true;
  if (control == IDC_KEY_SET_LIST && action == DIALOG_SELECT) {
    const int set = listSelection(state.dialog, IDC_KEY_SET_LIST);
    if (set >= 0 && set < BINDING_SET_COUNT) setup.set = set;
    state.dialog.takesKeys = false;
    // A wait does not carry over to another set, or the next key would be bound to the same row of
    // the newly shown one.
    setup.waitingControl = -1;
    showControls(state);
  } else if ((control == IDC_KEY_CHOOSE && action == DIALOG_BUTTON) ||
             (control == IDC_KEY_CONTROL_LIST && action == DIALOG_DOUBLE_CLICK)) {
    startWaiting(state);
  } else if (control == IDC_NORMAL && action == DIALOG_BUTTON) {
    takeDefaults(state);
  }
  return false;
}

void closeKeys(DesktopState& state) {
  // The bindings were edited in place in state.players, so only the keeping of them is left to do
  // here.
  if (state.dialogs.keySetup.changed) keepInputChoices(state.players, state.choices);
  state.dialogs.keySetup = KeySetupState{};
}

// Escape ends the wait; a key with a name that the program does not keep
// goes to a key set's control.
void waitingKey(DesktopState& state, int32_t key) {
  // Tested first, so Escape ends the wait and is not bound. A key that fails the second test
  // changes nothing and the wait goes on.
  if (key == KEY_ESCAPE)
    stopWaiting(state);
  else if (state.dialogs.keySetup.set != SET_PAD && isControlKey(key))
    assignWaiting(state, key);
}

void waitingPad(DesktopState& state, int button) {
  // A button without a name is refused, since its row would show nothing after the colon.
  if (state.dialogs.keySetup.set == SET_PAD && button >= 0 && *padButtonName(button))
    assignWaiting(state, button);
}

}  // namespace

const DialogKind KEY_SETUP_DIALOG = {&keysTemplate, fillKeys, actOnKeys, closeKeys, waitingKey, waitingPad};
