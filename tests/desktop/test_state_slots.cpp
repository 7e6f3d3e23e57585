// The window's states and dumps: the menu entries greyed until they can act,
// F5/F8 on the slot F6/F7 choose (kept in the menu-choices file), what each
// says in the title and the log, and a refused load shown in a message box
// with the game running on.
#include <filesystem>

#include "base/message_log.h"
#include "desktop/choices_file.h"
#include "desktop/state_slots.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class StateSlotKeys : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
  }
  void TearDown() override {
    engineUnloadGame();
    engineStop();
    DesktopTest::TearDown();
  }
  bool loadDemo() { return loadDemoGame(); }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) engineRunFrame(EngineInput{});
  }
  static std::string messageLog() {
    messageLogFlush();
    return readFile("bravik.log");
  }
};

TEST_F(StateSlotKeys, EntriesAreGreyedUntilAGameCanUseThem) {
  present(state);
  const int32_t gameEntries[] = {IDM_SAVE_STATE, IDM_LOAD_STATE, IDM_DUMP_MENU, IDM_DUMP_RAM,
                                 IDM_DUMP_RAM + 5};
  for (int32_t id : gameEntries) {
    EXPECT_TRUE(headlessMenuItem(id).found) << id;
    EXPECT_TRUE(headlessMenuItem(id).grayed) << id;
  }
  press(KEY_F5);
  runPendingCommand(state);
  EXPECT_FALSE(std::filesystem::exists("states"));
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  present(state);
  for (int32_t id : gameEntries) EXPECT_FALSE(headlessMenuItem(id).grayed) << id;
  // The demo has a sound board and maps the QSound windows: every dump can act.
  for (int d = 0; d < ENGINE_DUMP_COUNT; ++d) EXPECT_FALSE(headlessMenuItem(IDM_DUMP_RAM + d).grayed) << d;
}

// F6/F7 step within 1-9; the choice is kept and read back at the next start.
TEST_F(StateSlotKeys, TheSlotStepsWithinOneToNineAndIsRemembered) {
  EXPECT_EQ(state.slots.slot, 1);
  press(KEY_F6);
  EXPECT_EQ(state.slots.slot, 1);
  for (int i = 0; i < 12; ++i) press(KEY_F7);
  EXPECT_EQ(state.slots.slot, 9);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State slot 9");
  press(KEY_F6);
  headlessPostKey(KEY_F6, true, true);  // held: the slot steps on
  pumpEvents(state);
  EXPECT_EQ(state.slots.slot, 7);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("state.slot=7\n"), std::string::npos);

  StateSlots next;
  std::string fault;
  Choices choices = readChoicesFile(CHOICES_FILE_NAME, &fault);
  EXPECT_EQ(fault, "");
  takeStateSlot(next, choices);
  EXPECT_EQ(next.slot, 7);
  for (const char* wrong : {"0", "10", "x", ""}) {
    choices.set(STATE_SLOT_KEY, wrong);
    takeStateSlot(next, choices);
    EXPECT_EQ(next.slot, 7) << wrong;
  }
  EXPECT_NE(messageLog().find("state.slot=10 is not a slot from 1 to 9"), std::string::npos);
}

// F5 saves to the slot, F8 loads it back: the title and the log name the file.
// A slot without a state is refused in a message box, and the game goes on.
TEST_F(StateSlotKeys, F5SavesAndF8LoadsTheSlotAndARefusalIsShown) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  messageLogOpen(std::nullopt);
  press(KEY_F7);
  press(KEY_F7);
  frames(100);
  std::vector<uint8_t> saved(engineStateSize());
  ASSERT_FALSE(engineSaveState(saved.data(), uint32_t(saved.size())));
  press(KEY_F5);
  EXPECT_EQ(state.pendingCommand, CMD_SAVE_STATE);
  runPendingCommand(state);
  EXPECT_EQ(readFile("states/demo.s3"), std::string(saved.begin(), saved.end()));
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State saved to states/demo.s3 (slot 3)");
  frames(50);

  press(KEY_F8);
  runPendingCommand(state);
  std::vector<uint8_t> now(engineStateSize());
  ASSERT_FALSE(engineSaveState(now.data(), uint32_t(now.size())));
  EXPECT_EQ(now, saved);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - State loaded from states/demo.s3 (slot 3)");
  EXPECT_NE(messageLog().find("State loaded from states/demo.s3 (slot 3)\r\n"), std::string::npos);
  EXPECT_TRUE(headlessMessageBoxes().empty());

  press(KEY_F7);
  present(state);  // the entry is no longer greyed
  choose(IDM_LOAD_STATE);
  runPendingCommand(state);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "There is no saved state 'states/demo.s4'.");
  ASSERT_FALSE(engineSaveState(now.data(), uint32_t(now.size())));
  EXPECT_EQ(now, saved) << "the refusal changed the game";
  EXPECT_TRUE(engineRunFrame(EngineInput{}));
}

// A dump entry writes its file and names it in the title and the log.
TEST_F(StateSlotKeys, DumpEntriesWriteTheirFiles) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  messageLogOpen(std::nullopt);
  frames(20);
  present(state);
  choose(IDM_DUMP_RAM + 4);  // "Eeprom"
  EXPECT_EQ(readFile("dumps/demo-eeprom.bin").size(), 128u);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Dump written: dumps/demo-eeprom.bin");
  choose(IDM_DUMP_RAM + 3);  // "Meldinger"
  EXPECT_NE(readFile("dumps/demo-messages.txt").find("Dump written: dumps/demo-eeprom.bin\r\n"),
            std::string::npos);
}

}  // namespace
