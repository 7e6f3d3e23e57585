/*
 * Works out what the menu, the banner and the title should show from the engine and the frontend's
 * globals, and passes it to the platform. showWindowState does this as a whole, but sets the title
 * only when it differs from shownTitle. Title changes after the start go through showWindowTitle,
 * which keeps shownTitle and asleep in step with the window.
 */
#include "desktop/window_state.h"

#include <chrono>
#include <string>

#include "control/engine.h"
#include "desktop/display.h"
#include "desktop/frame_loop.h"
#include "desktop/main_window.h"
#include "desktop/recent_games.h"
#include "desktop/window_view.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto NOTICE_TIME = std::chrono::seconds(3);

bool asleep = false;
std::string shownTitle = PROGRAM_TITLE;  // the window is created with it
std::string notice;
Clock::time_point noticeEnd;

// Also ends a notice whose time is up. No timer is involved: the note goes at the first call after
// noticeEnd, normally from showWindowState.
std::string wantedTitle() {
  std::string title;
  if (paused)
    title = asleep ? PAUSED_SLEEPING_TITLE : PAUSED_TITLE;
  else
    title = asleep ? SLEEPING_TITLE : PROGRAM_TITLE;
  if (!notice.empty() && Clock::now() >= noticeEnd) notice.clear();
  return notice.empty() ? title : title + " - " + notice;
}

void check(int32_t identifier, bool checked) { platformCheckMenuItem(mainWindowMenu, identifier, checked); }

// The window entries follow the copy's own order: scanlines first, then a
// 390-pixel surface is 1x, any other 2x.
void checkWindowMode() {
  check(IDM_WINDOW_2X_SCANLINES, scanlineMode != 0);
  check(IDM_WINDOW_1X, !scanlineMode && displayWidth == 390);
  check(IDM_WINDOW_2X, !scanlineMode && displayWidth != 390);
}

void enable(int32_t identifier, bool enabled) { platformEnableMenuItem(mainWindowMenu, identifier, enabled); }

// The states and dumps act on a loaded game; a dump entry with nothing to
// copy stays greyed.
void enableGameEntries() {
  const bool loaded = engineGameLoaded();
  enable(IDM_SAVE_STATE, loaded);
  enable(IDM_LOAD_STATE, loaded);
  enable(IDM_DUMP_MENU, loaded);
  // Counts on the dump entries having consecutive identifiers, in the order of EngineDump from
  // IDM_DUMP_RAM on.
  for (int d = 0; d < ENGINE_DUMP_COUNT; ++d) enable(IDM_DUMP_RAM + d, engineCanDump(EngineDump(d)));
}

void checkMenu() {
  enableGameEntries();
  check(IDM_PAUSE, paused != 0);
  const int32_t frameSkipEntries[] = {IDM_FRAMESKIP_0, IDM_FRAMESKIP_1, IDM_FRAMESKIP_2, IDM_FRAMESKIP_3,
                                      IDM_FRAMESKIP_4};
  // An entry's place in the array is its frame skip, so a value outside 0 to 4 would leave all
  // five unchecked.
  for (int n = 0; n < 5; ++n) check(frameSkipEntries[n], engineFrameSkip() == n);
  check(IDM_SWAP_KEYS, swapKeys != 0);
  check(IDM_ROW_SCROLL, engineRowScroll());
  check(IDM_SCROLL_1, engineLayer(ENGINE_SCROLL1));
  check(IDM_SCROLL_2, engineLayer(ENGINE_SCROLL2));
  check(IDM_SCROLL_3, engineLayer(ENGINE_SCROLL3));
  check(IDM_SPRITES, engineLayer(ENGINE_SPRITES));
  checkWindowMode();
  checkViewEntries();
  check(IDM_FULL_COLOUR, engineColourDepth() == 32);
}

}  // namespace

void showWindowTitle(bool sleeping) {
  asleep = sleeping;
  shownTitle = wantedTitle();
  platformSetWindowTitle(shownTitle.c_str());
}

void showWindowState() {
  noteLoadedGame();
  checkMenu();
  platformSetWindowBanner(mainWindow, paused ? PAUSE_BANNER : nullptr);
  if (shownTitle != wantedTitle()) showWindowTitle(asleep);
}

// A second notice replaces the first and starts the three seconds afresh.
void showTitleNotice(const std::string& text) {
  notice = text;
  noticeEnd = Clock::now() + NOTICE_TIME;
  showWindowTitle(asleep);
}

// Sets the variables without touching the window. noticeEnd can keep its old value, as it is not
// looked at while notice is empty.
void resetWindowState() {
  asleep = false;
  shownTitle = PROGRAM_TITLE;
  notice.clear();
}
