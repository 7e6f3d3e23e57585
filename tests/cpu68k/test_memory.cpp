// The fetch window and fetch faults, and the data bus: straddling and
// unmapped accesses, handler regions, byte order of host memory.
#include "tests/cpu68k/cpu_test_machine.h"

namespace {

constexpr uint16_t BRA_SELF = 0x60FE;

using FetchWindow = CpuMachine;
using DataBus = CpuMachine;

TEST_F(FetchWindow, HighByteOfThePcIsKeptThroughJumps) {
  program(0x1000, {0x4EF9, 0x0100, 0x1100});  // JMP $01001100
  program(0x1100, {0x4EB9, 0x0100, 0x1200});  // JSR $01001200
  program(0x1200, {BRA_SELF});
  boot(0x1000);
  EXPECT_EQ(cpuRun(12 + 20), RUN_DONE);
  EXPECT_EQ(pc(), 0x01001200u);
  EXPECT_EQ(longAt(kStackTop - 4), 0x01001106u);
}

TEST_F(FetchWindow, JsrIntoAnotherRegionAndBack) {
  program(0x1000, {0x4EB9, 0x00FF, 0x1000, 0x7201, BRA_SELF});  // JSR $FF1000; MOVEQ #1,D1
  program(0xFF1000, {0x7005, 0x4E75});                          // MOVEQ #5,D0; RTS
  boot(0x1000);
  cpuRun(20 + 4 + 16 + 4);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[0], 5u);
  EXPECT_EQ(c.dataRegisters[1], 1u);
  EXPECT_EQ(longAt(kStackTop - 4), 0x1006u);
}

TEST_F(FetchWindow, JumpOutsideEveryRegionEndsTheRun) {
  program(0x1000, {0x4EF9, 0x0040, 0x0000});  // JMP $400000
  boot(0x1000);
  EXPECT_EQ(cpuRun(1000), RUN_DONE);
  EXPECT_EQ(pc(), 0x400000u);
  EXPECT_EQ(cpuTakeCyclesRun(), 12u);
  EXPECT_EQ(cpuRun(1000), RUN_FETCH_FAULT);
  EXPECT_EQ(cpuCyclesRun(), 0u);
  EXPECT_EQ(pc(), 0x400000u);
}

// Programs that run off their fetch region: the run ends with a fetch fault
// before the instruction that does not fit, which is left unexecuted.
TEST_F(FetchWindow, RunningOffTheRegionIsAFetchFault) {
  struct Case {
    const char* what;
    uint32_t start;
    std::vector<uint16_t> code;
    uint32_t faultPc;
    uint32_t cycles;
    int nopsAtTheEnd = 0;  // NOPs filling the last bytes of program memory
  } cases[] = {
      {"straight line past the end", 0xFFFC, {0x4E71, 0x4E71}, 0x10000, 8},
      {"instruction straddling the end", 0xFFFA, {0x4E71, 0x203C, 0x1234}, 0xFFFC, 4},
      {"branch past the end", 0xF000, {0x6000, 0x2000}, 0x11002, 10},
      {"branch before the start", 0xFF0000, {0x60FC}, 0xFEFFFE, 10},
      // Into the last bytes of the region (fewer than the cycles left), then on.
      {"branch near the end, then on", 0xE000, {0x6000, 0x1FEE}, 0x10000, 10 + 8 * 4, 8},
      {"jump near the end, then on", 0xE000, {0x4EF9, 0, 0xFFF0}, 0x10000, 12 + 8 * 4, 8},
      {"return near the end, then on", 0xE000, {0x2F3C, 0, 0xFFF0, 0x4E75}, 0x10000, 20 + 16 + 8 * 4, 8},
  };
  for (const Case& c : cases) {
    SetUp();
    uint32_t a = c.start;
    for (uint16_t w : c.code) {
      setWord(a, w);
      a += 2;
    }
    for (int i = 1; i <= c.nopsAtTheEnd; ++i) setWord(0x10000 - 2 * i, 0x4E71);
    boot(c.start);
    EXPECT_EQ(cpuRun(1000), RUN_FETCH_FAULT) << c.what;
    EXPECT_EQ(pc(), c.faultPc) << c.what;
    EXPECT_EQ(cpuCyclesRun(), c.cycles) << c.what;
    EXPECT_EQ(context().dataRegisters[0], 0u) << c.what;
  }
}

