// The kinds of file a writer may find under the name it is to write, made in
// a test folder, and what must become of each: the tests of every program
// that writes try its own way of writing against all of them.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"

enum class TargetKind { Absent, Regular, ReadOnly, Link, DanglingLink, Fifo, Device, Folder };

struct TargetCase {
  TargetKind kind;
  const char* label;
  const char* reason;  // why the write is refused; null: it is written
};

constexpr const char* NOT_PLAIN = "it is not a plain file (a FIFO, device or socket)";

constexpr TargetCase TARGET_CASES[] = {
    {TargetKind::Absent, "absent", nullptr},
    {TargetKind::Regular, "regular file", nullptr},
    {TargetKind::ReadOnly, "read-only file", "it is read-only"},
    {TargetKind::Link, "link to a file", nullptr},
    {TargetKind::DanglingLink, "link to nothing", "it is a link to a file that does not exist"},
    {TargetKind::Fifo, "FIFO", NOT_PLAIN},
    {TargetKind::Device, "device node", NOT_PLAIN},
    {TargetKind::Folder, "folder", "it is a folder"},
};

// 128 bytes, the size of an EEPROM record, so that every writer takes it as an old file of its own.
inline const std::string OLD_CONTENTS = std::string("the contents before the write").append(99, '.');

// Makes the kind under folder/name and gives the name the writer is to
// write: folder/name, or /dev/null for the device (a node everyone can
// name); a writer whose file's name is fixed gets a link to /dev/null
// there instead (fixedName). A link points at "linked" beside it (holding
// the old contents).
inline std::string makeTarget(TargetKind kind, const std::string& folder, const std::string& name,
                              bool fixedName = false) {
  const std::string path = folder + "/" + name;
  const std::string linked = folder + "/linked";
  switch (kind) {
    case TargetKind::Absent:
      break;
    case TargetKind::Regular:
      writeFile(path, OLD_CONTENTS);
      break;
    case TargetKind::ReadOnly:
      writeFile(path, OLD_CONTENTS);
      chmod(path.c_str(), 0444);
      break;
    case TargetKind::Link:
      writeFile(linked, OLD_CONTENTS);
      symlink("linked", path.c_str());
      break;
    case TargetKind::DanglingLink:
      symlink("nothing-here", path.c_str());
      break;
    case TargetKind::Fifo:
      mkfifo(path.c_str(), 0644);
      break;
    case TargetKind::Device:
      if (!fixedName) return "/dev/null";
      symlink("/dev/null", path.c_str());
      break;
    case TargetKind::Folder:
      std::filesystem::create_directory(path);
      writeFile(path + "/inside", OLD_CONTENTS);
      break;
  }
  return path;
}

// The first temporary file a writer left in folder ("" when none is).
inline std::string temporaryLeftIn(const std::string& folder) {
  for (const std::string& entry : entries(folder))
    if (entry.ends_with(".tmp")) return entry;
  return "";
}

// Runs body(k) for k = 0 .. count - 1 in child processes at once; the
// number of them that failed (body false, or ended otherwise).
inline int failuresAtOnce(int count, const std::function<bool(int k)>& body) {
  std::vector<pid_t> children;
  for (int k = 0; k < count; ++k) {
    pid_t child = fork();
    if (child == 0) _exit(body(k) ? 0 : 1);
    children.push_back(child);
  }
  int failures = 0;
  for (pid_t child : children) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ++failures;
  }
  return failures;
}

// What is wrong after a write to the target (empty when all is as it must
// be): written, the bytes are in the file (in the linked one for a link,
// which stays a link); refused, everything is as it was. Either way no
// temporary file is left in the folder.
inline std::string checkTarget(const TargetCase& c, const std::string& folder, const std::string& name,
                               bool (*holdsNewBytes)(const std::string& bytes)) {
  const std::string path = folder + "/" + name;
  if (std::string left = temporaryLeftIn(folder); !left.empty()) return "a temporary file is left: " + left;
  struct stat info {};
  const bool there = lstat(path.c_str(), &info) == 0;
  const std::string subject = c.kind == TargetKind::Link ? folder + "/linked" : path;
  if (c.reason == nullptr) {
    if (c.kind == TargetKind::Link && !(there && S_ISLNK(info.st_mode))) return "the link is gone";
    if (c.kind != TargetKind::Link && !(there && S_ISREG(info.st_mode))) return "no file was written";
    return holdsNewBytes(readFile(subject)) ? "" : "the file does not hold what was written";
  }
  switch (c.kind) {
    case TargetKind::ReadOnly:
      if (readFile(path) != OLD_CONTENTS || (info.st_mode & 0777) != 0444)
        return "the read-only file changed";
      break;
    case TargetKind::DanglingLink:
      if (!there || !S_ISLNK(info.st_mode) || fileExists(folder + "/nothing-here")) return "the link changed";
      break;
    case TargetKind::Fifo:
      if (!there || !S_ISFIFO(info.st_mode)) return "the FIFO is gone";
      break;
    case TargetKind::Device:
      if (there && !S_ISLNK(info.st_mode)) return "the link to /dev/null is gone";
      if (stat("/dev/null", &info) != 0 || !S_ISCHR(info.st_mode)) return "/dev/null is no longer a device";
      break;
    case TargetKind::Folder:
      if (!there || !S_ISDIR(info.st_mode) || readFile(path + "/inside") != OLD_CONTENTS)
        return "the folder changed";
      break;
    default:
      break;
  }
  return "";
}

// A disk that is full: work runs in a child process with a small tmpfs
// mounted on folder in a mount namespace of its own (root, or a user
// namespace where the system allows one); where none can be mounted, with a
// file-size limit, which fails writes the same way (EFBIG, "File too large",
// in place of ENOSPC). fill() is called before the disk is made full (the
// files it makes are the old ones); work's text (empty for success) comes
// back. The mount goes with the child.
struct FullDiskRun {
  std::string failure;  // what work reported, or why the run could not be made
  bool tmpfs = false;   // a real full file system (else the size limit)
};

inline bool mountSmallTmpfs(const std::string& folder) {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
}

// Fills the file system of folder to the last byte.
inline void fillUp(const std::string& folder) {
  int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static const char block[4096] = {};
  while (fd >= 0 && write(fd, block, sizeof block) > 0) {
  }
  while (fd >= 0 && write(fd, block, 1) > 0) {
  }
  if (fd >= 0) close(fd);
}

inline FullDiskRun runOnFullDisk(const std::string& folder, const std::function<void()>& fill,
                                 const std::function<std::string()>& work) {
  FullDiskRun run;
  const std::string report = folder + ".report";
  std::filesystem::create_directories(folder);
  pid_t child = fork();
  if (child < 0) return FullDiskRun{"fork failed", false};
  if (child == 0) {
    const bool mounted = mountSmallTmpfs(folder);
    fill();
    if (mounted) {
      fillUp(folder);
    } else {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{64, 64};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string failure = work();
    rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
    writeFile(report, failure);
    _exit(mounted ? 10 : 11);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 10 && WEXITSTATUS(status) != 11))
    return FullDiskRun{"the full-disk run ended badly (status " + std::to_string(status) + ")", false};
  run.tmpfs = WEXITSTATUS(status) == 10;
  run.failure = readFile(report);
  std::filesystem::remove(report);
  return run;
}

// The reason a full disk gives, on either kind of run.
inline bool isFullDiskReason(const std::string& text) {
  return text.find(std::strerror(ENOSPC)) != std::string::npos ||
         text.find(std::strerror(EFBIG)) != std::string::npos;
}
