// The state the window shows: check marks, the pause banner and title, and
// the pause keys.
#include <functional>
#include <set>

#include "control/input_ports.h"
#include "desktop/title.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

// Changes the frontend's state directly, or through menu choices and keys, then reads back what
// the headless host was given. Check marks and the pause banner are compared after present(),
// which carries the current state to the host. A layer choice also needs runPendingCommand()
// before that present, while the key test stops earlier and looks only at the command left in
// state.pendingCommand.
class WindowState : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // The first step below expects no mark on the row scroll entry, and a later step sets this to
    // 1.
    video.rowScrollEnabled = 0;
    openWindow();
    activate();
  }
  // Gathers the whole set of marked entries, so a comparison fails on a mark too many as well as
  // on a missing one.
  static std::set<int32_t> checkedEntries() {
    std::set<int32_t> checked;
    for (int i = 0; i < MAIN_MENU_COUNT; ++i)
      if (MAIN_MENU[i].kind == MENU_ITEM && headlessMenuItem(MAIN_MENU[i].identifier).checked)
        checked.insert(MAIN_MENU[i].identifier);
    return checked;
  }
};

TEST_F(WindowState, CheckMarksFollowEveryChange) {
  const std::set<int32_t> layers = {IDM_SCROLL_1, IDM_SCROLL_2, IDM_SCROLL_3, IDM_SPRITES};
  // Adds the five marks shared by all steps, so each row lists only the ones that vary.
  auto with = [&](std::set<int32_t> extra) {
    extra.insert(layers.begin(), layers.end());
    extra.insert(IDM_STRETCH);  // the resource's own mark, never changed
    return extra;
  };
  // The steps build on each other: "frame skip 3" still expects the pause mark set one row
  // earlier, so their order matters.
  const struct {
    const char* change;
    std::function<void()> act;
    std::set<int32_t> checked;
  } steps[] = {
      {"program start", [] {}, with({IDM_FRAMESKIP_0, IDM_WINDOW_1X})},
      {"pause", [this] { state.paused = true; }, with({IDM_PAUSE, IDM_FRAMESKIP_0, IDM_WINDOW_1X})},
      {"frame skip 3", [] { settings.frameskip = 3; }, with({IDM_PAUSE, IDM_FRAMESKIP_3, IDM_WINDOW_1X})},
      {"swap keys", [this] { state.swapKeys = true; },
       with({IDM_PAUSE, IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_WINDOW_1X})},
      {"row scroll and resume",
       [this] {
         video.rowScrollEnabled = 1;
         state.paused = false;
       },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_1X})},
      {"2x", [this] { choose(IDM_WINDOW_2X); },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X})},
      {"2x scanlines", [this] { choose(IDM_WINDOW_2X_SCANLINES); },
       with({IDM_FRAMESKIP_3, IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X_SCANLINES})},
      {"a frame skip the menu does not offer", [] { settings.frameskip = 7; },
       with({IDM_SWAP_KEYS, IDM_ROW_SCROLL, IDM_WINDOW_2X_SCANLINES})},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.act();
    present(state);
    EXPECT_EQ(checkedEntries(), step.checked);
  }
}

TEST_F(WindowState, EachLayerEntryLosesItsMarkWhenSwitchedOff) {
  const int32_t entries[] = {IDM_SCROLL_1, IDM_SCROLL_2, IDM_SCROLL_3, IDM_SPRITES};
  for (int32_t entry : entries) {
    SCOPED_TRACE(entry);
    choose(entry);
    runPendingCommand(state);
    present(state);
    for (int32_t other : entries) EXPECT_EQ(headlessMenuItem(other).checked, other != entry) << other;
    // Choosing the entry again restores its layer, so the next round starts with all four marked.
    choose(entry);
    runPendingCommand(state);
    present(state);
    EXPECT_TRUE(headlessMenuItem(entry).checked);
  }
}

TEST_F(WindowState, PauseShowsInTheTitleAndOverThePicture) {
  present(state);
  // Counted after the first present, so only titles set by the pause are measured.
  const size_t titlesBefore = headlessTitles().size();
  EXPECT_EQ(headlessShown().banner, "");
  state.paused = true;
  present(state);
  EXPECT_EQ(headlessShown().banner, "PAUSE");
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Pause");
  // Nothing has changed since the last present, so the count must stay at one more than before.
  present(state);
  EXPECT_EQ(headlessTitles().size(), titlesBefore + 1) << "the title is set once per change";

  deactivate();
  // No present() comes between: the loss of activity alone must update the title.
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Pause - Sleeping mode");
  state.paused = false;
  present(state);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - Sleeping mode");
  EXPECT_EQ(headlessShown().banner, "");
  activate();
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
}

TEST_F(WindowState, PAndPauseKeysPauseOncePerPress) {
  for (int32_t key : {KEY_P, KEY_PAUSE}) {
    SCOPED_TRACE(key);
    // The previous key leaves CMD_PAUSE pending, as nothing here runs it.
    state.pendingCommand = 0;
    headlessPostKey(key, true, true);  // a held key's repeats do not toggle
    pumpEvents(state);
    EXPECT_EQ(state.pendingCommand, 0);
    press(key);
    EXPECT_EQ(state.pendingCommand, CMD_PAUSE);
  }
  state.pendingCommand = 0;
  deactivate();
  press(KEY_P);
  EXPECT_EQ(state.pendingCommand, 0) << "keys act only while the application is active";
}

}  // namespace
