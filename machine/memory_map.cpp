/*
 * Turns a driver's region lines into the address tables the 68000 core walks, and owns the RAM
 * blocks those tables point to. readRegionSections fills and judges a plan without touching the
 * current map; buildMemoryMap then discards the old blocks and tables and appends new entries in
 * order of precedence, because the first entry that takes an address wins. The tables are vectors
 * that can move as they grow, so their addresses go to the CPU only after the last append. The
 * peek and poke functions walk the same tables from outside the CPU, helped by notes kept at the
 * same index as each data entry.
 */
#include "machine/memory_map.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/tracked_alloc.h"
#include "machine/eeprom.h"
#include "machine/game_sound.h"
#include "machine/rom_loader.h"

namespace {

constexpr int EXTRA_RAM_SLOTS = 16;
// Counts the fixed entries and the terminator as well as the driver's lines.
constexpr uint32_t MAX_TABLE_COUNT = 0xFFFF;
// Keeps the 24 address bits of the 68000, so 0xFF800180 and 0x800180 name the same place.
constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;

// Indexed by section number. The four data sections follow the program section in the order of the
// data tables, which lets buildMemoryMap use section table + 1 for each table.
const char* const SECTION_HEADERS[REGION_SECTION_COUNT] = {"[programRegions]", "[dataReadByteRegions]",
                                                           "[dataReadWordRegions]", "[dataWriteByteRegions]",
                                                           "[dataWriteWordRegions]"};

struct NameEntry {
  const char* text;
  RegionName name;
  bool fetch;  // known to [programRegions]
  bool write;  // known to the write sections
};

// There is no flag for reading, because the two read sections accept every name listed here.
const NameEntry REGION_NAMES[] = {
    {"MAINROM", RegionName::MainRom, true, true},
    {"MAINRAM", RegionName::MainRam, true, true},
    {"OBJECTRAM", RegionName::ObjectRam, true, true},
    {"SCROLL1RAM", RegionName::Scroll1Ram, true, true},
    {"SCROLL2RAM", RegionName::Scroll2Ram, true, true},
    {"SCROLL3RAM", RegionName::Scroll3Ram, true, true},
    {"PALETTERAM", RegionName::PaletteRam, true, true},
    {"ROWSCROLLRAM", RegionName::RowScrollRam, false, true},
    {"VIDEOPORTS", RegionName::VideoPorts, false, true},
    {"INPUTPORT1", RegionName::InputPort1, false, false},
    {"INPUTPORT2", RegionName::InputPort2, false, false},
    {"INPUTPORT3", RegionName::InputPort3, false, false},
    {"EEPROM", RegionName::Eeprom, false, true},
    {"QSOUND1", RegionName::QSound1, false, true},
    {"QSOUND2", RegionName::QSound2, false, true},
    {"EXTRARAM", RegionName::ExtraRam, false, true},
    {"GFXRAM", RegionName::GfxRam, true, true},
};

// What the ports answer, for reads and peeks alike, until memoryMapSetInputPorts supplies others:
// all bits set.
uint32_t idlePort(uint32_t, const DataRegion*) { return 0xFFFFFFFFu; }
void ignoreWrite(uint32_t, uint32_t, const DataRegion*) {}
void ignoreReset() {}
// The catch-all's reads without the log line debugMode writes.
uint32_t unknownPeekByte(uint32_t, const DataRegion*) { return 0x77; }
uint32_t unknownPeekWord(uint32_t, const DataRegion*) { return 0x0077; }

InputPortHandlers inputPorts{idlePort, idlePort, idlePort, idlePort, idlePort, idlePort,
                             idlePort, idlePort, idlePort, idlePort, idlePort, idlePort};

// Ends in a terminator once resetRegionTables has run. The append functions overwrite that last
// element, so they must not be called on a table that is still empty.
std::vector<FetchRegion> fetchRegions;
std::vector<DataRegion> dataRegions[DATA_TABLE_COUNT];
// Beside each data entry (terminator included): its side-effect-free read
// and the name of the driver's region it maps.
struct EntryNotes {
  ReadHandler peek;
  const char* name;
};
// Has to grow in step with dataRegions, because peekIn and memoryMapRegionName use one index for
// both.
std::vector<EntryNotes> entryNotes[DATA_TABLE_COUNT];
// Shared state rather than a parameter: mapDataLine sets it for each driver line, and
// buildMemoryMap empties it around the fixed entries so that they stay nameless.
const char* entryName = "";  // the name appendDataRegion gives the entries it adds

struct ExtraRam {
  uint8_t* block;
  // The usable bytes, without the slack allocated behind them.
  uint32_t size;
};
ExtraRam extraRam[EXTRA_RAM_SLOTS];

const char* regionText(RegionName name) {
  for (const NameEntry& e : REGION_NAMES) {
    if (e.name == name) return e.text;
  }
  return "?";
}

}  // namespace

