/*
 * Carries out menu and key commands on the desktop's state, and runs the reload of a game whose
 * files have changed. Most functions pass the right parts of the state to a helper and then show
 * or save the outcome. The reload switch sets a flag, which the poll made once a pass turns into a
 * running or stopped watch.
 */
#include "desktop/actions.h"

#include "desktop/snapshot.h"
#include "desktop/title.h"
#include "platform/platform.h"

void requestClose(DesktopState& state) {
  state.quitRequested = true;
  diagnosticsWrite(state.log, "\r\nWM_CLOSE");
}

void leaveCommand(DesktopState& state, int32_t command) { state.pendingCommand = command; }

// Not a recursion: the call picks the overload that takes the separate parts.
void chooseWindowMode(DesktopState& state, WindowMode mode) {
  chooseWindowMode(state.view, state.display, state.log, state.choices, mode);
}

void chooseFullScreenEntry(DesktopState& state, int32_t entry, int32_t depth) {
  chooseFullScreen(state.view, state.display, state.choices, entry, depth);
}

void toggleFullScreen(DesktopState& state) { toggleFullScreen(state.view, state.display, state.choices); }
void toggleStretch(DesktopState& state) { toggleStretch(state.view, state.display, state.choices); }
void toggleSmooth(DesktopState& state) { toggleSmooth(state.view, state.display, state.choices); }

void stepStateSlot(DesktopState& state, int32_t step) {
  showTitleNotice(state, stepStateSlot(state.slots, state.choices, step));
}

void takeSnapshotShown(DesktopState& state) {
  showTitleNotice(state, takeSnapshot(inDataFolder(state.folders, SNAPSHOT_FOLDER)));
}

void choosePlayerDevice(DesktopState& state, int player) {
  if (player < 0 || player >= PLAYER_COUNT) return;
  InputDevice& device = state.players.setup.devices[player];
  // The remainder wraps the last device round to the first.
  device = InputDevice((device + 1) % DEVICE_COUNT);
  keepInputChoices(state.players, state.choices);
}

void toggleReloadOnChange(DesktopState& state) {
  ReloadOnChange& reload = state.reload;
  reload.on = !reload.on;
  // Switching off stops the watch here; switching on leaves the start to pollReloadOnChange. Off
  // is stored as a missing entry.
  if (!reload.on) reloadWatchStop(reload.watch);
  if (reload.on)
    state.choices.set(RELOAD_ON_CHANGE_CHOICE, "yes");
  else
    state.choices.erase(RELOAD_ON_CHANGE_CHOICE);
  std::string error;
  if (!writeRunChoices(state.choices, &error))
    platformMessageBox(("The reload setting could not be saved: " + error).c_str(), "Error");
}

void pollReloadOnChange(DesktopState& state) {
  ReloadOnChange& reload = state.reload;
  if (!reload.on || !engineGameLoaded()) {
    if (reload.watch.watching) reloadWatchStop(reload.watch);
    return;
  }
  if (!reload.watch.watching) {
    reloadWatchStart(reload.watch, reloadWatchGameFiles(), reload.hooks);
    // A fresh watch is first polled on the next pass.
    return;
  }
  if (!reloadWatchPoll(reload.watch)) return;
  // The files as they are now are checked before the running game goes.
  const EngineMessages reloaded = engineReloadGame();
  // Shown before the failure test, so messages appear either way.
  engineShowMessages(reloaded);
  if (reloaded.failure) return;  // the watch goes on from the files as they are
  ++reload.reloads;
  // After a successful reload the game runs even if it was paused, without the old sound.
  state.paused = false;
  audioOutputClear(state.audio);
  reloadWatchStart(reload.watch, reloadWatchGameFiles(), reload.hooks);  // the set may name other files now
  showTitleNotice(state, std::string("Lastet p\xC3\xA5 nytt: ") + engineGameName());
}
