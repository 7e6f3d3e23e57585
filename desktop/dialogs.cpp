/*
 * Runs the menu's dialogs on the single DialogState held in the desktop's state, with tables of
 * controls for their looks and a DialogKind of callbacks for their behaviour. Opening builds the
 * state from the template and then fills it. A host event is checked against the open dialog,
 * written into the state and passed to the kind's act, whose true result closes the dialog; Enter
 * and Escape join the same path as button presses. The switch and sound dialogs hand their values
 * on in the close callback, so it has to run before the state is cleared.
 */
#include "desktop/dialogs.h"

#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "desktop/about_picture.h"
#include "desktop/dialog_kinds.h"

namespace {

// ---- Resources ------------------------------------------------------------
const DialogControl gameListControls[] = {
    {CONTROL_LISTBOX, IDC_GAME_LIST, nullptr, 7, 5, 236, 90, CONTROL_SORTED, nullptr},
    {CONTROL_BUTTON, IDC_OK, "&Last", 71, 101, 50, 14, CONTROL_DEFAULT, nullptr},
    {CONTROL_BUTTON, IDC_CANCEL, "Avbryt", 131, 101, 50, 14, 0, nullptr},
};

// Neither list is sorted, because row numbers carry meaning: row n of the first list is
// SWITCHES[n], and the row chosen in the second is the number remembered for that switch. Sorting
// either would break the match.
const DialogControl switchControls[] = {
    {CONTROL_LISTBOX, IDC_SWITCH_LIST, nullptr, 5, 5, 95, 50, 0, nullptr},
    {CONTROL_LISTBOX, IDC_CHOICE_LIST, nullptr, 105, 5, 100, 50, 0, nullptr},
    {CONTROL_BUTTON, IDC_OK, "&Lukk", 210, 5, 35, 14, CONTROL_DEFAULT, nullptr},
    {CONTROL_BUTTON, IDC_NORMAL, "&Normal", 210, 25, 35, 13, 0, nullptr},
    {CONTROL_TEXT, -1, "Emulatoren må bli tilbakestilt før endringer blir effektive.", 20, 60, 222, 9, 0,
     nullptr},
};

const DialogControl aboutControls[] = {
    {CONTROL_GROUPBOX, -1, "", 7, 4, 218, 96, 0, nullptr},
    {CONTROL_PICTURE, -1, nullptr, 16, 14, 32, 32, 0, aboutPicture},
    {CONTROL_TEXT, -1, "Bravik32", 60, 14, 150, 9, 0, nullptr},
    {CONTROL_TEXT, -1, "En Capcom system 1 og 2 emulator", 60, 26, 160, 9, 0, nullptr},
    {CONTROL_TEXT, -1, "Les dokumentasjonen (README.md) som følger med programmet.", 16, 52, 205, 18, 0,
     nullptr},
    {CONTROL_TEXT, -1, "Laget av Bravik32-utviklerne. 68000- og Z80-kjernene og lydbrikkene er våre egne.",
     16, 74, 205, 18, 0, nullptr},
    {CONTROL_BUTTON, IDC_OK, "OK", 75, 105, 50, 14, CONTROL_DEFAULT, nullptr},
};

// The rate list stays unsorted because its rows are looked up by index in listedRates, which
// fillSound has already put in numeric order. The slider's range is not part of the table;
// fillSound sets it.
const DialogControl soundControls[] = {
    {CONTROL_CHECKBOX, IDC_SOUND_ON, "&Lyd på", 5, 5, 95, 10, 0, nullptr},
    {CONTROL_TEXT, -1, "Samplingsfrekvens:", 5, 20, 95, 9, 0, nullptr},
    {CONTROL_LISTBOX, IDC_RATE_LIST, nullptr, 5, 30, 95, 42, 0, nullptr},
    {CONTROL_TEXT, -1, "Volum:", 105, 20, 100, 9, 0, nullptr},
    {CONTROL_SLIDER, IDC_VOLUME, nullptr, 105, 30, 100, 12, 0, nullptr},
    {CONTROL_BUTTON, IDC_OK, "&Lukk", 210, 5, 35, 14, CONTROL_DEFAULT, nullptr},
    {CONTROL_BUTTON, IDC_NORMAL, "&Normal", 210, 25, 35, 13, 0, nullptr},
    {CONTROL_TEXT, -1, "Endringene gjelder når dialogen lukkes.", 5, 77, 237, 9, 0, nullptr},
};

const DialogControl keysControls[] = {
    {CONTROL_TEXT, -1, "Oppsett:", 5, 5, 78, 9, 0, nullptr},
    {CONTROL_LISTBOX, IDC_KEY_SET_LIST, nullptr, 5, 15, 78, 34, 0, nullptr},
    {CONTROL_LISTBOX, IDC_KEY_CONTROL_LIST, nullptr, 88, 5, 117, 134, 0, nullptr},
    {CONTROL_BUTTON, IDC_OK, "&Lukk", 210, 5, 35, 14, CONTROL_DEFAULT, nullptr},
    {CONTROL_BUTTON, IDC_KEY_CHOOSE, "&Velg", 210, 25, 35, 13, 0, nullptr},
    {CONTROL_BUTTON, IDC_NORMAL, "&Normal", 210, 45, 35, 13, 0, nullptr},
    {CONTROL_TEXT, -1, "Velg en kontroll og trykk Velg, så tasten eller knappen. Escape avbryter.", 5, 144,
     240, 18, 0, nullptr},
};

// Tests the action as well as the control, so a list or slider event never counts as pressing OK.
bool closedByOk(int32_t control, uint8_t action) { return control == IDC_OK && action == DIALOG_BUTTON; }

// ---- Switch dialog --------------------------------------------------------
struct SwitchInfo {
  const char* name;
  std::vector<const char*> choices;
};

const char* const COIN_CHOICES[] = {"1 coin/1 credit", "1 coin/2 credit", "1 coin/3 credit",
                                    "1 coin/4 credit", "1 coin/6 credit", "2 coin/1 credit",
                                    "3 coin/1 credit", "4 coin/1 credit"};
// The order is a contract: the index is the row in the switch list, the index into the remembered
// choices, and what closeSwitches relies on when it picks entries 4 to 7. A switch inserted in the
// middle would shift all three.
const SwitchInfo SWITCHES[SWITCH_COUNT] = {
    {"Side A", {std::begin(COIN_CHOICES), std::end(COIN_CHOICES)}},
    {"Side B", {std::begin(COIN_CHOICES), std::end(COIN_CHOICES)}},
    {"Difficulty", {"Very easy", "Easy", "Normal", "Difficult", "Very difficult"}},
    {"Demo sound", {"Off", "On"}},
    {"Continue", {"Off", "On"}},
    {"Free play", {"Off", "On"}},
    {"Test mode", {"Off", "On"}},
    {"Number of players", {"1", "2", "3", "4"}},
};

// Turns "no selection" (-1) into the first choice, so that what is remembered can be used as a
// row.
int32_t selectionOrZero(const DialogState& dialog, int32_t control) {
  const int selection = listSelection(dialog, control);
  return selection < 0 ? 0 : selection;
}

// The choice shown is remembered for the switch it belongs to; the switch
// selected then shows its choices and the one remembered for it.
void selectSwitch(DesktopState& state) {
  DialogState& dialog = state.dialog;
  SwitchDialogMemory& memory = state.dialogs.switches;
  const DialogList* choices = dialogList(dialog, IDC_CHOICE_LIST);
  // The choice list is empty just after opening, and storing then would overwrite the remembered
  // choice with 0. Later the rows still belong to the old currentSwitch, so this must come before
  // currentSwitch changes. With "Side A" showing row 3 and "Difficulty" clicked, choices[0]
  // becomes 3, currentSwitch becomes 2, and the five difficulty rows replace the eight coin rows.
  if (choices && !choices->items.empty())
    memory.choices[memory.currentSwitch] = selectionOrZero(dialog, IDC_CHOICE_LIST);
  const int selected = listSelection(dialog, IDC_SWITCH_LIST);
  // With no switch selected the current one stays, which keeps the index into SWITCHES valid
  // below.
  if (selected >= 0 && selected < SWITCH_COUNT) memory.currentSwitch = selected;
  listClear(dialog, IDC_CHOICE_LIST);
  for (const char* choice : SWITCHES[memory.currentSwitch].choices) listAdd(dialog, IDC_CHOICE_LIST, choice);
  listSelect(dialog, IDC_CHOICE_LIST, memory.choices[memory.currentSwitch]);
}

void fillSwitches(DesktopState& state) {
  for (const SwitchInfo& info : SWITCHES) listAdd(state.dialog, IDC_SWITCH_LIST, info.name);
  // The selection has to be set first, as selectSwitch reads it. The dialog thus opens on "Side A"
  // whichever switch was current at the last closing, with that switch's remembered choice.
  listSelect(state.dialog, IDC_SWITCH_LIST, 0);
  selectSwitch(state);
}

// Whichever list the event came from, selectSwitch serves: for a new choice it stores the row and
// rebuilds the same list around it, for a new switch it moves on to that switch's choices.
bool actOnSwitches(DesktopState& state, int32_t control, uint8_t action) {
  if (closedByOk(control, action)) return true;
  if (control == IDC_NORMAL && action == DIALOG_BUTTON) {
    for (int32_t& choice : state.dialogs.switches.choices) choice = 0;
    // The visible row must go to 0 along with the memory, or the next selectSwitch or the closing
    // would store the old row again.
    listSelect(state.dialog, IDC_CHOICE_LIST, 0);
  } else {
    selectSwitch(state);
  }
  return false;
}

void closeSwitches(DesktopState& state) {
  SwitchDialogMemory& memory = state.dialogs.switches;
  // Takes in the row still on show before the engine is told.
  memory.choices[memory.currentSwitch] = selectionOrZero(state.dialog, IDC_CHOICE_LIST);
  // Entries 4 to 7 are "Continue", "Free play", "Test mode" and "Number of players". For the first
  // three, row 1 ("On") gives true; the last is passed as its row number, so the row reading "3"
  // goes as 2. The first four switches are remembered but not passed on.
  engineSetSwitches(EngineSwitches{memory.choices[4] != 0, memory.choices[5] != 0, memory.choices[6] != 0,
                                   uint8_t(memory.choices[7])});
}

// ---- Sound set-up ---------------------------------------------------------
void selectRate(DesktopState& state, int32_t rate) {
  const std::vector<int32_t>& rates = state.dialogs.listedRates;
  for (size_t i = 0; i < rates.size(); ++i)
    if (rates[i] == rate) listSelect(state.dialog, IDC_RATE_LIST, int(i));
}

void showSoundValues(DesktopState& state, const EngineSoundSettings& values) {
  checkBoxSet(state.dialog, IDC_SOUND_ON, values.on);
  selectRate(state, values.sampleRate);
  sliderSet(state.dialog, IDC_VOLUME, values.volume);
}

void fillSound(DesktopState& state) {
  const EngineSoundSettings now = engineSoundSettings();
  std::vector<int32_t>& rates = state.dialogs.listedRates;
  rates.assign(std::begin(OFFERED_SAMPLE_RATES), std::end(OFFERED_SAMPLE_RATES));
  if (std::find(rates.begin(), rates.end(), now.sampleRate) == rates.end())
    rates.insert(std::upper_bound(rates.begin(), rates.end(), now.sampleRate), now.sampleRate);
  for (int32_t rate : rates) listAdd(state.dialog, IDC_RATE_LIST, std::to_string(rate) + " Hz");
  // The range comes before the value, since a value is held to the range in force when it is set,
  // and a new slider starts with 0-100.
  sliderSetRange(state.dialog, IDC_VOLUME, 0, MAX_VOLUME);
  showSoundValues(state, now);
}

// The dialog's state already holds a moved slider, a checked box or a chosen rate, so those need
// no work here. "Normal" changes just what is shown; the audio is untouched until closing.
bool actOnSound(DesktopState& state, int32_t control, uint8_t action) {
  if (closedByOk(control, action)) return true;
  if (control == IDC_NORMAL && action == DIALOG_BUTTON) {
    const Settings defaults;
    showSoundValues(state, EngineSoundSettings{defaults.sound != 0, defaults.sampleRate, defaults.volume});
  }
  return false;
}

void closeSound(DesktopState& state) {
  const int selected = listSelection(state.dialog, IDC_RATE_LIST);
  const std::vector<int32_t>& rates = state.dialogs.listedRates;
  // Starts from the engine's present rate, so closing with no row selected leaves the rate
  // unchanged.
  EngineSoundSettings values{checkBoxChecked(state.dialog, IDC_SOUND_ON), engineSoundSettings().sampleRate,
                             sliderValue(state.dialog, IDC_VOLUME)};
  if (selected >= 0 && selected < int(rates.size())) values.sampleRate = rates[size_t(selected)];
  applySoundSettings(state.audio, values);
  keepSoundChoices(state.sound, state.choices, values);
}

// ---- About box ------------------------------------------------------------
void fillNothing(DesktopState&) {}
bool actOnAbout(DesktopState&, int32_t control, uint8_t action) { return closedByOk(control, action); }

const DialogKind SWITCH_DIALOG = {&switchTemplate, fillSwitches, actOnSwitches,
                                  closeSwitches,   nullptr,      nullptr};
const DialogKind SOUND_DIALOG = {&soundTemplate, fillSound, actOnSound, closeSound, nullptr, nullptr};
// The about box has nothing to apply, so its close callback is null; closeDialog checks for that.
const DialogKind ABOUT_BOX = {&aboutTemplate, fillNothing, actOnAbout, nullptr, nullptr, nullptr};
const DialogKind* const KINDS[] = {&GAME_LIST_DIALOG, &SWITCH_DIALOG, &SOUND_DIALOG, &KEY_SETUP_DIALOG,
                                   &ABOUT_BOX};

// ---- Common run -----------------------------------------------------------
const DialogKind* openKind(const DesktopState& state) {
  for (const DialogKind* kind : KINDS)
    if (state.dialog.resource == kind->resource) return kind;
  return nullptr;
}

// The state comes first because fill adds entries to lists that openDialogState creates.
void openDialog(DesktopState& state, const DialogKind& kind) {
  openDialogState(state.dialog, *kind.resource);
  kind.fill(state);
}

void closeDialog(DesktopState& state, const DialogKind& kind) {
  // The callback reads the lists, check boxes and sliders, which closeDialogState then discards.
  if (kind.close) kind.close(state);
  closeDialogState(state.dialog);
  dropWaitingPresses(state.players, state.keyboard);  // the keys the dialog had are no taps for the game
}

void act(DesktopState& state, const DialogKind& kind, int32_t control, uint8_t action) {
  if (kind.act(state, control, action)) closeDialog(state, kind);
}

}  // namespace

