// Peeks of the demo's whole map change nothing: every handler-backed region
// of the 68000 (video ports, row scroll, palette, the three input ports, the
// EEPROM, the QSound windows, the catch-all with debugMode's log) and the
// Z80's 64 KiB (its chip ports and latches) leave the state bytes and the
// message log as they were, where the program's own reads would not.
#include <set>

#include "base/message_log.h"
#include "machine/memory_map.h"
#include "tests/debug/debug_fixture.h"

namespace {

const std::string DEMO_ARCHIVE = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";

class DebugPeek : public DebugGame {
 protected:
  std::string extraSettings() override { return "debugMode yes\n"; }
  void SetUp() override {
    DebugGame::SetUp();
    if (!fileExists(DEMO_ARCHIVE)) GTEST_SKIP() << "the demo is not built";
    std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
    std::filesystem::copy_file(DEMO_ARCHIVE, "roms/demo.zip");
    load("demo");
  }
  static size_t logSize() {
    messageLogFlush();
    return readFile("bravik.log").size();
  }
};

// The handler regions of the read tables (the catch-all's first addresses
// stand for the rest of it).
std::vector<std::pair<uint32_t, uint32_t>> handlerRegions() {
  std::vector<std::pair<uint32_t, uint32_t>> regions;
  for (DataTable table : {READ_BYTE_TABLE, READ_WORD_TABLE})
    for (const DataRegion& r : dataTable(table))
      if (r.handler.read && r.firstAddress != REGION_END)
        regions.push_back({r.firstAddress, std::min(r.lastAddress, r.firstAddress + 0xFFFF)});
  return regions;
}

TEST_F(DebugPeek, EveryHandlerRegionAndTheZ80MapChangeNothing) {
  // A coin pressed while the game is held latches in the system port until
  // a read sees it; a write that drops the EEPROM's reset line makes it
  // answer busy for five reads.
  runFrames(30);
  debugPause();
  EngineInput input{};
  input.players[0].coin = true;
  engineRunFrame(input);
  const uint8_t resetLine = 0x00;
  debugPoke(DEBUG_68000, 0x804041, &resetLine, 1);

  std::vector<std::pair<uint32_t, uint32_t>> regions = handlerRegions();
  std::set<uint32_t> starts;
  for (auto& r : regions) starts.insert(r.first);
  for (uint32_t expected :
       {0x800100u, 0x91E000u, 0x91C000u, 0x800000u, 0x800010u, 0x804040u, 0x618000u, 0x61E000u})
    EXPECT_TRUE(starts.count(expected)) << std::hex << expected;

  std::vector<uint8_t> before = state();
  size_t logBefore = logSize();
  std::vector<uint8_t> bytes;
  for (auto& [first, last] : regions) {
    bytes.resize(last - first + 1);
    EXPECT_EQ(debugPeek(DEBUG_68000, first, bytes.data(), bytes.size()), bytes.size()) << std::hex << first;
  }
  bytes.resize(0x10000);
  EXPECT_EQ(debugPeek(DEBUG_Z80, 0, bytes.data(), bytes.size()), bytes.size());
  EXPECT_EQ(state(), before);
  EXPECT_EQ(logSize(), logBefore);

  // The reads the program makes do change them, so the comparison above
  // would have seen a peek that read.
  const DataRegion* eeprom = nullptr;
  const DataRegion* systemPort = nullptr;
  for (const DataRegion& r : dataTable(READ_BYTE_TABLE)) {
    if (r.firstAddress == 0x804040) eeprom = &r;
    if (r.firstAddress == 0x800010) systemPort = &r;
  }
  ASSERT_TRUE(eeprom && systemPort);
  eeprom->handler.read(0x804041, eeprom);
  EXPECT_NE(state(), before);
  before = state();
  systemPort->handler.read(0x800018, systemPort);
  EXPECT_NE(state(), before);
  const DataRegion& catchAll = dataTable(READ_BYTE_TABLE)[dataTable(READ_BYTE_TABLE).size() - 2];
  catchAll.handler.read(0x300000, &catchAll);
  EXPECT_GT(logSize(), logBefore);
}

}  // namespace
