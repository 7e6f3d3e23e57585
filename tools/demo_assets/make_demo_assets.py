#!/usr/bin/env python3
"""Draws the demo game's graphics and writes them as board graphics ROM files.

Everything is drawn here from code: the 8x8 font of scroll 1, the 16x16 tiles
of scroll 2, the 32x32 tiles of scroll 3 and the 16x16 sprite sheet. The
pictures are then encoded in the bit-plane layout that drv/demo.drv tells the
loader to decode, so loading the demo decodes its graphics exactly like a
real game's:

  graphics image (0x10000 bytes)
    0x0000  scroll-1 characters  DECODECHARS    80  0000 0800
    0x1000  scroll-2 tiles       DECODESCROLL2X 40  1000 1000 0800  (half area right)
    0x3000  scroll-3 tiles       DECODESCROLL3  20  3000 2000 1000  (half area left)
    0x8000  sprites              DECODESPRITES  100 8000 4000 2000  (half area left)

  ROM files
    bdemo.g1, bdemo.g2  LOADROMEVENODD, 0x4000 each: image 0x0000-0x7FFF
                        (image byte 2i comes from bdemo.g2, 2i+1 from bdemo.g1)
    bdemo.g3            one file of 0x8000 bytes at image 0x8000

Usage: make_demo_assets.py OUTDIR [--pens DIR] [--preview DIR]
--pens also writes the drawn pens of each set as the decoders must produce
them (scroll1.pens, sprites.pens, scroll2.pens, scroll3.pens: one byte a
pixel, tile after tile, rows top to bottom), for the tests.
--preview also writes PNG sheets of every set (pens shown as grey levels, pen
15 as magenta) to look at the drawings.
"""
import argparse
import math
import os
import struct
import sys
import zlib

TRANSPARENT = 15

IMAGE_SIZE = 0x10000
CHARS = dict(count=0x80, offset=0x0000, plane=0x0800)
SCROLL2 = dict(count=0x40, offset=0x1000, plane=0x1000, half=0x0800, half_first=False)
SCROLL3 = dict(count=0x20, offset=0x3000, plane=0x2000, half=0x1000, half_first=True)
SPRITES = dict(count=0x100, offset=0x8000, plane=0x4000, half=0x2000, half_first=True)


class Tile:
    """A square of pens, filled with one pen at first."""

    def __init__(self, size, pen=TRANSPARENT):
        self.size = size
        self.pens = [[pen] * size for _ in range(size)]

    def put(self, x, y, pen):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pens[y][x] = pen

    def get(self, x, y):
        return self.pens[y][x]

    def rect(self, x0, y0, x1, y1, pen):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, pen)


class Picture:
    """A larger drawing that is cut into tiles afterwards."""

    def __init__(self, width, height, pen=TRANSPARENT):
        self.width, self.height = width, height
        self.pens = [[pen] * width for _ in range(height)]

    def put(self, x, y, pen):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pens[y][x] = pen

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pens[y][x]
        return TRANSPARENT

    def cut(self, size):
        tiles = []
        for ty in range(0, self.height, size):
            for tx in range(0, self.width, size):
                tile = Tile(size)
                for y in range(size):
                    for x in range(size):
                        tile.put(x, y, self.pens[ty + y][tx + x])
                tiles.append(tile)
        return tiles

    def outline(self, pen):
        """Pen 0 around every drawn pixel that borders transparency."""
        edge = []
        for y in range(self.height):
            for x in range(self.width):
                if self.pens[y][x] != TRANSPARENT:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    if self.get(x + dx, y + dy) not in (TRANSPARENT, pen):
                        edge.append((x, y))
                        break
        for x, y in edge:
            self.pens[y][x] = pen


# ---- the font ---------------------------------------------------------------
# 5 x 7 glyphs, one string of five columns per row, '#' set. Drawn for this
# demo; characters the game never prints are left blank.
FONT = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "'": ["..#..", "..#..", ".#...", ".....", ".....", ".....", "....."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
}


def draw_characters():
    """Character code = ASCII code. Pen 1 is the letter, pen 2 its shadow."""
    chars = [Tile(8) for _ in range(CHARS["count"])]
    for ch, rows in FONT.items():
        tile = chars[ord(ch)]
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                if cell == "#":
                    if tile.get(x + 2, y + 1) == TRANSPARENT:
                        tile.put(x + 2, y + 1, 2)
                    tile.put(x + 1, y, 1)
    # 0x7F: a solid block with a frame, used for the title bar.
    block = chars[0x7F]
    block.rect(0, 0, 8, 8, 3)
    block.rect(0, 0, 8, 1, 4)
    block.rect(0, 7, 8, 8, 5)
    return chars


