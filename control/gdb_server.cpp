// The GDB server: the listening socket on 127.0.0.1, its one client, and
// the rules that keep a client from holding the emulation: a packet left
// unfinished, a first packet that never comes, replies the client does not
// read, or a packet that cannot be one drop it (with a line in the message
// log and on standard error), and the game goes on.
#include "control/gdb_server.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "base/message_log.h"
#include "control/debug.h"
#include "control/gdb_stub.h"
#include "platform/net.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kUnsentLimit = 1 << 20;
GdbServerTimes times;

struct Server {
  NetSocket listener = NET_NONE;
  uint16_t port = 0;
  NetSocket client = NET_NONE;
  GdbStub stub;
  bool spoken = false;  // the client has sent a whole packet
  Clock::time_point attachedAt;
  Clock::time_point packetStarted;  // of the packet being received
  Clock::time_point replyFrom;      // since when replies wait unsent
  std::string unsent;
  bool killRequested = false;
  std::string status;
};
Server server;

void tell(const std::string& text) {
  server.status = text;
  messageLogWrite("GDB: %s\n", text.c_str());
  messageLogFlush();
  std::fprintf(stderr, "GDB: %s\n", text.c_str());
}

// The client goes; the points it set go with it, and a game it held goes on.
void drop(const std::string& why) {
  if (server.client == NET_NONE) return;
  netClose(server.client);
  server.client = NET_NONE;
  gdbStubForget(server.stub);
  server.unsent.clear();
  tell(why);
  if (debugHolding()) debugContinue();
}

void accept() {
  NetSocket client = netAccept(server.listener);
  if (client == NET_NONE) return;
  if (server.client != NET_NONE) {  // one client at a time
    netClose(client);
    tell("a second client was turned away");
    return;
  }
  server.client = client;
  gdbStubReset(server.stub);
  server.spoken = false;
  server.attachedAt = Clock::now();
  tell("a client is attached");
  debugPause();  // the client finds the game stopped
}

void receive() {
  uint8_t buffer[4096];
  for (;;) {
    long n = netRead(server.client, buffer, sizeof buffer);
    if (n < 0) {
      bool partial = server.stub.scan != GdbStub::Scan::Idle;
      return drop(partial ? "the client went away in the middle of a packet: dropped"
                          : "the client has gone");
    }
    if (n == 0) return;
    bool between = server.stub.scan == GdbStub::Scan::Idle;
    uint64_t packets = server.stub.packets;
    gdbStubReceive(server.stub, buffer, size_t(n));
    // A packet's time counts from its first byte, however slowly the rest comes.
    if (server.stub.scan != GdbStub::Scan::Idle && (between || server.stub.packets != packets))
      server.packetStarted = Clock::now();
    if (!server.stub.fault.empty()) return drop("the client sent " + server.stub.fault + ": dropped");
    if (server.stub.packets) server.spoken = true;
  }
}

void send() {
  if (!server.stub.out.empty()) {
    if (server.unsent.empty()) server.replyFrom = Clock::now();
    server.unsent += server.stub.out;
    server.stub.out.clear();
  }
  if (server.unsent.empty()) return;
  long n =
      netWrite(server.client, reinterpret_cast<const uint8_t*>(server.unsent.data()), server.unsent.size());
  if (n < 0) return drop("the client has gone");
  server.unsent.erase(0, size_t(n));
  server.replyFrom = Clock::now();
}

std::string duration(int64_t milliseconds) {
  return milliseconds % 1000 ? std::to_string(milliseconds) + " ms"
                             : std::to_string(milliseconds / 1000) + " s";
}

bool longerThan(Clock::time_point since, int64_t milliseconds) {
  return Clock::now() - since > std::chrono::milliseconds(milliseconds);
}

void checkTimes() {
  if (server.stub.scan != GdbStub::Scan::Idle && longerThan(server.packetStarted, times.packet))
    return drop("the client left a packet unfinished: dropped");
  if (!server.spoken && longerThan(server.attachedAt, times.firstPacket))
    return drop("the client sent no packet in its first " + duration(times.firstPacket) + ": dropped");
  if (!server.unsent.empty() &&
      (server.unsent.size() > kUnsentLimit || longerThan(server.replyFrom, times.reply)))
    return drop("the client does not read its replies: dropped");
}

}  // namespace

void gdbServerSetTimes(const GdbServerTimes& given) { times = given; }

bool debugGdbStart(uint16_t port, std::string* error) {
  debugGdbStop();
  std::string why;
  uint16_t bound = 0;
  NetSocket listener = netListen(port, &bound, &why);
  if (listener == NET_NONE) {
    if (error)
      *error = "The GDB server cannot listen on 127.0.0.1:" + std::to_string(port) + " (" + why + ")";
    return false;
  }
  server.listener = listener;
  server.port = bound;
  server.killRequested = false;
  tell("listening on 127.0.0.1:" + std::to_string(bound));
  return true;
}

void debugGdbStop() {
  if (server.listener == NET_NONE) return;
  drop("the server stopped: the client is let go");
  netClose(server.listener);
  server.listener = NET_NONE;
  server.port = 0;
  server.status.clear();
}

uint16_t debugGdbPort() { return server.port; }
bool debugGdbAttached() { return server.client != NET_NONE; }
bool debugGdbKillRequested() { return server.killRequested; }
bool debugGdbTakeKillRequest() { return std::exchange(server.killRequested, false); }
const std::string& debugGdbStatus() { return server.status; }

void debugGdbServe(int milliseconds) {
  if (server.listener == NET_NONE) return;
  if (server.client == NET_NONE) {
    if (netWait(server.listener, milliseconds)) accept();
    return;
  }
  if (milliseconds > 0 && server.unsent.empty() && server.stub.out.empty())
    netWait(server.client, milliseconds);
  receive();
  if (server.client == NET_NONE) return;
  if (debugHolding()) gdbStubHeld(server.stub);
  send();
  if (server.client == NET_NONE) return;
  if (server.stub.killed) {
    server.killRequested = true;
    return drop("the client ended the run (kill)");
  }
  if (server.stub.detached && server.unsent.empty()) return drop("the client detached");
  checkTimes();
  if (server.client != NET_NONE) accept();  // a second client is turned away at once
}
