// The readers of the symbols files and the queries (control/symbols.h).
#include "control/symbols.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "control/game.h"
#include "machine/rom_loader.h"

namespace {

// What one file may give: more is a file made to exhaust the memory, not a
// program's symbols.
constexpr size_t SYMBOL_COUNT_LIMIT = 1000000;
// Counted over the kept names of one file, all its symbol tables together, without the terminating
// zeros.
constexpr size_t SYMBOL_NAME_BYTES_LIMIT = 32u << 20;
constexpr size_t SYMBOL_NAME_LIMIT = 1024;  // longer names are skipped
// The 68000 has 24 address lines, so the high byte of a 32-bit address is dropped: a symbol linked
// at 0xFFFF8000 is stored as 0xFF8000.
constexpr uint32_t BUS_MASK = 0xFFFFFF;

// ---- ELF ----------------------------------------------------------------------
constexpr size_t ELF_HEADER_SIZE = 52;
constexpr size_t ELF_SECTION_SIZE = 40;
constexpr size_t ELF_SYMBOL_SIZE = 16;
// These values and the sizes above come from the ELF standard for 32-bit files.
constexpr uint16_t EM_68K = 4;
constexpr uint32_t SHT_SYMTAB = 2, SHT_STRTAB = 3;
constexpr uint32_t SHF_ALLOC = 2;
// Section indices from 0xFF00 up are reserved and point at no entry of the section table; SHN_ABS
// is the one of them that is kept.
constexpr uint16_t SHN_LORESERVE = 0xFF00, SHN_ABS = 0xFFF1;
constexpr uint8_t STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2;

// A view of the file's bytes whose every read is checked: a read outside
// the file gives false and touches nothing.
struct Bytes {
  const uint8_t* data;
  size_t size;
  // The length is compared with what remains after the offset instead of adding the two, so huge
  // values cannot wrap round. With size 100, offset 90 and length 20, 20 <= 10 is false.
  bool holds(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  // u16 and u32 put big-endian bytes together and do not test the position themselves, so a caller
  // has to have covered it with holds or a size check first.
  uint16_t u16(size_t at) const { return uint16_t(data[at] << 8 | data[at + 1]); }
  uint32_t u32(size_t at) const {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           data[at + 3];
  }
};

struct ElfSection {
  uint32_t type, flags, offset, size, link, entrySize;
};

// Takes only the fields the reader uses out of a 40-byte section header; the name, address, info
// and alignment words are passed over. The whole header at this position must lie inside the file.
ElfSection sectionAt(const Bytes& file, size_t at) {
  return ElfSection{file.u32(at + 4),  file.u32(at + 8),  file.u32(at + 16),
                    file.u32(at + 20), file.u32(at + 24), file.u32(at + 36)};
}

// Gives false back so that a reader can set the reason and leave in one return statement.
bool refuse(std::string& error, const char* reason) {
  error = reason;
  return false;
}

// The ELF header's identification and the section table's place.
struct ElfLayout {
  uint32_t sectionTable = 0;
  uint16_t sectionCount = 0;
  uint16_t sectionEntrySize = 0;
};

// Checks the header in an order that matters: class and byte order come first, because the later
// fields are read at 32-bit positions and as big-endian numbers. The magic bytes are left to
// parseElfSymbols. After a true return, each index below sectionCount can be passed to section.
bool readElfHeader(const Bytes& file, ElfLayout& layout, std::string& error) {
  if (file.size < ELF_HEADER_SIZE) return refuse(error, "the ELF header is cut short");
  if (file.data[4] != 1) return refuse(error, "a 64-bit ELF file, not one of the 68000's");
  if (file.data[5] != 2) return refuse(error, "a little-endian ELF file, not one of the 68000's");
  const uint16_t machine = file.u16(18);
  if (machine != EM_68K) {
    error = "an ELF file for another processor (machine " + std::to_string(machine) + "), not the 68000";
    return false;
  }
  layout.sectionTable = file.u32(32);
  layout.sectionEntrySize = file.u16(46);
  layout.sectionCount = file.u16(48);
  if (layout.sectionCount == 0) return refuse(error, "the ELF file has no sections, so no symbol table");
  // Longer entries are accepted: sectionEntrySize is then the step from one header to the next,
  // and the extra bytes are ignored.
  if (layout.sectionEntrySize < ELF_SECTION_SIZE)
    return refuse(error, "the ELF file's section entries are shorter than a section header");
  // Widened before multiplying, because two uint16_t values are otherwise multiplied as int, and
  // 65535 * 65535 does not fit there.
  if (!file.holds(layout.sectionTable, uint64_t(layout.sectionCount) * layout.sectionEntrySize))
    return refuse(error, "the section table lies past the end of the file");
  return true;
}

// Does no range check of its own: the index must be below layout.sectionCount, for which
// readElfHeader has proved that the table lies within the file.
ElfSection section(const Bytes& file, const ElfLayout& layout, uint32_t index) {
  return sectionAt(file, layout.sectionTable + size_t(index) * layout.sectionEntrySize);
}

SymbolKind kindOfType(uint8_t type) {
  return type == STT_FUNC     ? SymbolKind::Function
         : type == STT_OBJECT ? SymbolKind::Object
                              : SymbolKind::Label;
}

// Keeps the symbols of one table that name something of the program: a
// function, an object or a label in a section the program occupies, and the
// absolute values (equates); not a file's or a section's own symbol, nor an
// undefined or a common one.
bool readElfTable(const Bytes& file, const ElfLayout& layout, const ElfSection& table, SymbolTable& out,
                  size_t& nameBytes, std::string& error) {
  if (table.entrySize != ELF_SYMBOL_SIZE)
    return refuse(error, "the symbol table's entries are not 16 bytes long");
  if (!file.holds(table.offset, table.size))
    return refuse(error, "the symbol table lies past the end of the file");
  if (table.link >= layout.sectionCount)
    return refuse(error, "the symbol table's string table is no section");
  // The link field of a symbol table is the index of the section that holds its names, so it had
  // to be compared with sectionCount before this read.
  const ElfSection strings = section(file, layout, table.link);
  if (strings.type != SHT_STRTAB) return refuse(error, "the symbol table's string table is no string table");
  if (!file.holds(strings.offset, strings.size))
    return refuse(error, "the string table lies past the end of the file");
  const char* text = reinterpret_cast<const char*>(file.data + strings.offset);
  // Starts at the second entry, since ELF reserves entry 0 as an empty symbol. A remainder shorter
  // than 16 bytes at the end of the table is not read.
  for (uint32_t at = ELF_SYMBOL_SIZE; at + ELF_SYMBOL_SIZE <= table.size; at += ELF_SYMBOL_SIZE) {
    const size_t entry = table.offset + at;
    const uint32_t name = file.u32(entry), value = file.u32(entry + 4), size = file.u32(entry + 8);
    // The low four bits are the type; the high four are the binding (local, global, weak), which
    // plays no part here.
    const uint8_t type = file.data[entry + 12] & 0x0F;
    const uint16_t index = file.u16(entry + 14);
    if (type != STT_NOTYPE && type != STT_OBJECT && type != STT_FUNC) continue;
    const bool absolute = index == SHN_ABS;
    // Index 0 is an undefined symbol. Common symbols have a reserved index and drop out with the
    // other reserved ones; absolute symbols were let through before this test.
    if (!absolute && (index == 0 || index >= SHN_LORESERVE)) continue;
    // Must come before the flags test below, which reads the section's header by this index
    // without a check.
    if (!absolute && index >= layout.sectionCount)
      return refuse(error, "a symbol's section lies past the section table");
    // Sections without SHF_ALLOC, such as debug information, take no memory in the running
    // program, so their symbols would name addresses that mean something else.
    if (!absolute && !(section(file, layout, index).flags & SHF_ALLOC)) continue;
    // Also guarantees that the search for the terminating zero has at least one byte to look at.
    // That search is bounded by the string table, so a missing zero is refused instead of being
    // read past.
    if (name >= strings.size) return refuse(error, "a symbol's name lies outside the string table");
    const void* end = std::memchr(text + name, 0, strings.size - name);
    if (!end) return refuse(error, "a symbol's name runs past the end of the string table");
    const size_t length = size_t(static_cast<const char*>(end) - (text + name));
    // Nameless, overlong and dot-prefixed symbols (the usual form of local labels) are skipped
    // without refusing the file, and they do not count towards the limits.
    if (length == 0 || length > SYMBOL_NAME_LIMIT || text[name] == '.') continue;
    if (out.symbols.size() >= SYMBOL_COUNT_LIMIT) return refuse(error, "more than a million symbols");
    // The caller holds this sum, so several symbol tables in one file share a single allowance.
    nameBytes += length;
    if (nameBytes > SYMBOL_NAME_BYTES_LIMIT) return refuse(error, "the symbols' names take more than 32 MB");
    out.symbols.push_back(Symbol{value & BUS_MASK, size, absolute ? SymbolKind::Constant : kindOfType(type),
                                 std::string(text + name, length)});
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- ld's map -------------------------------------------------------------------
bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// Written out by range instead of with isalpha, so the result does not depend on the locale.
// Digits are allowed from the second character on.
bool isNameCharacter(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '$' ||
         (!first && c >= '0' && c <= '9');
}

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// A symbol's line: blanks, "0x" and up to 16 hex digits, blanks, a name,
// and after it nothing but blanks, or the linker script's assignment that
// defined it ("0x00002168  _end = ."). Section lines begin with a name; the
// location counter's moves (". = ALIGN (0x4)") and what a PROVIDE did not
// provide name no symbol.
bool mapLine(std::string_view line, uint32_t& address, std::string_view& name) {
  std::string_view rest = skipBlanks(line);
  // An unchanged length means that there was no leading blank, so the line is no symbol line.
  if (rest.size() == line.size() || rest.substr(0, 2) != "0x") return false;
  rest.remove_prefix(2);
  uint64_t value = 0;
  size_t digits = 0;
  for (; digits < rest.size() && hexDigit(rest[digits]) >= 0; ++digits)
    value = value << 4 | uint64_t(hexDigit(rest[digits]));
  // Sixteen digits fill the 64-bit value exactly; with more, the first ones would already have
  // been shifted out, and the line is turned down.
  if (digits == 0 || digits > 16) return false;
  std::string_view after = skipBlanks(rest.substr(digits));
  // The first comparison demands a blank between the number and the name, in the same way as at
  // the start of the line.
  if (after.size() == rest.size() - digits || after.empty() || !isNameCharacter(after.front(), true))
    return false;
  size_t length = 0;
  while (length < after.size() && isNameCharacter(after[length], false)) ++length;
  // For "  0x00002168  _end = ." the address is 0x2168, the name "_end" and the tail "= .", which
  // passes. In "0x00002168 PROVIDE (x = .)" the name would be "PROVIDE" with a tail starting with
  // "(", so the line is dropped.
  const std::string_view tail = skipBlanks(after.substr(length));
  if ((!tail.empty() && tail.front() != '=') || after.front() == '.' || length > SYMBOL_NAME_LIMIT)
    return false;
  address = uint32_t(value) & BUS_MASK;
  name = after.substr(0, length);
  return true;
}

// Lower ranks sort first among symbols of one address, and that makes symbolAt prefer a function
// or object to a label, and a label to an equate.
int kindRank(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Function:
    case SymbolKind::Object:
      return 0;
    case SymbolKind::Label:
      return 1;
    case SymbolKind::Constant:
      break;
  }
  return 2;
}

// Address, then functions and objects, labels, equates, then name.
bool symbolBefore(const Symbol& a, const Symbol& b) {
  if (a.address != b.address) return a.address < b.address;
  if (kindRank(a.kind) != kindRank(b.kind)) return kindRank(a.kind) < kindRank(b.kind);
  return a.name < b.name;
}

// An equate is often a plain number, such as a count or a bit mask. Below SYMBOL_PLACES_FROM it is
// not taken for the name of an address, though symbolAddress still finds it by name.
bool namesPlace(const Symbol& symbol) {
  return symbol.kind != SymbolKind::Constant || symbol.address >= SYMBOL_PLACES_FROM;
}

// Brings the table into the order symbolAt's binary search relies on, so both parsers call it
// last.
void settle(SymbolTable& table) {
  std::sort(table.symbols.begin(), table.symbols.end(), symbolBefore);
  // The same name at the same address (an ELF's local and global copy, a
  // map listing a symbol twice) is one symbol.
  std::vector<Symbol> kept;
  kept.reserve(table.symbols.size());
  for (Symbol& symbol : table.symbols) {
    bool twin = false;
    // Symbols of one address stand together after the sort, so the search goes back only as far as
    // the address stays the same. Of two twins the better kind survives: "main" as a function and
    // as a label at 0x1000 is kept as the function.
    for (size_t i = kept.size(); i-- > 0 && kept[i].address == symbol.address;)
      twin = twin || kept[i].name == symbol.name;
    if (!twin) kept.push_back(std::move(symbol));
  }
  table.symbols = std::move(kept);
}

// Up to eight hex digits, the whole text.
bool hexNumber(std::string_view text, uint32_t& value) {
  // Eight digits fit a uint32_t exactly, so the shifts below lose nothing. If a later character is
  // no digit, value already holds part of the number and must be ignored.
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return false;
    value = value << 4 | uint32_t(digit);
  }
  return true;
}

// Accepts "0x1F00", "$1F00" and "1F00" alike, all of them hexadecimal. The number is not cut to 24
// bits here.
bool plainAddress(std::string_view text, uint32_t& address) {
  if (text.starts_with("0x") || text.starts_with("0X"))
    text.remove_prefix(2);
  else if (text.starts_with("$"))
    text.remove_prefix(1);
  return hexNumber(text, address);
}

SymbolTable loadedSymbols;
std::string givenSymbolFile;

}  // namespace

SymbolFormat symbolFormatOf(const uint8_t* bytes, size_t size) {
  // The magic is written as two literals because E is a hex digit: in one literal it would be read
  // as part of the \x escape.
  if (size >= 4 && std::memcmp(bytes,
                               "\x7f"
                               "ELF",
                               4) == 0)
    return SymbolFormat::Elf;
  // ld writes these headings in every map, within its first lines.
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // Only the start of the text is searched, so a large file of another kind is not scanned to its
  // end. substr shortens the length itself when the file is smaller.
  if (contains(text.substr(0, 1u << 20), "Linker script and memory map") ||
      contains(text.substr(0, 64u << 10), "Memory Configuration"))
    return SymbolFormat::Map;
  return SymbolFormat::Unknown;
}

// Collects the symbols of all symbol tables in the file and settles them once at the end. On
// failure the table is left empty, including what earlier sections had already given.
bool parseElfSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error) {
  table.symbols.clear();
  error.clear();
  const Bytes file{bytes, size};
  if (symbolFormatOf(bytes, size) != SymbolFormat::Elf) return refuse(error, "not an ELF file");
  ElfLayout layout;
  if (!readElfHeader(file, layout, error)) return false;
  size_t nameBytes = 0;
  bool found = false;
  for (uint32_t i = 0; i < layout.sectionCount; ++i) {
    const ElfSection table_ = section(file, layout, i);
    if (table_.type != SHT_SYMTAB) continue;
    found = true;
    if (!readElfTable(file, layout, table_, table, nameBytes, error)) {
      table.symbols.clear();
      return false;
    }
  }
  if (!found) return refuse(error, "the ELF file has no symbol table (it was stripped)");
  settle(table);
  return true;
}

