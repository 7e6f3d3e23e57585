// ROM set loading: one ROM file found by name (plain file under Romdir, then
// the set's archive, then the parent's), the [graphics] image with its
// decoders and swap files, and the program ROM buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "machine/driver_plan.h"

// The set's and the parent's short names (tracked blocks "Set directory" and
// "Set parent"). A null or empty parent clears it.
void setDirectory(const char* name);
void setParent(const char* name);
const char* setDirectoryName();  // null when unset
const char* setParentName();     // null when the game has no parent

// A name that becomes a file name in a folder (a ROM file of a load line):
// 1 to 255 characters, no folder separator, not "." or "..", no control
// character.
constexpr size_t MAX_FILE_NAME_LENGTH = 255;
bool isPlainFileName(std::string_view name);
// A set's short name also names the EEPROM file "%s.EPM" and its temporary
// "%s.EPM.tmp", which must be file names too.
constexpr size_t MAX_SET_NAME_LENGTH = MAX_FILE_NAME_LENGTH - 8;
bool isPlainSetName(std::string_view name);

// Where the ROM files of a set are looked for: plain files under romdir
// (the current folder when unset), then the set's archive "name.zip", then
// the parent's. An empty name or parent is not searched. With sharedRomdir
// (an installed run's shipped sets) a plain file or an archive missing
// under romdir is taken from there.
struct RomSet {
  std::optional<std::string> romdir;
  std::string name;
  std::string parent;
  std::optional<std::string> sharedRomdir = std::nullopt;
};

// A buffer (std::free it) holding at least the first size bytes of the file,
// in *bytes. Of an archive member only those bytes are read or inflated. Fails
// with RomMissing ("Not found"), RomShort ("Bad size": also an empty member)
// or NoMemory, leaving *bytes null. Shows the file in the window title.
Failure loadRomFile(const RomSet& set, const char* name, uint32_t size, uint8_t** bytes);
// The same lookup without keeping the bytes: of a plain file only its size
// is looked at; an archive member is inflated as far as size and dropped.
// Its failure's text names the set, the file and the folder searched with
// the names tried there (the load's names the file alone).
Failure checkRomFile(const RomSet& set, const char* name, uint32_t size);
// Where a ROM file stands without reading any of it: a plain file by its
// size, an archive member by the size its archive's directory lists. The
// size found goes to foundSize (0 for a missing file) when it is given.
enum class RomPresence { Found, Missing, Short };
RomPresence romPresence(const RomSet& set, const char* name, uint32_t size, uint64_t* foundSize = nullptr);
// The files a ROM file of the set is read from, without reading any: the
// plain file when there is one, else those of the set's and the parent's
// archives that exist (the member may come from either). None for a file
// found nowhere.
std::vector<std::string> romSources(const RomSet& set, const char* name);
// file1's bytes on the even offsets, file2's on the odd: 2 x size bytes.
Failure loadRomPair(const RomSet& set, const char* file1, const char* file2, uint32_t size,
                    uint8_t* destination);
Failure loadRomCopy(const RomSet& set, const char* file, uint32_t size, uint8_t* destination);
// Every ROM file the load lines of the two sections name, checked as
// checkRomFile does; the first that fails.
Failure checkRomFiles(const GraphicsPlan& graphics, const ProgramPlan& program, const RomSet& set);

// [graphics] and ROMSIZE with [program], read and checked (DriverRefused).
Failure readGraphicsSection(DriverFile& file, GraphicsPlan& plan);
Failure readProgramSection(DriverFile& file, ProgramPlan& plan);

// Loads, decodes and classifies the graphics. On a failure nothing of them
// is left (and no swap file); a decoder's refusal is DriverRefused.
Failure loadGraphics(const GraphicsPlan& plan, const RomSet& set);
// Replaces the program ROM buffer with a new one filled by the load lines;
// on a failure there is none.
Failure loadProgram(const ProgramPlan& plan, const RomSet& set);
// Releases the program ROM buffer.
void releaseProgram();

extern bool alternatePixelFormat;

// The program ROM buffer in the 68000 host layout (null before the first).
uint8_t* programRom();
uint32_t programRomSize();

// Bytes past the end of every block the CPU reaches directly: a word access
// at a region's last, odd address touches one byte beyond the region.
constexpr uint32_t DIRECT_BLOCK_SLACK = 2;
