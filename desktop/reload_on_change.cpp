#include "desktop/reload_on_change.h"

#include "desktop/desktop_state.h"
#include "desktop/title.h"
#include "platform/platform.h"

void restoreReloadOnChange(ReloadOnChange& reload, const Choices& choices) {
  const std::string* kept = choices.find(RELOAD_ON_CHANGE_CHOICE);
  reload.on = kept && *kept == "yes";
}

void toggleReloadOnChange(DesktopState& state) {
  ReloadOnChange& reload = state.reload;
  reload.on = !reload.on;
  if (!reload.on) reloadWatchStop(reload.watch);
  if (reload.on)
    state.choices.set(RELOAD_ON_CHANGE_CHOICE, "yes");
  else
    state.choices.erase(RELOAD_ON_CHANGE_CHOICE);
  std::string error;
  if (!writeRunChoices(state.choices, &error))
    platformMessageBox(("The reload setting could not be saved: " + error).c_str(), "Error");
}

void forgetReloadWatch(ReloadOnChange& reload) { reloadWatchStop(reload.watch); }

void pollReloadOnChange(DesktopState& state) {
  ReloadOnChange& reload = state.reload;
  if (!reload.on || !engineGameLoaded()) {
    if (reload.watch.watching) reloadWatchStop(reload.watch);
    return;
  }
  if (!reload.watch.watching) {
    reloadWatchStart(reload.watch, reloadWatchGameFiles(), reload.hooks);
    return;
  }
  if (!reloadWatchPoll(reload.watch)) return;
  // The files as they are now are checked before the running game goes.
  const EngineMessages reloaded = engineReloadGame();
  engineShowMessages(reloaded);
  if (reloaded.failure) return;  // the watch goes on from the files as they are
  ++reload.reloads;
  state.paused = false;
  audioOutputClear(state.audio);
  reloadWatchStart(reload.watch, reloadWatchGameFiles(), reload.hooks);  // the set may name other files now
  showTitleNotice(state, std::string("Lastet p\xC3\xA5 nytt: ") + engineGameName());
}
