// A tiny game for the runner's tests, written into a folder: a driver file,
// a program ROM (runner_game.s, assembled with the m68k cross binutils and
// written here as words) and a graphics ROM whose character 1 is all pen 1
// and character 2 all pen 2.
//
// The program fills the scroll-1 map with stripes: 8-pixel columns of
// character 1 (pen 1, red) and character 2 (pen 2, green), starting with red
// at the left edge of the picture. While X is held, pen 1 turns blue. Its
// level-2 handler counts interrupts in the long word at 0xFF0000.
#pragma once
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace runner_game {

constexpr uint8_t RED = 0xE0, GREEN = 0x1C, BLUE = 0x03;  // R3:G3:B2 of the three colours

inline const std::vector<uint16_t>& code() {
  static const std::vector<uint16_t> words = {
      0x46FC, 0x2000, 0x33FC, 0xFF00, 0x0092, 0x0402, 0x33FC, 0xF0F0, 0x0092, 0x0404, 0x33FC, 0x0040, 0x0080,
      0x0166, 0x41F9, 0x0090, 0x0000, 0x303C, 0x0FFF, 0x7200, 0x3401, 0xEA4A, 0x0242, 0x0001, 0x5242, 0x30C2,
      0x30FC, 0x0000, 0x5241, 0x51C8, 0xFFEC, 0x1039, 0x0080, 0x0020, 0x0800, 0x0004, 0x660A, 0x33FC, 0xF00F,
      0x0092, 0x0402, 0x60EA, 0x33FC, 0xFF00, 0x0092, 0x0402, 0x60E0, 0x52B9, 0x00FF, 0x0000, 0x4E73,
  };
  return words;
}

inline const char* driver() {
  return "[general] GAMENAME \"Runner Stripes\" DIRECTORY stripes\n"
         "[graphics] gfx 2000 LOADROM g.bin 2000 0\n"
         "  DECODECHARS 10 0 1000 DECODESPRITES 1 0 1000 10 DECODESCROLL2 1 0 1000 10 DECODESCROLL3 1 0 1000 "
         "40\n"
         "ROMSIZE 10000\n[program] LOADROM16SWAP p.bin 10000 0\n"
         "[programRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataReadByteRegions] 0 ffff MAINROM 800020 80002f INPUTPORT2 ff0000 ffffff MAINRAM\n"
         "[dataReadWordRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataWriteByteRegions] ff0000 ffffff MAINRAM\n"
         "[dataWriteWordRegions] 800100 8001ff VIDEOPORTS 900000 903fff SCROLL1RAM 920000 921fff PALETTERAM\n"
         "  ff0000 ffffff MAINRAM\n"
         "[configuration] LAYERCONTROL 66 SCROLL1BASE 0 SCROLL1COUNT 10 SCROLL2BASE 0 SCROLL2COUNT 1\n"
         "  SCROLL3BASE 0 SCROLL3COUNT 1 PRIORITY 68 6a 6c 6e MASKS 0 4 8 0 UNUSED 0 FORCESCROLL2 0\n";
}

// The program ROM in the host layout the LOADROM16SWAP line copies unchanged:
// each 68000 word low byte first.
inline std::string programRom() {
  std::string rom(0x10000, '\0');
  auto put = [&](uint32_t address, uint16_t word) {
    rom[address] = char(word & 0xFF);
    rom[address + 1] = char(word >> 8);
  };
  put(0, 0x00FF), put(2, 0xFFF0);        // initial stack pointer
  put(4, 0x0000), put(6, 0x0100);        // initial program counter
  put(0x68, 0x0000), put(0x6A, 0x015E);  // level-2 autovector: the handler after the code
  for (size_t i = 0; i < code().size(); ++i) put(uint32_t(0x100 + 2 * i), code()[i]);
  return rom;
}

// Characters 16 bytes apart, planes 2 and 3 at 0x1000: character 1 sets
// plane 0 in every row, character 2 plane 1.
inline std::string graphicsRom() {
  std::string rom(0x2000, '\0');
  for (int r = 0; r < 8; ++r) {
    rom[size_t(16 + 2 * r)] = char(0xFF);
    rom[size_t(32 + 2 * r + 1)] = char(0xFF);
  }
  return rom;
}

inline void write(const TempDir& dir) {
  writeFile(dir.file("stripes.drv"), driver());
  writeFile(dir.file("p.bin"), programRom());
  writeFile(dir.file("g.bin"), graphicsRom());
}

}  // namespace runner_game
