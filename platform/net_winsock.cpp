// TCP for the GDB server with Winsock 2, non-blocking throughout.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>

#include "platform/net.h"

namespace {

// Winsock is started once, at the first socket, and left to the process's end.
bool started() {
  // A local static's initialiser runs once, even when threads arrive together; a failed start is
  // remembered as well and not tried again.
  static const bool ok = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ok;
}

std::string lastError() {
  // Read first, as later calls may replace the code. That is also why callers ask for the reason
  // before closesocket.
  const int code = WSAGetLastError();
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      DWORD(code), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied". When no message is found the length is 0, and the numeric text below is used.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  if (reason.empty()) {
    char number[32];
    std::snprintf(number, sizeof number, "Winsock error %d", code);
    reason = number;
  }
  return reason;
}

SOCKET handle(NetSocket socket) { return SOCKET(socket); }

bool nonBlocking(SOCKET s) {
  u_long yes = 1;
  return ioctlsocket(s, FIONBIO, &yes) == 0;
}

}  // namespace

NetSocket netListen(uint16_t port, uint16_t* bound, std::string* error) {
  if (!started()) {
    *error = "Winsock cannot start";
    return NET_NONE;
  }
  // The handle is not inherited, so a child process cannot keep the port open after this one
  // closes it.
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    *error = lastError();
    return NET_NONE;
  }
  // No other program may take the port beside this one (Windows' SO_REUSEADDR would let it).
  BOOL yes = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  int length = sizeof address;
  // getsockname must come after bind: it replaces the requested port in address with the real one,
  // which differs when port is 0.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0 ||
      !nonBlocking(s) || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    *error = lastError();
    closesocket(s);
    return NET_NONE;
  }
  *bound = ntohs(address.sin_port);
  return NetSocket(s);
}

NetSocket netAccept(NetSocket listener) {
  if (listener == NET_NONE) return NET_NONE;
  SOCKET s = accept(handle(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return NET_NONE;
  // A client that cannot be made non-blocking is dropped, since a later read or write on it could
  // stall the caller.
  if (!nonBlocking(s)) {
    closesocket(s);
    return NET_NONE;
  }
  BOOL yes = TRUE;  // a reply is one small packet
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  return NetSocket(s);
}

bool netWait(NetSocket socket, int milliseconds) {
  if (socket == NET_NONE) return false;
  WSAPOLLFD p{handle(socket), POLLRDNORM, 0};
  // A failed poll gives a negative result and so counts as not ready, just like a timeout.
  return WSAPoll(&p, 1, milliseconds) > 0;
}

long netRead(NetSocket socket, uint8_t* buffer, size_t size) {
  if (socket == NET_NONE) return -1;
  // Winsock takes the length as an int, so size is capped at 1 << 30: a size of 3221225472 would
  // not fit, and 1073741824 is passed instead.
  const int n =
      recv(handle(socket), reinterpret_cast<char*>(buffer), int(size > 1 << 30 ? 1 << 30 : size), 0);
  if (n > 0) return long(n);
  // Only a negative result can mean "nothing yet"; a result of 0 is the peer's orderly close and
  // goes on to -1.
  if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  return -1;  // closed by the peer, or failed
}

long netWrite(NetSocket socket, const uint8_t* data, size_t size) {
  if (socket == NET_NONE) return -1;
  const int n =
      send(handle(socket), reinterpret_cast<const char*>(data), int(size > 1 << 30 ? 1 << 30 : size), 0);
  // The count may be less than size, and the caller then has the rest still to send.
  if (n >= 0) return long(n);
  return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void netClose(NetSocket socket) {
  if (socket != NET_NONE) closesocket(handle(socket));
}
