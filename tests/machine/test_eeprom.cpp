#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "machine/eeprom.h"
#include "tests/machine/eeprom_port.h"
#include "tests/test_support.h"

namespace {

using namespace eeprom_port;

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

// Only the game's write and erase commands count as writes: reads, a
// command cut short and contents put in place do not.
TEST_F(Eeprom, WriteCountCountsWritesAndErasesOnly) {
  const uint64_t before = eepromWriteCount();
  readSequence(3, 8);
  deselect();
  clockBits("0101" + bitsOf(2, 7) + "1010");  // four data bits short
  deselect();
  const uint8_t record[2] = {1, 2};
  eepromLoad(record, sizeof record);
  EXPECT_EQ(eepromWriteCount(), before);
  writeWord(4, 0x12);
  deselect();
  clockBits("0111" + bitsOf(9, 7));
  deselect();
  EXPECT_EQ(eepromWriteCount(), before + 2);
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
  EXPECT_EQ(eepromRestore(path.c_str()).state, EepromFileState::Missing);
  EXPECT_FALSE(fileExists(path));  // game loading creates it once the load succeeded
  ASSERT_TRUE(eepromCreate(path.c_str()).ok());
  EXPECT_EQ(readFile(path), std::string(128, '\xFF'));
  EXPECT_EQ(eepromCreate(path.c_str()).problem, WriteProblem::Taken);  // never over a file that exists
  eeprom.data[3] = 0x0A;                                               // a line feed stays one byte
  eeprom.data[4] = 0x0D;
  ASSERT_TRUE(eepromStore(path.c_str()).ok());
  std::string stored = readFile(path);
  ASSERT_EQ(stored.size(), 128u);
  EXPECT_EQ(stored[3], '\x0A');
  EXPECT_EQ(stored[4], '\x0D');
  EXPECT_FALSE(fileExists(path + ".tmp"));
  eepromInit();
  EXPECT_EQ(eepromRestore(path.c_str()).state, EepromFileState::Usable);
  EXPECT_EQ(eeprom.data[3], 0x0A);
  EXPECT_EQ(eeprom.data[5], 0xFF);
}

// A file of any other size than the record is not read, and what it holds
// stays: the device keeps its blank contents.
TEST(EepromFile, FileOfAnotherSizeIsNeitherReadNorReplaced) {
  TempDir dir;
  std::string path = dir.file("other.EPM");
  for (size_t size : {size_t(0), size_t(3), size_t(127), size_t(129), size_t(1000000)}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\x01');
    writeFile(path, bytes);
    eepromInit();
    EepromFileCheck check = eepromRestore(path.c_str());
    EXPECT_EQ(check.state, EepromFileState::WrongSize);
    EXPECT_EQ(check.size, size);
    EXPECT_EQ(eeprom.data[0], 0xFF);
    EXPECT_EQ(readFile(path), bytes);
  }
}

// What restore makes of each kind of file under the EEPROM file's name: only
// a readable regular file is read, and only a writable one may be replaced.
struct FileKindCase {
  const char* label;
  void (*make)(const TempDir& dir, const std::string& path);
  EepromFileState state;
  bool read;  // its contents reached the device
};

void PrintTo(const FileKindCase& c, std::ostream* out) { *out << c.label; }

const std::string RECORD = std::string("BD\0\x05\0\0\x8b", 7) + std::string(121, '\xFF');

class EepromFileKind : public testing::TestWithParam<FileKindCase> {};

TEST_P(EepromFileKind, DecidesWhatTheRunMayDo) {
  TempDir dir;
  std::string path = dir.file("game.EPM");
  GetParam().make(dir, path);
  eepromInit();
  EXPECT_EQ(eepromRestore(path.c_str()).state, GetParam().state);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(eeprom.data), 128) == RECORD, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EepromFileKind,
    testing::Values(
        FileKindCase{"regular", [](const TempDir&, const std::string& p) { writeFile(p, RECORD); },
                     EepromFileState::Usable, true},
        FileKindCase{"read_only",
                     [](const TempDir&, const std::string& p) {
                       writeFile(p, RECORD);
                       chmod(p.c_str(), 0444);
                     },
                     EepromFileState::ReadOnly, true},
        FileKindCase{"folder",
                     [](const TempDir&, const std::string& p) { std::filesystem::create_directory(p); },
                     EepromFileState::NotAFile, false}
#ifndef _WIN32
        ,
        FileKindCase{"fifo", [](const TempDir&, const std::string& p) { mkfifo(p.c_str(), 0644); },
                     EepromFileState::NotAFile, false},
        FileKindCase{
            "link_to_nothing",
            [](const TempDir& d, const std::string& p) { symlink(d.file("gone").c_str(), p.c_str()); },
            EepromFileState::NotAFile, false},
        FileKindCase{"link_to_a_record",
                     [](const TempDir& d, const std::string& p) {
                       std::filesystem::create_directory(d.file("kept"));
                       writeFile(d.file("kept/real.EPM"), RECORD);
                       symlink(d.file("kept/real.EPM").c_str(), p.c_str());
                     },
                     EepromFileState::Usable, true}
#endif
        ),
    [](const auto& info) { return std::string(info.param.label); });

