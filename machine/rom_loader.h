// ROM set loading: one ROM file found by name (plain file under Romdir, then
// the set's archive, then the parent's), the [graphics] image with its
// decoders and swap files, and the program ROM buffer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

// A buffer (std::free it) holding at least the first size bytes of the file.
// Of an archive member only those bytes are read or inflated. Does not
// return when the file is missing or too short (an empty member is too
// short), or the buffer cannot be obtained: the program ends after its
// message box.
uint8_t* loadRomFile(const char* name, uint32_t size);
// file1's bytes on the even offsets, file2's on the odd: 2 x size bytes.
int loadRomPair(const char* file1, const char* file2, uint32_t size, uint8_t* destination);
int loadRomCopy(const char* file, uint32_t size, uint8_t* destination);

// [graphics] and ROMSIZE with [program], read and checked; 0 after a refusal.
int readGraphicsSection(DriverFile& file, GraphicsPlan& plan);
int readProgramSection(DriverFile& file, ProgramPlan& plan);

// Loads, decodes and classifies the graphics; 0 when a decoder refused.
int loadGraphics(const GraphicsPlan& plan);
// Replaces the program ROM buffer with a new one filled by the load lines.
int loadProgram(const ProgramPlan& plan);

extern bool alternatePixelFormat;

// The program ROM buffer in the 68000 host layout (null before the first).
uint8_t* programRom();
uint32_t programRomSize();

// Bytes past the end of every block the CPU reaches directly: a word access
// at a region's last, odd address touches one byte beyond the region.
constexpr uint32_t DIRECT_BLOCK_SLACK = 2;
