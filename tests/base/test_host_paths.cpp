#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "tests/test_support.h"

namespace {

#ifdef _WIN32
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif

struct PathCase {
  const char* path;
  bool absolute;       // on this host
  const char* folder;  // folderOf
  bool device;         // a device's name on Windows
};

TEST(HostPaths, SeparatorsAbsolutePathsFoldersAndDevices) {
  const PathCase cases[] = {
      {"game.EPM", false, ".", false},
      {"saves/game.EPM", false, "saves", false},
      {"/home/player/game.EPM", true, "/home/player", false},
      {"/game.EPM", true, "/", false},
      {"saves\\game.EPM", false, WINDOWS ? "saves" : ".", false},
      {"C:\\Games\\Bravik\\game.EPM", WINDOWS, WINDOWS ? "C:\\Games\\Bravik" : ".", false},
      {"C:/Games/game.EPM", WINDOWS, "C:/Games", false},
      {"C:\\game.EPM", WINDOWS, WINDOWS ? "C:\\" : ".", false},
      {"NUL", false, ".", true},
      {"nul.txt", false, ".", true},
      {"saves/Con.EPM", false, "saves", true},
      {"saves\\COM1", false, WINDOWS ? "saves" : ".", true},
      {"lpt9.drv", false, ".", true},
      {"aux .bin", false, ".", true},
      {"CONOUT$", false, ".", true},
      {"console.drv", false, ".", false},
      {"COM0", false, ".", false},
      {"COM10", false, ".", false},
      {"nullify.bin", false, ".", false},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(isDeviceName(c.path), WINDOWS && c.device) << c.path;
  }
  EXPECT_TRUE(isPathSeparator('/'));
  EXPECT_EQ(isPathSeparator('\\'), WINDOWS);
}

std::string readThroughHost(const std::string& path) {
  FILE* file = openRegularFile(path.c_str());
  if (!file) return "(not opened)";
  char bytes[64];
  size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return std::string(bytes, got);
}

// A name with letters from outside ASCII is written, found and read back as
// the same name, and the file system holds it under that name.
TEST(HostFiles, Utf8NamesAreTheNamesOnDisk) {
  TempDir dir;
  const std::string name = "h\xC3\xB8yeste-\xC3\x86\xC3\x98\xC3\x85-\xE6\x97\xA5\xE6\x9C\xAC.EPM";
  const std::string path = dir.file(name);
  ASSERT_TRUE(replaceFile(path.c_str(), "record", 6).ok());
  EXPECT_EQ(readThroughHost(path), "record");
  bool listed = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    listed = listed || entry.path().filename().u8string() == std::u8string(name.begin(), name.end());
  EXPECT_TRUE(listed);
  EXPECT_TRUE(replaceFile(path.c_str(), "newer", 5).ok());
  EXPECT_EQ(readThroughHost(path), "newer");
}

// A write that fails (a full disk) leaves the file it would have replaced
// whole, and no temporary file beside it.
TEST(HostFiles, FailedReplaceKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("kept.EPM");
  ASSERT_TRUE(replaceFile(path.c_str(), "old record", 10).ok());
  hostFilesFailNextWrite(ENOSPC);
  WriteResult failed = replaceFile(path.c_str(), "new record!", 11);
  EXPECT_EQ(failed.problem, WriteProblem::Failed);
  EXPECT_EQ(failed.error, ENOSPC);
  EXPECT_EQ(readFile(path), "old record");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"kept.EPM"});
  EXPECT_TRUE(replaceFile(path.c_str(), "new record!", 11).ok());
  EXPECT_EQ(readFile(path), "new record!");
}

// Both separators name the same file on Windows.
TEST(HostFiles, BackslashesAreSeparatorsOnWindows) {
  if (!WINDOWS) GTEST_SKIP() << "'\\' is part of a name on this host";
  TempDir dir;
  std::filesystem::create_directory(dir.file("saves"));
  std::string backslashed = dir.path() + "\\saves\\game.EPM";
  ASSERT_TRUE(replaceFile(backslashed.c_str(), "record", 6).ok());
  EXPECT_EQ(readFile(dir.file("saves/game.EPM")), "record");
  EXPECT_EQ(readThroughHost(backslashed), "record");
}

// A device is never opened, read or written in place of a file, and a
// replace aimed at one makes nothing.
TEST(HostFiles, DevicesAreRefusedOnWindows) {
  if (!WINDOWS) GTEST_SKIP() << "devices have no reserved names on this host";
  TempDir dir;
  for (const char* name : {"NUL", "con.drv", "COM1.EPM", "aux", "PRN.png"}) {
    const std::string path = dir.file(name);
    FileOpenResult opened;
    EXPECT_EQ(openRegularFile(path.c_str(), &opened), nullptr) << name;
    EXPECT_EQ(opened.problem, FileProblem::NotRegular) << name;
    EXPECT_EQ(replaceFile(path.c_str(), "x", 1).problem, WriteProblem::NotRegular) << name;
    EXPECT_EQ(writeNewFile(path.c_str(), "x", 1).problem, WriteProblem::NotRegular) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
