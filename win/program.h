// The desktop program from start to end: diagnostics log, window and display,
// settings, message log, frame buffer, the frame loop, and the shutdown in the
// reverse order.
#pragma once

// Returns the exit status: 0 after the user quit, 1 when set-up or the
// display failed.
int runProgram();
