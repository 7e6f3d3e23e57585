// The dialogs of the menu as the frame loop's pump works them: the game list
// and what it lists, the machine switches, the about box, and the keys
// every dialog takes.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "base/driver_file.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"

namespace {

class Dialogs : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    openWindow();
    activate();
    std::filesystem::create_directory("drv");
    settings.drvdir = "drv/";
  }
  void driver(const std::string& file, const std::string& shortName, const std::string& title) {
    writeFile("drv/" + file, "[general]\nGAMENAME \"" + title + "\"\nDIRECTORY " + shortName + "\n");
  }
  // The entries of a list box of the open dialog.
  std::vector<std::string> items(int32_t control) const {
    const DialogList* list = dialogList(state.dialog, control);
    return list ? list->items : std::vector<std::string>{};
  }
  // The game list's entries' first column: the titles (or file names).
  std::vector<std::string> titles() const {
    std::vector<std::string> firsts;
    for (const std::string& entry : items(IDC_GAME_LIST)) firsts.push_back(entry.substr(0, entry.find('\t')));
    return firsts;
  }
  // Selects the entry whose first column is the text, as a user would.
  void selectTitle(const std::string& text) {
    const std::vector<std::string> listed = titles();
    const auto found = std::find(listed.begin(), listed.end(), text);
    ASSERT_NE(found, listed.end()) << text;
    inDialog(IDC_GAME_LIST, DIALOG_SELECT, int32_t(found - listed.begin()));
  }
  void openGameList() {
    choose(IDM_LOAD);
    ASSERT_TRUE(dialogIsOpen(state));
    ASSERT_EQ(state.dialog.resource->resource, IDD_LOAD_GAME);
  }
};

TEST_F(Dialogs, GameListShowsSortedTitlesAndLoadsTheChosenDriver) {
  driver("b.drv", "sf2", "Street Fighter II");
  driver("a.drv", "1941", "1941: Counter Attack");
  driver("c.DRV", "ffight", "Final Fight");
  writeFile("drv/readme.txt", "not a driver");
  openGameList();
  EXPECT_EQ(titles(), (std::vector<std::string>{"1941: Counter Attack", "Final Fight", "Street Fighter II"}));
  selectTitle("Final Fight");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.pendingCommand, CMD_LOAD);
  EXPECT_EQ(state.selectedDriver, "ffight.drv");
  EXPECT_FALSE(dialogIsOpen(state));
}

TEST_F(Dialogs, DriverNameComesFromDirectoryNotTheFileName) {
  driver("other.drv", "sf2ce", "Champion Edition");
  openGameList();
  inDialog(IDC_GAME_LIST, DIALOG_SELECT, 0);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.pendingCommand, CMD_LOAD);
  EXPECT_EQ(state.selectedDriver, "sf2ce.drv");
}

