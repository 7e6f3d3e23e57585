/*
 * Wraps the host's window calls in log lines, the step's name before the call and its result after
 * it.
 */
#include "desktop/main_window.h"

#include "control/engine.h"
#include "desktop/host.h"

bool openMainWindow(DiagnosticsLog& log, int32_t viewWidth, int32_t viewHeight) {
  // Written ahead of the attempt to open the window, so it is in the log even when that fails.
  diagnosticsWrite(log, "\r\n LoadMenu Succeeded");
  diagnosticsWrite(log, "\r\n WINDOW INIT... ");
  if (!hostOpenWindow(PROGRAM_TITLE, viewWidth, viewHeight)) {
    diagnosticsWrite(log, "ERROR! Cannot create application's window");
    return false;
  }
  diagnosticsWrite(log, "OK!");
  return true;
}

void windowChange(DiagnosticsLog& log, int32_t viewWidth, int32_t viewHeight) {
  diagnosticsWrite(log, "\r\n WINDOW CHANGE... ");
  hostSetViewSize(viewWidth, viewHeight);
  diagnosticsWrite(log, "OK!");
}

void closeMainWindow(DiagnosticsLog& log, bool open) {
  diagnosticsWrite(log, "\r\n WINDOW TERM... ");
  // Without a window only the host call is left out; "OK!" is still written.
  if (open) hostCloseWindow();
  diagnosticsWrite(log, "OK!");
}