# ---- scroll 3: the far background (32 x 32) --------------------------------
# Pens: 0-7 sky from dark to light, 8 and 9 stars, 10-13 mountain rock from
# light to dark, 14 snow. Scroll 3 is drawn as the bottom layer, where pen 15
# shows colour 15 of its palette: the star tiles use it as their sky.
def sky_pen(y, band):
    """Dithered gradient over two pens per 32-row band."""
    base = band * 2
    return base + (1 if (y * 2 + (y & 1)) > 40 + ((y * 7) % 5) else 0)


def draw_scroll3():
    tiles = [Tile(32, 0) for _ in range(SCROLL3["count"])]
    for band in range(3):
        plain, starry = tiles[band * 2], tiles[band * 2 + 1]
        for y in range(32):
            for x in range(32):
                pen = sky_pen(y, band)
                plain.put(x, y, pen)
                starry.put(x, y, TRANSPARENT if pen == 0 else pen)
        for i, (sx, sy) in enumerate(((5, 7), (19, 3), (27, 22), (11, 26), (23, 14))):
            bright = 8 if i % 2 == 0 else 9
            starry.put(sx, sy, bright)
            if i % 2 == 0:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    starry.put(sx + dx, sy + dy, 9)

    def rock(x, y):
        # Slanted strata and a few cracks, seamless from tile to tile.
        band = ((y + x // 2) // 4) % 4
        crack = (x * 7 + y * 3) % 32 == 0
        return 13 if crack else 10 + band

    # 6: slope up, 7: slope down, 8: rock, 9: rock with a snow ridge,
    # 10: flat ridge top.
    for index, top in ((6, lambda x: 31 - x), (7, lambda x: x), (10, lambda x: 6)):
        tile = tiles[index]
        for y in range(32):
            for x in range(32):
                edge = top(x)
                if y < edge:
                    tile.put(x, y, sky_pen(y, 2))
                elif y < edge + 3:
                    tile.put(x, y, 14)
                else:
                    tile.put(x, y, rock(x, y))
    for y in range(32):
        for x in range(32):
            tiles[8].put(x, y, rock(x, y))
            snow = abs((x + 2 * y) % 24 - 12) < 2 and y < 12
            tiles[9].put(x, y, 14 if snow else rock(x, y))
    return tiles


# ---- scroll 2: the near layer (16 x 16) ------------------------------------
# Pens: 0 outline, 1-4 brick and soil from light to dark, 5-7 grass, 8-11
# metal from light to dark, 12 and 13 the bright bars in front of the
# sprites, 14 rivets and lamps, 15 transparent.
def draw_scroll2():
    tiles = [Tile(16) for _ in range(SCROLL2["count"])]
    grass, bricks, pil_l, pil_r, cap_l, cap_r, crate, girder = tiles[1:9]
    for y in range(16):
        for x in range(16):
            # bricks: rows of 8 x 4 bricks with mortar, shifted every row
            mortar = (y % 4 == 3) or ((x + (4 if (y // 4) % 2 else 0)) % 8 == 7)
            bricks.put(x, y, 4 if mortar else (1 + (x * 5 + y * 3) % 3))
            # grass: blades of different height over soil
            blade = 4 + ((x * 7) % 5)
            if y >= 8:
                grass.put(x, y, 3 if (x + y) % 5 else 4)
            elif y >= blade:
                grass.put(x, y, 5 + (x + y) % 3)
    for tile, left in ((pil_l, True), (pil_r, False)):
        for y in range(16):
            for x in range(16):
                shade = 8 + (x // 4 if left else 3 - x // 4)
                tile.put(x, y, shade)
            # bars that stand in front of the sprites
            for bx in ((3, 4, 10, 11) if left else (4, 5, 11, 12)):
                tile.put(bx, y, 12 if bx % 2 else 13)
        tile.put(7, 7, 14)
        tile.put(8, 7, 14)
    for tile, left in ((cap_l, True), (cap_r, False)):
        for y in range(16):
            for x in range(16):
                if y < 4:
                    continue
                tile.put(x, y, 8 if y < 7 else (9 if left else 10))
                if y in (4, 15):
                    tile.put(x, y, 0)
        tile.put(3 if left else 12, 9, 14)
    for y in range(16):
        for x in range(16):
            border = x in (0, 15) or y in (0, 15)
            diagonal = x == y or x == 15 - y
            crate.put(x, y, 0 if border else 2 if diagonal else 3)
            if 3 <= y <= 12:
                hole = (x % 8) in (3, 4) and 6 <= y <= 9
                girder.put(x, y, TRANSPARENT if hole else (8 if y in (3, 12) else 10))
    return tiles


# ---- sprites (16 x 16, a sheet of 16 tiles per row) ------------------------
# Palettes set by the program: 0 the player, 1 the enemies, 2 shots and
# explosions, 3 the edge markers. Pen 15 is transparent.
PLAYER_CODE = 0x00      # 2 x 2 tiles: 0x00 0x01 / 0x10 0x11
PLAYER_FLAME_CODE = 0x20  # the same ship with the long flame
SHOT_CODE = 0x02
ENEMY_CODE = 0x03       # 2 x 1 tiles: 0x03 0x04
EXPLOSION_CODE = 0x05   # four frames 0x05-0x08
MARKER_CODE = 0x0A      # 2 x 2 tiles: 0x0A 0x0B / 0x1A 0x1B


def inside_polygon(px, py, points):
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def fill_polygon(picture, points, pen, ox=0, oy=0):
    for y in range(picture.height):
        for x in range(picture.width):
            if inside_polygon(x + 0.5 - ox, y + 0.5 - oy, points):
                picture.put(x, y, pen)


def draw_ship(long_flame):
    """The player: a ship facing right. Pen 4 (the cockpit) is used nowhere
    else on the screen, so tests can find the ship by its colour."""
    ship = Picture(32, 32)
    hull = [(3, 12), (18, 10), (30, 16), (18, 22), (3, 20)]
    wing_top = [(7, 11), (13, 3), (18, 3), (16, 11)]
    wing_bottom = [(7, 21), (16, 21), (18, 29), (13, 29)]
    fill_polygon(ship, wing_top, 3)
    fill_polygon(ship, wing_bottom, 3)
    fill_polygon(ship, hull, 2)
    for y in range(32):
        for x in range(32):
            if ship.get(x, y) == 2 and y <= 13:
                ship.put(x, y, 1)  # light from above
    fill_polygon(ship, [(17, 13), (24, 16), (17, 19)], 4)  # cockpit
    for y in range(14, 19):
        for x in range(0 if long_flame else 1, 3):
            ship.put(x, y, 6 if y in (14, 18) else 5)
    if long_flame:
        ship.put(0, 16, 5)
    ship.outline(0)
    return ship.cut(16)


def draw_shot():
    shot = Tile(16)
    for x in range(2, 14):
        for y in range(6, 10):
            core = 7 <= y <= 8 and x >= 5
            shot.put(x, y, 2 if core else 1)
    shot.put(14, 7, 1)
    shot.put(14, 8, 1)
    return shot


def draw_enemy():
    """A fish-like craft facing left, with its fin on top, so both mirrors
    show."""
    enemy = Picture(32, 16)
    fill_polygon(enemy, [(1, 9), (8, 4), (22, 4), (30, 1), (28, 9), (30, 14), (22, 13), (8, 13)], 1)
    fill_polygon(enemy, [(10, 4), (16, 0), (20, 4)], 2)  # fin
    for y in range(16):
        for x in range(32):
            if enemy.get(x, y) == 1 and y >= 10:
                enemy.put(x, y, 3)
    enemy.put(6, 7, 4)
    enemy.put(7, 7, 4)
    enemy.put(6, 8, 4)
    enemy.outline(0)
    return enemy.cut(16)


def draw_explosion(frame):
    tile = Tile(16)
    radius = 2 + frame * 2
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if abs(d - radius) < 1.2:
                tile.put(x, y, 1 + frame % 2)
            elif d < radius - 1.2 and (x * 3 + y * 5 + frame) % 4 == 0:
                tile.put(x, y, 3)
    return tile


def draw_marker():
    """A 32 x 32 marker shaped like a flag on a pole, leaning to the upper
    right: every mirror of it looks different."""
    marker = Picture(32, 32)
    for y in range(4, 30):
        marker.put(5, y, 1)
        marker.put(6, y, 1)
    fill_polygon(marker, [(7, 4), (28, 8), (7, 16)], 2)
    fill_polygon(marker, [(2, 28), (10, 28), (10, 31), (2, 31)], 3)
    marker.outline(0)
    return marker.cut(16)


def draw_sprites():
    sheet = [Tile(16) for _ in range(SPRITES["count"])]

    def place_block(code, tiles, width):
        for i, tile in enumerate(tiles):
            sheet[code + (i // width) * 16 + i % width] = tile

    place_block(PLAYER_CODE, draw_ship(False), 2)
    place_block(PLAYER_FLAME_CODE, draw_ship(True), 2)
    sheet[SHOT_CODE] = draw_shot()
    place_block(ENEMY_CODE, draw_enemy(), 2)
    for frame in range(4):
        sheet[EXPLOSION_CODE + frame] = draw_explosion(frame)
    place_block(MARKER_CODE, draw_marker(), 2)
    return sheet


# ---- encoding into the board's bit planes ------------------------------------
def plane_bytes(pens8):
    """The four plane bytes of eight pixels, pixel k in bit 7-k."""
    planes = [0, 0, 0, 0]
    for k, pen in enumerate(pens8):
        for p in range(4):
            if pen >> p & 1:
                planes[p] |= 0x80 >> k
    return planes


def put_group(image, g, plane_offset, pens8):
    b0, b1, b2, b3 = plane_bytes(pens8)
    image[g], image[g + 1] = b0, b1
    image[g + plane_offset], image[g + plane_offset + 1] = b2, b3


def encode_characters(image, chars, layout):
    for i, tile in enumerate(chars):
        s = layout["offset"] + 16 * i
        for r in range(8):
            put_group(image, s + 2 * r, layout["plane"], tile.pens[r])


def encode_tiles16(image, tiles, layout):
    for i, tile in enumerate(tiles):
        s = layout["offset"] + 32 * i
        for r in range(16):
            left, right = tile.pens[r][:8], tile.pens[r][8:]
            base, half = (right, left) if layout["half_first"] else (left, right)
            put_group(image, s + 2 * r, layout["plane"], base)
            put_group(image, s + layout["half"] + 2 * r, layout["plane"], half)


def encode_tiles32(image, tiles, layout):
    h = layout["half"]
    for i, tile in enumerate(tiles):
        s = layout["offset"] + 128 * i
        for r in range(32):
            row = tile.pens[r]
            if layout["half_first"]:
                places = (s + h + 4 * r, s + 4 * r, s + h + 4 * r + 2, s + 4 * r + 2)
            else:
                places = (s + 4 * r, s + h + 4 * r, s + 4 * r + 2, s + h + 4 * r + 2)
            for part, g in enumerate(places):
                put_group(image, g, layout["plane"], row[part * 8:part * 8 + 8])


def rom_files(image):
    """Splits the image into the files drv/demo.drv loads."""
    low = image[0:0x8000]
    return {
        "bdemo.g1": bytes(low[1::2]),  # LOADROMEVENODD file 1: image bytes 2i + 1
        "bdemo.g2": bytes(low[0::2]),  # file 2: image bytes 2i
        "bdemo.g3": bytes(image[0x8000:0x10000]),
    }


# ---- previews ---------------------------------------------------------------
def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def preview(path, tiles, per_row, scale):
    size = tiles[0].size
    rows_of_tiles = (len(tiles) + per_row - 1) // per_row
    width, height = per_row * (size + 1) * scale, rows_of_tiles * (size + 1) * scale
    rows = [[40, 40, 40] * width for _ in range(height)]
    for i, tile in enumerate(tiles):
        ox, oy = (i % per_row) * (size + 1) * scale, (i // per_row) * (size + 1) * scale
        for y in range(size * scale):
            for x in range(size * scale):
                pen = tile.get(x // scale, y // scale)
                colour = (255, 0, 255) if pen == TRANSPARENT else (pen * 17,) * 3
                rows[oy + y][(ox + x) * 3:(ox + x) * 3 + 3] = colour
    write_png(path, width, height, rows)


def tile_pens(tiles):
    return bytes(pen for tile in tiles for row in tile.pens for pen in row)


def main(argv):
    parser = argparse.ArgumentParser(description="Draws the demo's graphics ROMs.")
    parser.add_argument("outdir")
    parser.add_argument("--pens")
    parser.add_argument("--preview")
    args = parser.parse_args(argv[1:])
    sets = {"scroll1": draw_characters(), "sprites": draw_sprites(), "scroll2": draw_scroll2(),
            "scroll3": draw_scroll3()}
    image = bytearray(IMAGE_SIZE)
    encode_characters(image, sets["scroll1"], CHARS)
    encode_tiles16(image, sets["scroll2"], SCROLL2)
    encode_tiles32(image, sets["scroll3"], SCROLL3)
    encode_tiles16(image, sets["sprites"], SPRITES)
    os.makedirs(args.outdir, exist_ok=True)
    for name, data in rom_files(image).items():
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(data)
    if args.pens:
        os.makedirs(args.pens, exist_ok=True)
        for name, tiles in sets.items():
            with open(os.path.join(args.pens, name + ".pens"), "wb") as f:
                f.write(tile_pens(tiles))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        preview(os.path.join(args.preview, "chars.png"), sets["scroll1"], 16, 3)
        preview(os.path.join(args.preview, "scroll2.png"), sets["scroll2"][:16], 8, 4)
        preview(os.path.join(args.preview, "scroll3.png"), sets["scroll3"][:16], 8, 3)
        preview(os.path.join(args.preview, "sprites.png"), sets["sprites"][:64], 16, 3)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
