// The close-box click of a window manager, sent to a window of an X server.
// Kept apart from the test so that Xlib's macros meet no other header.
#pragma once

// Sends WM_DELETE_WINDOW to the window; false when the display cannot be
// opened or the event not sent.
bool sendCloseBox(const char* display, unsigned long window);
