// The picture in a window of any size: where the picture stands in a view,
// the full-screen, stretch and smoothing entries, Alt+Enter, the window
// modes leaving full screen, the choices kept in bravik-menu.cfg, and the
// fast-forward key.
#include <cerrno>
#include <cstring>

#include "base/host_files.h"
#include "desktop/choices_file.h"
#include "desktop/recent_games.h"
#include "desktop/window_view.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

TEST(FitPicture, StretchedAtFourToThreeOrByWholeMultiplesCentred) {
  const PictureFit stretched{true, false, 4, 3}, whole{false, false, 4, 3};
  struct Case {
    const char* what;
    PictureFit fit;
    int32_t pictureWidth, pictureHeight, viewWidth, viewHeight;
    PictureRect rect;
  };
  const Case cases[] = {
      {"the 1x picture in a window of its own size, stretched: pillarboxed",
       stretched,
       384,
       224,
       384,
       224,
       {43, 0, 298, 224}},
      {"the 1x window at 4:3: filled", stretched, 384, 224, 384, 288, {0, 0, 384, 288}},
      {"a 4:3 screen filled", stretched, 384, 224, 1024, 768, {0, 0, 1024, 768}},
      {"a wide view: pillarboxed", stretched, 768, 448, 800, 581, {13, 0, 774, 581}},
      {"a tall view: letterboxed", stretched, 384, 224, 400, 600, {0, 150, 400, 300}},
      {"1x window, whole: as it is", whole, 384, 224, 384, 224, {0, 0, 384, 224}},
      {"twice, centred", whole, 384, 224, 800, 581, {16, 66, 768, 448}},
      {"the smaller of the two factors", whole, 384, 224, 1024, 768, {128, 160, 768, 448}},
      {"a 2x picture by its own size", whole, 768, 448, 1500, 1000, {366, 276, 768, 448}},
      {"a view smaller than the picture shrinks it", whole, 384, 224, 192, 200, {0, 44, 192, 112}},
      {"no view, no picture", stretched, 384, 224, 0, 300, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRect rect = fitPicture(c.fit, c.pictureWidth, c.pictureHeight, c.viewWidth, c.viewHeight);
    EXPECT_EQ(rect.x, c.rect.x);
    EXPECT_EQ(rect.y, c.rect.y);
    EXPECT_EQ(rect.width, c.rect.width);
    EXPECT_EQ(rect.height, c.rect.height);
  }
}

// The 1x and 2x windows are the picture's size at the cabinet's 4:3 shape,
// never narrower than the board's 384 columns; unstretched, the picture's
// own size.
TEST(ModeViewSize, TheModesGiveThePicturesSize) {
  const PictureFit stretched{true, false, 4, 3}, whole{false, false, 4, 3};
  EXPECT_EQ(modeViewSize(WINDOW_1X, stretched).width, 384);
  EXPECT_EQ(modeViewSize(WINDOW_1X, stretched).height, 288);
  EXPECT_EQ(modeViewSize(WINDOW_2X, stretched).width, 768);
  EXPECT_EQ(modeViewSize(WINDOW_2X_SCANLINES, stretched).height, 576);
  EXPECT_EQ(modeViewSize(WINDOW_1X, whole).height, 224);
  EXPECT_EQ(modeViewSize(WINDOW_2X, whole).height, 448);
  for (WindowMode mode : {WINDOW_1X, WINDOW_2X}) {
    const ViewSize size = modeViewSize(mode, stretched);
    const PictureRect rect = fitPicture(stretched, 384, 224, size.width, size.height);
    EXPECT_EQ(rect.width, size.width) << "the picture fills its window";
    EXPECT_EQ(rect.height, size.height);
  }
}

class WindowView : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    openWindow();
    activate();
  }
  static bool fullScreen() { return hostFullScreen(); }
  static std::pair<int32_t, int32_t> view() {
    int32_t width = 0, height = 0;
    EXPECT_TRUE(hostViewSize(&width, &height));
    return {width, height};
  }
  void altEnter(bool repeat = false) { press(KEY_RETURN, repeat, true); }
  // The entries of a full-screen size checked now.
  static std::vector<int32_t> checkedSizes() {
    std::vector<int32_t> checked;
    for (int32_t entry = IDM_FULLSCREEN_8; entry < IDM_FULLSCREEN_16 + 4; ++entry)
      if (headlessMenuItem(entry).checked) checked.push_back(entry);
    return checked;
  }
  // A new run in the same folder: the choices file read again and applied.
  void restart() {
    diagnosticsClose(state.log);
    displayTerminate(state.display, state.log);
    headlessHostReset();
    freshState();
    openWindow();
    activate();
    readRecentGames(state.recent, state.choices);
    restoreWindowView(state.view, state.display, state.log, state.choices);
    present(state);
  }
};

