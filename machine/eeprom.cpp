/*
 * Models a serial EEPROM driven bit by bit through one byte and keeps its contents in a file.
 * eepromWrite follows the reset, clock and data lines and hands clocked bits to shiftBitIn, which
 * carries out a command once its last bit is in; eepromRead then gives the answer bits or the
 * ready state. These share the global eeprom, laid out by eepromConfig. eepromInit overwrites the
 * storage, so it has to run before eepromRestore or eepromLoad.
 */
#include "machine/eeprom.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/host_files.h"
#include "base/host_paths.h"

SerialEeprom eeprom;

namespace {

// Rises with each erase or write command, even one that leaves the byte unchanged; eepromInit and
// eepromLoad do not touch it.
uint64_t writeCount = 0;

void clearSerialBits() {
  eeprom.serialCount = 0;
  eeprom.serialBits[0] = '\0';
}

bool serialBegins(const char* command) {
  size_t length = std::strlen(command);
  return eeprom.serialCount >= length && std::memcmp(eeprom.serialBits, command, length) == 0;
}

// count bits after the first skip ones, most significant first.
uint32_t serialField(size_t skip, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value * 2 + uint32_t(eeprom.serialBits[skip + size_t(i)] == '1');
  return value;
}

void shiftBitIn() {
  // Further bits are dropped. The terminator at the full count needs one more place in serialBits.
  if (eeprom.serialCount >= EEPROM_MAX_SERIAL_BITS) return;
  eeprom.serialBits[eeprom.serialCount++] = eeprom.dataIn ? '1' : '0';
  eeprom.serialBits[eeprom.serialCount] = '\0';
  const size_t commandBits = 4;
  const size_t addressEnd = commandBits + size_t(eepromConfig.addressBits);
  // Testing for equality runs a command once, on its last bit: with 6 address and 8 data bits,
  // read and erase act at bit 10, write at bit 18.
  if (eeprom.serialCount == addressEnd && serialBegins(eepromConfig.readCommand)) {
    eeprom.dataOut = eeprom.data[serialField(commandBits, eepromConfig.addressBits)];
    eeprom.sending = true;
    clearSerialBits();
  } else if (eeprom.serialCount == addressEnd && serialBegins(eepromConfig.eraseCommand)) {
    eeprom.data[serialField(commandBits, eepromConfig.addressBits)] = 0x00;
    ++writeCount;
  } else if (eeprom.serialCount == addressEnd + size_t(eepromConfig.dataBits) &&
             serialBegins(eepromConfig.writeCommand)) {
    uint32_t address = serialField(commandBits, eepromConfig.addressBits);
    eeprom.data[address] = uint8_t(serialField(addressEnd, eepromConfig.dataBits));
    ++writeCount;
  }
}

bool folderWritable(const std::string& path) { return mayCreateFilesIn(folderOf(path)); }

EepromFileCheck problemOf(const FileOpenResult& opened) {
  switch (opened.problem) {
    case FileProblem::Missing:
      return {EepromFileState::Missing, opened.error};
    case FileProblem::Unreadable:
      return {EepromFileState::Unreadable, opened.error};
    default:
      return {EepromFileState::NotAFile, opened.error};
  }
}

}  // namespace

void eepromInit() {
  std::memset(eeprom.data, 0xFF, eepromSize());
  // Starts in reset with the clock high, so a first write with the clock bit set is no rising
  // edge.
  eeprom.resetLine = 1;
  eeprom.clockLine = 1;
  eeprom.dataIn = 0;
  eeprom.sending = false;
  clearSerialBits();
}

uint32_t eepromRead(uint32_t, const DataRegion*) {
  // The output is bit number dataBits. With 8 data bits and the byte 81 (hex) it is first 0; one
  // clock makes 103, giving 1, the next 207, giving 0.
  if (eeprom.sending) return (eeprom.dataOut >> eepromConfig.dataBits) & 1;
  if (eeprom.readyDelay > 0) {
    // Reading itself uses up the delay: after a reset five reads give 0, then 1 follows.
    --eeprom.readyDelay;
    return 0;
  }
  return 1;
}

// Gives what eepromRead would, but leaves the delay as it is.
uint32_t eepromPeek(uint32_t, const DataRegion*) {
  if (eeprom.sending) return (eeprom.dataOut >> eepromConfig.dataBits) & 1;
  return eeprom.readyDelay > 0 ? 0 : 1;
}

void eepromWrite(uint32_t, uint32_t value, const DataRegion*) {
  eeprom.dataIn = int(value & 1);
  eeprom.resetLine = (value & 0x80) ? 0 : 1;
  if (eeprom.resetLine) {
    eeprom.readyDelay = 5;
    clearSerialBits();
    eeprom.sending = false;
  }
  int clock = int((value >> 6) & 1);
  // Only a rising edge outside reset moves a bit: 81 then C1 (hex) shifts in a 1. clockLine
  // changes afterwards because this test needs the old level.
  if (clock && !eeprom.clockLine && !eeprom.resetLine) {
    if (eeprom.sending)
      eeprom.dataOut = eeprom.dataOut * 2 + 1;
    else
      shiftBitIn();
  }
  eeprom.clockLine = clock;
}

void eepromLoad(const uint8_t* bytes, size_t count) {
  std::memcpy(eeprom.data, bytes, count < eepromSize() ? count : eepromSize());
}

const uint8_t* eepromContents() { return eeprom.data; }

uint64_t eepromWriteCount() { return writeCount; }

EepromFileCheck eepromRestore(const char* path) {
  FileOpenResult opened;
  FILE* file = openRegularFile(path, &opened);
  if (!file) {
    EepromFileCheck check = problemOf(opened);
    if (check.state == EepromFileState::Missing) removeStaleFile((std::string(path) + ".tmp").c_str());
    return check;
  }
  uint64_t fileSize = 0;
  if (!openFileSize(file, fileSize)) {
    // Saved first, because fclose may change errno.
    int error = errno;
    std::fclose(file);
    return {EepromFileState::Unreadable, error};
  }
  if (fileSize != eepromSize()) {
    std::fclose(file);
    return {EepromFileState::WrongSize, 0, fileSize};
  }
  // Read aside, so a failed read leaves the EEPROM's contents alone.
  uint8_t bytes[EEPROM_STORAGE_SIZE];
  size_t got = std::fread(bytes, 1, eepromSize(), file);
  bool readFailed = std::ferror(file) != 0 || got != eepromSize();
  std::fclose(file);
  if (readFailed) return {EepromFileState::Unreadable, EIO};
  // Done before the write checks, so a file that cannot be written still supplies its contents.
  eepromLoad(bytes, got);
  std::string target;
  if (!replaceTarget(path, target)) return {EepromFileState::NotAFile, errno};
  // The rule of every file written: one without write permission bits is
  // read-only even for a user who could write it anyway.
  WriteResult writable = checkWriteTarget(path);
  if (writable.problem == WriteProblem::ReadOnly) return {EepromFileState::ReadOnly, writable.error};
  if (!writable.ok()) return {EepromFileState::NotAFile, writable.error};
  if (!folderWritable(target)) return {EepromFileState::FolderNotWritable, errno};
  removeStaleFile((target + ".tmp").c_str());  // the one name of older versions
  removeStaleTemporaries(path);
  return {EepromFileState::Usable, 0};
}

WriteResult eepromCreate(const char* path) { return writeNewFile(path, eeprom.data, eepromSize()); }

WriteResult eepromStore(const char* path) { return replaceFile(path, eeprom.data, eepromSize()); }
