// The recent games of the "&Spill" menu and their file.
#include <sys/stat.h>

#include <cstring>

#include "control/game.h"
#include "desktop/choices_file.h"
#include "desktop/recent_games.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// Plays the recent-games list from load to menu to choices file without loading a real game. A
// load is imitated by setting gameLoaded and gameName and then calling present, which is where a
// newly loaded game enters the list. The outcome is read back as menu captions and as the text of
// the choices file, the one thing that carries the list across restart(). A choice in the list or
// the menu leaves only CMD_LOAD in state.pendingCommand, and the tests clear it by hand as no
// frame loop runs here.
class RecentGamesMenu : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    std::filesystem::create_directory("drv");
    settings.drvdir = "drv/";
    openWindow();
    activate();
  }
  // A game marked loaded by loaded() must not carry over into the next test, where the first
  // present would list it.
  void TearDown() override {
    gameLoaded = 0;
    DesktopTest::TearDown();
  }
  // What the frame loop's load leaves behind when it succeeds.
  void loaded(const std::string& driver) {
    gameLoaded = 1;
    std::strcpy(gameName, driver.c_str());
    present(state);
  }
  // Chosen in the game list, then loaded.
  void loadFromList(const std::string& title) {
    choose(IDM_LOAD);
    const DialogList* list = dialogList(state.dialog, IDC_GAME_LIST);
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_NE(list, nullptr);
    int index = -1;
    // An item's title ends at its first tab; without a tab find gives npos and the whole item is
    // compared. With no match index stays -1 and the assertion below stops the helper.
    for (size_t i = 0; i < list->items.size(); ++i)
      if (list->items[i].substr(0, list->items[i].find('\t')) == title) index = int(i);
    ASSERT_GE(index, 0) << title;
    inDialog(IDC_GAME_LIST, DIALOG_SELECT, index);
    inDialog(IDC_OK, DIALOG_BUTTON);
    ASSERT_EQ(state.pendingCommand, CMD_LOAD);
    state.pendingCommand = 0;
    loaded(state.selectedDriver);
  }
  // Hidden entries must still exist in the menu, so every slot is checked for being found, and
  // only the shown ones are returned, in menu order.
  static std::vector<std::string> shownCaptions() {
    std::vector<std::string> captions;
    for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
      HeadlessMenuItem item = headlessMenuItem(IDM_RECENT_GAME_1 + i);
      EXPECT_TRUE(item.found);
      if (item.shown) captions.push_back(item.caption);
    }
    return captions;
  }
  // A new run in the same folder: fresh window and menu, the list read again.
  void restart() {
    // The log and display are shut down while state still holds them; freshState comes after that.
    // The list is read last, so whatever the menu then shows came from the file.
    diagnosticsClose(state.log);
    displayTerminate(state.display, state.log);
    headlessHostReset();
    freshState();
    openWindow();
    activate();
    readRecentGames(state.recent, state.choices);
    present(state);
  }
  void readList() {
    readRecentGames(state.recent, state.choices);
    present(state);
  }
};

// A missing choices file counts as an empty list: it raises no message, and reading alone does not
// create it.
TEST_F(RecentGamesMenu, MenuStartsWithoutRecentGames) {
  readList();
  EXPECT_TRUE(shownCaptions().empty());
  EXPECT_FALSE(headlessMenuItem(IDM_RECENT_GAMES_END).shown);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_FALSE(fileExists(CHOICES_FILE_NAME));
}

