/*
 * Runs the program's modal dialogs and carries the user's choices back to the emulator. A run
 * creates the window from a control table, fills it, then pumps messages until the shared open
 * flag drops. The window procedures send OK on as a close message, and closing first calls the
 * dialog's own close function, while the controls can still be read, and then destroys the window.
 * Game, switch and sound choices are handed over in that close function, whereas key bindings
 * change at once and are kept on closing.
 */
#include "win/dialogs.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "base/driver_file.h"
#include "base/settings.h"
#include "control/engine.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "win/about_picture.h"
#include "win/audio_output.h"
#include "win/frame_loop.h"
#include "win/main_window.h"
#include "win/player_input.h"
#include "win/recent_games.h"
#include "win/sound_choices.h"

// Filled anew each time the game list opens. driverNames and titles grow together, so one index
// fits both; files that cannot be loaded stand apart in unusable.
DriverList driverList;
// Outlives the dialog, so reopening it shows the earlier choices. A choice is held as its position
// in the switch's list, not as its text.
SwitchDialogMemory switchMemory;

namespace {

// One flag serves all the dialogs and is also the condition of the message loop, so closing one
// dialog while another runs would end both loops.
bool dialogOpen = false;
bool loadOnClose = false;  // the game list closes on a choice, not a cancel

// ---- Resources ------------------------------------------------------------
const DialogControl gameListControls[] = {
    {CONTROL_LISTBOX, IDC_GAME_LIST, nullptr, 7, 5, 236, 90, CONTROL_SORTED, nullptr},
    {CONTROL_BUTTON, IDC_OK, "&Last", 71, 101, 50, 14, CONTROL_DEFAULT, nullptr},
    {CONTROL_BUTTON, IDC_CANCEL, "Avbryt", 131, 101, 50, 14, 0, nullptr},
};

// Neither list is CONTROL_SORTED, because row numbers are used directly as indices into SWITCHES
// and its choices. Sorting them would attach a selection to the wrong switch.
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
    {CONTROL_TEXT, -1, "En Capcom system 1 og 2 emulator for Windows", 60, 26, 160, 9, 0, nullptr},
    {CONTROL_TEXT, -1, "Les dokumentasjonen (README.md) som følger med programmet.", 16, 52, 205, 18, 0,
     nullptr},
    {CONTROL_TEXT, -1, "Laget av Bravik32-utviklerne. 68000- og Z80-kjernene og lydbrikkene er våre egne.",
     16, 74, 205, 18, 0, nullptr},
    {CONTROL_BUTTON, IDC_OK, "OK", 75, 105, 50, 14, CONTROL_DEFAULT, nullptr},
};

// The rate list must stay unsorted too: row i stands for listedRates[i], and sorted as text "8000
// Hz" would come after "44100 Hz".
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

// A switch's caption and the texts of its positions. The index of a text in choices is the value
// that is stored.
struct SwitchInfo {
  const char* name;
  std::vector<const char*> choices;
};

const char* const COIN_CHOICES[] = {"1 coin/1 credit", "1 coin/2 credit", "1 coin/3 credit",
                                    "1 coin/4 credit", "1 coin/6 credit", "2 coin/1 credit",
                                    "3 coin/1 credit", "4 coin/1 credit"};
// The order is part of the data: an entry's index is also its index in switchMemory.choices, and
// closeSwitches picks values by fixed numbers, such as 7 for the number of players. A new switch
// put in the middle would shift those numbers.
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

// ---- Common run and procedure ---------------------------------------------
void runDialog(const DialogTemplate& resource, WindowProcedure procedure, void (*fill)(PlatformWindow)) {
  // Raised before the window exists and lowered again if creation fails, so that dialogIsOpen does
  // not go on reporting a dialog that never appeared.
  dialogOpen = true;
  PlatformWindow dialog = platformCreateDialog(&resource, mainWindow, procedure);
  if (!dialog) {
    dialogOpen = false;
    return;
  }
  // Filling comes before showing, so the user first sees the window with its contents in place.
  fill(dialog);
  platformShowWindow(dialog, true);
  PlatformMessage message;
  while (dialogOpen) {
    // A false return ends the loop without a close message being sent from here, so the choices a
    // close function would hand over are not handed over on this path.
    if (!platformGetMessage(&message, dialog)) break;
    platformDispatchMessage(&message);
  }
  // A quit that ended the loop leaves no dialog behind.
  if (platformIsWindow(dialog)) platformDestroyWindow(dialog);
  dialogOpen = false;
  dropWaitingPresses();  // the keys the dialog had are no taps for the game
}

