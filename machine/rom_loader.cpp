#include "machine/rom_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "base/progress_marks.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/zip_reader.h"
#include "platform/platform.h"

// Set by loadGraphics from the plan before the decoders run.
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
// Owned here and null when no program is loaded. Filled only by a loadProgram that succeeded.
uint8_t* romBuffer = nullptr;
uint32_t romSize = 0;

void storeName(char*& block, const char* name, const char* label) {
  // The old block goes before name is read, so name must not be the pointer that setDirectoryName
  // or setParentName returned. A null or empty name clears the entry, and so does a failed
  // allocation.
  trackedFree(block);
  block = nullptr;
  if (!name || !*name) return;
  size_t length = std::strlen(name) + 1;
  block = static_cast<char*>(trackedAlloc(uint32_t(length), label));
  if (block) std::memcpy(block, name, length);
}

// Without Romdir the archives are looked for in the current directory; its
// full path makes the "Could not open" message name the folder searched.
std::string ownArchivePath(const RomSet& set, const std::string& setName) {
  if (set.romdir) return *set.romdir + setName + ".zip";
  std::string folder = currentFolder();
  if (folder.empty()) return setName + ".zip";
  return folder + (isPathSeparator(folder.back()) ? "" : "/") + setName + ".zip";
}

// An archive missing under Romdir is taken from the shared folder when it is
// there; otherwise Romdir's is the one opened (and reported).
std::string archivePath(const RomSet& set, const std::string& setName) {
  std::string own = ownArchivePath(set, setName);
  if (!set.sharedRomdir || entryExists(own)) return own;
  std::string shared = *set.sharedRomdir + setName + ".zip";
  return entryExists(shared) ? shared : own;
}

Failure romTooShort(const char* name) {
  return failure(FailureCause::RomShort, name, "Bad size", std::string("\n") + name + " [Bad size]\n");
}

Failure romNotFound(const char* name) {
  return failure(FailureCause::RomMissing, name, "Not found", std::string("\n") + name + " [Not found]\n");
}

Failure romNoMemory(const char* caption) {
  return failure(FailureCause::NoMemory, "Not enough memory", caption);
}

// The folder the set's files are looked for in, as a full path ending in a
// separator: Romdir (under the current folder when relative), or the current
// folder.
std::string romFolder(const RomSet& set) {
  std::string folder = set.romdir.value_or("");
  if (isAbsolutePath(folder)) return folder;
  std::string current = currentFolder();
  if (current.empty()) return folder.empty() ? "./" : folder;
  std::string full = current + (isPathSeparator(current.back()) ? "" : "/") + folder;
  if (!isPathSeparator(full.back())) full += '/';
  return full;
}

// The folders searched, as a check's failure names them.
std::string searchedFolders(const RomSet& set) {
  if (!set.sharedRomdir) return "the folder '" + romFolder(set) + "'";
  return "the folders '" + romFolder(set) + "' and '" + *set.sharedRomdir + "'";
}

// The names a lookup tries in the folder: the file itself, then the set's
// archive and the parent's.
std::string searchedNames(const RomSet& set, const char* name) {
  std::string names = name;
  for (const std::string* archive : {&set.name, &set.parent})
    if (!archive->empty()) names += ", " + *archive + ".zip";
  return names;
}

// A check's failure tells the user where to put the file: the set, the file
// and the folder searched with each name tried there. The load's own
// failures keep the file's name alone.
Failure checkFailure(const RomSet& set, Failure failed, uint32_t size) {
  const std::string name = failed.text;
  const std::string setName = set.name.empty() ? std::string() : " '" + set.name + "'";
  if (failed.cause == FailureCause::RomMissing)
    failed.text = "The set" + setName + " needs the ROM file '" + name + "', which was not found.";
  else if (failed.cause == FailureCause::RomShort)
    failed.text = "The set" + setName + " needs the ROM file '" + name + "' of " + std::to_string(size) +
                  " bytes, but the one found is shorter.";
  else
    return failed;
  failed.text += "\nSearched in " + searchedFolders(set) + ": " + searchedNames(set, name.c_str());
  return failed;
}

