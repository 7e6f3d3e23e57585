// The window's states and dumps: the menu entries greyed until they can act,
// F5/F8 on the slot F6/F7 choose (kept in the menu-choices file), what each
// says in the title and the log, and a refused load shown in a message box
// with the game running on.
#include <filesystem>

#include "base/message_log.h"
#include "tests/win/win_fixture.h"
#include "win/choices_file.h"
#include "win/state_slots.h"
#include "win/window_state.h"

namespace {

class StateSlots : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    runChoices() = Choices{};
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
  }
  void TearDown() override {
    engineUnloadGame();
    engineStop();
    runChoices() = Choices{};
    WinTest::TearDown();
  }
  bool loadDemo() { return loadDemoGame(); }
  void press(int key) {
    headlessPostKeyDown(key, false);
    EXPECT_EQ(displayPresent(), 0);
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) engineRunFrame(EngineInput{});
  }
  static std::string messageLog() {
    messageLogFlush();
    return readFile("bravik.log");
  }
};

TEST_F(StateSlots, EntriesAreGreyedUntilAGameCanUseThem) {
  showWindowState();
  const int32_t gameEntries[] = {IDM_SAVE_STATE, IDM_LOAD_STATE, IDM_DUMP_MENU, IDM_DUMP_RAM,
                                 IDM_DUMP_RAM + 5};
  for (int32_t id : gameEntries) {
    EXPECT_TRUE(headlessMenuItem(id).found) << id;
    EXPECT_TRUE(headlessMenuItem(id).grayed) << id;
  }
  press(VK_F5_KEY);
  runPendingCommand();
  EXPECT_FALSE(std::filesystem::exists("states"));
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  showWindowState();
  for (int32_t id : gameEntries) EXPECT_FALSE(headlessMenuItem(id).grayed) << id;
  // The demo has a sound board and maps the QSound windows: every dump can act.
  for (int d = 0; d < ENGINE_DUMP_COUNT; ++d) EXPECT_FALSE(headlessMenuItem(IDM_DUMP_RAM + d).grayed) << d;
}

// F6/F7 step within 1-9; the choice is kept and read back at the next start.
TEST_F(StateSlots, TheSlotStepsWithinOneToNineAndIsRemembered) {
  EXPECT_EQ(stateSlot(), 1);
  press(VK_F6_KEY);
  EXPECT_EQ(stateSlot(), 1);
  for (int i = 0; i < 12; ++i) press(VK_F7_KEY);
  EXPECT_EQ(stateSlot(), 9);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State slot 9");
  press(VK_F6_KEY);
  press(VK_F6_KEY);
  EXPECT_EQ(stateSlot(), 7);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("state.slot=7\n"), std::string::npos);

  resetStateSlots();
  std::string fault;
  runChoices() = readChoicesFile(CHOICES_FILE_NAME, &fault);
  EXPECT_EQ(fault, "");
  takeStateSlot();
  EXPECT_EQ(stateSlot(), 7);
  for (const char* wrong : {"0", "10", "x", ""}) {
    runChoices().set(STATE_SLOT_KEY, wrong);
    takeStateSlot();
    EXPECT_EQ(stateSlot(), 7) << wrong;
  }
  EXPECT_NE(messageLog().find("state.slot=10 is not a slot from 1 to 9"), std::string::npos);
}

// F5 saves to the slot, F8 loads it back: the title and the log name the file.
// A slot without a state is refused in a message box, and the game goes on.
TEST_F(StateSlots, F5SavesAndF8LoadsTheSlotAndARefusalIsShown) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  messageLogOpen(std::nullopt);
  press(VK_F7_KEY);
  press(VK_F7_KEY);
  frames(100);
  std::vector<uint8_t> saved(engineStateSize());
  ASSERT_FALSE(engineSaveState(saved.data(), uint32_t(saved.size())));
  press(VK_F5_KEY);
  EXPECT_EQ(pendingCommand, CMD_SAVE_STATE);
  runPendingCommand();
  EXPECT_EQ(readFile("states/demo.s3"), std::string(saved.begin(), saved.end()));
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State saved to states/demo.s3 (slot 3)");
  frames(50);

  press(VK_F8_KEY);
  runPendingCommand();
  std::vector<uint8_t> now(engineStateSize());
  ASSERT_FALSE(engineSaveState(now.data(), uint32_t(now.size())));
  EXPECT_EQ(now, saved);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State loaded from states/demo.s3 (slot 3)");
  EXPECT_NE(messageLog().find("State loaded from states/demo.s3 (slot 3)\r\n"), std::string::npos);
  EXPECT_TRUE(headlessMessageBoxes().empty());

  press(VK_F7_KEY);
  command(IDM_LOAD_STATE);
  runPendingCommand();
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "There is no saved state 'states/demo.s4'.");
  ASSERT_FALSE(engineSaveState(now.data(), uint32_t(now.size())));
  EXPECT_EQ(now, saved) << "the refusal changed the game";
  EXPECT_TRUE(engineRunFrame(EngineInput{}));
}

// A dump entry writes its file and names it in the title and the log.
TEST_F(StateSlots, DumpEntriesWriteTheirFiles) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  messageLogOpen(std::nullopt);
  frames(20);
  command(IDM_DUMP_RAM + 4);  // "Eeprom"
  EXPECT_EQ(readFile("dumps/demo-eeprom.bin").size(), 128u);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Dump written: dumps/demo-eeprom.bin");
  command(IDM_DUMP_RAM + 3);  // "Meldinger"
  EXPECT_NE(readFile("dumps/demo-messages.txt").find("Dump written: dumps/demo-eeprom.bin\r\n"),
            std::string::npos);
}

}  // namespace
