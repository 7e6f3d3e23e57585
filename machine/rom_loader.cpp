#include "machine/rom_loader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/zip_reader.h"
#include "platform/platform.h"

bool alternatePixelFormat = false;

namespace {

// The window title the loader's progress is shown in; game loading puts the
// plain title back afterwards.
constexpr const char* TITLE = "Bravik32 0.1.5";
constexpr uint32_t MAX_TILE_COUNT = 65535;
constexpr uint32_t MAX_PLANAR_COUNT = 8192;
constexpr uint64_t PLANAR_AREA = 0x200000;

char* setDirectoryBlock = nullptr;
char* setParentBlock = nullptr;
uint8_t* romBuffer = nullptr;
uint32_t romSize = 0;

void storeName(char*& block, const char* name, const char* label) {
  trackedFree(block);
  block = nullptr;
  if (!name || !*name) return;
  size_t length = std::strlen(name) + 1;
  block = static_cast<char*>(trackedAlloc(uint32_t(length), label));
  if (block) std::memcpy(block, name, length);
}

void progressMark() {
  std::fputc(0xFE, stdout);
  std::fflush(stdout);
}

std::string romPath(const char* name) { return settings.romdir.value_or("") + name; }
std::string archivePath(const char* setName) { return settings.romdir.value_or("") + setName + ".zip"; }

[[noreturn]] void romTooShort(const char* name) {
  std::printf("\n%s [Bad size]\n", name);
  platformMessageBox(name, "Bad size");
  fatalExit();
}

// A folder of that name is no ROM file: the archives are searched instead.
FILE* openPlainRom(const char* name) {
  FILE* file = std::fopen(romPath(name).c_str(), "rb");
  struct stat info;
  if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

uint8_t* readPlainRom(FILE* file, const char* name, uint32_t size) {
  auto* buffer = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!buffer) {
    std::fclose(file);
    platformMessageBox("Not enough memory", "erreur");
    fatalExit();
  }
  size_t got = std::fread(buffer, 1, size, file);
  std::fclose(file);
  if (got < size) {
    std::free(buffer);
    romTooShort(name);
  }
  return buffer;
}

ZipMember findInArchive(const char* setName, const char* name) {
  if (!setName) return {};
  return readZipMember(archivePath(setName).c_str(), name);
}

std::string lineText(const RomLoadLine& line, const char* keyword) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, " %x %x", line.size, line.offset);
  return std::string(keyword) + " " + line.file1 + (line.pair ? " " + line.file2 : "") + numbers;
}

std::string decodeText(const DecodeLine& line, int valueCount) {
  std::string text = line.keyword;
  for (int i = 0; i < valueCount; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, " %x", line.values[i]);
    text += number;
  }
  return text;
}

// A missing value keeps what the previous line left, as every value token
// without digits does.
void readValues(DriverFile& file, uint32_t* values, int count) {
  for (int i = 0; i < count; ++i) hexValue(file.nextToken(), values[i]);
}

bool loadLineFits(const RomLoadLine& line, uint32_t bufferSize) {
  uint64_t end = uint64_t(line.offset) + uint64_t(line.size) * (line.pair ? 2 : 1);
  return end <= bufferSize;
}

// Tokens that end a load-line loop: the given first character, or the end of
// the file.
bool endsLoop(const DriverFile& file, const std::string& token, char first) {
  return (!token.empty() && token[0] == first) || (token.empty() && file.atEnd());
}

RomLoadLine readLoadLine(DriverFile& file, bool pair, uint32_t (&numbers)[2]) {
  RomLoadLine line{};
  line.pair = pair;
  line.file1 = file.nextToken();
  if (pair) line.file2 = file.nextToken();
  readValues(file, numbers, 2);
  line.size = numbers[0];
  line.offset = numbers[1];
  return line;
}

// Exclusive end of the image bytes a decoder reads, or 0 for no tiles.
uint64_t planeGroupsEnd(uint64_t lastTileStart, uint64_t lastGroup, uint64_t halfOffset,
                        uint64_t planeOffset) {
  return lastTileStart + halfOffset + lastGroup + planeOffset + 2;
}

