// The CPS-2 serial EEPROM: 128 words of 8 bits that the game drives bit by
// bit (data in on bit 0, clock on bit 6, chip select on bit 7 of its port),
// and the "%s.EPM" file that keeps its contents between runs.
#pragma once
#include <cstddef>
#include <cstdint>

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

extern const EepromConfig eepromConfig;
extern SerialEeprom eeprom;

// Bytes of the contents: dataBits x 2^addressBits / 8.
size_t eepromSize();

// Blanks the contents (0xFF) and deselects the chip. A configuration larger
// than the storage prints "Error: EEPROM too big" and ends the program.
void eepromInit();

// Handlers of the EEPROM region (both byte and word tables); the address is
// not used.
uint32_t eepromRead(uint32_t address, const DataRegion* region);
void eepromWrite(uint32_t address, uint32_t value, const DataRegion* region);

// The contents as file bytes. A shorter image fills only its bytes; the rest
// keep their value.
void eepromLoad(const uint8_t* bytes, size_t count);
const uint8_t* eepromContents();

// At game load: reads the file into the blank device; when no file exists
// creates one with the blank contents (never replacing one that appears
// meanwhile). A file that exists but cannot be read is left alone.
void eepromRestore(const char* path);
// At game unload: writes the contents to a temporary file beside the old one
// and renames it over, so a failed write never loses the old file. False
// when the contents could not be stored.
bool eepromStore(const char* path);
