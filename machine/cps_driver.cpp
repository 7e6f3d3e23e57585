/*
 * Reads a driver file into a plan, then either compares the plan with a ROM set or builds the
 * machine from it. cpsCheck, cpsSetFiles and cpsInit all start with readDriverPlan, which takes
 * the sections in a fixed order from one DriverFile. cpsInit goes on to drop the old machine, load
 * graphics, program and sound, and map the memory. The shared videoConfig and driverCpuClock get
 * the plan's values only once that build has succeeded.
 */
#include "machine/cps_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "base/console.h"
#include "base/progress_marks.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"

// Holds 0 from the start of a cpsInit until that call succeeds.
uint32_t driverCpuClock = 0;

namespace {

void readValue(DriverFile& file, uint32_t& target) {
  file.nextToken();  // the name token is not examined
  hexValue(file.nextToken(), target);
}

// Decimal digits only, so that a hex-looking value is not read as another
// clock; false past the largest clock (and long before an overflow).
bool decimalNumber(const std::string& token, uint32_t& value) {
  // Nine digits reach at most 999,999,999, so the multiplication below cannot wrap. A refused
  // token may still have changed value ("12x" leaves 12), so callers must test the result first.
  if (token.empty() || token.size() > 9) return false;
  value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint32_t(c - '0');
  }
  return true;
}

uint32_t smallest(uint32_t a, uint32_t b) { return a < b ? a : b; }

// A tile count of the configuration may not exceed the tiles both decoded
// and classified for the layer, or the renderers would index past the set.
uint32_t fitTileCount(uint32_t configured, const TileSet& set, uint32_t classified) {
  // Without decoded pixels the result is 0. With 0x4000 configured, 0x3000 decoded and 0x2000
  // classified it is 0x2000.
  return smallest(configured, smallest(set.pixels ? set.count : 0, classified));
}

}  // namespace

Failure driverLineRefused(const char* reason, const std::string& line) {
  return failure(FailureCause::DriverRefused, std::string(reason) + "\n" + line, "Erreur");
}

// Values are told apart by position alone, so the order of these reads is the file format: moving
// or dropping one shifts all that follow.
void readConfiguration(DriverFile& file, VideoConfig& config) {
  uint32_t unused = 0;
  file.seekToken("[configuration]");
  readValue(file, config.layerControlOffset);
  readValue(file, config.scroll1BaseCode);
  readValue(file, config.scroll1TileCount);
  readValue(file, config.scroll2BaseCode);
  readValue(file, config.scroll2TileCount);
  readValue(file, config.scroll3BaseCode);
  readValue(file, config.scroll3TileCount);
  readValue(file, config.priorityMaskOffsets[0]);
  // The four masks share one name token, which the read of the first has already taken; the other
  // three are bare values.
  for (int k = 1; k < 4; ++k) hexValue(file.nextToken(), config.priorityMaskOffsets[k]);
  // Values without a use here are still read, into unused, to keep the token position right. This
  // name is followed by four values, of which the second and third are kept.
  readValue(file, unused);
  hexValue(file.nextToken(), config.scroll2EnableMask);
  hexValue(file.nextToken(), config.scroll3EnableMask);
  hexValue(file.nextToken(), unused);
  readValue(file, unused);
  readValue(file, config.forceScroll2);
}