// The part every dialog shares; false when the message is the dialog's own.
bool commonProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam,
                     void (*close)(PlatformWindow), ProcResult* result) {
  switch (message) {
    case WM_MOVE:
      platformSendMessage(mainWindow, WM_MOVE, 0, 0);
      *result = 0;
      return true;
    case WM_COMMAND:
      if (wParam != IDC_OK) return false;
      // OK takes the same way out as the close box. The message goes to the dialog's own
      // procedure, which comes back here with WM_CLOSE and its own close function.
      platformSendMessage(dialog, WM_CLOSE, 0, 0);
      *result = 1;
      return true;
    case WM_CLOSE:
      // The order matters: close reads selections and check boxes from the dialog's controls,
      // which are gone once the window is destroyed. Clearing the flag then lets runDialog leave
      // its loop.
      close(dialog);
      dialogOpen = false;
      platformDestroyWindow(dialog);
      *result = 1;
      return true;
    default:
      return false;
  }
}

// ---- Game list ------------------------------------------------------------
bool isDriverFileName(const std::string& name) {
  // The length test refuses a bare ".drv", which has no name before the ending. "GAME.DRV" has 8
  // characters, so the comparison starts at offset 4 and accepts it whatever its case.
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".drv") == 0;
}

// The driver name becomes a path under the driver folder: a DIRECTORY value
// that would lead out of it is not offered for loading.
bool isFileName(const std::string& name) {
  // "game" passes, while "..", "a/b" and "a\b" do not. The backslash is refused on every host,
  // even where it is an ordinary character in a name.
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The folder the list is read from: Drvdir as a directory to enter (no
// trailing separator needed), or the current directory when Drvdir is unset
// or cannot be entered.
std::filesystem::path driverFolder() {
  std::error_code error;
  if (settings.drvdir && std::filesystem::is_directory(*settings.drvdir, error)) return *settings.drvdir;
  return ".";
}

// The "*.drv" files of the folder, read by path: the current directory never
// changes, so ROM, EEPROM and swap paths keep resolving where they should.
std::vector<std::string> driverFiles(const std::filesystem::path& folder) {
  // The error_code forms are used so that an unreadable folder gives an empty or shorter list
  // rather than an exception.
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    // If the type cannot be found out, is_directory returns false and the name stays in, so that
    // opening it later can give the user a reason. The increment that follows sets error afresh,
    // so such an entry does not end the walk.
    if (isDriverFileName(name) && !it->is_directory(error)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the order of driverList, and with it entry 0,
  // the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string openProblemText(FileProblem problem) {
  switch (problem) {
    case FileProblem::Missing:
      return "cannot be read: it has gone";
    case FileProblem::DanglingLink:
      return "cannot be read: a link to a file that does not exist";
    case FileProblem::NotRegular:
      return "cannot be read: not a regular file";
    case FileProblem::TooLarge:
      return "cannot be read: larger than " + std::to_string(MAX_DRIVER_FILE_SIZE / 1024) + " KB";
    default:
      return "cannot be read";
  }
}

// Why the file cannot be offered for loading ("" when it can): it cannot be
// read, or its DIRECTORY or GAMENAME is missing, or its DIRECTORY would lead
// out of the driver folder.
std::string listingProblem(DriverFile& driver, const std::string& path, std::string& shortName,
                           std::string& title) {
  // When opening fails, the out parameters are left as they were, so the caller must look at the
  // returned text before using them.
  if (!driver.open(path.c_str())) return openProblemText(driver.openProblem);
  // Both tokens are read before anything is judged, so that the file is closed on every path from
  // here on. The two flags tell a missing keyword from one without a value, and either makes the
  // file unusable.
  const bool hasDirectory = driver.seekToken("DIRECTORY");
  shortName = driver.nextToken();
  const bool hasTitle = driver.seekToken("GAMENAME");
  title = driver.nextToken();
  driver.close();
  if (!hasDirectory || shortName.empty()) return "no DIRECTORY";
  if (!hasTitle || title.empty()) return "no GAMENAME";
  if (!isFileName(shortName)) return "its DIRECTORY '" + shortName + "' is not a plain file name";
  return "";
}

// Up to three names, then how many more.
std::string someNames(const std::vector<std::string>& names) {
  // Five names a to e give "a, b, c and 2 more"; three names are listed in full with nothing after
  // them.
  std::string text;
  for (size_t i = 0; i < names.size() && i < 3; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
  return text;
}

// The set's state beside its title: complete, or the files it lacks; then
// how many warnings the driver check has (bravik-headless --check-driver
// names them).
std::string setStatusText(const EngineSetStatus& status) {
  // A refused driver has no file state worth showing, so this comes first. Only the first line of
  // the reason is taken, since the text goes into a single list row; without a line break, find
  // gives npos and the whole text is kept.
  if (status.driver) {
    std::string reason = status.driver.text.substr(0, status.driver.text.find('\n'));
    return "driver refused: " + reason;
  }
  // The parts are joined with semicolons. A set lacking a.1, with a short b.2 and one warning,
  // reads "missing a.1; too short b.2; 1 driver warning".
  std::string text = status.complete() ? "complete" : "";
  if (!status.missing.empty()) text = "missing " + someNames(status.missing);
  if (!status.tooShort.empty())
    text += (text.empty() ? "" : "; ") + std::string("too short ") + someNames(status.tooShort);
  const size_t warnings = status.warnings.size();
  if (warnings)
    text += "; " + std::to_string(warnings) + (warnings == 1 ? " driver warning" : " driver warnings");
  return text;
}

// Opening the list already clears the selected driver, so a cancel leaves none selected.
void fillGameList(PlatformWindow dialog) {
  driverList = DriverList{};
  setSelectedDriver("");
  const std::filesystem::path folder = driverFolder();
  std::vector<std::string> files = driverFiles(folder);
  if (files.empty()) platformMessageBox("No game drivers found", "Error");
  const EngineDirectories directories = engineSettingsDirectories();
  for (const std::string& file : files) {
    DriverFile driver;
    std::string shortName, title;
    const std::string path = (folder / file).string();
    std::string problem = listingProblem(driver, path, shortName, title);
    if (!problem.empty()) {
      // The row is file, tab, problem. chooseSelectedGame builds the same string to recognise the
      // row, so the two must change together.
      platformListBoxAdd(dialog, IDC_GAME_LIST, (file + "\t" + problem).c_str());
      driverList.unusable.push_back({file, problem});
      continue;
    }
    const std::string status = setStatusText(engineSetStatus(path.c_str(), directories));
    platformListBoxAdd(dialog, IDC_GAME_LIST, (title + "\t" + status).c_str());
    // The name kept comes from the DIRECTORY value, not from the file that was read: a DIRECTORY
    // of "abc" gives "abc.drv". The title is pushed with it to keep the two lists in step.
    driverList.driverNames.push_back(shortName + ".drv");
    driverList.titles.push_back(title);
  }
}

// The selected title's driver, or entry 0's when nothing is selected. A
// driver file that cannot be offered loads nothing: the user is told why.
void chooseSelectedGame(PlatformWindow dialog) {
  char listed[2048];
  // The list box sorts its rows and also holds unusable files, so the row number is no index into
  // driverList. The choice is found again by the row's text instead, with the status after the tab
  // cut off.
  int selection = platformListBoxSelection(dialog, IDC_GAME_LIST);
  if (!platformListBoxText(dialog, IDC_GAME_LIST, selection, listed, sizeof listed)) listed[0] = 0;
  const std::string first = std::string(listed).substr(0, std::string(listed).find('\t'));
  const char* chosen = first.c_str();
  for (const UnusableDriver& unusable : driverList.unusable)
    if (selection >= 0 && unusable.file + "\t" + unusable.problem == listed) {
      const std::string text =
          "The driver file '" + unusable.file + "' cannot be loaded (" + unusable.problem + ").";
      platformMessageBox(text.c_str(), "Erreur");
      // Leaves before pendingCommand is set, so no load is started.
      return;
    }
  size_t entry = 0;
  bool matched = false;
  for (size_t i = 0; i < driverList.titles.size() && !matched && selection >= 0; ++i)
    if (strcasecmp(driverList.titles[i].c_str(), chosen) == 0) {
      entry = i;
      matched = true;
    }
  // False when the list holds no usable driver, since entry 0 then lies past the end. The load
  // command is still issued, with an empty driver name.
  const bool known = entry < driverList.driverNames.size();
  setSelectedDriver(known ? driverList.driverNames[entry].c_str() : "");
  if (known) noteLoadRequest(driverList.driverNames[entry], driverList.titles[entry]);
  pendingCommand = CMD_LOAD;
}

// Runs inside WM_CLOSE, while the list can still be asked for its selection. The flag is cleared
// afterwards so that a later closing counts as a cancel unless a choice sets it again.
void closeGameList(PlatformWindow dialog) {
  if (loadOnClose) chooseSelectedGame(dialog);
  loadOnClose = false;
}

// "&Last", Enter and a double click load the selected game; "Avbryt",
// Escape and the close box close the list without loading.
ProcResult gameListProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam, LongParam) {
  const bool choose =
      message == WM_COMMAND && (wParam == IDC_OK || wParam == commandParam(IDC_GAME_LIST, LBN_DBLCLK));
  if (choose || (message == WM_COMMAND && wParam == IDC_CANCEL)) {
    // Must be set before the close message is sent, because closeGameList reads it while that
    // message is handled. OK is caught here ahead of commonProcedure, which would close without
    // setting it.
    loadOnClose = choose;
    platformSendMessage(dialog, WM_CLOSE, 0, 0);
    return 1;
  }
  ProcResult result = 0;
  commonProcedure(dialog, message, wParam, closeGameList, &result);
  return result;
}

// ---- Switch dialog --------------------------------------------------------
int32_t selectionOrZero(PlatformWindow dialog, int32_t control) {
  int selection = platformListBoxSelection(dialog, control);
  return selection < 0 ? 0 : selection;
}

// The choice list still shows the previous switch when this starts, so its selection is stored
// under currentSwitch before that changes. With switch 0 on choice 3 and a click on row 2,
// choices[0] becomes 3, then the five difficulty texts are listed with choices[2] selected. On the
// first call the list is empty and nothing is stored, which keeps the remembered choice.
void selectSwitch(PlatformWindow dialog) {
  if (platformListBoxCount(dialog, IDC_CHOICE_LIST) > 0)
    switchMemory.choices[switchMemory.currentSwitch] = selectionOrZero(dialog, IDC_CHOICE_LIST);
  int selected = platformListBoxSelection(dialog, IDC_SWITCH_LIST);
  if (selected >= 0 && selected < SWITCH_COUNT) switchMemory.currentSwitch = selected;
  platformListBoxClear(dialog, IDC_CHOICE_LIST);
  for (const char* choice : SWITCHES[switchMemory.currentSwitch].choices)
    platformListBoxAdd(dialog, IDC_CHOICE_LIST, choice);
  platformListBoxSetSelection(dialog, IDC_CHOICE_LIST, switchMemory.choices[switchMemory.currentSwitch]);
}

void fillSwitches(PlatformWindow dialog) {
  for (const SwitchInfo& info : SWITCHES) platformListBoxAdd(dialog, IDC_SWITCH_LIST, info.name);
  platformListBoxSetSelection(dialog, IDC_SWITCH_LIST, 0);
  selectSwitch(dialog);
}

void closeSwitches(PlatformWindow dialog) {
  // Takes in what the list shows now before the values are copied. The numbers handed over are
  // list positions, counted from 0.
  switchMemory.choices[switchMemory.currentSwitch] = selectionOrZero(dialog, IDC_CHOICE_LIST);
  machineSwitches.playerCount = uint8_t(switchMemory.choices[7]);
  machineSwitches.testMode = switchMemory.choices[6];
  machineSwitches.freePlay = switchMemory.choices[5];
  machineSwitches.continueMode = switchMemory.choices[4];
}

ProcResult switchProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam, LongParam) {
  ProcResult result = 0;
  if (commonProcedure(dialog, message, wParam, closeSwitches, &result)) return result;
  if (message != WM_COMMAND) return 0;
  if (wParam == IDC_NORMAL) {
    // All switches go back to their first position, not just the one shown. The visible list needs
    // only its selection moved, as its texts stay the same.
    for (int32_t& choice : switchMemory.choices) choice = 0;
    platformListBoxSetSelection(dialog, IDC_CHOICE_LIST, 0);
  } else {
    // Any other command comes here, whichever list it is from. Selecting again is harmless: the
    // current choice is stored, then the same list is rebuilt with it selected.
    selectSwitch(dialog);
  }
  return 0;
}

// ---- Sound set-up ---------------------------------------------------------
std::vector<int32_t> listedRates;  // the rate list's entries, in order

// A rate that is not listed leaves the selection as it was.
void selectRate(PlatformWindow dialog, int32_t rate) {
  for (size_t i = 0; i < listedRates.size(); ++i)
    if (listedRates[i] == rate) platformListBoxSetSelection(dialog, IDC_RATE_LIST, int(i));
}

void showSoundValues(PlatformWindow dialog, const SoundValues& values) {
  platformCheckBoxSet(dialog, IDC_SOUND_ON, values.sound != 0);
  selectRate(dialog, values.sampleRate);
  platformSliderSet(dialog, IDC_VOLUME, values.volume);
}

void fillSound(PlatformWindow dialog) {
  listedRates.assign(std::begin(OFFERED_SAMPLE_RATES), std::end(OFFERED_SAMPLE_RATES));
  // A rate set outside this dialog, say 32000, gets a row of its own, so that closing without a
  // change does not replace it. upper_bound puts it between its neighbours, which relies on the
  // offered rates being in ascending order.
  if (std::find(listedRates.begin(), listedRates.end(), settings.sampleRate) == listedRates.end())
    listedRates.insert(std::upper_bound(listedRates.begin(), listedRates.end(), settings.sampleRate),
                       settings.sampleRate);
  for (int32_t rate : listedRates)
    platformListBoxAdd(dialog, IDC_RATE_LIST, (std::to_string(rate) + " Hz").c_str());
  platformSliderSetRange(dialog, IDC_VOLUME, 0, MAX_VOLUME);
  showSoundValues(dialog, {settings.sound, settings.sampleRate, settings.volume});
}

void closeSound(PlatformWindow dialog) {
  int selected = platformListBoxSelection(dialog, IDC_RATE_LIST);
  SoundValues values{platformCheckBoxChecked(dialog, IDC_SOUND_ON), settings.sampleRate,
                     platformSliderValue(dialog, IDC_VOLUME)};
  // With no row selected, the sample rate keeps its current setting.
  if (selected >= 0 && selected < int(listedRates.size())) values.sampleRate = listedRates[size_t(selected)];
  applySoundSettings(values.sound, values.sampleRate, values.volume);
  keepSoundChoices(values);
}

ProcResult soundProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam, LongParam) {
  ProcResult result = 0;
  if (commonProcedure(dialog, message, wParam, closeSound, &result)) return result;
  if (message == WM_COMMAND && wParam == IDC_NORMAL) {
    // A newly constructed Settings supplies the default values. They only go into the controls;
    // nothing is applied until the dialog closes.
    const Settings defaults;
    showSoundValues(dialog, {defaults.sound, defaults.sampleRate, defaults.volume});
  }
  return 0;
}

// ---- Key set-up -----------------------------------------------------------
const char* const KEY_SET_CAPTIONS[BINDING_SET_COUNT] = {"Tastatur 1", "Tastatur 2", "Spillkontroller"};

// State of one opening of the key dialog. A waitingControl of -1 means that no control is waiting,
// and changed decides whether closing keeps the bindings.
struct KeySetupState {
  int set = SET_KEYBOARD_1;
  int waitingControl = -1;  // the control waiting for its key or button
  bool changed = false;
};
KeySetupState keySetup;

// For a keyboard, 0 means that no key is bound. Pad values are button numbers and go to
// padButtonName without that test.
std::string bindingText(int set, int value) {
  if (set == SET_PAD) return padButtonName(value);
  return value == 0 ? "ingen" : keyName(value);
}

// Rebuilds all rows, since a swap can change more than one. Clearing the list loses its selection,
// so it is read first and put back at the end.
void showControls(PlatformWindow dialog) {
  int selected = platformListBoxSelection(dialog, IDC_KEY_CONTROL_LIST);
  platformListBoxClear(dialog, IDC_KEY_CONTROL_LIST);
  const InputSetup& setup = inputSetup();
  for (int control = 0; control < PLAYER_CONTROL_COUNT; ++control) {
    std::string text = std::string(controlCaption(control)) + ": ";
    if (control == keySetup.waitingControl)
      text += keySetup.set == SET_PAD ? "<trykk en knapp>" : "<trykk en tast>";
    else
      text += bindingText(keySetup.set, setup.bindings[keySetup.set][control]);
    platformListBoxAdd(dialog, IDC_KEY_CONTROL_LIST, text.c_str());
  }
  platformListBoxSetSelection(dialog, IDC_KEY_CONTROL_LIST, selected);
}

void stopWaiting(PlatformWindow dialog) {
  // Cleared before the redraw, so that the row shows its binding again and not the prompt.
  keySetup.waitingControl = -1;
  platformDialogTakeKeys(dialog, false);
  showControls(dialog);
}

// The value goes to the waiting control; a control of the same kind that
// had it takes the waiting control's old one.
void assignWaiting(PlatformWindow dialog, int value) {
  InputSetup& setup = inputSetup();
  int32_t& target = setup.bindings[keySetup.set][keySetup.waitingControl];
  // Copied before target is overwritten, because the former owner of the key receives it. If A has
  // 65 and the waiting B has 66, pressing 65 gives B 65 and A 66; had B been unbound, A would end
  // with 0.
  const int32_t old = target;
  // The two keyboard sets are searched together, as one key cannot serve both. Pad buttons are
  // numbered separately, so only the pad set is searched for them.
  const int firstSet = keySetup.set == SET_PAD ? SET_PAD : SET_KEYBOARD_1;
  const int lastSet = keySetup.set == SET_PAD ? SET_PAD : SET_KEYBOARD_2;
  for (int set = firstSet; set <= lastSet; ++set)
    for (int32_t& other : setup.bindings[set])
      if (other == value && &other != &target) other = old;
  target = value;
  keySetup.changed = true;
  stopWaiting(dialog);
}

void fillKeys(PlatformWindow dialog) {
  keySetup = KeySetupState{};
  for (const char* caption : KEY_SET_CAPTIONS) platformListBoxAdd(dialog, IDC_KEY_SET_LIST, caption);
  platformListBoxSetSelection(dialog, IDC_KEY_SET_LIST, keySetup.set);
  showControls(dialog);
}

void closeKeys(PlatformWindow) {
  // The bindings were already edited in place through inputSetup(), so closing does not undo them;
  // this only asks for them to be kept, and not at all when nothing was changed.
  if (keySetup.changed) keepInputChoices();
  keySetup = KeySetupState{};
}

void startWaiting(PlatformWindow dialog) {
  int control = platformListBoxSelection(dialog, IDC_KEY_CONTROL_LIST);
  if (control < 0 || control >= PLAYER_CONTROL_COUNT) return;
  keySetup.waitingControl = control;
  platformDialogTakeKeys(dialog, true);
  showControls(dialog);
}

// Returns true when the message was used up. While a control waits, every key and pad message is,
// even one that cannot be bound: a key without a name, a program key or input from the wrong
// device leaves the wait running. Other messages go on as usual, so the buttons and lists still
// work.
bool onWaitingInput(PlatformWindow dialog, uint32_t message, WindowParam wParam) {
  if (keySetup.waitingControl < 0) return false;
  if (message == WM_KEYDOWN) {
    int key = int(wParam);
    if (key == VK_ESCAPE_KEY) {
      stopWaiting(dialog);
    } else if (keySetup.set != SET_PAD && *keyName(key) && !isProgramKey(key)) {
      assignWaiting(dialog, key);
    }
    return true;
  }
  if (message == WM_PAD_BUTTON) {
    if (keySetup.set == SET_PAD && int(wParam) >= 0 && *padButtonName(int(wParam)))
      assignWaiting(dialog, int(wParam));
    return true;
  }
  return false;
}

ProcResult keysProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam, LongParam) {
  // Comes before the shared handling so that a key meant for the waiting control does nothing else
  // in the dialog.
  if (onWaitingInput(dialog, message, wParam)) return 0;
  ProcResult result = 0;
  if (commonProcedure(dialog, message, wParam, closeKeys, &result)) return result;
  if (message != WM_COMMAND) return 0;
  if (wParam == commandParam(IDC_KEY_SET_LIST, LBN_SELCHANGE)) {
    int set = platformListBoxSelection(dialog, IDC_KEY_SET_LIST);
    if (set >= 0 && set < BINDING_SET_COUNT) keySetup.set = set;
    // A wait belongs to the set it was started in. It is ended before the redraw, otherwise the
    // next key would be bound in the newly shown set.
    if (keySetup.waitingControl >= 0) platformDialogTakeKeys(dialog, false);
    keySetup.waitingControl = -1;
    showControls(dialog);
  } else if (wParam == IDC_KEY_CHOOSE || wParam == commandParam(IDC_KEY_CONTROL_LIST, LBN_DBLCLK)) {
    startWaiting(dialog);
  } else if (wParam == IDC_NORMAL) {
    // Resets only the set on display.
    const InputSetup defaults = defaultInputSetup();
    std::copy(std::begin(defaults.bindings[keySetup.set]), std::end(defaults.bindings[keySetup.set]),
              std::begin(inputSetup().bindings[keySetup.set]));
    // Keyboard 1's defaults may take keys keyboard 2 was given, and the other way round.
    if (keySetup.set != SET_PAD) {
      int other = keySetup.set == SET_KEYBOARD_1 ? SET_KEYBOARD_2 : SET_KEYBOARD_1;
      // Here a clash is settled by unbinding, not by swapping: if the restored set's defaults use
      // key 65 and the other keyboard has it too, the other one's entry becomes 0.
      for (int32_t& key : inputSetup().bindings[other])
        for (int32_t taken : defaults.bindings[keySetup.set])
          if (key == taken) key = 0;
    }
    keySetup.changed = true;
    showControls(dialog);
  }
  return 0;
}