// The templates are const at namespace scope and would be private to this source file but for the
// extern declarations in the header. The control counts come from the arrays, so adding a control
// to a table needs no change here.
const DialogTemplate gameListTemplate = {IDD_LOAD_GAME, "Last spill",     250,
                                         122,           gameListControls, int(std::size(gameListControls))};
const DialogTemplate switchTemplate = {IDD_SWITCHES, "Dip Brytere oppsett", 247,
                                       71,           switchControls,        int(std::size(switchControls))};
const DialogTemplate aboutTemplate = {IDD_ABOUT, "About",       232,
                                      121,       aboutControls, int(std::size(aboutControls))};
const DialogTemplate soundTemplate = {IDD_SOUND, "Lydoppsett",  247,
                                      90,        soundControls, int(std::size(soundControls))};
const DialogTemplate keysTemplate = {IDD_KEYS, "Tastoppsett", 250,
                                     156,      keysControls,  int(std::size(keysControls))};

void openGameList(DesktopState& state) { openDialog(state, GAME_LIST_DIALOG); }
void openSwitchDialog(DesktopState& state) { openDialog(state, SWITCH_DIALOG); }
void openSoundSetup(DesktopState& state) { openDialog(state, SOUND_DIALOG); }
void openKeySetup(DesktopState& state) { openDialog(state, KEY_SETUP_DIALOG); }
void openAboutBox(DesktopState& state) { openDialog(state, ABOUT_BOX); }

