// Interrupt responses: IM 0/1/2, NMI, the EI delay, HALT wake-up, the INT
// line held or released.
#include "tests/z80/z80_test_machine.h"

namespace {

constexpr uint8_t NOP = 0x00, HALT = 0x76, EI = 0xFB, DI = 0xF3;

using Z80Interrupts = Z80Machine;

TEST_F(Z80Interrupts, ModesPushPcAndJumpWithTheirTStates) {
  struct Case {
    const char* name;
    uint8_t im, data;
    uint16_t target;
    int32_t tStates;
  } cases[] = {
      {"IM 0, idle bus: RST 38h", 0, 0xFF, 0x0038, 13},
      {"IM 0, RST 10h on the bus", 0, 0xD7, 0x0010, 13},
      {"IM 1 ignores the bus", 1, 0x00, 0x0038, 13},
      {"IM 2 through the table, odd vector byte kept", 2, 0x35, 0x5678, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.pc = 0x0200, s.sp = kStackTop, s.im = c.im, s.i = 0x12, s.r = 0x7F, s.iff1 = s.iff2 = 1;
    s.intLine = 1;
    s.intData = c.data;
    memory[0x1235] = 0x78, memory[0x1236] = 0x56;
    EXPECT_EQ(step(), c.tStates);
    EXPECT_EQ(s.pc, c.target);
    EXPECT_EQ(s.wz, c.target);
    EXPECT_EQ(s.sp, kStackTop - 2);
    EXPECT_EQ(wordAt(kStackTop - 2), 0x0200);
    EXPECT_EQ(s.iff1 | s.iff2, 0);
    EXPECT_EQ(s.r, 0x00);  // the acknowledge is an M1 cycle: R counts, bit 7 stays
  }
}

TEST_F(Z80Interrupts, Im0ExecutesAnyOpcodeOnTheBusWithTwoWaitStates) {
  s.im = 0, s.iff1 = s.iff2 = 1, s.intLine = 1, s.intData = 0x3C;  // INC A
  s.a = 0x41, s.pc = 0x0300;
  EXPECT_EQ(step(), 6);
  EXPECT_EQ(s.a, 0x42);
  EXPECT_EQ(s.pc, 0x0300);
  EXPECT_EQ(s.iff1, 0);
}

TEST_F(Z80Interrupts, EiDelaysAcceptanceByOneInstruction) {
  code(0, {EI, NOP, NOP});
  s.im = 1, s.intLine = 1;
  EXPECT_EQ(step(), 4);  // EI
  EXPECT_EQ(step(), 4);  // the NOP after it still runs
  EXPECT_EQ(s.pc, 2);
  EXPECT_EQ(step(), 13);
  EXPECT_EQ(s.pc, 0x38);
  EXPECT_EQ(wordAt(s.sp), 2);
}

TEST_F(Z80Interrupts, DisabledIntWaitsButNmiDoesNot) {
  code(0, {DI, NOP, NOP, NOP});
  s.iff1 = s.iff2 = 1, s.im = 1, s.intLine = 1, s.eiDelay = 1;
  step();
  step();
  EXPECT_EQ(s.pc, 2);
  z80Nmi(s);
  EXPECT_EQ(step(), 11);
  EXPECT_EQ(s.pc, 0x66);
  EXPECT_EQ(s.nmiPending, 0);
  EXPECT_EQ(wordAt(s.sp), 2);
  code(0x66, {NOP});
  EXPECT_EQ(step(), 4);  // an edge is answered once
  EXPECT_EQ(s.pc, 0x67);
}

TEST_F(Z80Interrupts, NmiWakesAHaltAndRetnRestoresIff1) {
  code(0, {HALT, NOP});
  code(0x66, {0xED, 0x45});  // RETN
  s.iff1 = s.iff2 = 1;
  run(100);
  EXPECT_TRUE(s.halted);
  z80Nmi(s);
  EXPECT_EQ(step(), 11);
  EXPECT_FALSE(s.halted);
  EXPECT_EQ(s.iff1, 0);
  EXPECT_EQ(s.iff2, 1);
  EXPECT_EQ(wordAt(s.sp), 1);  // returns past the HALT
  EXPECT_EQ(step(), 14);
  EXPECT_EQ(s.pc, 1);
  EXPECT_EQ(s.iff1, 1);
}

TEST_F(Z80Interrupts, IntWakesAHaltOnlyWhenEnabled) {
  code(0, {HALT, NOP});
  s.im = 1;
  s.intLine = 1;
  run(400);
  EXPECT_TRUE(s.halted);  // IFF1 clear: the line is ignored
  s.iff1 = s.iff2 = 1;
  EXPECT_EQ(step(), 13);
  EXPECT_FALSE(s.halted);
  EXPECT_EQ(s.pc, 0x38);
  EXPECT_EQ(wordAt(s.sp), 1);
}

// The handler at 38h counts its entries in 8000h and returns with EI; RETI.
// A line the device keeps asserted brings it back right after; a released
// one does not.
TEST_F(Z80Interrupts, HeldLineReentersReleasedLineDoesNot) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "released");
    std::fill(memory.begin(), memory.end(), 0);
    code(0, {0xED, 0x56, EI, 0x18, 0xFE});                 // IM 1; EI; JR $
    code(0x38, {0x21, 0x00, 0x80, 0x34, EI, 0xED, 0x4D});  // LD HL,8000h; INC (HL); EI; RETI
    z80Reset(s);
    s.sp = kStackTop;
    s.intLine = 1;
    for (int slice = 0; slice < 20; ++slice) {
      run(64);
      if (!held && memory[0x8000] > 0) s.intLine = 0;
    }
    if (held) {
      EXPECT_GT(memory[0x8000], 10);
    } else {
      EXPECT_EQ(memory[0x8000], 1);
      EXPECT_EQ(s.sp, kStackTop);
    }
  }
}

TEST_F(Z80Interrupts, InterruptRightAfterLdAIClearsPV) {
  for (bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "interrupted" : "not interrupted");
    code(0x100, {0xED, 0x57, NOP});  // LD A,I
    s.pc = 0x100, s.iff1 = s.iff2 = 1, s.im = 1, s.intLine = 0;
    step();
    EXPECT_TRUE(s.f & 0x04);  // P/V = IFF2
    s.intLine = interrupted;
    step();
    EXPECT_EQ((s.f & 0x04) != 0, !interrupted);
  }
}

}  // namespace