// Only a regular file is a plain ROM file: for a folder, FIFO or device of
// that name the archives are searched instead.
FILE* openPlainRom(const RomSet& set, const char* name) {
  const std::string own = set.romdir.value_or("") + name;
  if (!set.sharedRomdir || entryExists(own)) return openRegularFile(own.c_str());
  return openRegularFile((*set.sharedRomdir + name).c_str());
}

// Without a buffer to fill only the file's size is looked at.
Failure readPlainRom(FILE* file, const char* name, uint32_t size, uint8_t** bytes) {
  if (!bytes) {
    uint64_t fileSize = 0;
    bool longEnough = openFileSize(file, fileSize) && fileSize >= size;
    std::fclose(file);
    return longEnough ? Failure{} : romTooShort(name);
  }
  auto* buffer = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!buffer) {
    std::fclose(file);
    return romNoMemory("erreur");
  }
  size_t got = std::fread(buffer, 1, size, file);
  std::fclose(file);
  if (got < size) {
    std::free(buffer);
    return romTooShort(name);
  }
  *bytes = buffer;
  return {};
}

// Only the bytes the load line uses are read or inflated.
ZipMember findInArchive(const RomSet& set, const std::string& setName, const char* name, uint32_t size) {
  // An empty name stands for a set without that archive, such as one with no parent, and reads as
  // not found.
  if (setName.empty()) return {};
  return readZipMember(archivePath(set, setName).c_str(), name, size);
}

// The lookup of loadRomFile; with bytes null the file is only checked.
Failure findRom(const RomSet& set, const char* name, uint32_t size, uint8_t** bytes) {
  if (bytes) *bytes = nullptr;
  // A plain file that can be opened decides the matter: when it is too short the load fails, and
  // the archives are not tried.
  if (FILE* file = openPlainRom(set, name)) return readPlainRom(file, name, size, bytes);
  ZipMember member = findInArchive(set, set.name, name, size);
  // A size of 0 covers both a member that was not found and one that is empty.
  if (member.size == 0) {
    // An empty member of the set's archive gives way to the parent's copy.
    ZipMember parents = findInArchive(set, set.parent, name, size);
    // The parent's answer counts when it has bytes or when the set's archive had no such member.
    // If both copies are empty, the set's own stays.
    if (parents.size || !member.found) member = parents;
  }
  if (!member.found) return romNotFound(name);
  // For a check the member was read all the same, so its bytes are released here, as they are when
  // it is too short.
  if (member.size < size || !bytes) {
    std::free(member.bytes);
    return member.size < size ? romTooShort(name) : Failure{};
  }
  // A load of no bytes still gets a buffer of its own.
  *bytes = member.bytes ? member.bytes : static_cast<uint8_t*>(std::malloc(1));
  return *bytes ? Failure{} : romNoMemory("erreur");
}

