#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

std::string readThroughHost(const std::string& path, size_t most = 64) {
  FILE* file = openRegularFile(path.c_str());
  if (!file) return "(not opened)";
  std::string bytes(most, '\0');
  bytes.resize(std::fread(bytes.data(), 1, most, file));
  std::fclose(file);
  return bytes;
}

std::error_code& ignoredError() {
  static std::error_code ignored;
  return ignored;
}

void closeDescriptor(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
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

namespace {

// The kinds of target a write meets on either host (the POSIX-only ones,
// links and device nodes among them, are in test_host_files.cpp): written,
// or refused with the reason and left as it was.
TEST(HostFiles, WritesOrRefusesEachKindOfTargetOnEitherHost) {
  struct Case {
    const char* label;
    std::string (*make)(const TempDir& dir);
    const char* reason;  // null: written
  };
  const Case cases[] = {
      {"absent", [](const TempDir& d) { return d.file("out.bin"); }, nullptr},
      {"regular",
       [](const TempDir& d) {
         writeFile(d.file("out.bin"), "old");
         return d.file("out.bin");
       },
       nullptr},
      {"read_only",
       [](const TempDir& d) {
         writeFile(d.file("out.bin"), "old");
         std::filesystem::permissions(d.file("out.bin"), std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
         return d.file("out.bin");
       },
       "it is read-only"},
      {"folder",
       [](const TempDir& d) {
         std::filesystem::create_directory(d.file("out.bin"));
         return d.file("out.bin");
       },
       "it is a folder"},
      {"fifo_or_device", [](const TempDir& d) { return nonRegularFile(d.path(), ".bin"); },
       "it is not a plain file (a FIFO, device or socket)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = c.make(dir);
    ASSERT_FALSE(path.empty());
    const std::set<std::string> before = entries(dir.path());
    WriteResult written = replaceFile(path.c_str(), "new", 3);
    EXPECT_EQ(writeProblemText(written), c.reason ? c.reason : "");
    EXPECT_EQ(checkWriteTarget(path.c_str()).ok(), c.reason == nullptr);
    if (!c.reason) {
      EXPECT_EQ(readThroughHost(path), "new");
    } else if (std::string(c.label) == "read_only") {
      EXPECT_EQ(readThroughHost(path), "old");
    }
    std::set<std::string> expected = before;
    if (!c.reason) expected.insert("out.bin");
    EXPECT_EQ(entries(dir.path()), expected) << "a temporary file was left, or the target went";
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignoredError());
  }
}

// A replacement written in pieces, its first bytes last (as the WAV writer
// fills in its header), and one kept open after its commit (as the log is).
TEST(HostFiles, ReplacementsInPiecesAndKeptOpen) {
  TempDir dir;
  const std::string path = dir.file("out.wav");
  writeFile(path, "old contents");
  FileReplacement file;
  ASSERT_TRUE(replacementBegin(file, path.c_str()).ok());
  EXPECT_TRUE(replacementWrite(file, "xxxx-body", 9));
  EXPECT_TRUE(replacementWriteAt(file, 0, "HEAD", 4));
  EXPECT_TRUE(replacementWrite(file, "-end", 4));
  EXPECT_EQ(readThroughHost(path), "old contents");  // nothing shows before the commit
  ASSERT_TRUE(replacementCommit(file).ok());
  EXPECT_EQ(readThroughHost(path), "HEAD-body-end");

  const std::string log = dir.file("run.log");
  ASSERT_TRUE(replacementBegin(file, log.c_str()).ok());
  replacementWrite(file, "first ", 6);
  ASSERT_TRUE(replacementCommit(file, true).ok());
  ASSERT_GE(file.fd, 0);
  EXPECT_TRUE(writeAll(file.fd, "second", 6));
  EXPECT_TRUE(syncFile(file.fd));
  EXPECT_EQ(readThroughHost(log), "first second");
  closeDescriptor(file.fd);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"out.wav", "run.log"}));

  // A log as a stream: the last run's replaced at once, each flushed text on the disk.
  WriteResult opened;
  FILE* stream = openLogFile(log.c_str(), 0644, opened);
  ASSERT_NE(stream, nullptr) << writeProblemText(opened);
  EXPECT_EQ(readThroughHost(log), "");
  std::fputs("line\r\n", stream);
  std::fflush(stream);
  EXPECT_EQ(readThroughHost(log), "line\r\n");
  std::fclose(stream);
  std::filesystem::create_directory(dir.file("folder.log"));
  EXPECT_EQ(openLogFile(dir.file("folder.log").c_str(), 0644, opened), nullptr);
  EXPECT_EQ(opened.problem, WriteProblem::Folder);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"folder.log", "out.wav", "run.log"}));
}