// The port of the fuzz harness: the low three bits of a written value pick
// a callback-safe operation.
void fuzzPortWrite(uint32_t, uint32_t value, const DataRegion*) {
  if ((value & 7) == 1) cpuInterrupt(2, -1);
  if ((value & 7) == 2) cpuEndSlice();
  if ((value & 7) == 3) cpuTakeCyclesRun();
}

// The fuzz input that read past a fetch region's block (fuzz seed
// self_modifying_movem.bin). MOVE.L (A5)+,(A3) and SUBQ.W #1,(A3) turn the
// MOVEM mask in the region's last word into 0x00FE; MOVEM.L then writes
// D1-D7 to the port, which ends the slice, takes the cycles, requests an
// interrupt and ends the slice again. The run must stop at the region end
// without reading the host word after it. (It ran on because the second end
// raised the counter by the cycles run before the first: the illegal-word
// exception and the three instructions.)
TEST_F(FetchWindow, SelfModifyingProgramStopsAtTheRegionEnd) {
  constexpr uint32_t kEnd = 0x10C;
  // MOVE.L (A5)+,(A3); SUBQ.W #1,(A3); CLR.B $FA(A4); MOVEM.L A0/A1/A4/A6,(A1)
  program(0x100, {0x269D, 0x5353, 0x422C, 0x00FA, 0x48D1, 0x5300});
  setWord(kEnd, 0x7055);  // MOVEQ #$55,D0 in the host block, past the region
  FetchRegion code[2] = {{0, kEnd - 1, reinterpret_cast<intptr_t>(rom.data())}, fetch[2]};
  DataRegion reads[4] = {
      {0, kEnd - 1, {nullptr}, rom.data()}, readRegions[1], readRegions[2], readRegions[3]};
  DataRegion writes[4] = {reads[0], reads[1], reads[2], reads[3]};
  writes[2].handler.write = fuzzPortWrite;
  CpuContext c{};
  cpuUseTablesForBothModes(c, code, reads, reads, writes, writes);
  cpuSetContext(&c);
  setLong(4 * 4, 0x100);  // the illegal word 0x00FA, where the run starts, leads to the program
  boot(0x106);
  changeContext([](CpuContext& c) {
    c.addressRegisters[1] = kHandlerBase;
    c.addressRegisters[3] = 0x10A;
    c.addressRegisters[4] = 0xFF00FE;
    c.addressRegisters[5] = 0x10B;
    c.dataRegisters[1] = 0xFAFAFAFA;  // end, end
    c.dataRegisters[2] = 0x53535353;  // take, take
    c.dataRegisters[3] = 0xD1D1D1D1;  // interrupt, interrupt (refused)
    c.dataRegisters[4] = 0x42424242;  // end, end
  });
  EXPECT_EQ(cpuRun(304), RUN_DONE);
  EXPECT_EQ(wordAt(0x10A), 0x00FE);
  EXPECT_EQ(pc(), kEnd);
  EXPECT_EQ(context().dataRegisters[0], 0u);
  EXPECT_EQ(cpuCyclesRun(), 8u + 7 * 8);  // the MOVEM, after the take
  EXPECT_EQ(cpuRun(304), RUN_FETCH_FAULT);
  EXPECT_EQ(context().dataRegisters[0], 0u);
}

TEST_F(FetchWindow, FetchWordLooksUpTheSupervisorTable) {
  setWord(0x2000, 0xBEEF);
  setWord(0xFF0002, 0x1234);
  EXPECT_EQ(cpuFetchWord(0x2000), 0xBEEFu);
  EXPECT_EQ(cpuFetchWord(0x12FF0002), 0x1234u);
  EXPECT_EQ(cpuFetchWord(0x400000), 0xFFFFFFFFu);
}

TEST_F(DataBus, LongAtTheLastWordOfARegionTakesTheLowWordFromTheNext) {
  setWord(0xFFFE, 0xABCD);
  program(0x1000, {0x2010, BRA_SELF});  // MOVE.L (A0),D0
  boot(0x1000);
  changeContext([](CpuContext& c) { c.addressRegisters[0] = 0xFFFE; });
  cpuStep(nullptr);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[0], 0xABCDFFFFu);  // 0x10000 is unmapped
  EXPECT_EQ(c.addressRegisters[0], 0xFFFEu);
}

