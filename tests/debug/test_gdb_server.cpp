// The GDB server over a real loopback socket: a client that sends what is
// no packet, an oversized one, a packet it never finishes, one that goes
// away mid-packet or never speaks is dropped with a line in the message
// log, the points it set go, and the game goes on; a second client is
// turned away while the first is served.

#include <chrono>
#include <thread>

#include "base/message_log.h"
#include "control/gdb_server.h"
#include "control/gdb_stub.h"
#include "tests/debug/debug_fixture.h"

namespace {

using namespace debug_game;

class GdbServer : public DebugGame {
 protected:
  void SetUp() override {
    DebugGame::SetUp();
    gdbServerSetTimes(GdbServerTimes{300, 300, 300});
    std::string error;
    ASSERT_TRUE(debugGdbStart(0, &error)) << error;
    ASSERT_NE(debugGdbPort(), 0);
  }
  void TearDown() override {
    debugGdbStop();
    gdbServerSetTimes(GdbServerTimes{});
    DebugGame::TearDown();
  }
  // Serves for a while, running frames whenever the game is not held.
  static void serveFor(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      debugGdbServe(5);
      if (!debugHolding()) runFrames(1);
    }
  }
  static std::string log() {
    messageLogFlush();
    return readFile("bravik.log");
  }
};

TEST_F(GdbServer, AServedSessionStopsAndGoesOn) {
  GdbClient client(debugGdbPort());
  ASSERT_TRUE(client.connected);
  serveFor(20);
  EXPECT_TRUE(debugGdbAttached());
  EXPECT_TRUE(debugHolding());  // the client finds the game stopped
  client.send(gdbPacketOf("?"));
  serveFor(20);
  EXPECT_EQ(client.received().substr(0, 5), "+$T05");
  char z[32];
  std::snprintf(z, sizeof z, "Z0,%x,2", leaf);
  client.send(gdbPacketOf(z) + gdbPacketOf("c"));
  serveFor(50);
  std::string reply = client.received();
  char stop[32];
  std::snprintf(stop, sizeof stop, "11:%08x;", leaf);
  EXPECT_NE(reply.find(stop), std::string::npos) << reply;
  EXPECT_EQ(pc68000(), leaf);
  EXPECT_NE(log().find("GDB: a client is attached"), std::string::npos);
}

TEST_F(GdbServer, HostileClientsAreDroppedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    bool closeAfter;
    const char* logged;
  } cases[] = {
      {"garbage", "hello", false, "GDB: the client sent a byte outside any packet: dropped"},
      {"oversized", "$" + std::string(GDB_PACKET_LIMIT + 10, 'm'), false,
       "GDB: the client sent a packet longer than PacketSize: dropped"},
      {"unfinished", "$m0,4", false, "GDB: the client left a packet unfinished: dropped"},
      {"gone mid-packet", "$m0,", true, "GDB: the client went away in the middle of a packet: dropped"},
      {"silent", "", false, "GDB: the client sent no packet in its first 300 ms: dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdbClient client(debugGdbPort());
    ASSERT_TRUE(client.connected);
    serveFor(20);
    ASSERT_TRUE(debugGdbAttached());
    ASSERT_TRUE(debugHolding());
    if (!c.bytes.empty() && std::string(c.name) != "silent") {
      // A breakpoint first, so its removal shows.
      if (std::string(c.name) == "unfinished") {
        client.send(gdbPacketOf("Z0,120,2"));
        serveFor(20);
        EXPECT_EQ(debugBreakpoints().size(), 1u);
      }
      client.send(c.bytes);
    }
    if (c.closeAfter) client.close();
    uint64_t frames = engineFrameCount();
    serveFor(600);
    EXPECT_FALSE(debugGdbAttached());
    EXPECT_FALSE(debugHolding());
    EXPECT_GT(engineFrameCount(), frames);  // the game went on
    EXPECT_TRUE(debugBreakpoints().empty());
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    if (!c.closeAfter) {
      client.received();
      EXPECT_TRUE(client.closedByServer);
    }
  }
}

TEST_F(GdbServer, ASecondClientIsTurnedAway) {
  GdbClient first(debugGdbPort());
  serveFor(20);
  const std::string answer = std::string("+") + gdbPacketOf("QC1");
  first.send(gdbPacketOf("qC"));
  serveFor(20);
  EXPECT_EQ(first.received(), answer);
  GdbClient second(debugGdbPort());
  serveFor(50);
  second.received();
  EXPECT_TRUE(second.closedByServer);
  first.send(gdbPacketOf("qC"));
  serveFor(20);
  EXPECT_EQ(first.received(), answer);
  EXPECT_NE(log().find("GDB: a second client was turned away"), std::string::npos);
}

TEST_F(GdbServer, KillEndsTheRun) {
  GdbClient client(debugGdbPort());
  serveFor(20);
  client.send(gdbPacketOf("k"));
  serveFor(20);
  EXPECT_TRUE(debugGdbKillRequested());
  EXPECT_FALSE(debugGdbAttached());
  // A program that goes on takes the request once.
  EXPECT_TRUE(debugGdbTakeKillRequest());
  EXPECT_FALSE(debugGdbTakeKillRequest());
  EXPECT_FALSE(debugGdbKillRequested());
}

TEST_F(GdbServer, APortInUseIsRefusedWithTheReason) {
  std::string error;
  uint16_t taken = debugGdbPort();
  // A second server on the same port while the first listens: start() stops
  // the first, so take the port with a socket of our own.
  debugGdbStop();
  test_socket::Socket fd = test_socket::open();
  sockaddr_in address = test_socket::loopback(taken);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  EXPECT_FALSE(debugGdbStart(taken, &error));
  EXPECT_NE(error.find("The GDB server cannot listen on 127.0.0.1:" + std::to_string(taken)),
            std::string::npos);
  test_socket::shut(fd);
}

}  // namespace