// The tokens of one driver line as they are read: its text for a refusal,
// and its numbers, checked before any arithmetic is done with them.
struct LineReader {
  DriverFile& file;
  std::string text;
  // Holds the first problem on the line; later ones do not replace it. Numbers without digits are
  // not a problem here, unlike in the [sound] section.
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
Failure refusedNumbers(const LineReader& line, const char* kind) {
  // Called after all numbers of the line are read, so the quoted text holds the whole number part
  // and not just the first bad value.
  if (line.problem == HexNumber::Ok) return {};
  std::string reason = std::string("This ") + kind +
                       (line.problem == HexNumber::Negative ? " line holds a negative number:"
                                                            : " line holds a number above FFFFFFFF:");
  return driverLineRefused(reason.c_str(), line.text);
}

Failure refusedSize(const LineReader& line, uint32_t size, uint32_t limit, const char* reason) {
  if (size <= limit) return {};
  return driverLineRefused(reason, line.text);
}

bool loadLineFits(const RomLoadLine& line, uint32_t bufferSize) {
  // A pair of 0x80000-byte files at offset 0x100000 ends at 0x200000 and just fits a buffer of
  // that size. The sum is 64 bits wide because in 32 bits it could wrap and pass.
  uint64_t end = uint64_t(line.offset) + uint64_t(line.size) * (line.pair ? 2 : 1);
  return end <= bufferSize;
}

// Tokens that end a load-line loop: the given first character, or the end of
// the file.
bool endsLoop(const DriverFile& file, const std::string& token, char first) {
  // Graphics load lines end at a token starting with D, the first decode keyword, and program
  // lines at the next section header. An empty token alone does not end the loop while the file
  // has more.
  return (!token.empty() && token[0] == first) || (token.empty() && file.atEnd());
}

// A load line after its keyword. A missing size or offset keeps what the
// previous line left.
Failure readLoadLine(LineReader& reader, bool pair, uint32_t (&numbers)[2], uint32_t bufferSize,
                     const char* kind, RomLoadLine& line) {
  line = RomLoadLine{};
  line.pair = pair;
  line.file1 = reader.token();
  if (pair) line.file2 = reader.token();
  // numbers belongs to the caller and lives through the whole section, which is how a missing
  // value comes to be the previous line's.
  reader.numbers(numbers, 2);
  line.size = numbers[0];
  line.offset = numbers[1];
  if (Failure f = refusedNumbers(reader, kind)) return f;
  std::string where = std::string("This ") + kind + " line ";
  if (!isPlainFileName(line.file1) || (pair && !isPlainFileName(line.file2)))
    return driverLineRefused((where + "names a ROM file that is not a plain file name:").c_str(),
                             reader.text);
  if (!loadLineFits(line, bufferSize)) {
    // Both sections share this reader, and kind is the only thing that tells them apart, so it has
    // to be spelled exactly like this for program lines.
    bool program = std::strcmp(kind, "[program]") == 0;
    where += program ? "reaches past the program ROM:" : "reaches past the graphics image:";
    return driverLineRefused(where.c_str(), reader.text);
  }
  return {};
}

// Exclusive end of the image bytes a decoder reads, or 0 for no tiles.
uint64_t planeGroupsEnd(uint64_t lastTileStart, uint64_t lastGroup, uint64_t halfOffset,
                        uint64_t planeOffset) {
  // The final 2 covers the two bytes of the last group. One 16-byte tile at 0 with lastGroup 14
  // and a plane offset of 0x100 ends at 0x110.
  return lastTileStart + halfOffset + lastGroup + planeOffset + 2;
}

// values hold the tile count, the start, the plane offset and, with hasHalf, the half offset. The
// arithmetic is 64 bits wide, so even a count above the limit, which is refused only later, cannot
// overflow it.
bool decodeFits(const GraphicsPlan& plan, const DecodeLine& line, uint64_t tileBytes, uint64_t lastGroup,
                bool hasHalf) {
  uint64_t count = line.values[0];
  if (count == 0) return true;
  // Two 32-byte tiles from 0x1000 put the last one at 0x1020.
  uint64_t lastTile = line.values[1] + tileBytes * (count - 1);
  uint64_t half = hasHalf ? line.values[3] : 0;
  return planeGroupsEnd(lastTile, lastGroup, half, line.values[2]) <= plan.imageSize;
}

bool planarFits(const GraphicsPlan& plan) {
  const uint32_t* v = plan.scroll2.values;
  uint64_t widestPlane = std::max(std::max(v[2], v[3]), std::max(v[4], v[5]));
  // Assumes the largest tile count whatever the line says. The last row byte lies at 0x200000 + 16
  // * 8191 + 15 = 0x21FFFF, so even with all offsets 0 the image needs 0x220000 bytes.
  uint64_t lastRow = PLANAR_AREA + 16 * (MAX_PLANAR_COUNT - 1) + 15;
  return lastRow + widestPlane + v[6] + 1 <= plan.imageSize;
}

Failure checkDecodeLines(const GraphicsPlan& plan) {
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
    // Asked before the range, so a line that fails on both is refused for its count. The limit
    // also keeps the byte sizes in parkSet and restoreSet within 32 bits: 65535 tiles of 1024
    // bytes make 67107840.
    if (c.line->values[0] > limit)
      return driverLineRefused("The tile count of this decode line is too large:", c.line->text);
    if (!c.fits) return driverLineRefused("This decode line reads past the graphics image:", c.line->text);
  }
  return {};
}

