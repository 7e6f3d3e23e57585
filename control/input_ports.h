// The board's input ports: the controls of the frame (control/engine.h's
// EngineInput, set before each frame) and the machine switches. All ports are
// active low: a pressed control or a set switch reads 0, an unassigned bit 1.
#pragma once
#include <cstdint>

#include "control/engine.h"
#include "cpu68k/cpu68k.h"

// The controls every port read answers from until the next call. A control
// pressed here is also latched: it reads as pressed at the next read of its
// port even when a later call has it released already, so a press shorter
// than the game's polling is never lost. A read clears its port's latches.
void inputPortsSetState(const EngineInput& input);
// Drops the latched presses (a game load or reset starts without any).
void inputPortsClearLatches();
// What a saved state keeps: the controls the ports read now and the presses
// latched on the four control ports (system, player 1, player 2, extra
// buttons), put back as they were (a restore latches nothing new).
constexpr int INPUT_PORT_LATCHES = 4;
const EngineInput& inputPortsState();
void inputPortsLatches(uint32_t out[INPUT_PORT_LATCHES]);
void inputPortsRestore(const EngineInput& input, const uint32_t latches[INPUT_PORT_LATCHES]);

// Port bytes as the next read would give them (these do not count as reads).
uint8_t systemPort();
uint8_t player1Port();
uint8_t player2Port();
// Buttons 4-6: bits 0-2 player 1's, bits 4-6 player 2's, bits 3 and 7 unused.
uint8_t extraButtonsPort();
uint8_t switchPort();

// Read handlers of the INPUTPORT1, INPUTPORT2 and INPUTPORT3 regions.
uint32_t inputPort1ReadByte(uint32_t address, const DataRegion* region);
uint32_t inputPort1ReadWord(uint32_t address, const DataRegion* region);
uint32_t inputPort2ReadByte(uint32_t address, const DataRegion* region);
uint32_t inputPort2ReadWord(uint32_t address, const DataRegion* region);
// The extra-buttons port, whatever the address; a word read has 0xFF above it.
uint32_t inputPort3ReadByte(uint32_t address, const DataRegion* region);
uint32_t inputPort3ReadWord(uint32_t address, const DataRegion* region);

// Hands the six handlers to the memory map (game loading does it before
// every init).
void installInputPorts();
