/*
 * Turns the engine's current picture into a numbered PNG file that takes the place of no other.
 * takeSnapshot gets the set name and the picture from the engine and hands them to writeSnapshot,
 * which reads the folder once for the highest number in use and tries the numbers above it until a
 * file is created. The outcome travels back in SnapshotResult, and takeSnapshot turns it into a
 * log line or a message box.
 */
#include "desktop/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "base/message_log.h"
#include "control/engine.h"
#include "platform/platform.h"

namespace {

std::string fileName(const std::string& set, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return set + "-" + digits + ".png";
}

// The number in "SET-NNNN.png", or 0 for any other name.
int numberOf(const std::string& name, const std::string& set) {
  // The 9 is "-", four digits and ".png" (1 + 4 + 4). Testing the whole length first keeps the
  // indexing below within the name.
  const size_t length = set.size() + 9;
  if (name.size() != length || name.compare(0, set.size(), set) != 0 || name[set.size()] != '-' ||
      name.compare(length - 4, 4, ".png") != 0)
    return 0;
  int number = 0;
  for (size_t i = set.size() + 1; i < length - 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// Gives 0 when the set has no snapshot yet, so numbering starts at 1. Gaps are not filled: with
// 0001 and 0003 there, the next is 0004.
int highestNumber(const std::string& folder, const std::string& set) {
  int highest = 0;
  for (const FolderEntry& entry : folderEntries(folder))
    highest = std::max(highest, numberOf(entry.name, set));
  return highest;
}

// A folder of that name (or a link to one) is taken as it is.
bool makeFolder(const std::string& folder, std::string* error) {
  std::error_code failure;
  if (makeFolders(folder, failure)) return true;
  const std::string why = entryExists(folder) ? std::strerror(ENOTDIR) : failure.message();
  *error = "cannot make the folder " + folder + ": " + why;
  return false;
}

// The file is new: an existing one of the name makes the next number be tried.
bool writeNew(const std::string& path, const std::vector<uint8_t>& png, bool* taken, std::string* error) {
  WriteResult written = writeNewFile(path.c_str(), png.data(), png.size(), 0644);
  *taken = written.problem == WriteProblem::Taken;
  // Also set when the name is taken; writeSnapshot clears it if a later number succeeds.
  if (!written.ok()) *error = "cannot write " + path + ": " + writeProblemText(written);
  return written.ok();
}

}  // namespace

SnapshotResult writeSnapshot(const std::string& folder, const std::string& set,
                             const std::vector<uint8_t>& png) {
  SnapshotResult result;
  // Tested before makeFolder, so an empty picture leaves no new folder behind.
  if (png.empty()) {
    result.error = "the picture could not be made into a PNG";
    return result;
  }
  if (!makeFolder(folder, &result.error)) return result;
  // The folder may change after the scan, so a taken name moves on to the next number. When 9999
  // is already there, the loop does not run at all.
  for (int number = highestNumber(folder, set) + 1; number <= SNAPSHOT_NUMBER_LIMIT; ++number) {
    const std::string path = folder + "/" + fileName(set, number);
    bool taken = false;
    if (writeNew(path, png, &taken, &result.error)) {
      result.written = true;
      result.path = path;
      result.error.clear();
      return result;
    }
    // Another number would not help against any other failure, so its error text goes back as it
    // is.
    if (!taken) return result;
  }
  result.error = folder + " holds " + set + "-" + std::to_string(SNAPSHOT_NUMBER_LIMIT) +
                 ".png already: no number is left";
  return result;
}

std::string takeSnapshot(const std::string& folder) {
  const std::string set = engineGameSetName();
  if (set.empty()) {
    messageLogWrite("Snapshot: no game is loaded\n");
    return "";
  }
  SnapshotResult result = writeSnapshot(folder, set, enginePicturePng(engineFrame()));
  if (!result.written) {
    platformMessageBox(("The snapshot was not written: " + result.error).c_str(), "Error");
    return "";
  }
  messageLogWrite("Snapshot written: %s\n", result.path.c_str());
  return result.path;
}
