/*
 * Brings the menu's check marks, the pause banner and the title in line with the state the engine,
 * display and frame loop hold. Marks and banner are set again on each update, while the title goes
 * out only when the wanted text differs from the last one sent, which is remembered here. The
 * sleeping flag changes only through showWindowTitle or a reset, so showWindowState reuses the
 * last one given.
 */
#include "win/window_state.h"

#include <string>

#include "control/engine.h"
#include "platform/platform.h"
#include "win/display.h"
#include "win/frame_loop.h"
#include "win/main_window.h"
#include "win/recent_games.h"

namespace {

bool asleep = false;
std::string shownTitle = PROGRAM_TITLE;  // the window is created with it

const char* wantedTitle() {
  if (paused) return asleep ? PAUSED_SLEEPING_TITLE : PAUSED_TITLE;
  return asleep ? SLEEPING_TITLE : PROGRAM_TITLE;
}

void check(int32_t identifier, bool checked) { platformCheckMenuItem(mainWindowMenu, identifier, checked); }

// The window entries follow the copy's own order: scanlines first, then a
// 390-pixel surface is 1x, any other 2x.
void checkWindowMode() {
  check(IDM_WINDOW_2X_SCANLINES, scanlineMode != 0);
  check(IDM_WINDOW_1X, !scanlineMode && displayWidth == 390);
  check(IDM_WINDOW_2X, !scanlineMode && displayWidth != 390);
}

void checkMenu() {
  check(IDM_PAUSE, paused != 0);
  const int32_t frameSkipEntries[] = {IDM_FRAMESKIP_0, IDM_FRAMESKIP_1, IDM_FRAMESKIP_2, IDM_FRAMESKIP_3,
                                      IDM_FRAMESKIP_4};
  // A frame skip outside 0 to 4 leaves all five entries unchecked.
  for (int n = 0; n < 5; ++n) check(frameSkipEntries[n], engineFrameSkip() == n);
  check(IDM_SWAP_KEYS, swapKeys != 0);
  check(IDM_ROW_SCROLL, engineRowScroll());
  check(IDM_SCROLL_1, engineLayer(ENGINE_SCROLL1));
  check(IDM_SCROLL_2, engineLayer(ENGINE_SCROLL2));
  check(IDM_SCROLL_3, engineLayer(ENGINE_SCROLL3));
  check(IDM_SPRITES, engineLayer(ENGINE_SPRITES));
  checkWindowMode();
  check(IDM_FULL_COLOUR, engineColourDepth() == 32);
}

}  // namespace

void showWindowTitle(bool sleeping) {
  asleep = sleeping;
  // wantedTitle reads asleep, so the flag has to be stored first.
  shownTitle = wantedTitle();
  platformSetWindowTitle(shownTitle.c_str());
}

void showWindowState() {
  noteLoadedGame();
  checkMenu();
  platformSetWindowBanner(mainWindow, paused ? PAUSE_BANNER : nullptr);
  if (shownTitle != wantedTitle()) showWindowTitle(asleep);
}

void resetWindowState() {
  asleep = false;
  shownTitle = PROGRAM_TITLE;
}
