// The Windows form of base/host_files.h: names are UTF-8 and reach the system
// through the wide-character calls. What Linux tells apart by a file's type
// is told here by the name (the devices CON, NUL, COM1, ...), by the handle
// (a pipe or a character device is no disk file) and by the reparse points
// (links and junctions). A replacement is a temporary file of a name of its
// own, flushed (FlushFileBuffers) and moved over the file with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). The writer keeps its
// temporary file open, which is what tells a live one from a stale one: a
// file anybody has open cannot be opened without sharing.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "base/host_files.h"
#include "base/host_files_internal.h"
#include "base/host_paths.h"

namespace {

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int lastErrno() { return errnoOfWindowsError(GetLastError()); }

bool failWith(int error) {
  errno = error;
  return false;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widePath(path).c_str()); }

bool isReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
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

uint32_t randomWord() { return uint32_t(std::random_device{}()); }

// What a link leads to, or the link itself when it leads nowhere (the
// handle then is invalid and the error ENOENT).
HANDLE openFollowing(const std::string& path) {
  return CreateFileW(widePath(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// A file is read-only by its attribute, or when this user may not write it.
WriteResult writableOrNot(const std::string& target, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) return writeProblem(WriteProblem::ReadOnly, EACCES);
  if (!mayWriteFile(target) && errno == EACCES) return writeProblem(WriteProblem::ReadOnly, EACCES);
  return {};
}

// The file the write puts in place (a link's target) and whether one is
// there now.
WriteResult resolveTarget(const char* path, WriteRule rule, std::string& target, bool& exists) {
  target = path ? path : "";
  exists = false;
  if (!path || !*path) return writeFailed(ENOENT);
  if (isDeviceName(path)) return writeProblem(WriteProblem::NotRegular, EINVAL);
  DWORD name = attributesOf(path);
  if (name == INVALID_FILE_ATTRIBUTES)
    return lastErrno() == ENOENT ? WriteResult{} : writeFailed(lastErrno());
  if (rule == WriteRule::New) return writeProblem(WriteProblem::Taken, EEXIST);
  if (isReparsePoint(name) && rule == WriteRule::ReplaceName) return {};
  if (isReparsePoint(name)) {
    HANDLE handle = openFollowing(path);
    if (handle == INVALID_HANDLE_VALUE)
      return lastErrno() == ENOENT ? writeProblem(WriteProblem::DanglingLink, ENOENT)
                                   : writeFailed(lastErrno());
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = GetFileInformationByHandle(handle, &information);
    bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    if (!known) return writeFailed(EIO);
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return writeProblem(WriteProblem::Folder, EISDIR);
    if (!disk) return writeProblem(WriteProblem::NotRegular, EINVAL);
    if (!replaceTarget(path, target)) return writeFailed(errno);
    exists = true;
    return writableOrNot(target, information.dwFileAttributes);
  }
  if (isFolder(name)) return writeProblem(WriteProblem::Folder, EISDIR);
  exists = true;
  return writableOrNot(target, name);
}

// The temporary file: created new, written by this writer alone, readable
// and movable by others (MoveFileExW opens it again to move it).
HANDLE createTemporary(const std::string& path, mode_t mode) {
  DWORD attributes = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  return CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     CREATE_NEW, attributes, nullptr);
}

void closeQuietly(int& fd) {
  if (fd >= 0) _close(fd);
  fd = -1;
}

// Windows refuses to replace a file while another writer's move over it is
// under way (access denied, or a sharing violation): the move is tried
// again for a while, as that one is soon done.
bool moveInPlace(const std::string& from, const std::string& to, DWORD flags) {
  const std::wstring source = widePath(from), target = widePath(to);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
    DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 1000) {
      SetLastError(error);
      return false;
    }
    Sleep(attempt < 10 ? 0 : 1);
  }
}

bool processRuns(long process) {
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
  if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  bool running = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
  CloseHandle(handle);
  return running;
}

}  // namespace

bool entryExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

FILE* openRegularFile(const char* path, FileOpenResult* result) {
  FileOpenResult local;
  FileOpenResult& r = result ? *result : local;
  r = FileOpenResult{};
  // A device is not even opened: opening some has effects of their own.
  DWORD attributes = attributesOf(path);
  if (isDeviceName(path) || isFolder(attributes)) {
    r.error = isDeviceName(path) ? EINVAL : EISDIR;
    r.problem = FileProblem::NotRegular;
    return nullptr;
  }
  HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    r.error = lastErrno();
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

bool openFileSize(FILE* file, uint64_t& size) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER bytes;
  if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &bytes)) return failWith(EBADF);
  size = uint64_t(bytes.QuadPart);
  return true;
}

namespace {

// FILETIME and LARGE_INTEGER times count 100 ns from 1601; 11644473600 s
// lie between it and 1970.
int64_t unixNanoseconds(int64_t ticks) { return (ticks - 116444736000000000) * 100; }

}  // namespace

// The file a link leads to, as stat() follows it on POSIX: a handle opened
// for no access at all follows reparse points and takes no share away from
// a writer. ChangeTime is the entry's change time (the creation time would
// not do: a file made again under a removed one's name gets its creation
// time back).
FileStamp fileStamp(const std::string& path) {
  if (isDeviceName(path)) return {};
  HANDLE handle =
      CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  const bool read = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                    GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard);
  CloseHandle(handle);
  if (!read || standard.Directory) return {};
  return FileStamp{true, uint64_t(standard.EndOfFile.QuadPart), unixNanoseconds(basic.LastWriteTime.QuadPart),
                   unixNanoseconds(basic.ChangeTime.QuadPart)};
}