#ifndef _WIN32
// Permissions do not stop root, so the unreadable file is tried as nobody in
// a child process.
TEST(EepromFile, UnreadableFileIsNotRead) {
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  std::string path = dir.file("game.EPM");
  writeFile(path, RECORD);
  chmod(path.c_str(), 0);
  EXPECT_EXIT(
      {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(99);
        eepromInit();
        EepromFileCheck check = eepromRestore(path.c_str());
        bool blank = eeprom.data[0] == 0xFF;
        std::exit(check.state == EepromFileState::Unreadable && check.error == EACCES && blank ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(path), RECORD);
}
#endif

TEST(EepromFile, LinkedFileIsSavedThroughTheLinkWhichStays) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("kept"));
  writeFile(dir.file("kept/real.EPM"), RECORD);
  std::string link = dir.file("game.EPM");
  if (!makeLink(dir.file("kept/real.EPM"), link)) GTEST_SKIP() << "no symbolic link can be made here";
  eepromInit();
  ASSERT_EQ(eepromRestore(link.c_str()).state, EepromFileState::Usable);
  eeprom.data[9] = 0x42;
  ASSERT_TRUE(eepromStore(link.c_str()).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFile(dir.file("kept/real.EPM"))[9], '\x42');
  EXPECT_EQ(entries(dir.file("kept")), std::set<std::string>{"real.EPM"});
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"game.EPM", "kept"}));
}

// What lies under the one temporary name of older versions is never
// written through nor in the way: each save has a name of its own.
TEST(EepromFile, TemporaryFileIsAlwaysNew) {
  TempDir dir;
  std::string path = dir.file("kept.EPM");
  std::string temporary = path + ".tmp";
  writeFile(path, std::string(128, 'k'));
  chmod(path.c_str(), 0600);
  eepromInit();

  writeFile(dir.file("victim.txt"), "victim");
  makeLink(dir.file("victim.txt"), temporary);  // where links can be made
  ASSERT_TRUE(eepromStore(path.c_str()).ok());
  EXPECT_EQ(readFile(path), std::string(128, '\xFF'));
#ifndef _WIN32
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // the replaced file keeps its permissions
#endif
  EXPECT_EQ(readFile(dir.file("victim.txt")), "victim");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  std::filesystem::remove(temporary);

  writeFile(path, std::string(128, 'k'));
  std::filesystem::create_directory(temporary);
  ASSERT_TRUE(eepromStore(path.c_str()).ok());
  EXPECT_EQ(readFile(path), std::string(128, '\xFF'));
  EXPECT_TRUE(std::filesystem::is_directory(temporary));  // what it did not make it leaves alone
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"kept.EPM", "kept.EPM.tmp", "victim.txt"}));
}

TEST(EepromFile, StaleTemporaryIsRemovedAtLoad) {
  TempDir dir;
  std::string path = dir.file("game.EPM");
  writeFile(path, RECORD);
  writeFile(path + ".tmp", "half a save");
  eepromInit();
  EXPECT_EQ(eepromRestore(path.c_str()).state, EepromFileState::Usable);
  EXPECT_FALSE(fileExists(path + ".tmp"));
}

// A full disk or a failing one: the old file stays whole and no temporary
// file is left.
TEST(EepromFile, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.file("game.EPM");
  writeFile(path, RECORD);
  eepromInit();
  for (int error : {ENOSPC, EIO}) {
    hostFilesFailNextWrite(error);
    WriteResult stored = eepromStore(path.c_str());
    EXPECT_EQ(stored.problem, WriteProblem::Failed);
    EXPECT_EQ(stored.error, error);
    EXPECT_EQ(readFile(path), RECORD);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"game.EPM"});
  }
  hostFilesFailNextWrite(ENOSPC);
  EXPECT_FALSE(eepromCreate(dir.file("new.EPM").c_str()).ok());
  EXPECT_FALSE(fileExists(dir.file("new.EPM")));
}

}  // namespace
