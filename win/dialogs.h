// The three dialogs of the menu: the game list, the machine-switch set-up and
// the about box. Each runs its own message loop until it closes, so the frame
// loop stands still meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

enum DialogResource : int32_t { IDD_ABOUT = 101, IDD_LOAD_GAME = 103, IDD_SWITCHES = 104 };
enum DialogControlId : int32_t {
  IDC_OK = 1,
  IDC_CANCEL = 2,
  IDC_GAME_LIST = 1005,
  IDC_CHOICE_LIST = 1010,
  IDC_NORMAL = 1011,
  IDC_SWITCH_LIST = 1012,
};

constexpr int SWITCH_COUNT = 8;

// Filled each time the game list opens.
struct DriverList {
  std::vector<std::string> driverNames;  // "%s.drv" of each file's DIRECTORY
  std::vector<std::string> titles;       // GAMENAME, as listed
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

void runGameList();
void runSwitchDialog();
void runAboutBox();
// True while a dialog's message loop runs.
bool dialogIsOpen();
void resetDialogState();
