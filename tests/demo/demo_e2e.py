#!/usr/bin/env python3
"""End-to-end tests of the demo game through bravik-headless.

Each case builds a run folder as scripts/run.sh does (bravik.ini, drv/demo.drv,
roms/demo.zip), runs the headless runner in it and checks what it printed, the
pictures it wrote and the EEPROM file it left. The runs are at ColourDepth 8,
whose pictures hold R3:G3:B2 colours, except where a case says otherwise.

  golden     hashes of chosen frames equal tests/golden/demo/hashes.txt, and the
             committed PNGs are those pictures (--update rewrites both)
  golden32   the same at ColourDepth 32 (hashes32.txt, frame_NNNNNN_32.png), and
             each full-colour picture rounded to R3:G3:B2 is the depth-8 picture
  movement   held arrow keys move the ship by two pixels a frame
  eeprom     a game's high score reaches demo.EPM and the next run's title
  frameskip  with Frameskip 2 one frame in three is drawn, the same picture as
             without frame skip, and the others repeat the last drawn one
  rowscroll  button C turns the row-scroll wave on scroll 2 on and off: only the
             lines with scroll-2 tiles change
  coins      the coin and start keys F1-F4 give and take credits
  duration   a one-credit game lasts 20 seconds of the board's 59.64 Hz (1,193
             frames of the game, one per frame of the board)
  sound      the WAV of the golden input's run equals tests/golden/demo/sound.txt
             (its SHA-256; --update rewrites it): 48,000 Hz, the run's length,
             heard and never clipped
  shot_sound a shot is heard: the run with one shot is the run without it
             until the shot's frame, then louder by the laser's phrase
  fade_sound at game over the music fades away; the title brings it back
  sf2_golden the demo built for the CPS-1 SDK's sf2 board, through drv/sf2.drv:
             its board runs the 68000 at 10 MHz, so its start-up is done one
             frame sooner and the run is one frame ahead: with the golden
             input one frame earlier its frame N is the demo's frame N + 1,
             every frame from the tenth on, and its frames before the golden
             ones are the committed golden pictures
  sf2_sound  its sound is the demo's one frame sooner: the same level, frame
             window by window (the sound program's ticks run from power-on,
             so the commands reach them a frame sooner, not by exact samples)
  sf2_state  a state saved in base-register mode loads into a new run, which
             then shows the frames the first run showed
  run600     the golden input's first 600 frames: every frame's hash at depth 32
             and at depth 8 and the WAV's SHA-256 equal tests/golden/demo/run600.txt
             (--update rewrites it). The listing is the Linux x86-64 build's; the
             arm64 build under QEMU and the Windows build under Wine are held to
             it byte for byte.
  crlf       the same 600 frames at depth 32 with the driver file and bravik.ini
             in Windows line ends (as the original's files were) give the
             listing's hashes

Usage: demo_e2e.py --runner EXE --source DIR --romset ZIP [--sf2-romset ZIP] --work DIR [--update] CASE
"""
import argparse
import array
import hashlib
import math
import os
import runpy
import shutil
import struct
import subprocess
import sys
import wave
import zlib

WIDTH, HEIGHT = 384, 224  # the displayed picture: window lines 16-239
GOLDEN_FRAMES = (40, 200, 400, 700, 1500)
SOUND_FRAMES = 1700  # the golden input's run through its game over and the fade
SAMPLE_RATE = 48000  # the output rate bravik.ini leaves at its default

