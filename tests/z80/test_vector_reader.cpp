// The vector runner's reader: a well-formed record comes out whole, and a
// damaged file is refused with a message instead of half a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/z80_suite/vector_file.h"

namespace {

// Shared by the initial and the final state. The braces are left to record(), so that more keys
// can be added after these.
const char* kRegisters =
    R"("pc": 4660, "sp": 65534, "a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6, "h": 7, "l": 8, "i": 9,
       "r": 10, "ix": 11, "iy": 12, "af_": 13, "bc_": 14, "de_": 15, "hl_": 16, "wz": 17, "im": 2,
       "iff1": 1, "iff2": 0, "ei": 1, "q": 18, "p": 1)";

// initialExtra lands right after the initial registers and must bring its own leading comma. A
// register named there appears a second time in the same object.
std::string record(const std::string& initialExtra, const std::string& tail = "") {
  return std::string(R"([{"name": "DB 0001", "initial": {)") + kRegisters + initialExtra +
         R"(, "ram": [[4660, 219], [4661, 254]]}, "final": {)" + kRegisters +
         R"(, "ram": []}, "cycles": [[4660, null, "r-m-"], [null, null, "----"], [1, 2, "----"]],
         "ports": [[65278, 171, "r"], [1, 2, "w"]])" +
         tail + "}]";
}

TEST(Z80VectorReader, ReadsEveryField) {
  std::vector<Z80VectorRecord> records;
  std::string error;
  ASSERT_TRUE(parseZ80VectorFile(record(""), &records, &error)) << error;
  ASSERT_EQ(records.size(), 1u);
  const Z80VectorRecord& r = records[0];
  EXPECT_EQ(r.name, "DB 0001");
  const Z80State& s = r.initial.cpu;
  EXPECT_EQ(s.pc, 4660);
  // The file gives single registers and the state holds pairs: b = 2 and c = 3 make 2 * 256 + 3 =
  // 0203h.
  EXPECT_EQ(s.bc, 0x0203);
  EXPECT_EQ(s.de, 0x0405);
  EXPECT_EQ(s.hl, 0x0708);
  EXPECT_EQ(s.af2, 13);
  EXPECT_EQ(s.wz, 17);
  EXPECT_EQ(s.im, 2);
  EXPECT_EQ(s.eiDelay, 1);
  EXPECT_EQ(s.q, 18);
  EXPECT_EQ(s.p, 1);
  ASSERT_EQ(r.initial.ram.size(), 2u);
  EXPECT_EQ(r.initial.ram[1].first, 4661);
  EXPECT_EQ(r.initial.ram[1].second, 254);
  EXPECT_TRUE(r.final.ram.empty());
  // One T-state for each entry of the cycles list, those with null fields included.
  EXPECT_EQ(r.tStates, 3u);
  ASSERT_EQ(r.ports.size(), 2u);
  EXPECT_EQ(r.ports[0].port, 65278);
  EXPECT_EQ(r.ports[0].value, 171);
  EXPECT_FALSE(r.ports[0].write);
  EXPECT_TRUE(r.ports[1].write);
}

TEST(Z80VectorReader, RefusesDamagedFiles) {
  // ReadsEveryField accepts this same text, so each case built from it is refused for its one
  // change. The replace() calls rely on exact pieces of it, such as the 11 characters of "[4661,
  // 254]"; if record() changes so that one is not found, replace() throws.
  std::string good = record("");
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"not a list", "{}"},
      {"a number for a record", "[1]"},
      {"no registers", R"([{"name": "x", "initial": {"ram": []}, "final": {"ram": []}, "cycles": []}])"},
      {"no final state", R"([{"name": "x", "cycles": []}])"},
      {"register out of range", record(R"(, "pc": 65536)")},
      {"negative register", record(R"(, "a": -1)")},
      {"register as text", record(R"(, "b": "2")")},
      {"ram cell of three", std::string(good).replace(good.find("[4661, 254]"), 11, "[4661, 254, 1]")},
      {"ram byte out of range", std::string(good).replace(good.find("[4661, 254]"), 11, "[4661, 256]")},
      {"port direction", std::string(good).replace(good.find(R"("w")"), 3, R"("x")")},
      {"port entry short", std::string(good).replace(good.find(R"([1, 2, "w"])"), 11, "[1, 2]")},
  };
  for (const Case& c : cases) {
    std::vector<Z80VectorRecord> records;
    std::string error;
    EXPECT_FALSE(parseZ80VectorFile(c.text, &records, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // Some damage sits in the ports, near the end of the record, and even then nothing read before
    // it may be handed out.
    EXPECT_TRUE(records.empty()) << c.name;
  }
}

}  // namespace
