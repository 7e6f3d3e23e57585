// The debugger in the window: "&GDB-tjener" starts and stops the GDB server
// on GdbPort, a client that holds the game stops the frames and shows in the
// title, its kill resets the game, and a stop no client takes is told in a
// message box while the game goes on.
#include <string>

#include "control/debug.h"
#include "desktop/debugging.h"
#include "platform/net.h"
#include "tests/debug/gdb_client.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class WindowDebugger : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    port = freeLoopbackPort();  // for GdbPort
    ASSERT_NE(port, 0);
    writeFile("bravik.ini",
              "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\nGdbPort " + std::to_string(port) + "\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
  }
  void TearDown() override {
    debugGdbStop();
    debugClearPoints();
    engineUnloadGame();
    engineStop();
    DesktopTest::TearDown();
  }
  bool entryChecked() {
    present(state);
    return headlessMenuItem(IDM_GDB_SERVER).checked;
  }
  // Passes until the client's reply has come, or ten of them.
  std::string passesFor(GdbClient& client) {
    std::string reply;
    for (int i = 0; i < 10 && reply.empty(); ++i) {
      pass();
      reply = client.received();
    }
    return reply;
  }

  uint16_t port = 0;
};

TEST_F(WindowDebugger, TheEntryStartsAndStopsTheServerOnGdbPort) {
  EXPECT_FALSE(entryChecked());
  choose(IDM_GDB_SERVER);
  EXPECT_EQ(debugGdbPort(), port);
  EXPECT_TRUE(entryChecked());
  EXPECT_EQ(headlessCurrentTitle(),
            std::string(PROGRAM_TITLE) + " - GDB server on 127.0.0.1:" + std::to_string(port));
  choose(IDM_GDB_SERVER);
  EXPECT_EQ(debugGdbPort(), 0);
  EXPECT_FALSE(entryChecked());
  EXPECT_TRUE(headlessMessageBoxes().empty());

  // A port another program has: the reason in a message box, no server.
  std::string why;
  NetSocket taken = netListen(port, &port, &why);
  ASSERT_NE(taken, NET_NONE) << why;
  choose(IDM_GDB_SERVER);
  netClose(taken);
  EXPECT_EQ(debugGdbPort(), 0);
  EXPECT_FALSE(entryChecked());
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_NE(headlessMessageBoxes()[0].text.find("cannot listen on 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << headlessMessageBoxes()[0].text;
}

TEST_F(WindowDebugger, AClientHoldsTheFramesShowsInTheTitleAndItsKillResetsTheGame) {
  if (!loadDemoGame()) GTEST_SKIP() << "the demo's ROM set is not built";
  choose(IDM_GDB_SERVER);
  ASSERT_EQ(debugGdbPort(), port);
  state.title.notice.clear();  // the start's note, for a title of the debugger alone
  pass();
  const uint64_t before = engineFrameCount();
  ASSERT_GT(before, 0u);

  GdbClient client(port);
  ASSERT_TRUE(client.connected);
  client.send(gdbPacketOf("?"));
  EXPECT_EQ(passesFor(client).substr(0, 4), "+$T0");  // found stopped
  for (int i = 0; i < 5; ++i) pass();
  EXPECT_EQ(engineFrameCount(), before);  // held: no frame runs
  present(state);
  EXPECT_EQ(headlessCurrentTitle(), std::string(PROGRAM_TITLE) + " - GDB client attached, held: paused");

  // A packet is answered in the pass that finds it.
  client.send(gdbPacketOf("g"));
  pass();
  EXPECT_EQ(client.received().substr(0, 2), "+$");

  client.send(gdbPacketOf("c"));
  client.received();
  for (int i = 0; i < 5; ++i) pass();
  EXPECT_GT(engineFrameCount(), before);
  present(state);
  EXPECT_EQ(headlessCurrentTitle(), std::string(PROGRAM_TITLE) + " - GDB client attached");

  client.send("\x03");  // Ctrl-C: held again
  passesFor(client);
  EXPECT_TRUE(debugHolding());

  client.send(gdbPacketOf("k"));
  for (int i = 0; i < 3 && debugGdbAttached(); ++i) pass();
  EXPECT_FALSE(debugGdbAttached());
  EXPECT_EQ(state.pendingCommand, CMD_RESET);
  present(state);
  EXPECT_EQ(headlessCurrentTitle(), PROGRAM_TITLE);
  const uint64_t killed = engineFrameCount();
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_FALSE(debugHolding());
  EXPECT_GT(engineFrameCount(), killed);
  EXPECT_TRUE(gdbServerListening());  // the server waits for the next client
}

TEST_F(WindowDebugger, AStopNoClientTakesIsToldAndTheGameGoesOn) {
  if (!loadDemoGame()) GTEST_SKIP() << "the demo's ROM set is not built";
  pass();
  uint32_t pc = 0;
  ASSERT_TRUE(debugRegister(DEBUG_68000, DEBUG_68000_PC, &pc));
  const int32_t id = debugAddBreakpoint(DEBUG_68000, pc);  // where each frame's program waits
  for (int i = 0; i < 3 && !debugHolding(); ++i) pass();
  ASSERT_TRUE(debugHolding());
  pass();  // told, and let go
  ASSERT_FALSE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessMessageBoxes()[0].text, "The 68000 stopped: breakpoint " + std::to_string(id) + ".");
  debugRemoveBreakpoint(id);
  const uint64_t frames = engineFrameCount();
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_FALSE(debugHolding());
  EXPECT_GT(engineFrameCount(), frames);
}

}  // namespace
