#!/usr/bin/env python3
"""Writes the ROM set a driver file loads, from the buffers its load lines fill.

The inverse of a load: the program (a 68000 binary, big endian, as linked),
the tiles of each layer (one pen byte a pixel, tile after tile, as a
decoder makes them), the Z80 program and the OKI sample ROM are put into
the program ROM, the graphics image, the Z80 program and the sample ROM as
the driver's decode and load lines read them, and each ROM file is cut out
again under the name its load line gives. Loading the set through the same
driver gives back exactly what went in: the same program, the same tiles at
the same tile numbers. Bytes no input fills are 0xFF, as an erased EPROM
reads, so graphics nobody drew are pen 15 (transparent).

  --program FILE             the program, from 68000 address 0
  --tiles LAYER:FIRST:FILE   the tiles of a layer (scroll1, sprites, scroll2,
                             scroll3), the file's first tile at tile number
                             FIRST of the layer's set (0x prefix for hex)
  --z80 FILE, --samples FILE the Z80 program and the sample ROM, from 0
  -o OUT                     OUT.zip (deflated members) or, with --folder,
                             a folder of plain files

The planar scroll-2 layout is not written (its tiles cannot be given here).

Usage: write_romset.py DRIVER [--program FILE] [--tiles LAYER:FIRST:FILE]...
       [--z80 FILE] [--samples FILE] [--folder] -o OUT
"""
import argparse
import os
import sys
import zipfile

ERASED = 0xFF
LAYER_TILE = {"scroll1": 8, "sprites": 16, "scroll2": 16, "scroll3": 32}


class DriverError(Exception):
    pass


# ---- the driver file ----------------------------------------------------------
def tokens(text):
    """The driver's tokens: quoted ones whole, comments (between two lone #) left out."""
    out, i, n, comment = [], 0, len(text), False
    while i < n:
        while i < n and text[i].isspace():
            i += 1
        if i >= n:
            break
        if text[i] == '"':
            end = text.find('"', i + 1)
            end = n if end < 0 else end
            token, i = text[i + 1:end], end + 1
        else:
            start = i
            while i < n and not text[i].isspace():
                i += 1
            token = text[start:i]
        if token == "#":
            comment = not comment
        elif not comment:
            out.append(token)
    return out


def hex_value(token):
    digits = token[2:] if token[:2].lower() == "0x" else token
    try:
        return int(digits, 16)
    except ValueError:
        raise DriverError("not a hex number: %r" % token)


class Reader:
    def __init__(self, words):
        self.words, self.at = words, 0

    def seek(self, name):
        for i, w in enumerate(self.words):
            if w.lower() == name.lower():
                self.at = i + 1
                return True
        return False

    def next(self):
        if self.at >= len(self.words):
            raise DriverError("the driver ends inside a section")
        self.at += 1
        return self.words[self.at - 1]

    def peek(self):
        return self.words[self.at] if self.at < len(self.words) else "["


def load_lines(reader, ends):
    """Load lines until a token that ends the section: (pair, file1, file2, size, offset)."""
    lines = []
    while not ends(reader.peek()):
        keyword = reader.next()
        if keyword.upper() == "LOADROMEVENODD":
            f1, f2 = reader.next(), reader.next()
            lines.append((True, f1, f2, hex_value(reader.next()), hex_value(reader.next())))
        else:
            f1 = reader.next()
            lines.append((False, f1, None, hex_value(reader.next()), hex_value(reader.next())))
    return lines