bool parseMapSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error) {
  table.symbols.clear();
  error.clear();
  if (symbolFormatOf(bytes, size) != SymbolFormat::Map) return refuse(error, "not a linker map");
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // The symbols stand under "Linker script and memory map"; what comes before
  // (discarded sections, the memory regions) names no place of the program.
  const size_t start = text.find("Linker script and memory map");
  // A file recognised by "Memory Configuration" alone has no such heading; then the whole text is
  // gone through.
  if (start != std::string_view::npos) text.remove_prefix(start);
  size_t nameBytes = 0;
  while (!text.empty()) {
    // find gives npos for a last line without a newline; the minimum turns that into the rest of
    // the text, and the one below keeps the step past the newline within the text.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // With CRLF line ends the carriage return would remain as a tail that is neither blank nor
    // "=", and mapLine would turn the symbol down.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    uint32_t address = 0;
    std::string_view name;
    if (!mapLine(line, address, name)) continue;
    if (table.symbols.size() >= SYMBOL_COUNT_LIMIT) {
      table.symbols.clear();
      return refuse(error, "more than a million symbols");
    }
    nameBytes += name.size();
    if (nameBytes > SYMBOL_NAME_BYTES_LIMIT) {
      table.symbols.clear();
      return refuse(error, "the symbols' names take more than 32 MB");
    }
    // The map's symbol lines give no size or kind. Size 0 means unknown, so symbolAt lets such a
    // symbol reach up to the next place.
    table.symbols.push_back(Symbol{address, 0, SymbolKind::Label, std::string(name)});
  }
  settle(table);
  return true;
}

