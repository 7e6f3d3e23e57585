// Saved states: the running game's units as tagged chunks (docs/states.md).
// A load checks the whole image (magic, version, size, set, CRC, then every
// chunk's tag, length and values) before it changes anything.
#include "control/save_state.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "base/settings.h"
#include "control/emulation.h"
#include "control/engine.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "cpu68k/cpu68k.h"
#include "machine/eeprom.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"
#include "sound/state_bytes.h"
#include "video/video.h"

static_assert(STATE_FILE_LIMIT == ENGINE_STATE_FILE_LIMIT);

namespace {

constexpr int EXTRA_RAM_SLOTS = 16;
constexpr const char* CAPTION = "Message";

// The fields' little-endian form, as the sound board's state writes it.
using Out = StateWriter;
using In = StateReader;

const uint8_t* bytesOf(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

uint32_t readLe32(const uint8_t* p) { return In{p}.u32(); }

// Directly mapped blocks hold 68000 words in host order; the state keeps
// them in the 68000's own byte order, whatever the host. Blocks of an odd
// size are kept to the end of their last word (the slack after every block).
uint32_t wordBytes(uint32_t size) { return (size + 1) & ~1u; }

void putWords(Out& out, const uint8_t* block, uint32_t size) {
  copyInWordOrder(block, size, out.at);
  out.at += wordBytes(size);
}

void takeWords(In& in, uint8_t* block, uint32_t size) {
  for (uint32_t i = 0; i < wordBytes(size); i += 2) {
    uint16_t high = in.u8();
    uint16_t word = uint16_t(high << 8 | in.u8());
    std::memcpy(block + i, &word, 2);
  }
}

}  // namespace

void copyInWordOrder(const uint8_t* block, uint32_t size, uint8_t* out) {
  for (uint32_t i = 0; i < wordBytes(size); i += 2) {
    uint16_t word;
    std::memcpy(&word, block + i, 2);
    out[i] = uint8_t(word >> 8);
    out[i + 1] = uint8_t(word);
  }
}

namespace {

// ---- The units ------------------------------------------------------------
// Each unit is one chunk: its tag, its length for the running game, its
// writer, a check of the chunk's values (a reason when they cannot be the
// unit's), and its reader, which runs only after every check passed.
struct Unit {
  char tag[5];
  uint32_t (*length)(int index);
  void (*save)(Out& out, int index);
  const char* (*check)(const uint8_t* payload, int index);
  void (*load)(In& in, int index);
  int index;  // the extra RAM slot, or 0
};

const char* noCheck(const uint8_t*, int) { return nullptr; }

// The 68000: registers, PC, SR, cycles run, and the interrupt state (the
// pending levels, their vectors, STOP).
constexpr uint32_t CPU_LENGTH = 19 * 4 + 2 + 8;
uint32_t cpuLength(int) { return CPU_LENGTH; }

void cpuSave(Out& out, int) {
  CpuContext c;
  cpuGetContext(&c);
  for (uint32_t d : c.dataRegisters) out.u32(d);
  for (uint32_t a : c.addressRegisters) out.u32(a);
  out.u32(c.inactiveStackPointer);
  out.u32(c.pc);
  out.u32(c.cyclesRun);
  out.u16(c.sr);
  out.bytes(c.interruptState, 8);
}

void cpuLoad(In& in, int) {
  CpuContext c;
  cpuGetContext(&c);
  for (uint32_t& d : c.dataRegisters) d = in.u32();
  for (uint32_t& a : c.addressRegisters) a = in.u32();
  c.inactiveStackPointer = in.u32();
  c.pc = in.u32();
  c.cyclesRun = in.u32();
  c.sr = in.u16();
  in.bytes(c.interruptState, 8);
  // The tables in force are the set of the loaded mode.
  cpuUseTableSet(c, (c.sr & 0x2000) != 0);
  cpuSetContext(&c);
}

// The board's fixed blocks, by their place in BoardMemory. A board in
// base-register mode keeps only work RAM and the colour words of its last
// upload of them: its video data lies in GFXRAM.
struct Block {
  uint8_t* BoardMemory::*block;
  uint32_t size;
  bool words;  // directly mapped: 68000 words in host order
  bool video;  // a fixed video block, none of a board with GFXRAM
};
constexpr Block BLOCKS[] = {
    {&BoardMemory::mainRam, MAINRAM_SIZE, true, false},
    {&BoardMemory::objectRam, OBJECTRAM_SIZE, true, true},
    {&BoardMemory::scroll1Ram, SCROLL_RAM_SIZE, true, true},
    {&BoardMemory::scroll2Ram, SCROLL_RAM_SIZE, true, true},
    {&BoardMemory::scroll3Ram, SCROLL_RAM_SIZE, true, true},
    {&BoardMemory::paletteRam, PALETTERAM_SIZE, false, false},
    {&BoardMemory::rowScrollRam, ROWSCROLLRAM_SIZE, false, true},
};

uint32_t blockLength(int index) { return BLOCKS[index].size; }

void blockSave(Out& out, int index) {
  const Block& b = BLOCKS[index];
  if (b.words)
    putWords(out, board.*b.block, b.size);
  else
    out.bytes(board.*b.block, b.size);
}

void blockLoad(In& in, int index) {
  const Block& b = BLOCKS[index];
  if (b.words)
    takeWords(in, board.*b.block, b.size);
  else
    in.bytes(board.*b.block, b.size);
}

// The register file and the values its word writes left beside it.
constexpr uint32_t VIDEO_LENGTH = VIDEO_REGISTERS_SIZE + 6 * 2 + 2 + 1 + 4 * 2;
uint32_t videoLength(int) { return VIDEO_LENGTH; }

void videoSave(Out& out, int) {
  out.bytes(board.videoRegisters, VIDEO_REGISTERS_SIZE);
  for (int16_t v :
       {video.scroll1X, video.scroll1Y, video.scroll2X, video.scroll2Y, video.scroll3X, video.scroll3Y})
    out.u16(uint16_t(v));
  out.u16(video.rowScrollOffset);
  out.u8(uint8_t(video.rowScrollEnabled != 0));
  for (uint16_t mask : video.priorityMasks) out.u16(mask);
}

const char* videoCheck(const uint8_t* payload, int) {
  return payload[VIDEO_REGISTERS_SIZE + 14] > 1 ? "its row-scroll switch is neither on nor off" : nullptr;
}

void videoLoad(In& in, int) {
  in.bytes(board.videoRegisters, VIDEO_REGISTERS_SIZE);
  for (int16_t* v :
       {&video.scroll1X, &video.scroll1Y, &video.scroll2X, &video.scroll2Y, &video.scroll3X, &video.scroll3Y})
    *v = int16_t(in.u16());
  video.rowScrollOffset = in.u16();
  video.rowScrollEnabled = in.u8();
  for (uint16_t& mask : video.priorityMasks) mask = in.u16();
}

uint32_t gfxRamLength(int) { return wordBytes(board.gfxRamSize); }
void gfxRamSave(Out& out, int) { putWords(out, board.gfxRam, board.gfxRamSize); }
void gfxRamLoad(In& in, int) { takeWords(in, board.gfxRam, board.gfxRamSize); }

uint32_t qsoundLength(int) { return 2 * QSOUND_SIZE; }

void qsoundSave(Out& out, int) {
  out.bytes(qsound1Memory, QSOUND_SIZE);
  out.bytes(qsound2Memory, QSOUND_SIZE);
}

void qsoundLoad(In& in, int) {
  in.bytes(qsound1Memory, QSOUND_SIZE);
  in.bytes(qsound2Memory, QSOUND_SIZE);
}

uint32_t extraLength(int slot) {
  uint32_t size = 0;
  extraRamBlock(slot, &size);
  return wordBytes(size);
}

void extraSave(Out& out, int slot) {
  uint32_t size = 0;
  uint8_t* block = extraRamBlock(slot, &size);
  putWords(out, block, size);
}

void extraLoad(In& in, int slot) {
  uint32_t size = 0;
  uint8_t* block = extraRamBlock(slot, &size);
  takeWords(in, block, size);
}

// The serial EEPROM: its contents and every line and register of the device.
constexpr uint32_t EEPROM_LENGTH = uint32_t(eepromSize()) + uint32_t(EEPROM_MAX_SERIAL_BITS) + 4 + 4 + 4 + 4;
uint32_t eepromLength(int) { return EEPROM_LENGTH; }

void eepromSave(Out& out, int) {
  out.bytes(eeprom.data, uint32_t(eepromSize()));
  out.bytes(bytesOf(eeprom.serialBits), uint32_t(EEPROM_MAX_SERIAL_BITS));
  out.u32(uint32_t(eeprom.serialCount));
  out.u8(uint8_t(eeprom.dataIn));
  out.u8(uint8_t(eeprom.resetLine));
  out.u8(uint8_t(eeprom.clockLine));
  out.u8(uint8_t(eeprom.sending));
  out.u32(eeprom.dataOut);
  out.u32(uint32_t(eeprom.readyDelay));
}

const char* eepromCheck(const uint8_t* payload, int) {
  const uint8_t* bits = payload + eepromSize();
  uint32_t count = readLe32(bits + EEPROM_MAX_SERIAL_BITS);
  if (count > EEPROM_MAX_SERIAL_BITS) return "the EEPROM holds more command bits than it can";
  for (uint32_t i = 0; i < count; ++i)
    if (bits[i] != '0' && bits[i] != '1') return "the EEPROM's command bits are not bits";
  const uint8_t* lines = bits + EEPROM_MAX_SERIAL_BITS + 4;
  for (int i = 0; i < 4; ++i)
    if (lines[i] > 1) return "an EEPROM line is neither high nor low";
  uint32_t delay = readLe32(lines + 8);
  if (delay > 5) return "the EEPROM's busy count is beyond its five reads";
  return nullptr;
}

void eepromLoadUnit(In& in, int) {
  in.bytes(eeprom.data, uint32_t(eepromSize()));
  in.bytes(reinterpret_cast<uint8_t*>(eeprom.serialBits), uint32_t(EEPROM_MAX_SERIAL_BITS));
  eeprom.serialCount = in.u32();
  eeprom.serialBits[eeprom.serialCount] = '\0';
  eeprom.dataIn = in.u8();
  eeprom.resetLine = in.u8();
  eeprom.clockLine = in.u8();
  eeprom.sending = in.u8() != 0;
  eeprom.dataOut = in.u32();
  eeprom.readyDelay = int(in.u32());
}

// The controls the ports read (players 1-4, the test switch) and the presses
// latched on the four control ports, which no read has answered yet.
constexpr uint32_t PLAYER_FLAGS = 12;
constexpr uint32_t CONTROL_FLAGS = 4 * PLAYER_FLAGS + 1;
constexpr uint32_t INPUT_LENGTH = CONTROL_FLAGS + 4 * INPUT_PORT_LATCHES;
// The bits each port carries: system (coins, starts), players 1 and 2, the
// extra buttons.
constexpr uint32_t LATCH_BITS[INPUT_PORT_LATCHES] = {0x33, 0x7F, 0x7F, 0x77};
uint32_t inputLength(int) { return INPUT_LENGTH; }

// A player's controls in the order of the part.
std::array<bool*, PLAYER_FLAGS> flagsOf(EnginePlayer& p) {
  return {&p.up,         &p.down,       &p.left,       &p.right,      &p.buttons[0], &p.buttons[1],
          &p.buttons[2], &p.buttons[3], &p.buttons[4], &p.buttons[5], &p.start,      &p.coin};
}

void inputSave(Out& out, int) {
  EngineInput input = inputPortsState();
  for (EnginePlayer& p : input.players)
    for (bool* f : flagsOf(p)) out.u8(*f ? 1 : 0);
  out.u8(input.test ? 1 : 0);
  uint32_t latches[INPUT_PORT_LATCHES];
  inputPortsLatches(latches);
  for (uint32_t bits : latches) out.u32(bits);
}

const char* inputCheck(const uint8_t* payload, int) {
  for (uint32_t i = 0; i < CONTROL_FLAGS; ++i)
    if (payload[i] > 1) return "a control is neither pressed nor released";
  for (int port = 0; port < INPUT_PORT_LATCHES; ++port)
    if (readLe32(payload + CONTROL_FLAGS + 4 * port) & ~LATCH_BITS[port])
      return "a latched press is on no control";
  return nullptr;
}

void inputLoad(In& in, int) {
  EngineInput input{};
  for (EnginePlayer& p : input.players)
    for (bool* f : flagsOf(p)) *f = in.u8() != 0;
  input.test = in.u8() != 0;
  uint32_t latches[INPUT_PORT_LATCHES];
  for (uint32_t& bits : latches) bits = in.u32();
  inputPortsRestore(input, latches);
}

// The frame-skip counter and the frames run. The counter belongs to the frame
// skip of the run that saved it: one above this run's setting would count on
// to 255 before a frame is drawn again, so it is taken at most as the
// setting (the next frame is then drawn).
uint32_t framesLength(int) { return 1 + 8; }

void framesSave(Out& out, int) {
  out.u8(frameSkipCounter);
  out.u64(emulationFrameCount);
}

void framesLoad(In& in, int) {
  frameSkipCounter = std::min(in.u8(), uint8_t(settings.frameskip));
  emulationFrameCount = in.u64();
}

// The sound board's bytes (machine/game_sound.h): present with a board only.
uint32_t soundLength(int) { return gameSoundStateSize(); }
void soundSave(Out& out, int) {
  gameSoundSaveState(out.at);
  out.at += gameSoundStateSize();
}
// The board checks and takes its bytes in one step, first of all the loads
// (it is the one that can still refuse); see loadState.
void soundLoad(In&, int) {}

// The units of the running game in their order in the file.
std::vector<Unit> gameUnits() {
  std::vector<Unit> units;
  units.push_back({"CPU ", cpuLength, cpuSave, noCheck, cpuLoad, 0});
  const char* const blockTags[] = {"MRAM", "ORAM", "SCR1", "SCR2", "SCR3", "PAL ", "ROWS"};
  for (int i = 0; i < int(sizeof BLOCKS / sizeof BLOCKS[0]); ++i) {
    if (BLOCKS[i].video && baseRegisterMode()) continue;
    Unit u{"", blockLength, blockSave, noCheck, blockLoad, i};
    std::memcpy(u.tag, blockTags[i], 5);
    units.push_back(u);
  }
  if (baseRegisterMode()) units.push_back({"GFXR", gfxRamLength, gfxRamSave, noCheck, gfxRamLoad, 0});
  units.push_back({"VREG", videoLength, videoSave, videoCheck, videoLoad, 0});
  units.push_back({"QSND", qsoundLength, qsoundSave, noCheck, qsoundLoad, 0});
  for (int slot = 0; slot < EXTRA_RAM_SLOTS; ++slot) {
    if (!extraRamBlock(slot, nullptr)) continue;
    Unit u{"", extraLength, extraSave, noCheck, extraLoad, slot};
    std::snprintf(u.tag, sizeof u.tag, "XR%02d", slot);
    units.push_back(u);
  }
  units.push_back({"EEPR", eepromLength, eepromSave, eepromCheck, eepromLoadUnit, 0});
  units.push_back({"INPT", inputLength, inputSave, inputCheck, inputLoad, 0});
  units.push_back({"FRAM", framesLength, framesSave, noCheck, framesLoad, 0});
  if (gameSoundBoard() && gameSoundStateSize())
    units.push_back({"SND ", soundLength, soundSave, noCheck, soundLoad, 0});
  return units;
}

const char* setName() { return engineGameSetName(); }

uint32_t imageSize(const std::vector<Unit>& units) {
  uint64_t size = STATE_HEADER_SIZE + std::strlen(setName()) + STATE_CRC_SIZE;
  for (const Unit& u : units) size += STATE_CHUNK_HEADER_SIZE + u.length(u.index);
  return size > STATE_FILE_LIMIT ? 0 : uint32_t(size);
}

uint32_t crcOf(const uint8_t* bytes, uint32_t size) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes, size));
}

