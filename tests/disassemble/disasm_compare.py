#!/usr/bin/env python3
"""Our disassemblers against binutils' objdump.

For every instruction objdump lists, our text at the same address (from
disasm_dump) must equal objdump's after the normalisation below, and have the
same length; the only differences allowed are the forms listed in ON_PURPOSE,
each counted and printed.

Normalisation (both sides are brought to one form):
  * spacing: the mnemonic and the operands split at the first blank, blanks
    inside the operands dropped;
  * numbers: every number (objdump: decimal or 0x hex, bare hex for indexed
    displacements and absolute addresses; ours: $ hex or decimal) compared
    as its value; immediates as the value of the operation's size;
  * 68000 only, objdump's MIT operand syntax written in Motorola's:
    %a0@ (a0), %a0@+ (a0)+, %a0@- -(a0), %a0@(d) d(a0), %a0@(d,%d1:w)
    d(a0,d1.w), %pc@(t) t(pc), %fp a6; the size letter of the mnemonic
    (movel) as ours (move.l); register lists as the set of registers they
    name; abs.w and abs.l operands both as their address; linkw as link.

Modes:
  m68k-table     every opcode word 0000-FFFF twice, with two sets of extension words
  z80-table      every Z80 opcode with its prefixes (CB, ED, DD, FD, DD CB, FD CB)
  m68k-file F    a whole 68000 program (raw binary from address 0)
  z80-file F     a whole Z80 program
"""
import argparse
import os
import re
import subprocess
import sys

# ---------------------------------------------------------------- running

def run_ours(dump, cpu, path, slot=0):
    out = subprocess.run([dump, cpu, path] + ([str(slot)] if slot else []), check=True,
                         capture_output=True, text=True).stdout
    lines = {}
    for line in out.splitlines():
        offset, length, text = line.split(" ", 2)
        lines[int(offset, 16)] = (int(length), text)
    return lines


def run_objdump(objdump, machine, path):
    out = subprocess.run([objdump, "-D", "-z", "-b", "binary", "-m", machine, path], check=True,
                         capture_output=True, text=True).stdout
    entries = []
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$", line)
        if m:
            entries.append([int(m.group(1), 16), m.group(3).strip(), 0])
        else:
            m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*$", line)  # continuation bytes
            if m and entries:
                continue
    size = os.path.getsize(path)
    for i, entry in enumerate(entries):
        entry[2] = (entries[i + 1][0] if i + 1 < len(entries) else size) - entry[0]
    return entries

# ---------------------------------------------------------------- 68000

M68K_SIZED = re.compile(r"^(ori|andi|subi|addi|eori|cmpi|move|movea|movem|movep|negx|clr|neg|not|tst|"
                        r"ext|chk|addq|subq|or|and|sub|suba|subx|add|adda|addx|cmp|cmpa|cmpm|eor|"
                        r"divu|divs|mulu|muls|asl|asr|lsl|lsr|roxl|roxr|rol|ror|"
                        r"b(?:ra|sr|hi|ls|cc|cs|ne|eq|vc|vs|pl|mi|ge|lt|gt|le))([bwls])$")
SIZE_MASK = {"b": 0xFF, "w": 0xFFFF, "l": 0xFFFFFFFF, "s": 0xFF}
M68K_REGISTER_ORDER = ["d%d" % i for i in range(8)] + ["a%d" % i for i in range(7)] + ["sp"]


def m68k_mnemonic(text):
    """(base, size letter or '') from either side's mnemonic."""
    if text in (".short", "dc.w"):
        return "dc.w", ""
    if "." in text:
        base, size = text.split(".", 1)
        return base, size
    m = M68K_SIZED.match(text)
    if m and text not in ("bcc", "bcs", "bls", "bhi"):  # conditions that end in a size letter
        return m.group(1), m.group(2)
    return text, ""


def number(text):
    text = text.strip()
    negative = text.startswith("-")
    if negative:
        text = text[1:]
    if text.startswith("$"):
        value = int(text[1:], 16)
    elif text.startswith("0x"):
        value = int(text, 16)
    elif re.fullmatch(r"[0-9]+", text):
        value = int(text)
    else:
        raise ValueError("not a number: " + text)
    return -value if negative else value


