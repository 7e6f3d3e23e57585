// Arbitrary driver text against a fixed small ROM set. Every refusal the
// driver reader makes is a returned failure, so the reader runs on every
// input. Drivers the reader accepted whose blocks stay small go on through
// the whole init, also when a ROM file is missing or short: a failed init
// must leave no machine behind. After a successful init every mapped region
// is touched at its first and last address the way the 68000 core reaches
// it, and a sound board runs a slice. Then the input's last bytes go to the
// base registers, the palette-control register and the palette base (an
// upload on a board with GFXRAM) and a frame is drawn into an exact-size
// frame buffer. The driver check runs over every plan the reader accepted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "machine/cps_driver.h"
#include "machine/driver_check.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "machine/rom_loader.h"
#include "machine/zip_reader.h"
#include "platform/headless/headless_platform.h"
#include "tests/machine/zip_builder.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

struct RomFile {
  const char* name;
  uint32_t size;
};
// Plain files and one member that lives only in the set's archive.
const RomFile ROM_SET[] = {{"g1.bin", 0x4000}, {"g2.bin", 0x4000}, {"p.bin", 0x2000}, {"z.bin", 0x1000}};
constexpr uint64_t MAX_BLOCK = 8u << 20;
constexpr uint64_t MAX_TILE_BYTES = 8u << 20;

bool romAvailable(const std::string& name, uint32_t size) {
  for (const RomFile& r : ROM_SET) {
    if (name == r.name) return size <= r.size;
  }
  return false;
}

bool loadsAvailable(const RomLoadLine& line) {
  return romAvailable(line.file1, line.size) && (!line.pair || romAvailable(line.file2, line.size));
}

uint64_t tileBytes(const GraphicsPlan& g) {
  uint64_t scroll2 = g.scroll2Decoder == Scroll2Decoder::Planar ? 8192 : g.scroll2.values[0];
  return uint64_t(g.scroll1.values[0]) * 64 + uint64_t(g.sprites.values[0]) * 256 + scroll2 * 256 +
         uint64_t(g.scroll3.values[0]) * 1024;
}

uint64_t extraRamBytes(const RegionPlan& regions) {
  uint64_t total = 0;
  for (const auto& section : regions.sections) {
    for (const RegionLine& line : section) {
      if (line.name == RegionName::ExtraRam && line.first <= line.last)
        total += uint64_t(line.last) - line.first + 1;
    }
  }
  return total;
}

// What the reader promises of every plan it accepts: buffers of bounded size,
// load lines inside them, ROM names that stay in their folder.
bool planIsBounded(const DriverPlan& plan) {
  if (plan.graphics.imageSize > MAX_GRAPHICS_IMAGE_SIZE || plan.program.romSize > MAX_PROGRAM_ROM_SIZE)
    return false;
  auto fits = [](const RomLoadLine& l, uint32_t buffer) {
    uint64_t end = uint64_t(l.offset) + uint64_t(l.size) * (l.pair ? 2 : 1);
    return end <= buffer && isPlainFileName(l.file1) && (!l.pair || isPlainFileName(l.file2));
  };
  for (const RomLoadLine& line : plan.graphics.loads) {
    if (!fits(line, plan.graphics.imageSize)) return false;
  }
  for (const ProgramStep& step : plan.program.steps) {
    if (!step.skipped && !fits(step.load, plan.program.romSize)) return false;
  }
  const SoundPlan& sound = plan.sound;
  if (sound.programSize > SOUND_MAX_PROGRAM || sound.sampleSize > OKI_ADDRESS_SPACE) return false;
  if (sound.present && sound.programSize == 0) return false;
  for (const RomLoadLine& line : sound.programLoads) {
    if (!fits(line, sound.programSize)) return false;
  }
  for (const RomLoadLine& line : sound.sampleLoads) {
    if (!fits(line, sound.sampleSize)) return false;
  }
  return true;
}

bool safeToRun(const DriverPlan& plan) {
  if (plan.graphics.imageSize > MAX_BLOCK || plan.program.romSize > MAX_BLOCK) return false;
  return tileBytes(plan.graphics) <= MAX_TILE_BYTES && extraRamBytes(plan.regions) <= MAX_BLOCK;
}

bool romsAvailable(const DriverPlan& plan) {
  for (const RomLoadLine& line : plan.graphics.loads) {
    if (!loadsAvailable(line)) return false;
  }
  for (const ProgramStep& step : plan.program.steps) {
    if (!step.skipped && !loadsAvailable(step.load)) return false;
  }
  for (const auto* loads : {&plan.sound.programLoads, &plan.sound.sampleLoads}) {
    for (const RomLoadLine& line : *loads) {
      if (!loadsAvailable(line)) return false;
    }
  }
  return true;
}

bool machineLeft() {
  return programRom() || board.mainRam || gameGraphics.scroll1.pixels || gameGraphics.scroll2.pixels ||
         gameGraphics.scroll1Classes || gameSoundBoard() || fetchTable().size() != 1;
}

volatile uint32_t sink;