bool decodeFits(const GraphicsPlan& plan, const DecodeLine& line, uint64_t tileBytes, uint64_t lastGroup,
                bool hasHalf) {
  uint64_t count = line.values[0];
  if (count == 0) return true;
  uint64_t lastTile = line.values[1] + tileBytes * (count - 1);
  uint64_t half = hasHalf ? line.values[3] : 0;
  return planeGroupsEnd(lastTile, lastGroup, half, line.values[2]) <= plan.imageSize;
}

bool planarFits(const GraphicsPlan& plan) {
  const uint32_t* v = plan.scroll2.values;
  uint64_t widestPlane = std::max(std::max(v[2], v[3]), std::max(v[4], v[5]));
  uint64_t lastRow = PLANAR_AREA + 16 * (MAX_PLANAR_COUNT - 1) + 15;
  return lastRow + widestPlane + v[6] + 1 <= plan.imageSize;
}

int checkDecodeLines(const GraphicsPlan& plan) {
  struct Check {
    const DecodeLine* line;
    int valueCount;
    bool fits;
  };
  bool planar = plan.scroll2Decoder == Scroll2Decoder::Planar;
  const Check checks[] = {
      {&plan.scroll1, 3, decodeFits(plan, plan.scroll1, 16, 14, false)},
      {&plan.sprites, 4, decodeFits(plan, plan.sprites, 32, 30, true)},
      {&plan.scroll2, planar ? 7 : 4,
       planar ? planarFits(plan) : decodeFits(plan, plan.scroll2, 32, 30, true)},
      {&plan.scroll3, 4, decodeFits(plan, plan.scroll3, 128, 126, true)},
  };
  for (const Check& c : checks) {
    uint32_t limit = (c.line == &plan.scroll2 && planar) ? MAX_PLANAR_COUNT : MAX_TILE_COUNT;
    if (c.line->values[0] > limit) {
      refuseDriverLine("The tile count of this decode line is too large:", decodeText(*c.line, c.valueCount));
      return 0;
    }
    if (!c.fits) {
      refuseDriverLine("This decode line reads past the graphics image:", decodeText(*c.line, c.valueCount));
      return 0;
    }
  }
  return 1;
}

void readDecodeLines(DriverFile& file, GraphicsPlan& plan, std::string keyword) {
  plan.scroll1.keyword = keyword;
  readValues(file, plan.scroll1.values, 3);
  plan.sprites.keyword = file.nextToken();
  plan.spritesHalfFirst = tokenEquals(plan.sprites.keyword, "DECODESPRITES");
  readValues(file, plan.sprites.values, 4);
  plan.scroll2.keyword = file.nextToken();
  if (tokenEquals(plan.scroll2.keyword, "DECODESCROLL2")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16HalfFirst;
  } else if (tokenEquals(plan.scroll2.keyword, "DECODESCROLL2X")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16;
  } else {
    plan.scroll2Decoder = Scroll2Decoder::Planar;
  }
  readValues(file, plan.scroll2.values, plan.scroll2Decoder == Scroll2Decoder::Planar ? 7 : 4);
  plan.scroll3.keyword = file.nextToken();
  plan.scroll3HalfFirst = tokenEquals(plan.scroll3.keyword, "DECODESCROLL3");
  readValues(file, plan.scroll3.values, 4);
}

void loadInto(const RomLoadLine& line, uint8_t* buffer) {
  if (line.pair)
    loadRomPair(line.file1.c_str(), line.file2.c_str(), line.size, buffer + line.offset);
  else
    loadRomCopy(line.file1.c_str(), line.size, buffer + line.offset);
}

// With useSwap the decoded set goes to disk at once, so it never shares the
// memory with the undecoded image longer than its own decoder runs.
void parkSet(TileSet& set, const char* swapName, uint32_t tiles, uint32_t tileBytes) {
  if (!settings.useSwap) return;
  writeSwapFile(swapName, set.pixels, tiles * tileBytes);
  trackedFree(set.pixels);
  set.pixels = nullptr;
}