Failure refused(const std::string& why) {
  return failure(FailureCause::StateRefused, "The saved state was not loaded: " + why + ".", CAPTION);
}

std::string quoted(const uint8_t* tag) {
  std::string text(6, '\'');
  std::memcpy(&text[1], tag, 4);
  return text;
}

// Everything a load checks, in its order; the chunks' places go to payloads.
Failure checkImage(const uint8_t* image, uint32_t size, const std::vector<Unit>& units,
                   std::vector<const uint8_t*>& payloads) {
  if (size < sizeof STATE_MAGIC || std::memcmp(image, STATE_MAGIC, sizeof STATE_MAGIC) != 0)
    return refused("it is not a saved state of this emulator");
  if (size < STATE_HEADER_SIZE) return refused("it is cut short (" + std::to_string(size) + " bytes)");
  uint32_t version = readLe32(image + 8);
  if (version != STATE_FORMAT_VERSION)
    return refused("it has the state format " + std::to_string(version) + ", and this version of " +
                   std::string(PROGRAM_TITLE) + " reads format " + std::to_string(STATE_FORMAT_VERSION));
  uint32_t total = readLe32(image + 12);
  if (size < total)
    return refused("it is cut short (" + std::to_string(size) + " of its " + std::to_string(total) +
                   " bytes)");
  if (size > total || total < STATE_HEADER_SIZE + STATE_CRC_SIZE)
    return refused("its length (" + std::to_string(size) + " bytes) is not the " + std::to_string(total) +
                   " bytes it says");
  uint32_t nameLength = image[16];
  if (STATE_HEADER_SIZE + nameLength + STATE_CRC_SIZE > total) return refused("its header is damaged");
  std::string name(reinterpret_cast<const char*>(image + STATE_HEADER_SIZE), nameLength);
  if (name != setName())
    return refused("it belongs to the game '" + name + "', and the running game is '" + setName() + "'");
  if (crcOf(image, total - STATE_CRC_SIZE) != readLe32(image + total - STATE_CRC_SIZE))
    return refused("it is damaged (its CRC-32 does not match its contents)");
  uint32_t at = STATE_HEADER_SIZE + nameLength;
  const uint32_t end = total - STATE_CRC_SIZE;
  payloads.clear();
  for (const Unit& u : units) {
    if (end - at < STATE_CHUNK_HEADER_SIZE)
      return refused(std::string("its part '") + u.tag + "' is missing");
    if (std::memcmp(image + at, u.tag, 4) != 0)
      return refused("its part " + quoted(image + at) + " stands where this game has its part '" + u.tag +
                     "'");
    uint32_t length = readLe32(image + at + 4);
    uint32_t wanted = u.length(u.index);
    if (length != wanted || end - at - STATE_CHUNK_HEADER_SIZE < length)
      return refused(std::string("its part '") + u.tag + "' has " + std::to_string(length) +
                     " bytes, and this game's has " + std::to_string(wanted));
    const uint8_t* payload = image + at + STATE_CHUNK_HEADER_SIZE;
    if (const char* why = u.check(payload, u.index))
      return refused(std::string("in its part '") + u.tag + "' " + why);
    payloads.push_back(payload);
    at += STATE_CHUNK_HEADER_SIZE + length;
  }
  if (at != end) return refused("it holds a part " + quoted(image + at) + " this game does not have");
  return {};
}