TEST_F(DataBus, UnmappedAccesses) {
  program(0x1000, {0x3010, 0x2290, 0x1410, BRA_SELF});  // MOVE.W (A0),D0; MOVE.L (A0),(A1); MOVE.B (A0),D2
  boot(0x1000);
  changeContext([](CpuContext& c) {
    c.addressRegisters[0] = 0x400000;
    c.addressRegisters[1] = 0xFEFFFE;  // the low word lands at 0xFF0000
  });
  cpuRun(8 + 20 + 8);
  CpuContext c = context();
  EXPECT_EQ(c.dataRegisters[0], 0xFFFFu);
  EXPECT_EQ(c.dataRegisters[2], 0xFFu);
  EXPECT_EQ(wordAt(0xFF0000), 0xFFFF);
}

TEST_F(DataBus, HostByteOrder) {
  program(0x1000, {0x1080, 0x3281, BRA_SELF});  // MOVE.B D0,(A0); MOVE.W D1,(A1)
  boot(0x1000);
  changeContext([](CpuContext& c) {
    c.dataRegisters[0] = 0xAB;
    c.dataRegisters[1] = 0x1234;
    c.addressRegisters[0] = 0xFF0010;
    c.addressRegisters[1] = 0xFF0020;
  });
  cpuRun(16);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ram.data());
  EXPECT_EQ(bytes[0x11], 0xAB);
  EXPECT_EQ(bytes[0x20], 0x34);
  EXPECT_EQ(bytes[0x21], 0x12);
}

TEST_F(DataBus, HandlerRegionGetsTwoWordCallsPerLongAnd24BitAddresses) {
  program(0x1000, {0x23C0, 0xFF80, 0x0004, 0x2239, 0x0080, 0x0000,
                   BRA_SELF});  // MOVE.L D0,$FF800004; MOVE.L $800000,D1
  boot(0x1000);
  changeContext([](CpuContext& c) { c.dataRegisters[0] = 0x11112222; });
  cpuStep(nullptr);
  EXPECT_EQ(handlerLog.writes, 2);
  EXPECT_EQ(handlerLog.lastAddress, 0x800006u);
  EXPECT_EQ(handlerLog.lastValue, 0x2222u);
  cpuStep(nullptr);
  EXPECT_EQ(handlerLog.reads, 2);
  EXPECT_EQ(context().dataRegisters[1], 0x12341234u);
}

// Two direct regions side by side in separate host blocks of exactly their
// size: a long at the last word of the first takes its low word from the
// second, and a word at the odd last byte of a region is split into bytes.
TEST_F(DataBus, AccessesAcrossTheEndOfAHostBlock) {
  std::vector<uint16_t> first(2), second(2);
  first = {0x1111, 0x2233};
  second = {0x4455, 0x6677};
  DataRegion table[4] = {
      {0x20000, 0x20003, {nullptr}, first.data()},
      {0x20004, 0x20007, {nullptr}, second.data()},
      {kRamBase, 0xFFFFFF, {nullptr}, ram.data()},
      {REGION_END, REGION_END, {nullptr}, nullptr},
  };
  // MOVE.L (A0),D0; MOVE.W (A1),D1; MOVE.L D2,(A0); MOVE.W (A2),D3
  program(0x1000, {0x2010, 0x3211, 0x2082, 0x3612, BRA_SELF});
  boot(0x1000);
  CpuContext c = context();
  for (const DataRegion** t :
       {&c.readByteRegions, &c.readWordRegions, &c.writeByteRegions, &c.writeWordRegions,
        &c.supervisorReadByteRegions, &c.supervisorReadWordRegions, &c.supervisorWriteByteRegions,
        &c.supervisorWriteWordRegions})
    *t = table;
  c.addressRegisters[0] = 0x20002;
  c.addressRegisters[1] = 0x20003;
  c.addressRegisters[2] = 0x20007;
  c.dataRegisters[2] = 0xAABBCCDD;
  cpuSetContext(&c);
  int32_t cycles = 0;
  cpuStep(&cycles);
  EXPECT_EQ(context().dataRegisters[0], 0x22334455u);
  cpuStep(&cycles);
  EXPECT_EQ(context().dataRegisters[1], 0x3344u);  // byte 0x20003, then byte 0x20004
  cpuStep(&cycles);
  EXPECT_EQ(first[1], 0xAABB);
  EXPECT_EQ(second[0], 0xCCDD);
  cpuStep(&cycles);
  EXPECT_EQ(context().dataRegisters[3], 0x77FFu);  // 0x20008 is unmapped
  EXPECT_EQ(context().addressRegisters[0], 0x20002u);
}

