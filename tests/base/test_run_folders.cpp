// The two ways of running: which one a start-up chooses, and the folders an
// installed run makes, on a fake installed tree (PREFIX/bin/bravik32 beside
// PREFIX/share/bravik32/) and a fake home in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/run_folders.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string SHIPPED_SETTINGS = "# shipped #\nDrvdir drv/\nRomdir roms/\n";

class RunFoldersTest : public testing::Test {
 public:
  std::string at(const std::string& name) const { return root.file(name); }

 protected:
  void SetUp() override {
    for (const char* folder : {"prefix/bin", "prefix/share/bravik32", "home", "here", "built/win"})
      fs::create_directories(root.file(folder));
    writeFile(root.file("prefix/share/bravik32/bravik.ini"), SHIPPED_SETTINGS);
  }
  // An installed program started in here/ with HOME at home/ and no XDG
  // variables.
  RunEnvironment installed() const {
    RunEnvironment environment;
    environment.currentFolder = root.file("here");
    environment.program = root.file("prefix/bin/bravik32");
    environment.home = root.file("home");
    return environment;
  }
  bool hasNote(const RunFolders& folders, const std::string& text) const {
    for (const std::string& note : folders.notes)
      if (note.find(text) != std::string::npos) return true;
    return false;
  }
  static int modeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
  }
  TempDir root;
};