RegionName regionNameIn(const std::string& token, int section) {
  for (const NameEntry& e : REGION_NAMES) {
    if (!tokenEquals(token, e.text)) continue;
    // A name that exists but does not belong in the section counts as unknown: EEPROM under
    // [programRegions] gives Unknown, and the reader then drops the line.
    bool known = section == PROGRAM_REGIONS                                         ? e.fetch
                 : (section == WRITE_BYTE_REGIONS || section == WRITE_WORD_REGIONS) ? e.write
                                                                                    : true;
    return known ? e.name : RegionName::Unknown;
  }
  return RegionName::Unknown;
}

const char* regionSectionHeader(int section) { return SECTION_HEADERS[section]; }
const char* regionNameText(RegionName name) { return regionText(name); }

namespace {

// Entries a data table gets besides the driver's lines: the fixed ignore
// entry of the write tables (or the sound board's two latches), the
// catch-all and the terminator.
uint32_t fixedEntries(int section, bool soundLatches) {
  // Program table: the terminator alone. Write tables: one ignore entry, or two latches, plus
  // catch-all and terminator, making 3 or 4. Read tables: catch-all and terminator, making 2.
  if (section == PROGRAM_REGIONS) return 1;
  if (section == WRITE_BYTE_REGIONS || section == WRITE_WORD_REGIONS) return soundLatches ? 4 : 3;
  return 2;
}

Failure noMemory() { return failure(FailureCause::NoMemory, "Not enough memory", "Erreur"); }

// The slack behind the block is filled too, so an access that runs slightly past the end meets
// defined bytes. Callers record the size without it.
bool allocateBlock(uint8_t*& block, uint32_t size, int fill) {
  block = static_cast<uint8_t*>(std::malloc(size + DIRECT_BLOCK_SLACK));
  if (block) std::memset(block, fill, size + DIRECT_BLOCK_SLACK);
  return block != nullptr;
}

// Can run at any time, also after a build that stopped half way: free ignores null, and each
// pointer is nulled once its block is gone.
void releaseBoardBlocks() {
  uint8_t** blocks[] = {&board.mainRam,      &board.scroll1Ram,     &board.scroll2Ram,
                        &board.scroll3Ram,   &board.objectRam,      &board.paletteRam,
                        &board.rowScrollRam, &board.videoRegisters, &board.colourTable};
  for (uint8_t** b : blocks) {
    std::free(*b);
    *b = nullptr;
  }
  std::free(board.colourTable32);
  board.colourTable32 = nullptr;
  std::free(board.gfxRam);
  board.gfxRam = nullptr;
  board.gfxRamSize = board.gfxRamAddress = 0;
}

// On failure some blocks may already exist; they stay in board, and the caller has to release them
// through dropMemoryMap.
bool replaceBoardBlocks(const RegionPlan& plan) {
  releaseBoardBlocks();
  if (plan.gfxRamSize) {
    if (!allocateBlock(board.gfxRam, plan.gfxRamSize, 0)) return false;
    board.gfxRamSize = plan.gfxRamSize;
    board.gfxRamAddress = plan.gfxRamAddress;
  }
  // Allocated through a byte pointer because allocateBlock takes one, then stored as 32-bit
  // entries, four bytes for each byte of the other colour table.
  uint8_t* colours32 = nullptr;
  // The chain stops at the first failure, leaving the later pointers null from the release above.
  // Scroll 1 RAM alone starts out filled with 0xAB instead of 0.
  bool made = allocateBlock(board.mainRam, MAINRAM_SIZE, 0) &&
              allocateBlock(board.scroll1Ram, SCROLL_RAM_SIZE, 0xAB) &&
              allocateBlock(board.scroll2Ram, SCROLL_RAM_SIZE, 0) &&
              allocateBlock(board.scroll3Ram, SCROLL_RAM_SIZE, 0) &&
              allocateBlock(board.objectRam, OBJECTRAM_SIZE, 0) &&
              allocateBlock(board.paletteRam, PALETTERAM_SIZE, 0) &&
              allocateBlock(board.rowScrollRam, ROWSCROLLRAM_SIZE, 0) &&
              allocateBlock(board.videoRegisters, VIDEO_REGISTERS_SIZE, 0) &&
              allocateBlock(board.colourTable, COLOUR_TABLE_SIZE, 0) &&
              allocateBlock(colours32, COLOUR_TABLE_SIZE * 4, 0);
  // Stored even when the chain failed, so that the clean-up has the pointer.
  board.colourTable32 = reinterpret_cast<uint32_t*>(colours32);
  return made;
}

void emptyExtraRam() {
  for (ExtraRam& slot : extraRam) {
    trackedFree(slot.block);
    slot = ExtraRam{};
  }
}

// The block a directly mapped name reaches, or null.
uint8_t* directBlock(const RegionLine& line, uint32_t& size) {
  switch (line.name) {
    case RegionName::MainRom:
      size = programRomSize();
      return programRom();
    case RegionName::MainRam:
      size = MAINRAM_SIZE;
      return board.mainRam;
    case RegionName::ObjectRam:
      size = OBJECTRAM_SIZE;
      return board.objectRam;
    case RegionName::Scroll1Ram:
      size = SCROLL_RAM_SIZE;
      return board.scroll1Ram;
    case RegionName::Scroll2Ram:
      size = SCROLL_RAM_SIZE;
      return board.scroll2Ram;
    case RegionName::Scroll3Ram:
      size = SCROLL_RAM_SIZE;
      return board.scroll3Ram;
    case RegionName::PaletteRam:
      size = PALETTERAM_SIZE;
      return board.paletteRam;
    case RegionName::ExtraRam:
      // Only data lines come here with this name, and prepareExtraRam has checked their slot by
      // then; nothing here tests the index.
      size = extraRam[line.slot].size;
      return extraRam[line.slot].block;
    case RegionName::GfxRam:
      size = board.gfxRamSize;
      return board.gfxRam;
    default:
      size = 0;
      return nullptr;
  }
}

// PALETTERAM is not in the list although directBlock knows its block: instruction fetches read the
// block straight, while data accesses go through the palette handlers.
bool isDirect(RegionName name) {
  switch (name) {
    case RegionName::MainRom:
    case RegionName::MainRam:
    case RegionName::ObjectRam:
    case RegionName::Scroll1Ram:
    case RegionName::Scroll2Ram:
    case RegionName::Scroll3Ram:
    case RegionName::ExtraRam:
    case RegionName::GfxRam:
      return true;
    default:
      return false;
  }
}

// Cuts a direct region to its block; false when nothing of it can be mapped.
// The fetch mapping of MAINROM reaches ROM byte A for address A, so there the
// block starts at address 0 instead of at the region's first address.
bool fitRegion(const RegionLine& line, uint32_t blockSize, bool fromZero, uint32_t& last) {
  const char* name = regionText(line.name);
  last = line.last;
  // In 64 bits, so that base plus block size cannot wrap for a region near the top of the 32-bit
  // range.
  uint64_t base = fromZero ? 0 : line.first;
  if (line.first > line.last || blockSize == 0 || line.first >= base + blockSize) {
    messageLogWrite("Region %s at 0x%.6x-0x%.6x lies outside its block: skipped\n", name, line.first,
                    line.last);
    return false;
  }
  // A region 0xFF0000-0xFFFFFF over a block of 0x8000 bytes has its limit at 0xFF8000, so last
  // becomes 0xFF7FFF.
  if (uint64_t(line.last) >= base + blockSize) {
    last = uint32_t(base + blockSize - 1);
    messageLogWrite("Region %s at 0x%.6x-0x%.6x is longer than its block of %u bytes: cut to 0x%.6x\n", name,
                    line.first, line.last, blockSize, last);
  }
  return true;
}

// The first line naming an empty slot makes its block; false when the line
// has no usable slot, and then also noMemory when its block could not be had.
bool prepareExtraRam(const RegionLine& line, bool& noMemory) {
  // The reader leaves the slot at -1 when the line gave no number, and such a line ends here too.
  if (line.slot < 0 || line.slot >= EXTRA_RAM_SLOTS) {
    messageLogWrite("EXTRARAM slot %d is not 0 to 15: line skipped\n", line.slot);
    return false;
  }
  ExtraRam& slot = extraRam[line.slot];
  // Later lines naming the slot share its block, from its first byte on, whatever address they
  // start at. The first line alone decides the size.
  if (slot.block) return true;
  // A range the 68000 cannot reach at all makes no block; one that runs past
  // 0xFFFFFF makes a block up to there, and the map cuts the line to it.
  if (line.first > line.last || line.first > ADDRESS_MASK) {
    messageLogWrite("Region %s at 0x%.6x-0x%.6x lies outside its block: skipped\n", regionText(line.name),
                    line.first, line.last);
    return false;
  }
  uint32_t last = line.last > ADDRESS_MASK ? ADDRESS_MASK : line.last;
  uint32_t size = last - line.first + 1;
  slot.block = static_cast<uint8_t*>(trackedAllocPadded(size, DIRECT_BLOCK_SLACK, "Extra ram"));
  if (!slot.block) {
    noMemory = true;
    return false;
  }
  std::memset(slot.block, 0, size + DIRECT_BLOCK_SLACK);
  slot.size = size;
  return true;
}

void mapFetchLine(const RegionLine& line) {
  uint32_t size = 0;
  uint8_t* block = directBlock(line, size);
  bool fromZero = line.name == RegionName::MainRom;
  uint32_t last;
  if (!block || !fitRegion(line, size, fromZero, last)) return;
  // The offset is what must be added to a 68000 address to reach the host byte. A block at P
  // mapped from 0xFF0000 gets P - 0xFF0000, while the program ROM gets P itself.
  intptr_t hostOffset = fromZero ? intptr_t(block) : intptr_t(block) - intptr_t(line.first);
  appendFetchRegion(line.first, last, hostOffset);
}

// One handler for each data table, in the order read byte, read word, write byte, write word.
// Within a handler the order is read, write, peek.
struct HandlerSet {
  RegionHandler byTable[DATA_TABLE_COUNT];
};

// Where reading is listed as its own peek, the same function serves both uses. The EEPROM needs a
// separate one, because eepromRead counts down the busy answers and a debugger's look must not.
HandlerSet handlersFor(RegionName name) {
  switch (name) {
    case RegionName::RowScrollRam:
      return {{{rowScrollReadByte, nullptr, rowScrollReadByte},
               {rowScrollReadWord, nullptr, rowScrollReadWord},
               {nullptr, rowScrollWriteByte},
               {nullptr, rowScrollWriteWord}}};
    case RegionName::VideoPorts:
      return {{{videoPortReadByte, nullptr, videoPortReadByte},
               {videoPortReadWord, nullptr, videoPortReadWord},
               {nullptr, videoPortWriteByte},
               {nullptr, videoPortWriteWord}}};
    case RegionName::PaletteRam:
      return {{{paletteReadByte, nullptr, paletteReadByte},
               {paletteReadWord, nullptr, paletteReadWord},
               {nullptr, paletteWriteByte},
               {nullptr, paletteWriteWord}}};
    case RegionName::InputPort1:
      return {{{inputPorts.port1Byte, nullptr, inputPorts.peek1Byte},
               {inputPorts.port1Word, nullptr, inputPorts.peek1Word},
               {},
               {}}};
    case RegionName::InputPort2:
      return {{{inputPorts.port2Byte, nullptr, inputPorts.peek2Byte},
               {inputPorts.port2Word, nullptr, inputPorts.peek2Word},
               {},
               {}}};
    case RegionName::InputPort3:
      return {{{inputPorts.port3Byte, nullptr, inputPorts.peek3Byte},
               {inputPorts.port3Word, nullptr, inputPorts.peek3Word},
               {},
               {}}};
    case RegionName::Eeprom:
      return {{{eepromRead, nullptr, eepromPeek},
               {eepromRead, nullptr, eepromPeek},
               {nullptr, eepromWrite},
               {nullptr, eepromWrite}}};
    case RegionName::QSound1:
      return {{{qsound1ReadByte, nullptr, qsound1ReadByte},
               {qsound1ReadWord, nullptr, qsound1ReadWord},
               {nullptr, qsound1WriteByte},
               {nullptr, qsound1WriteWord}}};
    case RegionName::QSound2:
      return {{{qsound2ReadByte, nullptr, qsound2ReadByte},
               {qsound2ReadWord, nullptr, qsound2ReadWord},
               {nullptr, qsound2WriteByte},
               {nullptr, qsound2WriteWord}}};
    default:
      return {};
  }
}

// False when an extra RAM block could not be had.
bool mapDataLine(DataTable table, const RegionLine& line) {
  entryName = regionText(line.name);
  bool noMemory = false;
  // A line skipped for a bad slot or range still counts as handled, so the build goes on; only a
  // failed allocation makes the result false.
  if (line.name == RegionName::ExtraRam && !prepareExtraRam(line, noMemory)) return !noMemory;
  uint32_t size = 0;
  uint8_t* block = directBlock(line, size);
  // Direct entries get no handler at all, and that absence is how peekIn and the poke functions
  // recognise them. A block that is null or does not fit drops the line without failing the build.
  if (isDirect(line.name)) {
    uint32_t last;
    if (block && fitRegion(line, size, false, last)) appendDataRegion(table, line.first, last, {}, block);
    return true;
  }
  void* hostBlock = line.name == RegionName::RowScrollRam ? board.rowScrollRam : nullptr;
  appendDataRegion(table, line.first, line.last, handlersFor(line.name).byTable[table], hostBlock);
  // Only a line in the byte read section sets the flag; the same name in the other three tables
  // does not.
  if (table == READ_BYTE_TABLE && line.name == RegionName::RowScrollRam) video.rowScrollDeclared = 1;
  return true;
}

// Passes raw pointers into the vectors, so a later append could leave the CPU with dead ones. Call
// it again after changing any table.
void hangIntoCpu() {
  CpuContext context{};
  cpuUseTablesForBothModes(context, fetchRegions.data(), dataRegions[READ_BYTE_TABLE].data(),
                           dataRegions[READ_WORD_TABLE].data(), dataRegions[WRITE_BYTE_TABLE].data(),
                           dataRegions[WRITE_WORD_TABLE].data());
  context.resetCallback = ignoreReset;
  cpuSetContext(&context);
}

}  // namespace