// "Avbryt", Escape and the close box close the list and load nothing, also
// with a title selected; "&Last", Enter and a double click load the
// selected title.
TEST_F(Dialogs, GameListCancelsThreeWaysAndLoadsThreeWays) {
  driver("a.drv", "a", "Alpha");
  driver("b.drv", "b", "Beta");
  const struct {
    const char* way;
    std::function<void()> close;
    bool loads;
  } cases[] = {
      {"Avbryt", [this] { inDialog(IDC_CANCEL, DIALOG_BUTTON); }, false},
      {"Escape", [this] { press(KEY_ESCAPE); }, false},
      {"close box", [this] { inDialog(0, DIALOG_CLOSE); }, false},
      {"&Last", [this] { inDialog(IDC_OK, DIALOG_BUTTON); }, true},
      {"Enter", [this] { press(KEY_RETURN); }, true},
      {"keypad Enter", [this] { press(KEY_KEYPAD_ENTER); }, true},
      {"double click", [this] { inDialog(IDC_GAME_LIST, DIALOG_DOUBLE_CLICK, 1); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    state.pendingCommand = 0;
    openGameList();
    inDialog(IDC_GAME_LIST, DIALOG_SELECT, 1);
    c.close();
    EXPECT_FALSE(dialogIsOpen(state));
    EXPECT_EQ(state.pendingCommand, c.loads ? CMD_LOAD : 0);
    EXPECT_EQ(state.selectedDriver, c.loads ? "b.drv" : "");
    EXPECT_FALSE(state.quitRequested) << "Escape is the dialog's";
  }
}

// Enter presses the default button and Escape the close box in the dialogs
// without a cancel button: both close the switch dialog, which applies its
// switches, and the about box. The key is the dialog's: its repeats reach
// nothing behind it.
TEST_F(Dialogs, EnterAndEscapeCloseTheOtherDialogs) {
  for (int32_t key : {KEY_RETURN, KEY_ESCAPE}) {
    SCOPED_TRACE(key);
    machineSwitches.freePlay = 0;
    choose(IDM_SWITCHES);
    inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, 5);
    inDialog(IDC_CHOICE_LIST, DIALOG_SELECT, 1);
    headlessPostKey(key);
    headlessPostKey(key, true, true);  // held on: an auto-repeat
    pumpEvents(state);
    EXPECT_EQ(machineSwitches.freePlay, 1);
    EXPECT_FALSE(dialogIsOpen(state));
    EXPECT_FALSE(state.quitRequested);
    headlessPostKey(key, false);
    choose(IDM_ABOUT);
    press(key);
    EXPECT_FALSE(dialogIsOpen(state));
  }
  EXPECT_EQ(state.pendingCommand, 0);
}

TEST_F(Dialogs, SameTitleTwiceLoadsTheFirstEnumerated) {
  driver("a.drv", "first", "Same Game");
  driver("b.drv", "second", "SAME GAME");
  openGameList();
  EXPECT_EQ(items(IDC_GAME_LIST).size(), 2u);
  inDialog(IDC_GAME_LIST, DIALOG_SELECT, 1);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "first.drv");
}

// A driver file that cannot be offered is listed by its file name with the
// reason; choosing it loads nothing and says why, over the list, which stays
// open for another choice.
TEST_F(Dialogs, UnreadableDriverIsListedByItsFileNameAndLoadsNothing) {
  driver("b.drv", "good", "Good Game");
  // Listed, but it cannot be opened (Windows lets no test make a link).
#ifdef _WIN32
  writeFile("drv/a.drv", std::string(MAX_DRIVER_FILE_SIZE + 1, ' '));
  const std::string reason = "cannot be read: larger than 1024 KB";
#else
  ASSERT_EQ(symlink("nowhere.drv", "drv/a.drv"), 0);
  const std::string reason = "cannot be read: a link to a file that does not exist";
#endif
  openGameList();
  const std::vector<std::string> listed = items(IDC_GAME_LIST);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], "a.drv\t" + reason);
  EXPECT_EQ(titles()[1], "Good Game");
  selectTitle("a.drv");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.pendingCommand, 0);
  EXPECT_TRUE(dialogIsOpen(state)) << "the list stays";
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  EXPECT_EQ(headlessMessageBoxes()[0].text, "The driver file 'a.drv' cannot be loaded (" + reason + ").");
  inDialog(IDC_GAME_LIST, DIALOG_DOUBLE_CLICK, 0);  // a double click on it does no more
  EXPECT_TRUE(dialogIsOpen(state));
  EXPECT_EQ(headlessMessageBoxes().size(), 2u);
  selectTitle("Good Game");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_EQ(state.pendingCommand, CMD_LOAD);
  EXPECT_EQ(state.selectedDriver, "good.drv");
}

TEST_F(Dialogs, DirectoryThatLeadsOutOfTheDriverFolderIsNotOffered) {
  driver("a.drv", "../../elsewhere/evil", "Evil");
  driver("b.drv", "..", "Dots");
  driver("c.drv", "good", "Good");
  openGameList();
  const std::vector<std::string> listed = items(IDC_GAME_LIST);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], "a.drv\tits DIRECTORY '../../elsewhere/evil' is not a plain file name");
  EXPECT_EQ(listed[1], "b.drv\tits DIRECTORY '..' is not a plain file name");
  EXPECT_EQ(titles()[2], "Good");
  selectTitle("a.drv");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.pendingCommand, 0);
  EXPECT_EQ(headlessMessageBoxes().size(), 1u);
}

