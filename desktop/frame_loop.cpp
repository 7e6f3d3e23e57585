#include "desktop/frame_loop.h"

#include <chrono>
#include <thread>

#include "desktop/actions.h"
#include "desktop/debugger_windows.h"
#include "desktop/debugging.h"
#include "desktop/dialogs.h"
#include "desktop/events.h"
#include "desktop/host.h"
#include "desktop/menu.h"
#include "desktop/title.h"

namespace {

constexpr const char* PAUSE_BANNER = "PAUSE";

int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

HostScreen screenOf(const DesktopState& state) {
  HostScreen screen;
  screen.fit = state.view.fit;
  screen.blackLines = state.display.blackLines;
  screen.menu = &state.menu;
  screen.menuActive = !dialogIsOpen(state);
  screen.dialog = &state.dialog;
  screen.banner = state.paused ? PAUSE_BANNER : "";
  screen.progressDone = state.progressDone;
  screen.progressTotal = state.progressTotal;
  screen.debugWindows = &state.debugWindows;
  return screen;
}

// The load's progress bar, drawn again at most every 20 ms and at the end;
// the loop stands still meanwhile, so the present is made here.
void showLoadProgress(void* context, uint32_t done, uint32_t total) {
  DesktopState& state = *static_cast<DesktopState*>(context);
  const int64_t now = monotonicNanoseconds();
  if (done != 0 && done < total && now - state.lastProgressShown < 20000000) return;
  state.lastProgressShown = now;
  state.progressDone = done;
  state.progressTotal = total;
  if (state.display.ready) hostPresent(engineFrame(), screenOf(state));
}

// The chosen game's driver and ROM files are checked before the running game
// is unloaded: a game that cannot load leaves the running one (or the logo)
// as it was, with the message saying why. The load starts the game afresh,
// so it ends a pause.
void loadChosenGame(DesktopState& state) {
  if (state.selectedDriver.empty()) return;
  const std::string chosen = state.selectedDriver;
  if (Failure checked = engineCheckGame(chosen.c_str(), engineSettingsDirectories())) {
    engineShowMessages(EngineMessages{{}, checked});
    return;
  }
  state.paused = false;
  audioOutputClear(state.audio);
  if (engineGameLoaded()) engineShowMessages(engineUnloadGame());
  engineShowMessages(loadShowingProgress(state, chosen.c_str()));
}

void runCommand(DesktopState& state, int32_t command) {
  switch (command) {
    // A reset or a load starts the game afresh, so neither stays paused.
    case CMD_RESET:
      engineReset();  // without a game it fails, which changes nothing
      state.paused = false;
      audioOutputClear(state.audio);
      dropWaitingPresses(state.players, state.keyboard);
      break;
    case CMD_PAUSE:
      state.paused = !state.paused;
      break;
    case CMD_LOAD:
      loadChosenGame(state);
      forgetReloadWatch(state.reload);  // the new game's files are watched from the next pass
      dropWaitingPresses(state.players, state.keyboard);
      break;
    case CMD_ROWSCROLL:
      engineSetRowScroll(!engineRowScroll());
      break;
    case CMD_SWAPKEYS:
      state.swapKeys = !state.swapKeys;
      break;
    case CMD_SAVE_STATE:
      showTitleNotice(state, saveStateToSlot(state.slots));
      break;
    // The loaded moment's sound starts afresh, as after a reset; a refused
    // load changes nothing, the sound included. A paused game shows the
    // loaded moment's picture at once.
    case CMD_LOAD_STATE: {
      const std::string loaded = loadStateFromSlot(state.slots);
      if (loaded.empty()) break;
      if (state.paused) engineRedraw();
      audioOutputClear(state.audio);
      showTitleNotice(state, loaded);
      break;
    }
    default:
      if (command >= CMD_FRAMESKIP_0 && command <= CMD_FRAMESKIP_0 + 4)
        engineSetFrameSkip(command - CMD_FRAMESKIP_0);
      if (command >= CMD_LAYER_0 && command <= CMD_LAYER_0 + int32_t(ENGINE_SPRITES)) {
        auto layer = EngineLayer(command - CMD_LAYER_0);
        engineSetLayer(layer, !engineLayer(layer));
      }
      break;
  }
}

// The display follows the picture's depth, once for each depth the picture
// takes, keeping the window's size and scanlines; one that cannot rebuild
// sends the run back to the depth it showed, and the loop ends.
void matchDisplay(DesktopState& state) {
  const int32_t depth = engineColourDepth();
  if (depth == state.depthShown) return;
  state.depthShown = depth;
  Display& display = state.display;
  if (!display.ready || display.depth == depth) return;
  const int32_t shown = display.depth;
  int32_t width = 0, height = 0;
  hostViewSize(&width, &height);
  if (!displayChangeMode(display, state.log, display.width, display.height, depth, display.blackLines, width,
                         height))
    engineSetColourDepth(shown);
}

}  // namespace

