// The debugger in the window: the GDB server of "&PROSESSOR" -> "&GDB-tjener"
// (on the port GdbPort of bravik.ini, 127.0.0.1 only), served on every pass
// of the frame loop, and the stops no client takes.
#pragma once
#include "desktop/desktop_state.h"

// Starts the server, or stops it (a client attached is let go, and a game
// it held goes on). A port that cannot be had is told in a message box.
void toggleGdbServer(DesktopState& state);
bool gdbServerListening();

// Once a pass, before the frame: the server takes a client and answers it
// (while a client holds the game, for up to GDB_HELD_SERVE_MS, so that its
// packets are answered at once and not one a pass); a kill from the client
// resets the game; a stop no client takes (an address error with
// AddressErrors yes) is told in a message box, and the game goes on in the
// exception's handler, unless a CPU window is open: the game is then held
// where it stopped, the picture showing the last frame and the sound quiet,
// until the window lets it go. True when the game may run a frame now.
constexpr int GDB_HELD_SERVE_MS = 12;
bool serveDebugger(DesktopState& state);
