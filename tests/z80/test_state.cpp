// The refresh counter over prefixes, the state record as a save state, and
// direct pages against handler pages.
#include <cstring>
#include <string>

#include "tests/z80/z80_test_machine.h"

namespace {

using Z80Record = Z80Machine;

TEST_F(Z80Record, RefreshCountsEveryM1IncludingPrefixes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int steps, refreshes, tStates;
  } cases[] = {
      {"NOP", {0x00}, 1, 1, 4},
      {"LD A,n", {0x3E, 0x12}, 1, 1, 7},
      {"RLC B", {0xCB, 0x00}, 1, 2, 8},
      {"NEG", {0xED, 0x44}, 1, 2, 8},
      {"LD IX,nn", {0xDD, 0x21, 0x34, 0x12}, 1, 2, 14},
      {"RLC (IX+d): displacement and opcode are no M1", {0xDD, 0xCB, 0x05, 0x06}, 1, 2, 23},
      {"DD DD NOP: the first prefix stands alone", {0xDD, 0xDD, 0x00}, 2, 3, 12},
      {"FD ED NEG: the prefix is dropped", {0xFD, 0xED, 0x44}, 2, 3, 12},
      {"LDIR, three rounds", {0xED, 0xB0}, 3, 6, 21 + 21 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(memory.begin(), memory.end(), 0);
    for (size_t i = 0; i < c.bytes.size(); ++i) memory[0x100 + i] = c.bytes[i];
    s.pc = 0x100, s.r = 0xFE, s.bc = 3, s.hl = 0x4000, s.de = 0x5000, s.ix = 0x6000;
    int32_t t = 0;
    for (int i = 0; i < c.steps; ++i) t += step();
    EXPECT_EQ(t, c.tStates);
    EXPECT_EQ(s.r, 0x80 | ((0x7E + c.refreshes) & 0x7F));
  }
}

TEST_F(Z80Record, LdRASetsAllEightBits) {
  code(0, {0x3E, 0x7F, 0xED, 0x4F, 0x00, 0xED, 0x5F});  // LD A,7Fh; LD R,A; NOP; LD A,R
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(s.a, 0x02);  // 7Fh, then three M1 cycles: the count wraps within bits 0-6
  s.a = 0x80;
  code(7, {0xED, 0x4F, 0xED, 0x5F});
  step();
  step();
  EXPECT_EQ(s.a, 0x82);  // bit 7 set by LD R,A stays
}

// A small program: copies a table, sums it, and keeps a counter in RAM.
void loadWorkload(std::vector<uint8_t>& memory) {
  const uint8_t program[] = {
      0x21, 0x00, 0x20, 0x11, 0x00, 0x30, 0x01, 0x40, 0x00, 0xED,
      0xB0,                                                  // LD HL,2000h; LD DE,3000h; LD BC,40h; LDIR
      0xDD, 0x21, 0x00, 0x30, 0xAF, 0x06, 0x40,              // LD IX,3000h; XOR A; LD B,40h
      0xDD, 0x86, 0x00, 0xDD, 0x23, 0xCB, 0x07, 0x10, 0xF7,  // ADD A,(IX+0); INC IX; RLC A; DJNZ
      0x32, 0x00, 0x31, 0x2A, 0x02, 0x31, 0x23, 0x22, 0x02, 0x31,  // LD (3100h),A; counter at 3102h += 1
      0xC3, 0x00, 0x00};
  std::copy(std::begin(program), std::end(program), memory.begin());
  for (int i = 0; i < 0x40; ++i) memory[0x2000 + i] = static_cast<uint8_t>(i * 37 + 5);
}

TEST_F(Z80Record, CopiedRecordAndMemoryResumeExactly) {
  loadWorkload(memory);
  run(5000);
  Z80State saved = s;  // a save state: the record and the memory
  std::vector<uint8_t> savedMemory = memory;
  run(20000);
  Z80State after = s;
  std::vector<uint8_t> afterMemory = memory;

  memory = savedMemory;
  z80MapRead(bus, 0, 0x10000, memory.data());
  z80MapWrite(bus, 0, 0x10000, memory.data());
  Z80State restored;
  std::memcpy(&restored, &saved, sizeof saved);
  s = restored;
  run(20000);
  EXPECT_EQ(std::memcmp(&after, &s, sizeof s), 0);
  EXPECT_EQ(afterMemory, memory);
  EXPECT_GT(wordAt(0x3102), 0);
}

TEST_F(Z80Record, HandlerPagesBehaveLikeDirectPages) {
  loadWorkload(memory);
  std::vector<uint8_t> start = memory;
  Z80State initial = s;
  run(30000);
  Z80State direct = s;
  std::vector<uint8_t> directMemory = memory;

  memory = start;
  s = initial;
  useHandlers(0, 0x10000);
  run(30000);
  EXPECT_EQ(std::memcmp(&direct, &s, sizeof s), 0);
  EXPECT_EQ(directMemory, memory);
  EXPECT_FALSE(log.empty());
}

TEST_F(Z80Record, HandlerSeesEachAccessInBusOrder) {
  useHandlers(0x8000, 0x100);
  code(0, {0x3A, 0x10, 0x80, 0x22, 0xFF, 0x80, 0xE5});  // LD A,(8010h); LD (80FFh),HL; PUSH HL
  memory[0x8010] = 0x5A;
  s.hl = 0xBEEF;
  s.sp = 0x8100;  // the push goes to 80FFh, 80FEh
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(s.a, 0x5A);
  ASSERT_EQ(log.size(), 4u);
  std::string seen;
  for (const Access& a : log)
    seen += std::to_string(a.address) + (a.write ? "w" : "r") + std::to_string(a.value) + " ";
  // 80FFh gets L, then the next write wraps out of the page: 8100h is direct.
  EXPECT_EQ(seen, "32784r90 33023w239 33023w190 33022w239 ");
  EXPECT_EQ(memory[0x8100], 0xBE);
}

TEST_F(Z80Record, WriteToAReadOnlyPageGoesToTheHandler) {
  const uint8_t rom[256] = {0x3E, 0x99, 0x32, 0x05, 0x00};  // LD A,99h; LD (0005h),A
  z80MapRead(bus, 0, 0x100, rom);
  z80MapWrite(bus, 0, 0x100, nullptr);
  step();
  step();
  EXPECT_EQ(rom[5], 0x00);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].write);
  EXPECT_EQ(log[0].address, 5);
}