Failure noGame() {
  return failure(FailureCause::NotAvailable, "No game is running: there is no state", CAPTION);
}

}  // namespace

uint32_t engineStateSize() { return gameLoaded ? imageSize(gameUnits()) : 0; }

Failure engineSaveState(uint8_t* buffer, uint32_t size) {
  if (!gameLoaded) return noGame();
  // A state holds the machine between two frames: the point inside a frame
  // where the debugger holds it is not part of it.
  if (emulationFrameInProgress())
    return failure(
        FailureCause::NotAvailable,
        "The debugger holds the game inside a frame: run it to the end of the frame to save its state",
        CAPTION);
  std::vector<Unit> units = gameUnits();
  uint32_t total = imageSize(units);
  if (!buffer)
    return failure(FailureCause::NotAvailable,
                   "No buffer was given for the state's " + std::to_string(total) + " bytes", CAPTION);
  if (size < total)
    return failure(FailureCause::NotAvailable,
                   "The state takes " + std::to_string(total) + " bytes, more than the " +
                       std::to_string(size) + " given",
                   CAPTION);
  Out out{buffer};
  out.bytes(bytesOf(STATE_MAGIC), sizeof STATE_MAGIC);
  out.u32(STATE_FORMAT_VERSION);
  out.u32(total);
  const std::string name = setName();
  out.u8(uint8_t(name.size()));
  out.bytes(bytesOf(name.data()), uint32_t(name.size()));
  for (const Unit& u : units) {
    out.bytes(bytesOf(u.tag), 4);
    out.u32(u.length(u.index));
    u.save(out, u.index);
  }
  out.u32(crcOf(buffer, total - STATE_CRC_SIZE));
  return {};
}

