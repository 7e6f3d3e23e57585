// The CPS-A/CPS-B register file: stored bytes and words, and the values the
// renderers take from word writes (scroll offsets, row scroll, priority masks).
#include "base/message_log.h"
#include "base/settings.h"
#include "video/handler_memory.h"
#include "video/video.h"

// Word writes do more than byte writes here. videoPortWriteWord stores the word in
// board.videoRegisters, compares its offset with the configured priority mask offsets, then has
// applyRegisterWord copy it into video. A byte write changes the stored byte alone, so video keeps
// what the last word write gave it. Reads are answered from the stored registers, not from video.
BoardMemory board{};
VideoConfig videoConfig{};
VideoState video{0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0, {1, 1, 1, 1}};

namespace {

constexpr uint32_t REGISTERS = VIDEO_REGISTERS_SIZE;

// The six base registers tell a debugging user where the game put its
// memories. Without GFXRAM that is all they do: the renderers read the
// driver's mapped blocks. In base-register mode the renderers read them when
// a frame is composed, and a write of the palette base starts an upload.
void logBaseRegister(uint32_t index, uint32_t value) {
  static const char* const lines[] = {
      "Object ram @ 0x%.8x\n",   "Scroll 1 ram @ 0x%.8x\n",  "Scroll 2 ram @ 0x%.8x\n",
      "Scroll 3 ram @ 0x%.8x\n", "Rowscroll ram @ 0x%.8x\n", "Palette ram @ 0x%.8x\n",
  };
  // The register holds the address without its low 8 bits: 0x9000 is logged as 0x00900000. Callers
  // pass even offsets from 0x00 to 0x0A, so index / 2 stays within the six lines.
  if (settings.debugMode) messageLogWrite(lines[index / 2], value << 8);
}

void applyRegisterWord(uint32_t index, uint32_t value) {
  int16_t signedValue = int16_t(uint16_t(value));
  switch (index) {
    case 0x00:
    case 0x02:
    case 0x04:
    case 0x06:
    case 0x08:
      logBaseRegister(index, value);
      break;
    case 0x0A:
      logBaseRegister(index, value);
      uploadPalette();
      break;
    case 0x0C:
      video.scroll1X = signedValue;
      break;
    case 0x0E:
      video.scroll1Y = signedValue;
      break;
    case 0x10:
      video.scroll2X = signedValue;
      break;
    case 0x12:
      video.scroll2Y = signedValue;
      break;
    case 0x14:
      video.scroll3X = signedValue;
      break;
    case 0x16:
      video.scroll3Y = signedValue;
      break;
    case 0x20:
      video.rowScrollOffset = uint16_t(value);
      break;
    case 0x22:
      if (video.rowScrollDeclared) video.rowScrollEnabled = value & 1;
      break;
    default:
      break;
  }
}

}  // namespace

uint32_t videoPortReadByte(uint32_t address, const DataRegion* region) {
  return board.videoRegisters[handlerIndex(address, region, REGISTERS)];
}

uint32_t videoPortReadWord(uint32_t address, const DataRegion* region) {
  return readWordHighFirst(board.videoRegisters, handlerIndex(address, region, REGISTERS), REGISTERS);
}

void videoPortWriteByte(uint32_t address, uint32_t value, const DataRegion* region) {
  board.videoRegisters[handlerIndex(address, region, REGISTERS)] = uint8_t(value);
}

void videoPortWriteWord(uint32_t address, uint32_t value, const DataRegion* region) {
  uint32_t index = handlerIndex(address, region, REGISTERS);
  // Higher bits must go first, or they would reach the logged base address.
  value &= 0xFFFF;
  writeWordHighFirst(board.videoRegisters, index, REGISTERS, value);
  // The mask offsets come from the configuration, so they cannot be cases of the switch.
  for (int k = 0; k < 4; ++k) {
    if (index == videoConfig.priorityMaskOffsets[k]) video.priorityMasks[k] = uint16_t(value);
  }
  applyRegisterWord(index, value);
}