bool parseSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error) {
  switch (symbolFormatOf(bytes, size)) {
    case SymbolFormat::Elf:
      return parseElfSymbols(bytes, size, table, error);
    case SymbolFormat::Map:
      return parseMapSymbols(bytes, size, table, error);
    case SymbolFormat::Unknown:
      break;
  }
  table.symbols.clear();
  return refuse(error, "neither an ELF file nor a linker map");
}

// Looks at the file without reading its contents, so a bad option can be reported before any
// loading; an empty result means no problem was found. loadSymbolFile checks again, since the file
// may have changed in between.
std::string symbolFileOptionProblem(const std::string& path) {
  if (path.empty()) return "--symbols needs a file name";
  const std::string named = "--symbols " + path + ": ";
  uint64_t size = 0;
  const FileOpenResult found = inspectRegularFile(path.c_str(), size);
  if (found.problem == FileProblem::NotRegular && found.error == EISDIR) return named + "it is a folder";
  if (found.problem == FileProblem::NotRegular)
    return named + "it is not a plain file (a FIFO, device or socket)";
  if (found.problem != FileProblem::None) return named + std::strerror(found.error);
  if (size > SYMBOL_FILE_LIMIT) return named + "it is larger than 64 MiB, the most it may be";
  return "";
}

// The table is emptied first and stays empty on each failure; table.file is set only after a
// successful parse. An empty file gets through the reading and is then refused as neither format.
bool loadSymbolFile(const std::string& path, SymbolTable& table, std::string& error) {
  table = SymbolTable{};
  FileOpenResult opened;
  FILE* file = openRegularFile(path.c_str(), &opened);
  const std::string named = "the symbols file '" + path + "' ";
  if (!file) {
    error = named + (opened.problem == FileProblem::NotRegular
                         ? std::string("is not a plain file")
                         : "cannot be read (" + std::string(std::strerror(opened.error)) + ")");
    return false;
  }
  uint64_t size = 0;
  if (!openFileSize(file, size) || size > SYMBOL_FILE_LIMIT) {
    // Saved before fclose, which may change errno.
    const int why = errno;
    std::fclose(file);
    error = named + (size > SYMBOL_FILE_LIMIT ? std::string("is larger than 64 MiB")
                                              : "cannot be read (" + std::string(std::strerror(why)) + ")");
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  // A short read, for instance of a file that shrank after its size was taken, is refused as a
  // whole instead of parsing a part.
  if (got != bytes.size()) {
    error = named + "cannot be read";
    return false;
  }
  std::string reason;
  if (!parseSymbols(bytes.data(), bytes.size(), table, reason)) {
    error = "the symbols file '" + path + "' is refused: " + reason;
    return false;
  }
  table.file = path;
  return true;
}

// Needs a table sorted by settle. The match points into that table, so it holds only as long as
// the table's symbols are not changed.
SymbolMatch symbolAt(const SymbolTable& table, uint32_t address) {
  const auto& symbols = table.symbols;
  // Finds the first symbol above the address, so the one just before it is the nearest at or
  // below.
  auto at = std::upper_bound(symbols.begin(), symbols.end(), address,
                             [](uint32_t a, const Symbol& s) { return a < s.address; });
  // The nearest place at or below, then the first of those at its address.
  while (at != symbols.begin() && !namesPlace(*std::prev(at))) --at;
  if (at == symbols.begin()) return {};
  const Symbol* chosen = &*std::prev(at);
  // Walks back through the symbols of the same address and so ends on the one that sorts first
  // among the places. The break stands before the decrement, because the iterator must not go
  // below begin.
  for (auto i = std::prev(at); i->address == chosen->address; --i) {
    if (namesPlace(*i)) chosen = &*i;
    if (i == symbols.begin()) break;
  }
  const uint32_t offset = address - chosen->address;
  // With a function of size 0x20 at 0x1000, address 0x101F matches with offset 0x1F and 0x1020
  // matches nothing. An earlier symbol that might still enclose the address is not tried.
  if (chosen->size != 0 && offset >= chosen->size) return {};
  return SymbolMatch{chosen, offset};
}

// Gives "main" for the symbol's own address and "main+$10" for 16 bytes further, a form
// symbolOrAddress reads back. Empty text means that no symbol covers the address.
std::string symbolText(const SymbolTable& table, uint32_t address) {
  const SymbolMatch match = symbolAt(table, address);
  if (!match.symbol) return "";
  if (match.offset == 0) return match.symbol->name;
  char offset[16];
  std::snprintf(offset, sizeof offset, "+$%x", unsigned(match.offset));
  return match.symbol->name + offset;
}

// The table is ordered by address, not by name, so this goes through it one by one; of several
// symbols with the same name the lowest address wins.
bool symbolAddress(const SymbolTable& table, std::string_view name, uint32_t& address) {
  for (const Symbol& symbol : table.symbols)
    if (symbol.name == name) {
      address = symbol.address;
      return true;
    }
  return false;
}

// Names go before numbers, so a symbol called "add" is found as such and not read as 0xADD; "$add"
// still gives the number, unless a symbol has that very name.
bool symbolOrAddress(const SymbolTable& table, std::string_view text, uint32_t& address) {
  if (symbolAddress(table, text, address)) return true;
  // Splits at the last plus sign. With main at 0x1000, "main+10" gives 0x1010, since the offset is
  // hexadecimal with or without a prefix.
  const size_t plus = text.rfind('+');
  uint32_t base = 0, offset = 0;
  if (plus != std::string_view::npos && plus > 0 && symbolAddress(table, text.substr(0, plus), base) &&
      plainAddress(text.substr(plus + 1), offset)) {
    address = (base + offset) & BUS_MASK;
    return true;
  }
  return plainAddress(text, address);
}

namespace {

// Where a game's own symbols file may lie: SET.elf, then SET.map, in the
// driver's folder, the ROM folder and the shared ROM folder.
std::vector<std::string> symbolCandidates(const std::string& setName) {
  // The driver's folder gets a separator if it lacks one; the ROM folders are joined to the set
  // name as they stand.
  std::string driverFolder = folderOf(loadedDriverPath());
  if (!driverFolder.empty() && !isPathSeparator(driverFolder.back())) driverFolder += '/';
  const EngineDirectories& directories = loadedDirectories();
  std::vector<std::string> folders{driverFolder, directories.roms.value_or("")};
  if (directories.sharedRoms) folders.push_back(*directories.sharedRoms);
  std::vector<std::string> candidates;
  for (const std::string& folder : folders)
    for (const char* suffix : {".elf", ".map"}) {
      std::string path = folder + setName + suffix;
      // Two of the folders may be the same; without this test a file in them would be tried twice.
      if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
        candidates.push_back(std::move(path));
    }
  return candidates;
}

std::string withoutSymbols(std::string error) {
  // toupper is defined only for unsigned char values and EOF, so a negative char has to be
  // converted first.
  if (!error.empty()) error[0] = char(std::toupper(static_cast<unsigned char>(error[0])));
  return error + ": the game runs without its symbols.";
}

}  // namespace

void gameSymbolsSetFile(const std::string& path) { givenSymbolFile = path; }

// Returns the message to show, or empty text when symbols were loaded or there was nothing to
// load. A file set with gameSymbolsSetFile is the only one tried, even if it fails; the search by
// set name takes place only without it.
std::string gameSymbolsLoad() {
  loadedSymbols = SymbolTable{};
  const std::string setName = setDirectoryName() ? setDirectoryName() : "";
  if (!givenSymbolFile.empty() || setName.empty()) {
    std::string error;
    if (givenSymbolFile.empty() || loadSymbolFile(givenSymbolFile, loadedSymbols, error)) return "";
    return withoutSymbols(error);
  }
  std::string firstRefusal;
  for (const std::string& path : symbolCandidates(setName)) {
    if (!entryExists(path)) continue;
    std::string error;
    if (loadSymbolFile(path, loadedSymbols, error)) return "";
    // A refused candidate does not end the search. Its message is reported only if no later
    // candidate loads, and then the first one counts, as it comes from the place with the highest
    // priority.
    if (firstRefusal.empty()) firstRefusal = error;
  }
  return firstRefusal.empty() ? "" : withoutSymbols(firstRefusal);
}

void gameSymbolsClear() { loadedSymbols = SymbolTable{}; }

// The reference stays valid across loads because the same object is refilled, but gameSymbolsLoad
// and gameSymbolsClear replace its contents, so no SymbolMatch should be kept across them.
const SymbolTable& gameSymbols() { return loadedSymbols; }
