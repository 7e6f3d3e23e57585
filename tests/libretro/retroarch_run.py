#!/usr/bin/env python3
"""The libretro core in a real frontend: Debian's RetroArch under Xvfb.

Every run has a folder of its own: the content (demo.drv, its set in roms/),
the frontend's system and save folders, a retroarch.cfg written here and a
HOME, configuration and runtime folder of its own, so no user's configuration
is read or written; and a session bus of its own (dbus-run-session) that
offers no services, so the run never depends on the machine's session: a
RetroArch built with GameMode aborts without a bus to ask, and with the
session's bus it would start the GameMode daemon.

  demo     RetroArch runs the demo for --frames frames and takes its
           screenshot at the end; scaled back to 384 x 224 (nearest pixel, as
           the frontend scales it without smoothing) it is bravik-headless's
           picture of that frame, and not that of a frame 10 earlier or later
  depth8   the same with the core's colour-depth option at 8 in the options
           file: the runner's picture at ColourDepth 8
  state    RetroArch auto-loads a state bravik-headless saved after frame 300
           (the desktop's state file) and runs on: its screenshot is the
           runner's picture of the frame it reached, not that of a fresh start
  broken   a broken driver file is refused: RetroArch ends without a crash and
           its log has the core's line naming the fault
  runfolder  the run folder scripts/run.sh makes (drv/demo.drv, roms/demo.zip)
           with the content named as libretro/README.md names it,
           run/drv/demo.drv from the folder above: the core finds the set in
           run/roms/ and runs the demo

Usage: retroarch_run.py --retroarch EXE --core SO --info DIR --runner EXE
                        --source DIR --romset ZIP --work DIR
                        [--dbus-run-session EXE] [--frames N] CASE
"""
import argparse
import importlib
import os
import shutil
import subprocess
import sys

WIDTH, HEIGHT = 384, 224
CONFIG = """config_save_on_exit = "false"
video_driver = "gl"
video_fullscreen = "false"
video_windowed_fullscreen = "false"
video_scale = "2.000000"
video_vsync = "false"
video_threaded = "false"
video_smooth = "false"
video_shader_enable = "false"
video_font_enable = "false"
video_gpu_screenshot = "true"
aspect_ratio_index = "22"
audio_driver = "null"
audio_enable = "false"
input_driver = "x"
joypad_driver = "null"
menu_driver = "rgui"
pause_nonactive = "false"
fps_show = "false"
system_directory = "{work}/system"
savefile_directory = "{work}/saves"
savestate_directory = "{work}/states"
screenshot_directory = "{work}/shots"
libretro_directory = "{info}"
libretro_info_path = "{info}"
core_options_path = "{work}/options.cfg"
global_core_options = "true"
"""

# The private session bus: it listens in the run's runtime folder and has no
# service folders, so nothing is started on a call to it.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={work}/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def demo_e2e(source):
    """The demo's end-to-end script, for its PNG reader."""
    folder = os.path.join(source, "tests", "demo")
    if folder not in sys.path:
        sys.path.insert(0, folder)
    return importlib.import_module("demo_e2e")


def prepare(args, name):
    work = os.path.join(args.work, name)
    shutil.rmtree(work, ignore_errors=True)
    for folder in ("content/roms", "system", "saves", "states", "shots", "home", "runtime"):
        os.makedirs(os.path.join(work, folder))
    os.chmod(os.path.join(work, "runtime"), 0o700)
    shutil.copy(os.path.join(args.source, "drv", "demo.drv"), os.path.join(work, "content"))
    shutil.copy(args.romset, os.path.join(work, "content", "roms"))
    with open(os.path.join(work, "retroarch.cfg"), "w") as f:
        f.write(CONFIG.format(work=work, info=args.info))
    with open(os.path.join(work, "bus.conf"), "w") as f:
        f.write(BUS_CONFIG.format(work=work))
    return work


