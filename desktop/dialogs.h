// The dialogs of the menu: the game list, the machine-switch set-up, the
// sound set-up and the about box. Each runs its own message loop until it
// closes, so the frame loop stands still meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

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

constexpr int SWITCH_COUNT = 8;

// Filled each time the game list opens. Each title is listed with its set's
// state beside it ("complete", or the files missing or too short); a file
// that cannot be offered is listed by its file name with the reason.
struct UnusableDriver {
  std::string file;     // the driver file's name in the folder
  std::string problem;  // "no GAMENAME", "cannot be read: ...", ...
};
struct DriverList {
  std::vector<std::string> driverNames;  // "%s.drv" of each file's DIRECTORY
  std::vector<std::string> titles;       // GAMENAME, as listed
  std::vector<UnusableDriver> unusable;
};
extern DriverList driverList;

// Kept between openings of the switch dialog; all 0 at program start.
struct SwitchDialogMemory {
  int32_t currentSwitch;
  int32_t choices[SWITCH_COUNT];
};
extern SwitchDialogMemory switchMemory;

extern const DialogTemplate gameListTemplate;
extern const DialogTemplate switchTemplate;
extern const DialogTemplate aboutTemplate;
extern const DialogTemplate soundTemplate;
extern const DialogTemplate keysTemplate;

// The sample rates the sound set-up lists; a SampleRate from bravik.ini that
// is not among them is listed too, in its place.
constexpr int32_t OFFERED_SAMPLE_RATES[] = {11025, 22050, 32000, 44100, 48000, 96000};

void runGameList();
void runSwitchDialog();
void runAboutBox();
// "Lydoppsett": Sound on or off, the rate from a list, the volume on a
// slider; "&Normal" shows the defaults. Closing it in any way applies the
// values (applySoundSettings) and keeps them (desktop/sound_choices.h).
void runSoundDialog();
// "Tastoppsett": the set (keyboard 1, keyboard 2, the gamepads) on the left,
// its twelve controls with their keys or buttons on the right. "&Velg" (or a
// double click on a control) waits for the next key or pad button and gives
// it to the control; the control that had it before takes the old one in
// exchange, so no key stands for two controls. Escape while waiting cancels
// the wait; the program's own keys are not taken. "&Normal" gives the shown
// set its default keys. Closing keeps the set-up (desktop/player_input.h).
void runKeySetup();
// True while a dialog's message loop runs.
bool dialogIsOpen();
void resetDialogState();
