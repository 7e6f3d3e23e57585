// Feeds arbitrary bytes to the symbols' readers (as an ELF file, a map, and
// told by content) and asks the table what the debugger asks it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SymbolTable table;
  std::string error;
  parseElfSymbols(data, size, table, error);
  parseMapSymbols(data, size, table, error);
  if (!parseSymbols(data, size, table, error)) {
    if (!table.symbols.empty() || error.empty()) __builtin_trap();
    return 0;
  }
  for (size_t i = 1; i < table.symbols.size(); ++i)
    if (table.symbols[i].address < table.symbols[i - 1].address) __builtin_trap();
  for (const Symbol& symbol : table.symbols) {
    uint32_t address = 0;
    if (!symbolAddress(table, symbol.name, address)) __builtin_trap();
    symbolText(table, symbol.address + 3);
    symbolOrAddress(table, symbol.name + "+1f", address);
  }
  for (uint32_t address = 0; address < 0x1000000; address += 0x1357) symbolAt(table, address);
  return 0;
}
