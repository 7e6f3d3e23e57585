// The GDB stub on the debugger's test game: packet framing (checksums,
// acknowledgements, no-ack mode, escapes, Ctrl-C), the commands and their
// replies, and the packets that end a session.
#include <cstdio>
#include <cstring>

#include "control/gdb_stub.h"
#include "tests/debug/debug_fixture.h"

namespace {

using namespace debug_game;

class GdbStubTest : public DebugGame {
 protected:
  void SetUp() override {
    DebugGame::SetUp();
    debugPause();
  }
  void TearDown() override {
    gdbStubForget(stub);
    DebugGame::TearDown();
  }
  // Sends raw bytes; returns what the stub answered (and clears it).
  std::string raw(const std::string& bytes) {
    gdbStubReceive(stub, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string out = stub.out;
    stub.out.clear();
    return out;
  }
  // The body of the reply to one command (acknowledgement and framing checked).
  std::string ask(const std::string& body) {
    std::string ack = stub.noAck ? "" : "+";
    std::string out = raw(gdbPacketOf(body));
    EXPECT_EQ(out.compare(0, ack.size(), ack), 0) << out;
    out.erase(0, ack.size());
    if (out.empty()) return "(none)";
    EXPECT_EQ(out[0], '$');
    EXPECT_GE(out.size(), 4u);
    std::string inner = out.substr(1, out.size() - 4);
    EXPECT_EQ(gdbPacketOf(inner), out) << "checksum of the reply";
    return inner;
  }
  GdbStub stub;
};

TEST_F(GdbStubTest, RepliesToTheQueries) {
  struct Case {
    const char* command;
    const char* reply;
  } cases[] = {
      {"qSupported:multiprocess+;swbreak+",
       "PacketSize=4000;QStartNoAckMode+;qXfer:features:read+;vContSupported+"},
      {"qAttached", "1"},
      {"qC", "QC1"},
      {"Hg0", "OK"},
      {"qfThreadInfo", "m1"},
      {"qsThreadInfo", "l"},
      {"vCont?", "vCont;c;C;s;S"},
      {"qTStatus", ""},
      {"vMustReplyEmpty", ""},
      {"p99", "E01"},
      {"mff0000,zz", "E01"},
      {"Z0,zz,2", "E01"},
      {"Z2,ffffff,2", "E02"},
      {"qXfer:features:read:other.xml:0,100", "E00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

TEST_F(GdbStubTest, RegistersAndMemory) {
  std::string g = ask("g");
  ASSERT_EQ(g.size(), 20u * 8);
  EXPECT_EQ(g.substr(17 * 8, 8), "00000100");  // pc: reset, where the game stands before its first frame
  EXPECT_EQ(g.substr(15 * 8, 8), "00ffff00");  // sp
  EXPECT_EQ(ask("p11"), "00000100");
  EXPECT_EQ(ask("P3=cafef00d"), "OK");
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0 + 3), 0xCAFEF00Du);
  EXPECT_EQ(ask("G0000000000000007"), "OK");  // d0 and d1 only
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0 + 1), 7u);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0 + 3), 0xCAFEF00Du);

  EXPECT_EQ(ask("Mff0010,4:0102abcd"), "OK");
  EXPECT_EQ(ask("mff0010,4"), "0102abcd");
  // X takes binary with }-escapes: 0x23 '#', 0x24 '$', 0x7d '}' are sent as } and the byte ^ 0x20.
  EXPECT_EQ(ask("Xff0010,3:}\x03}\x04}]"), "OK");
  EXPECT_EQ(ask("mff0010,3"), "23247d");
  EXPECT_EQ(ask(std::string("m") + "100,2"), "46fc");  // move.w #$2000,sr at reset
  EXPECT_EQ(ask("mff0010,0"), "");
}

TEST_F(GdbStubTest, TheTargetDescriptionComesInPieces) {
  std::string xml;
  for (size_t offset = 0;; offset += 100) {
    char command[64];
    std::snprintf(command, sizeof command, "qXfer:features:read:target.xml:%zx,64", offset);
    std::string part = ask(command);
    ASSERT_FALSE(part.empty());
    xml += part.substr(1);
    if (part[0] == 'l') break;
    ASSERT_EQ(part[0], 'm');
  }
  EXPECT_EQ(xml, gdbTargetXml());
  EXPECT_NE(xml.find("<feature name=\"org.gnu.gdb.m68k.core\">"), std::string::npos);
  EXPECT_NE(xml.find("<reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>"), std::string::npos);
}