def hex_number(text):
    value = int(text, 16)
    return value - (1 << 64) if value >= 1 << 63 else value


def m68k_register(name):
    name = name.lstrip("%")
    return {"fp": "a6", "a7": "sp"}.get(name, name)


def register_set(text):
    names = set()
    for part in text.split("/"):
        ends = [m68k_register(p) for p in part.split("-")]
        if len(ends) == 2:
            first, last = M68K_REGISTER_ORDER.index(ends[0]), M68K_REGISTER_ORDER.index(ends[1])
            names.update(M68K_REGISTER_ORDER[first:last + 1])
        else:
            names.add(ends[0])
    return "{" + ",".join(r for r in M68K_REGISTER_ORDER if r in names) + "}"


def split_operands(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        current += ch
    if current:
        parts.append(current)
    return parts


def m68k_operand_objdump(op, size):
    op = op.replace(" ", "")
    m = re.fullmatch(r"<.*>", op)
    if op.startswith("#"):
        return "#%d" % (number(op[1:]) & SIZE_MASK.get(size, 0xFFFFFFFF))
    m = re.fullmatch(r"%(\w+)@\+", op)
    if m:
        return "(%s)+" % m68k_register(m.group(1))
    m = re.fullmatch(r"%(\w+)@-", op)
    if m:
        return "-(%s)" % m68k_register(m.group(1))
    m = re.fullmatch(r"%(\w+)@", op)
    if m:
        return "(%s)" % m68k_register(m.group(1))
    m = re.fullmatch(r"%(\w+)@\(([^,]+)\)", op)
    if m:
        base = m68k_register(m.group(1))
        return "%d(%s)" % (number(m.group(2)), base)
    m = re.fullmatch(r"%(\w+)@\(([^,]+),%(\w+):([wl])\)", op)
    if m:  # the displacement in bare hex
        return "%d(%s,%s.%s)" % (hex_number(m.group(2)), m68k_register(m.group(1)),
                                 m68k_register(m.group(3)), m.group(4))
    if re.fullmatch(r"(%\w+[-/]?)+", op) and ("-" in op or "/" in op):
        return register_set(op)
    if op.startswith("%"):
        return m68k_register(op)
    return "%d" % (number(op) & 0xFFFFFFFF)


def m68k_operand_ours(op, size):
    if op.startswith("#"):
        return "#%d" % (number(op[1:]) & SIZE_MASK.get(size, 0xFFFFFFFF))
    m = re.fullmatch(r"(-?\$[0-9a-f]+)\((\w+)\)", op)
    if m:
        return "%d(%s)" % (number(m.group(1)), m.group(2))
    m = re.fullmatch(r"(-?\$[0-9a-f]+)\((\w+),(\w+)\.([wl])\)", op)
    if m:
        return "%d(%s,%s.%s)" % (number(m.group(1)), m.group(2), m.group(3), m.group(4))
    if re.fullmatch(r"\$[0-9a-f]+(\.w)?", op):
        return "%d" % (number(op.split(".")[0]) & 0xFFFFFFFF)
    if re.fullmatch(r"[da][0-7](-[da][0-7]|-sp)?(/.*)?|sp", op) and ("-" in op or "/" in op):
        return register_set(op)
    if op in ("0",):
        return "{}"
    return op


def m68k_normal(text, objdump):
    text = text.strip()
    mnemonic, _, operands = text.partition(" ")
    base, size = m68k_mnemonic(mnemonic)
    if base == "linkw":
        base = "link"
    if base == "dc.w":
        return "dc.w %d" % number(operands.replace("$", "0x") if not objdump else operands)
    convert = m68k_operand_objdump if objdump else m68k_operand_ours
    operand_size = "w" if base == "stop" else size  # STOP's immediate is a word
    ops = [convert(op, operand_size) for op in split_operands(operands.replace(" ", ""))] if operands else []
    return base + ("." + size if size else "") + " " + ",".join(ops)


def m68k_on_purpose(word, ours, theirs):
    """The form a difference belongs to, or None."""
    if word >> 12 == 0xF and ours.startswith("dc.w"):
        return "line F: objdump decodes coprocessor instructions, the 68000 raises its line-F exception"
    if (word & 0xF0F8) == 0x5008 and ours.startswith("dc.w") and re.match(r"(addq|subq)b ", theirs):
        return "addq.b/subq.b to an address register: objdump decodes it, the 68000 takes it as illegal"
    if theirs.startswith(".short") and ((word & 0xF038) == 0x1008 or word == 0x083C):
        return ("move.b from an address register, btst #n,#imm: objdump calls them .short, this core runs "
                "them (as it always has)")
    if word in (0x4AFA, 0x4AFB, 0x4AFD) and ours.startswith("dc.w") and theirs.startswith("swbeg"):
        return "4afa, 4afb, 4afd: objdump's swbeg pseudo-instruction, an illegal word to the 68000"
    if re.search(r"\)@\(|@\([^)]*:[wl]:[248]\)", theirs) and "(" in ours:
        return ("index words with bits 8-10 set: objdump reads the 68020's scale or full format, "
                "the 68000 ignores those bits")
    return None

# ---------------------------------------------------------------- Z80

def z80_normal(text, objdump):
    text = text.strip()
    mnemonic, _, operands = text.partition(" ")
    if mnemonic == "sli":
        mnemonic = "sll"
    operands = operands.replace(" ", "")

    def value(m):
        return str(number(m.group(0)))
    operands = re.sub(r"\$[0-9a-f]+|0x[0-9a-f]+", value, operands)
    return (mnemonic + " " + operands).strip()


ED_MIRRORS = {0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C,  # neg
              0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D,  # retn
              0x4E, 0x66, 0x6E, 0x76, 0x7E}  # im


def z80_on_purpose(code, ours, theirs, our_length, their_length):
    if code[0] == 0xED and code[1] in ED_MIRRORS and theirs.startswith("defb"):
        return "ED mirrors of neg, retn and im: objdump shows defb, we the instruction the chip runs"
    if code[0] in (0xDD, 0xFD) and theirs.startswith("defb") and their_length == 1 and our_length > 1:
        return ("DD/FD before an instruction without HL: objdump shows the prefix as defb, we the "
                "instruction it leads to (one step of the core)")
    return None

# ---------------------------------------------------------------- comparing

class Tally:
    def __init__(self):
        self.compared = 0
        self.failures = []
        self.purposes = {}

    def report(self, name):
        for purpose, count in sorted(self.purposes.items()):
            print("  on purpose (%d): %s" % (count, purpose))
        for failure in self.failures[:40]:
            print("  DIFFERS " + failure)
        print("%s: %d instructions compared, %d differ on purpose, %d differ" %
              (name, self.compared, sum(self.purposes.values()), len(self.failures)))
        return 1 if self.failures or self.compared == 0 else 0


def compare(tally, offset, ours, theirs, normal, on_purpose):
    our_length, our_text = ours
    their_length, their_text = theirs
    tally.compared += 1
    try:
        a, b = normal(our_text, False), normal(their_text, True)
    except ValueError as error:
        a, b = our_text, "%s (%s)" % (their_text, error)
    if a == b and our_length == their_length:
        return
    purpose = on_purpose(our_text, their_text, our_length, their_length)
    if purpose:
        tally.purposes[purpose] = tally.purposes.get(purpose, 0) + 1
        return
    tally.failures.append("%06x: ours %r (%d) [%s]  objdump %r (%d) [%s]" %
                          (offset, our_text, our_length, a, their_text, their_length, b))


def m68k_table(args):
    tally = Tally()
    extension_sets = [(0x7834, 0x3012, 0x2806, 0x5041), (0xD041, 0xC0FE, 0x9083, 0xB0C1)]
    for n, words in enumerate(extension_sets):
        path = os.path.join(args.work, "m68k_table_%d.bin" % n)
        with open(path, "wb") as f:
            for op in range(0x10000):
                for w in (op,) + words + (0x4E71,):
                    f.write(bytes([w >> 8, w & 0xFF]))
        ours = run_ours(args.dump, "68000", path, 12)
        theirs = {e[0]: (e[2], e[1]) for e in run_objdump(args.m68k_objdump, "m68k:68000", path)}
        for op in range(0x10000):
            offset = op * 12
            if offset not in theirs:
                tally.failures.append("%04x: objdump lost the slot's start" % op)
                continue
            compare(tally, offset, ours[offset], theirs[offset], m68k_normal,
                    lambda o, t, ol, tl, word=op: m68k_on_purpose(word, o, t))
    return tally.report("68000 table")


def m68k_file(args, path):
    tally = Tally()
    with open(path, "rb") as f:
        data = f.read()
    ours = run_ours(args.dump, "68000", path, 2)  # our text at every word
    for offset, text, length in run_objdump(args.m68k_objdump, "m68k:68000", path):
        if offset % 2 or offset not in ours:
            continue
        word = (data[offset] << 8) | data[offset + 1]
        compare(tally, offset, ours[offset], (length, text), m68k_normal,
                lambda o, t, ol, tl, word=word: m68k_on_purpose(word, o, t))
    return tally.report(os.path.basename(path))


Z80_SLOT = 8


def z80_codes():
    tail = [0x34, 0x12]
    for prefix in ([], [0xCB], [0xED], [0xDD], [0xFD]):
        for op in range(256):
            yield prefix + [op] + tail
    for prefix in (0xDD, 0xFD):
        for d in (0x05, 0xFE):
            for op in range(256):
                yield [prefix, 0xCB, d, op] + tail


def z80_table(args):
    tally = Tally()
    codes = list(z80_codes())
    path = os.path.join(args.work, "z80_table.bin")
    with open(path, "wb") as f:
        for code in codes:
            f.write(bytes(code + [0] * (Z80_SLOT - len(code))))
    ours = run_ours(args.dump, "z80", path, Z80_SLOT)
    theirs = {e[0]: (e[2], e[1]) for e in run_objdump(args.z80_objdump, "z80-full", path)}
    for i, code in enumerate(codes):
        offset = i * Z80_SLOT
        if offset not in theirs:
            tally.failures.append("%s: objdump lost the slot's start" % bytes(code).hex())
            continue
        their = theirs[offset]
        our = ours[offset]
        # A lone prefix in objdump's listing: the instruction it leads to is its next line.
        compare(tally, offset, our, their, z80_normal,
                lambda o, t, ol, tl, code=code: z80_on_purpose(code, o, t, ol, tl))
        if code[0] in (0xDD, 0xFD) and their[0] == 1 and our[0] > 1 and offset + 1 in theirs:
            rest = theirs[offset + 1]
            if z80_normal(our[1], False) != z80_normal(rest[1], True) or our[0] != 1 + rest[0]:
                tally.failures.append("%s: ours %r, objdump's instruction after the prefix %r" %
                                      (bytes(code).hex(), our[1], rest[1]))
    return tally.report("Z80 table")


def z80_file(args, path):
    tally = Tally()
    with open(path, "rb") as f:
        data = f.read()
    ours = run_ours(args.dump, "z80", path, 1)
    for offset, text, length in run_objdump(args.z80_objdump, "z80-full", path):
        if offset not in ours:
            continue
        code = list(data[offset:offset + 4]) + [0] * 4
        compare(tally, offset, ours[offset], (length, text), z80_normal,
                lambda o, t, ol, tl, code=code: z80_on_purpose(code, o, t, ol, tl))
    return tally.report(os.path.basename(path))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dump", required=True)
    parser.add_argument("--m68k-objdump", required=True)
    parser.add_argument("--z80-objdump", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("mode")
    parser.add_argument("file", nargs="?")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    if args.mode == "m68k-table":
        return m68k_table(args)
    if args.mode == "z80-table":
        return z80_table(args)
    if args.mode == "m68k-file":
        return m68k_file(args, args.file)
    if args.mode == "z80-file":
        return z80_file(args, args.file)
    print("unknown mode " + args.mode)
    return 2


if __name__ == "__main__":
    sys.exit(main())
