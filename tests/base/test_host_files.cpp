// The one way files are written (base/host_files.h): every kind of target,
// a full disk, writers at the same time, and what a killed writer leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "tests/test_support.h"
#include "tests/write_targets.h"

namespace {

const std::string NEW_CONTENTS(5000, 'n');  // larger than the full-disk runs' size limit

bool holdsNew(const std::string& bytes) { return bytes == NEW_CONTENTS; }

// The whole file at once, and the same written in pieces, the first bytes
// last (as the WAV writer fills in its header).
WriteResult wholeFile(const std::string& path) {
  return replaceFile(path.c_str(), NEW_CONTENTS.data(), NEW_CONTENTS.size());
}

WriteResult inPieces(const std::string& path) {
  FileReplacement file;
  if (!replacementBegin(file, path.c_str()).ok()) return file.result;
  replacementWrite(file, "xxxx", 4);
  replacementWrite(file, NEW_CONTENTS.data() + 4, NEW_CONTENTS.size() - 4);
  replacementWriteAt(file, 0, NEW_CONTENTS.data(), 4);
  return replacementCommit(file);
}

struct Writer {
  const char* name;
  WriteResult (*write)(const std::string& path);
};
constexpr Writer WRITERS[] = {{"replaceFile", wholeFile}, {"a replacement in pieces", inPieces}};

TEST(HostFiles, EveryKindOfTargetIsWrittenOrRefusedUntouched) {
  for (const Writer& writer : WRITERS)
    for (const TargetCase& c : TARGET_CASES) {
      SCOPED_TRACE(std::string(writer.name) + ", " + c.label);
      TempDir dir;
      const std::string path = makeTarget(c.kind, dir.path(), "out.bin");
      EXPECT_EQ(checkWriteTarget(path.c_str()).ok(), c.reason == nullptr);
      WriteResult result = writer.write(path);
      EXPECT_EQ(writeProblemText(result), c.reason ? c.reason : "");
      EXPECT_EQ(checkTarget(c, dir.path(), "out.bin", holdsNew), "");
    }
}

// A file that is new or must stay new (a snapshot, an EEPROM file made at a
// load): anything under the name, even a link to nothing, keeps it taken.
TEST(HostFiles, NewFilesNeverReplaceAnything) {
  for (const TargetCase& c : TARGET_CASES) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = makeTarget(c.kind, dir.path(), "new.png");
    WriteResult result = writeNewFile(path.c_str(), NEW_CONTENTS.data(), NEW_CONTENTS.size());
    if (c.kind == TargetKind::Absent) {
      EXPECT_TRUE(result.ok()) << writeProblemText(result);
      EXPECT_EQ(readFile(path), NEW_CONTENTS);
    } else {
      EXPECT_EQ(result.problem, WriteProblem::Taken);
      TargetCase untouched = c;
      if (!untouched.reason) untouched.reason = "taken";
      EXPECT_EQ(checkTarget(untouched, dir.path(), "new.png", holdsNew), "");
      if (c.kind == TargetKind::Regular) {
        EXPECT_EQ(readFile(path), OLD_CONTENTS);
      }
    }
  }
}

// The program's own scratch files: a link under the name is replaced by the
// file, and what it pointed to stays as it was.
TEST(HostFiles, ScratchFilesReplaceALinkInsteadOfFollowingIt) {
  TempDir dir;
  const std::string path = makeTarget(TargetKind::Link, dir.path(), "scroll1.tmp");
  FileReplacement file;
  ASSERT_TRUE(replacementBegin(file, path.c_str(), 0666, WriteRule::ReplaceName).ok());
  replacementWrite(file, "abc", 3);
  ASSERT_TRUE(replacementCommit(file).ok());
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(readFile(path), "abc");
  EXPECT_EQ(readFile(dir.file("linked")), OLD_CONTENTS);
}

TEST(HostFiles, FailuresSayWhyAndKeepTheOldFile) {
  TempDir dir;
  EXPECT_EQ(writeProblemText(wholeFile(dir.file("no-such-folder/out.png"))), std::strerror(ENOENT));
  EXPECT_EQ(writeProblemText(wholeFile("")), std::strerror(ENOENT));
  const std::string path = makeTarget(TargetKind::Regular, dir.path(), "kept.bin");
  for (int error : {ENOSPC, EIO}) {
    hostFilesFailNextWrite(error);
    WriteResult result = wholeFile(path);
    EXPECT_EQ(result.problem, WriteProblem::Failed);
    EXPECT_EQ(writeProblemText(result), std::strerror(error));
    EXPECT_EQ(readFile(path), OLD_CONTENTS);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"kept.bin"});
  }
  // A write that failed makes the commit fail as well, and nothing is left.
  FileReplacement file;
  ASSERT_TRUE(replacementBegin(file, path.c_str()).ok());
  hostFilesFailNextWrite(EIO);
  EXPECT_FALSE(replacementWrite(file, "abc", 3));
  EXPECT_FALSE(replacementWrite(file, "abc", 3));
  EXPECT_EQ(writeProblemText(replacementCommit(file)), std::strerror(EIO));
  EXPECT_EQ(readFile(path), OLD_CONTENTS);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"kept.bin"});
}

