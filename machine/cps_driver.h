// The driver-file machine: the init, reset and exit entry points every game
// runs with (render is the video's cpsRender).
#pragma once
#include <string>
#include <vector>

#include "base/driver_file.h"
#include "machine/driver_plan.h"
#include "machine/rom_loader.h"

// Builds the machine from the loaded game's driver file and the ROM files of
// its set: graphics, program ROM, the sound board, opcode table, memory map
// and video configuration. A refused driver fails before anything changes; a
// failure while building (a ROM file missing or short, memory exhausted, a
// swap file) leaves no machine: no graphics, ROMs, sound board or memory map.
Failure cpsInit(DriverFile& file, const RomSet& set);
// What cpsInit would read and load, checked without loading anything and
// without touching the machine: the whole driver plan, then every ROM file
// (present, long enough).
Failure cpsCheck(DriverFile& file, const RomSet& set);
// The ROM files of a driver's load lines that its set lacks, each named once
// in the order the load reads them, found without reading any file
// (romPresence). Fails only when the driver itself is refused.
// sources: the files the load would read them from, each once (a plain ROM
// file, the set's archive, the parent's archive), as romSources finds them.
struct SetFiles {
  std::vector<std::string> missing;
  std::vector<std::string> tooShort;
  std::vector<std::string> sources;
};
Failure cpsSetFiles(DriverFile& file, const RomSet& set, SetFiles& files);
// The loaded driver's CPUCLOCK in Hz, set by cpsInit; 0 when it gives none
// (the game load then chooses the clock by the driver's name).
extern uint32_t driverCpuClock;

// Resets the sound board and the 68000; 0 when the 68000's reset fails.
int cpsReset();
// Releases the decoded tile sets and their classes.
void cpsExit();
// Releases the whole machine: graphics, ROMs, sound board and memory map.
void cpsRelease();

// The [configuration] section into config (28 tokens by position).
void readConfiguration(DriverFile& file, VideoConfig& config);
// The optional keys after the 28 configuration tokens, up to the next
// section (driver_plan.h); other tokens there are skipped. Refuses
// (DriverRefused) a CPUCLOCK that is not a decimal from MIN_CPU_CLOCK to
// MAX_CPU_CLOCK, a CPSB version the table lacks, and a LAYERCONTROL or
// PALETTECONTROL that is not a register offset of 0 to FE.
constexpr uint32_t NO_KEY = 0xFFFFFFFF;
struct ConfigurationKeys {
  uint32_t cpuClock = 0;  // Hz; 0 without CPUCLOCK
  bool cpsB = false;
  uint32_t cpsBLayerControl = 0;  // VIDEOPORTS offsets of the CPSB line's chip
  uint32_t cpsBPaletteControl = 0;
  uint32_t layerControl = NO_KEY;
  uint32_t paletteControl = NO_KEY;
};
Failure readConfigurationKeys(DriverFile& file, ConfigurationKeys& keys);
// The keys over the positional configuration: LAYERCONTROL and
// PALETTECONTROL win over CPSB, CPSB's layer control over the positional
// one; without PALETTECONTROL or CPSB there is no palette-control register.
void applyConfigurationKeys(const ConfigurationKeys& keys, VideoConfig& config);
// The layer-control offset of a CPS-B version (offsets from the CPS-B's
// first register, 0x800140) and its palette-control offset; false for a
// version the table lacks.
bool cpsBOffsets(uint32_t version, uint32_t& layerControl, uint32_t& paletteControl);
// Cuts the configuration to what was decoded and to the register file.
void fitConfiguration(VideoConfig& config);
