#include "control/input_ports.h"

#include "base/settings.h"
#include "machine/memory_map.h"

namespace {

EngineInput controls{};

// The ports that carry controls, and for each the bits pressed in a frame's
// controls that no read of the port has answered yet: a press that came and
// went before the game looked stays pressed until one read has seen it.
enum ControlPort { SYSTEM_PORT, PLAYER1_PORT, PLAYER2_PORT, EXTRA_BUTTONS_PORT, CONTROL_PORT_COUNT };
uint32_t latched[CONTROL_PORT_COUNT] = {};

// Inverts all 32 bits, so unassigned bits and those above the port byte read 1. The port byte
// functions cut the result to 8 bits; the read handlers return it whole.
uint32_t activeLow(uint32_t pressedBits) { return ~pressedBits; }

uint32_t bit(bool pressed, int position) { return uint32_t(pressed) << position; }

// Coins on bits 0 and 1, starts on bits 4 and 5, as the boards wire them.
uint32_t systemBits() {
  // Player 1's start with player 2's coin gives 0x12, which the port shows as 0xED.
  const EnginePlayer& p1 = controls.players[0];
  const EnginePlayer& p2 = controls.players[1];
  return bit(p2.start, 5) | bit(p1.start, 4) | bit(p2.coin, 1) | bit(p1.coin, 0);
}

// Bit 7 stays 0 here and so reads 1; buttons 3 to 5 have no bit in this byte.
uint32_t playerBits(const EnginePlayer& p) {
  return bit(p.buttons[2], 6) | bit(p.buttons[1], 5) | bit(p.buttons[0], 4) | bit(p.up, 3) | bit(p.down, 2) |
         bit(p.left, 1) | bit(p.right, 0);
}

// Buttons 4-6 of player 1 on bits 0-2, of player 2 on bits 4-6.
uint32_t extraButtonBits() {
  const EnginePlayer& p1 = controls.players[0];
  const EnginePlayer& p2 = controls.players[1];
  return bit(p2.buttons[5], 6) | bit(p2.buttons[4], 5) | bit(p2.buttons[3], 4) | bit(p1.buttons[5], 2) |
         bit(p1.buttons[4], 1) | bit(p1.buttons[3], 0);
}

uint32_t pressedBits(ControlPort port) {
  switch (port) {
    case SYSTEM_PORT:
      return systemBits();
    case PLAYER1_PORT:
      return playerBits(controls.players[0]);
    case PLAYER2_PORT:
      return playerBits(controls.players[1]);
    default:
      return extraButtonBits();
  }
}

uint32_t switchBits() {
  const MachineSwitches& s = machineSwitches;
  // Test mode is on from either the stored switch or the host's test control.
  return bit(s.testMode != 0 || controls.test, 7) | bit(s.continueMode != 0, 6) | bit(s.demoSounds != 0, 5) |
         bit(s.videoFlip != 0, 4) | bit(s.freezeScreen != 0, 3) | bit(s.freePlay != 0, 2) |
         uint32_t(s.playerCount & 3);
}

// A read answers the held controls and the latched presses, and hands the
// latched ones over: from now on the port follows the controls alone.
uint32_t readPort(ControlPort port) {
  uint32_t pressed = pressedBits(port) | latched[port];
  latched[port] = 0;
  return activeLow(pressed);
}
uint32_t peekPort(ControlPort port) { return activeLow(pressedBits(port) | latched[port]); }

}  // namespace

void inputPortsSetState(const EngineInput& input) {
  controls = input;
  for (int port = 0; port < CONTROL_PORT_COUNT; ++port) latched[port] |= pressedBits(ControlPort(port));
}

static_assert(int(CONTROL_PORT_COUNT) == INPUT_PORT_LATCHES);

const EngineInput& inputPortsState() { return controls; }

void inputPortsLatches(uint32_t out[INPUT_PORT_LATCHES]) {
  for (int port = 0; port < CONTROL_PORT_COUNT; ++port) out[port] = latched[port];
}

void inputPortsRestore(const EngineInput& input, const uint32_t latches[INPUT_PORT_LATCHES]) {
  controls = input;
  for (int port = 0; port < CONTROL_PORT_COUNT; ++port) latched[port] = latches[port];
}

void inputPortsClearLatches() {
  for (uint32_t& bits : latched) bits = 0;
}

uint8_t systemPort() { return uint8_t(peekPort(SYSTEM_PORT)); }
uint8_t player1Port() { return uint8_t(peekPort(PLAYER1_PORT)); }
uint8_t player2Port() { return uint8_t(peekPort(PLAYER2_PORT)); }
uint8_t extraButtonsPort() { return uint8_t(peekPort(EXTRA_BUTTONS_PORT)); }
uint8_t switchPort() { return uint8_t(activeLow(switchBits())); }

namespace {

// A read of the program clears the port's latches; the debugger's peek sees
// the same value and leaves them.
template <bool PEEK>
uint32_t port(ControlPort which) {
  return PEEK ? peekPort(which) : readPort(which);
}

template <bool PEEK>
uint32_t port1Byte(uint32_t address, const DataRegion*) {
  // (low nibble - 8) / 2: 1 player 1, 2 player 2, 3 switches; everything
  // else, including the wrapped values of nibbles below 8, the system port.
  uint32_t choice = ((address & 0xF) - 8) >> 1;
  switch (choice) {
    case 1:
      return port<PEEK>(PLAYER1_PORT);
    case 2:
      return port<PEEK>(PLAYER2_PORT);
    case 3:
      return activeLow(switchBits());
    default:
      return port<PEEK>(SYSTEM_PORT);
  }
}

template <bool PEEK>
uint32_t port1Word(uint32_t, const DataRegion*) {
  return port<PEEK>(SYSTEM_PORT);
}
template <bool PEEK>
uint32_t port2(uint32_t, const DataRegion*) {
  return port<PEEK>(PLAYER1_PORT);
}
template <bool PEEK>
uint32_t port3(uint32_t, const DataRegion*) {
  return port<PEEK>(EXTRA_BUTTONS_PORT);
}

}  // namespace

uint32_t inputPort1ReadByte(uint32_t address, const DataRegion* region) {
  return port1Byte<false>(address, region);
}
uint32_t inputPort1ReadWord(uint32_t address, const DataRegion* region) {
  return port1Word<false>(address, region);
}
uint32_t inputPort2ReadByte(uint32_t address, const DataRegion* region) {
  return port2<false>(address, region);
}
uint32_t inputPort2ReadWord(uint32_t address, const DataRegion* region) {
  return port2<false>(address, region);
}
uint32_t inputPort3ReadByte(uint32_t address, const DataRegion* region) {
  return port3<false>(address, region);
}
uint32_t inputPort3ReadWord(uint32_t address, const DataRegion* region) {
  return port3<false>(address, region);
}

void installInputPorts() {
  inputPortsClearLatches();
  memoryMapSetInputPorts(InputPortHandlers{inputPort1ReadByte, inputPort1ReadWord, inputPort2ReadByte,
                                           inputPort2ReadWord, inputPort3ReadByte, inputPort3ReadWord,
                                           port1Byte<true>, port1Word<true>, port2<true>, port2<true>,
                                           port3<true>, port3<true>});
}
