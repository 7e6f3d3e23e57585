// The 68000 disassembler, decoding line by line (the opcode's top four bits)
// as the core's dispatch classification does.
#include "cpu68k/disassemble.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by bits 8-11 of the opcode. DBcc and Scc use the whole table, so "f" appears as dbf and
// sf; branches take entries 2-15, since codes 0 and 1 are bra and bsr there.
constexpr const char* kConditions[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                         "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
// In the order of the opcode's size field (0, 1, 2), so lineE can index it with the raw field.
constexpr char kSizeLetter[3] = {'b', 'w', 'l'};

// Effective-address kinds an instruction accepts, as bit sets over the mode
// codes 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An), 6 d8(An,Xn), 7 abs.w,
// 8 abs.l, 9 d16(PC), 10 d8(PC,Xn), 11 #imm.
constexpr uint32_t ALL = 0xFFF;
// Clears the An bit: $FFF becomes $FFD.
constexpr uint32_t DATA = ALL & ~(1u << 1);
// Codes 0-8, the operands that can be written; PC-relative and immediate operands fall out.
constexpr uint32_t ALTERABLE = 0x1FF;
constexpr uint32_t DATA_ALTERABLE = ALTERABLE & ~(1u << 1);
// Without Dn and An. On the add, sub, and and or lines, the register modes of the Dn,ea form
// encode addx, abcd, exg and the like instead.
constexpr uint32_t MEMORY_ALTERABLE = ALTERABLE & ~3u;
// Operands that name an address without stepping a register, as lea, pea, jmp and jsr need.
constexpr uint32_t CONTROL =
    (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10);
// Stores may step down through -(An) but not write PC-relative; loads are the reverse, taking
// (An)+ and the PC modes.
constexpr uint32_t MOVEM_TO_MEMORY = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8);
constexpr uint32_t MOVEM_FROM_MEMORY = CONTROL | (1u << 3);

// Folds mode 7's register field into one code: register 1 gives 8 (abs.l), register 4 gives 11
// (#imm). Registers 5-7 name no mode and give -1, which must be tested before it is used as a
// shift count.
int modeCode(uint32_t mode, uint32_t reg) {
  if (mode < 7) return int(mode);
  return reg <= 4 ? int(7 + reg) : -1;
}

// State of one decode. Reading a word moves next and printing moves used, so operands must be
// decoded in the order their words lie in the instruction, and next ends as its length in words. A
// line function may return false with text, flow or target half written; m68kDisassemble then uses
// none of them.
struct Decoder {
  uint32_t address;
  const uint16_t* words;
  uint32_t next = 1;  // the next extension word
  bool bad = false;
  char text[64] = {};
  size_t used = 0;
  M68kFlow flow = M68kFlow::Next;
  bool hasTarget = false;
  uint32_t target = 0;

  // The bound keeps reads inside the caller's five words. The longest form, move.l #imm to abs.l,
  // takes exactly 1 + 2 + 2. Past the end it yields 0 and sets bad, so callers need no check of
  // their own.
  uint32_t word() {
    if (next >= M68K_LONGEST_INSTRUCTION_WORDS) {
      bad = true;
      return 0;
    }
    return words[next++];
  }
  uint32_t longWord() {
    // High word first, in a statement of its own: two word() calls in one expression could run in
    // either order. $0001 then $2345 gives $12345.
    uint32_t high = word();
    return (high << 16) | word();
  }
  // Address of the extension word about to be read.
  uint32_t extensionAddress() const { return address + 2 * next; }

  // Appends at used. vsnprintf returns the length it wanted, not what fitted, so used is clamped
  // to 63 and the text stays terminated. The attribute counts the hidden this as argument 1, hence
  // 2 and 3.
  [[gnu::format(printf, 2, 3)]] void put(const char* format, ...) {
    if (used >= sizeof text) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    if (n > 0) used = used + size_t(n) < sizeof text ? used + size_t(n) : sizeof text - 1;
  }
  // -4 prints as "-$4". The negation is done in 64 bits because the lowest int32_t has no positive
  // counterpart in 32.
  void signedHex(int32_t v) {
    if (v < 0)
      put("-$%x", uint32_t(-int64_t(v)));
    else
      put("$%x", uint32_t(v));
  }
  void reg(uint32_t n) {  // 0-7 data, 8-15 address
    if (n == 15)
      put("sp");
    else
      put("%c%u", n < 8 ? 'd' : 'a', n & 7);
  }
  // For branch operands: prints the address and records it as the target. ea() prints addresses
  // without recording them, as most are data.
  void target32(uint32_t t) {
    hasTarget = true;
    target = t;
    put("$%x", t);
  }

