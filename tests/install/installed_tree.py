#!/usr/bin/env python3
"""The installed tree: what `cmake --install` (or the Debian package) lays
out, run from where it was put, as a user runs it.

The tree is a root folder holding usr/: one already laid out (--tree), the
build folder installed with `cmake --install --prefix /usr` into a root of
the work folder (--install), or the Debian package unpacked with dpkg-deb -x
(--deb, after lintian has checked the package). Every run has HOME, the XDG
folders and a runtime folder of its own under --work, so nothing of the
user's is read or written.

  layout     every file in its place: the programs, share/bravik32/ (drv/,
             roms/demo.zip, bravik.ini), the desktop entry, the icon at each
             hicolor size (RGBA, transparent corners), the metainfo, the manual
             pages, the documents, the libretro core and its .info, all of the
             program's version
  headless   the installed bravik-headless runs the installed demo: --version
             names the folders; the settings file is made from the shipped
             one, the log, the EEPROM file and a slot's state land in the data
             folder and nothing in the current folder; a second run goes on
             from that state; --check-driver finds the shipped demo's ROM
             set; without XDG variables the folders are HOME's
  moved      the tree copied elsewhere finds its share folder beside its bin/
  portable   bravik.ini in the current folder wins over the settings folder's
             (the log says so), and the run's files stay in the current folder
  window     the installed bravik32: --version and --help name the folders
             and make none; under Xvfb (a private HOME, XDG and runtime
             folder, no session bus) "bravik32 demo" starts in a window and
             loads the installed demo; paused, its F12 snapshot lands in the
             data folder and is bravik-headless's picture of the frame its
             counter names, the window shows that picture, Escape ends the run
             with status 0, and the logs, the settings and the EEPROM file are
             in the settings and data folders, nothing in the current folder
  retroarch  Debian's RetroArch under Xvfb, with a private HOME, config,
             runtime folder and a session bus of its own that offers no
             services (dbus-run-session), its core and info folders those of
             the tree: it finds the core by its short
             name, lists it by the .info's display name, runs the installed
             demo and shows bravik-headless's picture of that frame
  all        every case above

Usage: installed_tree.py (--tree ROOT | --install BUILD | --deb FILE) --work DIR --source DIR CASE
"""
import argparse
import gzip
import importlib
import os
import shutil
import subprocess
import sys
import time

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
FRAMES = 300


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, cwd, environment, timeout=120):
    try:
        done = subprocess.run(command, cwd=cwd, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s" % (command[0], timeout))
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def imported(args, folder, name):
    """A test script of the source tree as a module (the demo's PNG reader, the RetroArch run's set-up)."""
    path = os.path.join(args.source, "tests", folder)
    if path not in sys.path:
        sys.path.insert(0, path)
    return importlib.import_module(name)


class Tree:
    """The installed tree under root, and the private folders of one case."""

    def __init__(self, args, root, name):
        self.args = args
        self.root = root
        self.usr = os.path.join(root, "usr")
        self.share = os.path.join(self.usr, "share", "bravik32")
        self.work = os.path.join(args.work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        for folder in ("home", "config", "data", "here", "runtime"):
            os.makedirs(os.path.join(self.work, folder))
        os.chmod(os.path.join(self.work, "runtime"), 0o700)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def program(self, name):
        return os.path.join(self.usr, "bin", name)

    def environment(self, xdg=True):
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith("XDG_")
                       and key not in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        environment["HOME"] = self.path("home")
        environment["XDG_RUNTIME_DIR"] = self.path("runtime")
        if xdg:
            environment["XDG_CONFIG_HOME"] = self.path("config")
            environment["XDG_DATA_HOME"] = self.path("data")
        return environment

    def headless(self, arguments, cwd=None, xdg=True):
        return run([self.program("bravik-headless")] + arguments, cwd or self.path("here"), self.environment(xdg))


def core_file(tree):
    found = []
    for folder, _, files in os.walk(os.path.join(tree.usr, "lib")):
        found += [os.path.join(folder, name) for name in files if name == "bravik_libretro.so"]
    check(len(found) == 1, "the libretro core is not in the tree once: %s" % found)
    check(os.path.basename(os.path.dirname(found[0])) == "libretro", found[0] + " is not in a libretro/ folder")
    return found[0]


def info_value(path, key):
    with open(path) as f:
        for line in f:
            name, _, value = line.partition("=")
            if name.strip() == key:
                return value.strip().strip('"')
    raise Failure("%s has no %s" % (path, key))


def hash_lines(out):
    lines = [line.split() for line in out.splitlines()]
    return {int(words[0]): words[1] for words in lines if len(words) == 2 and words[0].isdigit()}


# ---- layout ---------------------------------------------------------------------------
def check_icons(tree):
    for size in ICON_SIZES:
        icon = os.path.join(tree.usr, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps", "bravik32.png")
        check(os.path.isfile(icon), "no %d x %d icon" % (size, size))
        width, height, channels, rows = imported(tree.args, "demo", "demo_e2e").read_png_pixels(icon)
        check((width, height, channels) == (size, size, 4), "%s is %d x %d with %d channels" %
              (icon, width, height, channels))
        check(rows[0][0][3] == 0, "%s: the corner is not transparent" % icon)
        centre = rows[size // 2][size // 2]
        check(centre[3] == 255, "%s: the middle is not opaque" % icon)


def check_desktop_entry(tree):
    entry = os.path.join(tree.usr, "share", "applications", "bravik32.desktop")
    with open(entry) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(keys.get("Type") == "Application" and keys.get("Exec", "").split()[0] == "bravik32" and
          keys.get("Icon") == "bravik32" and "Game" in keys.get("Categories", "").split(";"),
          "the desktop entry does not start bravik32 with its icon: %s" % keys)
    if shutil.which("desktop-file-validate"):
        status, out, err = run(["desktop-file-validate", entry], tree.work, tree.environment())
        check(status == 0 and not out.strip(), "desktop-file-validate: " + out + err)
    else:
        print("desktop-file-validate missing (package desktop-file-utils): the entry's syntax is not checked")


def check_metainfo(tree):
    metainfo = os.path.join(tree.usr, "share", "metainfo", "bravik32.metainfo.xml")
    check(os.path.isfile(metainfo), "no metainfo")
    if not shutil.which("appstreamcli"):
        print("appstreamcli missing (package appstream): the metainfo is not validated")
        return
    _, out, err = run(["appstreamcli", "validate", "--no-net", metainfo], tree.work, tree.environment())
    # The one warning left: the id is the program's name, not a reverse domain name.
    problems = [line for line in (out + err).splitlines() if line[:2] in ("E:", "W:")
                and "cid-desktopapp-is-not-rdns" not in line]
    check(not problems, "appstreamcli: " + "\n".join(problems))


def check_manual_pages(tree):
    for section, page in (("6", "bravik32"), ("6", "bravik-headless"), ("1", "oki-encode")):
        folder = os.path.join(tree.usr, "share", "man", "man" + section)
        names = [name for name in os.listdir(folder) if name.split(".")[0] == page] if os.path.isdir(folder) else []
        check(names, "no manual page %s(%s)" % (page, section))
        if shutil.which("man"):
            environment = dict(tree.environment(), MANWIDTH="80", LC_ALL="C.UTF-8")
            status, out, err = run(["man", "--warnings", "-l", os.path.join(folder, names[0])], tree.work,
                                   environment)
            check(status == 0 and "NAME" in out and not err.strip(), "man %s: %s" % (names[0], err))


def check_versions(tree):
    """The program's version is the one the metainfo, the core's .info and the manual pages give."""
    status, out, _ = tree.headless(["--version"])
    check(status == 0, "--version failed")
    version = out.splitlines()[0].split()[-1]
    with open(os.path.join(tree.usr, "share", "metainfo", "bravik32.metainfo.xml")) as f:
        metainfo = f.read()
    check('<release version="%s"' % version in metainfo, "the metainfo's newest release is not " + version)
    info = os.path.join(tree.usr, "share", "libretro", "info", "bravik_libretro.info")
    check(info_value(info, "display_version") == version, "the core's .info is not of version " + version)
    for section in ("man1", "man6"):
        folder = os.path.join(tree.usr, "share", "man", section)
        for name in os.listdir(folder):
            opener = gzip.open if name.endswith(".gz") else open
            with opener(os.path.join(folder, name), "rt") as f:
                check('"Bravik32 %s"' % version in f.readline(), "%s is not of version %s" % (name, version))


def case_layout(args, root):
    tree = Tree(args, root, "layout")
    check_versions(tree)
    for program in ("bravik32", "bravik-headless", "oki-encode"):
        check(os.access(tree.program(program), os.X_OK), "bin/%s is not there" % program)
    for name in ("bravik.ini", "drv/demo.drv", "roms/demo.zip"):
        check(os.path.isfile(os.path.join(tree.share, name)), "share/bravik32/%s is not there" % name)
    with open(os.path.join(tree.share, "bravik.ini")) as shipped, \
            open(os.path.join(args.source, "scripts", "bravik.ini")) as source:
        check(shipped.read() == source.read(), "the shipped bravik.ini is not scripts/bravik.ini")
    doc = os.path.join(tree.usr, "share", "doc", "bravik32")
    check(os.path.isfile(os.path.join(doc, "copyright")), "no copyright file")
    check(any(name.startswith("README.md") for name in os.listdir(doc)), "no README among the documents")
    check_icons(tree)
    check_desktop_entry(tree)
    check_metainfo(tree)
    check_manual_pages(tree)
    core = core_file(tree)
    with open(core, "rb") as f:
        check(f.read(4) == b"\x7fELF", core + " is not a shared object")
    info = os.path.join(tree.usr, "share", "libretro", "info", "bravik_libretro.info")
    check(os.path.isfile(info), "no bravik_libretro.info in share/libretro/info")
    check(info_value(info, "corename") == "Bravik32", "the .info is not the core's")


# ---- headless -------------------------------------------------------------------------
def case_headless(args, root):
    tree = Tree(args, root, "headless")
    config, data = tree.path("config", "bravik32"), tree.path("data", "bravik32")
    status, out, err = tree.headless(["--version"])
    check(status == 0, "--version failed: " + err)
    check(out.splitlines()[0].startswith("bravik-headless (Bravik32) "), "--version: " + out)
    for named in ("Running installed", os.path.join(config, "bravik.ini"), data + "/", tree.share + "/"):
        check(named in out, "--version does not name %s:\n%s" % (named, out))
    check(not os.path.exists(config) and not os.path.exists(data), "--version made a folder")

    status, out, err = tree.headless(["--frames", str(FRAMES + 100), "--hash", "demo"])
    check(status == 0, "the installed demo did not run:\n" + err)
    straight = hash_lines(out)
    shutil.rmtree(data)
    os.remove(os.path.join(config, "bravik.ini"))
    status, out, err = tree.headless(["--frames", str(FRAMES), "--save-slot", str(FRAMES), "1", "demo"])
    check(status == 0, "the run saving slot 1 failed:\n" + err)
    with open(os.path.join(config, "bravik.ini")) as made, open(os.path.join(tree.share, "bravik.ini")) as shipped:
        check(made.read() == shipped.read(), "the settings file was not made from the shipped one")
    for name, size in (("demo.EPM", 128), ("bravik.log", None), ("states/demo.s1", None)):
        path = os.path.join(data, name)
        check(os.path.isfile(path), "%s is not in the data folder" % name)
        check(size is None or os.path.getsize(path) == size, "%s is not %s bytes" % (name, size))
    with open(os.path.join(data, "bravik.log"), "rb") as f:
        log = f.read().decode(errors="replace")
    check(log.startswith("Installed run: settings " + os.path.join(config, "bravik.ini")), "the log's head: " + log[:300])
    check(os.listdir(tree.path("here")) == [], "files were written in the current folder: %s" %
          os.listdir(tree.path("here")))
    status, out, err = tree.headless(["--frames", "100", "--load-slot", "1", "--hash", "demo"])
    check(status == 0, "the run loading slot 1 failed:\n" + err)
    loaded = hash_lines(out)
    check(all(loaded[n] == straight[FRAMES + n] for n in (1, 50, 100)),
          "the run from slot 1 is not the straight run's frames %d-%d" % (FRAMES + 1, FRAMES + 100))
    check(os.listdir(tree.path("here")) == [], "files were written in the current folder")
    # The driver check looks in the shipped ROM folder too, as the load does.
    shipped = os.path.join(tree.share, "drv", "demo.drv")
    status, out, err = tree.headless(["--check-driver", shipped])
    check((status, out) == (0, shipped + ": no warnings\n"),
          "--check-driver of the shipped demo gave status %d:\n%s%s" % (status, out, err))

    # No XDG variables: the folders are HOME's.
    status, out, err = tree.headless(["--frames", "5", "demo"], xdg=False)
    check(status == 0, "the run without XDG variables failed:\n" + err)
    for made in (".config/bravik32/bravik.ini", ".local/share/bravik32/bravik.log",
                 ".local/share/bravik32/demo.EPM"):
        check(os.path.isfile(tree.path("home", made)), "~/%s was not made" % made)
    check(os.listdir(tree.path("here")) == [], "files were written in the current folder")


def case_moved(args, root):
    tree = Tree(args, root, "moved")
    moved = tree.path("elsewhere", "opt", "bravik32")
    shutil.copytree(tree.usr, moved, symlinks=True)
    program = os.path.join(moved, "bin", "bravik-headless")
    status, out, err = run([program, "--version"], tree.path("here"), tree.environment())
    check(status == 0 and os.path.join(moved, "share", "bravik32") + "/" in out,
          "the moved tree does not name its own share folder:\n" + out + err)
    status, out, err = run([program, "--frames", "10", "demo"], tree.path("here"), tree.environment())
    check(status == 0, "the moved tree does not run the demo:\n" + err)


def case_portable(args, root):
    tree = Tree(args, root, "portable")
    here = tree.path("here")
    os.makedirs(tree.path("config", "bravik32"))
    with open(tree.path("config", "bravik32", "bravik.ini"), "w") as f:
        f.write("ColourDepth 8\n")
    shutil.copytree(os.path.join(tree.share, "drv"), os.path.join(here, "drv"))
    shutil.copytree(os.path.join(tree.share, "roms"), os.path.join(here, "roms"))
    shutil.copy(os.path.join(tree.share, "bravik.ini"), here)
    status, out, err = tree.headless(["--frames", "5", "--save-slot", "5", "2", "demo"])
    check(status == 0, "the portable run failed:\n" + err)
    for name in ("bravik.log", "demo.EPM", "states/demo.s2"):
        check(os.path.isfile(os.path.join(here, name)), "%s is not in the current folder" % name)
    check(not os.path.exists(tree.path("data", "bravik32")), "the portable run made the data folder")
    with open(os.path.join(here, "bravik.log"), "rb") as f:
        log = f.read().decode(errors="replace")
    wins = "%s wins over %s, which is not read" % (os.path.join(here, "bravik.ini"),
                                                   tree.path("config", "bravik32", "bravik.ini"))
    check(wins in log, "the log does not say which bravik.ini is read:\n" + log[:500])


# ---- window ---------------------------------------------------------------------------
DEMO_FRAME_LEAD = 6  # the demo's frame counter starts counting 6 frames after power-on
BANNER = (100, 70, 284, 154)  # the pause banner and its surround, left top right bottom


def read_ppm(path):
    """A binary PPM as ImageMagick writes it: rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", path + " is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    check(len(pixels) == width * height * 3, path + " is short")
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


class Display:
    """A private X server (Xvfb) and the X tools run against it."""

    def __init__(self, tree):
        self.tree = tree
        reading, writing = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", "1024x768x24",
                                        "-nolisten", "tcp"], pass_fds=(writing,), env=tree.environment(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writing)
        number = b""
        while not number.endswith(b"\n"):
            got = os.read(reading, 32)
            if not got:
                break
            number += got
        os.close(reading)
        check(number.strip().isdigit(), "Xvfb did not start")
        self.name = ":" + number.strip().decode()

    def environment(self):
        return dict(self.tree.environment(), DISPLAY=self.name)

    def tool(self, command):
        """An X tool, bounded: import waits forever for a window that has gone."""
        try:
            done = subprocess.run(command, cwd=self.tree.work, env=self.environment(), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=10)
        except subprocess.TimeoutExpired:
            return ""
        return done.stdout.decode(errors="replace").strip()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)


def window_of(display, program, tries=100):
    """The program's window once it is there (tries a tenth of a second apart)."""
    for _ in range(tries):
        check(program.poll() is None, "bravik32 ended at once with status %s" % program.returncode)
        found = display.tool(["xdotool", "search", "--name", "^Bravik32 "]).split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise Failure("no window of bravik32 appeared")


def shown_picture(display, window, path):
    """The window's picture: the bottom 384 x 224 of its client area (the menu bar above)."""
    if os.path.exists(path):
        os.remove(path)
    display.tool(["import", "-window", window, "-depth", "8", "ppm:" + path])
    if not os.path.exists(path):
        return None
    rows = read_ppm(path)
    return rows[len(rows) - 224:] if len(rows) > 224 and len(rows[0]) == 384 else None


def paused_snapshot(display, window, snapshot, shot):
    """P pauses the demo, F12 writes its snapshot; the window's picture then."""
    display.tool(["xdotool", "windowfocus", "--sync", window])
    time.sleep(1)
    display.tool(["xdotool", "key", "--window", window, "p"])
    for _ in range(50):
        title = display.tool(["xdotool", "getwindowname", window])
        if " - Pause" in title:
            break
        time.sleep(0.1)
    check(" - Pause" in title, "P did not pause the demo: the title is " + title)
    display.tool(["xdotool", "key", "--window", window, "F12"])
    for _ in range(50):
        if os.path.exists(snapshot):
            break
        time.sleep(0.1)
    check(os.path.exists(snapshot), "F12 wrote no snapshot in " + os.path.dirname(snapshot))
    time.sleep(0.3)
    return shown_picture(display, window, shot)


def snapshot_frame(e2e, source, picture):
    """The frame of the demo's title that its counter names (power-on counted)."""
    reader = e2e.Reader(source)
    # The title fades in: the digits' colour is the one the high score reads in.
    top_line = set(pixel for row in picture[8:16] for pixel in row)
    digits = next((colour for colour in sorted(top_line) if reader.text(picture, 22, 3, 8, colour) == "00001000"),
                  None)
    check(digits, "the snapshot is not the demo's title (no high score 00001000 read off it)")
    counter = reader.text(picture, 40, 3, 6, digits)
    check(counter.isdigit(), "the snapshot's frame counter cannot be read: %r" % counter)
    return int(counter) + DEMO_FRAME_LEAD


def pixels_apart(shown, picture):
    """How many pixels of the window's picture differ from the snapshot's, the pause banner aside."""
    left, top, right, bottom = BANNER
    return sum(1 for y in range(224) for x in range(384)
               if not (left <= x < right and top <= y < bottom) and shown[y][x] != picture[y][x])


def check_window_options(tree, config, data):
    """--version and --help tell the way of running and make nothing; a bad option is named."""
    environment = tree.environment()
    environment.pop("DISPLAY", None)
    for option, head in (("--version", "bravik32 (Bravik32) "), ("--help", "Usage: bravik32 [--symbols FILE] [GAME]")):
        status, out, err = run([tree.program("bravik32"), option], tree.path("here"), environment)
        check(status == 0 and out.startswith(head), "bravik32 %s: status %d\n%s%s" % (option, status, out, err))
        for named in ("Running installed", os.path.join(config, "bravik.ini"), data + "/", tree.share + "/"):
            check(named in out, "bravik32 %s does not name %s:\n%s" % (option, named, out))
    status, _, err = run([tree.program("bravik32"), "--fullscreen"], tree.path("here"), environment)
    check(status == 2 and "bravik32: unknown option: --fullscreen" in err, "a bad option: status %d, %s" %
          (status, err))
    check(not os.path.exists(config) and not os.path.exists(data), "the options made a folder")
    check(os.listdir(tree.path("here")) == [], "the options wrote in the current folder")


def case_window(args, root):
    tree = Tree(args, root, "window")
    for tool in ("Xvfb", "xdotool", "import"):
        check(shutil.which(tool), tool + " is missing (packages xvfb, xdotool, imagemagick)")
    config, data = tree.path("config", "bravik32"), tree.path("data", "bravik32")
    check_window_options(tree, config, data)
    # The picture 1:1 (not stretched to 4:3), to be compared pixel for pixel.
    os.makedirs(data)
    with open(os.path.join(data, "bravik-menu.cfg"), "w") as f:
        f.write("picture.stretch=no\n")
    display = Display(tree)
    program = None
    try:
        environment = dict(display.environment(), SDL_AUDIODRIVER="dummy")
        with open(tree.path("window.out"), "wb") as out:
            program = subprocess.Popen([tree.program("bravik32"), "demo"], cwd=tree.path("here"), env=environment,
                                       stdout=out, stderr=subprocess.STDOUT)
        window = window_of(display, program)
        snapshot = os.path.join(data, "snaps", "demo-0001.png")
        shown = paused_snapshot(display, window, snapshot, tree.path("shot.ppm"))
        display.tool(["xdotool", "key", "--window", window, "Escape"])
        try:
            status = program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("bravik32 did not end after Escape")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        display.close()
    with open(tree.path("window.out"), "rb") as f:
        said = f.read().decode(errors="replace")
    check(status == 0, "bravik32 ended with status %d:\n%s" % (status, said[-2000:]))
    check(shown is not None, "no screenshot of the window")

    # The snapshot is the demo's frame its counter names, as bravik-headless
    # draws it from a blank EEPROM; the window showed it (the banner aside).
    e2e = imported(args, "demo", "demo_e2e")
    picture = e2e.read_png(snapshot)
    frame = snapshot_frame(e2e, args.source, picture)
    print("the window was paused at frame %d" % frame)
    headless = Tree(args, root, "window-headless")
    expected_png = headless.path("frame.png")
    status, _, err = headless.headless(["--frames", str(frame), "--png", expected_png, "demo"])
    check(status == 0, "bravik-headless failed:\n" + err)
    check(picture == e2e.read_png(expected_png), "the snapshot is not bravik-headless's frame %d" % frame)
    wrong = pixels_apart(shown, picture)
    check(wrong == 0, "the window does not show the snapshot's picture: %d pixels differ" % wrong)

    with open(os.path.join(config, "bravik.ini")) as made, open(os.path.join(tree.share, "bravik.ini")) as shipped:
        check(made.read() == shipped.read(), "the settings file was not made from the shipped one")
    for name in ("bravik.log", "logfile.txt", "demo.EPM", "bravik-menu.cfg"):
        check(os.path.isfile(os.path.join(data, name)), "%s is not in the data folder" % name)
    with open(os.path.join(data, "bravik.log"), "rb") as f:
        log = f.read().decode(errors="replace")
    check(log.startswith("Installed run: settings " + os.path.join(config, "bravik.ini")), "the log's head: " + log[:300])
    with open(os.path.join(data, "bravik-menu.cfg")) as f:
        choices = f.read()
    check("recent1.driver=demo\n" in choices, "the demo is not among the recent games:\n" + choices)
    check(os.listdir(tree.path("here")) == [], "files were written in the current folder: %s" %
          os.listdir(tree.path("here")))


# ---- RetroArch ------------------------------------------------------------------------
def case_retroarch(args, root):
    tree = Tree(args, root, "retroarch")
    retroarch, xvfb, dbus = shutil.which("retroarch"), shutil.which("xvfb-run"), shutil.which("dbus-run-session")
    check(retroarch and xvfb and dbus, "retroarch, xvfb-run or dbus-run-session is missing")
    ra = imported(args, "libretro", "retroarch_run")
    core = core_file(tree)
    info_folder = os.path.join(tree.usr, "share", "libretro", "info")
    for folder in ("system", "saves", "states", "shots"):
        os.makedirs(tree.path(folder))
    history = tree.path("content_history.lpl")
    config = ra.CONFIG.format(work=tree.work, info=info_folder).replace(
        'libretro_directory = "%s"' % info_folder, 'libretro_directory = "%s"' % os.path.dirname(core))
    config += ('core_info_cache_enable = "false"\nhistory_list_enable = "true"\ncontent_history_path = "%s"\n'
               'playlist_directory = "%s"\n' % (history, tree.path("playlists")))
    with open(tree.path("retroarch.cfg"), "w") as f:
        f.write(config)
    with open(tree.path("bus.conf"), "w") as f:
        f.write(ra.BUS_CONFIG.format(work=tree.work))
    shot = tree.path("shot.png")
    content = os.path.join(tree.share, "drv", "demo.drv")
    environment = tree.environment()
    environment.pop("DISPLAY", None)
    command = [dbus, "--config-file=" + tree.path("bus.conf"), "--", xvfb, "-a", "-s", "-screen 0 1024x768x24", retroarch, "-v",
               "--log-file=" + tree.path("retroarch.log"), "-c", tree.path("retroarch.cfg"), "-L", "bravik_libretro",
               "--max-frames=%d" % FRAMES, "--max-frames-ss", "--max-frames-ss-path=" + shot, content]
    status, out, err = run(command, tree.work, environment, timeout=150)
    log = out + err
    if os.path.exists(tree.path("retroarch.log")):
        with open(tree.path("retroarch.log"), errors="replace") as f:
            log += f.read()
    check(status == 0, "RetroArch ended with status %d:\n%s" % (status, log[-3000:]))
    check('matches core file "%s"' % core in log, "RetroArch did not find the core by its name:\n" + log[-3000:])
    check("[Bravik32] demo.drv loaded" in log, "the core did not load the installed demo:\n" + log[-3000:])
    display_name = info_value(os.path.join(info_folder, "bravik_libretro.info"), "display_name")
    check(os.path.isfile(history), "RetroArch kept no history")
    with open(history) as f:
        listed = f.read()
    check('"core_name": "%s"' % display_name in listed and core in listed,
          "RetroArch does not list the core as %s:\n%s" % (display_name, listed))
    check(os.path.isfile(tree.path("saves", "demo.EPM")), "the EEPROM file is not in RetroArch's save folder")
    # bravik-headless's picture of that frame, from a fresh EEPROM as RetroArch's run had.
    picture = tree.path("headless.png")
    status, _, err = tree.headless(["--frames", str(FRAMES), "--png", picture, "demo"])
    check(status == 0, "bravik-headless failed:\n" + err)
    e2e = imported(args, "demo", "demo_e2e")
    expected, seen = e2e.read_png(picture), e2e.read_png(shot)
    share = ra.matching(ra.scaled_back(seen), expected)
    print("pixels matching bravik-headless's frame %d: %.4f" % (FRAMES, share))
    check(share >= 0.99, "the screenshot is not the demo's frame %d (%.4f of the pixels match)" % (FRAMES, share))


CASES = {"layout": case_layout, "headless": case_headless, "moved": case_moved, "portable": case_portable,
         "window": case_window, "retroarch": case_retroarch}


def install(args):
    """The build installed under /usr in a root folder of the work folder."""
    root = os.path.join(args.work, "root")
    shutil.rmtree(root, ignore_errors=True)
    status, out, err = run(["cmake", "--install", args.install, "--prefix", "/usr"], args.work,
                           dict(os.environ, DESTDIR=root))
    check(status == 0, "cmake --install failed:\n" + out + err)
    return root


def unpack(args):
    """lintian, then the package unpacked into a root folder of the work folder."""
    status, out, err = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", args.deb], args.work,
                           dict(os.environ))
    print("lintian:", (out + err).strip() or "nothing to report")
    check(status == 0, "lintian reports an error")
    root = os.path.join(args.work, "root")
    shutil.rmtree(root, ignore_errors=True)
    status, _, err = run(["dpkg-deb", "-x", args.deb, root], args.work, dict(os.environ))
    check(status == 0, "dpkg-deb -x failed: " + err)
    return root


def main(argv):
    parser = argparse.ArgumentParser(description="The installed tree, run from where it was put.")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--tree")
    where.add_argument("--install")
    where.add_argument("--deb")
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("case", choices=sorted(CASES) + ["all"])
    args = parser.parse_args(argv[1:])
    args.work = os.path.abspath(args.work)
    args.source = os.path.abspath(args.source)
    if args.deb:
        args.deb = os.path.abspath(args.deb)
    os.makedirs(args.work, exist_ok=True)
    try:
        root = os.path.abspath(args.tree) if args.tree else install(args) if args.install else unpack(args)
        for name in sorted(CASES) if args.case == "all" else [args.case]:
            CASES[name](args, root)
            print("ok:", name)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
