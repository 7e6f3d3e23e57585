// The debugger on the 68000 of the test game: every kind of breakpoint,
// watchpoint, exception break and step, the hold inside a frame and its
// going on, registers, memory and the trace ring.
#include "tests/debug/debug_fixture.h"

namespace {

using namespace debug_game;

using Debug68000 = DebugGame;

TEST_F(Debug68000, BreakpointHoldsBeforeItsInstructionAndCountsHits) {
  int32_t id = debugAddBreakpoint(DEBUG_68000, after_work);
  ASSERT_GT(id, 0);
  EXPECT_EQ(debugAddBreakpoint(DEBUG_68000, after_work), id);  // the same one
  ASSERT_TRUE(runUntilHeld());
  DebugStop stop = debugLastStop();
  EXPECT_EQ(stop.reason, DebugStopReason::Breakpoint);
  EXPECT_EQ(stop.id, id);
  EXPECT_EQ(pc68000(), after_work);
  uint32_t d0 = reg(DEBUG_68000, DEBUG_68000_D0);
  EXPECT_EQ(peekLong(counter), d0 - 1);  // the instruction there has not run
  EXPECT_TRUE(debugFrameInProgress());

  // Held, nothing runs.
  uint64_t frames = engineFrameCount();
  runFrames(3);
  EXPECT_EQ(engineFrameCount(), frames);
  EXPECT_EQ(pc68000(), after_work);

  debugContinue();
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(pc68000(), after_work);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0), d0 + 1);  // one pass of the loop later
  EXPECT_EQ(debugBreakpoints()[0].hits, 2u);
  EXPECT_EQ(debugStopText(debugLastStop()), "breakpoint " + std::to_string(id));

  EXPECT_TRUE(debugRemoveBreakpoint(id));
  debugContinue();
  runFrames(3);
  EXPECT_FALSE(debugHolding());
}

// Each step from a breakpoint: where it holds and what has run by then.
TEST_F(Debug68000, Steps) {
  struct Case {
    const char* name;
    uint32_t from;
    void (*step)(DebugCpu);
    uint32_t to;
    uint32_t valueRuns, trapRuns;  // work and the trap handler ran that often
  } cases[] = {
      {"step", main_loop, debugStep, call_work, 0, 0},
      {"step into the call", call_work, debugStep, work, 0, 0},
      {"step over the call", call_work, debugStepOver, after_work, 1, 0},
      {"step over the trap", trap_call, debugStepOver, after_trap, 0, 1},
      {"step over another instruction", after_work, debugStepOver, trap_call, 0, 0},
      {"step out of leaf", leaf, debugStepOut, work_back, 0, 0},
      {"step out of work, past the call of leaf", work, debugStepOut, after_work, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t id = debugAddBreakpoint(DEBUG_68000, c.from);
    ASSERT_TRUE(runUntilHeld());
    ASSERT_EQ(pc68000(), c.from);
    debugRemoveBreakpoint(id);
    uint32_t value = peekLong(counter + 4) >> 16;
    uint32_t trapsBefore = peekLong(traps);
    c.step(DEBUG_68000);
    ASSERT_TRUE(runUntilHeld());
    EXPECT_EQ(debugLastStop().reason, DebugStopReason::Step);
    EXPECT_EQ(pc68000(), c.to);
    EXPECT_EQ((peekLong(counter + 4) >> 16) - value, c.valueRuns);
    EXPECT_EQ(peekLong(traps) - trapsBefore, c.trapRuns);
    debugContinue();
  }
}

// Watchpoints hold after the instruction that made the access and name it.
TEST_F(Debug68000, Watchpoints) {
  struct Case {
    uint32_t first, last;
    DebugWatchKind kind;
    uint32_t address, size;
    bool write;
    uint32_t by, heldAt;
  } cases[] = {
      {counter, counter + 3, DEBUG_WATCH_WRITE, counter, 4, true, after_work, trap_call},
      {counter + 2, counter + 2, DEBUG_WATCH_ACCESS, counter, 4, true, after_work, trap_call},
      {value, value + 1, DEBUG_WATCH_READ, value, 2, false, work, work + 6},
      {value, value, DEBUG_WATCH_WRITE, value, 2, true, work + 8, work + 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    int32_t id = debugAddWatchpoint(DEBUG_68000, c.first, c.last, c.kind);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(runUntilHeld());
    DebugStop stop = debugLastStop();
    EXPECT_EQ(stop.reason, DebugStopReason::Watchpoint);
    EXPECT_EQ(stop.id, id);
    EXPECT_EQ(stop.access.address, c.address);
    EXPECT_EQ(stop.access.size, c.size);
    EXPECT_EQ(stop.access.write, c.write);
    EXPECT_EQ(stop.access.pc, c.by);
    EXPECT_EQ(pc68000(), c.heldAt);
    if (c.address == counter) {
      EXPECT_EQ(stop.access.value, reg(DEBUG_68000, DEBUG_68000_D0));
    }
    debugRemoveWatchpoint(id);
    debugContinue();
  }
  EXPECT_EQ(debugAddWatchpoint(DEBUG_68000, 10, 9, DEBUG_WATCH_READ), 0);
  EXPECT_EQ(debugAddWatchpoint(DEBUG_68000, 0, 0x1000000, DEBUG_WATCH_READ), 0);
}

TEST_F(Debug68000, ExceptionVectorsHoldAtTheirHandler) {
  debugBreakOnVector(35, true);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Vector);
  EXPECT_EQ(debugLastStop().vector, 35u);
  EXPECT_EQ(pc68000(), trap3);
  debugBreakOnVector(35, false);
  debugBreakOnVector(26, true);
  debugContinue();
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(debugLastStop().vector, 26u);
  EXPECT_EQ(pc68000(), vblank);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_SR) & 0x0700, 0x0200u);
}