TEST_F(Dialogs, MoreThanAThousandDriversAreAllListed) {
  for (int i = 0; i < 1030; ++i) {
    char name[16], title[16];
    std::snprintf(name, sizeof name, "g%d", i);
    std::snprintf(title, sizeof title, "Game %d", i);
    driver(std::string(name) + ".drv", name, title);
  }
  openGameList();
  EXPECT_EQ(items(IDC_GAME_LIST).size(), 1030u);
  selectTitle("Game 1029");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "g1029.drv");
}

TEST_F(Dialogs, NothingSelectedLoadsEntryZero) {
  driver("a.drv", "zed", "Zed");
  driver("b.drv", "alpha", "Alpha");
  openGameList();
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "zed.drv");  // the first file read, not the first title shown
}

TEST_F(Dialogs, NoDriversGivesTheMessageAndAnEmptyLoad) {
  state.selectedDriver = "stale.drv";
  openGameList();
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "No game drivers found");
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Error");
  EXPECT_EQ(state.selectedDriver, "") << "filling the list forgets the earlier choice";
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.pendingCommand, CMD_LOAD);
  EXPECT_EQ(state.selectedDriver, "");
}

TEST_F(Dialogs, GameListReadsDrvdirByPathAndNeverChangesTheCurrentDirectory) {
  driver("a.drv", "alpha", "Alpha");
  char before[4096], after[4096] = "";
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  openGameList();
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "alpha.drv");

  // Without Drvdir the current directory is listed.
  settings.drvdir.reset();
  writeFile("here.drv", "[general] GAMENAME Here DIRECTORY here");
  openGameList();
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "here.drv");
}

