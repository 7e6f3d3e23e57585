// The "Dump" menu's files: memories of the running game copied as they
// stand, for a user looking into a game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "base/message_log.h"
#include "control/engine.h"
#include "control/game.h"
#include "control/save_state.h"
#include "cpu68k/cpu68k.h"
#include "machine/eeprom.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"
#include "video/video.h"

namespace {

constexpr const char* CAPTION = "Message";

// A directly mapped block (68000 words in host order) in the 68000's order.
std::vector<uint8_t> inWordOrder(const uint8_t* block, uint32_t size) {
  // The buffer is rounded up to an even length so that a whole last word has room; a size of 5
  // gives 6 bytes. The resize then cuts the result back to the size asked for.
  std::vector<uint8_t> bytes((size + 1) & ~1u);
  copyInWordOrder(block, size, bytes.data());
  bytes.resize(size);
  return bytes;
}

bool isQsoundRead(ReadHandler h) {
  return h == qsound1ReadByte || h == qsound1ReadWord || h == qsound2ReadByte || h == qsound2ReadWord;
}

bool isQsoundWrite(WriteHandler h) {
  return h == qsound1WriteByte || h == qsound1WriteWord || h == qsound2WriteByte || h == qsound2WriteWord;
}

// All four tables are searched, since a driver may map the windows for some kinds of access only;
// one handler of either window in any table is enough. Entries marked REGION_END are passed over
// before their handler is looked at.
bool qsoundMapped() {
  for (const DataRegion& r : dataTable(READ_BYTE_TABLE))
    if (r.firstAddress != REGION_END && isQsoundRead(r.handler.read)) return true;
  for (const DataRegion& r : dataTable(READ_WORD_TABLE))
    if (r.firstAddress != REGION_END && isQsoundRead(r.handler.read)) return true;
  for (const DataRegion& r : dataTable(WRITE_BYTE_TABLE))
    if (r.firstAddress != REGION_END && isQsoundWrite(r.handler.write)) return true;
  for (const DataRegion& r : dataTable(WRITE_WORD_TABLE))
    if (r.firstAddress != REGION_END && isQsoundWrite(r.handler.write)) return true;
  return false;
}

// The log is flushed first because the file is read back through a handle of its own, which sees
// only what has reached the file. On a read error bytes may already hold part of the log, so the
// caller must not use it.
bool readLog(std::vector<uint8_t>& bytes) {
  messageLogFlush();
  FILE* file = openRegularFile(messageLogPath().c_str());
  if (!file) return false;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and must
  // be asked before the file is closed.
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

Failure notWritten(const std::string& path, const std::string& why) {
  return failure(FailureCause::FileError, "The dump '" + path + "' was not written: " + why + ".", CAPTION);
}

}  // namespace

const char* engineDumpFileName(EngineDump what) {
  switch (what) {
    case ENGINE_DUMP_RAM:
      return "ram.bin";
    case ENGINE_DUMP_ROM:
      return "rom.bin";
    case ENGINE_DUMP_QSOUND_RAM:
      return "qsound.bin";
    case ENGINE_DUMP_MESSAGES:
      return "messages.txt";
    case ENGINE_DUMP_EEPROM:
      return "eeprom.bin";
    case ENGINE_DUMP_Z80_RAM:
      return "z80ram.bin";
  }
  return "";
}

// engineDump relies on these answers before it follows the pointers tested here, so a new kind of
// dump needs its test here as well. Even the message log needs a loaded game, whose set name goes
// into the file name.
bool engineCanDump(EngineDump what) {
  if (!gameLoaded) return false;
  switch (what) {
    case ENGINE_DUMP_RAM:
      return board.mainRam != nullptr;
    case ENGINE_DUMP_ROM:
      return programRom() != nullptr && programRomSize() > 0;
    case ENGINE_DUMP_QSOUND_RAM:
      return qsoundMapped();
    case ENGINE_DUMP_MESSAGES:
      return messageLogIsOpen();
    case ENGINE_DUMP_EEPROM:
      return true;
    case ENGINE_DUMP_Z80_RAM:
      return gameSoundBoard() != nullptr;
  }
  return false;
}

Failure engineDump(EngineDump what, const char* folder, std::string* path) {
  // The name is made and handed out before the check, so the caller has it after a failure too. A
  // null folder means ENGINE_DUMP_FOLDER: the RAM of a set called "abc" goes to
  // "dumps/abc-ram.bin".
  const std::string name = std::string(folder ? folder : ENGINE_DUMP_FOLDER) + "/" + engineGameSetName() +
                           "-" + engineDumpFileName(what);
  if (path) *path = name;
  if (!engineCanDump(what))
    return failure(FailureCause::NotAvailable, "There is nothing to dump into '" + name + "'.", CAPTION);
  std::vector<uint8_t> bytes;
  switch (what) {
    case ENGINE_DUMP_RAM:
      bytes = inWordOrder(board.mainRam, MAINRAM_SIZE);
      break;
    case ENGINE_DUMP_ROM:
      bytes = inWordOrder(programRom(), programRomSize());
      break;
    case ENGINE_DUMP_QSOUND_RAM:
      // The windows follow each other in one file: the second begins at offset QSOUND_SIZE. They
      // are copied byte for byte, without the reordering the RAM and ROM dumps get.
      bytes.assign(qsound1Memory, qsound1Memory + QSOUND_SIZE);
      bytes.insert(bytes.end(), qsound2Memory, qsound2Memory + QSOUND_SIZE);
      break;
    case ENGINE_DUMP_MESSAGES:
      if (!readLog(bytes)) return notWritten(name, "the message log cannot be read");
      break;
    case ENGINE_DUMP_EEPROM:
      bytes.assign(eepromContents(), eepromContents() + eepromSize());
      break;
    case ENGINE_DUMP_Z80_RAM: {
      // Not null here: engineCanDump has just asked for the same board.
      const SoundBoard* sound = gameSoundBoard();
      bytes.assign(sound->state.ram, sound->state.ram + SOUND_RAM_SIZE);
      break;
    }
  }
  std::error_code error;
  // The error is not looked at: when the folder cannot be made, the write below fails and its
  // problem is what the caller gets.
  makeFolders(folder ? folder : ENGINE_DUMP_FOLDER, error);
  WriteResult written = replaceFile(name.c_str(), bytes.data(), bytes.size(), 0644);
  if (!written.ok()) return notWritten(name, writeProblemText(written));
  return {};
}