void touchDirect(const DataRegion& r, bool write) {
  auto* base = static_cast<uint8_t*>(r.hostBlock);
  for (uint32_t a : {r.firstAddress, r.lastAddress}) {
    uint32_t offset = a - r.firstAddress;
    uint16_t word;
    std::memcpy(&word, base + offset, 2);  // a word at the last, odd address
    sink = sink + word + base[offset ^ 1];
    if (write) base[offset ^ 1] = uint8_t(a);
  }
}

void touchTables() {
  for (int t = 0; t < DATA_TABLE_COUNT; ++t) {
    bool write = t == WRITE_BYTE_TABLE || t == WRITE_WORD_TABLE;
    const std::vector<DataRegion>& table = dataTable(DataTable(t));
    for (size_t i = 0; i + 2 < table.size(); ++i) {  // not the catch-all, not the terminator
      const DataRegion& r = table[i];
      bool direct = write ? !r.handler.write : !r.handler.read;
      if (direct) {
        touchDirect(r, write);
        continue;
      }
      for (uint32_t a : {r.firstAddress, r.lastAddress, r.lastAddress - 1}) {
        uint32_t address = a & 0xFFFFFF;
        if (write)
          r.handler.write(address, 0xA5C3, &r);
        else
          sink = sink + r.handler.read(address, &r);
      }
    }
  }
  for (const FetchRegion& f : fetchTable()) {
    if (f.firstAddress == REGION_END) break;
    auto* host = reinterpret_cast<const uint8_t*>(intptr_t(f.lastAddress) + f.hostOffset);
    uint16_t word;
    std::memcpy(&word, host, 2);
    sink = sink + word;
  }
}

// Word writes through the register-file handler, as the 68000 makes them:
// the six base registers, the palette control (when the driver has one) and
// the palette base again, the upload's trigger. Then a frame is drawn.
void writeRegistersAndRender(const uint8_t* data, size_t size) {
  if (!board.videoRegisters) return;
  DataRegion window{};
  window.firstAddress = 0x800100;
  window.lastAddress = 0x8001FF;
  auto word = [&](size_t k) {
    size_t at = size >= 2 * k + 2 ? size - 2 * k - 2 : 0;
    return size > at + 1 ? uint32_t(data[at] << 8 | data[at + 1]) : 0u;
  };
  for (uint32_t index = 0; index <= 0x0A; index += 2)
    videoPortWriteWord(0x800100 + index, word(index / 2), &window);
  if (videoConfig.paletteControlOffset != NO_PALETTE_CONTROL)
    videoPortWriteWord(0x800100 + videoConfig.paletteControlOffset, word(6), &window);
  videoPortWriteWord(0x80010A, word(5), &window);
  static std::vector<uint32_t> frame;
  frame.assign(FRAME_BUFFER_SIZE, 0);  // room for either colour depth
  cpsRender(reinterpret_cast<uint8_t*>(frame.data()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/bravik-fuzz-init-XXXXXX";
  // The ROM set lives in its own folder, reached through Romdir, so that the
  // fuzzer's corpus paths relative to the current directory keep working.
  if (!mkdtemp(pattern)) std::abort();
  settings.romdir = std::string(pattern) + "/";
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  for (const RomFile& r : ROM_SET) {
    std::string bytes(r.size, '\0');
    for (uint32_t i = 0; i < r.size; ++i) bytes[i] = char(i * 13 + r.size);
    if (std::strcmp(r.name, "z.bin") == 0) {
      ZipEntryLayout e;
      e.name = "sub/Z.BIN";
      e.data = bytes;
      e.method = 8;
      ZipArchiveLayout layout;
      layout.entries = {e};
      bytes = buildZip(layout);
    }
    std::string path = *settings.romdir + (std::strcmp(r.name, "z.bin") == 0 ? "fz.zip" : r.name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  headlessClearRecords();  // refusals are recorded; keep the record from growing
  DriverFile file;
  file.openText(std::string_view(reinterpret_cast<const char*>(data), size));
  DriverPlan plan;
  if (readDriverPlan(file, plan)) return 0;
  if (!planIsBounded(plan)) __builtin_trap();
  std::vector<std::string> warnings;
  if (checkDriver(file, RomSet{settings.romdir, "fz", ""}, warnings) || warnings.size() > 100)
    __builtin_trap();
  if (!safeToRun(plan)) return 0;
  // What the game list shows, found without reading a file, is what the load finds.
  SetFiles files;
  if (cpsSetFiles(file, RomSet{settings.romdir, "fz", ""}, files)) __builtin_trap();
  const bool complete = files.missing.empty() && files.tooShort.empty();
  Failure built = cpsInit(file, RomSet{settings.romdir, "fz", ""});
  // A plan whose files the fixed set holds finds every one of them.
  bool romFailed = built.cause == FailureCause::RomMissing || built.cause == FailureCause::RomShort;
  if (romFailed && romsAvailable(plan)) __builtin_trap();
  if ((romFailed && complete) || (!built && !complete)) __builtin_trap();
  if (built && machineLeft()) __builtin_trap();
  if (!built) {
    touchTables();
    // The sound board runs its program over the loaded ROMs, with the latch
    // writes touchTables made.
    gameSoundSliceBegin();
    gameSoundSliceEnd();
    writeRegistersAndRender(data, size);
  }
  cpsExit();
  return 0;
}
