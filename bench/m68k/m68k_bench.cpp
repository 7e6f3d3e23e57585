// m68k-bench: runs the 68000 benchmark programs on the core and prints the
// emulated clock rate and instruction rate of each and of the whole mix.
//
//   m68k-bench [MILLION_CYCLES_PER_PROGRAM [timed-only|counted [PROGRAM]]]   (default 400)
//
// With "timed-only" the counting pass is left out (instruction rates are
// then not printed), so that a profiler sees only the timed runs.
// The machine is laid out like the board's: program memory first in every
// table, then RAM at 0xFF0000, then a handler region at 0x800000. Programs
// run in slices of 66,666 cycles, as the frame loop runs them. The
// instruction count comes from a second pass that single-steps the same
// program over the same number of cycles.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_step.h"

namespace {

constexpr uint32_t kRomSize = 0x100000;
constexpr uint32_t kRamBase = 0xFF0000;
constexpr uint32_t kPortBase = 0x800000;
constexpr int32_t kSlice = 66666;

std::vector<uint16_t> rom(kRomSize / 2);
std::vector<uint16_t> ram(0x8000);
uint16_t ports[256];

uint32_t readPort(uint32_t address, const DataRegion*) { return ports[(address >> 1) & 0xFF]; }
void writePort(uint32_t address, uint32_t value, const DataRegion*) { ports[(address >> 1) & 0xFF] = value; }

FetchRegion fetchTable[3];
DataRegion readTable[4];
DataRegion writeTable[4];

void buildTables() {
  fetchTable[0] = {0, kRomSize - 1, reinterpret_cast<intptr_t>(rom.data())};
  fetchTable[1] = {kRamBase, 0xFFFFFF,
                   reinterpret_cast<intptr_t>(ram.data()) - static_cast<intptr_t>(kRamBase)};
  fetchTable[2] = {REGION_END, REGION_END, 0};
  readTable[0] = {0, kRomSize - 1, {nullptr}, rom.data()};
  readTable[1] = {kRamBase, 0xFFFFFF, {nullptr}, ram.data()};
  readTable[2] = {kPortBase, kPortBase + 0x1FF, {nullptr}, nullptr};
  readTable[2].handler.read = readPort;
  readTable[3] = {REGION_END, REGION_END, {nullptr}, nullptr};
  for (int i = 0; i < 4; ++i) writeTable[i] = readTable[i];
  writeTable[2].handler.write = writePort;
}

bool loadProgram(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > kRomSize) return false;
  std::fill(rom.begin(), rom.end(), 0);
  std::fill(ram.begin(), ram.end(), 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint16_t& w = rom[i / 2];
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    w = (i & 1) ? static_cast<uint16_t>((w & 0xFF00) | b) : static_cast<uint16_t>((w & 0x00FF) | (b << 8));
  }
  return true;
}

bool resetMachine() {
  CpuContext c{};
  cpuUseTablesForBothModes(c, fetchTable, readTable, readTable, writeTable, writeTable);
  cpuSetContext(&c);
  return cpuReset() == 0;
}

struct Result {
  double seconds = 0;
  uint64_t cycles = 0;
  uint64_t instructions = 0;
};

void printLine(const char* name, const Result& r) {
  double mhz = r.cycles / r.seconds / 1e6;
  double mips = r.instructions / r.seconds / 1e6;
  if (r.instructions == 0) {
    std::printf("%s: %.1f emulated MHz\n", name, mhz);
    return;
  }
  std::printf("%s: %.1f emulated MHz, %.1f million instructions/s (%llu instructions)\n", name, mhz, mips,
              static_cast<unsigned long long>(r.instructions));
}

// The programs leave results that show they ran correctly.
bool resultsHold(const std::string& name) {
  if (name == "crc32") {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < 1024; ++i) {
      uint32_t byte = (i & 1) ? rom[i / 2] & 0xFF : rom[i / 2] >> 8;
      crc ^= byte;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ((static_cast<uint32_t>(ram[0]) << 16) | ram[1]) == ~crc;
  }
  if (name == "handler") return ports[0] == 255 && ports[255] == 0;
  return true;
}

bool timedOnly = false;

bool runProgram(const std::string& name, uint64_t cycles, Result* out) {
  if (!loadProgram(std::string(M68K_BENCH_DIR) + "/" + name + ".bin") || !resetMachine()) {
    std::fprintf(stderr, "%s: cannot load the program\n", name.c_str());
    return false;
  }
  uint64_t done = 0;
  auto start = std::chrono::steady_clock::now();
  while (done < cycles) {
    if (cpuRun(kSlice) != RUN_DONE) {
      std::fprintf(stderr, "%s: the program stopped\n", name.c_str());
      return false;
    }
    done += cpuTakeCyclesRun();
  }
  auto stop = std::chrono::steady_clock::now();
  out->seconds = std::chrono::duration<double>(stop - start).count();
  out->cycles = done;
  if (!resultsHold(name)) {
    std::fprintf(stderr, "%s: wrong results\n", name.c_str());
    return false;
  }
  if (timedOnly) return true;

  loadProgram(std::string(M68K_BENCH_DIR) + "/" + name + ".bin");
  resetMachine();
  uint64_t stepped = 0;
  uint64_t instructions = 0;
  while (stepped < done) {
    int32_t charged = 0;
    cpuStep(&charged);
    stepped += static_cast<uint32_t>(charged);
    ++instructions;
  }
  out->instructions = instructions;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t million = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 400;
  if (million == 0) million = 1;
  timedOnly = argc > 2 && std::string(argv[2]) == "timed-only";
  cpuInit();
  buildTables();
  const char* programs[] = {"sieve", "crc32", "sort", "movem", "muldiv", "handler"};
  Result mix;
  const char* only = argc > 3 ? argv[3] : nullptr;
  for (const char* name : programs) {
    if (only && std::string(only) != name) continue;
    Result r;
    if (!runProgram(name, million * 1000000, &r)) return 1;
    printLine(name, r);
    mix.seconds += r.seconds;
    mix.cycles += r.cycles;
    mix.instructions += r.instructions;
  }
  printLine("mix", mix);
  return 0;
}
