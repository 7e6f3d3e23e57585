// Opcode classification, the packed run-length dispatch list and cpuInit,
// which expands it into the 65,536-entry dispatch table.
#include <vector>

#include "cpu68k/cpu68k_step.h"
#include "cpu68k/cpu_families.h"

namespace m68k {

// Turns each 16-bit opcode word into a handler pointer and an instruction length. classifyOpcode
// splits on the top four bits and names a family, an index within it and a length; HandlerSet
// joins the family arrays end to end, so the family's base plus the index is the handler number.
// PackedList runs that over the whole opcode space once and stores the numbers as runs. cpuInit
// then expands the runs into this table and copies the lengths, so it has to run before the table
// is used; until then the entries are zero.
Handler dispatchTable[65536];
uint8_t instructionLength[65536];

namespace {

// The position found here becomes part of the handler index, and templates such as AluEaDn read
// the mode back from the same set at that position. Reordering a set is harmless only while both
// sides share it.
template <size_t N>
int positionIn(const int (&set)[N], int code) {
  for (size_t i = 0; i < N; ++i)
    if (set[i] == code) return static_cast<int>(i);
  return -1;
}

// The general illegal result is an ordinary handler of the Single family, so classification has no
// failure value and the table gets an entry for rejected words too.
OpcodeClass illegal() { return {F_Single, S_ILLEGAL, 2}; }
OpcodeClass single(int which, int length) { return {F_Single, which, length}; }

// The size matters because a long immediate takes two extension words where a byte or word
// immediate takes one.
int eaLength(int code, int size) { return 2 * eaExtensionWords(code, size); }

// Family with a register field (bits 11-9) and an EA from a set:
// index = register * set size + position of the mode.
template <size_t N>
OpcodeClass regEa(int family, const int (&set)[N], uint32_t op, int size, int extra = 0) {
  int code = eaModeCode(op);
  int pos = code < 0 ? -1 : positionIn(set, code);
  if (pos < 0) return illegal();
  int reg = (op >> 9) & 7;
  // Register 3 with the mode at position 2 of a 12-mode set gives 3 * 12 + 2 = 38; AluEaDn undoes
  // it with 38 / 12 = 3 and 38 % 12 = 2. The extra bytes are those between the opcode word and the
  // EA extension, such as an immediate.
  return {family, reg * static_cast<int>(N) + pos, 2 + extra + eaLength(code, size)};
}
// Family with an EA from a set and the size in a block of handlers:
// index = block * set size + position of the mode.
template <size_t N>
OpcodeClass blockEa(int family, const int (&set)[N], uint32_t op, int block, int size, int extra = 0) {
  int code = eaModeCode(op);
  int pos = code < 0 ? -1 : positionIn(set, code);
  if (pos < 0) return illegal();
  return {family, block * static_cast<int>(N) + pos, 2 + extra + eaLength(code, size)};
}

constexpr int kSizeBytes[3] = {1, 2, 4};

OpcodeClass classifyLine0(uint32_t op) {
  int reg = (op >> 9) & 7;
  if (op & 0x100) {
    // MOVEP takes the encodings that would otherwise mean an address register operand, so it is
    // picked out before the mode lookup. Eight registers times four forms fill its 32 handlers.
    if ((op & 0x38) == 0x08) return {F_Movep, reg * 4 + static_cast<int>((op >> 6) & 3), 4};
    switch ((op >> 6) & 3) {
      case 0:
        return regEa(F_BtstDn, kDataModes, op, 1);
      case 1:
        return regEa(F_BchgDn, kDataAlterable, op, 1);
      case 2:
        return regEa(F_BclrDn, kDataAlterable, op, 1);
      default:
        return regEa(F_BsetDn, kDataAlterable, op, 1);
    }
  }
  // These six words carry the immediate mode in their EA field, which is not an alterable
  // destination, so they must be matched whole before the general immediate forms below. Each is
  // followed by one immediate word, hence length 4.
  switch (op) {
    case 0x003C:
      return single(S_ORI_CCR, 4);
    case 0x007C:
      return single(S_ORI_SR, 4);
    case 0x023C:
      return single(S_ANDI_CCR, 4);
    case 0x027C:
      return single(S_ANDI_SR, 4);
    case 0x0A3C:
      return single(S_EORI_CCR, 4);
    case 0x0A7C:
      return single(S_EORI_SR, 4);
    default:
      break;
  }
  int sizeField = (op >> 6) & 3;
  if (reg == 4) {  // static bit number
    switch (sizeField) {
      case 0:
        // The bit number sits in an extension word of its own, which is the extra 2 bytes.
        return blockEa(F_BtstImm, kDataModes, op, 0, 1, 2);
      case 1:
        return blockEa(F_BchgImm, kDataAlterable, op, 0, 1, 2);
      case 2:
        return blockEa(F_BclrImm, kDataAlterable, op, 0, 1, 2);
      default:
        return blockEa(F_BsetImm, kDataAlterable, op, 0, 1, 2);
    }
  }
  if (sizeField == 3) return illegal();
  int family;
  switch (reg) {
    case 0:
      family = F_Ori;
      break;
    case 1:
      family = F_Andi;
      break;
    case 2:
      family = F_Subi;
      break;
    case 3:
      family = F_Addi;
      break;
    case 5:
      family = F_Eori;
      break;
    case 6:
      family = F_Cmpi;
      break;
    default:
      return illegal();
  }
  int size = kSizeBytes[sizeField];
  // A byte immediate still occupies a full word, so byte and word sizes add 2 bytes and long adds
  // 4. The size field is the block: 3 sizes of 8 modes make 24 handlers.
  return blockEa(family, kDataAlterable, op, sizeField, size, size == 4 ? 4 : 2);
}

OpcodeClass classifyMove(uint32_t op) {
  int line = op >> 12;
  int size = line == 1 ? 1 : line == 3 ? 2 : 4;
  int src = eaModeCode(op);
  if (src < 0) return illegal();
  int dstMode = (op >> 6) & 7;
  int dstReg = (op >> 9) & 7;
  int srcLength = eaLength(src, size);
  // Address register destinations are MOVEA, which has no byte size and gets separate families
  // indexed by source mode and register.
  if (dstMode == 1) {
    if (size == 1) return illegal();
    return {size == 2 ? F_MoveaW : F_MoveaL, src * 8 + dstReg, 2 + srcLength};
  }
  int dst;
  int dstCode;
  if (dstMode == 7) {
    // In mode 7 just the two absolute forms can be written to; PC-relative and immediate
    // destinations are rejected.
    if (dstReg > 1) return illegal();
    dst = 48 + dstReg;
    dstCode = 7 + dstReg;
  } else {
    // Mode 1 is already gone, so modes 2 to 6 move down by one to close the gap. Mode 3 with
    // register 5 gives 2 * 8 + 5 = 21; six modes of 8 registers fill 0 to 47, and the absolute
    // forms take 48 and 49.
    dst = (dstMode == 0 ? 0 : dstMode - 1) * 8 + dstReg;
    dstCode = dstMode;
  }
  int family = size == 1 ? F_MoveB : size == 2 ? F_MoveW : F_MoveL;
  // Twelve source modes times 50 destinations give the 600 handlers of each size. Both operands
  // may have extension words: a long immediate moved to an absolute long address is 2 + 4 + 4 = 10
  // bytes.
  return {family, src * 50 + dst, 2 + srcLength + eaLength(dstCode, size)};
}

OpcodeClass classifyLine4(uint32_t op) {
  int reg = (op >> 9) & 7;
  int sizeField = (op >> 6) & 3;
  if (op & 0x100) {
    if (sizeField == 3) return regEa(F_Lea, kControlModes, op, 4);
    if (sizeField == 2) return regEa(F_Chk, kDataModes, op, 2);
    return illegal();  // CHK.L and the other 68020 forms
  }
  switch (reg) {
    case 0:
      if (sizeField == 3) return blockEa(F_MoveFromSr, kDataAlterable, op, 0, 2);
      return blockEa(F_Negx, kDataAlterable, op, sizeField, kSizeBytes[sizeField]);
    case 1:
      if (sizeField == 3) return illegal();
      return blockEa(F_Clr, kDataAlterable, op, sizeField, kSizeBytes[sizeField]);
    case 2:
      if (sizeField == 3) return blockEa(F_MoveToCcr, kDataModes, op, 0, 2);
      return blockEa(F_Neg, kDataAlterable, op, sizeField, kSizeBytes[sizeField]);
    case 3:
      if (sizeField == 3) return blockEa(F_MoveToSr, kDataModes, op, 0, 2);
      return blockEa(F_Not, kDataAlterable, op, sizeField, kSizeBytes[sizeField]);
    case 4: {
      int mode = (op >> 3) & 7;
      if (sizeField == 0) return blockEa(F_Nbcd, kDataAlterable, op, 0, 1);
      if (sizeField == 1) {
        // SWAP sits in the data register slot of PEA, and EXT below does the same within MOVEM, so
        // mode 0 is tested before the set lookup would reject it.
        if (mode == 0) return single(S_SWAP, 2);
        return blockEa(F_Pea, kControlModes, op, 0, 4);
      }
      if (mode == 0) return single(sizeField == 2 ? S_EXTW : S_EXTL, 2);
      // Size fields 2 and 3 are word and long, becoming blocks 0 and 1. The extra 2 bytes are the
      // register mask word, which comes before any EA extension.
      return blockEa(F_MovemToMemory, kMovemToMemory, op, sizeField - 2, 2, 2);
    }
    case 5:
      // These two words lie in the TAS range and have handlers of their own, so they are tested
      // before it.
      if (op == 0x4AFB) return single(S_ILLEGAL_4AFB, 2);
      if (op == 0x4AFC) return single(S_ILLEGAL_4AFC, 2);
      if (sizeField == 3) return blockEa(F_Tas, kDataAlterable, op, 0, 1);
      return blockEa(F_Tst, kDataAlterable, op, sizeField, kSizeBytes[sizeField]);
    case 6:
      if (sizeField < 2) return illegal();
      return blockEa(F_MovemFromMemory, kMovemFromMemory, op, sizeField - 2, 2, 2);
    default:
      break;
  }
  // 0x4E00-0x4EFF
  if (sizeField == 3) return blockEa(F_Jmp, kControlModes, op, 0, 4);
  if (sizeField == 2) return blockEa(F_Jsr, kControlModes, op, 0, 4);
  if (sizeField == 0) return illegal();
  switch ((op >> 3) & 7) {
    // The trap number takes four bits and spills into the mode field, so both mode values lead to
    // the one TRAP handler.
    case 0:
    case 1:
      return single(S_TRAP, 2);
    case 2:
      return single(S_LINK, 4);
    case 3:
      return single(S_UNLK, 2);
    case 4:
      return single(S_MOVE_TO_USP, 2);
    case 5:
      return single(S_MOVE_FROM_USP, 2);
    case 6:
      switch (op & 7) {
        case 0:
          return single(S_RESET, 2);
        case 1:
          return single(S_NOP, 2);
        case 2:
          // STOP is followed by an immediate word for the status register.
          return single(S_STOP, 4);
        case 3:
          return single(S_RTE, 2);
        case 5:
          return single(S_RTS, 2);
        case 6:
          return single(S_TRAPV, 2);
        case 7:
          return single(S_RTR, 2);
        default:
          return illegal();
      }
    default:
      return illegal();
  }
}

OpcodeClass classifyLine5(uint32_t op) {
  int sizeField = (op >> 6) & 3;
  int cond = (op >> 8) & 15;
  if (sizeField == 3) {
    // DBcc uses the address register mode of Scc and must be taken first; its displacement word
    // makes it 4 bytes long.
    if (((op >> 3) & 7) == 1) return {F_Dbcc, cond, 4};
    return blockEa(F_Scc, kDataAlterable, op, cond, 1);
  }
  bool sub = op & 0x100;
  int quick = (op >> 9) & 7;
  int size = kSizeBytes[sizeField];
  // The raw 3-bit quick field selects the block. Byte size cannot target an address register, so
  // its set has 8 modes (64 handlers) against 9 (72 handlers) for word and long.
  if (sizeField == 0) return blockEa(sub ? F_SubqB : F_AddqB, kDataAlterable, op, quick, 1);
  int family = sub ? (size == 2 ? F_SubqW : F_SubqL) : (size == 2 ? F_AddqW : F_AddqL);
  return blockEa(family, kAlterable, op, quick, size);
}

// ADD/SUB/AND/OR <ea>,Dn and Dn,<ea>; family is the first of the six.
OpcodeClass classifyAlu(uint32_t op, int family, bool wideAn) {
  // Callers must have taken out size field 3 already, since kSizeBytes has three entries. The
  // offsets rely on the family order EaDnB, EaDnW, EaDnL, DnEaB, DnEaW, DnEaL: a long Dn,<ea> form
  // is family + 3 + 2.
  int sizeField = (op >> 6) & 3;
  int size = kSizeBytes[sizeField];
  if (op & 0x100) return regEa(family + 3 + sizeField, kMemoryAlterable, op, size);
  if (sizeField > 0 && wideAn) return regEa(family + sizeField, kAllModes, op, size);
  return regEa(family + sizeField, kDataModes, op, size);
}

OpcodeClass classifyAddSub(uint32_t op, bool add) {
  int sizeField = (op >> 6) & 3;
  int reg = (op >> 9) & 7;
  // The address register forms go first: with bit 8 set and a register operand they would also
  // pass the ADDX/SUBX test below.
  if (sizeField == 3) {
    bool isLong = op & 0x100;
    int family = add ? (isLong ? F_AddaL : F_AddaW) : (isLong ? F_SubaL : F_SubaW);
    return regEa(family, kAllModes, op, isLong ? 4 : 2);
  }
  if ((op & 0x130) == 0x100) {
    // Bit 3 picks the memory form. Long size, register 3, memory form gives (2 * 8 + 3) * 2 + 1 =
    // 39, within the 48 handlers. The other register, in bits 2-0, is not part of the index.
    int index = (sizeField * 8 + reg) * 2 + static_cast<int>((op >> 3) & 1);
    return {add ? F_Addx : F_Subx, index, 2};
  }
  return classifyAlu(op, add ? F_AddEaDnB : F_SubEaDnB, true);
}

OpcodeClass classifyLine8C(uint32_t op, bool andLine) {
  int reg = (op >> 9) & 7;
  int opmode = (op >> 6) & 7;
  if (opmode == 3) return regEa(andLine ? F_Mulu : F_Divu, kDataModes, op, 2);
  if (opmode == 7) return regEa(andLine ? F_Muls : F_Divs, kDataModes, op, 2);
  if ((op & 0x1F0) == 0x100) return {andLine ? F_Abcd : F_Sbcd, reg * 2 + static_cast<int>((op >> 3) & 1), 2};
  // EXG uses register operand patterns that Dn,<ea> has no place for, so it is recognised before
  // classifyAlu would call them illegal. The three pairings give three handlers per register.
  if (andLine) {
    switch (op & 0x1F8) {
      case 0x140:
        return {F_Exg, reg * 3, 2};
      case 0x148:
        return {F_Exg, reg * 3 + 1, 2};
      case 0x188:
        return {F_Exg, reg * 3 + 2, 2};
      default:
        break;
    }
  }
  return classifyAlu(op, andLine ? F_AndEaDnB : F_OrEaDnB, false);
}

OpcodeClass classifyLineB(uint32_t op) {
  int sizeField = (op >> 6) & 3;
  int reg = (op >> 9) & 7;
  if (sizeField == 3) {
    bool isLong = op & 0x100;
    return regEa(isLong ? F_CmpaL : F_CmpaW, kAllModes, op, isLong ? 4 : 2);
  }
  int size = kSizeBytes[sizeField];
  if (!(op & 0x100)) {
    if (sizeField == 0) return regEa(F_CmpB, kDataModes, op, 1);
    return regEa(sizeField == 1 ? F_CmpW : F_CmpL, kAllModes, op, size);
  }
  // CMPM takes the address register mode of EOR. What remains is EOR, whose byte, word and long
  // families have to stay adjacent in the family list.
  if (((op >> 3) & 7) == 1) return {F_Cmpm, sizeField * 8 + reg, 2};
  return regEa(F_EorB + sizeField, kDataAlterable, op, size);
}

OpcodeClass classifyLineE(uint32_t op) {
  int sizeField = (op >> 6) & 3;
  bool left = op & 0x100;
  if (sizeField == 3) {
    if (op & 0x800) return illegal();
    int type = (op >> 9) & 3;
    // The shift families are listed right then left for each type, so type * 2 + left is the
    // offset from F_Asr. Memory shifts work on words, one bit at a time.
    OpcodeClass c = blockEa(F_Asr + type * 2 + left, kMemoryAlterable, op, 0, 2);
    // An illegal result already holds an index in the Single family, which must not be moved.
    if (c.family != F_Single) c.index += 48;  // after the 48 register forms
    return c;
  }
  int type = (op >> 3) & 3;
  // Bit 5 tells a count in a register from a count in the opcode. For 0xE748 the size field is 1,
  // bit 5 is 0 and the count field is 3, so the index is (1 * 2 + 0) * 8 + 3 = 19 in F_Lsl.
  int index = (sizeField * 2 + static_cast<int>((op >> 5) & 1)) * 8 + static_cast<int>((op >> 9) & 7);
  return {F_Asr + type * 2 + left, index, 2};
}

}  // namespace

OpcodeClass classifyOpcode(uint32_t op) {
  switch (op >> 12) {
    case 0x0:
      return classifyLine0(op);
    case 0x1:
    case 0x2:
    case 0x3:
      return classifyMove(op);
    case 0x4:
      return classifyLine4(op);
    case 0x5:
      return classifyLine5(op);
    case 0x6: {
      int cond = (op >> 8) & 15;
      // A zero displacement byte means a displacement word follows. Even indexes are this 4-byte
      // form and odd ones the 2-byte form, for each of the 16 conditions.
      if ((op & 0xFF) == 0) return {F_Bcc, cond * 2, 4};
      return {F_Bcc, cond * 2 + 1, 2};
    }
    case 0x7:
      if (op & 0x100) return illegal();
      return {F_Moveq, static_cast<int>((op >> 9) & 7), 2};
    case 0x8:
      return classifyLine8C(op, false);
    case 0x9:
      return classifyAddSub(op, false);
    case 0xA:
      return single(S_LINE_A, 2);
    case 0xB:
      return classifyLineB(op);
    case 0xC:
      return classifyLine8C(op, true);
    case 0xD:
      return classifyAddSub(op, true);
    case 0xE:
      return classifyLineE(op);
    default:
      return single(S_LINE_F, 2);
  }
}

namespace {

struct HandlerSet {
  std::vector<Handler> handlers;
  int base[FAMILY_COUNT];
  HandlerSet() {
    int family = 0;
// The base is recorded before the family is appended. Family enum and bases expand the same macro
// list, so base[F_x] is where that family starts.
#define CPU68K_APPEND(name, count)                    \
  base[family++] = static_cast<int>(handlers.size()); \
  handlers.insert(handlers.end(), handlers##name.begin(), handlers##name.end());
    CPU68K_FAMILIES(CPU68K_APPEND)
#undef CPU68K_APPEND
  }
};

const HandlerSet& theHandlerSet() {
  // Built on the first call and not changed afterwards, so pointers into it stay valid.
  static const HandlerSet set;
  return set;
}

// The packed list is generated once from the classification of every opcode
// word: consecutive words with the same handler share one entry of at most
// 256 words.
struct PackedList {
  std::vector<uint32_t> words;
  std::vector<uint8_t> lengths;
  PackedList() : lengths(65536) {
    const HandlerSet& set = theHandlerSet();
    uint32_t runHandler = 0;
    uint32_t runLength = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
      OpcodeClass c = classifyOpcode(op);
      lengths[op] = static_cast<uint8_t>(c.length);
      uint32_t number = static_cast<uint32_t>(set.base[c.family] + c.index);
      // A run also ends at 256 words, because its length minus one has to fit in 8 bits: 256 words
      // of handler 5 pack to 0xFF000005. The 4096 line A words therefore take 16 entries.
      if (runLength > 0 && (number != runHandler || runLength == 256)) {
        words.push_back(((runLength - 1) << 24) | runHandler);
        runLength = 0;
      }
      runHandler = number;
      ++runLength;
    }
    // The loop writes a run when the next one begins, so the last run is still pending here.
    words.push_back(((runLength - 1) << 24) | runHandler);
  }
};

const PackedList& thePackedList() {
  static const PackedList list;
  return list;
}

}  // namespace

const uint32_t* packedDispatchList(int* words) {
  const PackedList& list = thePackedList();
  *words = static_cast<int>(list.words.size());
  return list.words.data();
}

const Handler* handlerSet(int* count) {
  const HandlerSet& set = theHandlerSet();
  *count = static_cast<int>(set.handlers.size());
  return set.handlers.data();
}

}  // namespace m68k

