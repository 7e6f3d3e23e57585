// An installed run through the engine: the settings from the settings
// folder, the log, EEPROM, swap and state files in the data folder, the
// drivers and ROMs of the share folder after the user's own, and nothing
// in the current folder. The current folder is one that has been removed,
// so that any file made there would fail to be made.
#include <unistd.h>

#include <filesystem>

#include "base/message_log.h"
#include "base/run_folders.h"
#include "base/settings.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class InstalledRun : public testing::Test {
 protected:
  void SetUp() override {
    headlessClearRecords();
    for (const char* folder :
         {"prefix/bin", "prefix/share/bravik32/drv", "prefix/share/bravik32/roms", "home", "gone"})
      fs::create_directories(root.file(folder));
    writeFile(share("bravik.ini"), "Drvdir drv/\nRomdir roms/\nuseSwap yes\nColourDepth 8\nSound no\n");
    writeFile(share("drv/stripes.drv"), runner_game::driver());
    writeFile(share("roms/p.bin"), runner_game::programRom());
    writeFile(share("roms/g.bin"), runner_game::graphicsRom());
    environment.currentFolder = root.file("gone");
    environment.program = root.file("prefix/bin/bravik-headless");
    environment.home = root.file("home");
    ASSERT_EQ(chdir(root.file("gone").c_str()), 0);
    fs::remove(root.file("gone"));
  }
  void TearDown() override {
    engineUnloadGame();
    engineStop();
    resetSettings();
    if (chdir("/") != 0) ADD_FAILURE() << "cannot leave the removed folder";
  }
  std::string share(const std::string& name) const { return root.file("prefix/share/bravik32/" + name); }
  std::string data(const std::string& name) const { return root.file("home/.local/share/bravik32/" + name); }
  RunFolders start() {
    RunFolders folders = decideRunFolders(environment);
    prepareRunFolders(folders);
    EXPECT_EQ(folders.mode, RunMode::Installed);
    EXPECT_TRUE(engineStart(folders));
    return folders;
  }
  static EngineMessages load(const char* name) {
    testing::internal::CaptureStdout();
    EngineMessages messages = engineLoadGame(name);
    testing::internal::GetCapturedStdout();
    return messages;
  }
  TempDir root;
  RunEnvironment environment;
};

TEST_F(InstalledRun, ReadsTheSettingsFolderAndWritesOnlyInTheDataFolder) {
  RunFolders folders = start();
  EXPECT_EQ(engineColourDepth(), 8) << "the settings made from the shipped file are read";
  EXPECT_EQ(messageLogPath(), data("bravik.log"));
  EngineMessages loaded = load("stripes");
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  EXPECT_TRUE(loaded.notices.empty()) << loaded.notices[0].text;
  EXPECT_TRUE(fileExists(data("stripes.EPM")));
  EXPECT_EQ(engineStateFilePath(1), data("states/stripes.s1"));
  ASSERT_FALSE(engineSaveStateFile(engineStateFilePath(1).c_str()));
  EXPECT_TRUE(fileExists(data("states/stripes.s1")));
  std::string dumped;
  ASSERT_FALSE(engineDump(ENGINE_DUMP_RAM, inDataFolder(folders, ENGINE_DUMP_FOLDER).c_str(), &dumped));
  EXPECT_EQ(dumped, data("dumps/stripes-ram.bin"));
  EXPECT_FALSE(engineUnloadGame().failure);
  engineStop();
  const std::string log = readFile(data("bravik.log"));
  EXPECT_EQ(log.find("Installed run: settings " + root.file("home/.config/bravik32/bravik.ini")), 0u) << log;
  EXPECT_NE(log.find("bravik.ini made from " + share("bravik.ini") + "\r\n"), std::string::npos) << log;
  for (const char* swap : {"scroll1.tmp", "sprites.tmp", "scroll2.tmp", "scroll3.tmp"})
    EXPECT_FALSE(fileExists(data(swap))) << swap << " is left behind";
  EXPECT_FALSE(fileExists(root.file("prefix/share/bravik32/stripes.EPM")));
}

