// The Z80's memory map on the sound board: program, bank window, RAM, the
// chip and latch ports, and open bus everywhere else.
#include <gtest/gtest.h>

#include "tests/sound/sound_board_fixture.h"

using namespace board_fixture;

namespace {

// A program whose every byte tells where it lies: its offset's low byte
// mixed with the number of the 16 KiB window it lies in.
std::vector<uint8_t> markedProgram(size_t size) {
  std::vector<uint8_t> program(size);
  for (size_t i = 0; i < size; ++i) program[i] = uint8_t((i >> 14) * 0x11 ^ (i & 0xFF));
  return program;
}

uint8_t markAt(size_t offset) { return uint8_t((offset >> 14) * 0x11 ^ (offset & 0xFF)); }

}  // namespace

TEST(SoundBoardMap, UnmappedAddressesReadOpenBusAndDropWrites) {
  TestBoard t(markedProgram(0x10000), 0x10000);
  SoundBoard& board = *t.board;
  const uint16_t unmapped[] = {0xC000, 0xC123, 0xCFFF, 0xD800, 0xDFFF, 0xE000, 0xEFFF, 0xF000, 0xF003,
                               0xF005, 0xF007, 0xF009, 0xF00B, 0xF00C, 0xF010, 0xF801, 0xFFFF};
  for (uint16_t address : unmapped) {
    busWrite(board, address, 0x12);
    EXPECT_EQ(busRead(board, address), 0xFF) << std::hex << address;
  }
  EXPECT_EQ(board.bus.in(board.bus.user, 0x0008), 0xFF);
  // Writes to the program change nothing, in the fixed part and in the bank.
  busWrite(board, 0x0123, 0x00);
  busWrite(board, 0x8123, 0x00);
  EXPECT_EQ(busRead(board, 0x0123), markAt(0x0123));
  EXPECT_EQ(busRead(board, 0x8123), markAt(0x8123));
  // None of the writes above reached RAM or a chip.
  for (uint16_t a = 0xD000; a < 0xD800; ++a) ASSERT_EQ(busRead(board, a), 0) << std::hex << a;
  EXPECT_EQ(t.state().bank, 0);
}

TEST(SoundBoardMap, RamHoldsTwoKilobytesWithoutMirrors) {
  TestBoard t({}, 0x8000);
  SoundBoard& board = *t.board;
  for (uint32_t a = 0xD000; a < 0xD800; ++a) busWrite(board, uint16_t(a), uint8_t(a * 7 + 3));
  for (uint32_t a = 0xD000; a < 0xD800; ++a) ASSERT_EQ(busRead(board, uint16_t(a)), uint8_t(a * 7 + 3));
  EXPECT_EQ(busRead(board, 0xD800), 0xFF);
  EXPECT_EQ(busRead(board, 0xCFFF), 0xFF);
}

TEST(SoundBoardMap, BankWindowUsesAsManyBitsAsTheProgramNeeds) {
  struct Case {
    uint32_t size;
    uint32_t mask;
    uint8_t bank;  // written to 0xF004
  };
  const Case cases[] = {
      {0x8000, 0, 0x00},   // no bank at all: the window reads open bus
      {0xC000, 0, 0x01},   // one bank: the written value is ignored
      {0x10000, 1, 0x01},  // two banks
      {0x10000, 1, 0xFE},  // bit 0 only
      {0x14000, 3, 0x02},  // three banks: two bits
      {0x14000, 3, 0x03},  // the fourth bank lies past the program: open bus
      {0x20000, 7, 0x05},  // six banks: three bits
      {0x20000, 7, 0x8D},  // 0x8D & 7 = 5
      {0x408000, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "size " << c.size << " bank " << int(c.bank));
    EXPECT_EQ(soundBankMask(c.size), c.mask);
    TestBoard t(markedProgram(c.size), c.size);
    busWrite(*t.board, 0xF004, c.bank);
    const uint32_t base = 0x8000 + (c.bank & c.mask) * 0x4000;
    for (uint32_t a : {0x8000u, 0x8001u, 0x9234u, 0xBFFFu}) {
      uint32_t offset = base + (a - 0x8000);
      uint8_t expected = offset < c.size ? markAt(offset) : 0xFF;
      EXPECT_EQ(busRead(*t.board, uint16_t(a)), expected) << std::hex << a;
    }
    // The fixed half never moves.
    EXPECT_EQ(busRead(*t.board, 0x7FFF), markAt(0x7FFF));
  }
}

TEST(SoundBoardMap, ProgramEndingInsideAPageReadsOpenBusPastItsEnd) {
  const uint32_t size = 0x8000 + 0x80;  // the bank's first page is half program
  TestBoard t(markedProgram(size), size);
  EXPECT_EQ(busRead(*t.board, 0x8000), markAt(0x8000));
  EXPECT_EQ(busRead(*t.board, 0x807F), markAt(0x807F));
  EXPECT_EQ(busRead(*t.board, 0x8080), 0xFF);
  EXPECT_EQ(busRead(*t.board, 0x8100), 0xFF);
  // A program shorter than the fixed half.
  TestBoard short_(markedProgram(0x1234), 0);
  EXPECT_EQ(busRead(*short_.board, 0x1233), markAt(0x1233));
  EXPECT_EQ(busRead(*short_.board, 0x1234), 0xFF);
  EXPECT_EQ(busRead(*short_.board, 0x7FFF), 0xFF);
}

TEST(SoundBoardMap, LatchesReadWhatThe68000WroteAndAreReadOnly) {
  TestBoard t({}, 0x8000);
  SoundBoard& board = *t.board;
  EXPECT_EQ(busRead(board, 0xF008), 0xFF);  // power-on
  EXPECT_EQ(busRead(board, 0xF00A), 0xFF);
  soundBoardWriteLatch(board, SOUND_COMMAND_LATCH, 0x42, 0);
  soundBoardWriteLatch(board, SOUND_FADE_LATCH, 0x17, 0);
  t.run(1);
  EXPECT_EQ(busRead(board, 0xF008), 0x42);
  EXPECT_EQ(busRead(board, 0xF00A), 0x17);
  busWrite(board, 0xF008, 0x00);
  busWrite(board, 0xF00A, 0x00);
  EXPECT_EQ(busRead(board, 0xF008), 0x42);
  EXPECT_EQ(busRead(board, 0xF00A), 0x17);
}

TEST(SoundBoardMap, ChipPortsReachTheChips) {
  std::vector<uint8_t> samples = toneSampleRom();
  TestBoard t({}, 0x8000, samples);
  SoundBoard& board = *t.board;
  busWrite(board, 0xF000, 0x14);  // timer control
  busWrite(board, 0xF001, 0x00);
  EXPECT_EQ(t.state().ym2151.registers[0x14], 0x00);
  busWrite(board, 0xF000, 0x28);
  busWrite(board, 0xF001, 0x4A);
  EXPECT_EQ(t.state().ym2151.registers[0x28], 0x4A);
  EXPECT_EQ(busRead(board, 0xF001) & 0x80, 0x80);  // busy right after the write
  EXPECT_EQ(busRead(board, 0xF002), 0xF0);         // no voice playing
  busWrite(board, 0xF002, 0x81);
  busWrite(board, 0xF002, 0x20);  // phrase 1 on voice 1
  EXPECT_EQ(busRead(board, 0xF002), 0xF2);
  EXPECT_EQ(t.state().oki.pin7, 1);
  busWrite(board, 0xF006, 0x00);
  EXPECT_EQ(t.state().oki.pin7, 0);
  busWrite(board, 0xF006, 0x01);
  EXPECT_EQ(t.state().oki.pin7, 1);
}
