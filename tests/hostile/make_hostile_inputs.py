#!/usr/bin/env python3
"""Writes the hostile inputs the hostile-input tests feed the emulator.

Each is made here from the demo's ROM set and driver, so that the tests run
for anyone who has the repository:

  zip-name-truncated-to-254-false-match.zip   members whose names, cut to 254
      characters, end in the ROM names (the whole names do not)
  zip-infozip-streamed-data-descriptor.zip    as Info-ZIP writes to a pipe: zero
      CRC and sizes in the local headers, a data descriptor after each member
  zip-zero-length-member-says-not-found.zip   the first ROM an empty member
  zip-empty-says-span-disks.zip               an archive of no files at all
  fuzz_zip_reader-ubsan-null-memcpy-cdsize0.zip  one entry said, a directory of 0 bytes
  zip-false-not-enough-memory.zip             local headers giving 4 GiB of data
  zip-deflate-bomb-4GiB-member.zip            the first ROM a member that inflates
      to 4 GiB of zeros (4 MB of archive)
  zip-deflate-bomb-6x1GiB.zip                 every ROM a member that inflates to
      1 GiB of zeros
  drv-romname-escapes-romdir.drv              a load line naming ../../../etc/hostname
  drv-negative-image-size-allocates-4GiB.drv  a graphics image of -10000 bytes
  drv-100MB-program-tokens.drv                50 M stray tokens in [program] (100 MB)
  epm-record-score-50000.EPM                  the demo's high-score record, 50000

Usage: make_hostile_inputs.py --romset ZIP --driver DRV OUT NAME...
"""
import argparse
import os
import struct
import sys
import zipfile
import zlib