// The handlers are copied into table entries during a build, so a change made afterwards reaches
// the game only with the next buildMemoryMap.
void memoryMapSetInputPorts(const InputPortHandlers& handlers) { inputPorts = handlers; }

void resetRegionTables() {
  fetchRegions.assign(1, FetchRegion{REGION_END, REGION_END, 0});
  for (int table = 0; table < DATA_TABLE_COUNT; ++table) {
    DataRegion terminator{};
    terminator.firstAddress = terminator.lastAddress = REGION_END;
    dataRegions[table].assign(1, terminator);
    entryNotes[table].assign(1, EntryNotes{nullptr, ""});
  }
}

void appendFetchRegion(uint32_t first, uint32_t last, intptr_t hostOffset) {
  // The new entry replaces the old terminator and a fresh one follows, so the table is properly
  // ended after each call.
  fetchRegions.back() = FetchRegion{first, last, hostOffset};
  fetchRegions.push_back(FetchRegion{REGION_END, REGION_END, 0});
}

// Appending order is precedence: an entry added later gets only the addresses that no earlier
// entry of its table covers.
void appendDataRegion(DataTable table, uint32_t first, uint32_t last, RegionHandler handler,
                      void* hostBlock) {
  DataRegion entry{};
  entry.firstAddress = first;
  entry.lastAddress = last;
  // Only the half that suits the table is taken over. The peek goes into the notes, since the
  // CPU's own entry does not carry it.
  if (table == READ_BYTE_TABLE || table == READ_WORD_TABLE)
    entry.handler.read = handler.read;
  else
    entry.handler.write = handler.write;
  entry.hostBlock = hostBlock;
  DataRegion terminator{};
  terminator.firstAddress = terminator.lastAddress = REGION_END;
  dataRegions[table].back() = entry;
  dataRegions[table].push_back(terminator);
  entryNotes[table].back() = EntryNotes{handler.peek, entryName};
  entryNotes[table].push_back(EntryNotes{nullptr, ""});
}

