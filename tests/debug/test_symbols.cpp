// The program's symbols: read from ELF files and ld maps that binutils made
// and compared with nm's list of the same program; hostile files refused
// with their reason; the queries; and the loaded game's own symbols file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "control/engine.h"
#include "control/symbols.h"
#include "platform/headless/headless_platform.h"
#include "tests/debug/debug_fixture.h"
#include "tests/test_support.h"

namespace {

const std::string PROGRAMS = DEBUG_TEST_PROGRAMS;
const std::string DEMO_ROMS = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/";

std::vector<uint8_t> bytesOf(const std::string& path) {
  const std::string text = readFile(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

SymbolTable parsed(const std::vector<uint8_t>& bytes) {
  SymbolTable table;
  std::string error;
  EXPECT_TRUE(parseSymbols(bytes.data(), bytes.size(), table, error)) << error;
  return table;
}

struct NmSymbol {
  uint32_t address;
  char type;
  std::string name;
};

// nm's lines: "00000100 T reset".
std::vector<NmSymbol> nmSymbols(const std::string& path) {
  std::vector<NmSymbol> symbols;
  std::istringstream lines(readFile(path));
  std::string address, type, name;
  while (lines >> address >> type >> name)
    symbols.push_back({uint32_t(std::stoul(address, nullptr, 16)), type[0], name});
  return symbols;
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}
void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value >> 8);
  bytes[at + 1] = uint8_t(value);
}
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

// Where the section header of the first section of a type lies.
size_t sectionHeaderOf(const std::vector<uint8_t>& elf, uint32_t type) {
  const size_t table = get32(elf, 32);
  const size_t count = size_t(elf[48]) << 8 | elf[49];
  for (size_t i = 0; i < count; ++i)
    if (get32(elf, table + i * 40 + 4) == type) return table + i * 40;
  ADD_FAILURE() << "no section of type " << type;
  return 0;
}

}  // namespace

// Every symbol nm lists for the debugger's test game, with its address, is
// in the table read from the ELF file (the sections' symbols and the
// equates); every one the map lists has the address nm gives it.
TEST(Symbols, ElfAndMapAgreeWithNm) {
  const std::vector<NmSymbol> nm = nmSymbols(PROGRAMS + "/debug_game.nm");
  ASSERT_GT(nm.size(), 15u);
  const SymbolTable elf = parsed(bytesOf(PROGRAMS + "/debug_game.elf"));
  const SymbolTable map = parsed(bytesOf(PROGRAMS + "/debug_game.map"));
  EXPECT_EQ(symbolFormatOf(bytesOf(PROGRAMS + "/debug_game.map").data(), 4096), SymbolFormat::Map);
  for (const NmSymbol& symbol : nm) {
    SCOPED_TRACE(symbol.name);
    uint32_t address = 0;
    ASSERT_TRUE(symbolAddress(elf, symbol.name, address));
    EXPECT_EQ(address, symbol.address);
    if (symbolAddress(map, symbol.name, address)) {
      EXPECT_EQ(address, symbol.address);
    }
  }
  EXPECT_EQ(elf.symbols.size(), nm.size());
  // The map has the global labels and the linker script's symbols, no equates.
  uint32_t address = 0;
  for (const char* name : {"reset", "vblank", "address_error", "_end"})
    EXPECT_TRUE(symbolAddress(map, name, address)) << name;
  EXPECT_FALSE(symbolAddress(map, "counter", address));
  for (const Symbol& symbol : map.symbols) {
    bool listed = false;
    for (const NmSymbol& n : nm) listed = listed || (n.name == symbol.name && n.address == symbol.address);
    EXPECT_TRUE(listed) << symbol.name;
  }
  EXPECT_EQ(symbolText(elf, debug_game::work + 4), "work+$4");
  EXPECT_EQ(symbolText(elf, debug_game::vblank), "vblank");
  // An equate in RAM names its place; the table is sorted.
  EXPECT_EQ(symbolText(elf, debug_game::ticks + 2), "ticks+$2");
  for (size_t i = 1; i < elf.symbols.size(); ++i)
    EXPECT_LE(elf.symbols[i - 1].address, elf.symbols[i].address);
}

