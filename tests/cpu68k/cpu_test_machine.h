// A small 68000 machine for the core's tests: 64 KiB of program memory at
// 0x000000, 64 KiB of RAM at 0xFF0000 and a handler region at 0x800000, all
// in the core's host layout (one host-order 16-bit word per 68000 word).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_step.h"

// What the handler region saw last, plus the switches that tell logWrite what to do. SetUp
// replaces it with a fresh one, so a test sets its switches after that.
struct HandlerLog {
  int reads = 0;
  int writes = 0;
  uint32_t lastAddress = 0;
  uint32_t lastValue = 0;
  uint32_t pcSeen = 0;
  uint32_t cyclesSeen = 0;
  // Stays -1 until a write with raiseInterrupt set stores the result of cpuInterrupt.
  int interruptResult = -1;
  bool raiseInterrupt = false;
  bool endSlice = false;
  // Callback-safe operations each write makes, in order: E cpuEndSlice,
  // T cpuTakeCyclesRun, I cpuInterrupt (1, -1).
  const char* writeCalls = "";
};
inline HandlerLog handlerLog;

// Samples the PC and cycle count from inside the access, so a test can check what a device would
// see in mid-instruction. The value is 0x1234 whatever the address or size.
inline uint32_t logRead(uint32_t address, const DataRegion*) {
  ++handlerLog.reads;
  handlerLog.lastAddress = address;
  handlerLog.pcSeen = cpuCurrentPc();
  handlerLog.cyclesSeen = cpuCyclesRun();
  return 0x1234;
}
inline void logWrite(uint32_t address, uint32_t value, const DataRegion*) {
  ++handlerLog.writes;
  handlerLog.lastAddress = address;
  handlerLog.lastValue = value;
  // Sampled before the actions below, since ending the slice or taking the cycles may change the
  // counts.
  handlerLog.pcSeen = cpuCurrentPc();
  handlerLog.cyclesSeen = cpuCyclesRun();
  if (handlerLog.raiseInterrupt) handlerLog.interruptResult = cpuInterrupt(4, -1);
  if (handlerLog.endSlice) cpuEndSlice();
  for (const char* call = handlerLog.writeCalls; *call; ++call) {
    if (*call == 'E') cpuEndSlice();
    if (*call == 'T') cpuTakeCyclesRun();
    if (*call == 'I') cpuInterrupt(1, -1);
  }
}

constexpr uint32_t kRamBase = 0xFF0000;
constexpr uint32_t kHandlerBase = 0x800000;
// Leaves 0x100 bytes of RAM above the stack; the first long pushed lands at 0xFFFEFC.
constexpr uint32_t kStackTop = 0xFFFF00;

class CpuMachine : public ::testing::Test {
 protected:
  std::vector<uint16_t> rom = std::vector<uint16_t>(0x8000);
  std::vector<uint16_t> ram = std::vector<uint16_t>(0x8000);
  FetchRegion fetch[3];
  DataRegion readRegions[4];
  DataRegion writeRegions[4];

  // A test may call this again between cases. It resets the core, the log and the vectors, but the
  // rest of rom and ram keeps its contents.
  void SetUp() override {
    cpuInit();
    handlerLog = HandlerLog{};
    fetch[0] = {0, 0xFFFF, reinterpret_cast<intptr_t>(rom.data())};
    // Fetch bases are biased so that base plus 68000 address is the host address: 0xFF0010 lands
    // at byte 0x10 of ram. The data regions below take the unbiased block pointer instead.
    fetch[1] = {kRamBase, 0xFFFFFF, reinterpret_cast<intptr_t>(ram.data()) - static_cast<intptr_t>(kRamBase)};
    fetch[2] = {REGION_END, REGION_END, 0};
    readRegions[0] = {0, 0xFFFF, {nullptr}, rom.data()};
    readRegions[1] = {kRamBase, 0xFFFFFF, {nullptr}, ram.data()};
    readRegions[2] = {kHandlerBase, kHandlerBase + 0xFF, {nullptr}, nullptr};
    readRegions[2].handler.read = logRead;
    readRegions[3] = {REGION_END, REGION_END, {nullptr}, nullptr};
    for (int i = 0; i < 4; ++i) writeRegions[i] = readRegions[i];
    writeRegions[0].handler.write = nullptr;
    // The entry was copied from the read table, so the port needs its write handler put in.
    writeRegions[2].handler.write = logWrite;
    CpuContext c{};
    cpuUseTablesForBothModes(c, fetch, readRegions, readRegions, writeRegions, writeRegions);
    cpuSetContext(&c);
    // Every exception vector points at its own handler word: NOP loops.
    for (uint32_t v = 2; v < 64; ++v) setLong(v * 4, 0x4000 + v * 0x10);
    // The displacement 0xFE is -2 from the word after the opcode, so the PC stays on the handler
    // however long the run goes on.
    for (uint32_t v = 2; v < 64; ++v) program(0x4000 + v * 0x10, {0x60FE});  // BRA.S self
  }

  // Addresses below RAM wrap into the 64 KiB of rom, and an odd address selects the word that
  // holds it. RAM addresses are not wrapped and must not exceed 0xFFFFFF.
  uint16_t& wordAt(uint32_t a) { return a >= kRamBase ? ram[(a - kRamBase) / 2] : rom[(a & 0xFFFF) / 2]; }
  void setWord(uint32_t a, uint16_t v) { wordAt(a) = v; }
  // The high word goes to the lower address, as on the 68000: 0x00FFFF00 is stored as 0x00FF, then
  // 0xFF00.
  void setLong(uint32_t a, uint32_t v) {
    wordAt(a) = static_cast<uint16_t>(v >> 16);
    wordAt(a + 2) = static_cast<uint16_t>(v);
  }
  uint32_t longAt(uint32_t a) { return (static_cast<uint32_t>(wordAt(a)) << 16) | wordAt(a + 2); }
  void program(uint32_t a, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
      wordAt(a) = w;
      a += 2;
    }
  }
  // Reset with the initial SSP and PC in vectors 0 and 1.
  void boot(uint32_t pc, uint32_t ssp = kStackTop) {
    setLong(0, ssp);
    setLong(4, pc);
    // A failed assertion returns from boot alone; the calling test carries on.
    ASSERT_EQ(cpuReset(), 0);
  }
  CpuContext context() {
    CpuContext c{};
    cpuGetContext(&c);
    return c;
  }
  // Edits a full snapshot and writes it back, so registers and region tables the edit leaves alone
  // are kept. The plain function pointer accepts only lambdas without captures.
  void changeContext(void (*edit)(CpuContext&)) {
    CpuContext c = context();
    edit(c);
    cpuSetContext(&c);
  }
  uint32_t pc() { return context().pc; }
  uint16_t sr() { return context().sr; }
};