const std::vector<FetchRegion>& fetchTable() { return fetchRegions; }
const std::vector<DataRegion>& dataTable(DataTable table) { return dataRegions[table]; }

namespace {

bool isFixedVideoBlock(RegionName name) {
  switch (name) {
    case RegionName::ObjectRam:
    case RegionName::Scroll1Ram:
    case RegionName::Scroll2Ram:
    case RegionName::Scroll3Ram:
    case RegionName::PaletteRam:
    case RegionName::RowScrollRam:
      return true;
    default:
      return false;
  }
}

std::string regionLineText(int section, const RegionLine& line) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %06X %06X %s", SECTION_HEADERS[section], line.first, line.last,
                regionText(line.name));
  return text;
}

// GFXRAM is made by its first line, at most GFXRAM_MAX_SIZE bytes, and a
// board reads its video data from GFXRAM or from the fixed blocks, never
// both: a driver naming both is refused with the two lines.
Failure planGfxRam(RegionPlan& plan) {
  const RegionLine* gfx = nullptr;
  const RegionLine* fixed = nullptr;
  int gfxSection = 0, fixedSection = 0;
  // Keeps the first line of each kind in section order, so a GFXRAM line under [programRegions]
  // decides the block ahead of any in the data sections.
  for (int section = 0; section < REGION_SECTION_COUNT; ++section)
    for (const RegionLine& line : plan.sections[section]) {
      if (line.name == RegionName::GfxRam && !gfx) gfx = &line, gfxSection = section;
      if (isFixedVideoBlock(line.name) && !fixed) fixed = &line, fixedSection = section;
    }
  if (!gfx) return {};
  if (fixed)
    return driverLineRefused(
        "This driver maps GFXRAM and a fixed video block; a board reads its video data from one or the "
        "other:",
        regionLineText(gfxSection, *gfx) + "\n" + regionLineText(fixedSection, *fixed));
  // The length is computed in 64 bits: 0 to 0xFFFFFFFF gives 0x100000000 and is refused, where 32
  // bits would wrap to 0 and pass.
  if (gfx->first > gfx->last || gfx->first > ADDRESS_MASK ||
      uint64_t(gfx->last) - gfx->first + 1 > GFXRAM_MAX_SIZE)
    return driverLineRefused("This GFXRAM line is not a range of 1 to 30000 bytes inside the 68000's 16 MB:",
                             regionLineText(gfxSection, *gfx));
  plan.gfxRamAddress = gfx->first;
  plan.gfxRamSize = gfx->last - gfx->first + 1;
  return {};
}

}  // namespace