  // The brief extension word of d8(An,Xn) and d8(PC,Xn); the 68000 ignores
  // bits 8-10 (the scale of later processors).
  void indexed(uint32_t base, bool pc) {
    // Taken before word() moves next, since the PC base is the extension word's own address. At
    // $1000 with extension $18FE the base is $1002 and d8 is -2, giving "$1000(pc,d1.l)".
    uint32_t at = extensionAddress();
    uint32_t ext = word();
    int32_t d8 = int8_t(ext & 0xFF);
    if (pc) {
      put("$%x(pc,", at + uint32_t(d8));
    } else {
      signedHex(d8);
      put("(");
      reg(8 + base);
      put(",");
    }
    // Bits 12-15 already follow reg()'s numbering, with bit 15 choosing the address registers: 9
    // is a1.
    reg(ext >> 12);
    put(".%c)", (ext & 0x800) ? 'l' : 'w');
  }

  // Writes the operand of mode/register for an operation of size (1, 2, 4);
  // false when the mode is not in allowed.
  bool ea(uint32_t mode, uint32_t r, int size, uint32_t allowed) {
    int code = modeCode(mode, r);
    // The -1 test must come first, as a negative shift count is undefined. A refused mode has read
    // no word and printed nothing here.
    if (code < 0 || !(allowed & (1u << code))) return false;
    switch (code) {
      case 0:
        reg(r);
        break;
      case 1:
        reg(8 + r);
        break;
      case 2:
        put("(");
        reg(8 + r);
        put(")");
        break;
      case 3:
        put("(");
        reg(8 + r);
        put(")+");
        break;
      case 4:
        put("-(");
        reg(8 + r);
        put(")");
        break;
      case 5:
        signedHex(int16_t(word()));
        put("(");
        reg(8 + r);
        put(")");
        break;
      case 6:
        indexed(r, false);
        break;
      case 7:
        // Sign-extended to the 32-bit address it reaches: $8000 prints as "$ffff8000.w".
        put("$%x.w", uint32_t(int32_t(int16_t(word()))));
        break;
      case 8:
        put("$%x", longWord());
        break;
      case 9: {
        // Usually address + 2, but address + 4 after a movem mask or a static bit number, so it is
        // computed from next before the read.
        uint32_t at = extensionAddress();
        put("$%x(pc)", at + uint32_t(int32_t(int16_t(word()))));
        break;
      }
      case 10:
        indexed(0, true);
        break;
      // Code 11, the one left once -1 has been refused.
      default:
        immediate(size);
        break;
    }
    return true;
  }
  // A byte immediate still takes a whole extension word, with its value in the low half, so it
  // lengthens the instruction as much as a word does.
  void immediate(int size) {
    if (size == 1)
      put("#$%x", word() & 0xFF);
    else if (size == 2)
      put("#$%x", word());
    else
      put("#$%x", longWord());
  }
  // The operand of the opcode's low six bits.
  bool ea(uint32_t op, int size, uint32_t allowed) { return ea((op >> 3) & 7, op & 7, size, allowed); }
};

// Field 3 would also give 4, but in the opcodes it marks another instruction, so callers must sort
// it out first.
int sizeOf(uint32_t field) { return field == 0 ? 1 : field == 1 ? 2 : 4; }

// An instruction whose effective address forbids An for byte operations.
uint32_t withoutAnForBytes(uint32_t allowed, int size) { return size == 1 ? allowed & ~(1u << 1) : allowed; }

bool mnemonic(Decoder& d, const char* name, int size) {
  d.put("%s.%c ", name, kSizeLetter[size == 1 ? 0 : size == 2 ? 1 : 2]);
  return true;
}

// ---- lines 0-F --------------------------------------------------------------

