// The debugger on the sound board's Z80 of the test game: breakpoints,
// steps, watchpoints on its map (the instruction's own fetches are no data
// reads), registers, memory, the trace ring and the hold inside a slice.
#include "tests/debug/debug_fixture.h"

namespace {

using namespace debug_sound;

using DebugZ80 = DebugGame;

// Drives the Z80 through the debugger and checks where it holds and what has run by then. The
// tests share one pattern: set a point or ask for a step, call runUntilHeld, examine the stop,
// registers or memory, then let go. Here the byte at 0xD010 is incremented just after z_back, so
// two holds at z_back lie one increment apart.
TEST_F(DebugZ80, BreakpointHoldsTheZ80) {
  int32_t id = debugAddBreakpoint(DEBUG_Z80, z_back);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Breakpoint);
  EXPECT_EQ(debugLastStop().cpu, DEBUG_Z80);
  EXPECT_EQ(pcZ80(), z_back);
  EXPECT_EQ(debugStopText(debugLastStop()), "Z80 breakpoint " + std::to_string(id));
  EXPECT_TRUE(debugFrameInProgress());
  uint8_t passes;
  debugPeek(DEBUG_Z80, 0xD010, &passes, 1);
  debugContinue();
  ASSERT_TRUE(runUntilHeld());
  uint8_t after;
  debugPeek(DEBUG_Z80, 0xD010, &after, 1);
  // The cast makes the difference wrap like the counter: 255 to 0 is -255 as an int but 1 as a
  // byte.
  EXPECT_EQ(uint8_t(after - passes), 1);  // one pass of the loop
  // The Z80's addresses end at 0xFFFF, so this one is refused with id 0.
  EXPECT_FALSE(debugAddBreakpoint(DEBUG_Z80, 0x10000));
}

