// TCP for the debugger's GDB server: a listening socket on 127.0.0.1 only
// (never another interface) and its one client, all without blocking: the
// emulation never waits on the network except where the caller asks to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A socket descriptor (POSIX) or handle (Winsock); NET_NONE is neither.
using NetSocket = std::intptr_t;
constexpr NetSocket NET_NONE = -1;

// Listens on 127.0.0.1:port (0: the system picks a free port); *bound gets
// the port. NET_NONE with the reason in *error (the port taken, ...).
NetSocket netListen(uint16_t port, uint16_t* bound, std::string* error);
// A client waiting on the listening socket, or NET_NONE when none is.
NetSocket netAccept(NetSocket listener);
// Waits up to milliseconds (0: not at all) until the socket has bytes to
// read, a client to accept, or has been closed; true when it has.
bool netWait(NetSocket socket, int milliseconds);
// What has arrived, up to size bytes: the count, 0 when nothing has, -1 when
// the peer has gone (or the socket failed).
long netRead(NetSocket socket, uint8_t* buffer, size_t size);
// Sends what the socket takes now: the count (maybe 0), -1 when the peer has
// gone.
long netWrite(NetSocket socket, const uint8_t* data, size_t size);
void netClose(NetSocket socket);
