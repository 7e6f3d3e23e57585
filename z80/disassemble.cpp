// The Z80 disassembler, decoding by the opcode's x, y, z fields as the
// core's tables are built.
#include "z80/disassemble.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kConditions[8] = {"nz", "z", "nc", "c", "po", "pe", "p", "m"};
constexpr const char* kAlu[8] = {"add a,", "adc a,", "sub ", "sbc a,", "and ", "xor ", "or ", "cp "};
constexpr const char* kRotations[8] = {"rlc", "rrc", "rl", "rr", "sla", "sra", "sll", "srl"};
constexpr const char* kAccumulator[8] = {"rlca", "rrca", "rla", "rra", "daa", "cpl", "scf", "ccf"};
// Rows are y - 4 and columns z: ED B0 has y = 6 and z = 0, so row 2, column 0 gives "ldir". The
// last two rows are the repeating forms.
constexpr const char* kBlock[4][4] = {{"ldi", "cpi", "ini", "outi"},
                                      {"ldd", "cpd", "ind", "outd"},
                                      {"ldir", "cpir", "inir", "otir"},
                                      {"lddr", "cpdr", "indr", "otdr"}};
constexpr uint8_t kInterruptModes[8] = {0, 0, 1, 2, 0, 0, 1, 2};

// The state of one decoding. The byte cursor and the text only move forward, so operand bytes must
// be taken in the order they lie in memory, even where the text names them in another order. index
// is set before the opcode behind a prefix is decoded, because hl(), r() and memoryOperand()
// choose their names by it.
struct Decoder {
  uint16_t address;
  const uint8_t* bytes;
  uint32_t at = 0;  // bytes taken
  int index = 0;    // 0 HL, 1 IX, 2 IY
  bool displacementRead = false;
  int8_t displacement = 0;
  char text[32] = {};
  size_t used = 0;
  Z80Flow flow = Z80Flow::Next;
  bool conditional = false;
  bool hasTarget = false;
  uint16_t target = 0;