Failure engineLoadState(const uint8_t* buffer, uint32_t size) {
  if (!gameLoaded) return noGame();
  if (!buffer) size = 0;
  std::vector<Unit> units = gameUnits();
  std::vector<const uint8_t*> payloads;
  if (Failure f = checkImage(buffer, size, units, payloads)) return f;
  // The game's EEPROM writes not yet in its file go there before the state
  // can replace them; then the sound board's part is checked and taken in
  // one step, and the other units follow.
  if (std::string why = eepromBeforeStateLoad(); !why.empty()) return refused(why);
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i].save != soundSave) continue;
    if (!gameSoundLoadState(payloads[i], units[i].length(0)))
      return refused("the sound board's part does not fit this game's board");
  }
  for (size_t i = 0; i < units.size(); ++i) {
    In in{payloads[i]};
    units[i].load(in, units[i].index);
  }
  eepromAfterStateLoad();
  convertPalette();         // the colour table is made again from the palette RAM
  emulationAbandonFrame();  // the state starts a frame of its own
  return {};
}

uint64_t engineFrameCount() { return emulationFrameCount; }

// ---- Files --------------------------------------------------------------------

std::string engineStateFilePath(int slot) {
  const std::string set = engineGameSetName();
  if (set.empty() || slot < 1 || slot > ENGINE_STATE_SLOTS) return {};
  std::string folder = settings.statedir;
  if (!folder.empty() && !isPathSeparator(folder.back())) folder += '/';
  return folder + set + ".s" + std::to_string(slot);
}

