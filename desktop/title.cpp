/*
 * Composes the window title from the pause, sleep and debugger state plus a passing notice.
 * showWindowTitle records in title.shown what it set, and settleWindowTitle compares that with a
 * fresh wantedTitle, so a change made elsewhere is picked up at its next call.
 */
#include "desktop/title.h"

#include "control/debug.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto NOTICE_TIME = std::chrono::seconds(3);

// A client of the debugger's GDB server, and the stop while it holds the game.
std::string debuggerTitle() {
  if (!debugGdbAttached()) return "";
  if (!debugHolding()) return " - GDB client attached";
  return " - GDB client attached, held: " + debugStopText(debugLastStop());
}

}  // namespace

// Also drops a notice whose time is up, which is why state is not const.
std::string wantedTitle(DesktopState& state) {
  TitleState& title = state.title;
  std::string text;
  if (state.paused)
    text = title.asleep ? PAUSED_SLEEPING_TITLE : PAUSED_TITLE;
  else
    text = title.asleep ? SLEEPING_TITLE : PROGRAM_TITLE;
  text += debuggerTitle();
  if (!title.notice.empty() && Clock::now() >= title.noticeEnd) title.notice.clear();
  return title.notice.empty() ? text : text + " - " + title.notice;
}

void showWindowTitle(DesktopState& state, bool sleeping) {
  // Must be set before wantedTitle, which reads it.
  state.title.asleep = sleeping;
  state.title.shown = wantedTitle(state);
  platformSetWindowTitle(state.title.shown.c_str());
}

// An expired notice makes the texts differ, so this call removes it from the window.
void settleWindowTitle(DesktopState& state) {
  if (state.title.shown != wantedTitle(state)) showWindowTitle(state, state.title.asleep);
}

// A new notice replaces the one showing and starts the three seconds afresh.
void showTitleNotice(DesktopState& state, const std::string& text) {
  if (text.empty()) return;
  state.title.notice = text;
  state.title.noticeEnd = Clock::now() + NOTICE_TIME;
  showWindowTitle(state, state.title.asleep);
}
