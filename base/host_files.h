// Opening and writing the files a user or a driver names: settings, driver,
// ROM, archive, EEPROM, state, picture, sound, swap and log files. Only
// regular files are opened (a FIFO or a device named like one never blocks
// or is read), and every file is written through one replacement (below).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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

// The size in bytes of a file open for reading; false with errno set.
bool openFileSize(FILE* file, uint64_t& size);
// What a reader of path would meet, without reading it (a FIFO or a device
// is not even opened): the problem, and a regular file's size in bytes.
FileOpenResult inspectRegularFile(const char* path, uint64_t& size);

// What a watcher compares to tell that a file changed: whether a regular
// file is there (following links), its size in bytes, its modification time
// and the time its entry last changed, in nanoseconds since 1970 (as fine as
// the host's file system keeps them). The second is set by the system alone
// (a new file, a rename over it, a touch), so a file removed and made again
// with its old size and modification time has another stamp. Two stamps of
// an unchanged file are equal.
struct FileStamp {
  bool present = false;
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::string& path);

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

// The file a save replaces: a link's target (so the link itself is kept),
// else path itself. False with errno when the link cannot be resolved.
bool replaceTarget(const char* path, std::string& target);

// ---- Writing a file -------------------------------------------------------
// Every file a program of the project writes goes through a replacement:
// the bytes go to a temporary file of a name no other writer uses (the
// process, a counter and a random word), created exclusively and never
// through a link, in the folder of the file it replaces; it is synced and
// renamed over that file, and the folder is synced. So a save that fails or
// is cut short (a full disk, a kill) leaves the old file whole, and programs
// saving into one folder at the same time never disturb each other.
//
// What may be written: an absent name, a regular file, or a link to a
// regular file (the file the link points to is replaced, the link kept).
// Refused with the file untouched: a folder, a FIFO, device or socket (never
// opened), a link to nothing, and a read-only file (no write permission bit
// at all, or none for this user: the same rule for every file).

enum class WriteProblem {
  None,
  Folder,        // the name is a folder
  NotRegular,    // a FIFO, device or socket
  DanglingLink,  // a link to a file that does not exist
  ReadOnly,      // a file that may not be replaced
  Taken,         // WriteRule::New: a file of that name is there already
  Failed,        // a step failed: error says why (ENOSPC for a full disk)
};

struct WriteResult {
  WriteProblem problem = WriteProblem::None;
  int error = 0;  // errno of the failure
  bool ok() const { return problem == WriteProblem::None; }
};

// Why, in words to follow "cannot write FILE: ": "it is a folder", "it is
// read-only", "No space left on device", ...
std::string writeProblemText(const WriteResult& result);

enum class WriteRule {
  Replace,      // the file (or the file a link points to) is replaced
  New,          // the name must still be free when the file is put in place
  ReplaceName,  // a scratch file of the program's own naming: a link under
                // its name is replaced itself, never followed
};

// What a write to path would meet, without writing anything.
WriteResult checkWriteTarget(const char* path, WriteRule rule = WriteRule::Replace);

// A replacement being written. Begin it, write, then commit or abandon it;
// after a failed write the commit abandons it and gives the failure.
struct FileReplacement {
  int fd = -1;
  std::string target;     // the file put in place: the path, or a link's target
  std::string temporary;  // where the bytes go until the commit
  WriteRule rule = WriteRule::Replace;
  WriteResult result;  // the first failure
};

// A new file gets mode (less the umask); a replaced one keeps the old file's
// permission bits.
WriteResult replacementBegin(FileReplacement& file, const char* path, mode_t mode = 0666,
                             WriteRule rule = WriteRule::Replace);
// False once anything failed (file.result says what).
bool replacementWrite(FileReplacement& file, const void* bytes, size_t count);
bool replacementWriteAt(FileReplacement& file, uint64_t offset, const void* bytes, size_t count);
// Syncs and puts the file in place. keepOpen leaves file.fd open on the file
// now in place, for a log written on (the caller closes it).
WriteResult replacementCommit(FileReplacement& file, bool keepOpen = false);
// Removes the temporary file; the old file stays as it was.
void replacementAbandon(FileReplacement& file);

// The whole file in one call.
WriteResult replaceFile(const char* path, const void* bytes, size_t count, mode_t mode = 0666);
WriteResult writeNewFile(const char* path, const void* bytes, size_t count, mode_t mode = 0666);

// A log, written on while the run goes: the file of the last run replaced at
// once (through a replacement, as every file written) and left open as a
// binary stream on the file now in place. Null with result saying why.
FILE* openLogFile(const char* path, mode_t mode, WriteResult& result);

// Renames from to to, in place of a file of that name there (a faulty file
// set aside under a name of its own); false with errno set.
bool renameOver(const char* from, const char* to);

// Removes the temporary files of path that a writer killed in the middle of
// a save left: those of a process that no longer runs, which nobody holds
// locked (a writer holds its temporary file locked). Nothing else is touched.
void removeStaleTemporaries(const char* path);

// Test hook: called with the temporary file's name once it is written and
// synced, just before the rename (null: none).
void hostFilesBeforeRename(void (*hook)(const char* temporary));

// Test hook: the next writeAll fails with this errno (ENOSPC, EIO, ...)
// after writing nothing, as a full disk or a failing one would.
void hostFilesFailNextWrite(int error);
