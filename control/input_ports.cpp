#include "control/input_ports.h"

#include "base/settings.h"
#include "machine/memory_map.h"
#include "platform/keys.h"
#include "platform/platform.h"

int32_t swapKeys = 0;

namespace {

struct KeyFlags {
  int right, left, down, up;
  int button1, button2, button3, button4, button5, button6;
  int f1, f2, f3, f4;
};

int keyDown(int virtualKey) { return platformAsyncKeyState(virtualKey) != 0 ? 1 : 0; }

// The arrows are queried first, in the order the board's program was polled
// with, then the letters, then the function keys.
KeyFlags pollKeyboard() {
  KeyFlags k{};
  if (!swapKeys) {
    k.left = keyDown(VK_LEFT_KEY);
    k.right = keyDown(VK_RIGHT_KEY);
    k.up = keyDown(VK_UP_KEY);
    k.down = keyDown(VK_DOWN_KEY);
  } else {
    k.left = keyDown(VK_UP_KEY);
    k.right = keyDown(VK_DOWN_KEY);
    k.up = keyDown(VK_RIGHT_KEY);
    k.down = keyDown(VK_LEFT_KEY);
  }
  k.button1 = keyDown(VK_X_KEY);
  k.button2 = keyDown(VK_C_KEY);
  k.button3 = keyDown(VK_V_KEY);
  k.button4 = keyDown(VK_D_KEY);
  k.button5 = keyDown(VK_F_KEY);
  k.button6 = keyDown(VK_G_KEY);
  k.f1 = keyDown(VK_F1_KEY);
  k.f2 = keyDown(VK_F2_KEY);
  k.f3 = keyDown(VK_F3_KEY);
  k.f4 = keyDown(VK_F4_KEY);
  return k;
}

uint32_t activeLow(uint32_t pressedBits) { return ~pressedBits; }

uint32_t systemBits(const KeyFlags& k) { return uint32_t(k.f2 << 5 | k.f1 << 4 | k.f4 << 1 | k.f3); }

uint32_t player1Bits(const KeyFlags& k) {
  return uint32_t(k.button3 << 6 | k.button2 << 5 | k.button1 << 4 | k.up << 3 | k.down << 2 | k.left << 1 |
                  k.right);
}

uint32_t switchBits() {
  const MachineSwitches& s = machineSwitches;
  return uint32_t((s.testMode != 0) << 7 | (s.continueMode != 0) << 6 | (s.demoSounds != 0) << 5 |
                  (s.videoFlip != 0) << 4 | (s.freezeScreen != 0) << 3 | (s.freePlay != 0) << 2 |
                  (s.playerCount & 3));
}

uint32_t readSystem() { return activeLow(systemBits(pollKeyboard())); }
uint32_t readPlayer1() { return activeLow(player1Bits(pollKeyboard())); }

}  // namespace

uint8_t systemPort() { return uint8_t(readSystem()); }
uint8_t player1Port() { return uint8_t(readPlayer1()); }
uint8_t player2Port() {
  pollKeyboard();
  return 0xFF;
}
uint8_t switchPort() {
  pollKeyboard();
  return uint8_t(activeLow(switchBits()));
}

uint32_t inputPort1ReadByte(uint32_t address, const DataRegion*) {
  // (low nibble - 8) / 2: 1 player 1, 2 player 2, 3 switches; everything
  // else, including the wrapped values of nibbles below 8, the system port.
  uint32_t choice = ((address & 0xF) - 8) >> 1;
  KeyFlags keys = pollKeyboard();
  switch (choice) {
    case 1:
      return activeLow(player1Bits(keys));
    case 2:
      return activeLow(0);
    case 3:
      return activeLow(switchBits());
    default:
      return activeLow(systemBits(keys));
  }
}

uint32_t inputPort1ReadWord(uint32_t, const DataRegion*) { return readSystem(); }
uint32_t inputPort2ReadByte(uint32_t, const DataRegion*) { return readPlayer1(); }
uint32_t inputPort2ReadWord(uint32_t, const DataRegion*) { return readPlayer1(); }

void installInputPorts() {
  memoryMapSetInputPorts(
      InputPortHandlers{inputPort1ReadByte, inputPort1ReadWord, inputPort2ReadByte, inputPort2ReadWord});
}