bool registerList(Decoder& d, uint32_t mask, bool reversed) {
  if (reversed) {
    uint32_t flipped = 0;
    for (int i = 0; i < 16; ++i)
      if (mask & (1u << i)) flipped |= 1u << (15 - i);
    mask = flipped;
  }
  bool first = true;
  // Runs are sought within each bank of eight, so none crosses from d7 to a0: mask $01C0 prints
  // "d6-d7/a0".
  for (int bank = 0; bank < 2; ++bank) {
    for (int i = 0; i < 8;) {
      if (!(mask & (1u << (bank * 8 + i)))) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 < 8 && (mask & (1u << (bank * 8 + j + 1)))) ++j;
      if (!first) d.put("/");
      first = false;
      d.reg(uint32_t(bank * 8 + i));
      if (j > i) {
        d.put("-");
        d.reg(uint32_t(bank * 8 + j));
      }
      i = j + 1;
    }
  }
  if (first) d.put("0");  // an empty list moves nothing
  return true;
}

// These six words read as ori, andi or eori with an immediate destination, which line0's general
// path would refuse, so line0 tries them first.
bool immediateToSpecial(Decoder& d, uint32_t op) {
  static const struct {
    uint32_t op;
    const char* text;
    int size;
  } kForms[] = {{0x003C, "ori.b", 1},  {0x007C, "ori.w", 2},  {0x023C, "andi.b", 1},
                {0x027C, "andi.w", 2}, {0x0A3C, "eori.b", 1}, {0x0A7C, "eori.w", 2}};
  for (const auto& form : kForms) {
    if (op != form.op) continue;
    d.put("%s ", form.text);
    d.immediate(form.size);
    d.put(form.size == 1 ? ",ccr" : ",sr");
    return true;
  }
  return false;
}

bool line0(Decoder& d, uint32_t op) {
  if (immediateToSpecial(d, op)) return true;
  static const char* kBitOps[4] = {"btst", "bchg", "bclr", "bset"};
  uint32_t kind = (op >> 6) & 3;
  if (op & 0x100) {
    uint32_t dn = (op >> 9) & 7;
    // Mode 1 would be An, which the bit operations refuse, so it encodes movep here. Bit 7 gives
    // the direction and bit 6 the size.
    if ((op & 0x38) == 0x08) {  // MOVEP
      int size = (op & 0x40) ? 4 : 2;
      mnemonic(d, "movep", size);
      int32_t disp = int16_t(d.word());
      if (op & 0x80) {
        d.put("d%u,", dn);
        d.signedHex(disp);
        d.put("(");
        d.reg(8 + (op & 7));
        d.put(")");
      } else {
        d.signedHex(disp);
        d.put("(");
        d.reg(8 + (op & 7));
        d.put("),d%u", dn);
      }
      return true;
    }
    d.put("%s d%u,", kBitOps[kind], dn);
    // Size 1 matters for btst dn,#imm alone, where it selects a byte immediate.
    return d.ea(op, 1, kind == 0 ? DATA : DATA_ALTERABLE);
  }
  uint32_t which = (op >> 9) & 7;
  if (which == 4) {  // static bit operations; this core's BTST also tests an immediate byte
    d.put("%s #%u,", kBitOps[kind], d.word() & 0xFF);
    return d.ea(op, 1, kind == 0 ? DATA : DATA_ALTERABLE);
  }
  static const char* kImmediates[8] = {"ori", "andi", "subi", "addi", nullptr, "eori", "cmpi", nullptr};
  // Size 3 is no size, and slot 7 has no instruction; slot 4 was handled above.
  if (kind == 3 || !kImmediates[which]) return false;
  int size = sizeOf(kind);
  mnemonic(d, kImmediates[which], size);
  // The immediate's words precede those of the destination, so it must be read first.
  d.immediate(size);
  d.put(",");
  return d.ea(op, size, DATA_ALTERABLE);
}

bool lineMove(Decoder& d, uint32_t op) {
  uint32_t line = op >> 12;
  // MOVE has its own size code, unlike sizeOf(): 1 is byte, 3 word, 2 long.
  int size = line == 1 ? 1 : line == 3 ? 2 : 4;
  // The destination has its register above its mode, the reverse of the source. $2F00 has register
  // 7 and mode 4: "move.l d0,-(sp)".
  uint32_t destMode = (op >> 6) & 7, destReg = (op >> 9) & 7;
  if (destMode == 1 && size == 1) return false;
  mnemonic(d, destMode == 1 ? "movea" : "move", size);
  if (!d.ea(op, size, ALL)) return false;  // this core moves the low byte of An too
  d.put(",");
  return d.ea(destMode, destReg, size, destMode == 1 ? (1u << 1) : DATA_ALTERABLE);
}