void restoreSet(TileSet& set, const char* swapName, uint32_t tiles, uint32_t tileBytes) {
  set.pixels = readSwapFile(swapName, tiles * tileBytes);
  set.count = tiles;
}

int decodeAll(const GraphicsPlan& plan, const GraphicsImage& image) {
  const uint32_t* v1 = plan.scroll1.values;
  const uint32_t* vs = plan.sprites.values;
  const uint32_t* v2 = plan.scroll2.values;
  const uint32_t* v3 = plan.scroll3.values;
  if (!decodeCharacters(image, v1[0], v1[1], v1[2])) return 0;
  parkSet(gameGraphics.scroll1, "scroll1.tmp", v1[0], 64);
  if (!decodeTiles16(image, Tiles16Set::Sprites, vs[0], vs[1], vs[2], vs[3], plan.spritesHalfFirst)) return 0;
  parkSet(gameGraphics.sprites, "sprites.tmp", vs[0], 256);
  int decoded = plan.scroll2Decoder == Scroll2Decoder::Planar
                    ? decodeTiles16Planar(image, v2[0], v2[1], v2[2], v2[3], v2[4], v2[5], v2[6])
                    : decodeTiles16(image, Tiles16Set::Scroll2, v2[0], v2[1], v2[2], v2[3],
                                    plan.scroll2Decoder == Scroll2Decoder::Tiles16HalfFirst);
  if (!decoded) return 0;
  parkSet(gameGraphics.scroll2, "scroll2.tmp", v2[0], 256);
  return decodeTiles32(image, v3[0], v3[1], v3[2], v3[3], plan.scroll3HalfFirst);
}

}  // namespace

void setDirectory(const char* name) { storeName(setDirectoryBlock, name, "Set directory"); }
void setParent(const char* name) { storeName(setParentBlock, name, "Set parent"); }
const char* setDirectoryName() { return setDirectoryBlock; }
const char* setParentName() { return setParentBlock; }

bool isPlainSetName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

uint8_t* loadRomFile(const char* name, uint32_t size) {
  char title[1400];
  std::snprintf(title, sizeof title, "%s - %s (%u kb)", TITLE, name, size / 1024);
  platformSetWindowTitle(title);
  if (FILE* file = openPlainRom(name)) return readPlainRom(file, name, size);
  ZipMember member = findInArchive(setDirectoryBlock, name);
  if (member.size == 0) member = findInArchive(setParentBlock, name);
  if (member.size == 0) {
    platformMessageBox(name, "Not found");
    std::printf("\n%s [Not found]\n", name);
    fatalExit();
  }
  if (member.size < size) {
    std::free(member.bytes);
    romTooShort(name);
  }
  return member.bytes;
}

int loadRomPair(const char* file1, const char* file2, uint32_t size, uint8_t* destination) {
  uint8_t* even = loadRomFile(file1, size);
  uint8_t* odd = loadRomFile(file2, size);
  for (uint32_t i = 0; i < size; ++i) {
    destination[2 * size_t(i)] = odd[i];
    destination[2 * size_t(i) + 1] = even[i];
  }
  std::free(even);
  std::free(odd);
  return 1;
}

int loadRomCopy(const char* file, uint32_t size, uint8_t* destination) {
  uint8_t* bytes = loadRomFile(file, size);
  std::memcpy(destination, bytes, size);
  std::free(bytes);
  return 1;
}