using namespace m68k;

int cpuInit() {
  int words = 0;
  int count = 0;
  const uint32_t* list = packedDispatchList(&words);
  const Handler* handlers = handlerSet(&count);
  uint32_t op = 0;
  // Both loops stop at 65536, so the expansion cannot write past the table whatever the run
  // lengths add up to.
  for (int i = 0; i < words && op < 65536; ++i) {
    uint32_t run = (list[i] >> 24) + 1;
    Handler h = handlers[list[i] & 0xFFFFFF];
    for (uint32_t k = 0; k < run && op < 65536; ++k) dispatchTable[op++] = h;
  }
  const std::vector<uint8_t>& lengths = thePackedList().lengths;
  // The packed list carries no lengths, so these come from the same classification pass
  // separately.
  for (uint32_t i = 0; i < 65536; ++i) instructionLength[i] = lengths[i];
  return 0;
}

// Searches by pointer in the table as it stands, so cpuInit must have run first. If two handlers
// shared an address the lower number would be returned; 0xFFFFFFFF means no match.
uint32_t cpuHandlerNumber(uint32_t opcode) {
  int count = 0;
  const Handler* handlers = handlerSet(&count);
  Handler h = dispatchTable[opcode & 0xFFFF];
  for (int i = 0; i < count; ++i)
    if (handlers[i] == h) return static_cast<uint32_t>(i);
  return 0xFFFFFFFFu;
}

uint32_t cpuHandlerCount() {
  int count = 0;
  handlerSet(&count);
  return static_cast<uint32_t>(count);
}

const uint32_t* cpuPackedDispatchList(uint32_t* words) {
  int n = 0;
  const uint32_t* list = packedDispatchList(&n);
  // The count is optional here, unlike in packedDispatchList, which writes through its pointer
  // unconditionally.
  if (words) *words = static_cast<uint32_t>(n);
  return list;
}
