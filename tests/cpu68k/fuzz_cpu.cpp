// Runs random instruction streams over a small region map: program memory
// and RAM in heap blocks of exactly their region's size (so AddressSanitizer
// sees any access past a block end), a handler region whose handlers use
// the callback-safe operations, and stack and address registers aimed at the
// regions' edges. A run that goes on after a handler ended its slice stops
// the fuzzer too, wherever in the program it happens.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_step.h"

namespace {

constexpr uint32_t kProgramBase = 0x100;
constexpr uint32_t kRamBase = 0xFF0000;
constexpr uint32_t kRamSize = 0x100;
constexpr uint32_t kPortBase = 0x800000;

uint16_t ports[64];
uint32_t portCalls = 0;

// After cpuEndSlice a run may still finish the current instruction, take a
// trace and an interrupt exception and, when one began the run or followed
// a whole-SR write, run one more instruction with its checks: a few hundred
// cycles at most.
constexpr uint32_t kEndSliceTail = 1024;
bool endRequested = false;
uint32_t creditAtEnd = 0;  // cpuCyclesRun at the request, or at a later take

void takeCycles() {
  cpuTakeCyclesRun();
  if (endRequested) creditAtEnd = 0;
}

void checkEndSliceHeld() {
  if (endRequested && cpuCyclesRun() - creditAtEnd > kEndSliceTail) __builtin_trap();
}

// The low three bits of a value pick a callback-safe operation.
void portAction(uint32_t value) {
  switch (value & 7) {
    case 1:
      cpuInterrupt(1 + (value >> 3) % 7, -1);
      break;
    case 2:
      cpuEndSlice();
      endRequested = true;
      creditAtEnd = cpuCyclesRun();
      break;
    case 3:
      takeCycles();
      break;
    case 4:
      cpuFetchWord(value);
      break;
    default:
      break;
  }
}

// A write acts by its value; a read by its word's place in the port, so
// that one MOVEM from the port makes a whole sequence of calls.
uint32_t readPort(uint32_t address, const DataRegion*) {
  ++portCalls;
  if ((portCalls & 7) == 0) cpuCyclesRun();
  portAction(address >> 1);
  return ports[(address >> 1) & 63] ^ cpuCurrentPc();
}

void writePort(uint32_t address, uint32_t value, const DataRegion*) {
  ++portCalls;
  ports[(address >> 1) & 63] = static_cast<uint16_t>(value);
  portAction(value);
}

void resetDevices() { takeCycles(); }

void setLong(uint16_t* words, uint32_t a, uint32_t v) {
  words[a / 2] = static_cast<uint16_t>(v >> 16);
  words[a / 2 + 1] = static_cast<uint16_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = false;
  if (!initialised) {
    cpuInit();
    initialised = true;
  }
  if (size < 2) return 0;
  size_t programBytes = size & ~size_t{1};
  uint32_t romSize = static_cast<uint32_t>(kProgramBase + programBytes);
  auto* rom = static_cast<uint16_t*>(std::malloc(romSize));
  auto* ram = static_cast<uint16_t*>(std::malloc(kRamSize));
  std::memset(ram, 0, kRamSize);
  // Vectors: stack at the top of RAM, every exception into the program.
  setLong(rom, 0, kRamBase + kRamSize);
  for (uint32_t v = 1; v < kProgramBase / 4; ++v) setLong(rom, v * 4, kProgramBase + (v * 6) % programBytes);
  for (size_t i = 0; i < programBytes; i += 2)
    rom[(kProgramBase + i) / 2] = static_cast<uint16_t>(data[i] << 8 | data[i + 1]);

  FetchRegion fetch[3] = {
      {0, romSize - 1, reinterpret_cast<intptr_t>(rom)},
      {kRamBase, kRamBase + kRamSize - 1, reinterpret_cast<intptr_t>(ram) - static_cast<intptr_t>(kRamBase)},
      {REGION_END, REGION_END, 0},
  };
  DataRegion reads[4] = {
      {0, romSize - 1, {nullptr}, rom},
      {kRamBase, kRamBase + kRamSize - 1, {nullptr}, ram},
      {kPortBase, kPortBase + 0x7F, {nullptr}, nullptr},
      {REGION_END, REGION_END, {nullptr}, nullptr},
  };
  reads[2].handler.read = readPort;
  DataRegion writes[4] = {reads[0], reads[1], reads[2], reads[3]};
  writes[0].handler.write = nullptr;
  writes[1].handler.write = nullptr;
  writes[2].handler.write = writePort;
  // User mode sees no program memory writes and no ports.
  DataRegion userWrites[3] = {writes[1], writes[3], writes[3]};

  CpuContext c{};
  c.supervisorFetchRegions = c.userFetchRegions = fetch;
  c.supervisorReadByteRegions = c.userReadByteRegions = reads;
  c.supervisorReadWordRegions = c.userReadWordRegions = reads;
  c.supervisorWriteByteRegions = c.supervisorWriteWordRegions = writes;
  c.userWriteByteRegions = c.userWriteWordRegions = userWrites;
  c.resetCallback = (data[0] & 1) ? resetDevices : nullptr;
  cpuSetContext(&c);
  if (cpuReset() == 0) {
    cpuGetContext(&c);
    const uint32_t edges[8] = {kRamBase,
                               kPortBase,
                               kProgramBase,
                               romSize - 2,
                               kRamBase + kRamSize - 2,
                               romSize - 1,
                               kRamBase + kRamSize - 3,
                               0xFFFFFF};
    for (int i = 0; i < 7; ++i) c.addressRegisters[i] = edges[(i + data[size - 1]) & 7];
    for (int i = 0; i < 8; ++i) c.dataRegisters[i] = data[(i * 7) % size] * 0x01010101u;
    cpuSetContext(&c);
    for (int round = 0; round < 6; ++round) {
      if (round == 2) cpuInterrupt(1 + data[size / 2] % 7, (data[size / 3] & 1) ? -1 : data[size / 3]);
      endRequested = false;  // a request outside a run ends nothing
      uint32_t result = (round & 1) ? cpuStep(nullptr) : cpuRun(static_cast<int32_t>(data[round % size]) * 8);
      checkEndSliceHeld();
      if (result == RUN_HALTED) break;
      if (result == RUN_FETCH_FAULT) cpuServiceInterrupts();
    }
  }
  std::free(rom);
  std::free(ram);
  return 0;
}