// One decode line: its keyword is read already.
Failure readDecodeLine(DriverFile& file, const std::string& keyword, int count, DecodeLine& line) {
  LineReader reader{file, keyword};
  line.keyword = keyword;
  reader.numbers(line.values, count);
  // Stored before the numbers are judged, because checkDecodeLines quotes it later, when the
  // reader is gone.
  line.text = reader.text;
  return refusedNumbers(reader, "decode");
}

// The four lines are told apart by their order: scroll1, sprites, scroll2, scroll3. A keyword only
// chooses a variant of its line, and the first one, which ended the load lines, is not examined.
Failure readDecodeLines(DriverFile& file, GraphicsPlan& plan, const std::string& keyword) {
  if (Failure f = readDecodeLine(file, keyword, 3, plan.scroll1)) return f;
  std::string sprites = file.nextToken();
  plan.spritesHalfFirst = tokenEquals(sprites, "DECODESPRITES");
  if (Failure f = readDecodeLine(file, sprites, 4, plan.sprites)) return f;
  std::string scroll2 = file.nextToken();
  if (tokenEquals(scroll2, "DECODESCROLL2")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16HalfFirst;
  } else if (tokenEquals(scroll2, "DECODESCROLL2X")) {
    plan.scroll2Decoder = Scroll2Decoder::Tiles16;
  } else {
    // A third-line keyword other than the two above means the planar decoder, which takes seven
    // numbers instead of four.
    plan.scroll2Decoder = Scroll2Decoder::Planar;
  }
  int scroll2Values = plan.scroll2Decoder == Scroll2Decoder::Planar ? 7 : 4;
  if (Failure f = readDecodeLine(file, scroll2, scroll2Values, plan.scroll2)) return f;
  std::string scroll3 = file.nextToken();
  plan.scroll3HalfFirst = tokenEquals(scroll3, "DECODESCROLL3");
  return readDecodeLine(file, scroll3, 4, plan.scroll3);
}

Failure loadInto(const RomSet& set, const RomLoadLine& line, uint8_t* buffer) {
  if (line.pair)
    return loadRomPair(set, line.file1.c_str(), line.file2.c_str(), line.size, buffer + line.offset);
  return loadRomCopy(set, line.file1.c_str(), line.size, buffer + line.offset);
}

// The swap files are in the run's data folder (the current folder of a
// portable run).
std::string swapPath(const char* name) { return settings.datadir + name; }

// With useSwap the decoded set goes to disk at once, so it never shares the
// memory with the undecoded image longer than its own decoder runs.
Failure parkSet(TileSet& set, const char* swapName, uint32_t tiles, uint32_t tileBytes) {
  if (!settings.useSwap) return {};
  Failure written = writeSwapFile(swapPath(swapName).c_str(), set.pixels, tiles * tileBytes);
  trackedFree(set.pixels);
  set.pixels = nullptr;
  return written;
}

Failure restoreSet(TileSet& set, const char* swapName, uint32_t tiles, uint32_t tileBytes) {
  set.count = tiles;
  return readSwapFile(swapPath(swapName).c_str(), tiles * tileBytes, &set.pixels);
}

Failure restoreSets(const GraphicsPlan& plan) {
  uint32_t n1 = plan.scroll1.values[0], ns = plan.sprites.values[0];
  uint32_t n2 = plan.scroll2.values[0], n3 = plan.scroll3.values[0];
  // decodeAll leaves scroll3 in memory, as no decoder follows it. It is written out here so that
  // all four sets can be read back in the same order.
  if (Failure f = parkSet(gameGraphics.scroll3, "scroll3.tmp", n3, 1024)) return f;
  if (Failure f = restoreSet(gameGraphics.scroll1, "scroll1.tmp", n1, 64)) return f;
  if (Failure f = restoreSet(gameGraphics.sprites, "sprites.tmp", ns, 256)) return f;
  if (Failure f = restoreSet(gameGraphics.scroll2, "scroll2.tmp", n2, 256)) return f;
  return restoreSet(gameGraphics.scroll3, "scroll3.tmp", n3, 1024);
}

