#include "machine/eeprom.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"

const EepromConfig eepromConfig = {7, 8, "0110", "0101", "0111"};
SerialEeprom eeprom;

namespace {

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
  if (eeprom.serialCount >= EEPROM_MAX_SERIAL_BITS) return;
  eeprom.serialBits[eeprom.serialCount++] = eeprom.dataIn ? '1' : '0';
  eeprom.serialBits[eeprom.serialCount] = '\0';
  const size_t commandBits = 4;
  const size_t addressEnd = commandBits + size_t(eepromConfig.addressBits);
  if (eeprom.serialCount == addressEnd && serialBegins(eepromConfig.readCommand)) {
    eeprom.dataOut = eeprom.data[serialField(commandBits, eepromConfig.addressBits)];
    eeprom.sending = true;
    clearSerialBits();
  } else if (eeprom.serialCount == addressEnd && serialBegins(eepromConfig.eraseCommand)) {
    eeprom.data[serialField(commandBits, eepromConfig.addressBits)] = 0x00;
  } else if (eeprom.serialCount == addressEnd + size_t(eepromConfig.dataBits) &&
             serialBegins(eepromConfig.writeCommand)) {
    uint32_t address = serialField(commandBits, eepromConfig.addressBits);
    eeprom.data[address] = uint8_t(serialField(addressEnd, eepromConfig.dataBits));
  }
}

// Writes the whole file; a file it made but could not fill is removed again.
bool writeWhole(const char* path, const uint8_t* bytes, size_t count) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes, 1, count, file) == count;
  ok = (std::fflush(file) == 0) && ok;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace

size_t eepromSize() { return size_t(eepromConfig.dataBits) * (size_t(1) << eepromConfig.addressBits) / 8; }

void eepromInit() {
  if (eepromSize() > EEPROM_STORAGE_SIZE) {
    std::printf("Error: EEPROM too big");
    fatalExit();
  }
  std::memset(eeprom.data, 0xFF, eepromSize());
  eeprom.resetLine = 1;
  eeprom.clockLine = 1;
  eeprom.dataIn = 0;
  eeprom.sending = false;
  clearSerialBits();
}

uint32_t eepromRead(uint32_t, const DataRegion*) {
  if (eeprom.sending) return (eeprom.dataOut >> eepromConfig.dataBits) & 1;
  if (eeprom.readyDelay > 0) {
    --eeprom.readyDelay;
    return 0;
  }
  return 1;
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

void eepromRestore(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file) {
    uint8_t bytes[EEPROM_STORAGE_SIZE];
    size_t got = std::fread(bytes, 1, eepromSize(), file);
    std::fclose(file);
    eepromLoad(bytes, got);
    return;
  }
  // Only a file that is really missing is created; "x" refuses to replace
  // one that exists but could not be opened for reading.
  if (errno != ENOENT) return;
  file = std::fopen(path, "wbx");
  if (!file) return;
  std::fwrite(eeprom.data, 1, eepromSize(), file);
  std::fclose(file);
}

bool eepromStore(const char* path) {
  std::string temporary = std::string(path) + ".tmp";
  if (!writeWhole(temporary.c_str(), eeprom.data, eepromSize())) return false;
  if (std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