namespace {

// The CPS-B chips: where each version has its layer-control and
// palette-control registers (byte offsets from 0x800140, the CPS-B's first
// register; 0x40 more in a VIDEOPORTS window at 0x800100).
struct CpsB {
  uint32_t version;
  uint32_t layerControl;
  uint32_t paletteControl;
};
constexpr CpsB CPS_B_TABLE[] = {
    {1, 0x26, 0x30},  {2, 0x2C, 0x22},  {3, 0x30, 0x26},  {4, 0x2E, 0x2A},  {5, 0x28, 0x32},
    {11, 0x26, 0x30}, {12, 0x2C, 0x22}, {13, 0x22, 0x2C}, {14, 0x12, 0x1C}, {15, 0x02, 0x0C},
    {16, 0x0C, 0x02}, {17, 0x14, 0x0A}, {18, 0x1C, 0x12}, {21, 0x26, 0x30},
};
constexpr uint32_t CPS_B_WINDOW = 0x40;  // the CPS-B's registers in the VIDEOPORTS window

// A register offset of the tail: hex digits only, at most FF.
bool offsetValue(const std::string& token, uint32_t& value) {
  // The prefix is optional: "66" and "0x66" both give 102. A bare "0x" is too short to be stripped
  // and fails on its x.
  std::string digits =
      token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') ? token.substr(2) : token;
  if (digits.empty() || digits.size() > 2) return false;
  // Checking each digit first keeps out the signs std::stoul would accept and the text it would
  // throw on.
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  value = uint32_t(std::stoul(digits, nullptr, 16));
  return true;
}

// A key with no value after it is quoted alone, without a trailing space.
Failure keyRefused(const char* reason, const char* key, const std::string& value) {
  return driverLineRefused(reason, value.empty() ? std::string(key) : std::string(key) + " " + value);
}

}  // namespace

// Both outputs keep their old values when the version is not in the table.
bool cpsBOffsets(uint32_t version, uint32_t& layerControl, uint32_t& paletteControl) {
  for (const CpsB& chip : CPS_B_TABLE)
    if (chip.version == version) {
      layerControl = chip.layerControl;
      paletteControl = chip.paletteControl;
      return true;
    }
  return false;
}

// Unknown tokens are skipped one by one until a token starting with "[" or the end of the file.
// When a key is repeated, the last one counts. After a refusal, keys still holds what earlier
// lines set, so the caller must not apply it as a whole.
Failure readConfigurationKeys(DriverFile& file, ConfigurationKeys& keys) {
  keys = ConfigurationKeys{};
  while (!file.atEnd()) {
    std::string token = file.nextToken();
    if (!token.empty() && token[0] == '[') return {};
    const bool clock = tokenEquals(token, "CPUCLOCK"), chip = tokenEquals(token, "CPSB");
    const bool layer = tokenEquals(token, "LAYERCONTROL"), palette = tokenEquals(token, "PALETTECONTROL");
    if (!clock && !chip && !layer && !palette) continue;
    std::string value = file.nextToken();
    uint32_t number = 0;
    if (clock) {
      if (decimalNumber(value, number) && number >= MIN_CPU_CLOCK && number <= MAX_CPU_CLOCK) {
        keys.cpuClock = number;
        continue;
      }
      // readDriverPlan copies the clock even after a refusal, so one accepted from an earlier line
      // is cleared here.
      keys.cpuClock = 0;
      return keyRefused("This CPUCLOCK line is not a clock of 1 to 50 MHz in decimal Hz:", "CPUCLOCK", value);
    }
    if (chip) {
      uint32_t layerControl = 0, paletteControl = 0;
      // The length test limits the spelling: "1" and "01" are both version 1, "001" is refused.
      if (!decimalNumber(value, number) || value.size() > 2 ||
          !cpsBOffsets(number, layerControl, paletteControl))
        return keyRefused("This CPSB line names no CPS-B version of the table (01-05, 11-18, 21):", "CPSB",
                          value);
      // The table counts from the CPS-B's first register, the config from the start of the window:
      // version 1 gives 0x26 + 0x40 = 0x66 and 0x30 + 0x40 = 0x70.
      keys.cpsBLayerControl = layerControl + CPS_B_WINDOW;
      keys.cpsBPaletteControl = paletteControl + CPS_B_WINDOW;
      keys.cpsB = true;
      continue;
    }
    // The register is a two-byte word, so FE is the last offset at which it fits; FF parses but is
    // refused.
    if (!offsetValue(value, number) || number > VIDEO_REGISTERS_SIZE - 2)
      return keyRefused(layer ? "This LAYERCONTROL line is not a register offset of 0 to FE in hex:"
                              : "This PALETTECONTROL line is not a register offset of 0 to FE in hex:",
                        layer ? "LAYERCONTROL" : "PALETTECONTROL", value);
    (layer ? keys.layerControl : keys.paletteControl) = number;
  }
  return {};
}