// Which way a start-up runs, and the folders it names, case by case.
TEST_F(RunFoldersTest, TheWayOfRunningFollowsTheCurrentFolderTheProgramAndTheVariables) {
  struct Case {
    const char* what;
    void (*change)(RunEnvironment&, const RunFoldersTest&);
    RunMode mode;
    std::string settings, data;  // under the test's root; "" for the current folder's
  };
  const Case cases[] = {
      {"installed, XDG variables unset: the defaults under HOME",
       [](RunEnvironment&, const RunFoldersTest&) {}, RunMode::Installed, "home/.config/bravik32/bravik.ini",
       "home/.local/share/bravik32/"},
      {"installed, XDG variables set",
       [](RunEnvironment& e, const RunFoldersTest& t) {
         e.configHome = t.at("cfg");
         e.dataHome = t.at("data") + "/";
       },
       RunMode::Installed, "cfg/bravik32/bravik.ini", "data/bravik32/"},
      {"relative XDG variables are ignored",
       [](RunEnvironment& e, const RunFoldersTest&) {
         e.configHome = "cfg";
         e.dataHome = "data";
       },
       RunMode::Installed, "home/.config/bravik32/bravik.ini", "home/.local/share/bravik32/"},
      {"HOME unset: the account's home",
       [](RunEnvironment& e, const RunFoldersTest& t) {
         e.home.reset();
         e.accountHome = t.at("home");
       },
       RunMode::Installed, "home/.config/bravik32/bravik.ini", "home/.local/share/bravik32/"},
      {"bravik.ini in the current folder",
       [](RunEnvironment& e, const RunFoldersTest&) { writeFile(e.currentFolder + "/bravik.ini", ""); },
       RunMode::Portable, "", ""},
      {"a program that is not installed (a build tree)",
       [](RunEnvironment& e, const RunFoldersTest& t) { e.program = t.at("built/win/bravik32"); },
       RunMode::Portable, "", ""},
      {"no place known for the program", [](RunEnvironment& e, const RunFoldersTest&) { e.program.clear(); },
       RunMode::Portable, "", ""},
      {"no home at all", [](RunEnvironment& e, const RunFoldersTest&) { e.home.reset(); }, RunMode::Portable,
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(at("here/bravik.ini"), ignored);
    RunEnvironment environment = installed();
    c.change(environment, *this);
    RunFolders folders = decideRunFolders(environment);
    EXPECT_EQ(folders.mode, c.mode);
    EXPECT_EQ(folders.settingsFile, c.settings.empty() ? "bravik.ini" : at(c.settings));
    EXPECT_EQ(folders.dataFolder, c.data.empty() ? "" : at(c.data));
    ASSERT_FALSE(folders.notes.empty());
    EXPECT_NE(folders.notes.back().find(c.mode == RunMode::Installed ? "Installed run" : "Portable run"),
              std::string::npos)
        << folders.notes.back();
    if (c.mode == RunMode::Installed) {
      EXPECT_EQ(folders.shareFolder, at("prefix/share/bravik32/"));
    }
    // Deciding makes nothing.
    EXPECT_FALSE(fileExists(at("home/.config"))) << "a folder was made while deciding";
    EXPECT_FALSE(fileExists(at("home/.local")));
  }
}

TEST_F(RunFoldersTest, NoHomeIsReportedAndTheRunStaysInTheCurrentFolder) {
  RunEnvironment environment = installed();
  environment.home = "relative/home";
  RunFolders folders = decideRunFolders(environment);
  EXPECT_EQ(folders.mode, RunMode::Portable);
  ASSERT_EQ(folders.problems.size(), 1u);
  EXPECT_NE(folders.problems[0].find("No home folder is known"), std::string::npos);
  EXPECT_TRUE(hasNote(folders, "Portable run: no home folder"));
}

// bravik.ini in the current folder and in the settings folder: the current
// folder's wins, and the log is told which one is not read.
TEST_F(RunFoldersTest, TheCurrentFoldersSettingsWinOverTheSettingsFolders) {
  fs::create_directories(at("home/.config/bravik32"));
  writeFile(at("home/.config/bravik32/bravik.ini"), "Frameskip 3\n");
  writeFile(at("here/bravik.ini"), "Frameskip 1\n");
  RunFolders folders = decideRunFolders(installed());
  EXPECT_EQ(folders.mode, RunMode::Portable);
  EXPECT_EQ(folders.settingsFile, "bravik.ini");
  EXPECT_TRUE(hasNote(folders, at("here/bravik.ini") + " wins over " +
                                   at("home/.config/bravik32/bravik.ini") + ", which is not read"));
  EXPECT_NE(describeRunFolders(folders).find("Running portable"), std::string::npos);
  EXPECT_NE(describeRunFolders(folders).find(at("here/bravik.ini")), std::string::npos);
}

// The first start makes the folders (for the owner only) and the settings
// file from the shipped one; a later start keeps what the user changed.
TEST_F(RunFoldersTest, TheFirstStartMakesTheFoldersAndTheSettingsFile) {
  RunFolders folders = decideRunFolders(installed());
  prepareRunFolders(folders);
  EXPECT_TRUE(folders.problems.empty()) << folders.problems[0];
  EXPECT_EQ(readFile(at("home/.config/bravik32/bravik.ini")), SHIPPED_SETTINGS);
  EXPECT_TRUE(hasNote(folders, "made from " + at("prefix/share/bravik32/bravik.ini")));
  for (const char* folder : {"home/.config/bravik32", "home/.local/share/bravik32",
                             "home/.local/share/bravik32/drv", "home/.local/share/bravik32/roms"}) {
    EXPECT_TRUE(fs::is_directory(at(folder))) << folder;
    EXPECT_EQ(modeOf(at(folder)), 0700) << folder;
  }
  EXPECT_TRUE(fs::is_empty(at("here"))) << "nothing is written in the current folder";
  writeFile(at("home/.config/bravik32/bravik.ini"), "Frameskip 2\n");
  RunFolders again = decideRunFolders(installed());
  prepareRunFolders(again);
  EXPECT_TRUE(again.problems.empty());
  EXPECT_EQ(readFile(again.settingsFile), "Frameskip 2\n");
  EXPECT_FALSE(hasNote(again, "made from"));
  EXPECT_EQ(inDataFolder(again, "states/"), at("home/.local/share/bravik32/states/"));
  EXPECT_EQ(inDataFolder(again, "/elsewhere/states/"), "/elsewhere/states/");
  EXPECT_EQ(inDataFolder(portableRunFolders(), "states/"), "states/");
  const std::string described = describeRunFolders(again);
  EXPECT_NE(described.find("Running installed"), std::string::npos);
  for (const std::string& named : {again.settingsFile, again.dataFolder, again.shareFolder})
    EXPECT_NE(described.find(named), std::string::npos) << described;
}

// A data folder that is a link to a folder elsewhere is used through the
// link, which stays a link.
TEST_F(RunFoldersTest, ALinkedDataFolderIsUsedThroughTheLink) {
  fs::create_directories(at("home/.local/share"));
  fs::create_directories(at("big/bravik"));
  fs::create_directory_symlink(at("big/bravik"), at("home/.local/share/bravik32"));
  RunFolders folders = decideRunFolders(installed());
  prepareRunFolders(folders);
  EXPECT_TRUE(folders.problems.empty()) << folders.problems[0];
  EXPECT_TRUE(fs::is_symlink(at("home/.local/share/bravik32")));
  EXPECT_TRUE(fs::is_directory(at("big/bravik/roms")));
  EXPECT_EQ(inDataFolder(folders, "demo.EPM"), at("home/.local/share/bravik32/demo.EPM"));
}

// Folders that cannot be made: each is reported by name, the shipped
// settings are read, and nothing is made anywhere else.
TEST_F(RunFoldersTest, FoldersThatCannotBeMadeAreReportedAndNothingIsWrittenElsewhere) {
  writeFile(at("blocker"), "a file where a folder should be");
  RunEnvironment environment = installed();
  environment.configHome = at("blocker/config");
  environment.dataHome = at("blocker/data");
  RunFolders folders = decideRunFolders(environment);
  ASSERT_EQ(folders.mode, RunMode::Installed);
  prepareRunFolders(folders);
  ASSERT_EQ(folders.problems.size(), 2u);
  EXPECT_EQ(folders.problems[0], "The settings folder '" + at("blocker/config/bravik32/") +
                                     "' cannot be made (Not a directory): the installed settings '" +
                                     at("prefix/share/bravik32/bravik.ini") + "' are read");
  EXPECT_EQ(folders.problems[1], "The data folder '" + at("blocker/data/bravik32/") +
                                     "' cannot be made (Not a directory): nothing of this run can be saved");
  EXPECT_EQ(folders.settingsFile, at("prefix/share/bravik32/bravik.ini"));
  EXPECT_EQ(folders.dataFolder, at("blocker/data/bravik32/")) << "the run's files still go nowhere else";
  EXPECT_TRUE(fs::is_empty(at("here")));
  EXPECT_TRUE(fs::is_empty(at("home")));
}

// A settings file that is a link to nothing is not replaced: the shipped
// settings are read instead, and the user is told.
TEST_F(RunFoldersTest, ADanglingSettingsLinkIsLeftAlone) {
  fs::create_directories(at("home/.config/bravik32"));
  fs::create_symlink(at("nowhere/bravik.ini"), at("home/.config/bravik32/bravik.ini"));
  RunFolders folders = decideRunFolders(installed());
  prepareRunFolders(folders);
  EXPECT_TRUE(fs::is_symlink(at("home/.config/bravik32/bravik.ini")));
  EXPECT_FALSE(fileExists(at("nowhere")));
  EXPECT_EQ(folders.settingsFile, at("prefix/share/bravik32/bravik.ini"));
  ASSERT_EQ(folders.problems.size(), 1u);
  EXPECT_NE(folders.problems[0].find("is a link to a file that does not exist"), std::string::npos);
}

// A data folder the user cannot write to (by its permission bits). Root
// writes to any folder, so as root the run is made by the user "nobody" in a
// child process of its own.
TEST_F(RunFoldersTest, AnUnwritableDataFolderIsReported) {
  const std::string data = at("home/.local/share/bravik32");
  fs::create_directories(data);
  chmod(data.c_str(), 0500);
  const uid_t nobody = 65534;
  if (geteuid() == 0) {
    for (const std::string& path :
         {root.path(), at("home"), at("home/.local"), at("home/.local/share"), data})
      ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
  }
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
    RunFolders folders = decideRunFolders(installed());
    prepareRunFolders(folders);
    std::string problems;
    for (const std::string& problem : folders.problems) problems += problem + "\n";
    ssize_t written = write(pipeEnds[1], problems.data(), problems.size());
    _exit(written == ssize_t(problems.size()) ? 0 : 4);
  }
  close(pipeEnds[1]);
  std::string problems;
  char buffer[1024];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  chmod(data.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(problems, "The data folder '" + data +
                          "/' takes no new files (Permission denied): nothing of this run can be saved\n");
  EXPECT_FALSE(fileExists(data + "/drv"));
}

// The process's own environment: the current folder and the program's own
// file are absolute, and the variables are read as they are.
TEST_F(RunFoldersTest, TheProcessEnvironmentIsReadAsItIs) {
  RunEnvironment environment = runEnvironment();
  EXPECT_EQ(environment.currentFolder, fs::current_path().string());
  ASSERT_FALSE(environment.program.empty());
  EXPECT_EQ(environment.program[0], '/');
  EXPECT_EQ(fs::path(environment.program).filename(), "base_tests");
  const char* home = std::getenv("HOME");
  EXPECT_EQ(environment.home.has_value(), home != nullptr);
  // A test program in the build tree is not installed.
  EXPECT_EQ(decideRunFolders(environment).mode, RunMode::Portable);
}

}  // namespace