// The swap files serve one load only: none is left behind once the sets are
// back in memory, or once the decoders refused.
void removeSwapFiles() {
  if (!settings.useSwap) return;
  for (const char* name : {"scroll1.tmp", "sprites.tmp", "scroll2.tmp", "scroll3.tmp"})
    removeStaleFile(swapPath(name).c_str());
}

// Each set is parked before the next decoder starts, and scroll3 is the exception that restoreSets
// deals with. A failure leaves the earlier sets and swap files as they are; graphicsFailed clears
// them away.
Failure decodeAll(const GraphicsPlan& plan, const GraphicsImage& image) {
  const uint32_t* v1 = plan.scroll1.values;
  const uint32_t* vs = plan.sprites.values;
  const uint32_t* v2 = plan.scroll2.values;
  const uint32_t* v3 = plan.scroll3.values;
  if (Failure f = decodeCharacters(image, v1[0], v1[1], v1[2])) return f;
  if (Failure f = parkSet(gameGraphics.scroll1, "scroll1.tmp", v1[0], 64)) return f;
  if (Failure f =
          decodeTiles16(image, Tiles16Set::Sprites, vs[0], vs[1], vs[2], vs[3], plan.spritesHalfFirst))
    return f;
  if (Failure f = parkSet(gameGraphics.sprites, "sprites.tmp", vs[0], 256)) return f;
  Failure decoded = plan.scroll2Decoder == Scroll2Decoder::Planar
                        ? decodeTiles16Planar(image, v2[0], v2[1], v2[2], v2[3], v2[4], v2[5], v2[6])
                        : decodeTiles16(image, Tiles16Set::Scroll2, v2[0], v2[1], v2[2], v2[3],
                                        plan.scroll2Decoder == Scroll2Decoder::Tiles16HalfFirst);
  if (decoded) return decoded;
  if (Failure f = parkSet(gameGraphics.scroll2, "scroll2.tmp", v2[0], 256)) return f;
  return decodeTiles32(image, v3[0], v3[1], v3[2], v3[3], plan.scroll3HalfFirst);
}

// Graphics whose load failed are released, and so are their swap files; a
// decoder's refusal names the decode lines.
Failure graphicsFailed(const GraphicsPlan& plan, Failure failed) {
  releaseGameGraphics();
  removeSwapFiles();
  if (failed.cause == FailureCause::DriverRefused) failed.text += "\n" + plan.scroll1.keyword;
  return failed;
}

// The ROM files of a load line, or the first failure of them.
Failure checkLoadLine(const RomSet& set, const RomLoadLine& line) {
  if (Failure f = checkRomFile(set, line.file1.c_str(), line.size)) return f;
  return line.pair ? checkRomFile(set, line.file2.c_str(), line.size) : Failure{};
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
#ifdef _WIN32
    // "C:name" is a name on another drive's current folder, "name:part" a
    // stream of the file: neither stays in the folder searched.
    if (c == ':') return false;
#endif
  }
  return true;
}

bool isPlainSetName(std::string_view name) {
  return isPlainFileName(name) && name.size() <= MAX_SET_NAME_LENGTH;
}

// On success the caller owns the buffer and releases it with free. It holds at least one byte,
// even for a size of 0.
Failure loadRomFile(const RomSet& set, const char* name, uint32_t size, uint8_t** bytes) {
  char title[1400];
  // Whole kilobytes, rounded down: a 512-byte file shows as 0 kb. snprintf cuts a longer title to
  // the buffer.
  std::snprintf(title, sizeof title, "%s - %s (%u kb)", TITLE, name, size / 1024);
  platformSetWindowTitle(title);
  return findRom(set, name, size, bytes);
}

