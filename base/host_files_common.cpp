// The parts of base/host_files.h that are the same on every host.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/host_files.h"
#include "base/host_files_internal.h"
#include "base/host_paths.h"

namespace {

// The errno for the next writeAll, 0 for none; writeAll clears it on use, so one setting fails one
// call.
int failNextWrite = 0;
void (*beforeRename)(const char*) = nullptr;

constexpr size_t TEMPORARY_NAME_ROOM = 200;

// Where the last name of path starts.
size_t lastNameAt(const std::string& path) {
  // Walks back from the end: "saves/a.bin" gives 6, a path without a separator 0, and one ending
  // in a separator its full length, hence an empty name.
  size_t at = path.size();
  while (at > 0 && !isPathSeparator(path[at - 1])) --at;
  return at;
}

WriteResult writeWhole(const char* path, const void* bytes, size_t count, mode_t mode, WriteRule rule) {
  FileReplacement file;
  if (!replacementBegin(file, path, mode, rule).ok()) return file.result;
  // The return value can be ignored: a failure stays in file.result, and the commit then abandons
  // the replacement and reports it.
  replacementWrite(file, bytes, count);
  return replacementCommit(file);
}

}  // namespace

std::string temporaryStem(const std::string& target) {
  std::string name = target.substr(lastNameAt(target));
  // Names that share their first 200 bytes also share a stem.
  if (name.size() > TEMPORARY_NAME_ROOM) name.resize(TEMPORARY_NAME_ROOM);
  return name;
}

std::string temporaryName(const std::string& target, long process, uint32_t random) {
  static std::atomic<uint32_t> counter{0};
  char suffix[64];
  // With a positive 64-bit process number the suffix takes at most 1+19+1+10+1+8+4 = 44
  // characters, so it fits the buffer, and 200+44 stays below 255.
  std::snprintf(suffix, sizeof suffix, ".%ld-%u-%08x.tmp", process, unsigned(++counter), unsigned(random));
  return target.substr(0, lastNameAt(target)) + temporaryStem(target) + suffix;
}

long temporaryOwner(const std::string& entry, const std::string& stem) {
  // The length test comes first, so the dot can be read at stem.size() and at least one character
  // follows it.
  if (entry.size() <= stem.size() + 1 || entry.compare(0, stem.size(), stem) != 0 ||
      entry[stem.size()] != '.')
    return 0;
  long pid = 0;
  unsigned count = 0, random = 0;
  int used = 0;
  std::string rest = entry.substr(stem.size() + 1);
  // %n is not counted among the 3 conversions. It is reached only if ".tmp" matched, otherwise
  // used stays 0; "12-3-0000abcd.tmp" gives 17, its full length, while one more character behind
  // it makes 18 and is refused.
  if (std::sscanf(rest.c_str(), "%ld-%u-%8x.tmp%n", &pid, &count, &random, &used) != 3 ||
      size_t(used) != rest.size())
    return 0;
  // %ld also accepts a minus sign, so negative numbers are turned into 0 here.
  return pid > 0 ? pid : 0;
}

std::string writeProblemText(const WriteResult& result) {
  switch (result.problem) {
    case WriteProblem::None:
      return "";
    case WriteProblem::Folder:
      return "it is a folder";
    case WriteProblem::NotRegular:
      return "it is not a plain file (a FIFO, device or socket)";
    case WriteProblem::DanglingLink:
      return "it is a link to a file that does not exist";
    case WriteProblem::ReadOnly:
      return "it is read-only";
    case WriteProblem::Taken:
      return "a file of that name is there already";
    case WriteProblem::Failed:
      break;
  }
  return std::strerror(result.error);
}

FileOpenResult inspectRegularFile(const char* path, uint64_t& size) {
  FileOpenResult opened;
  size = 0;
  FILE* file = openRegularFile(path, &opened);
  if (!file) return opened;
  // The errno is saved before fclose, which may change it; size is still 0 in this case.
  if (!openFileSize(file, size)) opened = FileOpenResult{FileProblem::Unreadable, errno};
  std::fclose(file);
  return opened;
}

bool replacementWrite(FileReplacement& file, const void* bytes, size_t count) {
  // After one failure later writes stop here, so file.result keeps the first cause.
  if (!file.result.ok() || file.fd < 0) return false;
  if (!writeAll(file.fd, bytes, count)) file.result = writeFailed(errno);
  return file.result.ok();
}

WriteResult replaceFile(const char* path, const void* bytes, size_t count, mode_t mode) {
  return writeWhole(path, bytes, count, mode, WriteRule::Replace);
}

WriteResult writeNewFile(const char* path, const void* bytes, size_t count, mode_t mode) {
  return writeWhole(path, bytes, count, mode, WriteRule::New);
}

FILE* openLogFile(const char* path, mode_t mode, WriteResult& result) {
  FileReplacement file;
  if (!replacementBegin(file, path, mode).ok()) {
    result = file.result;
    return nullptr;
  }
  result = replacementCommit(file, true);
  if (!result.ok()) return nullptr;
  FILE* stream = writingStream(file.fd);
  if (!stream) {
    result = writeFailed(errno);
    // The log is already in place under its name, so only the descriptor is left to release.
    closeDescriptor(file.fd);
  }
  return stream;
}

bool writeAll(int fd, const void* bytes, size_t count) {
  if (failNextWrite) {
    errno = failNextWrite;
    failNextWrite = 0;
    return false;
  }
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    long written = writeSome(fd, p, count);
    if (written <= 0) {
      // A write of 0 bytes sets no errno and would repeat forever, so it counts as a full disk.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    p += written;
    count -= size_t(written);
  }
  return true;
}

// The order matters: sync, close, then rename, so the name moves only once the bytes are synced.
// Any failure before the rename removes the temporary file and leaves the target alone.
WriteResult replacementCommit(FileReplacement& file, bool keepOpen) {
  if (file.fd < 0 && file.result.ok()) file.result = writeFailed(EBADF);
  if (file.result.ok() && !syncFile(file.fd)) file.result = writeFailed(errno);
  if (file.result.ok() && !keepOpen) {
    int fd = file.fd;
    // Cleared before the close, so that replacementAbandon does not close the same descriptor
    // again if the close fails.
    file.fd = -1;
    if (closeDescriptor(fd) != 0) file.result = writeFailed(errno);
  }
  if (!file.result.ok()) {
    WriteResult result = file.result;
    replacementAbandon(file);
    return file.result = result;
  }
  if (beforeRename) beforeRename(file.temporary.c_str());
  if (!placeReplacement(file)) {
    // errno is read before replacementAbandon, whose own calls may overwrite it.
    WriteResult result = errno == EEXIST && file.rule == WriteRule::New
                             ? writeProblem(WriteProblem::Taken, EEXIST)
                             : writeFailed(errno);
    replacementAbandon(file);
    return file.result = result;
  }
  // The temporary name no longer exists after the move; clearing it leaves a later
  // replacementAbandon nothing to delete.
  file.temporary.clear();
  syncFolderOf(file.target);
  return file.result;
}

void hostFilesBeforeRename(void (*hook)(const char*)) { beforeRename = hook; }

void hostFilesFailNextWrite(int error) { failNextWrite = error; }
