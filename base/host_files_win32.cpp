// The Windows form of base/host_files.h: names are UTF-8 and reach the system
// through the wide-character calls. What Linux tells apart by a file's type
// is told here by the name (the devices CON, NUL, COM1, ...), by the handle
// (a pipe or a character device is no disk file) and by the reparse points
// (links and junctions, which a save never writes through blindly).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/host_files.h"
#include "base/host_paths.h"

namespace {

int failNextWrite = 0;
void (*beforeRename)(const char*) = nullptr;

bool failWith(int error) {
  errno = error;
  return false;
}

bool failWithLastError() { return failWith(errnoOfWindowsError(GetLastError())); }

// Removes what a failed save made, keeping the errno of the failure.
bool abandon(const std::string& path) {
  int error = errno;
  DeleteFileW(widePath(path).c_str());
  errno = error;
  return false;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widePath(path).c_str()); }

bool isReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A handle on a file of the disk: not a pipe, a console or another device,
// and not a folder.
bool isDiskFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(handle, &information) &&
         !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The handle as a C runtime descriptor, which owns it from then on.
int descriptorOf(HANDLE handle, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

bool fillAndClose(int fd, const void* bytes, size_t count) {
  bool ok = writeAll(fd, bytes, count) && syncFile(fd);
  int error = errno;
  if (_close(fd) != 0 && ok) return false;
  errno = error;
  return ok;
}

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

FILE* openRegularFile(const char* path, FileOpenResult* result) {
  FileOpenResult local;
  FileOpenResult& r = result ? *result : local;
  r = FileOpenResult{};
  // A device is not even opened: opening some has effects of their own.
  DWORD attributes = attributesOf(path);
  if (isDeviceName(path) ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    r.error = isDeviceName(path) ? EINVAL : EISDIR;
    r.problem = FileProblem::NotRegular;
    return nullptr;
  }
  HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    r.error = errnoOfWindowsError(GetLastError());
    if (r.error == ENOENT)
      r.problem = isReparsePoint(attributes) ? FileProblem::DanglingLink : FileProblem::Missing;
    else
      r.problem = FileProblem::Unreadable;
    return nullptr;
  }
  // The file opened is checked again, since the name may have changed.
  if (!isDiskFile(handle)) {
    CloseHandle(handle);
    r.error = EINVAL;
    r.problem = FileProblem::NotRegular;
    return nullptr;
  }
  int fd = descriptorOf(handle, _O_RDONLY);
  FILE* file = fd < 0 ? nullptr : _fdopen(fd, "rb");
  if (!file) {
    r.error = errno;
    r.problem = FileProblem::Unreadable;
    if (fd >= 0) _close(fd);
  }
  return file;
}

int createNewFile(const char* path, mode_t mode) {
  if (isDeviceName(path)) return failWith(EINVAL), -1;
  // CREATE_NEW fails on any name that is taken, a link among them: nothing is
  // written through a link placed where the file belongs.
  DWORD flags = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError(), -1;
  return descriptorOf(handle, _O_WRONLY);
}

// A stale file goes by a file of our own renamed over its name, then deleted:
// a rename replaces a link itself, where a delete may reach the file the link
// leads to (Wine deletes through a Unix link, which it shows as that file, and
// a link that leads nowhere looks absent there while its name is taken).
bool removeStaleFile(const char* path) {
  DWORD attributes = attributesOf(path);
  std::wstring wide = widePath(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A link to a folder goes; a folder stays.
    return isReparsePoint(attributes) && RemoveDirectoryW(wide.c_str());
  }
  if (isDeviceName(path)) return false;
  static unsigned scratchCount = 0;
  std::string scratch = std::string(path) + ".stale-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++scratchCount);
  HANDLE handle = CreateFileW(widePath(scratch).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
  CloseHandle(handle);
  if (!MoveFileExW(widePath(scratch).c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    failWithLastError();
    return abandon(scratch);
  }
  return DeleteFileW(wide.c_str()) || failWithLastError();
}

bool writeAll(int fd, const void* bytes, size_t count) {
  if (failNextWrite) {
    errno = failNextWrite;
    failNextWrite = 0;
    return false;
  }
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    unsigned chunk = count > (1u << 30) ? (1u << 30) : unsigned(count);
    int written = _write(fd, p, chunk);
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    p += written;
    count -= size_t(written);
  }
  return true;
}

bool syncFile(int fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && (FlushFileBuffers(handle) || failWithLastError());
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// MOVEFILE_WRITE_THROUGH has the rename on the disk when it returns; Windows
// has no flush of a folder.
bool syncFolderOf(const std::string&) { return true; }

FILE* openRegularForWriting(const char* path) {
  DWORD attributes = attributesOf(path);
  if (isDeviceName(path) ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    errno = EINVAL;
    return nullptr;
  }
  HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError(), nullptr;
  if (!isDiskFile(handle) || !SetEndOfFile(handle)) {
    CloseHandle(handle);
    errno = EINVAL;
    return nullptr;
  }
  int fd = descriptorOf(handle, _O_WRONLY);
  FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!file && fd >= 0) _close(fd);
  return file;
}

bool replaceTarget(const char* path, std::string& target) {
  if (!isReparsePoint(attributesOf(path))) {
    target = path;
    return true;
  }
  // The final name of what the link leads to, without the \\?\ that Windows
  // puts before it.
  HANDLE handle = CreateFileW(widePath(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
  wchar_t name[32768];
  DWORD length = GetFinalPathNameByHandleW(handle, name, DWORD(std::size(name)), FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (length == 0 || length >= std::size(name)) return failWith(ENAMETOOLONG);
  std::wstring final(name, length);
  if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    final = L"\\\\" + final.substr(8);
  else if (final.compare(0, 4, L"\\\\?\\") == 0)
    final = final.substr(4);
  target = utf8Path(final);
  return true;
}

bool replaceFile(const char* path, const void* bytes, size_t count, mode_t mode) {
  if (isDeviceName(path)) return failWith(EINVAL);
  std::string target;
  if (!replaceTarget(path, target)) return false;
  std::string temporary = target + ".tmp";
  DWORD old = attributesOf(target);
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) return failWith(EISDIR);
  // A temporary file of an earlier, crashed save (or anything placed under
  // its name) goes first; the new one is created exclusively.
  if (!removeStaleFile(temporary.c_str())) return failWith(EEXIST);
  int fd = createNewFile(temporary.c_str(), mode);
  if (fd < 0) return false;
  if (!fillAndClose(fd, bytes, count)) return abandon(temporary);
  if (beforeRename) beforeRename(temporary.c_str());
  // The bytes are on the disk (FlushFileBuffers above) before the name moves.
  if (!MoveFileExW(widePath(temporary).c_str(), widePath(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failWithLastError();
    return abandon(temporary);
  }
  return true;
}

void hostFilesBeforeRename(void (*hook)(const char*)) { beforeRename = hook; }

void hostFilesFailNextWrite(int error) { failNextWrite = error; }
