#include "machine/rom_loader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/host_files.h"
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

// The marks of a run of skipped tokens, written in blocks rather than one
// flush each: the same bytes, without a system call per token.
void progressMarks(uint32_t count) {
  char marks[4096];
  std::memset(marks, 0xFE, sizeof marks);
  for (uint32_t left = count; left > 0;) {
    uint32_t n = left < sizeof marks ? left : uint32_t(sizeof marks);
    std::fwrite(marks, 1, n, stdout);
    left -= n;
  }
  std::fflush(stdout);
}

std::string romPath(const char* name) { return settings.romdir.value_or("") + name; }

// Without Romdir the archives are looked for in the current directory; its
// full path makes the "Could not open" message name the folder searched.
std::string archivePath(const char* setName) {
  if (settings.romdir) return *settings.romdir + setName + ".zip";
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return std::string(setName) + ".zip";
  return std::string(folder) + (folder[1] ? "/" : "") + setName + ".zip";
}

[[noreturn]] void romTooShort(const char* name) {
  std::printf("\n%s [Bad size]\n", name);
  platformMessageBox(name, "Bad size");
  fatalExit();
}

// Only a regular file is a plain ROM file: for a folder, FIFO or device of
// that name the archives are searched instead.
FILE* openPlainRom(const char* name) { return openRegularFile(romPath(name).c_str()); }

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

// Only the bytes the load line uses are read or inflated.
ZipMember findInArchive(const char* setName, const char* name, uint32_t size) {
  if (!setName) return {};
  return readZipMember(archivePath(setName).c_str(), name, size);
}

// The tokens of one driver line as they are read: its text for a refusal,
// and its numbers, checked before any arithmetic is done with them.
struct LineReader {
  DriverFile& file;
  std::string text;
  HexNumber problem = HexNumber::Ok;

  std::string token() {
    std::string t = file.nextToken();
    text += text.empty() ? t : " " + t;
    return t;
  }
  // A value without digits keeps what the target held, as every value token
  // without digits does.
  void number(uint32_t& target) {
    HexNumber result = hexNumber(token(), target);
    if (problem == HexNumber::Ok && (result == HexNumber::Negative || result == HexNumber::TooLarge))
      problem = result;
  }
  void numbers(uint32_t* targets, int count) {
    for (int i = 0; i < count; ++i) number(targets[i]);
  }
};

// Refuses a line that holds a negative number or one beyond 32 bits.
bool refusedNumbers(const LineReader& line, const char* kind) {
  if (line.problem == HexNumber::Ok) return false;
  std::string reason = std::string("This ") + kind +
                       (line.problem == HexNumber::Negative ? " line holds a negative number:"
                                                            : " line holds a number above FFFFFFFF:");
  refuseDriverLine(reason.c_str(), line.text);
  return true;
}

bool refusedSize(const LineReader& line, uint32_t size, uint32_t limit, const char* reason) {
  if (size <= limit) return false;
  refuseDriverLine(reason, line.text);
  return true;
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

// A load line after its keyword. A missing size or offset keeps what the
// previous line left. 0 after a refusal.
int readLoadLine(LineReader& reader, bool pair, uint32_t (&numbers)[2], uint32_t bufferSize, const char* kind,
                 RomLoadLine& line) {
  line = RomLoadLine{};
  line.pair = pair;
  line.file1 = reader.token();
  if (pair) line.file2 = reader.token();
  reader.numbers(numbers, 2);
  line.size = numbers[0];
  line.offset = numbers[1];
  if (refusedNumbers(reader, kind)) return 0;
  std::string where = std::string("This ") + kind + " line ";
  if (!isPlainFileName(line.file1) || (pair && !isPlainFileName(line.file2))) {
    refuseDriverLine((where + "names a ROM file that is not a plain file name:").c_str(), reader.text);
    return 0;
  }
  if (!loadLineFits(line, bufferSize)) {
    bool program = std::strcmp(kind, "[program]") == 0;
    where += program ? "reaches past the program ROM:" : "reaches past the graphics image:";
    refuseDriverLine(where.c_str(), reader.text);
    return 0;
  }
  return 1;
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
    bool fits;
  };
  bool planar = plan.scroll2Decoder == Scroll2Decoder::Planar;
  const Check checks[] = {
      {&plan.scroll1, decodeFits(plan, plan.scroll1, 16, 14, false)},
      {&plan.sprites, decodeFits(plan, plan.sprites, 32, 30, true)},
      {&plan.scroll2, planar ? planarFits(plan) : decodeFits(plan, plan.scroll2, 32, 30, true)},
      {&plan.scroll3, decodeFits(plan, plan.scroll3, 128, 126, true)},
  };
  for (const Check& c : checks) {
    uint32_t limit = (c.line == &plan.scroll2 && planar) ? MAX_PLANAR_COUNT : MAX_TILE_COUNT;
    if (c.line->values[0] > limit) {
      refuseDriverLine("The tile count of this decode line is too large:", c.line->text);
      return 0;
    }
    if (!c.fits) {
      refuseDriverLine("This decode line reads past the graphics image:", c.line->text);
      return 0;
    }
  }
  return 1;
}

// One decode line: its keyword is read already; 0 after a refusal.
int readDecodeLine(DriverFile& file, const std::string& keyword, int count, DecodeLine& line) {
  LineReader reader{file, keyword};
  line.keyword = keyword;
  reader.numbers(line.values, count);
  line.text = reader.text;
  return refusedNumbers(reader, "decode") ? 0 : 1;
}