TEST_F(WindowView, SizeEntriesGoToFullScreenAtTheirDepth) {
  EXPECT_FALSE(headlessMenuItem(IDM_FULLSCREEN_8).grayed);
  EXPECT_FALSE(headlessMenuItem(IDM_FULLSCREEN_16 + 3).grayed);
  present(state);
  EXPECT_FALSE(headlessMenuItem(IDM_FULLSCREEN_8).grayed);
  choose(IDM_FULLSCREEN_8 + 1);  // "&8 biter" -> "400x300"
  present(state);
  EXPECT_TRUE(fullScreen());
  EXPECT_EQ(videoColourDepth(), 8);
  EXPECT_EQ(checkedSizes(), std::vector<int32_t>{IDM_FULLSCREEN_8 + 1});

  choose(IDM_FULLSCREEN_16 + 3);  // "&16 biter" -> "640x480", already in full screen
  present(state);
  EXPECT_TRUE(fullScreen());
  EXPECT_EQ(videoColourDepth(), 32);
  EXPECT_EQ(checkedSizes(), std::vector<int32_t>{IDM_FULLSCREEN_16 + 3});
  EXPECT_EQ(state.display.width, 384) << "the window mode stays";

  altEnter();
  present(state);
  EXPECT_FALSE(fullScreen());
  EXPECT_TRUE(checkedSizes().empty()) << "no size is checked in the window";
  EXPECT_EQ(videoColourDepth(), 32) << "leaving full screen keeps the depth";
}

TEST_F(WindowView, AltEnterTogglesFullScreenOncePerPress) {
  altEnter();
  altEnter(true);  // held: its repeats do nothing
  altEnter(true);
  present(state);
  EXPECT_TRUE(fullScreen());
  EXPECT_EQ(count(logBody(), "\r\nALT+ENTER"), 1);
  EXPECT_TRUE(checkedSizes().empty()) << "no size was chosen";
  altEnter();
  present(state);
  EXPECT_FALSE(fullScreen());

  // Inactive, the key does nothing; a host that refuses leaves the window.
  deactivate();
  altEnter();
  present(state);
  EXPECT_FALSE(fullScreen());
  activate();
  headlessFailFullScreen(true);
  altEnter();
  choose(IDM_FULLSCREEN_8);
  present(state);
  EXPECT_FALSE(fullScreen());
  EXPECT_TRUE(checkedSizes().empty());
}

// "&Vindu" and the keypad keys give the window at the mode's size, out of
// full screen, whatever size the user had dragged it to.
TEST_F(WindowView, WindowModesLeaveFullScreenAtTheirSize) {
  EXPECT_EQ(view(), std::make_pair(384, 288)) << "the 1x picture at 4:3";
  headlessPostResize(1000, 700);
  pumpEvents(state);
  EXPECT_EQ(view(), std::make_pair(1000, 700));
  choose(IDM_FULLSCREEN_16);
  ASSERT_TRUE(fullScreen());
  choose(IDM_WINDOW_2X_SCANLINES);
  EXPECT_FALSE(fullScreen());
  EXPECT_EQ(view(), std::make_pair(768, 576));
  EXPECT_TRUE(state.display.blackLines);
  EXPECT_EQ(currentWindowMode(state.display), WINDOW_2X_SCANLINES);

  headlessPostResize(900, 500);
  altEnter();
  press(KEY_KEYPAD_MINUS);
  EXPECT_FALSE(fullScreen());
  EXPECT_EQ(view(), std::make_pair(384, 288));
  EXPECT_EQ(state.display.width, 384);
  EXPECT_FALSE(state.display.blackLines);

  // A change of colour depth keeps the size the user left.
  headlessPostResize(640, 400);
  choose(IDM_FULL_COLOUR);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(state.display.depth, 32);
  EXPECT_EQ(view(), std::make_pair(640, 400));
}

// "&Strekk" gives a window at its mode's size the mode's size of the new
// fit: 384 x 224 unstretched, 384 x 288 stretched again; a size the user
// left stays.
TEST_F(WindowView, StretchTakesAWindowAtItsModesSizeAlong) {
  choose(IDM_STRETCH);
  EXPECT_EQ(view(), std::make_pair(384, 224));
  choose(IDM_WINDOW_2X);
  EXPECT_EQ(view(), std::make_pair(768, 448));
  choose(IDM_STRETCH);
  EXPECT_EQ(view(), std::make_pair(768, 576));
  headlessPostResize(700, 500);
  pumpEvents(state);
  choose(IDM_STRETCH);
  EXPECT_EQ(view(), std::make_pair(700, 500));
}

TEST_F(WindowView, StretchAndSmoothingToggleTheFitAndTheirMarks) {
  present(state);
  EXPECT_FALSE(headlessMenuItem(IDM_STRETCH).grayed);
  EXPECT_TRUE(headlessMenuItem(IDM_STRETCH).checked);
  EXPECT_FALSE(headlessMenuItem(IDM_SMOOTH).checked);
  EXPECT_EQ(headlessMenuItem(IDM_SMOOTH).caption, "&Myk skalering");
  const struct {
    int32_t entry;
    bool stretch, smooth;
  } steps[] = {{IDM_STRETCH, false, false},
               {IDM_SMOOTH, false, true},
               {IDM_STRETCH, true, true},
               {IDM_SMOOTH, true, false}};
  for (const auto& step : steps) {
    choose(step.entry);
    present(state);
    EXPECT_EQ(headlessShown().fit.stretch, step.stretch);
    EXPECT_EQ(headlessShown().fit.smooth, step.smooth);
    EXPECT_EQ(headlessShown().fit.aspectWidth * 3, headlessShown().fit.aspectHeight * 4);
    EXPECT_EQ(headlessMenuItem(IDM_STRETCH).checked, step.stretch);
    EXPECT_EQ(headlessMenuItem(IDM_SMOOTH).checked, step.smooth);
  }
}

