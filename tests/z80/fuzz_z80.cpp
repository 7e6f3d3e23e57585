// Runs random code with a random register state on a map shaped like the
// sound board's: the input as ROM from 0000h in a heap block of exactly its
// size, a 16 KiB bank at 8000h switched by a latch, 2 KiB of RAM at D000h,
// and a handler page at F000h whose ports raise and drop INT, pulse NMI and
// change the IM 0/2 bus byte. AddressSanitizer sees any access past a block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "z80/z80.h"

namespace {

struct Board {
  Z80Bus bus;
  Z80State* cpu;
  uint8_t* banks[2];
  uint8_t latch[16];
};

uint8_t readHandler(void* user, uint16_t a) {
  auto* b = static_cast<Board*>(user);
  return (a & 0xFF00) == 0xF000 ? b->latch[a & 15] : 0xFF;
}

void writeHandler(void* user, uint16_t a, uint8_t v) {
  auto* b = static_cast<Board*>(user);
  if ((a & 0xFF00) != 0xF000) return;  // ROM and unmapped space ignore writes
  b->latch[a & 15] = v;
  switch (a & 15) {
    case 0:
      z80MapRead(b->bus, 0x8000, 0x4000, b->banks[v & 1]);
      break;
    case 1:
      z80SetIntLine(*b->cpu, v & 1);
      break;
    case 2:
      z80Nmi(*b->cpu);
      break;
    case 3:
      z80SetIntData(*b->cpu, v);
      break;
    default:
      break;
  }
}

uint8_t portIn(void* user, uint16_t port) { return static_cast<Board*>(user)->latch[port & 15]; }
void portOut(void* user, uint16_t port, uint8_t v) {
  writeHandler(user, static_cast<uint16_t>(0xF000 | (port & 15)), v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(Z80State) + 1) return 0;
  Z80State s;
  std::memcpy(&s, data, sizeof s);
  data += sizeof s;
  size -= sizeof s;
  size_t romSize = size < 0x8000 ? (size + 255) & ~size_t{255} : 0x8000;
  auto* rom = static_cast<uint8_t*>(std::malloc(romSize));
  std::memset(rom, 0xFF, romSize);
  std::memcpy(rom, data, size < romSize ? size : romSize);
  auto* ram = static_cast<uint8_t*>(std::calloc(0x800, 1));
  Board board{};
  board.cpu = &s;
  for (uint8_t*& bank : board.banks) bank = static_cast<uint8_t*>(std::calloc(0x4000, 1));
  std::memcpy(board.banks[1], data, size < 0x4000 ? size : 0x4000);

  z80BusInit(board.bus);
  z80MapRead(board.bus, 0, static_cast<uint32_t>(romSize), rom);
  z80MapRead(board.bus, 0x8000, 0x4000, board.banks[0]);
  z80MapRead(board.bus, 0xD000, 0x800, ram);
  z80MapWrite(board.bus, 0xD000, 0x800, ram);
  board.bus.read = readHandler;
  board.bus.write = writeHandler;
  board.bus.in = portIn;
  board.bus.out = portOut;
  board.bus.user = &board;

  // Slices of varying size, the INT line toggled between some of them.
  for (int slice = 0; slice < 64; ++slice) {
    int32_t budget = (slice * 37) % 97 - 8;
    int32_t t = z80Run(s, board.bus, budget);
    if (budget <= 0 ? t != 0 : t < budget || t - budget >= 25) std::abort();
    if (slice % 16 == 15) z80SetIntLine(s, !s.intLine);
  }
  z80Step(s, board.bus);

  std::free(rom);
  std::free(ram);
  for (uint8_t* bank : board.banks) std::free(bank);
  return 0;
}