// Drvdir names the folder the list is read from, as a directory is entered:
// it needs no trailing separator, and a folder that cannot be entered leaves
// the current directory to be listed.
TEST_F(Dialogs, DrvdirIsTheFolderToListOrElseTheCurrentDirectory) {
  driver("a.drv", "alpha", "Alpha");
  writeFile("here.drv", "[general] GAMENAME Here DIRECTORY here");
  const struct {
    const char* drvdir;
    std::vector<std::string> titles;
    const char* chosen;
  } cases[] = {
      {"drv", {"Alpha"}, "alpha.drv"},
      {"drv/", {"Alpha"}, "alpha.drv"},
      {"no/such/folder/", {"Here"}, "here.drv"},
      {"here.drv", {"Here"}, "here.drv"},  // a file, not a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drvdir);
    settings.drvdir = c.drvdir;
    openGameList();
    EXPECT_EQ(titles(), c.titles);
    inDialog(IDC_OK, DIALOG_BUTTON);
    EXPECT_EQ(state.selectedDriver, c.chosen);
  }
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

// The list reads a driver's header as the load does, by position: without
// GAMENAME or DIRECTORY where they stand (or with an empty value) the file
// is listed by its name with the key it lacks, and nothing is offered for
// loading; keys in another order are not where the load looks either.
TEST_F(Dialogs, DriverWithoutKeysIsListedByItsFileName) {
  writeFile("drv/v.drv", "[general] DIRECTORY v GAMENAME \"Vee\"\n");
  writeFile("drv/w.drv", "# nothing here #");
  writeFile("drv/x.drv", "[general] DIRECTORY x\n");
  writeFile("drv/y.drv", "[general] GAMENAME \"Why\"\n");
  writeFile("drv/z.drv", "[general] GAMENAME \"\" DIRECTORY z\n");
  openGameList();
  EXPECT_EQ(items(IDC_GAME_LIST),
            (std::vector<std::string>{"v.drv\tno GAMENAME", "w.drv\tno GAMENAME", "x.drv\tno GAMENAME",
                                      "y.drv\tno DIRECTORY", "z.drv\tno GAMENAME"}));
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(state.selectedDriver, "");
}

// Beside each title its set's state, found without loading: complete, or
// the files missing and too short (a few named, then how many more), or why
// the driver would be refused; then how many warnings the driver check has.
TEST_F(Dialogs, EachTitleShowsWhetherItsSetIsComplete) {
  const std::string stripes = runner_game::driver();
  auto withRoms = [&](const std::string& title, const std::string& graphics, const std::string& program) {
    std::string text = stripes;
    text.replace(text.find("Runner Stripes"), 14, title);
    text.replace(text.find("g.bin"), 5, graphics);
    text.replace(text.find("p.bin"), 5, program);
    return text;
  };
  runner_game::write(dir);
  writeFile("short.bin", "abc");
  writeFile("drv/a.drv", withRoms("Complete", "g.bin", "p.bin"));
  writeFile("drv/b.drv", withRoms("Gone", "x.bin", "y.bin"));
  writeFile("drv/c.drv", withRoms("Cut", "short.bin", "p.bin"));
  writeFile("drv/d.drv", withRoms("Both", "short.bin", "y.bin"));
  writeFile("drv/e.drv",
            "[general] GAMENAME Broken DIRECTORY broken\n[graphics] gfx 10 LOADROM g.bin 20 0\n");
  std::string warned = withRoms("Warned", "g.bin", "p.bin");
  warned.replace(warned.find("p.bin 10000 0"), 13, "p.bin 8000 0");  // p.bin is longer than that
  warned.replace(warned.find("ff0000 ffffff MAINRAM\n"), 21, "ff0000 ffffff WORKRAM\n");
  writeFile("drv/f.drv", warned);
  testing::internal::CaptureStdout();
  openGameList();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is loaded or reported";
  EXPECT_EQ(items(IDC_GAME_LIST),
            (std::vector<std::string>{
                "Both\tmissing y.bin; too short short.bin",
                "Broken\tdriver refused: This [graphics] line reaches past the graphics image:",
                "Complete\tcomplete",
                "Cut\ttoo short short.bin",
                "Gone\tmissing x.bin, y.bin",
                "Warned\tcomplete; 2 driver warnings",
            }));
  EXPECT_TRUE(headlessMessageBoxes().empty());
  inDialog(IDC_CANCEL, DIALOG_BUTTON);
}

// An event of a dialog that has closed since (the host drew it one present
// earlier) reaches nothing; nor does one of no control the dialog has.
TEST_F(Dialogs, EventsOfAnotherDialogOrNoControlAreIgnored) {
  driver("a.drv", "alpha", "Alpha");
  openGameList();
  present(state);
  HostEvent stale{HOST_DIALOG, IDC_OK};
  stale.action = DIALOG_BUTTON;
  stale.dialog = state.dialog.serial - 1;
  headlessPost(stale);
  pumpEvents(state);
  EXPECT_TRUE(dialogIsOpen(state));
  inDialog(IDC_GAME_LIST, DIALOG_SELECT, 7);  // no such entry
  inDialog(IDC_VOLUME, DIALOG_SLIDE, 50);     // no such control here
  EXPECT_EQ(listSelection(state.dialog, IDC_GAME_LIST), -1);
  EXPECT_TRUE(dialogIsOpen(state));
  EXPECT_EQ(state.pendingCommand, 0);
}

// ---- Switch dialog ---------------------------------------------------------
class SwitchDialog : public Dialogs {
 protected:
  struct Shown {
    std::string switchName, choice;
  };
  Shown shown() const {
    const int s = listSelection(state.dialog, IDC_SWITCH_LIST),
              c = listSelection(state.dialog, IDC_CHOICE_LIST);
    return {listText(state.dialog, IDC_SWITCH_LIST, s), listText(state.dialog, IDC_CHOICE_LIST, c)};
  }
};

TEST_F(SwitchDialog, FirstOpeningShowsSideAAndClosingAppliesTheDefaults) {
  machineSwitches = {1, 1, 1, 1, 1, 1, 2};
  choose(IDM_SWITCHES);
  EXPECT_EQ(shown().switchName, "Side A");
  EXPECT_EQ(shown().choice, "1 coin/1 credit");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(machineSwitches.testMode, 0);
  EXPECT_EQ(machineSwitches.continueMode, 0);
  EXPECT_EQ(machineSwitches.freePlay, 0);
  EXPECT_EQ(machineSwitches.playerCount, 0);
  EXPECT_EQ(machineSwitches.demoSounds, 1);  // not the dialog's
  EXPECT_EQ(machineSwitches.videoFlip, 1);
}

TEST_F(SwitchDialog, ChoicesAreRememberedAcrossSwitchesAndOpenings) {
  choose(IDM_SWITCHES);
  inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, 5);  // Free play
  inDialog(IDC_CHOICE_LIST, DIALOG_SELECT, 1);  // On
  inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, 6);  // Test mode
  inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, 5);
  EXPECT_EQ(shown().switchName, "Free play");
  EXPECT_EQ(shown().choice, "On");
  inDialog(0, DIALOG_CLOSE);
  EXPECT_EQ(machineSwitches.freePlay, 1);

  // Reopened, the dialog starts at "Side A" again; "Free play" still shows "On".
  choose(IDM_SWITCHES);
  EXPECT_EQ(shown().switchName, "Side A");
  inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, 5);
  EXPECT_EQ(shown().switchName, "Free play");
  EXPECT_EQ(shown().choice, "On");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(machineSwitches.freePlay, 1);
}