// A stale file goes by a file of our own moved over its name, then deleted:
// a move replaces a link itself, where a delete may reach the file the link
// leads to (Wine deletes through a Unix link, which it shows as that file,
// and a link that leads nowhere looks absent there while its name is taken).
bool removeStaleFile(const char* path) {
  DWORD attributes = attributesOf(path);
  std::wstring wide = widePath(path);
  if (isFolder(attributes)) return isReparsePoint(attributes) && RemoveDirectoryW(wide.c_str());
  if (isDeviceName(path)) return false;
  std::string scratch = temporaryName(path, long(GetCurrentProcessId()), randomWord());
  HANDLE handle = CreateFileW(widePath(scratch).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failWith(lastErrno());
  CloseHandle(handle);
  if (!MoveFileExW(widePath(scratch).c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    int error = lastErrno();
    DeleteFileW(widePath(scratch).c_str());
    return failWith(error);
  }
  return DeleteFileW(wide.c_str()) || failWith(lastErrno());
}

long writeSome(int fd, const void* bytes, size_t count) {
  return _write(fd, bytes, count > (1u << 30) ? (1u << 30) : unsigned(count));
}

int closeDescriptor(int fd) { return _close(fd); }

FILE* writingStream(int fd) { return _fdopen(fd, "wb"); }

bool renameOver(const char* from, const char* to) {
  return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         failWith(lastErrno());
}

bool syncFile(int fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && (FlushFileBuffers(handle) || failWith(lastErrno()));
}

// MOVEFILE_WRITE_THROUGH has the move on the disk when it returns; Windows
// has no flush of a folder.
bool syncFolderOf(const std::string&) { return true; }

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

bool replaceTarget(const char* path, std::string& target) {
  if (!isReparsePoint(attributesOf(path))) {
    target = path;
    return true;
  }
  // The final name of what the link leads to, without the \\?\ that Windows
  // puts before it.
  HANDLE handle = openFollowing(path);
  if (handle == INVALID_HANDLE_VALUE) return failWith(lastErrno());
  std::wstring name(32768, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (length == 0 || length >= name.size()) return failWith(ENAMETOOLONG);
  name.resize(length);
  if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    name = L"\\\\" + name.substr(8);
  else if (name.compare(0, 4, L"\\\\?\\") == 0)
    name = name.substr(4);
  target = utf8Path(name);
  return true;
}

WriteResult checkWriteTarget(const char* path, WriteRule rule) {
  std::string target;
  bool exists = false;
  return resolveTarget(path, rule, target, exists);
}

WriteResult replacementBegin(FileReplacement& file, const char* path, mode_t mode, WriteRule rule) {
  file = FileReplacement{};
  file.rule = rule;
  bool exists = false;
  file.result = resolveTarget(path, rule, file.target, exists);
  if (!file.result.ok()) return file.result;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    file.temporary = temporaryName(file.target, long(GetCurrentProcessId()), randomWord());
    handle = createTemporary(file.temporary, mode);
    if (handle == INVALID_HANDLE_VALUE && lastErrno() != EEXIST) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    file.result = writeFailed(lastErrno());
    file.temporary.clear();
    return file.result;
  }
  file.fd = descriptorOf(handle, _O_WRONLY);
  if (file.fd < 0) {
    file.result = writeFailed(errno);
    DeleteFileW(widePath(file.temporary).c_str());
    file.temporary.clear();
  }
  return file.result;
}

bool replacementWriteAt(FileReplacement& file, uint64_t offset, const void* bytes, size_t count) {
  if (!file.result.ok() || file.fd < 0) return false;
  // As pwrite does: the place the next plain write goes stays where it was.
  long long at = _telli64(file.fd);
  if (at < 0 || _lseeki64(file.fd, static_cast<long long>(offset), SEEK_SET) < 0 ||
      !writeAll(file.fd, bytes, count) || _lseeki64(file.fd, at, SEEK_SET) < 0)
    file.result = writeFailed(errno);
  return file.result.ok();
}

// The bytes are on the disk (FlushFileBuffers) before the name moves; a new
// file moves only onto a name that is still free.
bool placeReplacement(const FileReplacement& file) {
  DWORD flags = file.rule == WriteRule::New ? MOVEFILE_WRITE_THROUGH
                                            : MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return moveInPlace(file.temporary, file.target, flags) || failWith(lastErrno());
}

void replacementAbandon(FileReplacement& file) {
  closeQuietly(file.fd);
  // The temporary file is this writer's own, made new: deleting it reaches nothing else.
  if (!file.temporary.empty()) DeleteFileW(widePath(file.temporary).c_str());
  file.temporary.clear();
}

void removeStaleTemporaries(const char* path) {
  std::string target;
  if (!path || !*path || !replaceTarget(path, target)) return;
  const std::string folder = folderOf(target);
  const std::string stem = temporaryStem(target);
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(widePath(folder + "\\" + stem + ".*.tmp").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::string entry = utf8Path(found.cFileName);
    long owner = temporaryOwner(entry, stem);
    if (owner == 0 || owner == long(GetCurrentProcessId()) || processRuns(owner)) continue;
    // A writer elsewhere (a shared folder) still has its file open: the file
    // is stale only when it opens without sharing.
    const std::string stale = folder + "\\" + entry;
    HANDLE handle = CreateFileW(widePath(stale).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    bool disk = isDiskFile(handle);
    CloseHandle(handle);
    if (disk) removeStaleFile(stale.c_str());
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
}
