#include "base/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/host_files_internal.h"

namespace {

// Back to blocking reads and writes once the file is known to be regular.
bool clearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A name that is missing but still a link points at nothing.
FileProblem missingOrDangling(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 && S_ISLNK(info.st_mode) ? FileProblem::DanglingLink : FileProblem::Missing;
}

}  // namespace

bool entryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

FILE* openRegularFile(const char* path, FileOpenResult* result) {
  FileOpenResult local;
  FileOpenResult& r = result ? *result : local;
  r = FileOpenResult{};
  // A device is not even opened (opening some has effects of its own); the
  // file opened is checked again, since the name may change in between.
  struct stat before;
  if (stat(path, &before) == 0 && !S_ISREG(before.st_mode)) {
    r.error = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    r.problem = FileProblem::NotRegular;
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO without a writer returns at once.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    r.problem = (errno == ENOENT || errno == ENOTDIR) ? missingOrDangling(path) : FileProblem::Unreadable;
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !clearNonBlocking(fd)) {
    r.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    r.problem = FileProblem::NotRegular;
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    r.error = errno;
    r.problem = FileProblem::Unreadable;
    close(fd);
  }
  return file;
}

bool openFileSize(FILE* file, uint64_t& size) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return false;
  size = uint64_t(info.st_size);
  return true;
}

FileStamp fileStamp(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return FileStamp{true, uint64_t(info.st_size),
                   int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec),
                   int64_t(info.st_ctim.tv_sec) * 1000000000 + int64_t(info.st_ctim.tv_nsec)};
}

bool removeStaleFile(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return unlink(path) == 0 || errno == ENOENT;
}

long writeSome(int fd, const void* bytes, size_t count) {
  for (;;) {
    ssize_t written = write(fd, bytes, count);
    if (written >= 0 || errno != EINTR) return long(written);
  }
}

int closeDescriptor(int fd) { return close(fd); }

FILE* writingStream(int fd) { return fdopen(fd, "wb"); }

bool renameOver(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool syncFile(int fd) { return fsync(fd) == 0; }

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncFolderOf(const std::string& path) {
  int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder (EINVAL): nothing more can be done there.
  bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

bool replaceTarget(const char* path, std::string& target) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return true;
  }
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  target = resolved;
  return true;
}

namespace {

// A file without any write permission bit is read-only even for a user the
// system would let write it (root); otherwise the user's own access counts.
WriteResult writableOrNot(const std::string& target, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return writeProblem(WriteProblem::ReadOnly, EACCES);
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS))
    return writeProblem(WriteProblem::ReadOnly, errno);
  return {};
}

WriteResult kindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return writeProblem(WriteProblem::Folder, EISDIR);
  if (!S_ISREG(info.st_mode)) return writeProblem(WriteProblem::NotRegular, EINVAL);
  return {};
}

// The file the write puts in place (a link's target) and whether one is
// there now (its status in old).
WriteResult resolveTarget(const char* path, WriteRule rule, std::string& target, struct stat& old,
                          bool& exists) {
  target = path;
  exists = false;
  if (!path || !*path) return writeFailed(ENOENT);
  struct stat name;
  if (lstat(path, &name) != 0) return errno == ENOENT ? WriteResult{} : writeFailed(errno);
  if (rule == WriteRule::New) return writeProblem(WriteProblem::Taken, EEXIST);
  if (S_ISLNK(name.st_mode) && rule == WriteRule::ReplaceName) return {};
  if (S_ISLNK(name.st_mode)) {
    if (stat(path, &old) != 0)
      return errno == ENOENT ? writeProblem(WriteProblem::DanglingLink, ENOENT) : writeFailed(errno);
    if (WriteResult kind = kindOf(old); !kind.ok()) return kind;
    if (!replaceTarget(path, target)) return writeFailed(errno);
  } else {
    old = name;
    if (WriteResult kind = kindOf(old); !kind.ok()) return kind;
  }
  exists = true;
  return writableOrNot(target, old);
}

uint32_t randomWord() {
  uint32_t word = 0;
  if (getrandom(&word, sizeof word, GRND_NONBLOCK) != sizeof word) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    word = uint32_t(now.tv_nsec) ^ uint32_t(now.tv_sec) * 2654435761u;
  }
  return word;
}

void closeQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The temporary file is linked to the name only when that is still free.
bool renameKeepingExisting(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

}  // namespace

WriteResult checkWriteTarget(const char* path, WriteRule rule) {
  std::string target;
  struct stat old {};
  bool exists = false;
  return resolveTarget(path, rule, target, old, exists);
}

WriteResult replacementBegin(FileReplacement& file, const char* path, mode_t mode, WriteRule rule) {
  file = FileReplacement{};
  file.rule = rule;
  struct stat old {};
  bool exists = false;
  file.result = resolveTarget(path, rule, file.target, old, exists);
  if (!file.result.ok()) return file.result;
  for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
    file.temporary = temporaryName(file.target, long(getpid()), randomWord());
    file.fd =
        open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) {
    file.result = writeFailed(errno);
    file.temporary.clear();
    return file.result;
  }
  // Held while the writer has it open: one that nobody holds, of a process
  // that no longer runs, is a stale one (removeStaleTemporaries).
  flock(file.fd, LOCK_EX | LOCK_NB);
  if (exists) {
    // The replaced file's owner where this user may give it (a save by root
    // keeps a user's file the user's), then its permission bits.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      [[maybe_unused]] int ignored = fchown(file.fd, old.st_uid, old.st_gid);
    }
    if (fchmod(file.fd, old.st_mode & 07777) != 0) {
      file.result = writeFailed(errno);
      replacementAbandon(file);
      return file.result;
    }
  }
  return file.result;
}

bool replacementWriteAt(FileReplacement& file, uint64_t offset, const void* bytes, size_t count) {
  if (!file.result.ok() || file.fd < 0) return false;
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = pwrite(file.fd, p, count, off_t(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      file.result = writeFailed(written == 0 ? ENOSPC : errno);
      return false;
    }
    p += written, offset += uint64_t(written), count -= size_t(written);
  }
  return true;
}

bool placeReplacement(const FileReplacement& file) {
  return file.rule == WriteRule::New ? renameKeepingExisting(file.temporary.c_str(), file.target.c_str())
                                     : std::rename(file.temporary.c_str(), file.target.c_str()) == 0;
}

void replacementAbandon(FileReplacement& file) {
  closeQuietly(file.fd);
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}

void removeStaleTemporaries(const char* path) {
  std::string target;
  if (!path || !*path || !replaceTarget(path, target)) return;
  const std::string folder = folderOf(target);
  const std::string name = temporaryStem(target);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    long owner = temporaryOwner(entry->d_name, name);
    if (owner == 0 || owner == long(getpid())) continue;
    if (kill(pid_t(owner), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
    // Another host's writer (a shared folder) holds its file locked.
    const std::string stale = folder + "/" + entry->d_name;
    int fd = open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(stale.c_str());
    close(fd);
  }
  closedir(listing);
}
