// The desktop program in an installed run, headless: the settings from the
// settings folder, every file of the window (the logs, bravik-menu.cfg, the
// EEPROM file, a state, a snapshot, a dump) in the data folder, the game
// list over the user's own drivers and the shipped ones, and folders that
// cannot be made shown as message boxes while the run goes on. The current
// folder is one that has been removed, so that any file made there would
// fail to be made (and say so in a message box).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "desktop/program.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"

namespace {

namespace fs = std::filesystem;

const std::string DEMO_ARCHIVE = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";

class InstalledDesktop : public testing::Test {
 protected:
  void SetUp() override {
    headlessHostReset();
    headlessResetPlatform();
    resetSettings();
    for (const char* folder :
         {"prefix/bin", "prefix/share/bravik32/drv", "prefix/share/bravik32/roms", "home", "gone"})
      fs::create_directories(root.file(folder));
    writeFile(share("bravik.ini"), "Throttle no\nColourDepth 8\nSound no\n");
    fs::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", share("drv/demo.drv"));
    if (fileExists(DEMO_ARCHIVE)) fs::copy_file(DEMO_ARCHIVE, share("roms/demo.zip"));
    environment.currentFolder = root.file("gone");
    environment.program = root.file("prefix/bin/bravik32");
    environment.home = root.file("home");
    ASSERT_EQ(chdir(root.file("gone").c_str()), 0);
    fs::remove(root.file("gone"));
  }
  void TearDown() override {
    headlessSetRoundHook(nullptr);
    headlessHostReset();
    headlessResetPlatform();
    resetSettings();
    if (chdir("/") != 0) ADD_FAILURE() << "cannot leave the removed folder";
  }
  std::string share(const std::string& name) const { return root.file("prefix/share/bravik32/" + name); }
  std::string data(const std::string& name) const { return root.file("home/.local/share/bravik32/" + name); }
  std::string config(const std::string& name) const { return root.file("home/.config/bravik32/" + name); }
  // The way of running decided and its folders made, as the program does.
  RunFolders prepared() const {
    RunFolders folders = decideRunFolders(environment);
    prepareRunFolders(folders);
    EXPECT_EQ(folders.mode, RunMode::Installed);
    return folders;
  }
  // A run that activates the window and quits by Escape at the fourth round.
  int quitAtOnce(const RunFolders& folders) {
    headlessSetRoundHook([](uint32_t round) {
      if (round == 1) headlessPostFocus(true);
      if (round == 4) headlessPostKey(KEY_ESCAPE);
    });
    testing::internal::CaptureStdout();
    const int status = runProgram(folders);
    testing::internal::GetCapturedStdout();
    return status;
  }
  static std::vector<std::string> listedTitles() {
    std::vector<std::string> titles;
    if (const DialogList* list = dialogList(headlessShown().dialog, IDC_GAME_LIST))
      for (const std::string& item : list->items) titles.push_back(item.substr(0, item.find('\t')));
    return titles;
  }
  static std::string boxes() {
    std::string said;
    for (const HeadlessMessageBox& box : headlessMessageBoxes()) said += box.caption + ": " + box.text + "\n";
    return said;
  }
  static size_t timesIn(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // The path is the folder (a prefix ending in "/"), in it, or one of the folders above it.
  static bool within(const std::string& path, const std::string& folder) {
    return path.starts_with(folder) || folder.starts_with(path + "/");
  }
  TempDir root;
  RunEnvironment environment;
};

// The demo chosen from the list of shipped drivers, then F12, F5 and "Dump
// Ram": each file lands in the data folder, the log begins with the
// decision, and nothing is said (a file tried in the removed current folder
// would have been refused with a message box).
TEST_F(InstalledDesktop, EveryFileOfTheWindowLandsInTheDataFolder) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  const RunFolders folders = prepared();
  static std::vector<std::string> titles;
  titles.clear();
  headlessSetRoundHook([](uint32_t round) {
    if (round == 1) headlessPostFocus(true);
    if (round == 3) headlessPostMenu(IDM_LOAD);
    if (round == 5) {
      titles = listedTitles();
      headlessPostDialog(IDC_GAME_LIST, DIALOG_SELECT, 0);
      headlessPostDialog(IDC_OK, DIALOG_BUTTON);
    }
    if (round == 30) headlessTapKey(KEY_F12);
    if (round == 31) headlessTapKey(KEY_F5);
    if (round == 32) headlessPostMenu(IDM_DUMP_RAM);
    if (round == 40) headlessPostKey(KEY_ESCAPE);
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgram(folders), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(titles, std::vector<std::string>{"Bravik Demo"});
  EXPECT_EQ(boxes(), "");
  for (const char* name : {"logfile.txt", "bravik.log", "bravik-menu.cfg", "demo.EPM", "states/demo.s1",
                           "snaps/demo-0001.png", "dumps/demo-ram.bin"})
    EXPECT_TRUE(fileExists(data(name))) << name << " is not in the data folder";
  EXPECT_EQ(readFile(config("bravik.ini")), readFile(share("bravik.ini")));
  EXPECT_NE(readFile(data("bravik-menu.cfg")).find("recent1.driver=demo.drv\n"), std::string::npos);
  const std::string log = readFile(data("bravik.log"));
  EXPECT_EQ(log.find("Installed run: settings " + config("bravik.ini")), 0u) << log;
  EXPECT_NE(readFile(data("logfile.txt")).find(" DDRAW TERM... OK!"), std::string::npos);
}

// The list (sorted by title) holds the user's own drivers and the shipped
// ones; a shipped driver the user has a file of the same name for is the
// user's (the load takes that one), and is listed once.
TEST_F(InstalledDesktop, TheGameListHoldsTheUsersDriversAndTheShippedOnes) {
  struct Case {
    const char* label;
    const char* file;
    std::string driver;
    std::vector<std::string> titles;
  } cases[] = {
      {"a driver of the user's own", "stripes.drv", runner_game::driver(), {"Bravik Demo", "Runner Stripes"}},
      {"the user's own demo.drv", "demo.drv", "[general] GAMENAME \"My Demo\" DIRECTORY demo\n", {"My Demo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    headlessHostReset();
    headlessResetPlatform();
    resetSettings();
    const RunFolders folders = prepared();
    fs::remove_all(data("drv"));
    fs::create_directories(data("drv"));
    writeFile(data("drv/") + c.file, c.driver);
    static std::vector<std::string> titles;
    titles.clear();
    headlessSetRoundHook([](uint32_t round) {
      if (round == 1) headlessPostFocus(true);
      if (round == 3) headlessPostMenu(IDM_LOAD);
      if (round == 5) {
        titles = listedTitles();
        headlessPostDialog(IDC_CANCEL, DIALOG_BUTTON);
      }
      if (round == 7) headlessPostKey(KEY_ESCAPE);
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(runProgram(folders), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(titles, c.titles);
  }
}

// A settings or data folder that cannot be made (a file stands where a
// folder of its path should be) is shown in a message box, once in the log
// when there is one, and the run goes on; nothing is written anywhere else.
TEST_F(InstalledDesktop, FoldersThatCannotBeMadeAreShownAndTheRunGoesOn) {
  struct Case {
    const char* label;
    const char* blocked;  // the file under home standing in the folder's way
    bool logged;
  } cases[] = {
      {"the settings folder", ".config", true},
      {"the data folder", ".local", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    headlessHostReset();
    headlessResetPlatform();
    resetSettings();
    fs::remove_all(root.file("home"));
    fs::create_directories(root.file("home"));
    writeFile(root.file("home/") + c.blocked, "in the way");
    const RunFolders folders = prepared();
    ASSERT_EQ(folders.problems.size(), 1u);
    EXPECT_EQ(quitAtOnce(folders), 0);
    ASSERT_FALSE(headlessMessageBoxes().empty());
    EXPECT_EQ(headlessMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(headlessMessageBoxes()[0].text, folders.problems[0] + ".");
    const std::string log = readFile(data("bravik.log"));
    if (c.logged) {
      EXPECT_EQ(timesIn(log, folders.problems[0]), 1u) << log;
      EXPECT_NE(log.find("\r\nError: " + folders.problems[0] + ".\r\n"), std::string::npos) << log;
    }
    // Under home: the file in the way, the two folders and what is in them.
    for (const auto& entry : fs::recursive_directory_iterator(root.file("home"))) {
      const std::string path = entry.path().string();
      const bool allowed = path == root.file("home/") + c.blocked || within(path, folders.configFolder) ||
                           within(path, folders.dataFolder);
      EXPECT_TRUE(allowed) << path << " was made";
    }
  }
}

// Without its data folder the demo still runs; what the user asks to keep
// is refused with a message box naming the file, and nothing is written
// outside the settings folder.
TEST_F(InstalledDesktop, WithoutTheDataFolderTheGameRunsAndWhatItKeepsIsRefused) {
  if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo ROM set is not built";
  writeFile(root.file("home/.local"), "in the way");
  const RunFolders folders = prepared();
  headlessSetRoundHook([](uint32_t round) {
    if (round == 1) headlessPostFocus(true);
    if (round == 5) headlessTapKey(KEY_F12);
    if (round == 6) headlessTapKey(KEY_F5);
    if (round == 7) headlessPostMenu(IDM_DUMP_RAM);
    if (round == 10) headlessPostKey(KEY_ESCAPE);
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgram(folders, "demo"), 0);
  testing::internal::GetCapturedStdout();
  const std::string said = boxes();
  EXPECT_EQ(said.find("Error: " + folders.problems[0] + ".\n"), 0u) << said;
  for (const std::string& refused : {"The snapshot was not written: cannot make the folder " + data("snaps"),
                                     "The state was not saved to '" + data("states/demo.s1") + "'",
                                     "The dump '" + data("dumps/demo-ram.bin") + "' was not written"})
    EXPECT_NE(said.find(refused), std::string::npos) << refused << " is not among\n" << said;
  for (const auto& entry : fs::recursive_directory_iterator(root.file("home"))) {
    const std::string path = entry.path().string();
    EXPECT_TRUE(path == root.file("home/.local") || within(path, folders.configFolder))
        << path << " was made";
  }
}

}  // namespace