  // After the fourth byte this gives 0 and leaves at alone, so the length cannot pass 4.
  uint8_t byte() { return at < Z80_LONGEST_INSTRUCTION ? bytes[at++] : 0; }
  uint16_t word() {
    // The low byte comes first in memory and needs its own statement, since C++ does not fix which
    // side of the | below is evaluated first.
    uint8_t low = byte();
    return uint16_t(low | (byte() << 8));
  }
  [[gnu::format(printf, 2, 3)]] void put(const char* format, ...) {
    if (used >= sizeof text - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    // vsnprintf returns the length the whole piece would have had, so a cut-off piece is clamped
    // to 31. Later calls then return at once and the terminator stays in place.
    if (n > 0) used = used + size_t(n) < sizeof text ? used + size_t(n) : sizeof text - 1;
  }
  const char* hl() const { return index == 0 ? "hl" : index == 1 ? "ix" : "iy"; }
  // (HL) or (IX+d); the displacement byte comes right after the opcode.
  void memoryOperand() {
    if (index == 0) {
      put("(hl)");
      return;
    }
    // decodeCb has already taken the displacement of a DD CB form; taking it again would swallow a
    // byte that is not part of the operand.
    if (!displacementRead) {
      displacement = int8_t(byte());
      displacementRead = true;
    }
    // The negation is done in int, so a displacement of -128 prints as "-$80" without overflow.
    put("(%s%c$%02x)", hl(), displacement < 0 ? '-' : '+', displacement < 0 ? -displacement : displacement);
  }
  // r[n]: B C D E H L (HL) A, H and L becoming IXH/IXL (IYH/IYL) after a
  // prefix unless the instruction also has an (IX+d) operand.
  void r(uint32_t n, bool plainHl = false) {
    static const char* kNames[8] = {"b", "c", "d", "e", "h", "l", "", "a"};
    if (n == 6) {
      memoryOperand();
    } else if ((n == 4 || n == 5) && index && !plainHl) {
      put("%s%c", hl(), n == 4 ? 'h' : 'l');
    } else {
      put("%s", kNames[n]);
    }
  }
  void rp(uint32_t p) {
    static const char* kNames[4] = {"bc", "de", "", "sp"};
    put("%s", p == 2 ? hl() : kNames[p]);
  }
  // Like rp, but pair 3 is AF instead of SP; PUSH and POP use this set.
  void rp2(uint32_t p) {
    static const char* kNames[4] = {"bc", "de", "", "af"};
    put("%s", p == 2 ? hl() : kNames[p]);
  }
  void relative() {
    int8_t d = int8_t(byte());
    hasTarget = true;
    // Counted from the end of the instruction, which at has reached once the offset is taken. For
    // 18 FE at $1000, at is 2 and d is -2, so the target is $1000 again. The cast wraps at 64K.
    target = uint16_t(address + at + d);
    put("$%04x", target);
  }
  void absoluteTarget() {
    hasTarget = true;
    target = word();
    put("$%04x", target);
  }
};

// x = 0.
void lineX0(Decoder& d, uint32_t y, uint32_t z) {
  uint32_t p = y >> 1, q = y & 1;
  switch (z) {
    case 0:
      if (y == 0) {
        d.put("nop");
      } else if (y == 1) {
        d.put("ex af,af'");
      } else {
        // Only y = 3, the plain JR, always jumps; DJNZ and the four JR cc can fall through. Opcode
        // $28 has y = 5, so kConditions[1] gives "jr z,".
        if (y < 4)
          d.put(y == 2 ? "djnz " : "jr ");
        else
          d.put("jr %s,", kConditions[y - 4]);
        d.flow = y == 3 ? Z80Flow::Jump : Z80Flow::Branch;
        d.relative();
      }
      return;
    case 1:
      if (q == 0) {
        d.put("ld ");
        d.rp(p);
        d.put(",$%04x", d.word());
      } else {
        d.put("add %s,", d.hl());
        d.rp(p);
      }
      return;
    // q = 1 loads from memory and q = 0 stores. p picks the operands: A through BC or DE, then HL
    // (or the index register) and A at a 16-bit address.
    case 2: {
      static const char* kPointers[2] = {"(bc)", "(de)"};
      if (p < 2) {
        d.put(q ? "ld a,%s" : "ld %s,a", kPointers[p]);
      } else if (p == 2) {
        uint16_t nn = d.word();
        if (q)
          d.put("ld %s,($%04x)", d.hl(), nn);
        else
          d.put("ld ($%04x),%s", nn, d.hl());
      } else {
        uint16_t nn = d.word();
        d.put(q ? "ld a,($%04x)" : "ld ($%04x),a", nn);
      }
      return;
    }
    case 3:
      d.put(q ? "dec " : "inc ");
      d.rp(p);
      return;
    case 4:
    case 5:
      d.put(z == 4 ? "inc " : "dec ");
      d.r(y);
      return;
    case 6:
      d.put("ld ");
      // After a prefix r() takes the displacement here, ahead of the immediate byte: DD 36 05 10
      // is "ld (ix+$05),$10".
      d.r(y);
      d.put(",$%02x", d.byte());
      return;
    default:
      d.put("%s", kAccumulator[y]);
      return;
  }
}

// Marks a call and its target. For CALL, absoluteTarget must have run before, as it reads and
// prints the address that is passed in here; RST has no address bytes, so its target is printed
// here.
void callOrRestart(Decoder& d, bool restart, uint16_t target) {
  d.flow = Z80Flow::Call;
  d.hasTarget = true;
  d.target = target;
  if (restart) d.put("rst $%02x", target);
}

void decodeCb(Decoder& d) {
  if (d.index) {  // DD CB d op: the displacement comes before the opcode
    d.displacement = int8_t(d.byte());
    d.displacementRead = true;
  }
  uint8_t op = d.byte();
  uint32_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  bool indexed = d.index != 0;
  if (x == 0) {
    d.put("%s ", kRotations[y]);
  } else {
    d.put("%s %u,", x == 1 ? "bit" : x == 2 ? "res" : "set", y);
  }
  if (indexed) {
    d.memoryOperand();
    // The undocumented forms also load the result into a register; BIT has
    // no result.
    if (z != 6 && x != 1) {
      d.put(",");
      // With index cleared, r() names plain H and L: DD CB 05 04 is "rlc (ix+$05),h", not "ixh".
      // This has to wait until memoryOperand has printed the index register.
      d.index = 0;
      d.r(z);
    }
  } else {
    d.r(z);
  }
}

// index is 0 here, because decodeMain stops at a DD or FD that stands before ED, so rp(2) gives
// HL.
void decodeEd(Decoder& d) {
  uint8_t op = d.byte();
  uint32_t x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  static const char* kRegisters[8] = {"b", "c", "d", "e", "h", "l", "", "a"};
  if (x == 1) {
    switch (z) {
      case 0:
        d.put("in %s,(c)", y == 6 ? "f" : kRegisters[y]);
        return;
      case 1:
        d.put("out (c),%s", y == 6 ? "0" : kRegisters[y]);
        return;
      case 2:
        d.put(q ? "adc hl," : "sbc hl,");
        d.rp(p);
        return;
      case 3: {
        // Both directions carry the address, so it is taken before q is looked at. ED 6B prints
        // the same "ld hl,(...)" as opcode 2A; only the length, 4 against 3, tells them apart.
        uint16_t nn = d.word();
        if (q) {
          d.put("ld ");
          d.rp(p);
          d.put(",($%04x)", nn);
        } else {
          d.put("ld ($%04x),", nn);
          d.rp(p);
        }
        return;
      }
      case 4:
        d.put("neg");
        return;
      case 5:
        d.put(y == 1 ? "reti" : "retn");
        d.flow = Z80Flow::Return;
        return;
      case 6:
        d.put("im %u", kInterruptModes[y]);
        return;
      default: {
        static const char* kTransfers[6] = {"ld i,a", "ld r,a", "ld a,i", "ld a,r", "rrd", "rld"};
        if (y < 6) {
          d.put("%s", kTransfers[y]);
          return;
        }
        // y = 6 and 7 leave the switch and end at the defb line below, like the other opcodes
        // without an instruction.
        break;
      }
    }
  } else if (x == 2 && y >= 4 && z <= 3) {
    d.put("%s", kBlock[y - 4][z]);
    if (y >= 6) d.flow = Z80Flow::Repeat;
    return;
  }
  d.put("defb $ed,$%02x", op);
}

// Returns false, with nothing written, for CB, DD, ED and FD. decodeMain deals with those four
// before it calls, which is why it can ignore the result.
bool lineX3(Decoder& d, uint32_t y, uint32_t z) {
  uint32_t p = y >> 1, q = y & 1;
  switch (z) {
    case 0:
      d.put("ret %s", kConditions[y]);
      d.flow = Z80Flow::Return;
      d.conditional = true;
      return true;
    case 1:
      if (q == 0) {
        d.put("pop ");
        d.rp2(p);
      } else if (p == 0) {
        d.put("ret");
        d.flow = Z80Flow::Return;
      } else if (p == 1) {
        d.put("exx");
      } else if (p == 2) {
        d.put("jp (%s)", d.hl());
        // The address is in a register, so hasTarget stays false; a jump does not imply a usable
        // target.
        d.flow = Z80Flow::Jump;
      } else {
        d.put("ld sp,%s", d.hl());
      }
      return true;
    case 2:
      d.put("jp %s,", kConditions[y]);
      // conditional stays false here: Branch already says the jump may not be taken, while Call
      // and Return need the flag to show it.
      d.flow = Z80Flow::Branch;
      d.absoluteTarget();
      return true;
    case 3:
      switch (y) {
        case 0:
          d.put("jp ");
          d.flow = Z80Flow::Jump;
          d.absoluteTarget();
          return true;
        case 2:
          d.put("out ($%02x),a", d.byte());
          return true;
        case 3:
          d.put("in a,($%02x)", d.byte());
          return true;
        case 4:
          d.put("ex (sp),%s", d.hl());
          return true;
        case 5:
          d.put("ex de,hl");
          return true;
        case 6:
          d.put("di");
          return true;
        case 7:
          d.put("ei");
          return true;
        default:
          return false;  // CB: decoded by the caller
      }
    case 4:
      d.put("call %s,", kConditions[y]);
      d.conditional = true;
      d.absoluteTarget();
      callOrRestart(d, false, d.target);
      return true;
    case 5:
      if (q == 0) {
        d.put("push ");
        d.rp2(p);
        return true;
      }
      if (p == 0) {
        d.put("call ");
        d.absoluteTarget();
        callOrRestart(d, false, d.target);
        return true;
      }
      return false;  // the prefixes
    case 6:
      d.put("%s$%02x", kAlu[y], d.byte());
      return true;
    default:
      // Opcode FF has y = 7, so the target is 56 and the text "rst $38".
      callOrRestart(d, true, uint16_t(y * 8));
      return true;
  }
}

void decodeMain(Decoder& d) {
  uint8_t op = d.byte();
  uint32_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if (op == 0xDD || op == 0xFD) {
    // Looks at the next byte without taking it. Before another prefix the length stays 1, so the
    // next decoding starts at that prefix. Otherwise the call below takes the byte, and it
    // recurses only once because that byte is not DD or FD.
    uint8_t next = d.bytes[d.at];
    if (next == 0xDD || next == 0xFD || next == 0xED) {
      d.put("defb $%02x", op);  // a prefix before another prefix is a step of its own
      return;
    }
    d.index = op == 0xDD ? 1 : 2;
    decodeMain(d);
    return;
  }
  if (op == 0xCB) return decodeCb(d);
  if (op == 0xED) return decodeEd(d);
  if (x == 0) return lineX0(d, y, z);
  if (x == 1) {
    // $76 has y = 6 and z = 6, the place of a load from (HL) to (HL), so it must be caught before
    // the general load.
    if (op == 0x76) {
      d.put("halt");
      d.flow = Z80Flow::Halt;
      return;
    }
    // With an (IX+d) operand the other register is H or L itself.
    bool plain = y == 6 || z == 6;
    // DD 66 05 gives "ld h,(ix+$05)", while DD 65, without a memory operand, gives "ld ixh,ixl".
    d.put("ld ");
    d.r(y, plain);
    d.put(",");
    d.r(z, plain);
    return;
  }
  if (x == 2) {
    d.put("%s", kAlu[y]);
    d.r(z);
    return;
  }
  lineX3(d, y, z);
}

}  // namespace

Z80Instruction z80Disassemble(uint16_t address, const uint8_t bytes[Z80_LONGEST_INSTRUCTION]) {
  Decoder d{address, bytes};
  decodeMain(d);
  Z80Instruction out{};
  // Both buffers hold 32 bytes and must keep the same size. The decoder's starts zeroed, so the
  // copy is terminated.
  std::memcpy(out.text, d.text, sizeof out.text);
  out.length = d.at;
  out.flow = d.flow;
  out.conditional = d.conditional;
  out.hasTarget = d.hasTarget;
  out.target = d.target;
  return out;
}
