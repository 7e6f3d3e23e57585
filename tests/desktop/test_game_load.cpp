// The whole program, headless, loading the demo game from the game list.
#include <algorithm>
#include <filesystem>

#include "base/host_paths.h"
#include "control/frame_picture.h"
#include "control/game.h"
#include "desktop/program.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"
#include "video/colour.h"
#include "video/frame_buffer.h"

namespace {

// At both colour depths: the host is handed the engine's picture, in the
// same colours at either depth (an 8-bit byte as the colour it stands for).
class GameLoad : public DesktopTest, public testing::WithParamInterface<int32_t> {
 protected:
  void TearDown() override {
    headlessSetRoundHook(nullptr);
    DesktopTest::TearDown();
  }
};

// The entry of the dialog shown whose first column is the text, or -1.
int shownEntry(int32_t control, const std::string& text) {
  const DialogList* list = dialogList(headlessShown().dialog, control);
  for (size_t i = 0; list && i < list->items.size(); ++i)
    if (list->items[i].substr(0, list->items[i].find('\t')) == text) return int(i);
  return -1;
}

TEST_P(GameLoad, ChosenGameLoadsAndReplacesTheStartupPicture) {
  const int32_t depth = GetParam();
  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  if (!fileExists(archive)) GTEST_SKIP() << "the demo ROM set is not built";
  std::filesystem::create_directories("drv");
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(archive, "roms/demo.zip");
  writeFile("bravik.ini",
            "Throttle no\nDrvdir drv/\nRomdir roms/\nColourDepth " + std::to_string(depth) + "\n");

  static std::vector<uint32_t> logo, game;
  static int32_t loadedWhileRunning, listed;
  logo.clear();
  game.clear();
  loadedWhileRunning = 0;
  listed = -1;
  headlessSetRoundHook([](uint32_t round) {
    if (round == 1) headlessPostFocus(true);
    if (round == 5) {
      logo = headlessShown().picture;
      headlessPostMenu(IDM_LOAD);
    }
    if (round == 7) {
      listed = shownEntry(IDC_GAME_LIST, "Bravik Demo");
      headlessPostDialog(IDC_GAME_LIST, DIALOG_SELECT, listed);
      headlessPostDialog(IDC_OK, DIALOG_BUTTON);
    }
    if (round == 60) {
      game = headlessShown().picture;
      loadedWhileRunning = gameLoaded;
      headlessPostKey(KEY_ESCAPE);
    }
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(loadedWhileRunning, 1);
  EXPECT_EQ(gameLoaded, 0);  // unloaded at shutdown
  ASSERT_EQ(logo.size(), 384u * 224u);
  ASSERT_EQ(game.size(), logo.size());
  // The grey banner: byte 0x92, the colour (0x92, 0x92, 0xAA) at either depth.
  std::vector<uint8_t> expectedLogo(FRAME_BUFFER_SIZE);
  setVideoColourDepth(COLOUR_DEPTH_8);  // the logo's bytes
  showStartupPicture(expectedLogo.data());
  ASSERT_EQ(expectedLogo[(40 + 30) * 400 + 20 + 30], 0x92);
  EXPECT_EQ(logo[(16 + 30) * 384 + 12 + 30], 0x9292AAu);
  size_t changed = 0;
  for (size_t i = 0; i < logo.size(); ++i) changed += logo[i] != game[i];
  EXPECT_GT(changed, logo.size() / 10) << "the game's picture should replace the logo";
  for (const HeadlessMessageBox& box : headlessMessageBoxes())
    ADD_FAILURE() << box.caption << ": " << box.text;
  const std::string recent = readFile("bravik-menu.cfg");
  EXPECT_NE(recent.find("recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n"), std::string::npos) << recent;
}

// Every message box also goes into the message log, one CR-LF line each.
TEST_F(GameLoad, MessageBoxesAlsoGoIntoTheMessageLog) {
  writeFile("bravik.ini", "Throttle no\nDrvdir drv/\n");
  std::filesystem::create_directories("drv");
  writeFile("drv/x.drv", "[general]\nGAMENAME \"Missing\"\nDIRECTORY missing\n");
  headlessSetRoundHook([](uint32_t round) {
    if (round == 1) headlessPostFocus(true);
    if (round == 3) headlessPostMenu(IDM_LOAD);
    if (round == 4) headlessTapKey(KEY_RETURN);
    if (round == 10) headlessPostKey(KEY_ESCAPE);
  });
  EXPECT_EQ(runProgram(), 0);
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  const std::string log = readFile("bravik.log");
  EXPECT_NE(log.find("\r\nErreur: The driver 'missing.drv' does not exists or cannot be opened\r\n"),
            std::string::npos)
      << log;
}

// "bravik32 GAME": the game named is loaded before the first frame, by the
// load's own lookup (here the name without ".drv"); one that does not load
// ends the run with status 1 once its message has been shown.
TEST(CommandLine, NamedGameLoadsAtStartOrEndsTheRun) {
  TempDir dir;
  dir.enter();
  headlessHostReset();
  headlessResetPlatform();
  resetSettings();
  std::filesystem::create_directories("drv");
  writeFile("bravik.ini", "Throttle no\nDrvdir drv/\nRomdir roms/\nColourDepth 8\n");
  EXPECT_EQ(runProgram("nosuch"), 1);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "The driver 'nosuch' does not exists or cannot be opened\n");
  EXPECT_NE(readFile("logfile.txt").find(" DDRAW TERM... OK!"), std::string::npos) << "the window is closed";

  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  if (!fileExists(archive)) GTEST_SKIP() << "the demo ROM set is not built";
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(archive, "roms/demo.zip");
  headlessHostReset();
  headlessResetPlatform();
  resetSettings();
  static int32_t loadedAtFirstRound;
  loadedAtFirstRound = -1;
  headlessSetRoundHook([](uint32_t round) {
    if (round == 1) loadedAtFirstRound = gameLoaded;
    if (round == 3) headlessPostClose();
  });
  EXPECT_EQ(runProgram("demo"), 0);
  EXPECT_EQ(loadedAtFirstRound, 1);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  headlessHostReset();
  dir.leave();
}

// A named game whose ROM file is missing is found out by the check: its
// message names the set, the file and the folder, and the run ends with 1.
TEST(CommandLine, NamedGameWithAMissingRomEndsTheRunWithTheCheckMessage) {
  TempDir dir;
  dir.enter();
  headlessHostReset();
  headlessResetPlatform();
  resetSettings();
  std::filesystem::create_directories("drv");
  writeFile("drv/stripes.drv", runner_game::driver());
  writeFile("p.bin", runner_game::programRom());
  writeFile("bravik.ini", "Throttle no\nDrvdir drv/\nColourDepth 8\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgram("stripes"), 1);
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Not found");
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The set 'stripes' needs the ROM file 'g.bin', which was not found.\nSearched in the folder '" +
                std::filesystem::current_path().string() + "/': g.bin, stripes.zip");
  EXPECT_NE(output.find("\ng.bin [Not found]\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Loading"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists("stripes.EPM")) << "nothing of the game was begun";
  headlessHostReset();
  dir.leave();
}

// Anything but one game name is refused before anything runs: the problem
// named, then the usage, status 2.
TEST(CommandLine, AnythingButOneGameNameGetsTheUsage) {
  TempDir dir;
  dir.enter();
  const std::string longName(ENGINE_GAME_NAME_LIMIT + 1, 'g');
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } cases[] = {
      {{"-x"}, "bravik32: unknown option: -x\n"},
      {{"--help", "-x"}, "bravik32: unknown option: -x\n"},
      {{"a", "b"}, "bravik32: only one game may be named: b\n"},
      {{""}, "bravik32: GAME is an empty name\n"},
      {{longName}, "bravik32: GAME is longer than 255 bytes\n"},
      {{"a", "--symbols"}, "bravik32: --symbols needs a value\n"},
      {{"--symbols", "", "a"}, "bravik32: --symbols needs a file name\n"},
      {{"--symbols", ".", "a"}, "bravik32: --symbols .: it is a folder\n"},
      {{"--symbols", "gone.elf", "a"}, "bravik32: --symbols gone.elf: No such file or directory\n"},
  };
  // The tests' program is not installed: its run would be portable, here.
#ifdef _WIN32
  const std::string here = currentFolder() + "\\";
  const std::string folders = "Running portable (as every run on Windows):\n  settings  " + here +
                              "bravik.ini\n  data      " + here + "\n";
#else
  const std::string folders = "Running portable (the program " +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              " is not installed, with no share/bravik32/ beside its folder):\n  settings  " +
                              dir.path() + "/bravik.ini\n  data      " + dir.path() + "/\n";
#endif
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgramWithArguments({"--help"}), 0);
  const std::string helped = testing::internal::GetCapturedStdout();
  ASSERT_EQ(helped.find("Usage: bravik32 [--symbols FILE] [GAME]\n"), 0u) << helped;
  ASSERT_TRUE(helped.ends_with(folders)) << helped;
  const std::string usage = helped.substr(0, helped.size() - folders.size());
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgramWithArguments({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bravik32 (Bravik32) 0.1.5\n" + folders);
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runProgramWithArguments(c.arguments), 2) << c.problem;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.problem) + usage);
  }
  EXPECT_TRUE(entries(".").empty()) << "nothing ran";
  dir.leave();
}

INSTANTIATE_TEST_SUITE_P(ColourDepths, GameLoad, testing::Values(8, 32),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "depth" + std::to_string(info.param);
                         });

}  // namespace