bool line4Single(Decoder& d, uint32_t op) {
  static const struct {
    uint32_t op;
    const char* text;
  } kSingles[] = {{0x4AFC, "illegal"}, {0x4E70, "reset"}, {0x4E71, "nop"}, {0x4E73, "rte"},
                  {0x4E75, "rts"},     {0x4E76, "trapv"}, {0x4E77, "rtr"}};
  // Whole words are matched before line4 tries its masks; otherwise $4AFC would fall into the tas
  // slot and be refused.
  for (const auto& s : kSingles) {
    if (op != s.op) continue;
    d.put("%s", s.text);
    if (op == 0x4E73 || op == 0x4E75 || op == 0x4E77) d.flow = M68kFlow::Return;
    if (op == 0x4E76) d.flow = M68kFlow::Trap;
    if (op == 0x4AFC) d.flow = M68kFlow::Illegal;
    return true;
  }
  if (op == 0x4E72) {
    d.put("stop #$%x", d.word());
    return true;
  }
  if ((op & 0xFFF0) == 0x4E40) {
    d.put("trap #%u", op & 15);
    d.flow = M68kFlow::Trap;
    return true;
  }
  if ((op & 0xFFF8) == 0x4E50) {
    d.put("link ");
    d.reg(8 + (op & 7));
    // A signed decimal: $FFF8 prints as "#-8".
    d.put(",#%d", int16_t(d.word()));
    return true;
  }
  if ((op & 0xFFF8) == 0x4E58) {
    d.put("unlk ");
    d.reg(8 + (op & 7));
    return true;
  }
  if ((op & 0xFFF0) == 0x4E60) {
    d.put("move.l ");
    if (op & 8) {
      d.put("usp,");
      d.reg(8 + (op & 7));
    } else {
      d.reg(8 + (op & 7));
      d.put(",usp");
    }
    return true;
  }
  return false;
}

bool jumpOrCall(Decoder& d, uint32_t op) {
  bool call = (op & 0xFFC0) == 0x4E80;
  d.put(call ? "jsr " : "jmp ");
  d.flow = call ? M68kFlow::Call : M68kFlow::Jump;
  uint32_t code = uint32_t(modeCode((op >> 3) & 7, op & 7));
  // The other control modes depend on register values, so hasTarget stays false for them. A code
  // of -1 matches none of these three, and ea() refuses it next.
  bool known = code == 7 || code == 8 || code == 9;
  if (!d.ea(op, 4, CONTROL)) return false;
  if (known) {
    // The operand text is the target: read it back from the words.
    uint32_t t = code == 7   ? uint32_t(int32_t(int16_t(d.words[1])))
                 : code == 8 ? (uint32_t(d.words[1]) << 16) | d.words[2]
                             : d.address + 2 + uint32_t(int32_t(int16_t(d.words[1])));
    d.hasTarget = true;
    d.target = t;
  }
  return true;
}

bool movem(Decoder& d, uint32_t op) {
  int size = (op & 0x40) ? 4 : 2;
  bool toRegisters = (op & 0x400) != 0;
  // The mask lies right after the opcode, ahead of the operand's own words, so it is read first
  // even when it is printed last.
  uint32_t mask = d.word();
  mnemonic(d, "movem", size);
  if (toRegisters) {
    if (!d.ea(op, size, MOVEM_FROM_MEMORY)) return false;
    d.put(",");
    return registerList(d, mask, false);
  }
  // With -(An) the mask is stored reversed, a7 in bit 0.
  registerList(d, mask, ((op >> 3) & 7) == 4);
  d.put(",");
  return d.ea(op, size, MOVEM_TO_MEMORY);
}