// A folder's entries come by their UTF-8 names, each told a folder or not; a
// rename puts a file or a folder in place of a file of the name there (as
// Windows' own rename of the C library does not).
TEST(HostFiles, FolderEntriesAndRenamesByUtf8Names) {
  TempDir dir;
  const std::string name = "h\xC3\xB8yeste-\xE6\x97\xA5.cfg", folder = "m\xC3\xA5l";
  ASSERT_TRUE(replaceFile(dir.file(name).c_str(), "choices", 7).ok());
  ASSERT_TRUE(makeFolders(dir.file(folder), ignoredError()));
  std::set<std::pair<std::string, bool>> listed;
  for (const FolderEntry& entry : folderEntries(dir.path())) listed.insert({entry.name, entry.folder});
  EXPECT_EQ(listed, (std::set<std::pair<std::string, bool>>{{name, false}, {folder, true}}));
  EXPECT_TRUE(folderEntries(dir.file("none")).empty());
  EXPECT_EQ(utf8Name(nativePath(name)), name);

  ASSERT_TRUE(replaceFile(dir.file(name + ".bad").c_str(), "older", 5).ok());
  EXPECT_TRUE(renameOver(dir.file(name).c_str(), dir.file(name + ".bad").c_str()));
  EXPECT_EQ(readThroughHost(dir.file(name + ".bad")), "choices");
  EXPECT_TRUE(renameOver(dir.file(folder).c_str(), dir.file(folder + ".bad").c_str()));
  EXPECT_TRUE(isFolder(dir.file(folder + ".bad")));
  listed.clear();
  for (const FolderEntry& entry : folderEntries(dir.path())) listed.insert({entry.name, entry.folder});
  EXPECT_EQ(listed,
            (std::set<std::pair<std::string, bool>>{{name + ".bad", false}, {folder + ".bad", true}}));
  errno = 0;
  EXPECT_FALSE(renameOver(dir.file("none").c_str(), dir.file("other").c_str()));
  EXPECT_EQ(errno, ENOENT);
}

// A new file never replaces one, and writers at once on one file never fail
// each other: every one of them puts a whole file in place.
TEST(HostFiles, NewFilesStayNewAndWritersAtOnceNeverFail) {
  TempDir dir;
  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(writeNewFile(path.c_str(), "first", 5).ok());
  EXPECT_EQ(writeNewFile(path.c_str(), "second", 6).problem, WriteProblem::Taken);
  EXPECT_EQ(readThroughHost(path), "first");

  std::mutex lock;
  int failures = 0;
  std::string why;
  std::vector<std::thread> writers;
  for (int w = 0; w < 6; ++w)
    writers.emplace_back([&, w] {
      const std::string bytes(1000 + w, char('a' + w));
      for (int round = 0; round < 40; ++round)
        if (WriteResult r = replaceFile(path.c_str(), bytes.data(), bytes.size()); !r.ok()) {
          std::lock_guard<std::mutex> held(lock);
          ++failures;
          why = writeProblemText(r);
        }
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0) << why;
  const std::string last = readThroughHost(path, 4096);
  ASSERT_GE(last.size(), 1000u);
  EXPECT_EQ(last, std::string(last.size(), last[0])) << "a file of two writers' bytes";
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"shot.png"});
}

// A temporary file of a writer that no longer runs goes; one of a writer
// that runs (this process) and any other name stay.
TEST(HostFiles, StaleTemporariesOfGoneWritersAreRemoved) {
  TempDir dir;
  const std::string path = dir.file("game.EPM");
  writeFile(path, "record");
  const std::string gone = dir.file("game.EPM.999999-1-0badf00d.tmp");  // no process has that number
  writeFile(gone, "half a save");
  writeFile(dir.file("game.EPM.notes.tmp"), "the user's");
  FileReplacement running;
  ASSERT_TRUE(replacementBegin(running, path.c_str()).ok());
  removeStaleTemporaries(path.c_str());
  EXPECT_FALSE(fileExists(gone));
  EXPECT_TRUE(fileExists(running.temporary));
  EXPECT_TRUE(fileExists(dir.file("game.EPM.notes.tmp")));
  replacementAbandon(running);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"game.EPM", "game.EPM.notes.tmp"}));
}

}  // namespace

// A file's stamp follows its size and its modification time to the second
// and beyond; a folder, a device and a missing name have none, and a UTF-8
// name is stamped as the file on disk.
TEST(HostFiles, StampsFollowSizeAndModificationTime) {
  TempDir dir;
  const std::string path = dir.file("pr\xC3\xB8ve.bin");
  EXPECT_FALSE(fileStamp(path).present);
  ASSERT_TRUE(replaceFile(path.c_str(), "rom", 3).ok());
  const FileStamp first = fileStamp(path);
  EXPECT_TRUE(first.present);
  EXPECT_EQ(first.size, 3u);
  EXPECT_EQ(fileStamp(path), first);
  const std::filesystem::path native = nativePath(path);
  const auto written = std::filesystem::last_write_time(native);
  // Two times set through the C++ library (which on Windows reads them to
  // the second only), seven seconds apart.
  std::filesystem::last_write_time(native, written + std::chrono::seconds(2));
  const FileStamp earlier = fileStamp(path);
  std::filesystem::last_write_time(native, written + std::chrono::seconds(9));
  const FileStamp later = fileStamp(path);
  EXPECT_EQ(later.size, 3u);
  EXPECT_NE(earlier, first);
  EXPECT_EQ(later.modified - earlier.modified, 7000000000);
  ASSERT_TRUE(replaceFile(path.c_str(), "rom2", 4).ok());
  EXPECT_EQ(fileStamp(path).size, 4u);
  EXPECT_FALSE(fileStamp(dir.path()).present);
  if (WINDOWS) {
    EXPECT_FALSE(fileStamp(dir.file("nul")).present);
  }
  // Made again with the old size and modification time: another stamp. (The
  // system's file times tick coarsely, every few milliseconds: the new file
  // is made a tick later, as any build's would be.)
  std::filesystem::last_write_time(native, written + std::chrono::seconds(9));
  const FileStamp before = fileStamp(path);
  std::filesystem::remove(native);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fileStamp(path).present);
  ASSERT_TRUE(replaceFile(path.c_str(), "rom3", 4).ok());
  std::filesystem::last_write_time(native, written + std::chrono::seconds(9));
  const FileStamp again = fileStamp(path);
  EXPECT_EQ(again.size, before.size);
  EXPECT_EQ(again.modified, before.modified);
  EXPECT_NE(again, before);
}
