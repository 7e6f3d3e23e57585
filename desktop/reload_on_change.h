// "&Last på nytt ved endring" of "&Spill": while it is checked, the loaded
// set's files (its driver, its ROM files and archives, its symbols file)
// are looked at about once a second (control/reload_watch.h, no thread) and,
// once a change has stayed as it is for half a second, the game is loaded
// again from them: the SDK developer's loop of build, install into Romdir,
// see it run. A reload that would fail keeps the running game, and its
// message says why, as a failed load's does. The check mark is kept in the
// choices file ("game.reload-on-change=yes").
#pragma once
#include "control/reload_watch.h"

struct Choices;

constexpr const char* RELOAD_ON_CHANGE_CHOICE = "game.reload-on-change";

struct ReloadOnChange {
  bool on = false;
  ReloadWatch watch;
  ReloadWatchHooks hooks;  // the tests' clock and look-up; the defaults otherwise
  uint32_t reloads = 0;    // the reloads made (for the tests and the title)
};

// (The menu entry and the poll of each pass act on the whole desktop: they are
// toggleReloadOnChange and pollReloadOnChange in desktop/actions.h.)
void restoreReloadOnChange(ReloadOnChange& reload, const Choices& choices);
// A game loaded or unloaded by other means: the watch starts afresh.
void forgetReloadWatch(ReloadOnChange& reload);
