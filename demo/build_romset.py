#!/usr/bin/env python3
"""Packs the demo's ROM set: splits the linked program into the ROM files of
drv/demo.drv and writes them with the graphics and sound ROMs into a zip
archive with deflated members.

  program 0x0000-0x7FFF  bdemo.p1e (68000 bytes 0, 2, 4 ...) and bdemo.p1o
                         (bytes 1, 3, 5 ...): LOADROMEVENODD 4000 0
  program 0x8000-0xFFFF  bdemo.p2, each word low byte first: LOADROM16SWAP
  Z80 program            bdemo.z80, 32 KB from address 0 (0xFF past the code,
                         as an erased EPROM reads)
  sample ROM             bdemo.oki, as oki-encode made it

Usage: build_romset.py PROGRAM.bin GRAPHICS_DIR Z80.bin SAMPLES.bin OUT.zip
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "romset_writer"))
import write_romset  # noqa: E402  (the zip writer of the ROM set tool)

ROM_SIZE = 0x10000
GRAPHICS = ("bdemo.g1", "bdemo.g2", "bdemo.g3")
Z80_ROM_SIZE = 0x8000
SAMPLE_ROM_SIZE = 0x4000


def split_program(program):
    if len(program) > ROM_SIZE:
        raise ValueError("program is %d bytes, the ROM holds %d" % (len(program), ROM_SIZE))
    rom = program + bytes(ROM_SIZE - len(program))
    code, tables = rom[:0x8000], rom[0x8000:]
    swapped = bytearray(len(tables))
    swapped[0::2], swapped[1::2] = tables[1::2], tables[0::2]
    return {"bdemo.p1e": code[0::2], "bdemo.p1o": code[1::2], "bdemo.p2": bytes(swapped)}


def sound_program(code):
    if len(code) > Z80_ROM_SIZE:
        raise ValueError("the Z80 program is %d bytes, the ROM holds %d" % (len(code), Z80_ROM_SIZE))
    return code + b"\xff" * (Z80_ROM_SIZE - len(code))


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        files = split_program(f.read())
    for name in GRAPHICS:
        with open(os.path.join(argv[2], name), "rb") as f:
            files[name] = f.read()
    with open(argv[3], "rb") as f:
        files["bdemo.z80"] = sound_program(f.read())
    with open(argv[4], "rb") as f:
        files["bdemo.oki"] = f.read()
    if len(files["bdemo.oki"]) != SAMPLE_ROM_SIZE:
        raise ValueError("the sample ROM is %d bytes, not %d" % (len(files["bdemo.oki"]), SAMPLE_ROM_SIZE))
    write_romset.write(files, argv[5])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