// NEGX, CLR, NEG, NOT and, in their size-3 slots, the SR and CCR moves.
bool line4Unary(Decoder& d, uint32_t op) {
  static const char* kNames[4] = {"negx", "clr", "neg", "not"};
  uint32_t which = (op >> 9) & 3;
  uint32_t size = (op >> 6) & 3;
  if (size != 3) {
    mnemonic(d, kNames[which], sizeOf(size));
    return d.ea(op, sizeOf(size), DATA_ALTERABLE);
  }
  if (which == 0) {
    d.put("move.w sr,");
    return d.ea(op, 2, DATA_ALTERABLE);
  }
  if (which == 1) return false;  // MOVE from CCR came with the 68010
  d.put("move.w ");
  // A word operand even for ccr, so an immediate source is printed with 16 bits.
  if (!d.ea(op, 2, DATA)) return false;
  d.put(which == 2 ? ",ccr" : ",sr");
  return true;
}

// NBCD, SWAP, PEA, EXT and MOVEM to memory.
bool line48(Decoder& d, uint32_t op) {
  uint32_t size = (op >> 6) & 3;
  bool dataRegister = (op & 0x38) == 0;
  if (size == 0) {
    d.put("nbcd ");
    return d.ea(op, 1, DATA_ALTERABLE);
  }
  // Mode 0 is swap; the other modes of this slot are pea, where CONTROL refuses those it cannot
  // take.
  if (size == 1 && dataRegister) {
    d.put("swap d%u", op & 7);
    return true;
  }
  if (size == 1) {
    d.put("pea ");
    return d.ea(op, 4, CONTROL);
  }
  // Likewise mode 0 of sizes 2 and 3 is ext, leaving the rest to movem, which reads its size from
  // bit 6.
  if (dataRegister) {
    d.put("ext.%c d%u", size == 2 ? 'w' : 'l', op & 7);
    return true;
  }
  return movem(d, op);
}

bool line4(Decoder& d, uint32_t op) {
  if (line4Single(d, op)) return true;
  if ((op & 0xFFC0) == 0x4E80 || (op & 0xFFC0) == 0x4EC0) return jumpOrCall(d, op);
  // lea and chk hold a register in bits 9-11 and have bit 8 set, while each case of the switch
  // below has it clear. $43FA is lea d16(pc),a1.
  if ((op & 0xF1C0) == 0x41C0) {
    d.put("lea ");
    if (!d.ea(op, 4, CONTROL)) return false;
    d.put(",");
    d.reg(8 + ((op >> 9) & 7));
    return true;
  }
  if ((op & 0xF1C0) == 0x4180) {
    d.put("chk.w ");
    if (!d.ea(op, 2, DATA)) return false;
    d.put(",d%u", (op >> 9) & 7);
    return true;
  }
  uint32_t size = (op >> 6) & 3;
  switch (op & 0xFF00) {
    case 0x4000:
    case 0x4200:
    case 0x4400:
    case 0x4600:
      return line4Unary(d, op);
    case 0x4800:
      return line48(d, op);
    case 0x4A00:
      if (size == 3) {
        d.put("tas ");
        return d.ea(op, 1, DATA_ALTERABLE);
      }
      mnemonic(d, "tst", sizeOf(size));
      return d.ea(op, sizeOf(size), DATA_ALTERABLE);
    case 0x4C00:
      return size >= 2 && movem(d, op);
    default:
      return false;
  }
}

bool line5(Decoder& d, uint32_t op) {
  uint32_t size = (op >> 6) & 3;
  uint32_t cc = (op >> 8) & 15;
  if (size == 3) {
    // Mode 1, which scc cannot take, marks DBcc.
    if ((op & 0x38) == 0x08) {
      d.put("db%s d%u,", kConditions[cc], op & 7);
      // The displacement counts from its own word: dbf at $480 with $0014 reaches $482 + $14 =
      // $496.
      uint32_t at = d.extensionAddress();
      d.target32(at + uint32_t(int32_t(int16_t(d.word()))));
      // dbt finds its condition true at once and falls through, so it does not count as a branch,
      // though its target is still recorded.
      d.flow = cc == 0 ? M68kFlow::Next : M68kFlow::Branch;
      return true;
    }
    d.put("s%s ", kConditions[cc]);
    return d.ea(op, 1, DATA_ALTERABLE);
  }
  uint32_t q = (op >> 9) & 7;
  int sz = sizeOf(size);
  mnemonic(d, (op & 0x100) ? "subq" : "addq", sz);
  // The three-bit field holds 1-8, with 0 standing for 8.
  d.put("#%u,", q ? q : 8);
  return d.ea(op, sz, withoutAnForBytes(ALTERABLE, sz));
}