Failure checkRomFile(const RomSet& set, const char* name, uint32_t size) {
  return checkFailure(set, findRom(set, name, size, nullptr), size);
}

RomPresence romPresence(const RomSet& set, const char* name, uint32_t size, uint64_t* foundSize) {
  if (FILE* file = openPlainRom(set, name)) {
    uint64_t fileSize = 0;
    bool known = openFileSize(file, fileSize);
    bool longEnough = known && fileSize >= size;
    if (foundSize) *foundSize = known ? fileSize : 0;
    std::fclose(file);
    return longEnough ? RomPresence::Found : RomPresence::Short;
  }
  uint32_t found = 0, parents = 0;
  bool listed = !set.name.empty() && zipMemberListed(archivePath(set, set.name).c_str(), name, &found);
  // As the lookup does: an empty member of the set's archive gives way to the parent's copy.
  if (found == 0 && !set.parent.empty() &&
      zipMemberListed(archivePath(set, set.parent).c_str(), name, &parents) && (parents || !listed)) {
    listed = true;
    found = parents;
  }
  if (foundSize) *foundSize = found;
  if (!listed) return RomPresence::Missing;
  return found >= size ? RomPresence::Found : RomPresence::Short;
}

std::vector<std::string> romSources(const RomSet& set, const char* name) {
  const std::string own = set.romdir.value_or("") + name;
  if (!set.sharedRomdir || entryExists(own)) {
    if (fileStamp(own).present) return {own};
  } else if (const std::string shared = *set.sharedRomdir + name; fileStamp(shared).present) {
    return {shared};
  }
  std::vector<std::string> archives;
  for (const std::string* setName : {&set.name, &set.parent})
    if (!setName->empty())
      if (std::string archive = archivePath(set, *setName); fileStamp(archive).present)
        archives.push_back(std::move(archive));
  return archives;
}

// destination must have room for twice size; readLoadLine has checked that against the buffer.
Failure loadRomPair(const RomSet& set, const char* file1, const char* file2, uint32_t size,
                    uint8_t* destination) {
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  if (Failure f = loadRomFile(set, file1, size, &even)) return f;
  if (Failure f = loadRomFile(set, file2, size, &odd)) {
    std::free(even);
    return f;
  }
  for (uint32_t i = 0; i < size; ++i) {
    // Each 16-bit word is stored low byte first: 4E from file1 and 71 from file2 become 71 4E,
    // which a little-endian host reads as 0x4E71.
    destination[2 * size_t(i)] = odd[i];
    destination[2 * size_t(i) + 1] = even[i];
  }
  std::free(even);
  std::free(odd);
  return {};
}

// The bytes keep the order they have in the file. Only the first size bytes are copied.
Failure loadRomCopy(const RomSet& set, const char* file, uint32_t size, uint8_t* destination) {
  uint8_t* bytes = nullptr;
  if (Failure f = loadRomFile(set, file, size, &bytes)) return f;
  std::memcpy(destination, bytes, size);
  std::free(bytes);
  return {};
}

Failure checkRomFiles(const GraphicsPlan& graphics, const ProgramPlan& program, const RomSet& set) {
  for (const RomLoadLine& line : graphics.loads)
    if (Failure f = checkLoadLine(set, line)) return f;
  for (const ProgramStep& step : program.steps)
    if (!step.skipped)
      if (Failure f = checkLoadLine(set, step.load)) return f;
  return {};
}

