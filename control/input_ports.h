// The keyboard and the machine switches as the board's input ports. Every
// read polls the keys afresh; all ports are active low (a pressed key or a
// set switch reads 0, an unassigned bit 1).
#pragma once
#include <cstdint>

#include "cpu68k/cpu68k.h"

// Arrow keys turned a quarter turn (menu "&Bytt taster"); kept across loads.
extern int32_t swapKeys;

// Port bytes from a fresh poll.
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