TEST_F(SwitchDialog, ClosingAppliesTheFourSwitches) {
  const struct { int switchIndex, choice; } picks[] = {{4, 1}, {5, 1}, {6, 1}, {7, 3}, {2, 4}};
  choose(IDM_SWITCHES);
  for (const auto& pick : picks) {
    inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, pick.switchIndex);
    inDialog(IDC_CHOICE_LIST, DIALOG_SELECT, pick.choice);
  }
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(machineSwitches.continueMode, 1);
  EXPECT_EQ(machineSwitches.freePlay, 1);
  EXPECT_EQ(machineSwitches.testMode, 1);
  EXPECT_EQ(machineSwitches.playerCount, 3);
  EXPECT_EQ(state.dialogs.switches.choices[2], 4);  // Difficulty: remembered, applied to nothing

  choose(IDM_SWITCHES);
  inDialog(IDC_NORMAL, DIALOG_BUTTON);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(machineSwitches.continueMode, 0);
  EXPECT_EQ(machineSwitches.freePlay, 0);
  EXPECT_EQ(machineSwitches.testMode, 0);
  EXPECT_EQ(machineSwitches.playerCount, 0);
  for (int32_t choice : state.dialogs.switches.choices) EXPECT_EQ(choice, 0);
}

TEST_F(SwitchDialog, ChoiceListsMatchEachSwitch) {
  const struct {
    int index;
    std::vector<std::string> choices;
  } expected[] = {
      {0,
       {"1 coin/1 credit", "1 coin/2 credit", "1 coin/3 credit", "1 coin/4 credit", "1 coin/6 credit",
        "2 coin/1 credit", "3 coin/1 credit", "4 coin/1 credit"}},
      {2, {"Very easy", "Easy", "Normal", "Difficult", "Very difficult"}},
      {3, {"Off", "On"}},
      {7, {"1", "2", "3", "4"}},
  };
  choose(IDM_SWITCHES);
  EXPECT_EQ(items(IDC_SWITCH_LIST),
            (std::vector<std::string>{"Side A", "Side B", "Difficulty", "Demo sound", "Continue", "Free play",
                                      "Test mode", "Number of players"}));
  for (const auto& e : expected) {
    inDialog(IDC_SWITCH_LIST, DIALOG_SELECT, e.index);
    EXPECT_EQ(items(IDC_CHOICE_LIST), e.choices) << e.index;
  }
  inDialog(IDC_OK, DIALOG_BUTTON);
}

TEST_F(Dialogs, AboutBoxClosesWithOkAndWithItsCloseBox) {
  choose(IDM_ABOUT);
  present(state);
  EXPECT_EQ(headlessShown().dialog.resource, &aboutTemplate);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_FALSE(dialogIsOpen(state));
  choose(IDM_ABOUT);
  inDialog(0, DIALOG_CLOSE);
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_EQ(state.pendingCommand, 0);
  EXPECT_EQ(aboutTemplate.caption, std::string("About"));
  for (int i = 0; i < aboutTemplate.controlCount; ++i) {
    const char* text = aboutTemplate.controls[i].text;
    EXPECT_EQ(std::string(text ? text : "").find("Windows"), std::string::npos) << (text ? text : "");
  }
}

}  // namespace