TEST_F(DebugZ80, Steps) {
  struct Case {
    const char* name;
    uint32_t from;
    void (*step)(DebugCpu);
    uint32_t to;
  } cases[] = {
      {"step", z_loop, debugStep, z_loop + 3},
      {"step into the call", z_call, debugStep, z_sub},
      {"step over the call", z_call, debugStepOver, z_back},
      {"step over a load", z_back, debugStepOver, z_back + 3},
      {"step out", z_sub, debugStepOut, z_back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t id = debugAddBreakpoint(DEBUG_Z80, c.from);
    ASSERT_TRUE(runUntilHeld());
    ASSERT_EQ(pcZ80(), c.from);
    // Removed before the step, so the hold that follows can come from the step alone.
    debugRemoveBreakpoint(id);
    c.step(DEBUG_Z80);
    ASSERT_TRUE(runUntilHeld());
    EXPECT_EQ(debugLastStop().reason, DebugStopReason::Step);
    EXPECT_EQ(debugLastStop().cpu, DEBUG_Z80);
    EXPECT_EQ(pcZ80(), c.to);
    // Without this the next case's runUntilHeld would return at once, still at this case's
    // address.
    debugContinue();
  }
}

TEST_F(DebugZ80, WatchpointsSeeDataAccessesNotFetches) {
  struct Case {
    uint32_t address;
    DebugWatchKind kind;
    bool write;
    uint32_t by, heldAt;
  } cases[] = {
      {0xD000, DEBUG_WATCH_WRITE, true, z_loop + 3, z_call},
      {0xF008, DEBUG_WATCH_READ, false, z_loop, z_loop + 3},
      {0xD010, DEBUG_WATCH_ACCESS, false, z_back + 3, z_back + 3},  // inc (hl) reads first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    int32_t id = debugAddWatchpoint(DEBUG_Z80, c.address, c.address, c.kind);
    ASSERT_TRUE(runUntilHeld());
    DebugStop stop = debugLastStop();
    EXPECT_EQ(stop.reason, DebugStopReason::Watchpoint);
    EXPECT_EQ(stop.cpu, DEBUG_Z80);
    EXPECT_EQ(stop.access.address, c.address);
    EXPECT_EQ(stop.access.size, 1u);
    EXPECT_EQ(stop.access.write, c.write);
    EXPECT_EQ(stop.access.pc, c.by);
    // The hold comes after the accessing instruction. For 0xD010 that is the one-byte inc (hl) at
    // z_back + 3, so the PC is z_back + 4.
    EXPECT_EQ(pcZ80(), c.heldAt + (c.address == 0xD010 ? 1 : 0));
    debugRemoveWatchpoint(id);
    debugContinue();
  }
  // The loop's own bytes are fetched every pass, never read as data.
  debugAddWatchpoint(DEBUG_Z80, z_loop, z_sub_ret, DEBUG_WATCH_READ);
  EXPECT_FALSE(runUntilHeld(5));
}

TEST_F(DebugZ80, RegistersAndMemory) {
  debugAddBreakpoint(DEBUG_Z80, z_back);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(reg(DEBUG_Z80, DEBUG_Z80_SP), 0xD800u);
  EXPECT_TRUE(debugSetRegister(DEBUG_Z80, DEBUG_Z80_HL, 0x1234));
  EXPECT_TRUE(debugSetRegister(DEBUG_Z80, DEBUG_Z80_AF, 0xA5C3));
  EXPECT_EQ(reg(DEBUG_Z80, DEBUG_Z80_AF), 0xA5C3u);
  // The Z80 has interrupt modes 0 to 2, so 3 is refused.
  EXPECT_FALSE(debugSetRegister(DEBUG_Z80, DEBUG_Z80_IM, 3));
  debugStep(DEBUG_Z80);  // ld hl,$d010
  ASSERT_TRUE(runUntilHeld());
  // The load replaces the 0x1234 written above, which shows the instruction ran after the register
  // writes.
  EXPECT_EQ(reg(DEBUG_Z80, DEBUG_Z80_HL), 0xD010u);
  EXPECT_EQ(reg(DEBUG_Z80, DEBUG_Z80_AF) >> 8, 0xA5u);

  const uint8_t seven = 7;
  EXPECT_EQ(debugPoke(DEBUG_Z80, 0xD010, &seven, 1), 1u);
  debugStep(DEBUG_Z80);  // inc (hl)
  ASSERT_TRUE(runUntilHeld());
  uint8_t byte = 0;
  EXPECT_EQ(debugPeek(DEBUG_Z80, 0xD010, &byte, 1), 1u);
  EXPECT_EQ(byte, 8);
  uint8_t code[3];
  EXPECT_EQ(debugPeek(DEBUG_Z80, z_loop, code, 3), 3u);
  EXPECT_EQ(code[0], 0x3A);  // ld a,($f008)
  uint8_t end[4];
  // Two bytes remain from 0xFFFE, so the peek stops there and does not wrap to 0.
  EXPECT_EQ(debugPeek(DEBUG_Z80, 0xFFFE, end, 4), 2u);
  EXPECT_EQ(debugRegionName(DEBUG_Z80, 0xD010), "RAM");
  EXPECT_EQ(debugDisassemble(DEBUG_Z80, z_loop).text, "ld a,($f008)");
}

TEST_F(DebugZ80, TraceRing) {
  debugSetTraceDepth(DEBUG_Z80, 3);
  debugAddBreakpoint(DEBUG_Z80, z_back);
  ASSERT_TRUE(runUntilHeld());
  std::vector<DebugTraceEntry> trace = debugTrace(DEBUG_Z80);
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].pc, z_call);
  EXPECT_EQ(trace[1].pc, z_sub);
  EXPECT_EQ(trace[2].pc, z_sub_ret);
  // The mask has one bit per register index; the PC moves too but is not marked.
  EXPECT_EQ(trace[0].changed, 1u << DEBUG_Z80_SP | 1u << DEBUG_Z80_R);  // the call pushes; R counts M1 cycles
  // An entry holds the registers as its instruction left them, so the ret's PC is already the
  // return address.
  EXPECT_EQ(trace[2].registers[DEBUG_Z80_PC], z_back);
}

TEST_F(DebugZ80, ASliceHeldInsideGoesOnFromTheSameTState) {
  runFrames(4);
  std::vector<uint8_t> unbroken = state();
  load("dbgtest");
  int32_t breakpoint = debugAddBreakpoint(DEBUG_Z80, z_sub);
  debugAddWatchpoint(DEBUG_Z80, 0xD000, 0xD000, DEBUG_WATCH_WRITE);
  int held = 0;
  EngineInput input{};
  // The count includes a frame as soon as it begins, so at 4 the fourth may still be held inside;
  // the second test lets it finish.
  while (engineFrameCount() < 4 || debugFrameInProgress()) {
    engineRunFrame(input);
    if (!debugHolding()) continue;
    // Odd holds step out and even ones continue, so both ways of resuming are mixed within frames.
    if (++held % 2)
      debugStepOut(DEBUG_Z80);
    else
      debugContinue();
    // From here the watchpoint alone causes new holds, apart from steps, and the count must still
    // pass 30.
    if (held == 30) debugRemoveBreakpoint(breakpoint);
  }
  debugClearPoints();
  EXPECT_GT(held, 30);
  // Equal bytes mean that the holds neither lost nor repeated any work that the saved state
  // records.
  EXPECT_EQ(state(), unbroken);
}

}  // namespace