TEST_F(Debug68000, PauseAndRunToTheEndOfTheFrame) {
  runFrames(2);
  debugPause();
  EXPECT_TRUE(debugHolding());
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::Pause);
  EXPECT_FALSE(debugFrameInProgress());
  uint64_t frames = engineFrameCount();
  uint32_t pc = pc68000();
  runFrames(2);
  EXPECT_EQ(engineFrameCount(), frames);
  EXPECT_EQ(pc68000(), pc);

  // From inside a frame to its end.
  debugContinue();
  debugAddBreakpoint(DEBUG_68000, leaf);
  ASSERT_TRUE(runUntilHeld());
  ASSERT_TRUE(debugFrameInProgress());
  debugClearPoints();
  frames = engineFrameCount();
  debugRunToFrameEnd();
  ASSERT_TRUE(runUntilHeld(1));
  EXPECT_EQ(debugLastStop().reason, DebugStopReason::FrameEnd);
  EXPECT_FALSE(debugFrameInProgress());
  EXPECT_EQ(engineFrameCount(), frames);  // the frame held in was finished, no other begun
  debugRunToFrameEnd();
  ASSERT_TRUE(runUntilHeld(1));
  EXPECT_EQ(engineFrameCount(), frames + 1);
}

// Held inside frames by a breakpoint, a watchpoint and steps, and let go, the
// game ends up exactly where an unbroken run of the same frames ends.
TEST_F(Debug68000, AFrameHeldInsideGoesOnFromTheSameCycle) {
  runFrames(6);
  std::vector<uint8_t> unbroken = state();
  load("dbgtest");
  int32_t breakpoint = debugAddBreakpoint(DEBUG_68000, leaf);
  int32_t watch = debugAddWatchpoint(DEBUG_68000, ticks, ticks + 3, DEBUG_WATCH_WRITE);
  int held = 0;
  EngineInput input{};
  while (engineFrameCount() < 6 || debugFrameInProgress()) {
    engineRunFrame(input);
    if (!debugHolding()) continue;
    ++held;
    if (held % 3 == 0) {
      debugStep(DEBUG_68000);
    } else if (held % 3 == 1) {
      debugStepOut(DEBUG_68000);
    } else {
      debugContinue();
    }
    if (held == 40) debugRemoveBreakpoint(breakpoint);
  }
  debugRemoveWatchpoint(watch);
  EXPECT_GT(held, 40);
  EXPECT_EQ(state(), unbroken);
}

TEST_F(Debug68000, RegistersReadAndWritten) {
  debugAddBreakpoint(DEBUG_68000, after_trap);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_TRUE(debugSetRegister(DEBUG_68000, DEBUG_68000_D0 + 2, 0x12345678));
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0 + 2), 0x12345678u);
  // SR without S: A7 becomes the user stack, the supervisor's is kept.
  uint32_t ssp = reg(DEBUG_68000, DEBUG_68000_A7);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_SSP), ssp);
  EXPECT_TRUE(debugSetRegister(DEBUG_68000, DEBUG_68000_USP, 0xFF8000));
  EXPECT_TRUE(debugSetRegister(DEBUG_68000, DEBUG_68000_SR, 0x0000));
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_A7), 0xFF8000u);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_SSP), ssp);
  EXPECT_TRUE(debugSetRegister(DEBUG_68000, DEBUG_68000_SR, 0x2000));
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_A7), ssp);
  // The PC moved to the loop's start: the next step runs from there.
  EXPECT_TRUE(debugSetRegister(DEBUG_68000, DEBUG_68000_PC, main_loop));
  uint32_t d0 = reg(DEBUG_68000, DEBUG_68000_D0);
  debugStep(DEBUG_68000);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(pc68000(), call_work);
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0), d0 + 1);
  EXPECT_FALSE(debugSetRegister(DEBUG_68000, DEBUG_68000_REGISTERS, 0));
  EXPECT_STREQ(debugRegisterName(DEBUG_68000, DEBUG_68000_SR), "SR");
}