TEST_F(DataBus, EarlierOverlappingRegionWins) {
  DataRegion table[3] = {readRegions[2], readRegions[1], readRegions[3]};
  table[0].firstAddress = kRamBase;
  table[0].lastAddress = kRamBase + 0xFF;
  setWord(kRamBase + 0x10, 0x5555);
  setWord(kRamBase + 0x100, 0x6666);
  program(0x1000, {0x3010, 0x3211, BRA_SELF});  // MOVE.W (A0),D0; MOVE.W (A1),D1
  boot(0x1000);
  CpuContext c = context();
  c.readWordRegions = c.supervisorReadWordRegions = table;
  c.addressRegisters[0] = kRamBase + 0x10;
  c.addressRegisters[1] = kRamBase + 0x100;
  cpuSetContext(&c);
  cpuRun(16);
  c = context();
  EXPECT_EQ(c.dataRegisters[0], 0x1234u);  // from the handler
  EXPECT_EQ(c.dataRegisters[1], 0x6666u);
}

// MOVEM blocks that leave the region the bus remembers: each register whose
// address lies elsewhere goes through its own lookup. The warm-up access
// before the MOVEM makes the bus remember the block's first region.
struct MovemCase {
  const char* name;
  uint16_t warmUp;
  uint16_t movem[2];
  uint32_t a0;
  std::vector<std::pair<int, uint32_t>> registers;  // 0-7 D0-D7, 8-15 A0-A7
  std::vector<std::pair<uint32_t, uint32_t>> longs;
  int handlerCalls;
};

TEST_F(DataBus, MovemBlocksLeavingTheirRegion) {
  const MovemCase cases[] = {
      {"read past the end of a direct region",
       0x3E10,
       {0x4CD8, 0x000F},
       0xFFF8,  // MOVEM.L (A0)+,D0-D3
       {{0, 0x11111111}, {1, 0x22222222}, {2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}, {8, 0x10008}},
       {},
       0},
      {"read across the top of the address space",
       0x3E10,
       {0x4CD8, 0x000F},
       0xFFFFF8,
       {{0, 0x33333333}, {1, 0x44444444}, {2, kStackTop}, {3, 0x1000}, {8, 0x1000008}},
       {},
       0},
      {"write below the start of a direct region",
       0x3087,
       {0x48E0, 0xC000},
       0xFF0004,  // MOVEM.L D0-D1,-(A0)
       {{8, 0xFEFFFC}},
       {{0xFF0000, 0xBBBB0002}, {0xFF0004, 0x6666}},
       0},
      {"read from a handler region",
       0x3E10,
       {0x4C98, 0x0030},
       kHandlerBase,  // MOVEM.W (A0)+,D4-D5
       {{4, 0x1234}, {5, 0x1234}, {8, kHandlerBase + 4}},
       {},
       3},
  };
  for (const MovemCase& t : cases) {
    SCOPED_TRACE(t.name);
    handlerLog = HandlerLog{};
    setLong(0xFFF8, 0x11111111);
    setLong(0xFFFC, 0x22222222);
    setLong(0xFFFFF8, 0x33333333);
    setLong(0xFFFFFC, 0x44444444);
    setLong(0xFF0000, 0x55555555);
    setLong(0xFF0004, 0x66666666);
    program(0x1000, {t.warmUp, t.movem[0], t.movem[1], BRA_SELF});
    boot(0x1000);
    uint32_t a0 = t.a0;
    changeContext([](CpuContext& c) {
      c.dataRegisters[0] = 0xAAAA0001;
      c.dataRegisters[1] = 0xBBBB0002;
    });
    CpuContext c = context();
    c.addressRegisters[0] = a0;
    cpuSetContext(&c);
    cpuRun(9);  // the warm-up (8 cycles) and the MOVEM in one run
    c = context();
    EXPECT_EQ(c.pc, 0x1006u);
    for (auto [index, value] : t.registers)
      EXPECT_EQ(index < 8 ? c.dataRegisters[index] : c.addressRegisters[index - 8], value)
          << "register " << index;
    for (auto [address, value] : t.longs) EXPECT_EQ(longAt(address), value) << std::hex << address;
    EXPECT_EQ(handlerLog.reads + handlerLog.writes, t.handlerCalls);
  }
}

}  // namespace
