/*
 * Restores the switch from the remembered choices, off unless exactly "yes", and stops the watch.
 */
#include "desktop/reload_on_change.h"

#include "desktop/choices_file.h"

void restoreReloadOnChange(ReloadOnChange& reload, const Choices& choices) {
  const std::string* kept = choices.find(RELOAD_ON_CHANGE_CHOICE);
  reload.on = kept && *kept == "yes";
}

void forgetReloadWatch(ReloadOnChange& reload) { reloadWatchStop(reload.watch); }