Failure readRegionSections(DriverFile& file, RegionPlan& plan, bool soundLatches) {
  plan = RegionPlan{};
  plan.soundLatches = soundLatches;
  // Declared outside the section loop, so the carried-over value survives from one section into
  // the next.
  uint32_t first = 0, last = 0;  // a value without digits keeps the previous one
  for (int section = 0; section < REGION_SECTION_COUNT; ++section) {
    file.seekToken(SECTION_HEADERS[section]);
    std::vector<RegionLine>& lines = plan.sections[section];
    for (std::string token = file.nextToken(); !(token.empty() ? file.atEnd() : token[0] == '[');
         token = file.nextToken()) {
      hexValue(token, first);
      hexValue(file.nextToken(), last);
      RegionName name = regionNameIn(file.nextToken(), section);
      int32_t slot = -1;
      // Only the low eight bits of a number count: 259 selects slot 3, while -1 becomes 255 and is
      // turned away later by prepareExtraRam.
      if (name == RegionName::ExtraRam && intValue(file.nextToken(), slot)) slot &= 0xFF;
      // An unknown name is no error. Its tokens have been consumed by now, so reading goes on with
      // the next line.
      if (name != RegionName::Unknown) lines.push_back(RegionLine{first, last, name, slot});
      // Checked after each line, so an oversized section is refused before the plan grows much
      // further.
      if (lines.size() + fixedEntries(section, soundLatches) > MAX_TABLE_COUNT)
        return driverLineRefused("This region section has more lines than its table can hold:",
                                 SECTION_HEADERS[section]);
    }
  }
  return planGfxRam(plan);
}

