// The board's memory map: the RAM blocks and the five region tables the
// 68000 reaches memory through, built from a driver's region sections.
#pragma once
#include <cstdint>
#include <vector>

#include "cpu68k/cpu68k.h"
#include "machine/driver_plan.h"

// The input-port read handlers live above the machine; game loading hands
// them over before init. Until then INPUTPORT regions read as idle (all 1).
struct InputPortHandlers {
  ReadHandler port1Byte;
  ReadHandler port1Word;
  ReadHandler port2Byte;
  ReadHandler port2Word;
  ReadHandler port3Byte;  // the extra buttons (4-6 of both players)
  ReadHandler port3Word;
  // The same reads without their side effect (a read clears the latched
  // presses), for the debugger.
  ReadHandler peek1Byte, peek1Word, peek2Byte, peek2Word, peek3Byte, peek3Word;
};
void memoryMapSetInputPorts(const InputPortHandlers& handlers);

enum DataTable { READ_BYTE_TABLE, READ_WORD_TABLE, WRITE_BYTE_TABLE, WRITE_WORD_TABLE, DATA_TABLE_COUNT };

// Every table holds its terminator last; counts include it.
void resetRegionTables();
void appendFetchRegion(uint32_t first, uint32_t last, intptr_t hostOffset);
// A data entry's handler: the read one for the read tables, the write one for
// the write tables; none of them for a direct entry. peek is a read handler
// of a read entry that reads what read would without changing anything (the
// debugger's view); a handler entry without one cannot be peeked.
struct RegionHandler {
  ReadHandler read = nullptr;
  WriteHandler write = nullptr;
  ReadHandler peek = nullptr;
};
void appendDataRegion(DataTable table, uint32_t first, uint32_t last, RegionHandler handler, void* hostBlock);
const std::vector<FetchRegion>& fetchTable();
const std::vector<DataRegion>& dataTable(DataTable table);

// The name a region section (RegionSection) knows a token by, or Unknown:
// names it does not know, and known names it does not take (INPUTPORT1 in a
// write section, ROWSCROLLRAM among the program regions).
RegionName regionNameIn(const std::string& token, int section);
const char* regionSectionHeader(int section);
const char* regionNameText(RegionName name);

// Reads the five region sections; fails (DriverRefused) for a table that
// would exceed its 16-bit count. With soundLatches the write tables begin
// with the sound board's latches instead of the ignored writes at
// 0x800180-0x800183.
Failure readRegionSections(DriverFile& file, RegionPlan& plan, bool soundLatches = false);

// Replaces the blocks and tables with new ones for the plan, over the loaded
// program ROM, and hangs the tables into the CPU context. When a block
// cannot be allocated it fails (NoMemory) and leaves no map (dropMemoryMap).
Failure buildMemoryMap(const RegionPlan& plan);
// Releases the blocks and hangs empty tables into the CPU context, so that
// nothing of a game is reachable from it.
void dropMemoryMap();

// The debugger's view of the 68000's map (the tables above, as the program
// reaches them). A peek gives the byte a byte read would, or, where only the
// catch-all takes byte reads, the byte of the word a word read would give;
// no handler's side effect happens (false, 0xFF, where a handler region has
// no side-effect-free read). Pokes go through the write tables as the
// program's writes would, handlers included; a lone byte that only the
// catch-all takes in the byte table changes its word through the word table.
bool memoryMapPeekByte(uint32_t address, uint8_t& value);
void memoryMapPokeByte(uint32_t address, uint8_t value);
void memoryMapPokeWord(uint32_t address, uint16_t value);
// The region name of a driver line's block a data address falls in, as the
// driver names it ("MAINRAM", "VIDEOPORTS", ...); "" for none.
const char* memoryMapRegionName(uint32_t address);

// Extra RAM block of a slot and its size (null when the slot is empty).
uint8_t* extraRamBlock(int slot, uint32_t* size);
