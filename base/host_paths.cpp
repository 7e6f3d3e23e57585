/*
 * Answers questions about paths and folders, with one set of bodies for Windows and one for POSIX
 * chosen when compiling. Callers hand over and get back narrow UTF-8 names: on Windows these pass
 * through widePath before a system call and utf8Path after it, while on POSIX the bytes go through
 * unchanged. The two functions above the split serve both hosts because they lean on nativePath,
 * utf8Name and isFolder. When a write check says no, the reason is left in errno on either host.
 */
#include "base/host_paths.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool makeFolders(const std::string& path, std::error_code& error) {
  std::filesystem::create_directories(nativePath(path), error);
  // Asks the disk instead of using create_directories' result, which is false when the folder was
  // already there.
  return isFolder(path);
}

std::vector<FolderEntry> folderEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(nativePath(folder), error);
  // The error_code forms do not throw. A failed step ends the loop, and the entries gathered
  // before it are still returned.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Kept apart from error so that an entry whose kind cannot be read, such as a dangling link,
    // is listed as no folder and does not end the loop.
    std::error_code kind;
    entries.push_back({utf8Name(it->path().filename()), it->is_directory(kind)});
  }
  return entries;
}

#ifdef _WIN32

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(widePath(path)); }

std::string utf8Name(const std::filesystem::path& path) { return utf8Path(path.native()); }

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

bool isAbsolutePath(const std::string& path) {
  if (!path.empty() && isPathSeparator(path[0])) return true;
  // The separator is required because "C:name" is relative to the current folder of drive C. The
  // cast matters too: isalpha is undefined for the negative values that UTF-8 bytes take in a
  // signed char.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         isPathSeparator(path[2]);
}

std::wstring widePath(const std::string& path) {
  if (path.empty()) return {};
  // The first call only measures, the second fills. MB_ERR_INVALID_CHARS makes malformed UTF-8
  // yield length 0 instead of replacement characters.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), int(path.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), int(path.size()), wide.data(), length);
  return wide;
}

std::string utf8Path(const std::wstring& path) {
  if (path.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// Several Windows codes share one errno value. An unlisted code, even 0, becomes EIO, so the
// result is never zero.
int errnoOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return EISDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

std::string currentFolder() {
  // This length counts the terminating null, the second call's does not: "C:\a" gives 5, then 4.
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring folder(length, L'\0');
  DWORD got = GetCurrentDirectoryW(length, folder.data());
  // A value of length or more means the current folder grew longer between the two calls, so the
  // buffer does not hold it.
  if (got == 0 || got >= length) return {};
  folder.resize(got);
  return utf8Path(folder);
}

bool isDeviceName(const std::string& path) {
  // Walks back to the start of the last part. The test at 2 stops after a drive's colon, so
  // "C:nul" gives "nul" without any separator.
  size_t start = path.size();
  while (start > 0 && !isPathSeparator(path[start - 1]) && !(start == 2 && path[1] == ':')) --start;
  std::string name = path.substr(start);
  // The device is named by what stands before the first dot, and before any
  // trailing spaces (which Windows drops).
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (name == device) return true;
  // Exactly four characters: "COM1" matches, "COM0" and "COM10" do not.
  return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
         name[3] >= '1' && name[3] <= '9';
}

bool isFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool mayWriteFile(const std::string& path) {
  std::wstring wide = widePath(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = errnoOfWindowsError(GetLastError());
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return false;
  }
  // OPEN_EXISTING neither creates nor truncates, so the check leaves the contents alone. Sharing
  // everything lets it succeed beside other programs' open handles where their own sharing allows.
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errnoOfWindowsError(GetLastError());
    return false;
  }
  CloseHandle(file);
  return true;
}

bool mayCreateFilesIn(const std::string& folder) {
  // Windows grants folder access through lists no simple call reads: a file
  // made and gone again is the answer.
  std::string probe = folder + "\\.bravik-probe-" + std::to_string(GetCurrentProcessId());
  // CREATE_NEW fails if the name exists, so no existing file is touched, and the process id keeps
  // two running programs from colliding.
  HANDLE file = CreateFileW(widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errnoOfWindowsError(GetLastError());
    return false;
  }
  // Closing the handle is what deletes the probe.
  CloseHandle(file);
  return true;
}

#else

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string utf8Name(const std::filesystem::path& path) { return path.native(); }

bool isPathSeparator(char c) { return c == '/'; }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string currentFolder() {
  char folder[4096];
  // getcwd returns null when the path and its terminator do not fit in the buffer, which gives the
  // empty string.
  return getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

bool isDeviceName(const std::string&) { return false; }

bool isFolder(const std::string& path) {
  struct stat info;
  // info is filled only when stat succeeds, hence the order of the tests.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool mayWriteFile(const std::string& path) {
  // AT_EACCESS checks the effective user and group, the ones a real open is judged by.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool mayCreateFilesIn(const std::string& folder) {
  // Adding an entry to a folder takes search permission as well as write permission.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

#endif