Failure readGraphicsSection(DriverFile& file, GraphicsPlan& plan) {
  plan = GraphicsPlan{};
  file.seekToken("[graphics]");
  LineReader header{file, "[graphics]"};
  header.token();  // the name token is not examined
  header.number(plan.imageSize);
  if (Failure f = refusedNumbers(header, "[graphics]")) return f;
  // Settled before the load lines are read, because each of them is checked against the image
  // size.
  if (Failure f = refusedSize(header, plan.imageSize, MAX_GRAPHICS_IMAGE_SIZE,
                              "This [graphics] line asks for a graphics image larger than 64 MB:"))
    return f;
  std::string token = file.nextToken();
  if (tokenEquals(token, "USEALTERNATEPIXELFORMAT")) {
    plan.alternatePixelFormat = true;
    token = file.nextToken();
  }
  uint32_t numbers[2] = {0, 0};
  while (!endsLoop(file, token, 'D')) {
    LineReader reader{file, token};
    RomLoadLine line;
    if (Failure f = readLoadLine(reader, tokenEquals(token, "LOADROMEVENODD"), numbers, plan.imageSize,
                                 "[graphics]", line))
      return f;
    plan.loads.push_back(line);
    token = file.nextToken();
  }
  // token holds the keyword that ended the loop, so it is passed on; reading another here would
  // lose the first decode line.
  if (Failure f = readDecodeLines(file, plan, token)) return f;
  return checkDecodeLines(plan);
}

Failure readProgramSection(DriverFile& file, ProgramPlan& plan) {
  plan = ProgramPlan{};
  // The ROM size is read before [program] for the same reason as the image size: the load lines
  // are checked against it.
  file.seekToken("ROMSIZE");
  LineReader size{file, "ROMSIZE"};
  size.number(plan.romSize);
  if (Failure f = refusedNumbers(size, "ROMSIZE")) return f;
  if (Failure f = refusedSize(size, plan.romSize, MAX_PROGRAM_ROM_SIZE,
                              "This ROMSIZE line asks for a program ROM larger than 16 MB, more than the "
                              "68000 reaches:"))
    return f;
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
    if (Failure f = readLoadLine(reader, pair, numbers, plan.romSize, "[program]", line)) return f;
    plan.steps.push_back(ProgramStep{false, line, 0});
  }
  return {};
}

Failure loadGraphics(const GraphicsPlan& plan, const RomSet& set) {
  auto* image = static_cast<uint8_t*>(trackedAlloc(plan.imageSize, "Undecoded graphics"));
  if (!image) return romNoMemory("Erreur");
  std::memset(image, 0, plan.imageSize);
  alternatePixelFormat = plan.alternatePixelFormat;
  for (const RomLoadLine& line : plan.loads) {
    progressMarks();
    if (Failure f = loadInto(set, line, image)) {
      trackedFree(image);
      return f;
    }
  }
  Failure decoded = decodeAll(plan, GraphicsImage{image, plan.imageSize, alternatePixelFormat});
  trackedFree(image);
  if (decoded) return graphicsFailed(plan, decoded);
  if (settings.useSwap) {
    if (Failure f = restoreSets(plan)) return graphicsFailed(plan, f);
    removeSwapFiles();
  }
  Failure classified = classifyTiles(plan.scroll1.values[0], plan.sprites.values[0], plan.scroll2.values[0],
                                     plan.scroll3.values[0]);
  if (classified) return graphicsFailed(plan, classified);
  return {};
}

Failure loadProgram(const ProgramPlan& plan, const RomSet& set) {
  releaseProgram();
  auto* buffer = static_cast<uint8_t*>(trackedAllocPadded(plan.romSize, DIRECT_BLOCK_SLACK, "Rom"));
  if (!buffer) return romNoMemory("Erreur");
  std::memset(buffer, 0, size_t(plan.romSize) + DIRECT_BLOCK_SLACK);
  for (const ProgramStep& step : plan.steps) {
    if (step.skipped) {
      progressMarks(step.skippedTokens);
      continue;
    }
    progressMarks();
    if (Failure f = loadInto(set, step.load, buffer)) {
      trackedFree(buffer);
      return f;
    }
  }
  romBuffer = buffer;
  romSize = plan.romSize;
  return {};
}

void releaseProgram() {
  trackedFree(romBuffer);
  romBuffer = nullptr;
  romSize = 0;
}

uint8_t* programRom() { return romBuffer; }
uint32_t programRomSize() { return romSize; }
