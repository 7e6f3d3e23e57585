// z80-bench: runs the Z80 benchmark programs on the core and prints the
// emulated clock rate of each and of the whole mix.
//
//   z80-bench [MILLION_T_STATES_PER_PROGRAM [PROGRAM]]   (default 400)
//
// The machine is laid out like the sound board's: program ROM at 0x0000, a
// 16 KiB bank at 0x8000, 2 KiB of RAM at 0xD000 (all direct pages), 16 ports
// at 0xF000 through the handler functions, open bus elsewhere. Programs run
// in slices of 64 T-states, as the board interleaves the Z80 with the
// YM2151, so the cost of entering and leaving the run loop is in the figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "z80/z80.h"

namespace {

constexpr int32_t kSlice = 64;

std::vector<uint8_t> rom(0x8000);
std::vector<uint8_t> bankRom(0x4000);
std::vector<uint8_t> ram(0x800);
uint8_t ports[16];
uint8_t lastOut;

uint8_t readPort(void*, uint16_t address) {
  return (address & 0xFFF0) == 0xF000 ? ports[address & 15] : 0xFF;
}
void writePort(void*, uint16_t address, uint8_t value) {
  if ((address & 0xFFF0) == 0xF000) ports[address & 15] = value;
}
uint8_t in(void*, uint16_t port) { return static_cast<uint8_t>(port); }
void out(void*, uint16_t, uint8_t value) { lastOut = value; }

Z80Bus bus;

void buildBus() {
  z80BusInit(bus);
  z80MapRead(bus, 0x0000, 0x8000, rom.data());
  z80MapRead(bus, 0x8000, 0x4000, bankRom.data());
  z80MapRead(bus, 0xD000, 0x800, ram.data());
  z80MapWrite(bus, 0xD000, 0x800, ram.data());
  bus.read = readPort;
  bus.write = writePort;
  bus.in = in;
  bus.out = out;
  for (size_t i = 0; i < bankRom.size(); ++i) bankRom[i] = static_cast<uint8_t>(i * 7 + 3);
}

bool loadProgram(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > rom.size()) return false;
  std::fill(rom.begin(), rom.end(), 0);
  std::fill(ram.begin(), ram.end(), 0);
  std::fill(std::begin(ports), std::end(ports), 0);
  std::copy(bytes.begin(), bytes.end(), rom.begin());
  return true;
}

uint16_t ramWord(uint16_t address) {
  return static_cast<uint16_t>(ram[address - 0xD000] | (ram[address - 0xD000 + 1] << 8));
}

// The programs leave results that show they ran correctly.
bool resultsHold(const std::string& name) {
  if (name == "sieve") {
    int primes = 0;
    for (int n = 2; n < 0x700; ++n) {
      bool prime = true;
      for (int d = 2; d * d <= n && prime; ++d) prime = n % d != 0;
      primes += prime;
    }
    return ramWord(0xD7F0) == primes;
  }
  if (name == "crc16") {
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < 1024; ++i) {
      crc ^= static_cast<uint16_t>(rom[i] << 8);
      for (int k = 0; k < 8; ++k)
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return ramWord(0xD000) == crc;
  }
  if (name == "blocks") return std::equal(ram.begin(), ram.begin() + 0x400, bankRom.begin());
  if (name == "bits") return ramWord(0xD7F0) > 0;
  if (name == "handler") return ports[0] == 16 && ports[15] == 1 && lastOut == 16;
  return true;
}

struct Result {
  double seconds = 0;
  uint64_t tStates = 0;
};

bool runProgram(const std::string& name, uint64_t tStates, Result* out) {
  if (!loadProgram(std::string(Z80_BENCH_DIR) + "/" + name + ".bin")) {
    std::fprintf(stderr, "%s: cannot load the program\n", name.c_str());
    return false;
  }
  Z80State s{};
  z80Reset(s);
  uint64_t done = 0;
  int32_t overshoot = 0;
  auto start = std::chrono::steady_clock::now();
  while (done < tStates) {
    int32_t run = z80Run(s, bus, kSlice - overshoot);
    overshoot = run - (kSlice - overshoot);
    done += static_cast<uint64_t>(run);
  }
  auto stop = std::chrono::steady_clock::now();
  out->seconds = std::chrono::duration<double>(stop - start).count();
  out->tStates = done;
  if (s.tStates != done || !resultsHold(name)) {
    std::fprintf(stderr, "%s: wrong results\n", name.c_str());
    return false;
  }
  return true;
}

void printLine(const char* name, const Result& r) {
  std::printf("%s: %.1f emulated MHz\n", name, static_cast<double>(r.tStates) / r.seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t million = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 400;
  if (million == 0) million = 1;
  const char* only = argc > 2 ? argv[2] : nullptr;
  buildBus();
  const char* programs[] = {"sieve", "crc16", "blocks", "bits", "handler"};
  Result mix;
  for (const char* name : programs) {
    if (only && std::string(only) != name) continue;
    Result r;
    if (!runProgram(name, million * 1000000, &r)) return 1;
    printLine(name, r);
    mix.seconds += r.seconds;
    mix.tStates += r.tStates;
  }
  printLine("mix", mix);
  return 0;
}
