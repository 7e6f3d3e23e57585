// The board's wiring: the Z80's memory map, the chip and latch ports, power-on
// and reset, and the latches the 68000 writes.
#include <cstring>
#include <type_traits>

#include "sound/sound_board_internal.h"

namespace {

constexpr uint32_t PAGE = 256;
constexpr uint16_t BANK_START = 0x8000, BANK_END = 0xC000;
constexpr uint16_t RAM_START = 0xD000;
constexpr uint16_t YM_ADDRESS = 0xF000, YM_DATA = 0xF001, OKI_PORT = 0xF002, BANK_PORT = 0xF004;
constexpr uint16_t OKI_PIN7 = 0xF006, COMMAND_LATCH = 0xF008, FADE_LATCH = 0xF00A;
constexpr uint8_t OPEN_BUS = 0xFF;
constexpr uint8_t LATCH_POWER_ON = 0xFF;

SoundBoard& boardOf(void* user) { return *static_cast<SoundBoard*>(user); }

// The program byte behind a Z80 address below 0xC000, for the pages not
// mapped directly: the last, partial page of the program and those past it.
uint8_t programByte(const SoundBoard& board, uint16_t address) {
  uint32_t offset = address;
  if (address >= BANK_START)
    offset = SOUND_FIXED_PROGRAM + (board.state.bank & board.bankMask) * SOUND_BANK_WINDOW +
             (address - BANK_START);
  return offset < board.programSize ? board.program[offset] : OPEN_BUS;
}

// A port, latch or program byte as the Z80 reads it: a read brings the
// chip up to the Z80's time first, a peek leaves it where it stands.
template <bool PEEK>
uint8_t portByte(std::conditional_t<PEEK, const SoundBoard&, SoundBoard&> board, uint16_t address) {
  const SoundBoardState& s = board.state;
  const uint64_t now = s.z80.tStates;
  if (address < BANK_END) return programByte(board, address);
  switch (address) {
    case YM_DATA:
      if constexpr (!PEEK) soundBringYm(board, now);
      return ym2151ReadStatus(s.ym2151, soundYmClocksAhead(board, now));
    case OKI_PORT:
      if constexpr (!PEEK) soundBringOki(board, now);
      return okiStatus(s.oki);
    case COMMAND_LATCH:
      return s.latches[SOUND_COMMAND_LATCH];
    case FADE_LATCH:
      return s.latches[SOUND_FADE_LATCH];
    default:
      return OPEN_BUS;
  }
}

uint8_t readPort(void* user, uint16_t address) { return portByte<false>(boardOf(user), address); }

void writePort(void* user, uint16_t address, uint8_t value) {
  SoundBoard& board = boardOf(user);
  SoundBoardState& s = board.state;
  const uint64_t now = s.z80.tStates;
  switch (address) {
    case YM_ADDRESS:
      ym2151WriteAddress(s.ym2151, value);
      break;
    case YM_DATA:
      soundBringYm(board, now);
      ym2151WriteData(s.ym2151, value, soundYmClocksAhead(board, now));
      soundBringYm(board, now);  // a timer reset may have dropped the IRQ
      soundShortenStretch(board);
      break;
    case OKI_PORT:
      soundBringOki(board, now);
      okiWrite(s.oki, value, board.samples);
      break;
    case BANK_PORT:
      s.bank = value;
      soundMapBank(board);
      break;
    case OKI_PIN7:
      soundBringOki(board, now);
      okiSetPin7(s.oki, value & 1);
      break;
    default:
      break;  // ROM and unmapped addresses
  }
}

uint8_t unwiredIn(void*, uint16_t) { return OPEN_BUS; }
void unwiredOut(void*, uint16_t, uint8_t) {}

// Pages wholly inside the program are read directly; the rest go through
// readPort, which knows where the program ends.
void mapProgram(Z80Bus& bus, uint16_t first, const uint8_t* program, uint32_t offset, uint32_t programSize,
                uint32_t size) {
  for (uint32_t page = 0; page < size / PAGE; ++page) {
    uint32_t start = offset + page * PAGE;
    bool whole = start + PAGE <= programSize;
    z80MapRead(bus, uint16_t(first + page * PAGE), PAGE, whole ? program + start : nullptr);
  }
}

void wireBus(SoundBoard& board) {
  Z80Bus& bus = board.bus;
  z80BusInit(bus);
  bus.read = readPort;
  bus.write = writePort;
  bus.in = unwiredIn;
  bus.out = unwiredOut;
  bus.user = &board;
  // Accesses between slices (a test, a debugger) find the slice's work space empty.
  board.ymBase = board.state.ymSamples;
  board.okiCount = 0;
  board.latchNext = 0;
  board.stop = 0;
  board.inSlice = false;  // a slice in progress is given up: the next one puts the clocks in step
  mapProgram(bus, 0, board.program, 0, board.programSize, SOUND_FIXED_PROGRAM);
  soundMapBank(board);
  z80MapRead(bus, RAM_START, SOUND_RAM_SIZE, board.state.ram);
  z80MapWrite(bus, RAM_START, SOUND_RAM_SIZE, board.state.ram);
}

}  // namespace