Failure buildMemoryMap(const RegionPlan& plan) {
  // From here until hangIntoCpu the CPU may still hold addresses of the old tables and blocks, so
  // it must not run in between.
  emptyExtraRam();
  resetRegionTables();
  if (!replaceBoardBlocks(plan)) {
    // Frees the blocks that were made and hands the CPU empty tables, so a failed build leaves no
    // half-made map behind.
    dropMemoryMap();
    return noMemory();
  }
  entryName = "";
  // Comes before the driver's lines so that these entries win over a driver region covering the
  // same addresses.
  if (plan.soundLatches) {
    installSoundLatches();
  } else {
    appendDataRegion(WRITE_BYTE_TABLE, 0x800180, 0x800183, {nullptr, ignoreWrite}, nullptr);
    appendDataRegion(WRITE_WORD_TABLE, 0x800180, 0x800183, {nullptr, ignoreWrite}, nullptr);
  }
  for (const RegionLine& line : plan.sections[PROGRAM_REGIONS]) mapFetchLine(line);
  for (int table = 0; table < DATA_TABLE_COUNT; ++table) {
    // Section 0 holds the program regions, so table 0 reads from section 1.
    for (const RegionLine& line : plan.sections[table + 1]) {
      if (mapDataLine(DataTable(table), line)) continue;
      dropMemoryMap();
      return noMemory();
    }
  }
  entryName = "";
  // The catch-alls must come last: they span the whole address range, and anything appended after
  // them would never be reached. isCatchAll also relies on this place.
  appendDataRegion(READ_BYTE_TABLE, 0, ADDRESS_MASK, {unknownReadByte, nullptr, unknownPeekByte}, nullptr);
  appendDataRegion(READ_WORD_TABLE, 0, ADDRESS_MASK, {unknownReadWord, nullptr, unknownPeekWord}, nullptr);
  appendDataRegion(WRITE_BYTE_TABLE, 0, ADDRESS_MASK, {nullptr, unknownWriteByte}, nullptr);
  appendDataRegion(WRITE_WORD_TABLE, 0, ADDRESS_MASK, {nullptr, unknownWriteWord}, nullptr);
  // The video control register's row-scroll switch always works on a board
  // with GFXRAM: its row-scroll table lies there.
  if (plan.gfxRamSize) video.rowScrollDeclared = 1;
  hangIntoCpu();
  return {};
}