def read_driver(text):
    r = Reader(tokens(text))
    d = {}
    if not r.seek("[graphics]"):
        raise DriverError("no [graphics] section")
    r.next()
    d["image_size"] = hex_value(r.next())
    if r.peek().upper() == "USEALTERNATEPIXELFORMAT":
        r.next()
        d["alternate"] = True
    d["graphics_loads"] = load_lines(r, lambda t: t.startswith("D"))
    decodes = {}
    r.next()
    decodes["scroll1"] = ("chars", [hex_value(r.next()) for _ in range(3)])
    keyword = r.next().upper()
    decodes["sprites"] = ("tiles16", [hex_value(r.next()) for _ in range(4)], keyword == "DECODESPRITES")
    keyword = r.next().upper()
    if keyword in ("DECODESCROLL2", "DECODESCROLL2X"):
        decodes["scroll2"] = ("tiles16", [hex_value(r.next()) for _ in range(4)], keyword == "DECODESCROLL2")
    else:
        decodes["scroll2"] = ("planar", [hex_value(r.next()) for _ in range(7)])
    keyword = r.next().upper()
    decodes["scroll3"] = ("tiles32", [hex_value(r.next()) for _ in range(4)], keyword == "DECODESCROLL3")
    d["decodes"] = decodes
    if not r.seek("ROMSIZE"):
        raise DriverError("no ROMSIZE")
    d["rom_size"] = hex_value(r.next())
    d["program_loads"] = []
    if r.seek("[program]"):
        while not r.peek().startswith("["):
            keyword = r.next().upper()
            if keyword == "LOADROMEVENODD":
                f1, f2 = r.next(), r.next()
                d["program_loads"].append(("pair", f1, f2, hex_value(r.next()), hex_value(r.next())))
            elif keyword == "LOADROM16SWAP":
                f1 = r.next()
                d["program_loads"].append(("swap", f1, None, hex_value(r.next()), hex_value(r.next())))
    d["z80"], d["samples"] = None, None
    if r.seek("[sound]"):
        while not r.peek().startswith("["):
            keyword = r.next().upper()
            if keyword in ("Z80ROM", "SAMPLEROM"):
                target = "z80" if keyword == "Z80ROM" else "samples"
                d[target] = (hex_value(r.next()), load_lines(r, lambda t: t.startswith("[") or t.upper() in (
                    "Z80ROM", "SAMPLEROM")))
            else:
                raise DriverError("[sound] holds %r" % keyword)
    return d


# ---- the graphics image: the decoders run backwards ---------------------------------
def plane_bytes(pens8, alternate):
    planes = [0, 0, 0, 0]
    for k, pen in enumerate(pens8):
        if alternate:  # pen = 8 b2 + 4 b3 + 2 b0 + b1
            pen = (pen >> 1 & 1) | (pen & 1) << 1 | (pen >> 3 & 1) << 2 | (pen >> 2 & 1) << 3
        for p in range(4):
            if pen >> p & 1:
                planes[p] |= 0x80 >> k
    return planes


def put_group(image, g, plane, pens8, alternate):
    b0, b1, b2, b3 = plane_bytes(pens8, alternate)
    for at, value in ((g, b0), (g + 1, b1), (g + plane, b2), (g + plane + 1, b3)):
        if at >= len(image):
            raise DriverError("a decode line reads past the graphics image at %x" % at)
        image[at] = value


def encode_tile(image, decode, index, rows, alternate):
    kind, values = decode[0], decode[1]
    if kind == "chars":
        offset, plane = values[1], values[2]
        s = offset + 16 * index
        for r in range(8):
            put_group(image, s + 2 * r, plane, rows[r], alternate)
    elif kind == "tiles16":
        offset, plane, half = values[1], values[2], values[3]
        s = offset + 32 * index
        for r in range(16):
            left, right = rows[r][:8], rows[r][8:]
            base, halfpens = (right, left) if decode[2] else (left, right)
            put_group(image, s + 2 * r, plane, base, alternate)
            put_group(image, s + half + 2 * r, plane, halfpens, alternate)
    elif kind == "tiles32":
        offset, plane, h = values[1], values[2], values[3]
        s = offset + 128 * index
        for r in range(32):
            if decode[2]:
                places = (s + h + 4 * r, s + 4 * r, s + h + 4 * r + 2, s + 4 * r + 2)
            else:
                places = (s + 4 * r, s + h + 4 * r, s + 4 * r + 2, s + h + 4 * r + 2)
            for part, g in enumerate(places):
                put_group(image, g, plane, rows[r][part * 8:part * 8 + 8], alternate)
    else:
        raise DriverError("the planar scroll-2 layout is not written")


