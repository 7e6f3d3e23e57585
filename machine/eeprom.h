// The CPS-2 serial EEPROM: 128 words of 8 bits that the game drives bit by
// bit (data in on bit 0, clock on bit 6, chip select on bit 7 of its port),
// and the "%s.EPM" file that keeps its contents between runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/host_files.h"
#include "cpu68k/cpu68k.h"

struct EepromConfig {
  int addressBits;
  int dataBits;
  const char* readCommand;  // bits in clocking order
  const char* writeCommand;
  const char* eraseCommand;
};

constexpr size_t EEPROM_STORAGE_SIZE = 1024;
constexpr size_t EEPROM_MAX_SERIAL_BITS = 39;

struct SerialEeprom {
  uint8_t data[EEPROM_STORAGE_SIZE];
  char serialBits[EEPROM_MAX_SERIAL_BITS + 1];
  size_t serialCount;
  int dataIn;
  int resetLine;  // 1 while the chip is deselected
  int clockLine;
  bool sending;  // a read is shifting data out
  uint32_t dataOut;
  int readyDelay;  // status reads that still answer busy
};

constexpr EepromConfig eepromConfig = {7, 8, "0110", "0101", "0111"};
extern SerialEeprom eeprom;

// Bytes of the contents: dataBits x 2^addressBits / 8.
constexpr size_t eepromSize() {
  return size_t(eepromConfig.dataBits) * (size_t(1) << eepromConfig.addressBits) / 8;
}
// The configuration is fixed in the program, so a device larger than its
// storage is refused by the compiler.
static_assert(eepromSize() <= EEPROM_STORAGE_SIZE, "EEPROM too big");

// Blanks the contents (0xFF) and deselects the chip.
void eepromInit();

// Handlers of the EEPROM region (both byte and word tables); the address is
// not used.
uint32_t eepromRead(uint32_t address, const DataRegion* region);
// What eepromRead gives, without counting a busy read.
uint32_t eepromPeek(uint32_t address, const DataRegion* region);
void eepromWrite(uint32_t address, uint32_t value, const DataRegion* region);

// Write and erase commands the device has carried out since the program
// started: what tells a write of the game's own from contents put in place
// by a saved state or a file.
uint64_t eepromWriteCount();

// The contents as file bytes. A shorter image fills only its bytes; the rest
// keep their value.
void eepromLoad(const uint8_t* bytes, size_t count);
const uint8_t* eepromContents();

// What the EEPROM file allows this run (errno of the failure in error).
enum class EepromFileState {
  Usable,             // read, and replaced at unload
  Missing,            // no file yet: eepromCreate makes it
  ReadOnly,           // read, but the file may not be replaced
  FolderNotWritable,  // read, but its folder takes no new file
  Unreadable,         // exists but cannot be read: left alone
  NotAFile,           // a folder, FIFO, device or a link to nothing: left alone
  WrongSize,          // a regular file of another size than the record: left alone
};
struct EepromFileCheck {
  EepromFileState state;
  int error;
  uint64_t size = 0;  // bytes of a WrongSize file
};

// At game load, into the blank device: reads the file when it is a readable
// regular file (a link is followed) of exactly eepromSize() bytes, says what
// a save may do with it, and removes a temporary file a crashed save left
// beside it. A file of any other size is no record of this device (another
// game's, another emulator's, a truncated copy): it is neither read nor
// replaced.
EepromFileCheck eepromRestore(const char* path);
// Creates the missing file with the contents (never replacing or writing
// through anything that appeared meanwhile: WriteProblem::Taken then).
WriteResult eepromCreate(const char* path);
// At game unload: replaces the file (the file a link points to) with the
// contents through replaceFile, so a failed save never loses the old ones.
WriteResult eepromStore(const char* path);