// ---- About box ------------------------------------------------------------
void closeNothing(PlatformWindow) {}
// The about box has nothing to fill or hand over, but runDialog and commonProcedure call their
// function pointers without a null test, so empty functions are passed.
void fillNothing(PlatformWindow) {}

ProcResult aboutProcedure(PlatformWindow dialog, uint32_t message, WindowParam wParam, LongParam) {
  ProcResult result = 0;
  commonProcedure(dialog, message, wParam, closeNothing, &result);
  return result;
}

}  // namespace

// The templates point to the control tables, and std::size takes the count from the table itself,
// so adding a control needs no second edit here.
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

void runGameList() { runDialog(gameListTemplate, gameListProcedure, fillGameList); }
void runSwitchDialog() { runDialog(switchTemplate, switchProcedure, fillSwitches); }
void runAboutBox() { runDialog(aboutTemplate, aboutProcedure, fillNothing); }
void runSoundDialog() { runDialog(soundTemplate, soundProcedure, fillSound); }
void runKeySetup() { runDialog(keysTemplate, keysProcedure, fillKeys); }
bool dialogIsOpen() { return dialogOpen; }

// Puts the dialogs' shared state back to its starting values, including the switch choices that
// otherwise last from one opening to the next. It destroys no window and does not touch the
// bindings or settings already handed over.
void resetDialogState() {
  driverList = DriverList{};
  switchMemory = SwitchDialogMemory{};
  dialogOpen = false;
  loadOnClose = false;
  keySetup = KeySetupState{};
}