// A bank latch: a write to F000h points 8000h-BFFFh at another block; the
// next read sees it.
TEST_F(Z80Record, BankSwitchFromAHandlerTakesEffectAtOnce) {
  static uint8_t banks[2][0x4000];
  banks[0][0] = 0x11, banks[1][0] = 0x22;
  static Z80Bus* wired;
  wired = &bus;
  z80MapRead(bus, 0x8000, 0x4000, banks[0]);
  z80MapWrite(bus, 0xF000, 0x100, nullptr);
  bus.write = [](void*, uint16_t a, uint8_t v) {
    if (a == 0xF000) z80MapRead(*wired, 0x8000, 0x4000, banks[v & 1]);
  };
  code(0, {0x3A, 0x00, 0x80, 0x47, 0x3E, 0x01, 0x32, 0x00, 0xF0, 0x3A, 0x00, 0x80});
  for (int i = 0; i < 5; ++i) step();  // LD A,(8000h); LD B,A; LD A,1; LD (F000h),A; LD A,(8000h)
  EXPECT_EQ(s.bc >> 8, 0x11);
  EXPECT_EQ(s.a, 0x22);
}

}  // namespace

// ---- the record as save-state bytes -------------------------------------------

// Every field of the record, so that a field the bytes leave out shows.
std::vector<uint64_t> fields(const Z80State& s) {
  return {s.a,    s.f,       s.bc, s.de, s.hl,     s.af2,        s.bc2,     s.de2,     s.hl2,
          s.ix,   s.iy,      s.sp, s.pc, s.wz,     s.i,          s.r,       s.im,      s.iff1,
          s.iff2, s.eiDelay, s.q,  s.p,  s.halted, s.nmiPending, s.intLine, s.intData, s.tStates};
}