TEST_F(RecentGamesMenu, LastFiveLoadedMostRecentFirstAcrossRuns) {
  writeFile("drv/a.drv", "[general] GAMENAME \"Alpha & Omega\" DIRECTORY alpha");
  writeFile("drv/b.drv", "[general] GAMENAME \"Beta\" DIRECTORY beta");
  writeFile(CHOICES_FILE_NAME, "window.mode=2x\n");  // a later program's key
  readList();
  loadFromList("Alpha & Omega");
  loadFromList("Beta");
  // The loads run alpha, beta, c, d, alpha, e, f. The second alpha moves its entry up instead of
  // adding one, so f, e, alpha, d, c fill the five places and beta falls out.
  for (const char* other : {"c.drv", "d.drv", "alpha.drv", "e.drv", "f.drv"}) loaded(other);
  loaded("f.drv");  // noted once, however many presents follow
  // The ampersand before the digit marks the menu's access key, so one within a title is doubled
  // to be shown as itself; the file keeps it single. A game with no known title goes by its driver
  // name without ".drv".
  const std::vector<std::string> expected = {"&1 f", "&2 e", "&3 Alpha && Omega", "&4 d", "&5 c"};
  EXPECT_EQ(shownCaptions(), expected);
  EXPECT_TRUE(headlessMenuItem(IDM_RECENT_GAMES_END).shown);

  const std::string file = readFile(CHOICES_FILE_NAME);
  EXPECT_NE(file.find("window.mode=2x\n"), std::string::npos) << file;
  EXPECT_NE(file.find("recent1.driver=f.drv\n"), std::string::npos) << file;
  EXPECT_NE(file.find("recent3.title=Alpha & Omega\n"), std::string::npos) << file;
  // The search is case-sensitive: "beta" looks for the driver's name, not the title "Beta".
  EXPECT_EQ(file.find("beta"), std::string::npos) << "the sixth game back is dropped";
  EXPECT_FALSE(fileExists("bravik.ini"));

  // A new run starts with no game loaded; otherwise the present in restart() could list one
  // itself.
  gameLoaded = 0;
  restart();
  EXPECT_EQ(shownCaptions(), expected);
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

TEST_F(RecentGamesMenu, ChoosingAnEntryLoadsItsDriver) {
  for (const char* driver : {"one.drv", "two.drv", "three.drv"}) loaded(driver);
  // The latest load comes first, so the entries are three, two, one, and offset 2 is one.drv.
  choose(IDM_RECENT_GAME_1 + 2);
  EXPECT_EQ(state.pendingCommand, CMD_LOAD);
  EXPECT_EQ(state.selectedDriver, "one.drv");
  state.pendingCommand = 0;
  choose(IDM_RECENT_GAME_1 + 3);  // hidden: there is no fourth game
  EXPECT_EQ(state.pendingCommand, 0);

  // Loaded again, the first game goes back to the top under its own title.
  loaded("one.drv");
  EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"&1 one", "&2 three", "&3 two"}));
}

// The failed load leaves its name in gameName, so the name alone must not list a game; gameLoaded
// has to be set as well.
TEST_F(RecentGamesMenu, FailedLoadIsNotListed) {
  loaded("good.drv");
  gameLoaded = 0;  // the next load failed
  std::strcpy(gameName, "broken.drv");
  present(state);
  EXPECT_EQ(shownCaptions(), std::vector<std::string>{"&1 good"});
  loaded("good.drv");  // loaded again after the failure: still one entry
  EXPECT_EQ(shownCaptions(), std::vector<std::string>{"&1 good"});
}

// Whatever the file holds, the menu offers only plain driver names; the
// user is told what was wrong and where the old file went.
TEST_F(RecentGamesMenu, FaultyFileIsNamedAndOnlyPlainDriversAreOffered) {
  // A line that cannot be parsed moves the whole file to the .bad name, though its good lines
  // still count. A driver name that is refused only loses its entry and the file stays. The last
  // case also lists b.drv twice and expects one entry.
  const struct {
    const char* text;
    std::vector<std::string> captions;
    const char* named;
    bool setAside;
  } cases[] = {
      {"recent1.driver=a.drv\nrecent1.title=A\nnot a line\n", {"&1 A"}, "line 3", true},
      {"recent1.driver=../../etc/passwd\nrecent2.driver=b.drv\nrecent3.driver=sub/c.drv\n",
       {"&1 b"},
       "recent1.driver '../../etc/passwd' is not a plain driver file name",
       false},
      {"recent1.driver=..\nrecent2.driver=b.drv\nrecent3.driver=b.drv\n", {"&1 b"}, "'..'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Message boxes and the .bad file of the previous case would otherwise be counted for this
    // one.
    headlessClearRecords();
    std::remove("bravik-menu.cfg.bad");
    writeFile(CHOICES_FILE_NAME, c.text);
    readList();
    EXPECT_EQ(shownCaptions(), c.captions);
    // One box for each read, even in the second case, where two entries are refused.
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_EQ(headlessMessageBoxes()[0].caption, "Message");
    EXPECT_NE(headlessMessageBoxes()[0].text.find(c.named), std::string::npos)
        << headlessMessageBoxes()[0].text;
    EXPECT_EQ(fileExists("bravik-menu.cfg.bad"), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(readFile("bravik-menu.cfg.bad"), c.text);
    }
  }
}

TEST_F(RecentGamesMenu, SaveFailureIsShownOnceAndTheOldFileKept) {
  writeFile(CHOICES_FILE_NAME, "recent1.driver=old.drv\n");
  readList();
  ASSERT_EQ(chmod(CHOICES_FILE_NAME, 0444), 0);  // a read-only file is never replaced
  // Each load changes the list and so calls for a save, but only the first failure opens a box.
  // The list in memory goes on regardless, so the menu ends as newer, new, old while the file
  // still holds old.drv alone.
  loaded("new.drv");
  loaded("newer.drv");
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Error");
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The recent games could not be saved: cannot write bravik-menu.cfg: it is read-only");
  EXPECT_EQ(readFile(CHOICES_FILE_NAME), "recent1.driver=old.drv\n");
  EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"&1 newer", "&2 new", "&3 old"}));
}

}  // namespace