TEST(HostFiles, FullDiskKeepsTheOldFile) {
  TempDir dir;
  const std::string folder = dir.file("disk");
  FullDiskRun run = runOnFullDisk(
      folder, [&] { writeFile(folder + "/kept.bin", OLD_CONTENTS); },
      [&]() -> std::string {
        for (const Writer& writer : WRITERS) {
          WriteResult result = writer.write(folder + "/kept.bin");
          if (result.ok()) return std::string(writer.name) + ": written on a full disk";
          if (!isFullDiskReason(writeProblemText(result))) return writeProblemText(result);
          if (readFile(folder + "/kept.bin") != OLD_CONTENTS) return "the old file changed";
          if (std::string left = temporaryLeftIn(folder); !left.empty()) return "left " + left;
        }
        return "";
      });
  EXPECT_EQ(run.failure, "") << (run.tmpfs ? "on a full tmpfs" : "under a file-size limit");
}

// The permission bits of the file replaced stay; a new file gets the
// writer's mode less the umask.
TEST(HostFiles, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  const std::string path = makeTarget(TargetKind::Regular, dir.path(), "kept.bin");
  chmod(path.c_str(), 0604);
  ASSERT_TRUE(wholeFile(path).ok());
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  mode_t mask = umask(022);
  ASSERT_TRUE(replaceFile(dir.file("new.bin").c_str(), "x", 1, 0666).ok());
  umask(mask);
  ASSERT_EQ(stat(dir.file("new.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Six processes write one file and a file each in one folder, forty times
// over: no write fails, and the shared file is always one writer's whole.
TEST(HostFiles, SixWritersAtOnceNeverFailEachOther) {
  TempDir dir;
  for (int round = 0; round < 40; ++round) {
    EXPECT_EQ(
        failuresAtOnce(6,
                       [&](int k) {
                         const std::string mine(1000 + 100 * k, char('a' + k));
                         const std::string own = dir.file("own" + std::to_string(k));
                         return replaceFile(dir.file("shared.bin").c_str(), mine.data(), mine.size()).ok() &&
                                replaceFile(own.c_str(), mine.data(), mine.size()).ok();
                       }),
        0)
        << "round " << round;
    const std::string shared = readFile(dir.file("shared.bin"));
    ASSERT_GE(shared.size(), 1000u);
    EXPECT_EQ(shared, std::string(shared.size(), shared[0]));
    EXPECT_EQ(shared.size(), 1000u + 100 * size_t(shared[0] - 'a'));
  }
  EXPECT_EQ(temporaryLeftIn(dir.path()), "");
}

void stopHere(const char*) { raise(SIGKILL); }

// Ends a child in the middle of a save, before its rename; its pid.
pid_t killedInASave(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    hostFilesBeforeRename(stopHere);
    wholeFile(path);
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  return child;
}

// A save killed before its rename leaves its temporary file and the old
// file; the cleaning removes that one, never a live writer's or another file.
TEST(HostFiles, StaleTemporariesOfKilledWritersAreRemoved) {
  TempDir dir;
  const std::string path = makeTarget(TargetKind::Regular, dir.path(), "game.s1");
  killedInASave(path);
  EXPECT_EQ(readFile(path), OLD_CONTENTS);
  ASSERT_EQ(entries(dir.path()).size(), 2u);
  // A live writer in another process, waiting before its rename.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t live = fork();
  if (live == 0) {
    FileReplacement file;
    replacementBegin(file, path.c_str());
    [[maybe_unused]] ssize_t said = write(ready[1], "r", 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  writeFile(dir.file("game.s1.other.tmp"), "not ours");
  removeStaleTemporaries(path.c_str());
  std::set<std::string> left = entries(dir.path());
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left.count("game.s1"), 1u);
  EXPECT_EQ(left.count("game.s1.other.tmp"), 1u);
  EXPECT_EQ(std::count_if(left.begin(), left.end(),
                          [&](const std::string& name) {
                            return name.rfind("game.s1." + std::to_string(live) + "-", 0) == 0;
                          }),
            1);
}

}  // namespace
