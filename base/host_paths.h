// Paths as the host has them. Names are UTF-8 everywhere; on Windows they
// reach the system through its wide-character calls, and both '\' and '/'
// separate folders there.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A folder separator of this host: '/', and on Windows '\' as well.
bool isPathSeparator(char c);
// Whether path is absolute ("/..."; on Windows also "C:\...", "C:/..." and
// "\\server\share\...", and "\..." which names the current drive's root).
bool isAbsolutePath(const std::string& path);
// The current folder in UTF-8; empty when it cannot be had.
std::string currentFolder();
// Whether the last part of path names a device rather than a file: on
// Windows CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$ and CONOUT$ in any
// case, with or without an extension ("nul.txt" is the device too). Never
// on other hosts, whose devices are told from files by what the name is.
bool isDeviceName(const std::string& path);

// Whether path names a folder (following links).
bool isFolder(const std::string& path);
// Makes the folder path and those above it that are missing; true when a
// folder is there at the end (made by another program meanwhile counts),
// with error set by what failed otherwise.
bool makeFolders(const std::string& path, std::error_code& error);
// The UTF-8 name as the C++ library's path of this host (which on Windows
// would read a narrow name in the ANSI code page).
std::filesystem::path nativePath(const std::string& path);
// The C++ library's path as a UTF-8 name.
std::string utf8Name(const std::filesystem::path& path);

// What a folder holds, by name (UTF-8), each entry told a folder or not
// (following links); empty when the folder cannot be read.
struct FolderEntry {
  std::string name;
  bool folder = false;
};
std::vector<FolderEntry> folderEntries(const std::string& folder);

// Whether this user may write the file path (its permission, not the
// folder's), and may create files in the folder.
bool mayWriteFile(const std::string& path);
bool mayCreateFilesIn(const std::string& folder);

#ifdef _WIN32
// UTF-8 to the wide characters of the Windows calls and back; a name that
// is not UTF-8 gives an empty result.
std::wstring widePath(const std::string& path);
std::string utf8Path(const std::wstring& path);
// errno's value for a Windows error code (GetLastError()).
int errnoOfWindowsError(unsigned long error);
#endif