namespace {

Failure notSaved(const std::string& path, const std::string& why) {
  return failure(FailureCause::FileError, "The state was not saved to '" + path + "': " + why + ".", CAPTION);
}

// The state's folder is made when missing; anything else of that name is
// left alone.
bool makeFolderOf(const std::string& path, std::string& why) {
  const std::string folder = folderOf(path);
  if (isFolder(folder)) return true;
  // Another program may have made it meanwhile: a folder there is all it takes.
  std::error_code error;
  if (makeFolders(folder, error)) return true;
  why = "the folder '" + folder + "' cannot be made (" +
        (error ? error.message() : std::string("a file of that name is in the way")) + ")";
  return false;
}

}  // namespace

Failure engineSaveStateFile(const char* path) {
  const std::string name = path ? path : "";
  if (!gameLoaded) return noGame();
  std::vector<uint8_t> image(engineStateSize());
  if (Failure f = engineSaveState(image.data(), uint32_t(image.size()))) return f;
  std::string why;
  if (!makeFolderOf(name, why)) return notSaved(name, why);
  WriteResult written = replaceFile(name.c_str(), image.data(), image.size(), 0644);
  if (!written.ok())
    return notSaved(name, writeProblemText(written) + "; a state saved there before is kept");
  removeStaleTemporaries(name.c_str());
  return {};
}