MIB = 1 << 20


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def zeros_stream(total):
    """A raw deflate stream of total zero bytes, made without compressing
    them all: after a full flush the compressor refers to nothing before it,
    so the deflated MiB of zeros repeats byte for byte."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = c.compress(bytes(MIB)) + c.flush(zlib.Z_FULL_FLUSH)
    middle = c.compress(bytes(MIB)) + c.flush(zlib.Z_FULL_FLUSH)
    if c.compress(bytes(MIB)) + c.flush(zlib.Z_FULL_FLUSH) != middle:
        raise SystemExit("zlib's flushed blocks do not repeat: no bomb can be made this way")
    count, rest = divmod(total, MIB)
    tail = c.compress(bytes(rest)) + c.flush(zlib.Z_FINISH)
    if count == 0:
        raise SystemExit("a bomb of less than a MiB is no bomb")
    return first + middle * (count - 1) + tail


class Member:
    def __init__(self, name, data=b"", method=8, payload=None, size=None, crc=None):
        self.name = name.encode()
        self.method = method
        self.payload = payload if payload is not None else (deflate(data) if method == 8 else data)
        self.size = len(data) if size is None else size
        self.crc = zlib.crc32(data) if crc is None else crc


def build_zip(members, streamed=False, local_compressed_size=None):
    """The archive's bytes; streamed: as written to a pipe (flag bit 3, an
    extended timestamp and a Unix extra field, as Info-ZIP adds them)."""
    archive, directory = bytearray(), bytearray()
    flags = 0x0008 if streamed else 0
    unix = struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 0, 4, 0)  # uid and gid 0
    local_extra = struct.pack("<HHBII", 0x5455, 9, 3, 0, 0) + unix if streamed else b""
    central_extra = struct.pack("<HHBI", 0x5455, 5, 3, 0) + unix if streamed else b""
    for m in members:
        offset = len(archive)
        compressed = len(m.payload) if local_compressed_size is None else local_compressed_size
        archive += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, m.method, 0, 0x21,
                               0 if streamed else m.crc, 0 if streamed else compressed,
                               0 if streamed else m.size, len(m.name), len(local_extra))
        archive += m.name + local_extra + m.payload
        if streamed:
            archive += struct.pack("<IIII", 0x08074B50, m.crc, len(m.payload), m.size)
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, flags, m.method, 0, 0x21, m.crc,
                                 len(m.payload), m.size, len(m.name), len(central_extra), 0, 0, 0, 0, offset)
        directory += m.name + central_extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(directory), len(archive), 0)
    return bytes(archive + directory + end)


def roms_of(romset):
    with zipfile.ZipFile(romset) as z:
        return [(info.filename, z.read(info)) for info in z.infolist()]


def lines_of(driver):
    with open(driver, encoding="utf-8") as f:
        return f.read().split("\n")


def after_section_lines(lines, section):
    """The index after the last non-blank line of the section."""
    start = lines.index(section)
    end = start + 1
    for i in range(start + 1, len(lines)):
        if lines[i].startswith("["):
            break
        if lines[i].strip():
            end = i + 1
    return end


def truncated_names(roms):
    # The name cut to 254 characters ends in the ROM's name.
    return build_zip([Member("d" * (254 - 1 - len(name)) + "/" + name + ".bak-this-is-not-the-file",
                             b"\x5a" * 40000, method=0) for name, _ in roms])


def zero_length_first(roms):
    (first, _), rest = roms[0], roms[1:]
    return build_zip([Member(first, b"", method=0)] + [Member(n, d) for n, d in rest])


def bomb_4gib(roms):
    (first, _), rest = roms[0], roms[1:]
    bomb = Member(first, method=8, payload=zeros_stream(0xFFFFFFFF), size=0xFFFFFFFF, crc=0)
    return build_zip([bomb] + [Member(n, d) for n, d in rest])


def bomb_each_1gib(roms):
    stream = zeros_stream(1 << 30)
    return build_zip([Member(n, method=8, payload=stream, size=1 << 30, crc=0) for n, _ in roms])


def escaping_rom_name(lines):
    at = after_section_lines(lines, "[graphics]")
    last_load = max(i for i in range(lines.index("[graphics]"), at) if lines[i].startswith("LOADROM"))
    return lines[:last_load + 1] + ["LOADROM ../../../../../../../../../../etc/hostname 1 0"] + lines[last_load + 1:]


def negative_image(lines):
    return ["IMAGE -10000" if line.startswith("IMAGE ") else line for line in lines]


def write_tokens_driver(lines, path):
    at = after_section_lines(lines, "[program]")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines[:at]) + "\n")
        tokens = "x " * MIB
        for _ in range(50):
            f.write(tokens)
        f.write("\n" + "\n".join(lines[at:]))


def high_score_record(score_bcd):
    record = b"BD" + score_bcd
    return record + bytes([sum(record) & 0xFF]) + b"\xff" * (128 - 7)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the hostile inputs of the hostile-input tests.")
    parser.add_argument("--romset", required=True, help="the demo's ROM set (demo.zip)")
    parser.add_argument("--driver", required=True, help="the demo's driver (drv/demo.drv)")
    parser.add_argument("out", help="the folder to write them to")
    parser.add_argument("names", nargs="+")
    args = parser.parse_args(argv[1:])
    roms = roms_of(args.romset)
    lines = lines_of(args.driver)
    archives = {
        "zip-name-truncated-to-254-false-match.zip": lambda: truncated_names(roms),
        "zip-infozip-streamed-data-descriptor.zip": lambda: build_zip([Member(n, d) for n, d in roms],
                                                                      streamed=True),
        "zip-zero-length-member-says-not-found.zip": lambda: zero_length_first(roms),
        "zip-empty-says-span-disks.zip": lambda: build_zip([]),
        "fuzz_zip_reader-ubsan-null-memcpy-cdsize0.zip":
            lambda: struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, 0, 0, 0),
        "zip-false-not-enough-memory.zip": lambda: build_zip([Member(n, d) for n, d in roms],
                                                             local_compressed_size=0xFFFFFFFF),
        "zip-deflate-bomb-4GiB-member.zip": lambda: bomb_4gib(roms),
        "zip-deflate-bomb-6x1GiB.zip": lambda: bomb_each_1gib(roms),
        "drv-romname-escapes-romdir.drv": lambda: "\n".join(escaping_rom_name(lines)).encode(),
        "drv-negative-image-size-allocates-4GiB.drv": lambda: "\n".join(negative_image(lines)).encode(),
        "epm-record-score-50000.EPM": lambda: high_score_record(b"\x00\x05\x00\x00"),
    }
    os.makedirs(args.out, exist_ok=True)
    for name in args.names:
        path = os.path.join(args.out, name)
        if name == "drv-100MB-program-tokens.drv":
            write_tokens_driver(lines, path + ".part")
        elif name in archives:
            with open(path + ".part", "wb") as f:
                f.write(archives[name]())
        else:
            raise SystemExit("no such hostile input: " + name)
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