# Picture colours (R3:G3:B2 scaled to 8 bits) of the demo's palettes.
YELLOW = (255, 255, 0)      # scroll 1 palette 1: numbers, titles
WHITE = (255, 255, 255)     # scroll 1 palette 0
CYAN = (0, 255, 255)        # scroll 1 palette 2
COCKPIT = (255, 0, 255)     # sprite palette 0 pen 4: only the ship has it


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- the runner -------------------------------------------------------------
class RunFolder:
    def __init__(self, args, name, frameskip=0, depth=8, line_end="\n"):
        self.args = args
        self.path = os.path.join(args.work, name)
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(os.path.join(self.path, "drv"))
        os.makedirs(os.path.join(self.path, "roms"))
        with open(os.path.join(args.source, "drv", "demo.drv"), newline="") as f:
            driver = f.read()
        with open(os.path.join(self.path, "drv", "demo.drv"), "w", newline="") as f:
            f.write(driver.replace("\r\n", "\n").replace("\n", line_end))
        shutil.copy(args.romset, os.path.join(self.path, "roms"))
        if args.sf2_romset:
            shutil.copy(os.path.join(args.source, "drv", "sf2.drv"), os.path.join(self.path, "drv"))
            shutil.copy(args.sf2_romset, os.path.join(self.path, "roms", "sf2.zip"))
        with open(os.path.join(self.path, "bravik.ini"), "w", newline="") as f:
            f.write(("Frameskip %d\nuseSwap no\ndebugMode no\nDrvdir drv/\nRomdir roms/\nColourDepth %d\n"
                     % (frameskip, depth)).replace("\n", line_end))

    def file(self, name):
        return os.path.join(self.path, name)

    def run(self, frames, presses=(), png_every=0, name="run", png_last=None, wav=None, driver="demo",
            state=()):
        """Runs the demo; returns the hashes of frames 1..frames."""
        command = [self.args.runner, "--frames", str(frames), "--hash"]
        if png_last:
            command += ["--png", png_last]
        if wav:
            command += ["--wav", wav]
        if presses:
            with open(self.file(name + ".input"), "w") as f:
                f.write("".join("%d %s %s\n" % press for press in presses))
            command += ["--input", name + ".input"]
        if png_every:
            command += ["--png-every", str(png_every), name + "_png"]
        command += list(state)
        command.append(driver)
        result = subprocess.run(command, cwd=self.path, capture_output=True, text=True, errors="replace")
        check(result.returncode == 0, "%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))
        hashes = []
        for line in result.stdout.splitlines():
            parts = line.split()
            if len(parts) == 2 and parts[0].isdigit():
                check(int(parts[0]) == len(hashes) + 1, "hash lines out of order: " + line)
                hashes.append(parts[1])
        check(len(hashes) == frames, "%d hash lines for %d frames" % (len(hashes), frames))
        return hashes

    def picture(self, name, frame):
        return read_png(self.file("%s_png/frame_%06d.png" % (name, frame)))


def hold(key, first, last):
    """Presses for a key held down for frames first..last."""
    return [(first, key, "down"), (last + 1, key, "up")]


def tap(key, frame):
    return hold(key, frame, frame + 1)


# ---- sound ------------------------------------------------------------------
def read_wav(path):
    """The samples of a 16-bit mono WAV file at SAMPLE_RATE."""
    with wave.open(path) as f:
        check((f.getnchannels(), f.getsampwidth(), f.getframerate()) == (1, 2, SAMPLE_RATE),
              "%s: %d channels of %d bytes at %d Hz" % (path, f.getnchannels(), f.getsampwidth(), f.getframerate()))
        samples = array.array("h")
        samples.frombytes(f.readframes(f.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def frame_sample(frame):
    """The first sample of a frame (frames count from 1) at 59.64 frames a second."""
    return (frame - 1) * SAMPLE_RATE * 25 // 1491


def rms(samples, first_frame, last_frame):
    """The level of frames first..last."""
    part = samples[frame_sample(first_frame):frame_sample(last_frame + 1)]
    return math.sqrt(sum(v * v for v in part) / max(1, len(part)))


# ---- pictures ---------------------------------------------------------------
def read_png_pixels(path):
    """An 8-bit RGB or RGBA PNG: (width, height, channels, rows of pixel tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    check(depth == 8 and colour_type in (2, 6) and interlace == 0,
          path + ": not 8-bit RGB or RGBA without interlace")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride, rows, previous = width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = line
    return width, height, channels, rows


def read_png(path):
    """An 8-bit RGB PNG as rows of (r, g, b) tuples."""
    _, _, channels, rows = read_png_pixels(path)
    check(channels == 3, path + ": not 8-bit RGB")
    return rows


# An 8-bit picture's field shows as its bits repeated (video/colour.h).
THREE_BITS = {v << 5 | v << 2 | v >> 1: v for v in range(8)}
TWO_BITS = {v * 0x55: v for v in range(4)}


def picture_hash(rows):
    """The runner's hash at depth 8: FNV-1a over the R3:G3:B2 bytes of the picture."""
    h = 0xCBF29CE484222325
    for row in rows:
        for r, g, b in row:
            byte = THREE_BITS[r] << 5 | THREE_BITS[g] << 2 | TWO_BITS[b]
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def full_colour_hash(rows):
    """The runner's hash at depth 32: FNV-1a over the red, green and blue bytes."""
    h = 0xCBF29CE484222325
    for row in rows:
        for pixel in row:
            for byte in pixel:
                h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def rounded_to_332(rows):
    """A full-colour picture as depth 8 shows it: the top 3, 3 and 2 bits, repeated."""
    three = {v: k for k, v in THREE_BITS.items()}
    two = {v: k for k, v in TWO_BITS.items()}
    return [[(three[r >> 5], three[g >> 5], two[b >> 6]) for r, g, b in row] for row in rows]


def colour_box(rows, colour):
    """(left, top, right, bottom, count) of the pixels of one colour."""
    points = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if pixel == colour]
    check(points, "no pixel of colour %s in the picture" % (colour,))
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys), len(points)


class Reader:
    """Reads scroll-1 text off a picture with the demo's own font."""

    def __init__(self, source):
        font = runpy.run_path(os.path.join(source, "tools", "demo_assets", "make_demo_assets.py"))["FONT"]
        # A glyph's letter pixels: column x + 1, row y of its 8 x 8 cell.
        self.glyphs = {ch: [(x + 1, y) for y, row in enumerate(rows) for x, cell in enumerate(row) if cell == "#"]
                       for ch, rows in font.items()}

    def text(self, rows, column, row, length, colour):
        """Screen text column/row as the demo prints it (rows 2-29 shown)."""
        out = ""
        for c in range(column, column + length):
            ox, oy = 8 * c, 8 * row - 16
            best, best_size = " ", 0
            for ch, pixels in self.glyphs.items():
                if len(pixels) > best_size and all(rows[oy + y][ox + x] == colour for x, y in pixels):
                    best, best_size = ch, len(pixels)
            out += best
        return out


# ---- the cases --------------------------------------------------------------
def golden_presses():
    return (tap("F3", 150) + tap("F1", 250) + hold("X", 260, 1300) + hold("RIGHT", 270, 330)
            + hold("UP", 340, 380) + hold("DOWN", 600, 640) + hold("LEFT", 650, 680))


def check_golden(args, depth):
    """Runs the golden input at a depth and compares with (or rewrites) its listing and PNGs."""
    suffix, hash_of = ("_32", full_colour_hash) if depth == 32 else ("", picture_hash)
    folder = RunFolder(args, "golden%d" % depth, depth=depth)
    frames = max(GOLDEN_FRAMES)
    hashes = folder.run(frames, golden_presses(), png_every=20, name="golden")
    golden_dir = os.path.join(args.source, "tests", "golden", "demo")
    listing = os.path.join(golden_dir, "hashes%s.txt" % ("32" if depth == 32 else ""))
    if args.update:
        os.makedirs(golden_dir, exist_ok=True)
        with open(listing, "w") as f:
            f.write("# frame hash: the demo's displayed picture at ColourDepth %d with tests/demo/demo_e2e.py's "
                    "golden input\n" % depth)
            for frame in GOLDEN_FRAMES:
                f.write("%d %s\n" % (frame, hashes[frame - 1]))
                shutil.copy(folder.file("golden_png/frame_%06d.png" % frame),
                            os.path.join(golden_dir, "frame_%06d%s.png" % (frame, suffix)))
        print("rewrote", listing)
        return folder
    expected = {}
    with open(listing) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                frame, value = line.split()
                expected[int(frame)] = value
    check(sorted(expected) == list(GOLDEN_FRAMES), "%s lists other frames than %s" % (listing, GOLDEN_FRAMES))
    for frame in GOLDEN_FRAMES:
        name = "frame_%06d%s.png" % (frame, suffix)
        committed = hash_of(read_png(os.path.join(golden_dir, name)))
        check(committed == expected[frame], "%s is not the picture of its hash" % name)
        check(hashes[frame - 1] == expected[frame],
              "frame %d: hash %s, golden %s (picture in %s)" % (frame, hashes[frame - 1], expected[frame],
                                                                folder.file("golden_png/frame_%06d.png" % frame)))
    check(len(set(hashes[frame - 1] for frame in GOLDEN_FRAMES)) == len(GOLDEN_FRAMES), "golden frames repeat")
    return folder


def case_golden(args):
    check_golden(args, 8)


def case_golden32(args):
    full = check_golden(args, 32)
    if args.update:
        return
    # The same frames at depth 8 are the full-colour pictures rounded: the two
    # depths draw the same layers, and 3:3:2 keeps the top bits of each channel.
    plain = RunFolder(args, "golden8", depth=8)
    plain.run(max(GOLDEN_FRAMES), golden_presses(), png_every=20, name="golden")
    for frame in GOLDEN_FRAMES:
        wide, narrow = full.picture("golden", frame), plain.picture("golden", frame)
        check(rounded_to_332(wide) == narrow, "frame %d at depth 32 does not round to its depth-8 picture" % frame)
        colours = set(pixel for row in wide for pixel in row)
        check(len(colours) > len(set(pixel for row in narrow for pixel in row)),
              "frame %d shows no more colours at depth 32 than at depth 8" % frame)


def case_movement(args):
    # A game is started so that the title texts are gone; the ship then flies
    # up to line 40, clear of the pillars whose bars stand in front of it.
    presses = (tap("F3", 20) + tap("F1", 30) + hold("UP", 40, 75) + hold("RIGHT", 100, 149)
               + hold("DOWN", 170, 179) + hold("LEFT", 200, 204))
    folder = RunFolder(args, "movement")
    folder.run(220, presses, png_every=10, name="move")
    boxes = {frame: colour_box(folder.picture("move", frame), COCKPIT) for frame in (90, 160, 190, 210)}
    left, top, right, bottom, count = boxes[90]
    # The ship's top left is at screen (48, 40) after 36 frames of UP from
    # (48, 112); its cockpit starts 17 pixels right and 13 down of it.
    check((left, top + 16) == (48 + 17, 40 + 13), "cockpit at %s at frame 90" % (boxes[90],))
    for frame, (dx, dy) in ((160, (100, 0)), (190, (100, 20)), (210, (90, 20))):
        got = boxes[frame]
        check(got == (left + dx, top + dy, right + dx, bottom + dy, count),
              "frame %d: cockpit %s, expected %s moved by (%d, %d)" % (frame, got, boxes[90], dx, dy))


def read_epm(folder):
    with open(folder.file("demo.EPM"), "rb") as f:
        data = f.read()
    check(len(data) == 128, "demo.EPM holds %d bytes" % len(data))
    return data


def epm_score(data):
    """The demo's record: 'B' 'D', the high score in BCD, the sum of bytes 0-5."""
    check(data[:2] == b"BD", "no high-score record in demo.EPM: %s" % data[:8].hex())
    check(sum(data[:6]) & 255 == data[6], "the record's sum is wrong: %s" % data[:8].hex())
    check(data[7:] == b"\xff" * 121, "bytes after the record changed")
    return data[2:6].hex()


def case_eeprom(args):
    reader = Reader(args.source)
    folder = RunFolder(args, "eeprom")
    presses = tap("F3", 100) + tap("F1", 130) + hold("X", 140, 1300) + hold("RIGHT", 140, 170)
    folder.run(1400, presses, png_every=100, name="first")
    title = folder.picture("first", 100)
    check(reader.text(title, 10, 25, 28, WHITE) == "EEPROM BLANK: HIGH SCORE SET",
          "first run's title: " + reader.text(title, 10, 25, 28, WHITE))
    check(reader.text(title, 22, 3, 8, YELLOW) == "00001000", "first run's high score is not the default")
    over = folder.picture("first", 1400)
    score = reader.text(over, 8, 3, 8, YELLOW)
    check(score.isdigit() and int(score) > 1000, "final score " + score)
    check(reader.text(over, 17, 15, 15, YELLOW) == "NEW HIGH SCORE!", "no new high score shown")
    check(reader.text(over, 17, 17, 15, CYAN) == "SAVED IN EEPROM", "the save was not confirmed")
    check(epm_score(read_epm(folder)) == score, "demo.EPM does not hold the score " + score)

    folder.run(100, png_every=100, name="second")
    title = folder.picture("second", 100)
    check(reader.text(title, 22, 3, 8, YELLOW) == score,
          "second run's high score %s, stored %s" % (reader.text(title, 22, 3, 8, YELLOW), score))
    check(reader.text(title, 10, 25, 27, WHITE) == "HIGH SCORE READ FROM EEPROM", "the record was not read")
    check(epm_score(read_epm(folder)) == score, "the second run changed demo.EPM")


def case_frameskip(args):
    frames = 150
    plain = RunFolder(args, "skip0").run(frames)
    skipped = RunFolder(args, "skip2", frameskip=2).run(frames)
    check(len(set(plain)) > 100, "the demo's pictures hardly change: the comparison would say nothing")
    for frame in range(1, frames + 1):
        i = frame - 1
        if i % 3 == 0:  # frames 1, 4, 7, ... are drawn
            check(skipped[i] == plain[i], "drawn frame %d differs from the run without frame skip" % frame)
        else:
            check(skipped[i] == skipped[i - 1], "skipped frame %d shows a new picture" % frame)


def case_rowscroll(args):
    plain = RunFolder(args, "wave0")
    waved = RunFolder(args, "wave1")
    a = plain.run(300, png_every=150, name="run")
    b = waved.run(300, tap("C", 100) + tap("C", 200), png_every=150, name="run")
    check(a[:99] == b[:99], "pictures differ before the wave was turned on")
    check(all(a[i] != b[i] for i in range(100, 199)), "the wave did not change every frame while on")
    check(a[201:] == b[201:], "pictures differ after the wave was turned off again")
    still, moved = plain.picture("run", 150), waved.picture("run", 150)
    # Scroll-2 map rows 0-4 hold no tiles: screen lines 0-63 (window 16-79)
    # must not change. Lines 72-191 cross the pillars, which any shift moves;
    # only the lines where the wave crosses zero (two in every 32) keep their
    # place. (The bricks and the grass below repeat every 8 and 16 pixels, so
    # some of their lines look the same shifted.)
    check(still[:64] == moved[:64], "lines without scroll-2 tiles changed")
    kept = [y for y in range(72, 192) if still[y] == moved[y]]
    check(len(kept) <= 8, "lines the wave did not move: %s" % kept)


def case_coins(args):
    # Coin 1 (F3) gives one credit, coin 2 (F4) two; start 1 (F1) needs one
    # and plays 20 seconds, start 2 (F2) needs two and plays 40; no start
    # without enough credits.
    reader = Reader(args.source)
    folder = RunFolder(args, "coins")
    presses = (tap("F1", 80) + tap("F4", 100) + tap("F3", 110) + tap("F2", 130)
               + tap("F1", 150) + tap("F3", 165) + tap("F3", 170))
    folder.run(180, presses, png_every=10, name="coins")

    def credit(frame):
        return reader.text(folder.picture("coins", frame), 9, 28, 1, YELLOW)

    def time_left(frame):
        return reader.text(folder.picture("coins", frame), 34, 28, 7, WHITE)

    check(credit(90) == "0" and time_left(90).strip() == "", "F1 without a credit started a game")
    check(credit(120) == "3", "two coins gave %s credits" % credit(120))
    check(credit(140) == "1", "start 2 left %s credits" % credit(140))
    check(reader.text(folder.picture("coins", 140), 34, 28, 4, WHITE) == "TIME", "start 2 did not start a game")
    check(reader.text(folder.picture("coins", 140), 39, 28, 2, YELLOW) == "40", "start 2 plays 40 seconds")
    check(credit(160) == "1", "start 1 during a game took a credit")
    check(credit(180) == "3", "coins during a game are lost")


def case_duration(args):
    # Start 1 at frame START: the game shows from that frame on. Without a shot
    # fired, the score is one point for every frame of the game played.
    reader = Reader(args.source)
    folder = RunFolder(args, "duration")
    start = 120  # the title has faded in
    presses = tap("F3", 100) + tap("F1", start)

    def status(rows):
        return {"time": reader.text(rows, 34, 28, 4, WHITE), "left": reader.text(rows, 39, 28, 2, YELLOW),
                "score": reader.text(rows, 8, 3, 8, YELLOW), "frame": reader.text(rows, 40, 3, 6, YELLOW)}

    folder.run(start, presses, png_every=1, name="begin")
    before, first = status(folder.picture("begin", start - 1)), status(folder.picture("begin", start))
    check(before["time"] == "    " and first["time"] == "TIME", "the game does not show from frame %d" % start)
    check(first["left"] == "20", "the game starts with %s seconds" % first["left"])
    # Its 1,193rd frame is the last: it shows the game over, and the frame
    # before still the last second. The game's frame counter goes up by one
    # a frame of the board.
    end = start + 1192
    for frame, playing in ((end - 1, True), (end, False)):
        folder.run(frame, presses, name="end", png_last="end.png")
        shown = status(read_png(folder.file("end.png")))
        counted = int(shown["frame"]) - int(first["frame"])
        check(counted == frame - start, "%d frames of the board, %d of the game" % (frame - start, counted))
        check((shown["time"] == "TIME") == playing, "frame %d: the game %s" % (frame, "ended" if playing else "goes on"))
        if playing:
            check(shown["left"] == "01", "the game's last frame but one shows %s seconds" % shown["left"])
    check(shown["score"] == "00001193", "the game played %s frames, not 1193" % shown["score"])
    seconds = (end - start + 1) / 59.64
    check(19.8 <= seconds <= 20.2, "the game lasted %d frames, %.3f s" % (end - start + 1, seconds))


def case_sound(args):
    folder = RunFolder(args, "sound")
    folder.run(SOUND_FRAMES, golden_presses(), name="sound", wav="sound.wav")
    with open(folder.file("sound.wav"), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    listing = os.path.join(args.source, "tests", "golden", "demo", "sound.txt")
    if args.update:
        with open(listing, "w") as f:
            f.write("# frames sha256: the demo's WAV from bravik-headless --wav with tests/demo/demo_e2e.py's "
                    "golden input\n%d %s\n" % (SOUND_FRAMES, digest))
        print("rewrote", listing)
        return
    samples = read_wav(folder.file("sound.wav"))
    check(len(samples) == SOUND_FRAMES * SAMPLE_RATE * 25 // 1491, "%d samples for %d frames" % (len(samples),
                                                                                               SOUND_FRAMES))
    peak = max(abs(v) for v in samples)
    check(2000 < peak < 32000, "the sound peaks at %d" % peak)
    check(rms(samples, 1, 60) > 300, "the title's music is not heard")
    with open(listing) as f:
        expected = [line.split() for line in f if line.strip() and not line.startswith("#")]
    check(expected == [[str(SOUND_FRAMES), digest]],
          "the WAV's SHA-256 is %s, golden %s (the file: %s)" % (digest, expected, folder.file("sound.wav")))


def case_shot_sound(args):
    # Frame SHOT presses fire in the title: the laser starts within a tick
    # of the sound program (1/128 s) after the frame's command.
    shot = 200
    quiet = RunFolder(args, "no_shot")
    quiet.run(shot + 60, name="quiet", wav="quiet.wav")
    fired = RunFolder(args, "shot")
    fired.run(shot + 60, tap("X", shot), name="fired", wav="fired.wav")
    a, b = read_wav(quiet.file("quiet.wav")), read_wav(fired.file("fired.wav"))
    check(len(a) == len(b), "the two runs' WAVs differ in length")
    first = next((i for i in range(len(a)) if a[i] != b[i]), None)
    check(first is not None, "the shot is not heard")
    seconds = (first - frame_sample(shot)) / SAMPLE_RATE
    check(-0.005 <= seconds <= 1 / 59.64 + 1 / 128 + 0.005,
          "the sound changed %.3f s after the start of the shot's frame" % seconds)
    laser = [b[i] - a[i] for i in range(first, first + int(0.15 * SAMPLE_RATE))]
    level = math.sqrt(sum(v * v for v in laser) / len(laser))
    check(level > 500, "the laser's level is only %.0f" % level)


def case_fade_sound(args):
    # A one-credit game without a shot: it ends at frame OVER, whose frame
    # starts the fade; the title comes back 240 frames later (the game-over
    # screen and the picture's fade out) with the tune from the top.
    start, over = 120, 120 + 1192
    folder = RunFolder(args, "fade")
    folder.run(over + 420, tap("F3", 100) + tap("F1", start), name="fade", wav="fade.wav")
    samples = read_wav(folder.file("fade.wav"))
    playing = rms(samples, over - 300, over - 1)
    check(playing > 500, "the music is not heard during the game (level %.0f)" % playing)
    levels = [rms(samples, over + 30 * k, over + 30 * k + 29) for k in range(7)]
    for k in range(1, len(levels)):
        check(levels[k] < levels[k - 1], "the music did not fall from %d frames after the game over on: %s"
              % (30 * k, ["%.0f" % v for v in levels]))
    check(levels[1] < playing / 2, "half a second after the game over the music is still at %.0f of %.0f"
          % (levels[1], playing))
    check(levels[4] < playing / 100, "two seconds after the game over the music is still at %.0f of %.0f"
          % (levels[4], playing))
    title = rms(samples, over + 300, over + 419)
    check(title > playing / 2, "the title's music did not come back (level %.0f)" % title)


RUN600_FRAMES = 600


def case_run600(args):
    listing = os.path.join(args.source, "tests", "golden", "demo", "run600.txt")
    lines = []
    for depth in (32, 8):
        folder = RunFolder(args, "run600_%d" % depth, depth=depth)
        hashes = folder.run(RUN600_FRAMES, golden_presses(), name="run600", wav="run600.wav")
        if depth == 32:
            with open(folder.file("run600.wav"), "rb") as f:
                lines.append("wav %d %s" % (RUN600_FRAMES, hashlib.sha256(f.read()).hexdigest()))
        lines += ["%d %d %s" % (depth, frame + 1, value) for frame, value in enumerate(hashes)]
    if args.update:
        with open(listing, "w") as f:
            f.write("# the golden input's first %d frames through bravik-headless (tests/demo/demo_e2e.py run600):\n"
                    "# 'wav FRAMES SHA-256' of the WAV, then 'DEPTH FRAME HASH' of every frame\n" % RUN600_FRAMES)
            f.write("\n".join(lines) + "\n")
        print("rewrote", listing)
        return
    with open(listing) as f:
        expected = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    check(len(expected) == len(lines), "%s has %d lines, the run %d" % (listing, len(expected), len(lines)))
    differing = [(a, b) for a, b in zip(lines, expected) if a != b]
    check(not differing, "%d of %d lines differ from %s, first: %s (listed: %s)"
          % (len(differing), len(lines), listing, differing[0][0] if differing else "", differing[0][1] if differing
             else ""))


def case_crlf(args):
    listing = os.path.join(args.source, "tests", "golden", "demo", "run600.txt")
    with open(listing) as f:
        expected = [line.split()[2] for line in f if line.startswith("32 ")]
    folder = RunFolder(args, "crlf", depth=32, line_end="\r\n")
    with open(folder.file("drv/demo.drv"), "rb") as f:
        check(f.read().count(b"\r\n") > 10, "the driver file has no Windows line ends")
    hashes = folder.run(RUN600_FRAMES, golden_presses(), name="crlf")
    differing = [frame + 1 for frame in range(len(hashes)) if hashes[frame] != expected[frame]]
    check(not differing, "with Windows line ends %d frames differ, first %s" % (len(differing), differing[:1]))


# ---- the demo on the sf2 board ------------------------------------------------
SF2_SHIFT = 1  # the sf2 run is this many frames ahead of the demo's


def sooner(presses):
    return [(frame - SF2_SHIFT, key, how) for frame, key, how in presses]


def sf2_folder(args, name):
    check(args.sf2_romset, "--sf2-romset names no sf2 ROM set")
    return RunFolder(args, name)


def case_sf2_golden(args):
    folder = sf2_folder(args, "sf2_golden")
    frames = max(GOLDEN_FRAMES)
    demo = folder.run(frames, golden_presses(), name="demo")
    sf2 = folder.run(frames - SF2_SHIFT, sooner(golden_presses()), png_every=1, name="sf2", driver="sf2")
    for n in range(10, frames - SF2_SHIFT + 1):
        check(sf2[n - 1] == demo[n - 1 + SF2_SHIFT], "sf2 frame %d is not the demo's frame %d (picture in %s)"
              % (n, n + SF2_SHIFT, folder.file("sf2_png/frame_%06d.png" % n)))
    golden_dir = os.path.join(args.source, "tests", "golden", "demo")
    for frame in GOLDEN_FRAMES:
        committed = picture_hash(read_png(os.path.join(golden_dir, "frame_%06d.png" % frame)))
        shown = picture_hash(folder.picture("sf2", frame - SF2_SHIFT))
        check(shown == committed, "sf2 frame %d is not the golden frame %d" % (frame - SF2_SHIFT, frame))


def case_sf2_sound(args):
    folder = sf2_folder(args, "sf2_sound")
    folder.run(SOUND_FRAMES, golden_presses(), name="demo", wav="demo.wav")
    folder.run(SOUND_FRAMES - SF2_SHIFT, sooner(golden_presses()), name="sf2", wav="sf2.wav", driver="sf2")
    demo, sf2 = read_wav(folder.file("demo.wav")), read_wav(folder.file("sf2.wav"))
    worst = 0.0
    for first in range(20, SOUND_FRAMES - 20, 10):
        expected = rms(demo, first + SF2_SHIFT, first + SF2_SHIFT + 9)
        heard = rms(sf2, first, first + 9)
        check(abs(heard - expected) <= 0.15 * expected + 20,
              "frames %d-%d: level %.0f on the sf2 board, %.0f in the demo" % (first, first + 9, heard, expected))
        worst = max(worst, abs(heard - expected) / max(expected, 1))
    whole, whole_demo = rms(sf2, 20, SOUND_FRAMES - 20), rms(demo, 20 + SF2_SHIFT, SOUND_FRAMES - 20 + SF2_SHIFT)
    check(abs(whole - whole_demo) <= 0.02 * whole_demo, "level %.0f on the sf2 board, %.0f in the demo"
          % (whole, whole_demo))
    print("sf2 sound: the worst window's level differs by %.1f%%" % (100 * worst))


def state_parts(path):
    """The tags of a state file's parts, in order."""
    with open(path, "rb") as f:
        data = f.read()
    at, tags = 17 + data[16], []
    while at + 8 <= len(data) - 4:
        tags.append(data[at:at + 4].decode("latin-1"))
        at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
    return tags


def case_sf2_state(args):
    # A game started and the fire button held from frame 260 on, through the
    # save after frame 600; the new run holds it from its first frame.
    folder = sf2_folder(args, "sf2_state")
    playing = tap("F3", 150) + tap("F1", 250) + [(260, "X", "down")]
    first = folder.run(700, playing, name="first", driver="sf2", state=("--save-state", "600", "sf2.st"))
    parts = state_parts(folder.file("sf2.st"))
    check("GFXR" in parts and "ORAM" not in parts and "SCR1" not in parts,
          "the sf2 board's state has the parts %s" % parts)
    resumed = folder.run(100, [(1, "X", "down")], name="resumed", driver="sf2", state=("--load-state", "sf2.st"))
    check(resumed == first[600:], "the loaded run's frames are not the saved run's frames 601-700")
    check(len(set(resumed)) > 50, "the frames after the load hardly change")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    return struct.unpack(">II", head[16:24])


def case_dump_layers(args):
    # The last frame's layers, objects and palette: the maps whole, the picture's
    # size for the objects, a swatch column per palette page (six on the sf2 board).
    folder = RunFolder(args, "dump_layers", depth=32)
    for driver, palette in (("demo", (1024, 256)), ("sf2", (768, 256))):
        folder.run(300, golden_presses(), name=driver, driver=driver, png_last=driver + ".png",
                   state=("--dump-layers", driver + "_layers"))
        layers = folder.file(driver + "_layers")
        sizes = {name: png_size(os.path.join(layers, name))
                 for name in ("scroll1.png", "scroll2.png", "scroll3.png", "objects.png", "palette.png")}
        check(sizes == {"scroll1.png": (512, 512), "scroll2.png": (1024, 1024), "scroll3.png": (2048, 2048),
                        "objects.png": (384, 224), "palette.png": palette}, "%s: the pictures are %s" % (driver, sizes))
        with open(os.path.join(layers, "objects.txt")) as f:
            lines = f.read().splitlines()
        check(len(lines) > 5 and all(line.startswith("%d x=" % n) for n, line in enumerate(lines)),
              "%s: objects.txt holds %s" % (driver, lines[:3]))
        # Where no object draws, objects.png is black; where the picture shows an
        # object's pixel it is that pixel.
        objects, shown = read_png(os.path.join(layers, "objects.png")), read_png(folder.file(driver + ".png"))
        drawn = sum(1 for row in objects for pixel in row if pixel != (0, 0, 0))
        same = sum(1 for y, row in enumerate(objects) for x, pixel in enumerate(row)
                   if pixel != (0, 0, 0) and pixel == shown[y][x])
        check(drawn > 500 and same > drawn // 2, "%s: %d object pixels, %d of them as shown" % (driver, drawn, same))
    # A folder that is a file: refused before anything runs, status 2.
    refused = RunFolder(args, "dump_refused")
    with open(refused.file("taken"), "w") as f:
        f.write("a file")
    result = subprocess.run([args.runner, "--dump-layers", "taken", "demo"], cwd=refused.path,
                            capture_output=True, text=True)
    check(result.returncode == 2 and "--dump-layers taken: it is not a folder" in result.stderr,
          "a file as the folder: status %d, %s" % (result.returncode, result.stderr))
    check(not os.path.exists(refused.file("bravik.log")), "the refused run wrote its log")


CASES = {"coins": case_coins, "duration": case_duration, "golden": case_golden, "golden32": case_golden32,
         "movement": case_movement, "eeprom": case_eeprom, "frameskip": case_frameskip, "rowscroll": case_rowscroll,
         "sound": case_sound, "shot_sound": case_shot_sound, "fade_sound": case_fade_sound,
         "sf2_golden": case_sf2_golden, "sf2_sound": case_sf2_sound, "sf2_state": case_sf2_state,
         "run600": case_run600, "crlf": case_crlf, "dump_layers": case_dump_layers}


def main(argv):
    parser = argparse.ArgumentParser(description="End-to-end tests of the demo game.")
    parser.add_argument("--runner", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--romset", required=True)
    parser.add_argument("--sf2-romset")
    parser.add_argument("--work", required=True)
    parser.add_argument("--update", action="store_true", help="rewrite the golden hashes and pictures (or sound)")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args(argv[1:])
    args.work = os.path.join(args.work, args.case)
    try:
        CASES[args.case](args)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok:", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
