// The 68000 program's symbols, for the debugger's windows and the headless
// runner: read from the program's ELF file (ELF32, big-endian, m68k: the
// function, object and plain symbols of .symtab with their names in the
// linked string table, the equates among them, and their sizes) or from
// the GNU ld map file of the
// link (its "0x... name" lines), the kind told by the file's first bytes,
// never by its name. The readers take bytes: every offset, size and count of
// a file is checked against the file before anything is read at it, and a
// file that fails a check is refused whole, with the reason.
//
// A loaded game's symbols come from the file given with --symbols (both
// programs), else from SET.elf or SET.map (SET the game's ROM set name,
// engineGameSetName) in the driver's folder, then in the ROM folder, where
// the demo's build puts its demo.elf and demo.map. Everything here is for
// the thread that runs the frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SymbolKind : uint8_t {
  Label,     // an address with a name and no type: an assembler label, a map line
  Function,  // STT_FUNC
  Object,    // STT_OBJECT: a variable or a table
  Constant,  // an absolute value of the source, an equate ("counter = 0xff0000")
};
// An equate names a place only outside the program ROM's space, from this
// address on (the board's registers, its video RAM and work RAM); below it,
// it is a number of the source (a count, a size) and only a look-up by name
// finds it.
constexpr uint32_t SYMBOL_PLACES_FROM = 0x400000;

struct Symbol {
  uint32_t address;  // a 24-bit bus address of the 68000 (the file's value masked)
  uint32_t size;     // bytes; 0 when the file gives none
  SymbolKind kind;
  std::string name;
};

// Sorted by address, then by name; one entry per name and address.
struct SymbolTable {
  std::vector<Symbol> symbols;
  std::string file;  // the path it was read from ("" for bytes)
};

enum class SymbolFormat { Unknown, Elf, Map };
// What the bytes are, by their content: ELF by its magic, a map by the
// lines ld writes ("Memory Configuration", "Linker script and memory map").
SymbolFormat symbolFormatOf(const uint8_t* bytes, size_t size);

// Reads the symbols of an ELF file or a map file (told by content). False,
// with table empty and error saying why, for anything else: "not an ELF file
// or a linker map", "the section table lies past the end of the file", "a
// symbol's name lies outside the string table", ...
bool parseSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error);
bool parseElfSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error);
bool parseMapSymbols(const uint8_t* bytes, size_t size, SymbolTable& table, std::string& error);

// The largest symbols file read (a map or an ELF with its debug sections).
constexpr uint64_t SYMBOL_FILE_LIMIT = 64ull << 20;
// Reads and parses the file at path; error names the file and the reason.
bool loadSymbolFile(const std::string& path, SymbolTable& table, std::string& error);

// A --symbols FILE option checked as both programs check the files their
// options name: "" when the file may be read, else the message naming the
// option ("--symbols needs a file name", "--symbols x: it is a folder", "...:
// it is larger than 64 MiB, the most it may be", "...: No such file or
// directory"); the programs end with status 2 then. Whether the file is an
// ELF file or a map is known only when it is read: a file that is neither is
// told at the load, and the game runs without symbols.
std::string symbolFileOptionProblem(const std::string& path);

// ---- Queries -------------------------------------------------------------------
// The nearest symbol at or below address and how far the address is past
// it; null when there is none, or when that symbol's size is known and the
// address lies beyond its end. Of several at one address a function or an
// object is taken before a label, a label before an equate, then the first
// by name.
struct SymbolMatch {
  const Symbol* symbol = nullptr;
  uint32_t offset = 0;
};
SymbolMatch symbolAt(const SymbolTable& table, uint32_t address);
// "frame", "frame+$1a", or "" when no symbol covers the address.
std::string symbolText(const SymbolTable& table, uint32_t address);
// The address of the symbol of that name (exact, case kept); false when none.
bool symbolAddress(const SymbolTable& table, std::string_view name, uint32_t& address);
// A name or a hex address ("frame", "frame+1a", "$830", "0x830", "830"): what
// --break and a window's "go to" take. False when it is neither.
bool symbolOrAddress(const SymbolTable& table, std::string_view text, uint32_t& address);

// ---- The loaded game's symbols ------------------------------------------------
// The file --symbols gave ("": look for SET.elf and SET.map); used from the
// next load on.
void gameSymbolsSetFile(const std::string& path);
// Loads the running game's symbols as above (called after each load, and by
// a reload); an unusable file leaves the table empty and says why in the
// returned text ("" when symbols were read or no file was there to read).
std::string gameSymbolsLoad();
// Drops them (an unload).
void gameSymbolsClear();
// The running game's symbols (empty without a game or without a file).
const SymbolTable& gameSymbols();