// The demo's ELF (assembled with -g, its debug sections among the symbols)
// and its map: every global the map lists is in the ELF's table at the same
// address, and the demo's frame code is found by name.
TEST(Symbols, TheDemosElfAndMapAgree) {
  if (!fileExists(DEMO_ROMS + "demo.elf")) GTEST_SKIP() << "the demo is not built";
  const SymbolTable elf = parsed(bytesOf(DEMO_ROMS + "demo.elf"));
  const SymbolTable map = parsed(bytesOf(DEMO_ROMS + "demo.map"));
  ASSERT_GT(map.symbols.size(), 20u);
  for (const Symbol& symbol : map.symbols) {
    uint32_t address = 0;
    EXPECT_TRUE(symbolAddress(elf, symbol.name, address)) << symbol.name;
    EXPECT_EQ(address, symbol.address) << symbol.name;
  }
  uint32_t frame = 0;
  ASSERT_TRUE(symbolAddress(elf, "frame", frame));
  EXPECT_EQ(symbolAt(elf, frame + 6).symbol->name, "frame");
  EXPECT_EQ(symbolAt(elf, frame + 6).offset, 6u);
}

// The queries on a table of known symbols: the nearest at or below, a
// symbol's size bounding it, a function before a label at one address, an
// equate below the program ROM's end taken by name only.
TEST(Symbols, QueriesFindTheNearestSymbolWithinItsSize) {
  SymbolTable table;
  table.symbols = {
      {0x000010, 0, SymbolKind::Constant, "COUNT"},    {0x000400, 0, SymbolKind::Label, "reset"},
      {0x000420, 0x10, SymbolKind::Function, "sized"}, {0x000500, 0, SymbolKind::Label, "alias"},
      {0x000500, 0, SymbolKind::Function, "routine"},  {0x000440, 0, SymbolKind::Constant, "SIZE"},
      {0xFF0000, 0, SymbolKind::Constant, "counter"},  {0xFF0010, 4, SymbolKind::Object, "score"},
  };
  // What a reader leaves: sorted, the table given here as a file would be.
  std::sort(table.symbols.begin(), table.symbols.end(), [](const Symbol& a, const Symbol& b) {
    if (a.address != b.address) return a.address < b.address;
    return (a.kind == SymbolKind::Function) > (b.kind == SymbolKind::Function);
  });
  struct Case {
    uint32_t address;
    const char* text;
  } cases[] = {
      {0x000000, ""},           {0x000010, ""},  // no place below the first label; COUNT is a number
      {0x000400, "reset"},      {0x00041e, "reset+$1e"},  {0x000420, "sized"},    {0x00042f, "sized+$f"},
      {0x000430, ""},                                   // past the function's 16 bytes
      {0x000444, ""},           {0x000500, "routine"},  // SIZE is no place; the function before the label
      {0x000502, "routine+$2"}, {0xFF0002, "counter+$2"}, {0xFF0013, "score+$3"}, {0xFF0014, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(symbolText(table, c.address), c.text) << std::hex << c.address;
  uint32_t address = 0;
  EXPECT_TRUE(symbolAddress(table, "SIZE", address));
  EXPECT_EQ(address, 0x440u);
  EXPECT_FALSE(symbolAddress(table, "Reset", address));
  struct Target {
    const char* text;
    bool found;
    uint32_t address;
  } targets[] = {
      {"reset", true, 0x400},
      {"reset+1e", true, 0x41e},
      {"reset+$1e", true, 0x41e},
      {"$830", true, 0x830},
      {"0x830", true, 0x830},
      {"830", true, 0x830},
      {"alias+0x2", true, 0x502},
      {"nothing", false, 0},
      {"reset+", false, 0},
      {"+4", false, 0},
      {"", false, 0},
  };
  for (const Target& t : targets) {
    address = 0;
    EXPECT_EQ(symbolOrAddress(table, t.text, address), t.found) << t.text;
    if (t.found) {
      EXPECT_EQ(address, t.address) << t.text;
    }
  }
  EXPECT_FALSE(symbolAt(SymbolTable{}, 0x400).symbol);
}

// ld's map lines: the symbols' lines and the script's assignments to a
// name, not the section lines, the location counter's moves or the memory
// table; 64-bit addresses and CRLF lines too.
TEST(Symbols, MapLinesGiveTheirSymbolsOnly) {
  const std::string map =
      "Memory Configuration\n\nName Origin Length Attributes\ncode 0x00000000 0x00008000 xr\n\n"
      "Linker script and memory map\n\n"
      ".text           0x00000000     0x11b4\n"
      " .text          0x00000400      0xc46 main.o\r\n"
      "                0x00000400                reset\r\n"
      "                0x0000000000000420                wide_label\n"
      "                0x00ff0000                        _bss = .\n"
      "                0x00ff0004                        . = ALIGN (0x4)\n"
      "                [!provide]                        PROVIDE (__start = 0x0)\n"
      "                0x00000500                PROVIDE (__end = .)\n"
      "                0x00000600                two words\n"
      "                0x00000700                .hidden\n"
      "                0x0000zz00                bad\n"
      "0x00000800 unindented\n";
  const std::vector<uint8_t> bytes(map.begin(), map.end());
  const SymbolTable table = parsed(bytes);
  std::vector<std::string> names;
  for (const Symbol& symbol : table.symbols) names.push_back(symbol.name);
  EXPECT_EQ(names, (std::vector<std::string>{"reset", "wide_label", "_bss"}));
  EXPECT_EQ(table.symbols[1].address, 0x420u);
  EXPECT_EQ(table.symbols[2].address, 0xFF0000u);
}

// Hostile ELF files, each the test game's ELF with one field broken: each
// is refused whole with its reason, nothing read outside the file. Every
// prefix of the file is refused or read, never more.
TEST(Symbols, HostileElfFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = bytesOf(PROGRAMS + "/debug_game.elf");
  ASSERT_GT(good.size(), 200u);
  const size_t symtab = sectionHeaderOf(good, 2);
  const size_t symbols = get32(good, symtab + 16);
  const uint32_t symtabSize = get32(good, symtab + 20);
  struct Case {
    const char* what;
    void (*breakIt)(std::vector<uint8_t>& elf, size_t symtab, size_t symbols, uint32_t symtabSize);
    const char* reason;
  } cases[] = {
      {"a 64-bit file", [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { e[4] = 2; },
       "a 64-bit ELF file, not one of the 68000's"},
      {"little-endian", [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { e[5] = 1; },
       "a little-endian ELF file, not one of the 68000's"},
      {"another machine", [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put16(e, 18, 62); },
       "an ELF file for another processor (machine 62), not the 68000"},
      {"section table past the end",
       [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put32(e, 32, uint32_t(e.size())); },
       "the section table lies past the end of the file"},
      {"a huge section count",
       [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put16(e, 48, 0xFFFF); },
       "the section table lies past the end of the file"},
      {"an offset that wraps",
       [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put32(e, 32, 0xFFFFFFF0); },
       "the section table lies past the end of the file"},
      {"short section entries", [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put16(e, 46, 8); },
       "the ELF file's section entries are shorter than a section header"},
      {"no sections", [](std::vector<uint8_t>& e, size_t, size_t, uint32_t) { put16(e, 48, 0); },
       "the ELF file has no sections, so no symbol table"},
      {"stripped", [](std::vector<uint8_t>& e, size_t t, size_t, uint32_t) { put32(e, t + 4, 1); },
       "the ELF file has no symbol table (it was stripped)"},
      {"symbol table past the end",
       [](std::vector<uint8_t>& e, size_t t, size_t, uint32_t) { put32(e, t + 20, 0xFFFFFFF0); },
       "the symbol table lies past the end of the file"},
      {"odd symbol entries",
       [](std::vector<uint8_t>& e, size_t t, size_t, uint32_t) { put32(e, t + 36, 12); },
       "the symbol table's entries are not 16 bytes long"},
      {"a string table index past the sections",
       [](std::vector<uint8_t>& e, size_t t, size_t, uint32_t) { put32(e, t + 24, 999); },
       "the symbol table's string table is no section"},
      {"a string table of another type",
       [](std::vector<uint8_t>& e, size_t t, size_t, uint32_t) { put32(e, t + 24, 1); },
       "the symbol table's string table is no string table"},
      {"a name index past the string table",
       [](std::vector<uint8_t>& e, size_t, size_t s, uint32_t n) {
         for (size_t at = s + 16; at + 16 <= s + n; at += 16) put32(e, at, 0x7FFFFFFF);
       },
       "a symbol's name lies outside the string table"},
      {"a section index past the table",
       [](std::vector<uint8_t>& e, size_t, size_t s, uint32_t n) {
         for (size_t at = s + 16; at + 16 <= s + n; at += 16) put16(e, at + 14, 0x7000);
       },
       "a symbol's section lies past the section table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> elf = good;
    c.breakIt(elf, symtab, symbols, symtabSize);
    SymbolTable table;
    table.symbols.push_back({1, 0, SymbolKind::Label, "stale"});
    std::string error;
    EXPECT_FALSE(parseSymbols(elf.data(), elf.size(), table, error));
    EXPECT_EQ(error, c.reason);
    EXPECT_TRUE(table.symbols.empty());
  }
  // The string table's end without its last NUL: the last name runs past it.
  std::vector<uint8_t> unterminated = good;
  const size_t strings = sectionHeaderOf(good, 3);
  const uint32_t stringsEnd = get32(good, strings + 16) + get32(good, strings + 20);
  unterminated[stringsEnd - 1] = 'x';
  SymbolTable table;
  std::string error;
  EXPECT_FALSE(parseSymbols(unterminated.data(), unterminated.size(), table, error));
  EXPECT_EQ(error, "a symbol's name runs past the end of the string table");
  // Each prefix, in a buffer of exactly its length (the sanitizers see a
  // read past it).
  for (size_t length = 0; length < good.size(); length += 7) {
    std::vector<uint8_t> prefix(good.begin(), good.begin() + std::ptrdiff_t(length));
    SymbolTable cut;
    std::string why;
    if (!parseSymbols(prefix.data(), prefix.size(), cut, why)) {
      EXPECT_FALSE(why.empty()) << length;
    }
  }
  const std::string other = "just some text\n";
  EXPECT_FALSE(parseSymbols(reinterpret_cast<const uint8_t*>(other.data()), other.size(), table, error));
  EXPECT_EQ(error, "neither an ELF file nor a linker map");
}

// The loaded game's symbols: SET.elf beside the driver, SET.map in the ROM
// folder, --symbols before both; a file that is neither is told at the load
// and the game runs without symbols; an unload drops them.
class GameSymbols : public DebugGame {
 protected:
  void TearDown() override {
    gameSymbolsSetFile("");
    DebugGame::TearDown();
  }
  EngineMessages reload() {
    engineUnloadGame();
    testing::internal::CaptureStdout();
    EngineMessages loaded = engineLoadGame("dbgtest");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded.failure) << loaded.failure.text;
    return loaded;
  }
};

TEST_F(GameSymbols, TheSetsOwnFileOrTheOneGivenIsRead) {
  EXPECT_TRUE(gameSymbols().symbols.empty()) << "no file, no symbols";
  std::filesystem::copy_file(PROGRAMS + "/debug_game.map", "roms/dbgtest.map");
  EXPECT_TRUE(reload().notices.empty());
  EXPECT_EQ(gameSymbols().file, "roms/dbgtest.map");
  uint32_t address = 0;
  EXPECT_FALSE(symbolAddress(gameSymbols(), "counter", address)) << "the map has no equates";
  std::filesystem::copy_file(PROGRAMS + "/debug_game.elf", "drv/dbgtest.elf");
  reload();
  EXPECT_EQ(gameSymbols().file, "drv/dbgtest.elf");
  ASSERT_TRUE(symbolAddress(gameSymbols(), "counter", address));
  EXPECT_EQ(address, debug_game::counter);
  // Given: another file, even one that is no symbols file.
  writeFile("notes.txt", "not symbols");
  gameSymbolsSetFile("notes.txt");
  EngineMessages loaded = reload();
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_EQ(
      loaded.notices[0].text,
      "The symbols file 'notes.txt' is refused: neither an ELF file nor a linker map: the game runs without "
      "its symbols.");
  EXPECT_TRUE(engineGameLoaded());
  EXPECT_TRUE(gameSymbols().symbols.empty());
  gameSymbolsSetFile("");
  // A broken SET.elf gives way to the SET.map beside it.
  writeFile("drv/dbgtest.elf",
            "\x7f"
            "ELF broken");
  EXPECT_TRUE(reload().notices.empty());
  EXPECT_EQ(gameSymbols().file, "roms/dbgtest.map");
  engineUnloadGame();
  EXPECT_TRUE(gameSymbols().symbols.empty());
}
