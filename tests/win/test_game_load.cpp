// The whole program, headless, loading the demo game from the game list.
#include <filesystem>

#include "control/game.h"
#include "tests/win/win_fixture.h"
#include "video/frame_buffer.h"
#include "win/program.h"

namespace {

using GameLoad = WinTest;

TEST_F(GameLoad, ChosenGameLoadsAndReplacesTheStartupPicture) {
  const std::string archive = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
  if (!fileExists(archive)) GTEST_SKIP() << "the demo ROM set is not built";
  std::filesystem::create_directories("drv");
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(archive, "roms/demo.zip");
  writeFile("bravik.ini", "Throttle no\nDrvdir drv/\nRomdir roms/\n");

  // The pump hook captures nothing, so it hands its findings back through statics. They are
  // cleared first because statics keep their values if the test is repeated in one process.
  static std::vector<uint8_t> logo, game;
  static int32_t loadedWhileRunning;
  logo.clear();
  game.clear();
  loadedWhileRunning = 0;
  // Both answers are queued before runProgram, which returns only once the run is over; the game
  // must be selected before OK is clicked.
  headlessQueueDialogSelectText(IDC_GAME_LIST, "Bravik Demo");
  headlessQueueDialogClick(IDC_OK);
  headlessSetPumpHook([](uint32_t round) {
    PlatformWindow window = headlessMainWindow();
    int width = 0, height = 0;
    if (round == 1) platformPostMessage(window, WM_ACTIVATEAPP, 1, 0);
    // The logo is captured before the load command is posted, so it still shows the start-up
    // picture.
    if (round == 5) {
      logo = headlessClientPicture(window, &width, &height);
      platformPostMessage(window, WM_COMMAND, IDM_LOAD, 0);
    }
    // gameLoaded has to be sampled during the run, because it is back to 0 once runProgram
    // returns.
    if (round == 60) {
      game = headlessClientPicture(window, &width, &height);
      loadedWhileRunning = gameLoaded;
      headlessPostKeyDown(VK_ESCAPE_KEY, false);
    }
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(loadedWhileRunning, 1);
  EXPECT_EQ(gameLoaded, 0);  // unloaded at shutdown
  EXPECT_EQ(headlessDialogsCreated(), std::vector<int32_t>{IDD_LOAD_GAME});
  ASSERT_EQ(logo.size(), 384u * 224u);
  ASSERT_EQ(game.size(), logo.size());
  std::vector<uint8_t> expectedLogo(FRAME_BUFFER_SIZE);
  showStartupPicture(expectedLogo.data());
  // The same point in two coordinate systems: column 42, row 46 of the 384-wide client picture is
  // column 50, row 70 of the 400-wide frame buffer, 8 columns and 24 rows further in.
  EXPECT_EQ(logo[(16 + 30) * 384 + 12 + 30], expectedLogo[(40 + 30) * 400 + 20 + 30]);  // grey banner
  size_t changed = 0;
  // Each differing pixel adds 1. Of 86016 pixels more than 8601 must differ, so a small overlay on
  // the logo would not pass.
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
  headlessQueueDialogKey(VK_RETURN_KEY);
  headlessSetPumpHook([](uint32_t round) {
    PlatformWindow window = headlessMainWindow();
    if (round == 1) platformPostMessage(window, WM_ACTIVATEAPP, 1, 0);
    if (round == 3) platformPostMessage(window, WM_COMMAND, IDM_LOAD, 0);
    if (round == 10) headlessPostKeyDown(VK_ESCAPE_KEY, false);
  });
  EXPECT_EQ(runProgram(), 0);
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  const std::string log = readFile("bravik.log");
  // The message names missing.drv, after the DIRECTORY entry, although the file on disk is x.drv.
  // The leading CR-LF in the search makes the message start a line of its own.
  EXPECT_NE(log.find("\r\nErreur: The driver 'missing.drv' does not exists or cannot be opened\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