TEST_F(Z80Record, SavedBytesResumeExactly) {
  loadWorkload(memory);
  run(5000);
  uint8_t saved[Z80_STATE_SIZE];
  ASSERT_EQ(z80StateSize(), sizeof saved);
  z80SaveState(s, saved);
  std::vector<uint8_t> savedMemory = memory;
  run(20000);
  const std::vector<uint64_t> after = fields(s);
  const std::vector<uint8_t> afterMemory = memory;

  memory = savedMemory;
  std::memset(&s, 0xA5, sizeof s);  // whatever the record held before
  ASSERT_TRUE(z80LoadState(s, saved, sizeof saved));
  run(20000);
  EXPECT_EQ(fields(s), after);
  EXPECT_EQ(memory, afterMemory);
}

// The layout is the state file's: fixed offsets, little endian.
TEST_F(Z80Record, SavedBytesHaveTheFixedLayout) {
  Z80State r{};
  r.a = 0x01, r.f = 0x02, r.bc = 0x0403, r.de = 0x0605, r.hl = 0x0807;
  r.af2 = 0x0A09, r.bc2 = 0x0C0B, r.de2 = 0x0E0D, r.hl2 = 0x100F;
  r.ix = 0x1211, r.iy = 0x1413, r.sp = 0x1615, r.pc = 0x1817, r.wz = 0x1A19;
  r.i = 0x1B, r.r = 0x1C, r.im = 2, r.iff1 = 1, r.iff2 = 0, r.eiDelay = 1, r.q = 0x21, r.p = 1, r.halted = 0,
  r.nmiPending = 1, r.intLine = 1, r.intData = 0x26;
  r.tStates = 0x2E2D2C2B2A292827;
  const uint8_t expected[Z80_STATE_SIZE] = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
      0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 2,    1,    0,    1,
      0x21, 1,    0,    1,    1,    0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E};
  uint8_t bytes[Z80_STATE_SIZE];
  z80SaveState(r, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes),
            std::vector<uint8_t>(expected, expected + sizeof expected));
  Z80State back;
  ASSERT_TRUE(z80LoadState(back, expected, sizeof expected));
  EXPECT_EQ(fields(back), fields(r));
}

TEST_F(Z80Record, ImpossibleBytesAreRefusedLeavingTheRecord) {
  loadWorkload(memory);
  run(3000);
  uint8_t good[Z80_STATE_SIZE + 1] = {};
  z80SaveState(s, good);
  struct Case {
    const char* name;
    uint32_t offset;  // the byte changed, or none
    uint8_t value;
    uint32_t size;
  } cases[] = {
      {"one byte short", 0, 0, Z80_STATE_SIZE - 1},
      {"one byte long", 0, 0, Z80_STATE_SIZE + 1},
      {"empty", 0, 0, 0},
      {"IM 3", 28, 3, Z80_STATE_SIZE},
      {"IFF1 2", 29, 2, Z80_STATE_SIZE},
      {"IFF2 0x80", 30, 0x80, Z80_STATE_SIZE},
      {"EI delay 2", 31, 2, Z80_STATE_SIZE},
      {"P 2", 33, 2, Z80_STATE_SIZE},
      {"HALT 0xFF", 34, 0xFF, Z80_STATE_SIZE},
      {"NMI pending 2", 35, 2, Z80_STATE_SIZE},
      {"INT line 2", 36, 2, Z80_STATE_SIZE},
  };
  Z80State target;
  z80Reset(target);
  target.pc = 0x4321, target.tStates = 777;
  const std::vector<uint64_t> before = fields(target);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t bytes[sizeof good];
    std::memcpy(bytes, good, sizeof good);
    if (c.size == Z80_STATE_SIZE) bytes[c.offset] = c.value;
    EXPECT_FALSE(z80LoadState(target, bytes, c.size));
    EXPECT_EQ(fields(target), before);
  }
  EXPECT_FALSE(z80LoadState(target, nullptr, Z80_STATE_SIZE));
  // The unchanged bytes load.
  EXPECT_TRUE(z80LoadState(target, good, Z80_STATE_SIZE));
  EXPECT_EQ(fields(target), fields(s));
}
