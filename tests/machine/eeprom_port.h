// The EEPROM's port driven the way a game drives it: data bit with the clock
// low, then the rising edge, the chip selected throughout a command.
#pragma once
#include <cstdint>
#include <string>

#include "machine/eeprom.h"

namespace eeprom_port {

constexpr uint32_t SELECT = 0x80;
constexpr uint32_t CLOCK = 0x40;

inline void clockBit(int bit) {
  eepromWrite(0, SELECT | uint32_t(bit), nullptr);
  eepromWrite(0, SELECT | CLOCK | uint32_t(bit), nullptr);
}

inline void clockBits(const std::string& bits) {
  for (char c : bits) clockBit(c == '1');
}

inline void deselect() { eepromWrite(0, 0, nullptr); }

inline std::string bitsOf(uint32_t value, int count) {
  std::string s;
  for (int i = count - 1; i >= 0; --i) s.push_back(((value >> i) & 1) ? '1' : '0');
  return s;
}

// The write command: 0101, seven address bits, eight data bits.
inline void writeWord(uint32_t address, uint32_t value) {
  deselect();
  clockBits("0101" + bitsOf(address, 7) + bitsOf(value, 8));
  deselect();
}

}  // namespace eeprom_port
