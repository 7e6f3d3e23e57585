// The state the window shows: check marks, the pause banner and title, and
// the pause keys.
#include <functional>
#include <set>

#include "control/input_ports.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class WindowState : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    swapKeys = 0;
    video.rowScrollEnabled = 0;
    openWindow();
    activate();
  }
  void TearDown() override {
    swapKeys = 0;
    WinTest::TearDown();
  }
  static std::set<int32_t> checkedEntries() {
    std::set<int32_t> checked;
    for (int i = 0; i < mainMenuCount; ++i)
      if (mainMenu[i].kind == MENU_ITEM && headlessMenuItem(mainMenu[i].identifier).checked)
        checked.insert(mainMenu[i].identifier);
    return checked;
  }
};

TEST_F(WindowState, CheckMarksFollowEveryChange) {
  const std::set<int32_t> layers = {IDM_SCROLL_1, IDM_SCROLL_2, IDM_SCROLL_3, IDM_SPRITES};
  auto with = [&](std::set<int32_t> extra) {
    extra.insert(layers.begin(), layers.end());
    extra.insert(IDM_STRETCH);  // the resource's own mark, never changed
    return extra;
  };
  const struct {
    const char* change;
    std::function<void()> act;
    std::set<int32_t> checked;
  } steps[] = {
      {"program start", [] {}, with({IDM_FRAMESKIP_0, IDM_WINDOW_1X})},
      {"pause", [] { paused = 1; }, with({IDM_PAUSE, IDM_FRAMESKIP_0, IDM_WINDOW_1X})},
      {"frame skip 3", [] { settings.frameskip = 3; }, with({IDM_PAUSE, IDM_FRAMESKIP_3, IDM_WINDOW_1X})},
      {"swap keys", [] { swapKeys = 1; }, with({IDM_PAUSE, IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_WINDOW_1X})},
      {"row scroll and resume",
       [] {
         video.rowScrollEnabled = 1;
         paused = 0;
       },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_1X})},
      {"2x", [this] { command(IDM_WINDOW_2X); },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X})},
      {"2x scanlines", [this] { command(IDM_WINDOW_2X_SCANLINES); },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X_SCANLINES})},
      {"a frame skip the menu does not offer", [] { settings.frameskip = 7; },
       with({IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X_SCANLINES})},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.act();
    EXPECT_EQ(displayPresent(), 0);
    EXPECT_EQ(checkedEntries(), step.checked);
  }
}

TEST_F(WindowState, EachLayerEntryLosesItsMarkWhenSwitchedOff) {
  const int32_t entries[] = {IDM_SCROLL_1, IDM_SCROLL_2, IDM_SCROLL_3, IDM_SPRITES};
  for (int32_t entry : entries) {
    SCOPED_TRACE(entry);
    command(entry);
    runPendingCommand();
    displayPresent();
    for (int32_t other : entries) EXPECT_EQ(headlessMenuItem(other).checked, other != entry) << other;
    command(entry);
    runPendingCommand();
    displayPresent();
    EXPECT_TRUE(headlessMenuItem(entry).checked);
  }
}

TEST_F(WindowState, PauseShowsInTheTitleAndOverThePicture) {
  displayPresent();
  const size_t titlesBefore = headlessTitles().size();
  EXPECT_EQ(headlessBanner(), "");
  paused = 1;
  displayPresent();
  EXPECT_EQ(headlessBanner(), "PAUSE");
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Pause");
  displayPresent();
  EXPECT_EQ(headlessTitles().size(), titlesBefore + 1) << "the title is set once per change";

  platformSendMessage(mainWindow, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Pause - Sleeping mode");
  paused = 0;
  displayPresent();
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Sleeping mode");
  EXPECT_EQ(headlessBanner(), "");
  activate();
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
}

TEST_F(WindowState, PAndPauseKeysPauseOncePerPress) {
  for (int key : {VK_P_KEY, VK_PAUSE_KEY}) {
    SCOPED_TRACE(key);
    pendingCommand = 0;
    headlessPostKeyDown(key, true);  // a held key's repeats do not toggle
    EXPECT_EQ(displayPresent(), 0);
    EXPECT_EQ(pendingCommand, 0);
    headlessPostKeyDown(key, false);
    EXPECT_EQ(displayPresent(), 0);
    EXPECT_EQ(pendingCommand, CMD_PAUSE);
  }
  pendingCommand = 0;
  platformSendMessage(mainWindow, WM_ACTIVATEAPP, 0, 0);
  headlessPostKeyDown(VK_P_KEY, false);
  EXPECT_EQ(displayPresent(), 0);
  EXPECT_EQ(pendingCommand, 0) << "keys act only while the application is active";
}

}  // namespace