void dropMemoryMap() {
  emptyExtraRam();
  releaseBoardBlocks();
  // The tables keep only their terminators, so no entry points into the freed blocks when the CPU
  // receives them.
  resetRegionTables();
  hangIntoCpu();
}

uint8_t* extraRamBlock(int slot, uint32_t* size) {
  if (slot < 0 || slot >= EXTRA_RAM_SLOTS) return nullptr;
  // Written for every valid slot, so one without a block gives null and a size of 0. A slot out of
  // range leaves the caller's variable alone.
  if (size) *size = extraRam[slot].size;
  return extraRam[slot].block;
}

namespace {

// The first entry of a table that takes the address, or -1 (the walk the
// 68000's bus makes).
int entryOf(DataTable table, uint32_t address) {
  const std::vector<DataRegion>& regions = dataRegions[table];
  // Leaves out the terminator. Written as i + 1 < size because size - 1 would wrap on a table that
  // is still empty.
  for (size_t i = 0; i + 1 < regions.size(); ++i)
    if (address >= regions[i].firstAddress && address <= regions[i].lastAddress) return int(i);
  return -1;
}

bool isCatchAll(DataTable table, int entry) {
  // The place is tested as well as the range: in a table of five elements only index 3, just
  // before the terminator, qualifies. A driver line spanning all 16 MB is therefore not mistaken
  // for it.
  return entry >= 0 && size_t(entry) + 2 == dataRegions[table].size() &&
         dataRegions[table][entry].firstAddress == 0 && dataRegions[table][entry].lastAddress == ADDRESS_MASK;
}

// The host byte of a 68000 address in a direct entry: words in host order.
uint8_t* hostByte(const DataRegion& region, uint32_t address) {
  uintptr_t host = reinterpret_cast<uintptr_t>(region.hostBlock) + (address - region.firstAddress);
  // On a little-endian host the two bytes of each word are swapped: 68000 address 0xFF0000 is
  // found at block + 1 and 0xFF0001 at block + 0. Flipping the lowest bit needs a block that
  // starts at an even host address.
  return reinterpret_cast<uint8_t*>(host ^ (std::endian::native == std::endian::little ? 1 : 0));
}

bool peekIn(DataTable table, int entry, uint32_t address, uint8_t& value) {
  const DataRegion& region = dataRegions[table][entry];
  value = 0xFF;
  // A read entry without a handler is direct memory, and looking at it changes nothing.
  if (!region.handler.read) {
    value = *hostByte(region, address);
    return true;
  }
  ReadHandler peek = entryNotes[table][entry].peek;
  // False tells the caller that this region cannot be read without side effects; value then holds
  // 0xFF.
  if (!peek) return false;
  if (table == READ_BYTE_TABLE) {
    value = uint8_t(peek(address, &region));
  } else {
    // Word handlers get the even address. From a word 0x1234 the even byte is 0x12 and the odd one
    // 0x34.
    uint32_t word = peek(address & ~1u, &region);
    value = uint8_t((address & 1) ? word : word >> 8);
  }
  return true;
}

}  // namespace

