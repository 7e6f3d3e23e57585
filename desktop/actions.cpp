#include "desktop/actions.h"

#include "desktop/snapshot.h"
#include "desktop/title.h"

void requestClose(DesktopState& state) {
  state.quitRequested = true;
  diagnosticsWrite(state.log, "\r\nWM_CLOSE");
}

void leaveCommand(DesktopState& state, int32_t command) { state.pendingCommand = command; }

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
  device = InputDevice((device + 1) % DEVICE_COUNT);
  keepInputChoices(state.players, state.choices);
}