// The explicit offsets are applied after the chip's, so they win whatever their order in the file.
// CPSB 01 with LAYERCONTROL 6C gives layer control 0x6C and palette control 0x70.
void applyConfigurationKeys(const ConfigurationKeys& keys, VideoConfig& config) {
  // The config started as a copy of the current videoConfig, so without this the previous game's
  // palette register would carry over.
  config.paletteControlOffset = NO_PALETTE_CONTROL;
  if (keys.cpsB) {
    config.layerControlOffset = keys.cpsBLayerControl;
    config.paletteControlOffset = keys.cpsBPaletteControl;
  }
  if (keys.layerControl != NO_KEY) config.layerControlOffset = keys.layerControl;
  if (keys.paletteControl != NO_KEY) config.paletteControlOffset = keys.paletteControl;
}

// Needs the graphics already loaded, since the limits come from gameGraphics.
void fitConfiguration(VideoConfig& config) {
  config.scroll1TileCount =
      fitTileCount(config.scroll1TileCount, gameGraphics.scroll1, gameGraphics.scroll1ClassCount);
  config.scroll2TileCount =
      fitTileCount(config.scroll2TileCount, gameGraphics.scroll2, gameGraphics.scroll2ClassCount);
  config.scroll3TileCount =
      fitTileCount(config.scroll3TileCount, gameGraphics.scroll3, gameGraphics.scroll3ClassCount);
  // Register offsets index the 256-byte register file as the bus does
  // (address AND 0xFF); the layer-control word must fit whole.
  config.layerControlOffset &= 0xFF;
  // After the mask only 0xFF is still too high, and it becomes 0xFE.
  if (config.layerControlOffset > VIDEO_REGISTERS_SIZE - 2)
    config.layerControlOffset = VIDEO_REGISTERS_SIZE - 2;
  for (uint32_t& offset : config.priorityMaskOffsets) offset &= 0xFF;
  // The marker for no register must be tested before the mask, which would turn it into an
  // ordinary offset.
  if (config.paletteControlOffset != NO_PALETTE_CONTROL) {
    config.paletteControlOffset &= 0xFF;
    if (config.paletteControlOffset > VIDEO_REGISTERS_SIZE - 2)
      config.paletteControlOffset = VIDEO_REGISTERS_SIZE - 2;
  }
}

// The sound section comes before the regions because their reader needs to know whether sound is
// present. All results go into plan; videoConfig is only read.
Failure readDriverPlan(DriverFile& file, DriverPlan& plan) {
  if (Failure f = readGraphicsSection(file, plan.graphics)) return f;
  if (Failure f = readProgramSection(file, plan.program)) return f;
  if (Failure f = readSoundSection(file, plan.sound)) return f;
  if (Failure f = readRegionSections(file, plan.regions, plan.sound.present)) return f;
  plan.config = videoConfig;
  readConfiguration(file, plan.config);
  ConfigurationKeys keys;
  Failure refused = readConfigurationKeys(file, keys);
  plan.cpuClock = keys.cpuClock;
  if (!refused) applyConfigurationKeys(keys, plan.config);
  return refused;
}

// Stops at the first failure, in contrast to cpsSetFiles, which goes through the whole set.
Failure cpsCheck(DriverFile& file, const RomSet& set) {
  DriverPlan plan;
  if (Failure f = readDriverPlan(file, plan)) return f;
  if (Failure f = checkRomFiles(plan.graphics, plan.program, set)) return f;
  return checkSoundFiles(plan.sound, set);
}