Failure engineLoadStateFile(const char* path) {
  const std::string name = path ? path : "";
  if (!gameLoaded) return noGame();
  FileOpenResult opened;
  FILE* file = openRegularFile(name.c_str(), &opened);
  if (!file) {
    if (opened.problem == FileProblem::Missing || opened.problem == FileProblem::DanglingLink)
      return failure(FailureCause::StateRefused, "There is no saved state '" + name + "'.", CAPTION);
    if (opened.problem == FileProblem::NotRegular)
      return failure(FailureCause::StateRefused, "The saved state '" + name + "' is not a file.", CAPTION);
    return failure(FailureCause::StateRefused,
                   "The saved state '" + name + "' cannot be read (" + std::strerror(opened.error) + ").",
                   CAPTION);
  }
  uint64_t fileSize = 0;
  if (!openFileSize(file, fileSize) || fileSize > STATE_FILE_LIMIT) {
    std::fclose(file);
    return failure(FailureCause::StateRefused,
                   "The file '" + name + "' is too large to be a saved state: it was not read.", CAPTION);
  }
  // One byte more than the file had: a file that grew meanwhile is seen.
  std::vector<uint8_t> image(size_t(fileSize) + 1);
  size_t got = std::fread(image.data(), 1, image.size(), file);
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed)
    return failure(FailureCause::StateRefused, "The saved state '" + name + "' cannot be read.", CAPTION);
  if (got > STATE_FILE_LIMIT)
    return failure(FailureCause::StateRefused,
                   "The file '" + name + "' is too large to be a saved state: it was not read.", CAPTION);
  Failure loaded = engineLoadState(image.data(), uint32_t(got));
  if (loaded) loaded.text = "'" + name + "': " + loaded.text;
  return loaded;
}