bool dialogIsOpen(const DesktopState& state) { return state.dialog.resource != nullptr; }

void onDialogEvent(DesktopState& state, const HostEvent& event) {
  const DialogKind* kind = openKind(state);
  // An event can still be queued when its dialog closes and another opens; the serial keeps it
  // from acting on the new one, where control numbers such as IDC_OK occur again.
  if (!kind || event.dialog != state.dialog.serial) return;
  DialogState& dialog = state.dialog;
  switch (event.action) {
    case DIALOG_CLOSE:
      // The close box bypasses act but still runs the close callback, so the sound set-up applies
      // its values this way too.
      return closeDialog(state, *kind);
    case DIALOG_SELECT:
    case DIALOG_DOUBLE_CLICK: {
      const DialogList* list = dialogList(dialog, event.code);
      // A row outside the list is dropped here, because listSelect would take it as a request to
      // clear the selection.
      if (!list || event.value < 0 || event.value >= int(list->items.size())) return;
      listSelect(dialog, event.code, event.value);
      break;
    }
    case DIALOG_CHECK:
      if (!dialogValue(dialog, event.code)) return;
      checkBoxSet(dialog, event.code, event.value != 0);
      break;
    case DIALOG_SLIDE:
      if (!dialogValue(dialog, event.code)) return;
      sliderSet(dialog, event.code, event.value);
      break;
    case DIALOG_BUTTON:
      break;
    default:
      return;
  }
  // By now the state shows the user's change, which the kind's act relies on.
  act(state, *kind, event.code, event.action);
}