int readGraphicsSection(DriverFile& file, GraphicsPlan& plan) {
  plan = GraphicsPlan{};
  file.seekToken("[graphics]");
  file.nextToken();
  hexValue(file.nextToken(), plan.imageSize);
  std::string token = file.nextToken();
  if (tokenEquals(token, "USEALTERNATEPIXELFORMAT")) {
    plan.alternatePixelFormat = true;
    token = file.nextToken();
  }
  uint32_t numbers[2] = {0, 0};
  while (!endsLoop(file, token, 'D')) {
    bool pair = tokenEquals(token, "LOADROMEVENODD");
    RomLoadLine line = readLoadLine(file, pair, numbers);
    if (!loadLineFits(line, plan.imageSize)) {
      refuseDriverLine("This [graphics] line reaches past the graphics image:",
                       lineText(line, token.c_str()));
      return 0;
    }
    plan.loads.push_back(line);
    token = file.nextToken();
  }
  readDecodeLines(file, plan, token);
  return checkDecodeLines(plan);
}

int readProgramSection(DriverFile& file, ProgramPlan& plan) {
  plan = ProgramPlan{};
  file.seekToken("ROMSIZE");
  hexValue(file.nextToken(), plan.romSize);
  file.seekToken("[program]");
  uint32_t numbers[2] = {0, 0};
  for (std::string token = file.nextToken(); !endsLoop(file, token, '['); token = file.nextToken()) {
    bool pair = tokenEquals(token, "LOADROMEVENODD");
    if (!pair && !tokenEquals(token, "LOADROM16SWAP")) {
      plan.steps.push_back(ProgramStep{true, {}});
      continue;
    }
    RomLoadLine line = readLoadLine(file, pair, numbers);
    if (!loadLineFits(line, plan.romSize)) {
      refuseDriverLine("This [program] line reaches past the program ROM:", lineText(line, token.c_str()));
      return 0;
    }
    plan.steps.push_back(ProgramStep{false, line});
  }
  return 1;
}

int loadGraphics(const GraphicsPlan& plan) {
  auto* image = static_cast<uint8_t*>(trackedAlloc(plan.imageSize, "Undecoded graphics"));
  if (!image) {
    platformMessageBox("Not enough memory", "Erreur");
    fatalExit();
  }
  std::memset(image, 0, plan.imageSize);
  alternatePixelFormat = plan.alternatePixelFormat;
  for (const RomLoadLine& line : plan.loads) {
    progressMark();
    loadInto(line, image);
  }
  int decoded = decodeAll(plan, GraphicsImage{image, plan.imageSize, alternatePixelFormat});
  trackedFree(image);
  if (!decoded) {
    releaseGameGraphics();
    refuseDriverLine("The graphics decoders refused this driver's decode lines.", plan.scroll1.keyword);
    return 0;
  }
  uint32_t n1 = plan.scroll1.values[0], ns = plan.sprites.values[0];
  uint32_t n2 = plan.scroll2.values[0], n3 = plan.scroll3.values[0];
  if (settings.useSwap) {
    parkSet(gameGraphics.scroll3, "scroll3.tmp", n3, 1024);
    restoreSet(gameGraphics.scroll1, "scroll1.tmp", n1, 64);
    restoreSet(gameGraphics.sprites, "sprites.tmp", ns, 256);
    restoreSet(gameGraphics.scroll2, "scroll2.tmp", n2, 256);
    restoreSet(gameGraphics.scroll3, "scroll3.tmp", n3, 1024);
  }
  classifyTiles(n1, ns, n2, n3);
  return 1;
}

int loadProgram(const ProgramPlan& plan) {
  trackedFree(romBuffer);
  romBuffer = nullptr;
  romSize = 0;
  auto* buffer = static_cast<uint8_t*>(trackedAllocPadded(plan.romSize, DIRECT_BLOCK_SLACK, "Rom"));
  if (!buffer) {
    platformMessageBox("Not enough memory", "Erreur");
    fatalExit();
  }
  std::memset(buffer, 0, size_t(plan.romSize) + DIRECT_BLOCK_SLACK);
  for (const ProgramStep& step : plan.steps) {
    progressMark();
    if (!step.skipped) loadInto(step.load, buffer);
  }
  romBuffer = buffer;
  romSize = plan.romSize;
  return 1;
}

uint8_t* programRom() { return romBuffer; }
uint32_t programRomSize() { return romSize; }