// Every choice is written at once; a size the user drags is written once it
// has settled, or at the end of the run; the next run starts with them all,
// and the recent games in the same file stay.
TEST_F(WindowView, ChoicesAreKeptAcrossRuns) {
  writeFile(CHOICES_FILE_NAME, "recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n");
  readRecentGames(state.recent, state.choices);
  choose(IDM_WINDOW_2X_SCANLINES);
  choose(IDM_STRETCH);
  choose(IDM_SMOOTH);
  headlessPostResize(1000, 700);
  EXPECT_EQ(pass(), 0);
  const std::string beforeSettling = readFile(CHOICES_FILE_NAME);
  EXPECT_NE(beforeSettling.find("window.width=768\nwindow.height=448\n"), std::string::npos)
      << beforeSettling;
  saveWindowViewNow(state.view, state.display, state.choices);
  choose(IDM_FULLSCREEN_8 + 2);
  const std::string file = readFile(CHOICES_FILE_NAME);
  EXPECT_NE(file.find("recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n"), std::string::npos) << file;
  EXPECT_NE(file.find("window.mode=2x-scanlines\nwindow.width=1000\nwindow.height=700\n"
                      "window.fullscreen=yes\npicture.stretch=no\npicture.smooth=yes\n"),
            std::string::npos)
      << file;

  restart();
  EXPECT_EQ(state.display.width, 768);
  EXPECT_TRUE(state.display.blackLines);
  EXPECT_EQ(view(), std::make_pair(1000, 700));
  EXPECT_TRUE(fullScreen());
  EXPECT_FALSE(headlessShown().fit.stretch);
  EXPECT_TRUE(headlessShown().fit.smooth);
  EXPECT_FALSE(headlessMenuItem(IDM_STRETCH).checked);
  EXPECT_EQ(state.recent.games.size(), 1u);
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

TEST_F(WindowView, ValuesItCannotTakeAreNamedAndLeftAtTheirDefaults) {
  writeFile(CHOICES_FILE_NAME,
            "window.mode=3x\nwindow.width=20\nwindow.height=700\nwindow.fullscreen=maybe\n"
            "picture.stretch=no\npicture.smooth=1\n");
  restart();
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  const std::string text = headlessMessageBoxes()[0].text;
  for (const char* named :
       {"window.mode '3x'", "window.width '20'", "window.fullscreen 'maybe'", "picture.smooth '1'"})
    EXPECT_NE(text.find(named), std::string::npos) << named << " in: " << text;
  EXPECT_EQ(text.find("window.height"), std::string::npos) << text;
  EXPECT_EQ(state.display.width, 384);
  EXPECT_EQ(view(), std::make_pair(384, 224)) << "a size is taken only whole; the unstretched 1x size";
  EXPECT_FALSE(fullScreen());
  EXPECT_FALSE(headlessShown().fit.stretch) << "the good value is still taken";
  EXPECT_FALSE(headlessShown().fit.smooth);
}

TEST_F(WindowView, AFailedWriteIsToldOnceAndTheOldFileStays) {
  writeFile(CHOICES_FILE_NAME, "picture.smooth=yes\n");
  readRecentGames(state.recent, state.choices);
  hostFilesFailNextWrite(ENOSPC);
  choose(IDM_STRETCH);
  hostFilesFailNextWrite(ENOSPC);
  choose(IDM_STRETCH);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_NE(headlessMessageBoxes()[0].text.find("The window choices could not be saved"), std::string::npos);
  EXPECT_NE(headlessMessageBoxes()[0].text.find(std::strerror(ENOSPC)), std::string::npos);
  EXPECT_EQ(readFile(CHOICES_FILE_NAME), "picture.smooth=yes\n");
}

// Held Tab lifts the pacing while the window is active; so does Throttle no.
TEST_F(WindowView, HeldTabRunsUnpaced) {
  pumpEvents(state);
  EXPECT_TRUE(frameLoopThrottled(state));
  headlessPostKey(KEY_TAB);
  pumpEvents(state);
  EXPECT_TRUE(state.fastForward);
  EXPECT_FALSE(frameLoopThrottled(state));
  deactivate();
  pumpEvents(state);
  EXPECT_FALSE(state.fastForward) << "not while another application is active";
  activate();
  headlessPostKey(KEY_TAB, false);
  pumpEvents(state);
  EXPECT_FALSE(state.fastForward);
  EXPECT_TRUE(frameLoopThrottled(state));
  settings.throttle = 0;
  EXPECT_FALSE(frameLoopThrottled(state));
}

}  // namespace
