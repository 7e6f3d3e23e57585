// The dialogs of the menu: the game list, the machine-switch set-up, the
// sound set-up, the key set-up and the about box. A dialog is part of the
// desktop's state while it is open: the host draws it over the picture and
// hands what the user does back as events, which the frame loop's pump
// gives to the dialog at the start of a pass; the game stands still while a
// dialog is open. Enter presses a dialog's default button and Escape its
// cancel button, or its close box where it has none.
#pragma once
#include <cstdint>

#include "desktop/desktop_state.h"
#include "desktop/host.h"

enum DialogResource : int32_t {
  IDD_ABOUT = 101,
  IDD_LOAD_GAME = 103,
  IDD_SWITCHES = 104,
  IDD_SOUND = 105,
  IDD_KEYS = 106,
};
enum DialogControlId : int32_t {
  IDC_OK = 1,
  IDC_CANCEL = 2,
  IDC_GAME_LIST = 1005,
  IDC_CHOICE_LIST = 1010,
  IDC_NORMAL = 1011,
  IDC_SWITCH_LIST = 1012,
  IDC_SOUND_ON = 1020,
  IDC_RATE_LIST = 1021,
  IDC_VOLUME = 1022,
  IDC_KEY_SET_LIST = 1030,
  IDC_KEY_CONTROL_LIST = 1031,
  IDC_KEY_CHOOSE = 1032,
};

extern const DialogTemplate gameListTemplate;
extern const DialogTemplate switchTemplate;
extern const DialogTemplate aboutTemplate;
extern const DialogTemplate soundTemplate;
extern const DialogTemplate keysTemplate;

// The sample rates the sound set-up lists; a SampleRate from bravik.ini that
// is not among them is listed too, in its place.
constexpr int32_t OFFERED_SAMPLE_RATES[] = {11025, 22050, 32000, 44100, 48000, 96000};

// "Last spill": the driver files of Drvdir, then an installed run's shipped
// ones that the user's own do not stand for, by their titles, each with its
// ROM set's state beside it; "&Last", Enter and a double click load the
// selected game (CMD_LOAD), "Avbryt", Escape and the close box load nothing.
// A driver file that cannot be offered is listed by its file name with the
// reason; choosing it loads nothing and a message box ("Erreur") says why,
// over the list, which stays open.
void openGameList(DesktopState& state);
// "Dip Brytere oppsett": the switches and their choices, remembered between
// openings; closing it in any way gives the game the four switches it sets.
void openSwitchDialog(DesktopState& state);
// "Lydoppsett": Sound on or off, the rate from a list, the volume on a
// slider; "&Normal" shows the defaults. Closing it in any way applies the
// values (applySoundSettings) and keeps them (desktop/sound_choices.h).
void openSoundSetup(DesktopState& state);
// "Tastoppsett": the set (keyboard 1, keyboard 2, the gamepads) on the left,
// its twelve controls with their keys or buttons on the right. "&Velg" (or a
// double click on a control) waits for the next key or pad button and gives
// it to the control; the control that had it before takes the old one in
// exchange, so no key stands for two controls. Escape while waiting cancels
// the wait; the program's own keys are not taken. "&Normal" gives the shown
// set its default keys. Closing keeps the set-up (desktop/player_input.h).
void openKeySetup(DesktopState& state);
void openAboutBox(DesktopState& state);

bool dialogIsOpen(const DesktopState& state);
// An event of the open dialog (one of an earlier dialog is passed over).
void onDialogEvent(DesktopState& state, const HostEvent& event);
// A key pressed while a dialog is open: true when the dialog took it.
bool onDialogKey(DesktopState& state, int32_t key);
// A pad button pressed: the key set-up takes it while it waits for one.
void onDialogPadButton(DesktopState& state, int button);
