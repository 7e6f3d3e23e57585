#include "base/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int failNextWrite = 0;
void (*beforeRename)(const char*) = nullptr;

// Removes what a failed save made, keeping the errno of the failure.
bool abandon(const std::string& path) {
  int error = errno;
  unlink(path.c_str());
  errno = error;
  return false;
}

// Writes the bytes into the new file fd and syncs it; the file is closed
// either way.
bool fillAndClose(int fd, const void* bytes, size_t count, mode_t mode, bool setMode) {
  bool ok = writeAll(fd, bytes, count) && (!setMode || fchmod(fd, mode) == 0) && syncFile(fd);
  int error = errno;
  if (close(fd) != 0 && ok) return false;
  errno = error;
  return ok;
}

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

int createNewFile(const char* path, mode_t mode) {
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
}

bool removeStaleFile(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return unlink(path) == 0 || errno == ENOENT;
}

bool writeAll(int fd, const void* bytes, size_t count) {
  if (failNextWrite) {
    errno = failNextWrite;
    failNextWrite = 0;
    return false;
  }
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(fd, p, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    p += written;
    count -= size_t(written);
  }
  return true;
}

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

FILE* openRegularForWriting(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !clearNonBlocking(fd) || ftruncate(fd, 0) != 0) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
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

bool replaceFile(const char* path, const void* bytes, size_t count, mode_t mode) {
  std::string target;
  if (!replaceTarget(path, target)) return false;
  std::string temporary = target + ".tmp";
  struct stat old {};
  bool replacing = stat(target.c_str(), &old) == 0;
  // A temporary file of an earlier, crashed save (or anything placed under
  // its name) goes first; the new one is created exclusively.
  if (!removeStaleFile(temporary.c_str())) {
    errno = EEXIST;
    return false;
  }
  int fd = createNewFile(temporary.c_str(), mode);
  if (fd < 0) return false;
  if (!fillAndClose(fd, bytes, count, old.st_mode & 07777, replacing)) return abandon(temporary);
  if (beforeRename) beforeRename(temporary.c_str());
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return abandon(temporary);
  syncFolderOf(target);
  return true;
}

void hostFilesBeforeRename(void (*hook)(const char*)) { beforeRename = hook; }

void hostFilesFailNextWrite(int error) { failNextWrite = error; }
