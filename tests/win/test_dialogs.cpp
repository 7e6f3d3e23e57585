/*
 * Drives the game list, the switch dialog and the about box without a screen. A test first queues
 * the input a dialog is to receive and then sends the menu command that opens it; the steps are
 * used up in order while the dialog is open, so the one that closes it is queued last. What the
 * dialog showed must be copied by a queued call, since it is gone when the command returns. The
 * results are then read from shared state: the pending command, the selected driver, the machine
 * switches and the message boxes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/headless/runner_game.h"
#include "tests/win/win_fixture.h"

namespace {

// Opens and activates the main window and points Drvdir at an empty "drv" folder, given relative
// to the current directory. Each test fills the folder with the drivers it needs.
class Dialogs : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    openWindow();
    activate();
    mkdir("drv", 0755);
    settings.drvdir = "drv/";
  }
  // Writes the least a driver needs to be offered. shortName goes into DIRECTORY, from which the
  // name to load is made, and may differ from the file's own name.
  void driver(const std::string& file, const std::string& shortName, const std::string& title) {
    writeFile("drv/" + file, "[general]\nDIRECTORY " + shortName + "\nGAMENAME \"" + title + "\"\n");
  }
  std::vector<std::string> listed;
  // The listed entries' first column: the titles (or file names).
  std::vector<std::string> titles() const {
    std::vector<std::string> firsts;
    // "Cut\ttoo short short.bin" gives "Cut". An entry without a tab is kept whole, as find then
    // gives npos.
    for (const std::string& entry : listed) firsts.push_back(entry.substr(0, entry.find('\t')));
    return firsts;
  }
  // Queues a copy of the list's entries into listed. It must be queued before the step that closes
  // the dialog.
  void noteGameList() {
    headlessQueueDialogCall(
        [this](PlatformWindow dialog) { listed = headlessListBoxItems(dialog, IDC_GAME_LIST); });
  }
};

TEST_F(Dialogs, GameListShowsSortedTitlesAndLoadsTheChosenDriver) {
  driver("b.drv", "sf2", "Street Fighter II");
  driver("a.drv", "1941", "1941: Counter Attack");
  driver("c.DRV", "ffight", "Final Fight");
  writeFile("drv/readme.txt", "not a driver");
  noteGameList();
  headlessQueueDialogSelectText(IDC_GAME_LIST, "Final Fight");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  // Rows are sorted by title, not by file name. "c.DRV" counts as a driver in spite of its
  // capitals, and readme.txt is left out.
  EXPECT_EQ(titles(), (std::vector<std::string>{"1941: Counter Attack", "Final Fight", "Street Fighter II"}));
  EXPECT_EQ(pendingCommand, CMD_LOAD);
  // Made from DIRECTORY ffight, though the file itself is called c.DRV.
  EXPECT_STREQ(selectedDriver(), "ffight.drv");
  EXPECT_FALSE(dialogIsOpen());
  EXPECT_EQ(headlessDialogStarved(), 0);
}

TEST_F(Dialogs, DriverNameComesFromDirectoryNotTheFileName) {
  driver("other.drv", "sf2ce", "Champion Edition");
  headlessQueueDialogSelect(IDC_GAME_LIST, 0);
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_EQ(pendingCommand, CMD_LOAD);
  EXPECT_STREQ(selectedDriver(), "sf2ce.drv");
}

// "Avbryt", Escape and the close box close the list and load nothing, also
// with a title selected; "&Last", Enter and a double click load the
// selected title.
TEST_F(Dialogs, GameListCancelsThreeWaysAndLoadsThreeWays) {
  driver("a.drv", "a", "Alpha");
  driver("b.drv", "b", "Beta");
  // Each close function only queues its input; the dialog receives it later, inside command.
  const struct {
    const char* way;
    std::function<void()> close;
    bool loads;
  } cases[] = {
      {"Avbryt", [] { headlessQueueDialogClick(IDC_CANCEL); }, false},
      {"Escape", [] { headlessQueueDialogKey(VK_ESCAPE_KEY); }, false},
      {"close box", [] { headlessQueueDialogCloseBox(); }, false},
      {"&Last", [] { headlessQueueDialogClick(IDC_OK); }, true},
      {"Enter", [] { headlessQueueDialogKey(VK_RETURN_KEY); }, true},
      {"double click", [] { headlessQueueDialogDoubleClick(IDC_GAME_LIST, 1); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    // Cleared for each way of closing, so a load left from the round before cannot pass for a new
    // one.
    pendingCommand = 0;
    // Row 1 is "Beta". A title is selected in the cancelling cases too, to show that a selection
    // alone loads nothing.
    headlessQueueDialogSelect(IDC_GAME_LIST, 1);
    c.close();
    command(IDM_LOAD);
    EXPECT_FALSE(dialogIsOpen());
    EXPECT_EQ(headlessDialogStarved(), 0) << "the list should close by itself";
    EXPECT_EQ(pendingCommand, c.loads ? CMD_LOAD : 0);
    EXPECT_STREQ(selectedDriver(), c.loads ? "b.drv" : "");
  }
  // One dialog for each case, so no round opened a second one or none.
  EXPECT_EQ(headlessDialogsCreated().size(), std::size(cases));
}

// Enter presses the default button and Escape the close box in the dialogs
// without a cancel button: both close the switch dialog, which applies its
// switches, and the about box.
TEST_F(Dialogs, EnterAndEscapeCloseTheOtherDialogs) {
  for (int key : {VK_RETURN_KEY, VK_ESCAPE_KEY}) {
    SCOPED_TRACE(key);
    // Reset for each key, so that each must apply the switch by itself.
    machineSwitches.freePlay = 0;
    // Switch 5 is "Free play" and its choice 1 is "On".
    headlessQueueDialogSelect(IDC_SWITCH_LIST, 5);
    headlessQueueDialogSelect(IDC_CHOICE_LIST, 1);
    headlessQueueDialogKey(key);
    command(IDM_SWITCHES);
    EXPECT_EQ(machineSwitches.freePlay, 1);
    // The key queued before was used up by the switch dialog, so the about box needs its own.
    headlessQueueDialogKey(key);
    command(IDM_ABOUT);
    EXPECT_FALSE(dialogIsOpen());
  }
  EXPECT_EQ(headlessDialogStarved(), 0);
  EXPECT_EQ(pendingCommand, 0);
}

// The two titles differ only in case. Row 1 is selected, yet the driver loaded is the first one,
// so equal titles lead to one driver whichever row is picked.
TEST_F(Dialogs, SameTitleTwiceLoadsTheFirstEnumerated) {
  driver("a.drv", "first", "Same Game");
  driver("b.drv", "second", "SAME GAME");
  noteGameList();
  headlessQueueDialogSelect(IDC_GAME_LIST, 1);
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_STREQ(selectedDriver(), "first.drv");
}

// A driver file that cannot be offered is listed by its file name with the
// reason; choosing it loads nothing and says why.
TEST_F(Dialogs, UnreadableDriverIsListedByItsFileNameAndLoadsNothing) {
  driver("b.drv", "good", "Good Game");
  ASSERT_EQ(symlink("nowhere.drv", "drv/a.drv"), 0);  // listed, but cannot be opened
  // Both rows are noted before the selection, which goes by the text of the first column.
  noteGameList();
  headlessQueueDialogSelectText(IDC_GAME_LIST, "a.drv");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], "a.drv\tcannot be read: a link to a file that does not exist");
  EXPECT_EQ(titles()[1], "Good Game");
  EXPECT_EQ(pendingCommand, 0);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(
      headlessMessageBoxes()[0].text,
      "The driver file 'a.drv' cannot be loaded (cannot be read: a link to a file that does not exist).");
}

// DIRECTORY becomes the name of the driver to load, so a value that is a path is refused, as is
// "..". Such a file stays in the list under its file name with the value quoted, and choosing it
// gives a message and no load.
TEST_F(Dialogs, DirectoryThatLeadsOutOfTheDriverFolderIsNotOffered) {
  driver("a.drv", "../../elsewhere/evil", "Evil");
  driver("b.drv", "..", "Dots");
  driver("c.drv", "good", "Good");
  noteGameList();
  headlessQueueDialogSelectText(IDC_GAME_LIST, "a.drv");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], "a.drv\tits DIRECTORY '../../elsewhere/evil' is not a plain file name");
  EXPECT_EQ(listed[1], "b.drv\tits DIRECTORY '..' is not a plain file name");
  EXPECT_EQ(titles()[2], "Good");
  EXPECT_EQ(pendingCommand, 0);
  EXPECT_EQ(headlessMessageBoxes().size(), 1u);
}

TEST_F(Dialogs, MoreThanAThousandDriversAreAllListed) {
  for (int i = 0; i < 1030; ++i) {
    // The longest texts, "g1029" and "Game 1029", fit in 16 bytes with their terminator.
    char name[16], title[16];
    std::snprintf(name, sizeof name, "g%d", i);
    std::snprintf(title, sizeof title, "Game %d", i);
    driver(std::string(name) + ".drv", name, title);
  }
  size_t count = 0;
  headlessQueueDialogCall(
      [&](PlatformWindow dialog) { count = headlessListBoxItems(dialog, IDC_GAME_LIST).size(); });
  // The driver written last is chosen, to show that entries past the first thousand can be loaded
  // and not only seen.
  headlessQueueDialogSelectText(IDC_GAME_LIST, "Game 1029");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_EQ(count, 1030u);
  EXPECT_STREQ(selectedDriver(), "g1029.drv");
}

TEST_F(Dialogs, NothingSelectedLoadsEntryZero) {
  driver("a.drv", "zed", "Zed");
  driver("b.drv", "alpha", "Alpha");
  // No selection is queued before OK. "Alpha" is the first row shown, but entry 0 is the first
  // file read, a.drv with the title "Zed".
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_STREQ(selectedDriver(), "zed.drv");  // the first file read, not the first title shown
}

TEST_F(Dialogs, NoDriversGivesTheMessageAndAnEmptyLoad) {
  // A name left from earlier must not survive an empty list, or OK would load it.
  setSelectedDriver("stale.drv");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "No game drivers found");
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Error");
  // OK still asks for a load here, only with an empty driver name.
  EXPECT_EQ(pendingCommand, CMD_LOAD);
  EXPECT_STREQ(selectedDriver(), "");
}

TEST_F(Dialogs, FillingTheListForgetsTheEarlierChoice) {
  driver("a.drv", "alpha", "Alpha");
  setSelectedDriver("alpha.drv");
  // The marker differs from the expected empty string, so the check also proves that the queued
  // call ran.
  std::string duringFill = "unset";
  headlessQueueDialogCall([&](PlatformWindow) { duringFill = selectedDriver(); });
  // Cancelling keeps a new choice from being made after the list was filled.
  headlessQueueDialogClick(IDC_CANCEL);
  command(IDM_LOAD);
  EXPECT_EQ(duringFill, "");
}

TEST_F(Dialogs, GameListReadsDrvdirByPathAndNeverChangesTheCurrentDirectory) {
  driver("a.drv", "alpha", "Alpha");
  char before[4096], during[4096] = "";
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // Taken while the list is open, which is when a temporary change of directory would show.
  headlessQueueDialogCall([&](PlatformWindow) { ASSERT_NE(getcwd(during, sizeof during), nullptr); });
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_STREQ(during, before);
  EXPECT_STREQ(selectedDriver(), "alpha.drv");

  // Without Drvdir the current directory is listed.
  settings.drvdir.reset();
  // The keys may share one line, and values without spaces need no quotes.
  writeFile("here.drv", "DIRECTORY here GAMENAME Here");
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_STREQ(selectedDriver(), "here.drv");
}

// Drvdir names the folder the list is read from, as a directory is entered:
// it needs no trailing separator, and a folder that cannot be entered leaves
// the current directory to be listed.
TEST_F(Dialogs, DrvdirIsTheFolderToListOrElseTheCurrentDirectory) {
  // The two folders hold different titles, so the list itself tells which one was read.
  driver("a.drv", "alpha", "Alpha");
  writeFile("here.drv", "DIRECTORY here GAMENAME Here");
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
    // Emptied so that a round in which the list was never noted cannot pass on the titles of the
    // round before.
    listed.clear();
    noteGameList();
    headlessQueueDialogClick(IDC_OK);
    command(IDM_LOAD);
    EXPECT_EQ(titles(), c.titles);
    EXPECT_STREQ(selectedDriver(), c.chosen);
  }
  // Falling back to the current directory is silent.
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

// Without DIRECTORY or GAMENAME (or with an empty one) the file is listed by
// its name with the key it lacks; nothing is offered for loading.
TEST_F(Dialogs, DriverWithoutKeysIsListedByItsFileName) {
  // Both keys are missing here, and the entry names DIRECTORY alone: one missing key is reported,
  // not each.
  writeFile("drv/w.drv", "# nothing here #");
  writeFile("drv/x.drv", "[general] DIRECTORY x\n");
  writeFile("drv/y.drv", "[general] GAMENAME \"Why\"\n");
  // The key is present but its value is empty, which counts the same as no GAMENAME at all.
  writeFile("drv/z.drv", "[general] GAMENAME \"\" DIRECTORY z\n");
  noteGameList();
  // Nothing is selected, so OK means entry 0, w.drv, which cannot be loaded, and the driver name
  // stays empty.
  headlessQueueDialogClick(IDC_OK);
  command(IDM_LOAD);
  EXPECT_EQ(listed, (std::vector<std::string>{"w.drv\tno DIRECTORY", "x.drv\tno GAMENAME",
                                              "y.drv\tno DIRECTORY", "z.drv\tno GAMENAME"}));
  EXPECT_STREQ(selectedDriver(), "");
}

// Beside each title its set's state, found without loading: complete, or
// the files missing and too short (a few named, then how many more), or why
// the driver would be refused; then how many warnings the driver check has.
TEST_F(Dialogs, EachTitleShowsWhetherItsSetIsComplete) {
  const std::string stripes = runner_game::driver();
  // Makes a variant of the runner game's driver with another title and other ROM names. Each
  // replace changes the first occurrence only, and the lengths 14, 5 and 5 are those of the texts
  // searched for, so they must change together with them.
  auto withRoms = [&](const std::string& title, const std::string& graphics, const std::string& program) {
    std::string text = stripes;
    text.replace(text.find("Runner Stripes"), 14, title);
    text.replace(text.find("g.bin"), 5, graphics);
    text.replace(text.find("p.bin"), 5, program);
    return text;
  };
  runner_game::write(dir);
  // Three bytes, fewer than the driver wants from its graphics file, so the set counts as too
  // short and not as missing.
  writeFile("short.bin", "abc");
  writeFile("drv/a.drv", withRoms("Complete", "g.bin", "p.bin"));
  writeFile("drv/b.drv", withRoms("Gone", "x.bin", "y.bin"));
  writeFile("drv/c.drv", withRoms("Cut", "short.bin", "p.bin"));
  writeFile("drv/d.drv", withRoms("Both", "short.bin", "y.bin"));
  // The line asks for 20 from an image of 10, so the driver is refused before its files matter.
  writeFile("drv/e.drv",
            "[general] GAMENAME Broken DIRECTORY broken\n[graphics] gfx 10 LOADROM g.bin 20 0\n");
  // Starts from a set that is listed as plain "complete"; the two edits below account for the "2
  // driver warnings".
  std::string warned = withRoms("Warned", "g.bin", "p.bin");
  warned.replace(warned.find("p.bin 10000 0"), 13, "p.bin 8000 0");  // p.bin is longer than that
  warned.replace(warned.find("ff0000 ffffff MAINRAM\n"), 21, "ff0000 ffffff WORKRAM\n");
  writeFile("drv/f.drv", warned);
  noteGameList();
  headlessQueueDialogClick(IDC_CANCEL);
  // Standard output is captured around the command alone, to show that checking the sets prints
  // nothing.
  testing::internal::CaptureStdout();
  command(IDM_LOAD);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is loaded or reported";
  // Missing files come before those too short, joined by a semicolon. The rows are in title order,
  // so the driver d.drv comes first as "Both".
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "Both\tmissing y.bin; too short short.bin",
                        "Broken\tdriver refused: This [graphics] line reaches past the graphics image:",
                        "Complete\tcomplete",
                        "Cut\ttoo short short.bin",
                        "Gone\tmissing x.bin, y.bin",
                        "Warned\tcomplete; 2 driver warnings",
                    }));
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

// ---- Switch dialog ---------------------------------------------------------
class SwitchDialog : public Dialogs {
 protected:
  // The selected row of each of the two lists, as text.
  struct Shown {
    std::string switchName, choice;
  };
  Shown shown;
  // Queues a copy of both selections. What it records is the state after the steps queued before
  // it.
  void noteShown() {
    headlessQueueDialogCall([this](PlatformWindow dialog) {
      auto switches = headlessListBoxItems(dialog, IDC_SWITCH_LIST);
      auto choices = headlessListBoxItems(dialog, IDC_CHOICE_LIST);
      // A negative selection means that no row is selected, and is recorded as an empty string so
      // that it never indexes the lists.
      int s = platformListBoxSelection(dialog, IDC_SWITCH_LIST),
          c = platformListBoxSelection(dialog, IDC_CHOICE_LIST);
      shown = {s >= 0 ? switches[s] : "", c >= 0 ? choices[c] : ""};
    });
  }
};

TEST_F(SwitchDialog, FirstOpeningShowsSideAAndClosingAppliesTheDefaults) {
  // Each field starts away from zero, so a field the dialog sets to its default can be told from
  // one it leaves alone.
  machineSwitches = {1, 1, 1, 1, 1, 1, 2};
  noteShown();
  headlessQueueDialogClick(IDC_OK);
  // Nothing was picked, yet OK still applies the remembered choices, which are all 0 at first.
  command(IDM_SWITCHES);
  EXPECT_EQ(shown.switchName, "Side A");
  EXPECT_EQ(shown.choice, "1 coin/1 credit");
  EXPECT_EQ(machineSwitches.testMode, 0);
  EXPECT_EQ(machineSwitches.continueMode, 0);
  EXPECT_EQ(machineSwitches.freePlay, 0);
  EXPECT_EQ(machineSwitches.playerCount, 0);
  EXPECT_EQ(machineSwitches.demoSounds, 1);  // not the dialog's
  EXPECT_EQ(machineSwitches.videoFlip, 1);
}

TEST_F(SwitchDialog, ChoicesAreRememberedAcrossSwitchesAndOpenings) {
  headlessQueueDialogSelect(IDC_SWITCH_LIST, 5);  // Free play
  headlessQueueDialogSelect(IDC_CHOICE_LIST, 1);  // On
  // Leaving "Free play" for another switch and coming back makes the choice list fill again, so
  // "On" must come from memory.
  headlessQueueDialogSelect(IDC_SWITCH_LIST, 6);  // Test mode
  headlessQueueDialogSelect(IDC_SWITCH_LIST, 5);
  noteShown();
  // The close box applies the switches just as OK does; in this dialog it does not cancel.
  headlessQueueDialogCloseBox();
  command(IDM_SWITCHES);
  EXPECT_EQ(shown.switchName, "Free play");
  EXPECT_EQ(shown.choice, "On");
  EXPECT_EQ(machineSwitches.freePlay, 1);

  // Reopened, the dialog starts at "Side A" again; "Free play" still shows "On".
  headlessQueueDialogSelect(IDC_SWITCH_LIST, 5);
  noteShown();
  headlessQueueDialogClick(IDC_OK);
  command(IDM_SWITCHES);
  EXPECT_EQ(shown.switchName, "Free play");
  EXPECT_EQ(shown.choice, "On");
  EXPECT_EQ(machineSwitches.freePlay, 1);
}

TEST_F(SwitchDialog, ClosingAppliesTheFourSwitches) {
  // Choices are row numbers, and the player switch stores the row as it is: row 3 reads "4", and
  // playerCount becomes 3.
  const struct { int switchIndex, choice; } picks[] = {{4, 1}, {5, 1}, {6, 1}, {7, 3}, {2, 4}};
  for (const auto& pick : picks) {
    headlessQueueDialogSelect(IDC_SWITCH_LIST, pick.switchIndex);
    headlessQueueDialogSelect(IDC_CHOICE_LIST, pick.choice);
  }
  headlessQueueDialogClick(IDC_OK);
  command(IDM_SWITCHES);
  EXPECT_EQ(machineSwitches.continueMode, 1);
  EXPECT_EQ(machineSwitches.freePlay, 1);
  EXPECT_EQ(machineSwitches.testMode, 1);
  EXPECT_EQ(machineSwitches.playerCount, 3);
  EXPECT_EQ(switchMemory.choices[2], 4);  // Difficulty: remembered, applied to nothing

  // The button puts every remembered choice back to 0 without closing the dialog, so OK is still
  // needed to apply them.
  headlessQueueDialogClick(IDC_NORMAL);
  headlessQueueDialogClick(IDC_OK);
  command(IDM_SWITCHES);
  EXPECT_EQ(machineSwitches.continueMode, 0);
  EXPECT_EQ(machineSwitches.freePlay, 0);
  EXPECT_EQ(machineSwitches.testMode, 0);
  EXPECT_EQ(machineSwitches.playerCount, 0);
  // The memory itself is cleared, also for switches that are applied to nothing, such as
  // Difficulty, which held 4.
  for (int32_t choice : switchMemory.choices) EXPECT_EQ(choice, 0);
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
  std::vector<std::string> switches;
  // The whole table is checked in one opening: each round queues a selection and a look at the
  // list it fills.
  for (const auto& e : expected) {
    headlessQueueDialogSelect(IDC_SWITCH_LIST, e.index);
    // These calls run later, inside command, so what they capture by reference must live until
    // then; expected and switches last for the whole test.
    headlessQueueDialogCall([&](PlatformWindow dialog) {
      switches = headlessListBoxItems(dialog, IDC_SWITCH_LIST);
      EXPECT_EQ(headlessListBoxItems(dialog, IDC_CHOICE_LIST), e.choices) << e.index;
    });
  }
  headlessQueueDialogClick(IDC_OK);
  command(IDM_SWITCHES);
  EXPECT_EQ(switches, (std::vector<std::string>{"Side A", "Side B", "Difficulty", "Demo sound", "Continue",
                                                "Free play", "Test mode", "Number of players"}));
}

TEST_F(Dialogs, AboutBoxClosesWithOkAndWithItsCloseBox) {
  headlessQueueDialogClick(IDC_OK);
  command(IDM_ABOUT);
  EXPECT_FALSE(dialogIsOpen());
  headlessQueueDialogCloseBox();
  command(IDM_ABOUT);
  EXPECT_FALSE(dialogIsOpen());
  // Two openings, both of the about box, so neither command opened anything else.
  EXPECT_EQ(headlessDialogsCreated(), (std::vector<int32_t>{IDD_ABOUT, IDD_ABOUT}));
  EXPECT_EQ(headlessDialogStarved(), 0);
  EXPECT_EQ(pendingCommand, 0);
  EXPECT_EQ(aboutTemplate.caption, std::string("About"));
}

TEST_F(Dialogs, DialogMovesArePassedToTheMainWindow) {
  // Holds the count before the move at first and the difference afterwards.
  int blits = 0;
  headlessQueueDialogCall([&](PlatformWindow dialog) {
    blits = headlessBlitCount();
    // The message is only posted here. The dialog handles it after this call returns, so the
    // second count needs a queued call of its own.
    platformPostMessage(dialog, WM_MOVE, 0, 0);
  });
  headlessQueueDialogCall([&](PlatformWindow) { blits = headlessBlitCount() - blits; });
  headlessQueueDialogClick(IDC_OK);
  command(IDM_ABOUT);
  // The move went to the dialog, but the single new blit shows that the main window redrew its
  // picture once.
  EXPECT_EQ(blits, 1);
}

// Menu commands that wait while a dialog is open are handled together when
// it closes: the slot keeps only the second.
TEST_F(Dialogs, CommandsQueuedDuringADialogLeaveOnlyTheSecond) {
  // Both commands are posted while the about box is open, so they wait in the main window's queue
  // until it closes.
  headlessQueueDialogCall([](PlatformWindow) {
    platformPostMessage(mainWindow, WM_COMMAND, IDM_PAUSE, 0);
    platformPostMessage(mainWindow, WM_COMMAND, IDM_RESET, 0);
  });
  headlessQueueDialogClick(IDC_OK);
  // Posted and not sent through command, so that displayPresent takes it from the queue, opens the
  // dialog and goes on with the waiting messages afterwards.
  platformPostMessage(mainWindow, WM_COMMAND, IDM_ABOUT, 0);
  EXPECT_EQ(displayPresent(), 0);
  // The slot holds one command: reset came after pause and took its place.
  EXPECT_EQ(pendingCommand, CMD_RESET);
}

}  // namespace