namespace {

// The marks a load of the plan writes: one per graphics, program and sound
// load line, one per stray program token, and the tile classes' four.
uint32_t progressTotal(const DriverPlan& plan) {
  // Summed in 64 bits so that a huge count is capped at the end instead of wrapping. Three
  // graphics loads, two sound programs, four samples, one program load and a skipped step of five
  // tokens give 3 + 4 + 2 + 4 + 1 + 5 = 19.
  uint64_t total =
      plan.graphics.loads.size() + 4 + plan.sound.programLoads.size() + plan.sound.sampleLoads.size();
  for (const ProgramStep& step : plan.program.steps) total += step.skipped ? step.skippedTokens : 1;
  return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

void noteFile(const RomSet& set, const std::string& name, uint32_t size, SetFiles& files) {
  for (const std::string& source : romSources(set, name.c_str()))
    if (std::find(files.sources.begin(), files.sources.end(), source) == files.sources.end())
      files.sources.push_back(source);
  // A name already listed keeps its first verdict and appears once. A file found whole is in
  // neither list, so a later line that asks for more bytes can still mark it too short.
  for (const auto* known : {&files.missing, &files.tooShort})
    for (const std::string& file : *known)
      if (file == name) return;
  RomPresence presence = romPresence(set, name.c_str(), size);
  if (presence == RomPresence::Missing) files.missing.push_back(name);
  if (presence == RomPresence::Short) files.tooShort.push_back(name);
}

void noteLoad(const RomSet& set, const RomLoadLine& line, SetFiles& files) {
  noteFile(set, line.file1, line.size, files);
  // Each file of a pair is checked against the line's full size.
  if (line.pair) noteFile(set, line.file2, line.size, files);
}

}  // namespace

// Missing or short files are reported in files, not as a Failure; only an unreadable plan fails,
// and it leaves the lists empty.
Failure cpsSetFiles(DriverFile& file, const RomSet& set, SetFiles& files) {
  files = SetFiles{};
  DriverPlan plan;
  if (Failure f = readDriverPlan(file, plan)) return f;
  for (const RomLoadLine& line : plan.graphics.loads) noteLoad(set, line, files);
  for (const ProgramStep& step : plan.program.steps)
    if (!step.skipped) noteLoad(set, step.load, files);
  for (const auto* loads : {&plan.sound.programLoads, &plan.sound.sampleLoads})
    for (const RomLoadLine& line : *loads) noteLoad(set, line, files);
  return {};
}

// Nothing of the previous game stays reachable while the next one is built,
// and nothing of a game whose build failed.
void dropMachine() {
  dropMemoryMap();
  releaseProgram();
  releaseSound();
  releaseGameGraphics();
}

Failure cpsInit(DriverFile& file, const RomSet& set) {
  alternatePixelFormat = false;
  video.rowScrollDeclared = 0;
  driverCpuClock = 0;
  DriverPlan plan;
  // A refused plan returns before dropMachine, so the previous game's memory is still in place.
  if (Failure f = readDriverPlan(file, plan)) return f;
  progressExpect(progressTotal(plan));
  dropMachine();
  // Each stage runs only if the ones before it succeeded, so built keeps the first failure.
  Failure built = loadGraphics(plan.graphics, set);
  if (!built) built = loadProgram(plan.program, set);
  if (!built) built = loadSound(plan.sound, set);
  if (!built) {
    cpuInit();
    built = buildMemoryMap(plan.regions);
  }
  // A failure at any stage may leave earlier stages loaded, so everything is dropped.
  if (built) {
    dropMachine();
    return built;
  }
  // The tile counts can be limited only now that the new graphics are loaded; the config is
  // published after that, so videoConfig gets limited counts.
  fitConfiguration(plan.config);
  videoConfig = plan.config;
  driverCpuClock = plan.cpuClock;
  consoleWrite("\n", 1);
  consoleFlush();
  return {};
}

// Turns cpuReset's 0 into 1 and any other result into 0. The sound is reset first, even if the
// CPU's reset then fails.
int cpsReset() {
  gameSoundReset();
  return cpuReset() == 0 ? 1 : 0;
}

// Releases the graphics alone; program, sound and memory map stay until cpsRelease or the next
// build drops them.
void cpsExit() { releaseGameGraphics(); }

void cpsRelease() { dropMachine(); }
