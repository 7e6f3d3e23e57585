#include "machine/cps_driver.h"

#include <cstdint>
#include <cstdio>

#include "base/console.h"
#include "base/progress_marks.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"

uint32_t driverCpuClock = 0;

namespace {

void readValue(DriverFile& file, uint32_t& target) {
  file.nextToken();  // the name token is not examined
  hexValue(file.nextToken(), target);
}

// Decimal digits only, so that a hex-looking value is not read as another
// clock; false past the largest clock (and long before an overflow).
bool decimalClock(const std::string& token, uint32_t& value) {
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
  return smallest(configured, smallest(set.pixels ? set.count : 0, classified));
}

}  // namespace

Failure driverLineRefused(const char* reason, const std::string& line) {
  return failure(FailureCause::DriverRefused, std::string(reason) + "\n" + line, "Erreur");
}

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
  for (int k = 1; k < 4; ++k) hexValue(file.nextToken(), config.priorityMaskOffsets[k]);
  readValue(file, unused);
  hexValue(file.nextToken(), config.scroll2EnableMask);
  hexValue(file.nextToken(), config.scroll3EnableMask);
  hexValue(file.nextToken(), unused);
  readValue(file, unused);
  readValue(file, config.forceScroll2);
}

Failure readCpuClock(DriverFile& file, uint32_t& clock) {
  clock = 0;
  while (!file.atEnd()) {
    std::string token = file.nextToken();
    if (!token.empty() && token[0] == '[') return {};
    if (!tokenEquals(token, "CPUCLOCK")) continue;
    std::string value = file.nextToken();
    if (decimalClock(value, clock) && clock >= MIN_CPU_CLOCK && clock <= MAX_CPU_CLOCK) return {};
    clock = 0;
    return driverLineRefused("This CPUCLOCK line is not a clock of 1 to 50 MHz in decimal Hz:",
                             value.empty() ? "CPUCLOCK" : "CPUCLOCK " + value);
  }
  return {};
}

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
  if (config.layerControlOffset > VIDEO_REGISTERS_SIZE - 2)
    config.layerControlOffset = VIDEO_REGISTERS_SIZE - 2;
  for (uint32_t& offset : config.priorityMaskOffsets) offset &= 0xFF;
}

Failure readDriverPlan(DriverFile& file, DriverPlan& plan) {
  if (Failure f = readGraphicsSection(file, plan.graphics)) return f;
  if (Failure f = readProgramSection(file, plan.program)) return f;
  if (Failure f = readSoundSection(file, plan.sound)) return f;
  if (Failure f = readRegionSections(file, plan.regions, plan.sound.present)) return f;
  plan.config = videoConfig;
  readConfiguration(file, plan.config);
  return readCpuClock(file, plan.cpuClock);
}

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
  uint64_t total =
      plan.graphics.loads.size() + 4 + plan.sound.programLoads.size() + plan.sound.sampleLoads.size();
  for (const ProgramStep& step : plan.program.steps) total += step.skipped ? step.skippedTokens : 1;
  return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

void noteFile(const RomSet& set, const std::string& name, uint32_t size, SetFiles& files) {
  for (const auto* known : {&files.missing, &files.tooShort})
    for (const std::string& file : *known)
      if (file == name) return;
  RomPresence presence = romPresence(set, name.c_str(), size);
  if (presence == RomPresence::Missing) files.missing.push_back(name);
  if (presence == RomPresence::Short) files.tooShort.push_back(name);
}

void noteLoad(const RomSet& set, const RomLoadLine& line, SetFiles& files) {
  noteFile(set, line.file1, line.size, files);
  if (line.pair) noteFile(set, line.file2, line.size, files);
}

}  // namespace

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
  if (Failure f = readDriverPlan(file, plan)) return f;
  progressExpect(progressTotal(plan));
  dropMachine();
  Failure built = loadGraphics(plan.graphics, set);
  if (!built) built = loadProgram(plan.program, set);
  if (!built) built = loadSound(plan.sound, set);
  if (!built) {
    cpuInit();
    built = buildMemoryMap(plan.regions);
  }
  if (built) {
    dropMachine();
    return built;
  }
  fitConfiguration(plan.config);
  videoConfig = plan.config;
  driverCpuClock = plan.cpuClock;
  consoleWrite("\n", 1);
  consoleFlush();
  return {};
}

int cpsReset() {
  gameSoundReset();
  return cpuReset() == 0 ? 1 : 0;
}

void cpsExit() { releaseGameGraphics(); }

void cpsRelease() { dropMachine(); }
