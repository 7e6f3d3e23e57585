// Opening and writing the files a user or a driver names: settings, driver,
// ROM, archive, EEPROM, swap and log files. Only regular files are opened
// (a FIFO or a device named like one never blocks or is read), and files
// that are written anew are created exclusively, never through a link that
// was placed where they belong.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Why a file could not be opened for reading.
enum class FileProblem {
  None,
  Missing,       // no such file
  DanglingLink,  // a link to a file that does not exist
  NotRegular,    // a folder, FIFO, device or socket
  Unreadable,    // exists but cannot be read: errno says why
  TooLarge,      // larger than its reader takes
};

struct FileOpenResult {
  FileProblem problem = FileProblem::None;
  int error = 0;  // errno of the failure (EISDIR for a folder)
};

// Whether anything has that name: a file, a folder, also a link to nothing.
bool entryExists(const std::string& path);

// Opens a regular file for binary reading, following links; null with the
// reason in result (when given) otherwise. Never blocks on a FIFO.
FILE* openRegularFile(const char* path, FileOpenResult* result = nullptr);

// Creates path as a new regular file for writing (O_EXCL, no link
// followed), with the permission bits given. -1 with errno on failure.
int createNewFile(const char* path, mode_t mode = 0666);
// Removes a stale regular file or link of that name; a folder or anything
// else is left alone. True when nothing of that name is left.
bool removeStaleFile(const char* path);
// Writes every byte (short writes and EINTR handled); false with errno set.
bool writeAll(int fd, const void* bytes, size_t count);
// fsync of the file, and of the folder holding path after a rename.
bool syncFile(int fd);
bool syncFolderOf(const std::string& path);
// The folder part of path ("." when it has none).
std::string folderOf(const std::string& path);

// Opens path for writing (created or truncated) only when it is or becomes a
// regular file; never blocks on a FIFO. Null with errno otherwise.
FILE* openRegularForWriting(const char* path);

// The file a save replaces: a link's target (so the link itself is kept),
// else path itself. False with errno when the link cannot be resolved.
bool replaceTarget(const char* path, std::string& target);

// Replaces path (a link's target) with the bytes, so that a failed or
// interrupted save never loses the old contents: a temporary file
// "TARGET.tmp" beside it (any stale one removed first) is created
// exclusively, written, given the old file's permission bits, synced, then
// renamed over the file, and the folder is synced. A new file gets mode.
// False with errno set; the old file is then as it was and no temporary file
// is left.
bool replaceFile(const char* path, const void* bytes, size_t count, mode_t mode = 0666);

// Test hook: called with the temporary file's name once it is written and
// synced, just before the rename (null: none).
void hostFilesBeforeRename(void (*hook)(const char* temporary));

// Test hook: the next writeAll fails with this errno (ENOSPC, EIO, ...)
// after writing nothing, as a full disk or a failing one would.
void hostFilesFailNextWrite(int error);
