/*
 * Asks a window's client to close with a WM_PROTOCOLS message, over a connection opened for each
 * call.
 */
#include "tests/desktop/x11_close_box.h"

#include <X11/Xlib.h>

bool sendCloseBox(const char* display, unsigned long window) {
  ::Display* server = XOpenDisplay(display);
  if (!server) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(window);
  event.xclient.message_type = XInternAtom(server, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(server, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends this to the client that created the window.
  bool sent = XSendEvent(server, Window(window), False, NoEventMask, &event) != 0;
  // Closing also flushes the queued event to the server.
  XCloseDisplay(server);
  return sent;
}