bool frameLoopThrottled(const DesktopState& state) { return engineThrottle() && !state.fastForward; }

void runPendingCommand(DesktopState& state) {
  const int32_t command = state.pendingCommand;
  state.pendingCommand = 0;
  if (command != 0) runCommand(state, command);
}

EngineMessages loadShowingProgress(DesktopState& state, const char* name) {
  engineObserveLoadProgress(showLoadProgress, &state);
  EngineMessages loaded = engineLoadGame(name);
  engineObserveLoadProgress(nullptr);
  state.progressDone = state.progressTotal = 0;
  return loaded;
}

void present(DesktopState& state) {
  noteLoadedGame(state.recent, state.choices);
  refreshMenu(state);
  settleWindowTitle(state);
  settleViewChoices(state.view, state.display, state.choices);
  prepareDebugWindows(state);
  hostPresent(engineFrame(), screenOf(state));
  if (!state.active) hostSleep(100);
}

int framePass(DesktopState& state) {
  if (!pumpEvents(state)) {
    diagnosticsWrite(state.log, "\r\nWM_QUIT");
    return 2;
  }
  runPendingCommand(state);
  pollReloadOnChange(state);
  const bool free = serveDebugger(state);  // not held by the debugger
  // The game stands still behind a dialog or a message box.
  const bool standing = dialogIsOpen(state) || hostMessageBoxShown();
  const bool running = engineGameLoaded() && !state.paused && !standing && free;
  // Keys pressed while paused (or with no game) are no taps for later.
  if (running)
    engineRunFrame(playerInput(state.players, state.keyboard, state.swapKeys));
  else
    dropWaitingPresses(state.players, state.keyboard);
  // Asleep, the loop runs a tenth of the board's pace: too slow to be heard.
  audioOutputSetAsleep(state.audio, !state.active);
  audioOutputPass(state.audio, running && frameLoopThrottled(state));
  matchDisplay(state);
  if (!state.display.ready) {
    diagnosticsWrite(state.log, "\r\nERROR! Cannot flip without primary buffer set");
    return 1;
  }
  present(state);
  return 0;
}

int64_t framePacerWait(FramePacer* pacer, int64_t now) {
  if (pacer->deadline == 0 || now - pacer->deadline > FRAME_PERIOD_NS) pacer->deadline = now;
  int64_t wait = pacer->deadline - now;
  pacer->deadline += FRAME_PERIOD_NS;
  return wait > 0 ? wait : 0;
}

int frameLoop(DesktopState& state) {
  engineBeginFrames();
  audioOutputStart(state.audio);
  state.depthShown = state.display.depth;
  FramePacer pacer;
  for (;;) {
    if (int result = framePass(state)) {
      audioOutputClose(state.audio);
      return result;
    }
    if (frameLoopThrottled(state)) {
      int64_t wait = framePacerWait(&pacer, monotonicNanoseconds());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
  }
}
