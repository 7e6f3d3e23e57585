#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/eeprom.h"
#include "tests/test_support.h"

namespace {

constexpr uint32_t SELECT = 0x80;
constexpr uint32_t CLOCK = 0x40;

// Drives the port the way a game does: data bit with the clock low, then
// the rising edge, chip selected throughout.
void clockBit(int bit) {
  eepromWrite(0, SELECT | uint32_t(bit), nullptr);
  eepromWrite(0, SELECT | CLOCK | uint32_t(bit), nullptr);
}

void clockBits(const std::string& bits) {
  for (char c : bits) clockBit(c == '1');
}

void deselect() { eepromWrite(0, 0, nullptr); }

std::string bitsOf(uint32_t value, int count) {
  std::string s;
  for (int i = count - 1; i >= 0; --i) s.push_back(((value >> i) & 1) ? '1' : '0');
  return s;
}

void writeWord(uint32_t address, uint32_t value) {
  deselect();
  clockBits("0101" + bitsOf(address, 7) + bitsOf(value, 8));
  deselect();
}

// The read sequence: command and address, then the data-out line before and
// after each of the given number of rising edges.
std::vector<uint32_t> readSequence(uint32_t address, int edges) {
  deselect();
  clockBits("0110" + bitsOf(address, 7));
  std::vector<uint32_t> out{eepromRead(0, nullptr)};
  for (int i = 0; i < edges; ++i) {
    clockBit(0);
    out.push_back(eepromRead(0, nullptr));
  }
  return out;
}

uint8_t readWord(uint32_t address) {
  std::vector<uint32_t> bits = readSequence(address, 8);
  uint8_t value = 0;
  for (int i = 1; i <= 8; ++i) value = uint8_t(value * 2 + bits[size_t(i)]);
  return value;
}

class Eeprom : public testing::Test {
 protected:
  void SetUp() override {
    eepromInit();
    eeprom.readyDelay = 0;
  }
};

TEST_F(Eeprom, FreshDeviceIsBlank) {
  EXPECT_EQ(eepromSize(), 128u);
  for (uint32_t a : {0u, 5u, 127u}) EXPECT_EQ(readWord(a), 0xFF);
}

TEST_F(Eeprom, ReadShiftsTheWordOutMostSignificantFirst) {
  eeprom.data[5] = 0xB4;
  std::vector<uint32_t> out = readSequence(5, 10);
  std::vector<uint32_t> expected = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1};
  EXPECT_EQ(out, expected);
}

TEST_F(Eeprom, WriteStoresAndASecondCommandNeedsADeselect) {
  deselect();
  clockBits("0101" + bitsOf(0, 7) + "10100101");
  EXPECT_EQ(eeprom.data[0], 0xA5);
  clockBits("0101" + bitsOf(1, 7) + "00000000");  // without a deselect: ignored
  EXPECT_EQ(eeprom.data[1], 0xFF);
  writeWord(1, 0x3C);
  EXPECT_EQ(eeprom.data[1], 0x3C);
  EXPECT_EQ(readWord(1), 0x3C);
}

TEST_F(Eeprom, EraseStoresZero) {
  deselect();
  clockBits("0111" + bitsOf(9, 7));
  EXPECT_EQ(eeprom.data[9], 0x00);
}

TEST_F(Eeprom, StatusAfterDeselectIsBusyFiveTimes) {
  deselect();
  std::vector<uint32_t> status;
  for (int i = 0; i < 7; ++i) status.push_back(eepromRead(0, nullptr));
  EXPECT_EQ(status, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1}));
}

TEST_F(Eeprom, ClockIgnoredWhileDeselectedAndSurplusBitsDropped) {
  eepromInit();
  eepromWrite(0, CLOCK | 1, nullptr);  // deselected edge after init
  eepromWrite(0, 0, nullptr);
  eepromWrite(0, CLOCK | 1, nullptr);
  EXPECT_EQ(eeprom.serialCount, 0u);
  clockBits(std::string(60, '1'));
  EXPECT_EQ(eeprom.serialCount, EEPROM_MAX_SERIAL_BITS);
}

TEST(EepromFile, MissingFileIsCreatedBlankAndContentsSurviveAnUnload) {
  TempDir dir;
  std::string path = dir.file("game.EPM");
  eepromInit();
  eepromRestore(path.c_str());
  EXPECT_EQ(readFile(path), std::string(128, '\xFF'));
  eeprom.data[3] = 0x0A;  // a line feed stays one byte
  eeprom.data[4] = 0x0D;
  ASSERT_TRUE(eepromStore(path.c_str()));
  std::string stored = readFile(path);
  ASSERT_EQ(stored.size(), 128u);
  EXPECT_EQ(stored[3], '\x0A');
  EXPECT_EQ(stored[4], '\x0D');
  EXPECT_FALSE(fileExists(path + ".tmp"));
  eepromInit();
  eepromRestore(path.c_str());
  EXPECT_EQ(eeprom.data[3], 0x0A);
  EXPECT_EQ(eeprom.data[5], 0xFF);
}

TEST(EepromFile, ShortFileKeepsBlankBytes) {
  TempDir dir;
  std::string path = dir.file("short.EPM");
  writeFile(path, "\x01\x02\x03");
  eepromInit();
  eepromRestore(path.c_str());
  EXPECT_EQ(eeprom.data[0], 1);
  EXPECT_EQ(eeprom.data[2], 3);
  EXPECT_EQ(eeprom.data[3], 0xFF);
  EXPECT_EQ(readFile(path), "\x01\x02\x03");  // not replaced at load
}

TEST(EepromFile, UnreadableFileIsLeftAloneAndAFailedStoreLosesNothing) {
  TempDir dir;
  // A name that exists but holds no readable contents (a folder here, so the
  // case does not depend on permissions) is neither replaced nor read.
  std::string folder = dir.file("folder.EPM");
  std::filesystem::create_directory(folder);
  eepromInit();
  eeprom.data[0] = 0x12;
  eepromRestore(folder.c_str());
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  std::string path = dir.file("kept.EPM");
  writeFile(path, std::string(128, 'k'));
  std::filesystem::create_directory(path + ".tmp");  // the temporary file cannot be made
  EXPECT_FALSE(eepromStore(path.c_str()));
  EXPECT_EQ(readFile(path), std::string(128, 'k'));
  EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp"));  // what it did not make it leaves alone
}

}  // namespace