def retroarch(args, work, content, extra, cwd=None):
    environment = dict(os.environ, HOME=os.path.join(work, "home"),
                       XDG_CONFIG_HOME=os.path.join(work, "home", ".config"),
                       XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    for name in ("WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"):
        environment.pop(name, None)
    bus = [args.dbus_run_session, "--config-file=" + os.path.join(work, "bus.conf"), "--"]
    command = bus + ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", args.retroarch, "-v",
               "--log-file=" + os.path.join(work, "retroarch.log"), "-c", os.path.join(work, "retroarch.cfg"),
               "-L", args.core] + extra + [content]
    try:
        done = subprocess.run(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120, cwd=cwd)
    except subprocess.TimeoutExpired:
        raise Failure("RetroArch did not end within 120 s")
    log = done.stdout.decode(errors="replace")
    log_file = os.path.join(work, "retroarch.log")
    if os.path.exists(log_file):
        with open(log_file, errors="replace") as f:
            log += f.read()
    return done.returncode, log


def headless_picture(args, work, frames, e2e, depth):
    run = os.path.join(work, "headless")
    os.makedirs(os.path.join(run, "drv"), exist_ok=True)
    os.makedirs(os.path.join(run, "roms"), exist_ok=True)
    shutil.copy(os.path.join(args.source, "drv", "demo.drv"), os.path.join(run, "drv"))
    shutil.copy(args.romset, os.path.join(run, "roms"))
    with open(os.path.join(run, "bravik.ini"), "w") as f:
        f.write("Drvdir drv/\nRomdir roms/\nColourDepth %d\n" % depth)
    # Each run starts from a blank EEPROM, as the frontend's run did.
    if os.path.exists(os.path.join(run, "demo.EPM")):
        os.remove(os.path.join(run, "demo.EPM"))
    png = os.path.join(run, "frame_%d.png" % frames)
    done = subprocess.run([args.runner, "--frames", str(frames), "--png", png, "demo"], cwd=run,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(done.returncode == 0, "bravik-headless failed on the demo")
    return e2e.read_png(png)


def scaled_back(shot):
    """The screenshot sampled at the centre of each of the picture's pixels."""
    height, width = len(shot), len(shot[0])
    return [[shot[(2 * y + 1) * height // (2 * HEIGHT)][(2 * x + 1) * width // (2 * WIDTH)] for x in range(WIDTH)]
            for y in range(HEIGHT)]


def matching(a, b):
    return sum(1 for row_a, row_b in zip(a, b) for p, q in zip(row_a, row_b) if p == q) / (WIDTH * HEIGHT)


def case_demo(args, depth=32):
    e2e = demo_e2e(args.source)
    work = prepare(args, "demo%d" % depth)
    with open(os.path.join(work, "options.cfg"), "w") as f:
        f.write('bravik32_colour_depth = "%d"\n' % depth)
    shot_path = os.path.join(work, "shot.png")
    status, log = retroarch(args, work, os.path.join(work, "content", "demo.drv"),
                            ["--max-frames=%d" % args.frames, "--max-frames-ss",
                             "--max-frames-ss-path=" + shot_path])
    check(status == 0, "RetroArch ended with status %d:\n%s" % (status, log[-3000:]))
    check("[Bravik32] demo.drv loaded" in log, "the core's load line is missing from the log:\n" + log[-3000:])
    check(os.path.exists(shot_path), "RetroArch took no screenshot")
    shot = e2e.read_png(shot_path)
    check(len(shot) >= HEIGHT and len(shot[0]) >= WIDTH,
          "the screenshot (%d x %d) is smaller than the picture" % (len(shot[0]), len(shot)))
    # 4:3 of the height: the frontend kept the core's aspect ratio.
    check(abs(len(shot[0]) / len(shot) - 4 / 3) < 0.01, "the screenshot is not 4:3: %d x %d"
          % (len(shot[0]), len(shot)))
    seen = scaled_back(shot)
    here = matching(seen, headless_picture(args, work, args.frames, e2e, depth))
    before = matching(seen, headless_picture(args, work, args.frames - 10, e2e, depth))
    after = matching(seen, headless_picture(args, work, args.frames + 10, e2e, depth))
    if depth == 8:
        other = matching(seen, headless_picture(args, work, args.frames, e2e, 32))
        print("pixels matching the full-colour picture: %.4f" % other)
        check(other < here, "the screenshot is no nearer the 8-bit picture than the full-colour one")
    print("pixels matching: frame %d %.4f, frame %d %.4f, frame %d %.4f"
          % (args.frames, here, args.frames - 10, before, args.frames + 10, after))
    check(here >= 0.99, "the screenshot is not the headless picture of frame %d (%.4f of the pixels match)"
          % (args.frames, here))
    check(here > before and here > after, "the screenshot matches another frame as well")
    check(os.path.exists(os.path.join(work, "saves", "demo.EPM")), "the EEPROM file is not in the save folder")


def case_state(args):
    e2e = demo_e2e(args.source)
    work = prepare(args, "state")
    saved_at = 300
    run = os.path.join(work, "maker")
    os.makedirs(os.path.join(run, "drv"))
    os.makedirs(os.path.join(run, "roms"))
    shutil.copy(os.path.join(args.source, "drv", "demo.drv"), os.path.join(run, "drv"))
    shutil.copy(args.romset, os.path.join(run, "roms"))
    with open(os.path.join(run, "bravik.ini"), "w") as f:
        f.write("Drvdir drv/\nRomdir roms/\n")
    state = os.path.join(work, "states", "demo.state.auto")
    done = subprocess.run([args.runner, "--frames", str(saved_at), "--save-state", str(saved_at), state, "demo"],
                          cwd=run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(done.returncode == 0 and os.path.exists(state), "bravik-headless saved no state")
    with open(os.path.join(work, "retroarch.cfg"), "a") as f:
        f.write('savestate_auto_load = "true"\n')
    frames = 100
    shot_path = os.path.join(work, "shot.png")
    status, log = retroarch(args, work, os.path.join(work, "content", "demo.drv"),
                            ["--max-frames=%d" % frames, "--max-frames-ss", "--max-frames-ss-path=" + shot_path])
    check(status == 0, "RetroArch ended with status %d:\n%s" % (status, log[-3000:]))
    check("Auto-loading save state" in log and "succeeded" in log, "RetroArch loaded no state:\n" + log[-3000:])
    seen = scaled_back(e2e.read_png(shot_path))
    # RetroArch runs the core's first frame before its auto-load: the last
    # frame shown is the state's frame plus frames - 1.
    reached = matching(seen, headless_picture(args, work, saved_at + frames - 1, e2e, 32))
    fresh = matching(seen, headless_picture(args, work, frames, e2e, 32))
    print("pixels matching: frame %d %.4f, a fresh start's frame %d %.4f" % (saved_at + frames - 1, reached, frames,
                                                                          fresh))
    check(reached >= 0.99, "the screenshot is not the picture the state's run reaches (%.4f match)" % reached)
    check(fresh < 0.9, "the screenshot is a fresh start's picture")


def case_broken(args):
    work = prepare(args, "broken")
    broken = os.path.join(work, "content", "broken.drv")
    with open(broken, "wb") as f:
        f.write(b"[general]\nGAMENAME \"Broken\"\nDIRECTORY ../outside\n")
    status, log = retroarch(args, work, broken, ["--max-frames=30"])
    check(status >= 0, "RetroArch died of signal %d" % -status)
    check("[Bravik32] cannot load " + broken in log, "the core's refusal is missing from the log:\n" + log[-3000:])
    check("is not a plain file name" in log, "the refusal does not name the fault:\n" + log[-3000:])
    check(not os.path.exists(os.path.join(work, "outside.EPM")), "a file was written outside the folders")


def case_runfolder(args):
    work = prepare(args, "runfolder")
    run = os.path.join(work, "run")
    for folder in ("drv", "roms"):
        os.makedirs(os.path.join(run, folder))
    shutil.copy(os.path.join(args.source, "scripts", "bravik.ini"), run)
    shutil.copy(os.path.join(args.source, "drv", "demo.drv"), os.path.join(run, "drv"))
    shutil.copy(args.romset, os.path.join(run, "roms"))
    status, log = retroarch(args, work, "run/drv/demo.drv", ["--max-frames=60"], cwd=work)
    check(status == 0, "RetroArch ended with status %d:\n%s" % (status, log[-3000:]))
    check("[Bravik32] demo.drv loaded, ROM set from " in log and "run/roms/" in log,
          "the core did not load the demo with its set from run/roms/:\n" + log[-3000:])


CASES = {"demo": case_demo, "depth8": lambda args: case_demo(args, 8), "state": case_state, "broken": case_broken,
         "runfolder": case_runfolder}


def main(argv):
    parser = argparse.ArgumentParser(description="The libretro core in RetroArch under Xvfb.")
    for option in ("--retroarch", "--core", "--info", "--runner", "--source", "--romset", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--dbus-run-session", default="dbus-run-session")
    parser.add_argument("--frames", type=int, default=400)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args(argv[1:])
    try:
        CASES[args.case](args)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok:", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