// Returns true for a key the dialog used, which the caller then swallows so that its repeats are
// ignored.
bool onDialogKey(DesktopState& state, int32_t key) {
  const DialogKind* kind = openKind(state);
  if (!kind) return false;
  // Comes before the Enter and Escape handling; otherwise Escape during the key set-up's wait
  // would close the dialog instead of reaching waitingKey.
  if (state.dialog.takesKeys) {
    if (kind->waitingKey) kind->waitingKey(state, key);
    return true;
  }
  if (isEnterKey(key)) {
    if (const DialogControl* button = defaultButton(*kind->resource))
      act(state, *kind, button->identifier, DIALOG_BUTTON);
    return true;
  }
  if (key != KEY_ESCAPE) return false;
  // The game list has a cancel button, so Escape there goes through act. The switch, sound, key
  // and about dialogs have none and close directly, with their close step if they have one.
  if (const DialogControl* button = cancelButton(*kind->resource))
    act(state, *kind, button->identifier, DIALOG_BUTTON);
  else
    closeDialog(state, *kind);
  return true;
}

void onDialogPadButton(DesktopState& state, int button) {
  const DialogKind* kind = openKind(state);
  // Pad buttons do not operate dialogs: unless the open one is waiting for a key or button, the
  // press is ignored.
  if (kind && state.dialog.takesKeys && kind->waitingPad) kind->waitingPad(state, button);
}