TEST_F(Debug68000, PokedMemoryIsWhatTheProgramReads) {
  debugAddBreakpoint(DEBUG_68000, after_trap);
  ASSERT_TRUE(runUntilHeld());
  const uint8_t bytes[] = {0x12, 0x34};
  EXPECT_EQ(debugPoke(DEBUG_68000, shared, bytes, 2), 2u);
  debugStep(DEBUG_68000);
  ASSERT_TRUE(runUntilHeld());
  EXPECT_EQ(reg(DEBUG_68000, DEBUG_68000_D0 + 2) & 0xFFFF, 0x1234u);
  uint8_t back[3];
  EXPECT_EQ(debugPeek(DEBUG_68000, shared, back, 3), 3u);
  EXPECT_EQ(back[0], 0x12);
  EXPECT_EQ(back[1], 0x34);
  // ROM keeps its bytes (no write table maps it).
  uint8_t rom[2];
  debugPeek(DEBUG_68000, reset, rom, 2);
  EXPECT_EQ(debugPoke(DEBUG_68000, reset, bytes, 2), 2u);
  uint8_t after[2];
  debugPeek(DEBUG_68000, reset, after, 2);
  EXPECT_EQ(after[0], rom[0]);
  EXPECT_EQ(debugRegionName(DEBUG_68000, shared), "MAINRAM");
  EXPECT_EQ(debugDisassemble(DEBUG_68000, main_loop).text, "addq.l #1,d0");
}

TEST_F(Debug68000, TraceRingKeepsTheLastInstructionsAndWhatChanged) {
  debugSetTraceDepth(DEBUG_68000, 4);
  debugAddBreakpoint(DEBUG_68000, trap_call);
  ASSERT_TRUE(runUntilHeld());
  std::vector<DebugTraceEntry> trace = debugTrace(DEBUG_68000);
  ASSERT_EQ(trace.size(), 4u);
  // ... leaf: nop; rts; work: rts; move.l d0,counter: the last four before the breakpoint.
  EXPECT_EQ(trace[0].pc, leaf);
  EXPECT_EQ(trace[1].pc, leaf + 2);
  EXPECT_EQ(trace[2].pc, work_back);
  EXPECT_EQ(trace[3].pc, after_work);
  EXPECT_EQ(trace[0].changed, 0u);                                            // nop
  EXPECT_EQ(trace[1].changed, 1u << DEBUG_68000_A7 | 1u << DEBUG_68000_SSP);  // rts pops
  EXPECT_EQ(trace[3].registers[DEBUG_68000_PC], trap_call);
  char nop[32];
  std::snprintf(nop, sizeof nop, "%06x  nop", leaf);
  EXPECT_EQ(debugTraceLine(trace[0], false), nop);
  EXPECT_NE(debugTraceLine(trace[1], false).find(" A7="), std::string::npos);
  EXPECT_EQ(debugTraceLine(trace[1], false).find(" D0="), std::string::npos);
  EXPECT_NE(debugTraceLine(trace[1], true).find(" D0="), std::string::npos);
}

}  // namespace

namespace {

using namespace debug_game;

TEST_F(Debug68000, AddressErrorsHoldAtTheHandlerNamingTheAccess) {
  const uint8_t negative[] = {0x80, 0x00};  // the main loop then reads the word at odd_word
  runFrames(1);
  debugPoke(DEBUG_68000, shared, negative, 2);
  runFrames(2);  // the board's 68000 raises no address error: the read goes ahead
  EXPECT_FALSE(debugHolding());

  debugSetAddressErrors(true);
  ASSERT_TRUE(runUntilHeld());
  DebugStop stop = debugLastStop();
  EXPECT_EQ(stop.reason, DebugStopReason::AddressError);
  EXPECT_EQ(stop.vector, 3u);
  EXPECT_EQ(stop.access.address, odd_word);
  EXPECT_EQ(stop.access.size, 2u);
  EXPECT_FALSE(stop.access.write);
  EXPECT_FALSE(stop.instructionFetch);
  EXPECT_EQ(stop.access.pc, odd_access);
  EXPECT_EQ(pc68000(), address_error);
  char text[96];
  std::snprintf(text, sizeof text, "address error: read.w at the odd address $%x by $%06x", odd_word,
                odd_access);
  EXPECT_EQ(debugStopText(stop), text);
  // The frame: status word (read, supervisor data), the access address, the opcode.
  uint32_t sp = reg(DEBUG_68000, DEBUG_68000_A7);
  uint8_t frame[14];
  ASSERT_EQ(debugPeek(DEBUG_68000, sp, frame, sizeof frame), sizeof frame);
  EXPECT_EQ(frame[1] & 0x1F, 0x15);
  EXPECT_EQ(uint32_t(frame[2] << 24 | frame[3] << 16 | frame[4] << 8 | frame[5]), odd_word);
  // The handler clears the word and goes on.
  debugContinue();
  runFrames(2);
  EXPECT_FALSE(debugHolding());
  EXPECT_EQ(peekLong(shared) >> 16, 0u);
}

}  // namespace
