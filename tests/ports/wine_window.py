#!/usr/bin/env python3
"""The Windows program bravik32.exe in a window, under Wine and a private Xvfb.

Wine runs in a folder of the test's own (scripts/wine-run.sh: its own
WINEPREFIX, HOME and XDG runtime folder, no session bus, WINEDEBUG=-all), with
the X server the test starts; every step has a time limit, so a program that
hangs fails the test. In a run folder holding bravik.ini, drv/demo.drv with
Windows line ends and the demo's ROM set (as the zip has them):

  - --version and --help reach the standard output of the window program;
    an unknown option is named on its standard error, status 2
  - "bravik32.exe demo" shows the demo in a window; paused (P), its F12
    snapshot lands in snaps/ of the run folder and is the picture of the
    demo's frame its counter names as bravik-headless.exe (under the same
    Wine) draws it, and the window shows that picture (the pause banner
    aside); Escape ends the run with status 0
  - the message log, the diagnostics log, the EEPROM file and the menu
    choices are in the run folder, where the program ran

Usage: wine_window.py --wine-run SCRIPT --wine-dir DIR --program bravik32.exe
                      --headless bravik-headless.exe --romset demo.zip --source DIR --work DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install"))
import installed_tree as window  # noqa: E402 (the installed window's X helpers)

Failure = window.Failure
check = window.check


class Folders:
    """The test's work folder: the run folder, and a HOME and runtime folder for the X server."""

    def __init__(self, args):
        self.args = args
        self.work = args.work
        shutil.rmtree(self.work, ignore_errors=True)
        for folder in ("run/drv", "run/roms", "home", "runtime"):
            os.makedirs(os.path.join(self.work, folder))
        os.chmod(self.path("runtime"), 0o700)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def environment(self):
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith("XDG_")
                       and key not in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "WAYLAND_DISPLAY",
                                       "DISPLAY")}
        environment["HOME"] = self.path("home")
        environment["XDG_RUNTIME_DIR"] = self.path("runtime")
        # No sound device: Wine's own drivers would look for one.
        environment["SDL_AUDIODRIVER"] = "dummy"
        return environment

    def wine(self, program, arguments, display=None):
        """The command and environment that run a Windows program in the test's Wine folder."""
        environment = self.environment()
        if display:
            environment["BRAVIK_WINE_DISPLAY"] = display
        return [self.args.wine_run, self.args.wine_dir, program] + arguments, environment

    def run(self, program, arguments, cwd, timeout=120):
        command, environment = self.wine(program, arguments)
        return window.run(command, cwd, environment, timeout)