bool line6(Decoder& d, uint32_t op) {
  uint32_t cc = (op >> 8) & 15;
  const char* name = cc == 0 ? "bra" : cc == 1 ? "bsr" : kConditions[cc];
  int32_t disp = int8_t(op & 0xFF);
  // A zero byte means that a displacement word follows. Both forms count from address + 2: $6618
  // at $60 reaches $62 + $18 = $7a.
  bool isWord = disp == 0;
  if (isWord) disp = int16_t(d.word());
  d.put(cc >= 2 ? "b%s.%c " : "%s.%c ", name, isWord ? 'w' : 's');
  d.target32(d.address + 2 + uint32_t(disp));
  d.flow = cc == 0 ? M68kFlow::Jump : cc == 1 ? M68kFlow::Call : M68kFlow::Branch;
  return true;
}

bool line7(Decoder& d, uint32_t op) {
  if (op & 0x100) return false;
  // The byte is signed: $70FF is "moveq #-1,d0".
  d.put("moveq #%d,d%u", int8_t(op & 0xFF), (op >> 9) & 7);
  return true;
}

// OR, AND, SUB, ADD, CMP and EOR with a data register: ea,Dn or Dn,ea.
bool dataRegisterForm(Decoder& d, uint32_t op, const char* name, bool toMemory, uint32_t memoryModes) {
  int size = sizeOf((op >> 6) & 3);
  uint32_t dn = (op >> 9) & 7;
  mnemonic(d, name, size);
  if (toMemory) {
    d.put("d%u,", dn);
    return d.ea(op, size, memoryModes);
  }
  if (!d.ea(op, size, withoutAnForBytes(memoryModes, size))) return false;
  d.put(",d%u", dn);
  return true;
}

// ABCD/SBCD/ADDX/SUBX/CMPM: Dy,Dx or -(Ay),-(Ax) ((Ay)+,(Ax)+ for CMPM).
bool registerPair(Decoder& d, uint32_t op, const char* name, int size, bool cmpm) {
  uint32_t x = (op >> 9) & 7, y = op & 7;
  if (size) mnemonic(d, name, size);
  if (!size) d.put("%s ", name);
  if (cmpm) {
    d.put("(");
    d.reg(8 + y);
    d.put(")+,(");
    d.reg(8 + x);
    d.put(")+");
  } else if (op & 8) {
    d.put("-(");
    d.reg(8 + y);
    d.put("),-(");
    d.reg(8 + x);
    d.put(")");
  } else {
    d.put("d%u,d%u", y, x);
  }
  return true;
}

bool line8C(Decoder& d, uint32_t op, bool andLine) {
  uint32_t opmode = (op >> 6) & 7;
  uint32_t dn = (op >> 9) & 7;
  if (opmode == 3 || opmode == 7) {
    const char* name =
        andLine ? (opmode == 3 ? "mulu.w " : "muls.w ") : (opmode == 3 ? "divu.w " : "divs.w ");
    d.put("%s", name);
    if (!d.ea(op, 2, DATA)) return false;
    d.put(",d%u", dn);
    return true;
  }
  if ((op & 0x1F0) == 0x100) return registerPair(d, op, andLine ? "abcd" : "sbcd", 0, false);
  // abcd took opmode 4 above, so opmodes 5 and 6 with a register mode are left. Bits 3-7 choose
  // the pair: $08 Dx,Dy, $09 Ax,Ay, $11 Dx,Ay.
  if (andLine && (op & 0x130) == 0x100) {  // EXG
    uint32_t kind = (op >> 3) & 0x1F;
    uint32_t x = (op >> 9) & 7, y = op & 7;
    d.put("exg ");
    if (kind != 0x08 && kind != 0x09 && kind != 0x11) return false;
    d.reg(kind == 0x09 ? 8 + x : x);
    d.put(",");
    d.reg(kind == 0x08 ? y : 8 + y);
    return true;
  }
  return dataRegisterForm(d, op, andLine ? "and" : "or", (op & 0x100) != 0,
                          (op & 0x100) ? MEMORY_ALTERABLE : DATA);
}

