// Everything init takes from a driver file, read and checked before anything
// is loaded: the [graphics] and [program] load lines, the decode lines, the
// five region sections and [configuration]. A driver that would make the
// machine read or write outside a buffer is refused while reading, with a
// failure naming the line, so a refusal never leaves a half-built game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/driver_file.h"
#include "base/failure.h"
#include "video/video.h"

struct RomLoadLine {
  bool pair;  // LOADROMEVENODD: file1 on the even bytes, file2 on the odd ones
  std::string file1;
  std::string file2;
  uint32_t size;
  uint32_t offset;
};

enum class Scroll2Decoder { Tiles16HalfFirst, Tiles16, Planar };

// The values of one decode line in file order; unused ones are 0.
struct DecodeLine {
  std::string keyword;
  uint32_t values[7];
  std::string text;  // as written, for a refusal
};

// The largest buffers a driver may ask for. The 68000 reaches 16 MB, so a
// larger program ROM could never be read; the largest CPS-2 graphics sets
// are 32 MB, and 64 MB leaves room for layouts that spread them out.
constexpr uint32_t MAX_PROGRAM_ROM_SIZE = 0x1000000;
constexpr uint32_t MAX_GRAPHICS_IMAGE_SIZE = 0x4000000;

struct GraphicsPlan {
  uint32_t imageSize = 0;
  bool alternatePixelFormat = false;
  std::vector<RomLoadLine> loads;
  DecodeLine scroll1{};
  DecodeLine sprites{};
  bool spritesHalfFirst = false;
  DecodeLine scroll2{};
  Scroll2Decoder scroll2Decoder = Scroll2Decoder::Tiles16;
  DecodeLine scroll3{};
  bool scroll3HalfFirst = false;
};

// One load line of [program], or a run of tokens skipped by themselves
// (skippedTokens of them, each with its progress mark).
struct ProgramStep {
  bool skipped;
  RomLoadLine load;
  uint32_t skippedTokens = 0;
};

struct ProgramPlan {
  uint32_t romSize = 0;
  std::vector<ProgramStep> steps;
};

enum class RegionName {
  MainRom,
  MainRam,
  ObjectRam,
  Scroll1Ram,
  Scroll2Ram,
  Scroll3Ram,
  PaletteRam,
  RowScrollRam,
  VideoPorts,
  InputPort1,
  InputPort2,
  InputPort3,
  Eeprom,
  QSound1,
  QSound2,
  ExtraRam,
  GfxRam,
  Unknown
};

struct RegionLine {
  uint32_t first;
  uint32_t last;  // inclusive
  RegionName name;
  int32_t slot;  // EXTRARAM block number
};

enum RegionSection {
  PROGRAM_REGIONS,
  READ_BYTE_REGIONS,
  READ_WORD_REGIONS,
  WRITE_BYTE_REGIONS,
  WRITE_WORD_REGIONS,
  REGION_SECTION_COUNT
};

struct RegionPlan {
  std::vector<RegionLine> sections[REGION_SECTION_COUNT];
  bool soundLatches = false;  // the sound board's latches take the place of the ignored writes
  // GFXRAM, made by the first GFXRAM line (in section order): its first
  // address and size; 0 bytes when the driver maps none (the fixed blocks).
  uint32_t gfxRamAddress = 0;
  uint32_t gfxRamSize = 0;
};

// The optional [sound] section: the Z80 program and the OKI sample ROM with
// the load lines that fill them.
struct SoundPlan {
  bool present = false;
  uint32_t programSize = 0;
  uint32_t sampleSize = 0;  // 0: no sample ROM
  std::vector<RomLoadLine> programLoads;
  std::vector<RomLoadLine> sampleLoads;
};

// The keys a driver may give after the 28 tokens of [configuration], up to
// the next section: "CPUCLOCK hz" (decimal), "CPSB n" (a CPS-B version of
// the table in cps_driver.cpp: its layer- and palette-control offsets),
// "LAYERCONTROL offset" and "PALETTECONTROL offset" (hex), which win over
// CPSB's; CPSB's layer-control offset wins over the positional one.
constexpr uint32_t MIN_CPU_CLOCK = 1000000;
constexpr uint32_t MAX_CPU_CLOCK = 50000000;

struct DriverPlan {
  GraphicsPlan graphics;
  ProgramPlan program;
  RegionPlan regions;
  SoundPlan sound;
  VideoConfig config{};
  uint32_t cpuClock = 0;  // Hz; 0 when the driver gives none
};

// Reads the whole plan, or fails with the refusal (DriverRefused) of its
// first line the machine cannot take. The configuration starts from the
// current videoConfig, so a value without digits keeps the field as it was.
Failure readDriverPlan(DriverFile& file, DriverPlan& plan);

// The refusal of a driver line: the reason, the line on a line of its own,
// caption "Erreur".
Failure driverLineRefused(const char* reason, const std::string& line);
