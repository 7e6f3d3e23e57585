// The GDB server's limits on a client (control/debug.h has the server):
// how long its first packet may take to come, how long a packet may stay
// unfinished, and how long replies may wait unread, in milliseconds.
#pragma once
#include <cstdint>

struct GdbServerTimes {
  int64_t firstPacket = 10000;
  int64_t packet = 5000;
  int64_t reply = 10000;
};
// For tests: shorter limits.
void gdbServerSetTimes(const GdbServerTimes& times);
