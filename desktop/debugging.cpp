/*
 * Starts and stops the GDB server and, once per pass, settles whether the game may run a frame.
 * serveDebugger serves the client first, then acts on a kill request, then on a stop without a
 * client, and reads the hold state last because each of these steps can change it.
 */
#include "desktop/debugging.h"

#include <chrono>

#include "base/settings.h"
#include "control/debug.h"
#include "desktop/actions.h"
#include "desktop/debugger_windows.h"
#include "desktop/title.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client holding the game is answered for the rest of the pass's share.
void serveWhileHeld() {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(GDB_HELD_SERVE_MS);
  for (;;) {
    // Recomputed each turn, since one call may use only part of the share. Whole milliseconds are
    // counted, so the loop ends with less than 1 ms left.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !debugHolding() || !debugGdbAttached()) return;
    debugGdbServe(int(left));
  }
}

}  // namespace

void toggleGdbServer(DesktopState& state) {
  if (gdbServerListening()) {
    debugGdbStop();
    showTitleNotice(state, "GDB server stopped");
    return;
  }
  std::string error;
  if (!debugGdbStart(uint16_t(settings.gdbPort), &error)) {
    platformMessageBox(error.c_str(), "Error");
    return;
  }
  showTitleNotice(state, "GDB server on 127.0.0.1:" + std::to_string(debugGdbPort()));
}

bool gdbServerListening() { return debugGdbPort() != 0; }

bool serveDebugger(DesktopState& state) {
  if (gdbServerListening()) {
    debugGdbServe(0);
    if (debugHolding() && debugGdbAttached()) serveWhileHeld();
  }
  if (debugGdbTakeKillRequest()) leaveCommand(state, CMD_RESET);
  // With a CPU window open the stop holds the game; the window shows where.
  if (debugHolding() && !debugGdbAttached() && !cpuWindowOpen(state)) {
    const DebugStop stop = debugLastStop();
    std::string text = "The 68000 stopped: " + debugStopText(stop) + ".";
    if (stop.reason == DebugStopReason::AddressError)
      text += "\nThe game goes on in the address error's handler.";
    platformMessageBox(text.c_str(), "Message");
    // Lifts the hold, so that the return below lets the game run and the message does not come
    // back next pass.
    debugContinue();
  }
  return !debugHolding();
}