def encode_layer(image, driver, layer, first, pens):
    size = LAYER_TILE[layer]
    area = size * size
    if len(pens) % area:
        raise DriverError("%s: %d pen bytes are no whole number of %dx%d tiles" % (layer, len(pens), size, size))
    decode = driver["decodes"][layer]
    count = decode[1][0]
    for k in range(len(pens) // area):
        if first + k >= count:
            raise DriverError("%s: tile %#x is past the %#x tiles the driver decodes" % (layer, first + k, count))
        tile = pens[k * area:(k + 1) * area]
        rows = [tile[r * size:(r + 1) * size] for r in range(size)]
        encode_tile(image, decode, first + k, rows, driver.get("alternate", False))


# ---- the ROM files: the load lines run backwards ------------------------------------
def cut_out(files, name, data):
    if name in files and files[name] != data:
        raise DriverError("two load lines want different contents of %s" % name)
    files[name] = bytes(data)


def check_room(buffer, line, what):
    pair, _, _, size, offset = line[:5]
    if offset + size * (2 if pair in (True, "pair") else 1) > len(buffer):
        raise DriverError("a load line reaches past the %s" % what)


def graphics_files(files, image, lines):
    for line in lines:
        check_room(image, line, "graphics image")
        pair, f1, f2, size, offset = line
        if pair:  # image byte offset + 2i is file2's byte i, offset + 2i + 1 file1's
            cut_out(files, f1, image[offset + 1:offset + 2 * size:2])
            cut_out(files, f2, image[offset:offset + 2 * size:2])
        else:
            cut_out(files, f1, image[offset:offset + size])


def program_files(files, program, lines):
    for line in lines:
        check_room(program, line, "program ROM")
        kind, f1, f2, size, offset = line
        if kind == "pair":  # file1 the 68000's even bytes
            cut_out(files, f1, program[offset:offset + 2 * size:2])
            cut_out(files, f2, program[offset + 1:offset + 2 * size:2])
        else:  # each word low byte first
            words = program[offset:offset + size]
            swapped = bytearray(len(words))
            swapped[0::2], swapped[1::2] = words[1::2], words[0::2]
            cut_out(files, f1, swapped)


def sound_files(files, buffer, lines, what):
    for line in lines:
        check_room(buffer, line, what)
        pair, f1, f2, size, offset = line
        if pair:  # file1 on the even addresses
            cut_out(files, f1, buffer[offset:offset + 2 * size:2])
            cut_out(files, f2, buffer[offset + 1:offset + 2 * size:2])
        else:
            cut_out(files, f1, buffer[offset:offset + size])


def filled(data, size, what):
    if len(data) > size:
        raise DriverError("the %s is %d bytes, the driver's buffer %d" % (what, len(data), size))
    return bytearray(data) + bytearray([ERASED]) * (size - len(data))


def rom_set(driver, program=b"", tiles=(), z80=b"", samples=b""):
    """The ROM files by name."""
    image = bytearray([ERASED]) * driver["image_size"]
    for layer, first, pens in tiles:
        encode_layer(image, driver, layer, first, pens)
    files = {}
    graphics_files(files, image, driver["graphics_loads"])
    program_files(files, filled(program, driver["rom_size"], "program"), driver["program_loads"])
    for key, what, data in (("z80", "Z80 program", z80), ("samples", "sample ROM", samples)):
        if driver[key]:
            size, lines = driver[key]
            sound_files(files, filled(data, size, what), lines, what)
    return files


def write(files, out, folder=False):
    """The files as OUT.zip (deflated, sorted, fixed dates: the same bytes every time) or a folder."""
    if folder:
        os.makedirs(out, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        return
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(files):
            member = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            member.compress_type = zipfile.ZIP_DEFLATED
            member.external_attr = 0o644 << 16
            archive.writestr(member, files[name])
    os.replace(temporary, out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the ROM set a driver file loads.")
    parser.add_argument("driver")
    parser.add_argument("--program")
    parser.add_argument("--tiles", action="append", default=[])
    parser.add_argument("--z80")
    parser.add_argument("--samples")
    parser.add_argument("--folder", action="store_true")
    parser.add_argument("-o", "--out", required=True)
    args = parser.parse_args(argv[1:])
    try:
        with open(args.driver, encoding="latin-1") as f:
            driver = read_driver(f.read())
        tiles = []
        for given in args.tiles:
            parts = given.split(":", 2)
            if len(parts) != 3 or parts[0] not in LAYER_TILE:
                raise DriverError("--tiles wants LAYER:FIRST:FILE with LAYER one of %s: %s" %
                                  (", ".join(LAYER_TILE), given))
            tiles.append((parts[0], int(parts[1], 0), read(parts[2])))
        files = rom_set(driver, read(args.program) if args.program else b"", tiles,
                        read(args.z80) if args.z80 else b"", read(args.samples) if args.samples else b"")
        write(files, args.out, args.folder)
    except (DriverError, OSError, ValueError) as error:
        print("write_romset.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