// The user's own drivers and ROM files come before the shipped ones; what the
// user lacks is taken from the share folder, and a set found nowhere names
// both folders.
TEST_F(InstalledRun, TheUsersOwnFilesComeFirst) {
  start();
  writeFile(data("drv/stripes.drv"), "[general] GAMENAME \"Own\" DIRECTORY ../outside\n");
  EngineMessages own = load("stripes");
  ASSERT_TRUE(own.failure);
  EXPECT_NE(own.failure.text.find("'../outside' is not a plain file name"), std::string::npos)
      << own.failure.text;
  fs::remove(data("drv/stripes.drv"));
  // A short program ROM of the user's own is taken before the shipped one.
  writeFile(data("roms/p.bin"), "short");
  Failure checked = engineCheckGame("stripes", engineSettingsDirectories());
  EXPECT_EQ(checked.cause, FailureCause::RomShort) << checked.text;
  fs::remove(data("roms/p.bin"));
  EXPECT_FALSE(engineCheckGame("stripes", engineSettingsDirectories()));
  fs::remove(share("roms/g.bin"));
  checked = engineCheckGame("stripes", engineSettingsDirectories());
  EXPECT_EQ(checked.cause, FailureCause::RomMissing);
  EXPECT_NE(checked.text.find("Searched in the folders '" + data("roms/") + "' and '" + share("roms/") +
                              "': g.bin, stripes.zip"),
            std::string::npos)
      << checked.text;
}

// A data folder that cannot be made: the run goes on without a log and says
// so, the game runs, its EEPROM file is reported as not saved, and nothing is
// written anywhere else.
TEST_F(InstalledRun, ADataFolderThatCannotBeMadeLosesOnlyWhatWouldBeSaved) {
  writeFile(root.file("blocker"), "");
  fs::create_directories(root.file("home/.config/bravik32"));
  writeFile(root.file("home/.config/bravik32/bravik.ini"), "Drvdir drv/\nRomdir roms/\nColourDepth 8\n");
  environment.dataHome = root.file("blocker");
  RunFolders folders = decideRunFolders(environment);
  prepareRunFolders(folders);
  ASSERT_EQ(folders.problems.size(), 1u);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(engineStart(folders));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: Cannot create the log " + root.file("blocker/bravik32/") +
                "bravik.log (Not a directory): the run goes on without it\n");
  EXPECT_FALSE(messageLogIsOpen());
  EngineMessages loaded = load("stripes");
  ASSERT_FALSE(loaded.failure) << loaded.failure.text;
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_NE(loaded.notices[0].text.find("high scores will not be saved"), std::string::npos);
  EXPECT_TRUE(engineRunFrame(EngineInput{}));
  EXPECT_FALSE(engineUnloadGame().failure);
  EXPECT_FALSE(fileExists(share("stripes.EPM")));
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) made.push_back(entry.path());
  for (const std::string& path : made)
    EXPECT_TRUE(path.rfind(root.file("prefix"), 0) == 0 || path == root.file("blocker") ||
                path.rfind(root.file("home/.config"), 0) == 0 || path == root.file("home"))
        << path << " was made";
}

// A portable run through the same start: the current folder's bravik.ini
// and files, with the decision at the head of the log.
TEST_F(InstalledRun, APortableRunIsTodaysRunWithTheDecisionLogged) {
  TempDir here;
  here.enter();
  fs::create_directories("roms");
  writeFile("bravik.ini", "Romdir roms/\nColourDepth 8\n");
  writeFile("stripes.drv", runner_game::driver());
  writeFile("roms/p.bin", runner_game::programRom());
  writeFile("roms/g.bin", runner_game::graphicsRom());
  environment.currentFolder = here.path();
  RunFolders folders = decideRunFolders(environment);
  ASSERT_EQ(folders.mode, RunMode::Portable);
  ASSERT_TRUE(engineStart(folders));
  EXPECT_FALSE(load("stripes.drv").failure);
  EXPECT_FALSE(engineUnloadGame().failure);
  engineStop();
  EXPECT_TRUE(fileExists("stripes.EPM"));
  EXPECT_EQ(readFile("bravik.log").find("Portable run: bravik.ini is in the current folder"), 0u);
  EXPECT_FALSE(fileExists(data("")));
  here.leave();
}

}  // namespace