int readDecodeLines(DriverFile& file, GraphicsPlan& plan, const std::string& keyword) {
  if (!readDecodeLine(file, keyword, 3, plan.scroll1)) return 0;
  std::string sprites = file.nextToken();
  plan.spritesHalfFirst = tokenEquals(sprites, "DECODESPRITES");
  if (!readDecodeLine(file, sprites, 4, plan.sprites)) return 0;
  std::string scroll2 = file.nextToken();
  if (tokenEquals(scroll2, "DECODESCROLL2")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16HalfFirst;
  } else if (tokenEquals(scroll2, "DECODESCROLL2X")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16;
  } else {
    plan.scroll2Decoder = Scroll2Decoder::Planar;
  }
  int scroll2Values = plan.scroll2Decoder == Scroll2Decoder::Planar ? 7 : 4;
  if (!readDecodeLine(file, scroll2, scroll2Values, plan.scroll2)) return 0;
  std::string scroll3 = file.nextToken();
  plan.scroll3HalfFirst = tokenEquals(scroll3, "DECODESCROLL3");
  return readDecodeLine(file, scroll3, 4, plan.scroll3);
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

// The swap files serve one load only: none is left behind once the sets are
// back in memory, or once the decoders refused.
void removeSwapFiles() {
  if (!settings.useSwap) return;
  for (const char* name : {"scroll1.tmp", "sprites.tmp", "scroll2.tmp", "scroll3.tmp"}) removeStaleFile(name);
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

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > MAX_FILE_NAME_LENGTH || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool isPlainSetName(std::string_view name) {
  return isPlainFileName(name) && name.size() <= MAX_SET_NAME_LENGTH;
}

uint8_t* loadRomFile(const char* name, uint32_t size) {
  char title[1400];
  std::snprintf(title, sizeof title, "%s - %s (%u kb)", TITLE, name, size / 1024);
  platformSetWindowTitle(title);
  if (FILE* file = openPlainRom(name)) return readPlainRom(file, name, size);
  ZipMember member = findInArchive(setDirectoryBlock, name, size);
  if (member.size == 0) {
    // An empty member of the set's archive gives way to the parent's copy.
    ZipMember parents = findInArchive(setParentBlock, name, size);
    if (parents.size || !member.found) member = parents;
  }
  if (!member.found) {
    platformMessageBox(name, "Not found");
    std::printf("\n%s [Not found]\n", name);
    fatalExit();
  }
  if (member.size < size) {
    std::free(member.bytes);
    romTooShort(name);
  }
  // A load of no bytes still gets a buffer of its own.
  return member.bytes ? member.bytes : static_cast<uint8_t*>(std::malloc(1));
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
  LineReader header{file, "[graphics]"};
  header.token();  // the name token is not examined
  header.number(plan.imageSize);
  if (refusedNumbers(header, "[graphics]") ||
      refusedSize(header, plan.imageSize, MAX_GRAPHICS_IMAGE_SIZE,
                  "This [graphics] line asks for a graphics image larger than 64 MB:"))
    return 0;
  std::string token = file.nextToken();
  if (tokenEquals(token, "USEALTERNATEPIXELFORMAT")) {
    plan.alternatePixelFormat = true;
    token = file.nextToken();
  }
  uint32_t numbers[2] = {0, 0};
  while (!endsLoop(file, token, 'D')) {
    LineReader reader{file, token};
    RomLoadLine line;
    if (!readLoadLine(reader, tokenEquals(token, "LOADROMEVENODD"), numbers, plan.imageSize, "[graphics]",
                      line))
      return 0;
    plan.loads.push_back(line);
    token = file.nextToken();
  }
  if (!readDecodeLines(file, plan, token)) return 0;
  return checkDecodeLines(plan);
}

int readProgramSection(DriverFile& file, ProgramPlan& plan) {
  plan = ProgramPlan{};
  file.seekToken("ROMSIZE");
  LineReader size{file, "ROMSIZE"};
  size.number(plan.romSize);
  if (refusedNumbers(size, "ROMSIZE") ||
      refusedSize(size, plan.romSize, MAX_PROGRAM_ROM_SIZE,
                  "This ROMSIZE line asks for a program ROM larger than 16 MB, more than the 68000 reaches:"))
    return 0;
  file.seekToken("[program]");
  uint32_t numbers[2] = {0, 0};
  for (std::string token = file.nextToken(); !endsLoop(file, token, '['); token = file.nextToken()) {
    bool pair = tokenEquals(token, "LOADROMEVENODD");
    if (!pair && !tokenEquals(token, "LOADROM16SWAP")) {
      // A run of stray tokens is one step, so their number costs no memory.
      if (plan.steps.empty() || !plan.steps.back().skipped) plan.steps.push_back(ProgramStep{true, {}, 0});
      ++plan.steps.back().skippedTokens;
      continue;
    }
    LineReader reader{file, token};
    RomLoadLine line;
    if (!readLoadLine(reader, pair, numbers, plan.romSize, "[program]", line)) return 0;
    plan.steps.push_back(ProgramStep{false, line, 0});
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
    removeSwapFiles();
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
    removeSwapFiles();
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
    if (step.skipped) {
      progressMarks(step.skippedTokens);
      continue;
    }
    progressMark();
    loadInto(step.load, buffer);
  }
  romBuffer = buffer;
  romSize = plan.romSize;
  return 1;
}

uint8_t* programRom() { return romBuffer; }
uint32_t programRomSize() { return romSize; }
