// The board's input ports: the controls of the frame (control/engine.h's
// EngineInput, set before each frame) and the machine switches. All ports are
// active low: a pressed control or a set switch reads 0, an unassigned bit 1.
#pragma once
#include <cstdint>

#include "control/engine.h"
#include "cpu68k/cpu68k.h"

// The controls every port read answers from until the next call.
void inputPortsSetState(const EngineInput& input);
// The controls the ports read now (a saved state keeps them).
const EngineInput& inputPortsState();

// Port bytes.
uint8_t systemPort();
uint8_t player1Port();
uint8_t player2Port();
uint8_t switchPort();

// Read handlers of the INPUTPORT1 and INPUTPORT2 regions.
uint32_t inputPort1ReadByte(uint32_t address, const DataRegion* region);
uint32_t inputPort1ReadWord(uint32_t address, const DataRegion* region);
uint32_t inputPort2ReadByte(uint32_t address, const DataRegion* region);
uint32_t inputPort2ReadWord(uint32_t address, const DataRegion* region);

// Hands the four handlers to the memory map (game loading does it before
// every init).
void installInputPorts();