bool memoryMapPeekByte(uint32_t address, uint8_t& value) {
  uint32_t a = address & ADDRESS_MASK;
  int byteEntry = entryOf(READ_BYTE_TABLE, a);
  // The byte catch-all is passed over at first, since it would hide a region that the driver
  // declares only in the word table.
  if (byteEntry >= 0 && !isCatchAll(READ_BYTE_TABLE, byteEntry))
    return peekIn(READ_BYTE_TABLE, byteEntry, a, value);
  int wordEntry = entryOf(READ_WORD_TABLE, a & ~1u);
  if (wordEntry >= 0 && !isCatchAll(READ_WORD_TABLE, wordEntry))
    return peekIn(READ_WORD_TABLE, wordEntry, a, value);
  // Only the catch-all can be left at this point, so an unmapped address shows what its peek
  // returns.
  if (byteEntry >= 0) return peekIn(READ_BYTE_TABLE, byteEntry, a, value);
  // Reached when the tables hold no entries, as after dropMemoryMap.
  value = 0xFF;
  return true;
}

void memoryMapPokeWord(uint32_t address, uint16_t value) {
  uint32_t a = address & ADDRESS_MASK & ~1u;
  int entry = entryOf(WRITE_WORD_TABLE, a);
  if (entry < 0) return;
  const DataRegion& region = dataRegions[WRITE_WORD_TABLE][entry];
  // A handler runs with all its effects, just as for a write by the game. In direct memory a word
  // whose second byte lies beyond the region is dropped whole, so nothing past the region is
  // touched.
  if (region.handler.write) {
    region.handler.write(a, value, &region);
  } else if (a + 1 <= region.lastAddress) {
    *hostByte(region, a) = uint8_t(value >> 8);
    *hostByte(region, a + 1) = uint8_t(value);
  }
}

void memoryMapPokeByte(uint32_t address, uint8_t value) {
  uint32_t a = address & ADDRESS_MASK;
  int entry = entryOf(WRITE_BYTE_TABLE, a);
  // The same precedence as in memoryMapPeekByte: a real byte entry first, then a real word entry,
  // and the catch-all at the end.
  if (entry >= 0 && !isCatchAll(WRITE_BYTE_TABLE, entry)) {
    const DataRegion& region = dataRegions[WRITE_BYTE_TABLE][entry];
    if (region.handler.write)
      region.handler.write(a, value, &region);
    else
      *hostByte(region, a) = value;
    return;
  }
  int wordEntry = entryOf(WRITE_WORD_TABLE, a & ~1u);
  if (wordEntry < 0 || isCatchAll(WRITE_WORD_TABLE, wordEntry)) {
    // A byte entry still present here is the catch-all, since any other returned above. It has a
    // handler from buildMemoryMap, so the call needs no null test.
    if (entry >= 0)
      dataRegions[WRITE_BYTE_TABLE][entry].handler.write(a, value, &dataRegions[WRITE_BYTE_TABLE][entry]);
    return;
  }
  // A region mapped only for words takes a byte as read, change, write back: over 0x1234, poking
  // 0x56 at the odd address writes 0x1256. A neighbour that cannot be peeked goes back as 0xFF.
  uint8_t high = 0xFF, low = 0xFF;
  memoryMapPeekByte(a & ~1u, high);
  memoryMapPeekByte(a | 1u, low);
  if (a & 1)
    low = value;
  else
    high = value;
  // The address may still be odd; memoryMapPokeWord clears its lowest bit.
  memoryMapPokeWord(a, uint16_t((high << 8) | low));
}

const char* memoryMapRegionName(uint32_t address) {
  uint32_t a = address & ADDRESS_MASK;
  for (DataTable table : {READ_BYTE_TABLE, READ_WORD_TABLE, WRITE_BYTE_TABLE, WRITE_WORD_TABLE}) {
    int entry = entryOf(table, a);
    // Fixed entries and catch-alls have empty names, so the search moves on to the next table. A
    // region declared only for writing is still found that way.
    if (entry >= 0 && *entryNotes[table][entry].name) return entryNotes[table][entry].name;
  }
  return "";
}