uint32_t soundBankMask(uint32_t programSize) {
  uint32_t mask = 0;
  while (programSize > SOUND_FIXED_PROGRAM + (mask + 1) * SOUND_BANK_WINDOW && mask < 0xFF)
    mask = mask * 2 + 1;
  return mask;
}

void soundMapBank(SoundBoard& board) {
  uint32_t offset = SOUND_FIXED_PROGRAM + (board.state.bank & board.bankMask) * SOUND_BANK_WINDOW;
  mapProgram(board.bus, BANK_START, board.program, offset, board.programSize, SOUND_BANK_WINDOW);
}

void soundBoardAttach(SoundBoard& board, const uint8_t* program, uint32_t programSize, const uint8_t* samples,
                      uint32_t sampleSize) {
  board.program = program;
  board.programSize = program ? programSize : 0;
  board.bankMask = soundBankMask(board.programSize);
  board.samples = OkiRom{samples, samples ? sampleSize : 0};
  board.debug = nullptr;
  soundBoardPowerOn(board);
}

void soundBoardPowerOn(SoundBoard& board) {
  std::memset(&board.state, 0, sizeof board.state);
  board.state.latches[SOUND_COMMAND_LATCH] = LATCH_POWER_ON;
  board.state.latches[SOUND_FADE_LATCH] = LATCH_POWER_ON;
  z80Reset(board.state.z80);
  board.outputCount = 0;
  board.droppedSamples = 0;
  soundBoardReset(board);
}

// The board's clock keeps running through a reset, so that every frame still
// gets its share of samples.
void soundBoardReset(SoundBoard& board) {
  SoundBoardState& s = board.state;
  z80Reset(s.z80);
  ym2151Reset(s.ym2151);
  okiReset(s.oki);
  s.bank = 0;
  s.pendingCount = 0;
  s.okiHeld = 0;
  s.okiCarryCount = 0;
  z80SetIntLine(s.z80, false);
  wireBus(board);
}

void soundBoardWriteLatch(SoundBoard& board, SoundLatch latch, uint8_t value, uint32_t cycle) {
  SoundBoardState& s = board.state;
  if (s.pendingCount >= SOUND_PENDING_LATCH_WRITES) {
    // A full queue: the oldest write takes effect at once.
    s.latches[s.pending[0].latch & 1] = s.pending[0].value;
    std::memmove(s.pending, s.pending + 1, sizeof s.pending[0] * (SOUND_PENDING_LATCH_WRITES - 1));
    s.pendingCount = SOUND_PENDING_LATCH_WRITES - 1;
  }
  // Writes arrive in the 68000's order; a cycle before the previous one (the
  // caller's count wrapped) counts at the previous one.
  if (s.pendingCount && cycle < s.pending[s.pendingCount - 1].cycle)
    cycle = s.pending[s.pendingCount - 1].cycle;
  s.pending[s.pendingCount++] = SoundLatchWrite{cycle, uint8_t(latch & 1), value, {0, 0}};
}

SoundSamples soundBoardSamples(const SoundBoard& board) {
  return SoundSamples{board.output, board.outputCount};
}
void soundBoardClearSamples(SoundBoard& board) { board.outputCount = 0; }

uint8_t soundBoardPeek(const SoundBoard& board, uint16_t address) {
  const uint8_t* page = board.bus.readPages[address >> 8];
  return page ? page[address & 0xFF] : portByte<true>(board, address);
}

void soundBoardPoke(SoundBoard& board, uint16_t address, uint8_t value) {
  uint8_t* page = board.bus.writePages[address >> 8];
  if (page)
    page[address & 0xFF] = value;
  else
    board.bus.write(board.bus.user, address, value);
}

void soundBoardSetState(SoundBoard& board, const SoundBoardState& state) {
  board.state = state;
  wireBus(board);
}