TEST_F(GdbStubTest, ContinueToABreakpointAndAWatchpointThenStep) {
  char z[32];
  std::snprintf(z, sizeof z, "Z0,%x,2", after_work);
  EXPECT_EQ(ask(z), "OK");
  EXPECT_EQ(ask("c"), "(none)");  // the stop reply comes when the game stops
  EXPECT_TRUE(stub.running);
  ASSERT_TRUE(runUntilHeld());
  gdbStubHeld(stub);
  char stop[64];
  std::snprintf(stop, sizeof stop, "$T050f:%08x;11:%08x;", reg(DEBUG_68000, DEBUG_68000_A7), after_work);
  EXPECT_EQ(stub.out.substr(0, std::strlen(stop)), stop);
  stub.out.clear();
  std::snprintf(z, sizeof z, "z0,%x,2", after_work);
  EXPECT_EQ(ask(z), "OK");
  EXPECT_TRUE(debugBreakpoints().empty());

  // A long write to counter stops a watch on its last two bytes: the reply names an address it covers.
  std::snprintf(z, sizeof z, "Z2,%x,2", counter + 2);
  EXPECT_EQ(ask(z), "OK");
  ask("vCont;c:1");
  ASSERT_TRUE(runUntilHeld());
  gdbStubHeld(stub);
  char watch[32];
  std::snprintf(watch, sizeof watch, "watch:%x;", counter + 2);
  EXPECT_NE(stub.out.find(watch), std::string::npos) << stub.out;
  stub.out.clear();

  ask("s");
  ASSERT_TRUE(runUntilHeld());
  gdbStubHeld(stub);
  EXPECT_NE(stub.out.find("$T05"), std::string::npos);
  EXPECT_EQ(pc68000(), trap3);  // the step from trap_call ran the TRAP
}

TEST_F(GdbStubTest, CtrlCStopsARunningGameWithSigint) {
  ask("c");
  runFrames(2);
  EXPECT_FALSE(debugHolding());
  EXPECT_EQ(raw("\x03"), "");
  EXPECT_TRUE(debugHolding());
  gdbStubHeld(stub);
  EXPECT_EQ(stub.out.substr(0, 4), "$T02");
}

TEST_F(GdbStubTest, AcknowledgementsAndNoAckMode) {
  std::string g = gdbPacketOf("g");
  std::string bad = g.substr(0, g.size() - 2) + "00";
  EXPECT_EQ(raw(bad), "-");  // the client sends it again
  std::string reply = raw(g);
  EXPECT_EQ(reply[0], '+');
  EXPECT_EQ(raw("-"), reply.substr(1));  // the reply again, asked for
  EXPECT_EQ(raw("+"), "");
  EXPECT_EQ(ask("QStartNoAckMode"), "OK");
  EXPECT_TRUE(stub.noAck);
  EXPECT_EQ(raw(gdbPacketOf("qC")), gdbPacketOf("QC1"));
  EXPECT_EQ(raw(bad), "");
  EXPECT_EQ(stub.fault, "a packet with a wrong checksum");
}

TEST_F(GdbStubTest, WhatCannotBeAPacketEndsTheSession) {
  struct Case {
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"g#00", "a byte outside any packet"},
      {"$g#zz", "a checksum that is not hexadecimal"},
      {"$abc$def#00", "a packet begun inside another"},
      {"$" + std::string(GDB_PACKET_LIMIT + 1, 'a') + "#00", "a packet longer than PacketSize"},
  };
  for (const Case& c : cases) {
    gdbStubReset(stub);
    raw(c.bytes);
    EXPECT_EQ(stub.fault, c.fault) << c.bytes.substr(0, 12);
  }
  gdbStubReset(stub);
  std::string bad = "$g#00";
  for (int i = 0; i < GDB_BAD_CHECKSUMS; ++i) raw(bad);
  EXPECT_EQ(stub.fault, "one wrong checksum after another");
}

TEST_F(GdbStubTest, KillDetachAndTheClientsPointsGoWithIt) {
  EXPECT_EQ(ask("Z0,110,2"), "OK");
  EXPECT_EQ(ask("Z4,ff0000,4"), "OK");
  EXPECT_EQ(debugBreakpoints().size(), 1u);
  EXPECT_EQ(debugWatchpoints().size(), 1u);
  debugAddBreakpoint(DEBUG_68000, 0x120);  // not the client's
  gdbStubForget(stub);
  EXPECT_EQ(debugBreakpoints().size(), 1u);
  EXPECT_TRUE(debugWatchpoints().empty());
  EXPECT_EQ(ask("D"), "OK");
  EXPECT_TRUE(stub.detached);
  EXPECT_EQ(ask("k"), "(none)");
  EXPECT_TRUE(stub.killed);
}

}  // namespace