bool line9D(Decoder& d, uint32_t op, bool add) {
  uint32_t opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7) {
    int size = opmode == 3 ? 2 : 4;
    mnemonic(d, add ? "adda" : "suba", size);
    if (!d.ea(op, size, ALL)) return false;
    d.put(",");
    d.reg(8 + ((op >> 9) & 7));
    return true;
  }
  // Must precede the general form, whose memory modes would refuse these register modes.
  if ((op & 0x130) == 0x100) return registerPair(d, op, add ? "addx" : "subx", sizeOf((op >> 6) & 3), false);
  return dataRegisterForm(d, op, add ? "add" : "sub", (op & 0x100) != 0,
                          (op & 0x100) ? MEMORY_ALTERABLE : ALL);
}

bool lineB(Decoder& d, uint32_t op) {
  uint32_t opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7) {
    int size = opmode == 3 ? 2 : 4;
    mnemonic(d, "cmpa", size);
    if (!d.ea(op, size, ALL)) return false;
    d.put(",");
    d.reg(8 + ((op >> 9) & 7));
    return true;
  }
  // Opmodes 4-6 remain after this: mode 1 is cmpm and the rest eor, which may write to a data
  // register, unlike the Dn,ea forms of add and and.
  if (opmode < 3) return dataRegisterForm(d, op, "cmp", false, ALL);
  if ((op & 0x38) == 0x08) return registerPair(d, op, "cmpm", sizeOf(opmode & 3), true);
  return dataRegisterForm(d, op, "eor", true, DATA_ALTERABLE);
}

bool lineE(Decoder& d, uint32_t op) {
  static const char* kShifts[4] = {"as", "ls", "rox", "ro"};
  bool left = (op & 0x100) != 0;
  uint32_t size = (op >> 6) & 3;
  // Size 3 is the memory form, a word shifted by one bit, with the operation in bits 9-10 rather
  // than 3-4.
  if (size == 3) {
    if (op & 0x800) return false;  // bit-field instructions of later processors
    d.put("%s%c.w ", kShifts[(op >> 9) & 3], left ? 'l' : 'r');
    return d.ea(op, 2, MEMORY_ALTERABLE);
  }
  uint32_t count = (op >> 9) & 7;
  d.put("%s%c.%c ", kShifts[(op >> 3) & 3], left ? 'l' : 'r', kSizeLetter[size]);
  // Bit 5 says whether bits 9-11 name a register or hold the count, where 0 means 8: $E148 is
  // "lsl.w #8,d0".
  if (op & 0x20)
    d.put("d%u,d%u", count, op & 7);
  else
    d.put("#%u,d%u", count ? count : 8, op & 7);
  return true;
}

bool decode(Decoder& d, uint32_t op) {
  switch (op >> 12) {
    case 0:
      return line0(d, op);
    case 1:
    case 2:
    case 3:
      return lineMove(d, op);
    case 4:
      return line4(d, op);
    case 5:
      return line5(d, op);
    case 6:
      return line6(d, op);
    case 7:
      return line7(d, op);
    case 8:
      return line8C(d, op, false);
    case 9:
      return line9D(d, op, false);
    case 0xB:
      return lineB(d, op);
    case 0xC:
      return line8C(d, op, true);
    case 0xD:
      return line9D(d, op, true);
    case 0xE:
      return lineE(d, op);
    default:
      return false;  // line A and line F
  }
}

}  // namespace

M68kInstruction m68kDisassemble(uint32_t address, const uint16_t words[M68K_LONGEST_INSTRUCTION_WORDS]) {
  Decoder d{address, words};
  uint32_t op = words[0];
  M68kInstruction out{};
  // A refused word is reported as two bytes long, however many extension words were read, so a
  // listing resumes at the very next word.
  if (!decode(d, op) || d.bad) {
    std::snprintf(out.text, sizeof out.text, "dc.w $%04x", op);
    out.length = 2;
    out.flow = M68kFlow::Illegal;
    return out;
  }
  // Copies the size of out.text, so the decoder's buffer must be at least as large; both are 64
  // bytes.
  std::memcpy(out.text, d.text, sizeof out.text);
  out.length = 2 * d.next;
  out.flow = d.flow;
  out.hasTarget = d.hasTarget;
  out.target = d.target;
  return out;
}
