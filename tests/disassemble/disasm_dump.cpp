// Prints our disassembly of a binary file for the comparison with binutils
// (disasm_compare.py): one line "OFFSET LENGTH TEXT" per instruction (hex
// offset and decimal length), either walking the file from the start or at
// the start of every slot of a fixed size.
//
//   disasm_dump 68000|z80 FILE [SLOT_BYTES]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu68k/disassemble.h"
#include "z80/disassemble.h"

namespace {

std::string m68k(const std::vector<uint8_t>& bytes, size_t at, uint32_t* length) {
  uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS] = {};
  for (int i = 0; i < M68K_LONGEST_INSTRUCTION_WORDS; ++i)
    if (at + 2 * i + 1 < bytes.size()) words[i] = uint16_t((bytes[at + 2 * i] << 8) | bytes[at + 2 * i + 1]);
  M68kInstruction in = m68kDisassemble(uint32_t(at), words);
  *length = in.length;
  return in.text;
}

std::string z80(const std::vector<uint8_t>& bytes, size_t at, uint32_t* length) {
  uint8_t code[Z80_LONGEST_INSTRUCTION] = {};
  for (int i = 0; i < Z80_LONGEST_INSTRUCTION; ++i)
    if (at + i < bytes.size()) code[i] = bytes[at + i];
  Z80Instruction in = z80Disassemble(uint16_t(at), code);
  *length = in.length;
  return in.text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: disasm_dump 68000|z80 FILE [SLOT_BYTES]\n");
    return 2;
  }
  bool isZ80 = std::strcmp(argv[1], "z80") == 0;
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t slot = argc > 3 ? std::stoul(argv[3]) : 0;
  for (size_t at = 0; at < bytes.size();) {
    uint32_t length = 0;
    std::string text = isZ80 ? z80(bytes, at, &length) : m68k(bytes, at, &length);
    std::printf("%zx %u %s\n", at, length, text.c_str());
    at += slot ? slot : length;
  }
  return 0;
}
