// The 68000 core's public interface: the one CPU record, the region tables
// through which it reaches memory, and the run, reset and interrupt
// operations. Cycle units everywhere are 68000 clock cycles.
#pragma once
#include <cstdint>

struct DataRegion;

// A read handler returns the value in its low 8 bits (byte tables) or low 16
// bits (word table). The address is always reduced to 24 bits.
using ReadHandler = uint32_t (*)(uint32_t address, const DataRegion* region);
// The value is the byte or word zero-extended.
using WriteHandler = void (*)(uint32_t address, uint32_t value, const DataRegion* region);
using ResetCallback = void (*)();

// Instruction-fetch region: the host address of the word at 68000 address a
// is a + hostOffset.
struct FetchRegion {
  uint32_t firstAddress;
  uint32_t lastAddress;  // inclusive
  intptr_t hostOffset;
};

// Data region of one of the four data tables. A null handler (of the kind the
// table uses: read for the read tables, write for the write tables) makes it a
// direct region: hostBlock is the host address of the byte pair holding
// firstAddress. A handler region passes itself to the handler, which may use
// hostBlock as its own data.
struct DataRegion {
  uint32_t firstAddress;
  uint32_t lastAddress;  // inclusive
  union {
    ReadHandler read;
    WriteHandler write;
  } handler;
  void* hostBlock;
};

// Tables end with an entry whose first and last address are 0xFFFFFFFF.
constexpr uint32_t REGION_END = 0xFFFFFFFFu;

struct CpuContext {
  const FetchRegion* fetchRegions;
  const DataRegion* readByteRegions;
  const DataRegion* readWordRegions;  // long reads use it too
  const DataRegion* writeByteRegions;
  const DataRegion* writeWordRegions;  // long writes use it too
  const FetchRegion* supervisorFetchRegions;
  const DataRegion* supervisorReadByteRegions;
  const DataRegion* supervisorReadWordRegions;
  const DataRegion* supervisorWriteByteRegions;
  const DataRegion* supervisorWriteWordRegions;
  const FetchRegion* userFetchRegions;
  const DataRegion* userReadByteRegions;
  const DataRegion* userReadWordRegions;
  const DataRegion* userWriteByteRegions;
  const DataRegion* userWriteWordRegions;
  ResetCallback resetCallback;  // may be null
  uint32_t dataRegisters[8];
  uint32_t addressRegisters[8];   // A7 is the stack pointer of the mode in force
  uint32_t inactiveStackPointer;  // USP in supervisor mode, SSP in user mode
  uint32_t pc;
  uint32_t cyclesRun;
  // Byte 0: bit n (1..7) = level n pending, bit 0 = stopped. Bytes 1..7: the
  // vector of the pending request of that level.
  uint8_t interruptState[8];
  uint16_t sr;
};

// Results of cpuRun.
constexpr uint32_t RUN_DONE = 0x80000000u;
constexpr uint32_t RUN_FETCH_FAULT = 0x80000001u;
constexpr uint32_t RUN_HALTED = 0xFFFFFFFFu;
// Any other result (0x000000-0xFFFFFF) is the address of a RESET instruction
// executed with a null resetCallback.

// Puts one set of tables into both the supervisor and the user set of a
// record (the current set is filled by cpuReset).
inline void cpuUseTablesForBothModes(CpuContext& c, const FetchRegion* fetch, const DataRegion* readByte,
                                     const DataRegion* readWord, const DataRegion* writeByte,
                                     const DataRegion* writeWord) {
  c.supervisorFetchRegions = c.userFetchRegions = fetch;
  c.supervisorReadByteRegions = c.userReadByteRegions = readByte;
  c.supervisorReadWordRegions = c.userReadWordRegions = readWord;
  c.supervisorWriteByteRegions = c.userWriteByteRegions = writeByte;
  c.supervisorWriteWordRegions = c.userWriteWordRegions = writeWord;
}

// Makes the supervisor or the user set of a record's tables the set in force.
inline void cpuUseTableSet(CpuContext& c, bool supervisorSet) {
  c.fetchRegions = supervisorSet ? c.supervisorFetchRegions : c.userFetchRegions;
  c.readByteRegions = supervisorSet ? c.supervisorReadByteRegions : c.userReadByteRegions;
  c.readWordRegions = supervisorSet ? c.supervisorReadWordRegions : c.userReadWordRegions;
  c.writeByteRegions = supervisorSet ? c.supervisorWriteByteRegions : c.userWriteByteRegions;
  c.writeWordRegions = supervisorSet ? c.supervisorWriteWordRegions : c.userWriteWordRegions;
}

uint32_t cpuContextSize();
int cpuGetContext(CpuContext* out);
int cpuSetContext(const CpuContext* in);
// Program word through the supervisor fetch table; 0xFFFFFFFF when unmapped.
uint32_t cpuFetchWord(uint32_t address);

int cpuInit();
uint32_t cpuRun(int32_t cycles);
// 0 = done; 1 = refused or failed; -1 = odd initial PC (halted).
int32_t cpuReset();
// 0 = accepted; 1 = that level is already pending; 2 = invalid arguments.
// vector -1 = autovector (24 + level), -2 = spurious (24).
int32_t cpuInterrupt(int32_t level, int32_t vector);
void cpuServiceInterrupts();
uint32_t cpuCyclesRun();
uint32_t cpuTakeCyclesRun();
uint32_t cpuCyclesRunControl(int32_t take);
int cpuEndSlice();
uint32_t cpuCurrentPc();
