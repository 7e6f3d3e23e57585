/*
 * Turns a driver's [sound] section into a plan, loads the ROM files that plan names into two
 * buffers, and joins a single sound board to the 68000's write tables and time slices. Reading and
 * checking touch only the plan; loadSound replaces the buffers and sets boardPresent, the flag
 * tested before the board is written to, run, reset or saved. Latch writes and the board's run are
 * both measured in cycles since gameSoundSliceBegin, so that call has to come before the 68000
 * runs its slice.
 */
#include "machine/game_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/progress_marks.h"
#include "base/tracked_alloc.h"
#include "cpu68k/cpu68k.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"

namespace {

SoundBoard soundBoard;
// May be false while the buffers are still allocated: dropSound clears only this flag, and the
// installed latch handlers then ignore what the game writes.
bool boardPresent = false;
uint8_t* programBuffer = nullptr;
uint8_t* sampleBuffer = nullptr;
uint32_t sliceStartCycles = 0;
uint32_t soundStarts = 0;

enum class Buffer { None, Program, Samples };

// One line of [sound] as it is read, for its refusal.
struct SoundLine {
  // A reference, so each token taken here also moves the section reader's own position on.
  DriverFile& file;
  std::string text;

  // Collects what has been consumed so far, joined by single spaces, so a refusal can quote the
  // line: "Z80ROM" followed by "8000" gives "Z80ROM 8000".
  std::string token() {
    std::string t = file.nextToken();
    text += text.empty() ? t : " " + t;
    return t;
  }
};

Failure refuse(const char* reason, const std::string& line) { return driverLineRefused(reason, line); }

// A size or offset: digits as in the other sections, but one without any,
// a negative one or one beyond 32 bits is refused.
bool soundNumber(const std::string& token, uint32_t& value) {
  return hexNumber(token, value) == HexNumber::Ok;
}

// An empty token ends the section only together with the end of the file; a token opening with '['
// ends it whatever header it is.
bool endsSection(const DriverFile& file, const std::string& token) {
  return (!token.empty() && token[0] == '[') || (token.empty() && file.atEnd());
}

Failure readBufferLine(SoundLine& line, bool program, SoundPlan& plan) {
  uint32_t size = 0;
  if (!soundNumber(line.token(), size))
    return refuse("This [sound] line holds a value that is not a hexadecimal number:", line.text);
  // A nonzero size doubles as the mark that the buffer is already open. That works only because a
  // size of zero is refused below.
  uint32_t& target = program ? plan.programSize : plan.sampleSize;
  if (target)
    return refuse("This [sound] line opens a buffer that the section has opened before:", line.text);
  if (size == 0) return refuse("This [sound] line opens an empty buffer:", line.text);
  if (program && size > SOUND_MAX_PROGRAM)
    return refuse("This [sound] line asks for more Z80 program than the bank register reaches (408000):",
                  line.text);
  if (!program && size > OKI_ADDRESS_SPACE)
    return refuse("This [sound] line asks for a larger sample ROM than the OKI addresses (40000):",
                  line.text);
  target = size;
  return {};
}

// Expects the tokens in the order file1, file2 (pairs only), size, offset. The load goes to the
// buffer opened last.
Failure readLoadLine(SoundLine& line, bool pair, Buffer buffer, SoundPlan& plan) {
  RomLoadLine load{};
  load.pair = pair;
  load.file1 = line.token();
  if (pair) load.file2 = line.token();
  if (!soundNumber(line.token(), load.size) || !soundNumber(line.token(), load.offset))
    return refuse("This [sound] line holds a value that is not a hexadecimal number:", line.text);
  if (!isPlainFileName(load.file1) || (pair && !isPlainFileName(load.file2)))
    return refuse("This [sound] line names a ROM file that is not a plain file name:", line.text);
  // Has to precede the range check, which treats everything but Program as samples and would blame
  // the sample ROM for a missing buffer line.
  if (buffer == Buffer::None)
    return refuse("This [sound] line loads a file before Z80ROM or SAMPLEROM opened a buffer:", line.text);
  bool program = buffer == Buffer::Program;
  // The size counts one file, so a pair covers twice as much. In 64 bits the sum cannot wrap:
  // offset FFFFFFFF with size 1 ends at 100000000 and is refused, not at 0.
  uint64_t end = uint64_t(load.offset) + uint64_t(load.size) * (pair ? 2 : 1);
  if (end > (program ? plan.programSize : plan.sampleSize))
    return refuse(program ? "This [sound] line reaches past the Z80 program:"
                          : "This [sound] line reaches past the sample ROM:",
                  line.text);
  (program ? plan.programLoads : plan.sampleLoads).push_back(load);
  return {};
}

// Byte-wide ROMs: a pair puts file1 on the even addresses, file2 on the odd.
Failure loadInto(const RomSet& set, const RomLoadLine& load, uint8_t* buffer) {
  progressMarks();
  if (!load.pair) return loadRomCopy(set, load.file1.c_str(), load.size, buffer + load.offset);
  // Both halves are read into temporary blocks that this function owns and must free on each way
  // out.
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  if (Failure f = loadRomFile(set, load.file1.c_str(), load.size, &even)) return f;
  if (Failure f = loadRomFile(set, load.file2.c_str(), load.size, &odd)) {
    std::free(even);
    return f;
  }
  // With offset 0x100 and i = 3, even[3] lands at 0x106 and odd[3] at 0x107. readLoadLine has
  // already checked that the last byte fits.
  for (uint32_t i = 0; i < load.size; ++i) {
    buffer[load.offset + 2 * size_t(i)] = even[i];
    buffer[load.offset + 2 * size_t(i) + 1] = odd[i];
  }
  std::free(even);
  std::free(odd);
  return {};
}

// A zero-filled ROM buffer filled by its load lines.
Failure loadBuffer(const RomSet& set, uint8_t*& block, uint32_t size, const char* label,
                   const std::vector<RomLoadLine>& loads) {
  // Stored through the reference before any file is read, so after a failed load line
  // releaseBuffers can still find the block.
  block = static_cast<uint8_t*>(trackedAlloc(size, label));
  if (!block) return failure(FailureCause::NoMemory, "Not enough memory", "Erreur");
  std::memset(block, 0, size);
  // Lines are applied in file order, so where two overlap the later one stays.
  for (const RomLoadLine& load : loads)
    if (Failure f = loadInto(set, load, block)) return f;
  return {};
}

// Nulls the pointers too, so a second release does not pass on a block already freed.
void releaseBuffers() {
  trackedFree(programBuffer);
  trackedFree(sampleBuffer);
  programBuffer = sampleBuffer = nullptr;
}

// Unsigned arithmetic keeps the distance right when the counter wraps: a start of 0xFFFFFFF0 and a
// present count of 0x10 give 0x20.
uint32_t cyclesIntoSlice() { return cpuCyclesRun() - sliceStartCycles; }

// The latch is a template argument because a write handler's parameters do not say which latch it
// serves; each latch gets a function of its own.
template <SoundLatch LATCH>
void latchByteWrite(uint32_t address, uint32_t value, const DataRegion*) {
  if (boardPresent && (address & 1))
    soundBoardWriteLatch(soundBoard, LATCH, uint8_t(value), cyclesIntoSlice());
}

// Needs no address test, since a word always drives the low half of the bus: 0x1234 sets the latch
// to 0x34.
template <SoundLatch LATCH>
void latchWordWrite(uint32_t, uint32_t value, const DataRegion*) {
  if (boardPresent) soundBoardWriteLatch(soundBoard, LATCH, uint8_t(value), cyclesIntoSlice());
}

// The line of the file that holds the byte at, and its number (from 1).
std::string lineAround(const std::string& text, size_t at, size_t& number) {
  number = 1 + size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  // Stops at a carriage return as well, so the quoted line carries no line ending of either kind.
  size_t end = text.find_first_of("\r\n", at);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A driver has one board: a second [sound] section would be read by nothing.
// The search starts at the token that ended the first.
Failure refuseSecondSection(DriverFile& file, std::string token) {
  // The last token can arrive with the file already at its end, so the loop stops only when the
  // token is empty too.
  for (; !file.atEnd() || !token.empty(); token = file.nextToken()) {
    if (!tokenEquals(token, "[sound]")) continue;
    size_t number = 0;
    std::string line = lineAround(file.text, file.position - token.size(), number);
    return refuse(("This driver has a second [sound] section, at line " + std::to_string(number) +
                   "; a driver has one:")
                      .c_str(),
                  line);
  }
  return {};
}

}  // namespace

Failure readSoundSection(DriverFile& file, SoundPlan& plan) {
  // Cleared first, so a driver without the section cannot inherit an earlier plan.
  plan = SoundPlan{};
  if (!file.seekToken("[sound]")) return {};
  plan.present = true;
  Buffer buffer = Buffer::None;
  std::string token = file.nextToken();
  for (; !endsSection(file, token); token = file.nextToken()) {
    SoundLine line{file, token};
    bool program = tokenEquals(token, "Z80ROM");
    if (program || tokenEquals(token, "SAMPLEROM")) {
      if (Failure f = readBufferLine(line, program, plan)) return f;
      // Later load lines fill this buffer. As neither buffer can be opened twice, all loads of one
      // must stand before the line that opens the other.
      buffer = program ? Buffer::Program : Buffer::Samples;
      continue;
    }
    bool pair = tokenEquals(token, "LOADROMEVENODD");
    if (!pair && !tokenEquals(token, "LOADROM") && !tokenEquals(token, "LOADROM16SWAP"))
      return refuse("This [sound] line is not a Z80ROM, SAMPLEROM or load line:", line.text);
    if (Failure f = readLoadLine(line, pair, buffer, plan)) return f;
  }
  // The sample ROM may be absent, the Z80 program may not.
  if (!plan.programSize) return refuse("This [sound] section has no Z80ROM line:", "[sound]");
  return refuseSecondSection(file, token);
}

Failure checkSoundFiles(const SoundPlan& plan, const RomSet& set) {
  for (const auto* loads : {&plan.programLoads, &plan.sampleLoads})
    for (const RomLoadLine& load : *loads) {
      if (Failure f = checkRomFile(set, load.file1.c_str(), load.size)) return f;
      // The size in a pair's line holds for each file, so both are checked against the same
      // number.
      if (load.pair)
        if (Failure f = checkRomFile(set, load.file2.c_str(), load.size)) return f;
    }
  return {};
}

Failure loadSound(const SoundPlan& plan, const RomSet& set) {
  // Comes before any loading, so the old board is off before its buffers go, and stays off if the
  // load fails.
  releaseSound();
  if (!plan.present) return {};
  Failure loaded = loadBuffer(set, programBuffer, plan.programSize, "Z80 rom", plan.programLoads);
  // Without a SAMPLEROM line the sample buffer stays null and the board is attached with a sample
  // size of 0.
  if (!loaded && plan.sampleSize)
    loaded = loadBuffer(set, sampleBuffer, plan.sampleSize, "Sample rom", plan.sampleLoads);
  if (loaded) {
    releaseBuffers();
    return loaded;
  }
  soundBoardAttach(soundBoard, programBuffer, plan.programSize, sampleBuffer, plan.sampleSize);
  boardPresent = true;
  ++soundStarts;
  return {};
}

void dropSound() { boardPresent = false; }

void releaseSound() {
  // The board goes off before its ROMs are freed, so nothing here runs it on released memory.
  dropSound();
  releaseBuffers();
}

// Adds two entries to each write table, which fixedEntries in the memory map counts. They take
// precedence only if appended before the driver's lines.
void installSoundLatches() {
  appendDataRegion(WRITE_BYTE_TABLE, SOUND_COMMAND_FIRST, SOUND_COMMAND_LAST,
                   {nullptr, latchByteWrite<SOUND_COMMAND_LATCH>}, nullptr);
  appendDataRegion(WRITE_BYTE_TABLE, SOUND_FADE_FIRST, SOUND_FADE_LAST,
                   {nullptr, latchByteWrite<SOUND_FADE_LATCH>}, nullptr);
  appendDataRegion(WRITE_WORD_TABLE, SOUND_COMMAND_FIRST, SOUND_COMMAND_LAST,
                   {nullptr, latchWordWrite<SOUND_COMMAND_LATCH>}, nullptr);
  appendDataRegion(WRITE_WORD_TABLE, SOUND_FADE_FIRST, SOUND_FADE_LAST,
                   {nullptr, latchWordWrite<SOUND_FADE_LATCH>}, nullptr);
}

SoundBoard* gameSoundBoard() { return boardPresent ? &soundBoard : nullptr; }

void gameSoundReset() {
  if (boardPresent) soundBoardReset(soundBoard);
}

void gameSoundSliceBegin() { sliceStartCycles = cpuCyclesRun(); }

void gameSoundSliceEnd() {
  // Uses the same clock as the latch writes, so a write stamped 500 falls 500 cycles into the span
  // run here.
  if (boardPresent) soundBoardRunSlice(soundBoard, cyclesIntoSlice());
}

void gameSoundBoardSliceBegin() {
  if (boardPresent) soundBoardBeginSlice(soundBoard, cyclesIntoSlice());
}

// True without a board, so a caller that loops until the slice ends does not wait forever.
bool gameSoundBoardSliceContinue() { return !boardPresent || soundBoardContinueSlice(soundBoard); }

uint32_t gameSoundStarts() { return soundStarts; }

uint32_t gameSoundStateSize() { return boardPresent ? soundBoardStateSize(soundBoard) : 0; }

void gameSoundSaveState(uint8_t* out) {
  if (boardPresent) soundBoardSaveState(soundBoard, out);
}

bool gameSoundLoadState(const uint8_t* in, uint32_t size) {
  // Without a board the bytes are not even looked at, and the start count moves only after a load
  // that succeeded.
  if (!boardPresent || !soundBoardLoadState(soundBoard, in, size)) return false;
  ++soundStarts;
  return true;
}