def crlf(source, target):
    with open(source, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n")
    with open(target, "wb") as f:
        f.write(text.replace(b"\n", b"\r\n"))


def prepare_run_folder(folders, source, romset):
    run = folders.path("run")
    crlf(os.path.join(source, "scripts", "bravik.ini"), os.path.join(run, "bravik.ini"))
    crlf(os.path.join(source, "drv", "demo.drv"), os.path.join(run, "drv", "demo.drv"))
    shutil.copy(romset, os.path.join(run, "roms", "demo.zip"))
    # The picture 1:1 (not stretched to 4:3), to be compared pixel for pixel.
    with open(os.path.join(run, "bravik-menu.cfg"), "w") as f:
        f.write("picture.stretch=no\n")
    return run


def check_options(folders, args, run):
    """The window program's --version and --help on its standard output; a bad option on its error stream."""
    before = sorted(os.listdir(run))
    started = time.time()
    status, out, err = folders.run(args.program, ["--version"], run)
    print("the first run in the Wine folder took %.1f s" % (time.time() - started))
    check(status == 0 and out.startswith("bravik32 (Bravik32) "), "--version: status %d\n%s%s" % (status, out, err))
    status, out, err = folders.run(args.program, ["--help"], run)
    check(status == 0 and out.startswith("Usage: bravik32 [--symbols FILE] [GAME]") and "Running portable" in out,
          "--help: status %d\n%s%s" % (status, out, err))
    status, out, err = folders.run(args.program, ["--fullscreen"], run)
    check(status == 2 and "bravik32: unknown option: --fullscreen" in err, "a bad option: status %d, %s" %
          (status, err))
    check(sorted(os.listdir(run)) == before, "the options wrote in the run folder: %s" % os.listdir(run))


def show_the_demo(folders, args, run):
    """bravik32.exe demo in the window: paused, its snapshot and the window's picture."""
    display = window.Display(folders)
    program = None
    try:
        command, environment = folders.wine(args.program, ["demo"], display.name)
        with open(folders.path("window.out"), "wb") as out:
            program = subprocess.Popen(command, cwd=run, env=environment, stdout=out, stderr=subprocess.STDOUT)
        # Wine starts its own processes for the window's desktop first.
        found = window.window_of(display, program, tries=300)
        snapshot = os.path.join(run, "snaps", "demo-0001.png")
        shown = window.paused_snapshot(display, found, snapshot, folders.path("shot.ppm"))
        display.tool(["xdotool", "key", "--window", found, "Escape"])
        try:
            status = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("bravik32.exe did not end after Escape")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        display.close()
    with open(folders.path("window.out"), "rb") as f:
        said = f.read().decode(errors="replace")
    check(status == 0, "bravik32.exe ended with status %d:\n%s" % (status, said[-2000:]))
    check(shown is not None, "no screenshot of the window")
    return snapshot, shown


def check_picture(folders, args, snapshot, shown):
    """The snapshot is bravik-headless.exe's frame that its counter names, and the window showed it."""
    e2e = window.imported(args, "demo", "demo_e2e")
    picture = e2e.read_png(snapshot)
    frame = window.snapshot_frame(e2e, args.source, picture)
    print("the window was paused at frame %d" % frame)
    headless_run = folders.path("headless")
    shutil.copytree(folders.path("run"), headless_run, ignore=shutil.ignore_patterns("snaps", "*.EPM", "*.log",
                                                                                      "logfile.txt"))
    status, _, err = folders.run(args.headless, ["--frames", str(frame), "--png", "frame.png", "demo"], headless_run)
    check(status == 0, "bravik-headless.exe failed:\n" + err)
    check(picture == e2e.read_png(os.path.join(headless_run, "frame.png")),
          "the snapshot is not bravik-headless's frame %d" % frame)
    wrong = window.pixels_apart(shown, picture)
    check(wrong == 0, "the window does not show the snapshot's picture: %d pixels differ" % wrong)


def check_files(run):
    """The run's files where the program ran."""
    for name in ("bravik.log", "logfile.txt", "demo.EPM", "bravik-menu.cfg"):
        check(os.path.isfile(os.path.join(run, name)), "%s is not in the run folder" % name)
    with open(os.path.join(run, "logfile.txt"), "rb") as f:
        log = f.read()
    check(b" LOGFILE.TXT - Bravik32 " in log and log.endswith(b" END OF LOGFILE.TXT\r\n" + b"=" * 78 + b"\r\n"),
          "the diagnostics log is not whole:\n" + log[-400:].decode(errors="replace"))
    with open(os.path.join(run, "bravik.log"), "rb") as f:
        messages = f.read().decode(errors="replace")
    check(messages.startswith("Portable run: bravik.ini is in the current folder"), "the log's head: " +
          messages[:300])
    with open(os.path.join(run, "bravik-menu.cfg")) as f:
        choices = f.read()
    check("recent1.driver=demo\n" in choices, "the demo is not among the recent games:\n" + choices)


def main(argv):
    parser = argparse.ArgumentParser(description="bravik32.exe in a window under Wine and Xvfb.")
    for option in ("--wine-run", "--wine-dir", "--program", "--headless", "--romset", "--source", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args(argv[1:])
    for name in ("wine_run", "wine_dir", "program", "headless", "romset", "source", "work"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        for tool in ("Xvfb", "xdotool", "import"):
            check(shutil.which(tool), tool + " is missing (packages xvfb, xdotool, imagemagick)")
        folders = Folders(args)
        run = prepare_run_folder(folders, args.source, args.romset)
        check_options(folders, args, run)
        snapshot, shown = show_the_demo(folders, args, run)
        check_picture(folders, args, snapshot, shown)
        check_files(run)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok: bravik32.exe shows the demo under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
