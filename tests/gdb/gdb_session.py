#!/usr/bin/env python3
"""gdb-multiarch against bravik-headless --gdb 0: a debugging session on the
demo (a breakpoint on a label of its frame code, stepi, a watchpoint on a
variable in work RAM, info registers and x/8xh against what the engine
reports, kill) or on a C program of ours built with m68k-linux-gnu-gcc -g
(break main.c:LINE, next, print, watch).

gdb and the runner get a private HOME, config and runtime folder and no
session bus; gdb reads no gdbinit (-nx) and runs a batch script; every step
has a timeout, so a hung session fails instead of hanging.

  gdb_session.py --runner R --gdb GDB --work DIR [--source SRC --romset ZIP]
                 [--rom BIN] --elf ELF --nm NM --objdump OBJDUMP demo|c
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

TIMEOUT = 120


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def private_env(work):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "GDB"))}
    home = os.path.join(work, "home")
    for sub in ("", "config", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"), DBUS_SESSION_BUS_ADDRESS="disabled:")
    return env


def symbols(nm, elf):
    out = subprocess.run([nm, elf], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def prepare_demo(args, run):
    os.makedirs(os.path.join(run, "drv"))
    os.makedirs(os.path.join(run, "roms"))
    shutil.copy(os.path.join(args.source, "drv", "demo.drv"), os.path.join(run, "drv"))
    shutil.copy(args.romset, os.path.join(run, "roms"))
    write_settings(run)
    return "demo"


C_DRIVER = """[general] GAMENAME "GDB C Test" DIRECTORY cprog
[graphics] gfx 2000 LOADROM g.bin 2000 0
  DECODECHARS 10 0 1000 DECODESPRITES 1 0 1000 10 DECODESCROLL2 1 0 1000 10 DECODESCROLL3 1 0 1000 40
ROMSIZE 10000
[program] LOADROM16SWAP p.bin 10000 0
[programRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM
[dataReadByteRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM
[dataReadWordRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM
[dataWriteByteRegions] ff0000 ffffff MAINRAM
[dataWriteWordRegions] ff0000 ffffff MAINRAM
[configuration] LAYERCONTROL 66 SCROLL1BASE 0 SCROLL1COUNT 10 SCROLL2BASE 0 SCROLL2COUNT 1
  SCROLL3BASE 0 SCROLL3COUNT 1 PRIORITY 68 6a 6c 6e MASKS 0 4 8 0 UNUSED 0 FORCESCROLL2 0
"""


def prepare_c(args, run):
    os.makedirs(os.path.join(run, "drv"))
    os.makedirs(os.path.join(run, "roms"))
    with open(os.path.join(run, "drv", "cprog.drv"), "w") as f:
        f.write(C_DRIVER)
    with open(args.rom, "rb") as f:
        image = bytearray(f.read().ljust(0x10000, b"\0"))
    image[0::2], image[1::2] = image[1::2], image[0::2]  # LOADROM16SWAP: each word low byte first
    with open(os.path.join(run, "roms", "p.bin"), "wb") as f:
        f.write(image)
    with open(os.path.join(run, "roms", "g.bin"), "wb") as f:
        f.write(bytes(0x2000))
    write_settings(run)
    return "cprog"


def write_settings(run):
    with open(os.path.join(run, "bravik.ini"), "w") as f:
        f.write("Drvdir drv/\nRomdir roms/\nSound no\nColourDepth 8\n")


def start_runner(args, run, env, game, extra):
    return subprocess.Popen([args.runner] + extra + [game], cwd=run, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def wait_for_port(runner):
    deadline = time.time() + 30
    seen = b""
    while time.time() < deadline:
        line = runner.stdout.readline()
        if not line:
            break
        seen += line
        m = re.search(rb"GDB server on 127\.0\.0\.1:(\d+)", line)
        if m:
            return int(m.group(1))
    runner.kill()
    fail("the runner printed no GDB port: %r" % seen[-400:])


def run_gdb(args, run, env, elf, port, commands):
    """Runs the commands, each output after its marker: returns {name: text}."""
    script = ["set pagination off", "set confirm off", "set width 0", "target remote 127.0.0.1:%d" % port]
    for name, command in commands:
        script.append("echo @@%s\\n" % name)
        script.append(command)
    path = os.path.join(run, "session.gdb")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    try:
        done = subprocess.run([args.gdb, "-nx", "-batch", "-x", path, elf], cwd=run, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("gdb did not finish within %d s" % TIMEOUT)
    sections, name = {}, "start"
    for line in done.stdout.splitlines():
        m = re.match(r"@@(\w+)$", line)
        if m:
            name = m.group(1)
            sections[name] = ""
        else:
            sections[name] = sections.get(name, "") + line + "\n"
    return sections, done.stdout


def gdb_registers(text):
    regs = {}
    for line in text.splitlines():
        m = re.match(r"(\w+)\s+0x([0-9a-f]+)", line)
        if m:
            regs[m.group(1)] = int(m.group(2), 16)
    return regs


MONITOR_NAMES = {"A6": "fp", "A7": "sp", "SR": "ps"}


def monitor_registers(text):
    regs = {}
    for line in text.splitlines():
        m = re.match(r"(\w+) ([0-9a-f]{8})$", line.strip())
        if m:
            regs[MONITOR_NAMES.get(m.group(1), m.group(1).lower())] = int(m.group(2), 16)
    return regs


def pc_of(text):
    m = re.search(r"= (?:\(.*?\) )?0x([0-9a-f]+)", text)
    return int(m.group(1), 16) if m else None


def finish(runner, log):
    try:
        out, err = runner.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        runner.kill()
        fail("the runner did not end after kill")
    if runner.returncode != 0:
        fail("the runner ended with status %d: %s" % (runner.returncode, err.decode(errors="replace")[-400:]))
    if b"ended the run (kill)" not in err:
        fail("the runner's log has no kill: %r" % err[-400:])
    print(log[-3000:])


def check_registers_match(sections, name, want):
    if len(want) != 20:
        fail("the engine's report has %d registers, not 20: %r" % (len(want), want))
    got = gdb_registers(sections.get(name, ""))
    for reg, value in want.items():
        if got.get(reg) != value:
            fail("%s: gdb shows %s=%s, the engine %08x\n%s" %
                 (name, reg, hex(got[reg]) if reg in got else None, value, sections.get(name)))


def demo(args, run, env):
    game = prepare_demo(args, run)
    syms = symbols(args.nm, args.elf)
    frame, read_inputs, frame_bin = syms["frame"], syms["read_inputs"], syms["frame_bin"]
    # The instruction of frame that writes frame_bin, and the one after it, from objdump.
    listing = subprocess.run([args.objdump, "-d", args.elf], check=True, capture_output=True, text=True).stdout
    writer = after = None
    rows = [l for l in listing.splitlines() if re.match(r"^\s+[0-9a-f]+:\t", l)]
    addresses = [int(l.split(":")[0], 16) for l in rows]
    for i, row in enumerate(rows):
        if addresses[i] >= frame and "<frame_bin>" in row and "addql" in row:
            writer, after = addresses[i], addresses[i + 1]
            break
    if writer is None:
        fail("objdump shows no addq.l to frame_bin in frame")

    # The engine's own report at the first call of frame, from a run without
    # gdb in a copy of the folder (its EEPROM file stays out of the gdb run's).
    copy = os.path.join(run, "plain")
    shutil.copytree(os.path.join(run, "drv"), os.path.join(copy, "drv"))
    shutil.copytree(os.path.join(run, "roms"), os.path.join(copy, "roms"))
    write_settings(copy)
    plain = subprocess.run([args.runner, "--frames", "100", "--break", "%x" % frame, game], cwd=copy, env=env,
                           capture_output=True, timeout=TIMEOUT)
    if plain.returncode != 3:
        fail("--break ended with status %d, not 3" % plain.returncode)
    engine = {}
    for name, value in re.findall(rb"(\w+)=([0-9a-f]+)", plain.stdout.split(b"last instructions")[0]):
        engine[MONITOR_NAMES.get(name.decode(), name.decode().lower())] = int(value, 16)

    runner = start_runner(args, run, env, game, ["--frames", "1000000", "--gdb", "0"])
    port = wait_for_port(runner)
    sections, log = run_gdb(args, run, env, args.elf, port, [
        ("attached", "p/x $pc"),
        ("break", "break frame"),
        ("cont", "continue"),
        ("pc", "p/x $pc"),
        ("regs", "info registers"),
        ("monitor", "monitor registers"),
        ("x", "x/8xh 0xff0000"),
        ("peek", "monitor peek ff0000 10"),
        ("stepi", "stepi"),
        ("steppc", "p/x $pc"),
        ("watch", "watch *(int *)0x%x" % frame_bin),
        ("delete", "delete 1"),
        ("watchcont", "continue"),
        ("watchpc", "p/x $pc"),
        ("kill", "kill"),
    ])
    if pc_of(sections.get("attached", "")) is None:
        fail("gdb did not attach:\n" + log)
    if not re.search(r"Breakpoint 1, (0x0*%x in )?frame \(\)" % frame, sections.get("cont", "")):
        fail("the breakpoint on frame was not hit:\n" + log)
    if pc_of(sections["pc"]) != frame:
        fail("the PC at the breakpoint is not frame's address")
    check_registers_match(sections, "regs", monitor_registers(sections.get("monitor", "")))
    check_registers_match(sections, "regs", engine)
    halfwords = re.findall(r"0x([0-9a-f]{4})", sections.get("x", "").split(":", 1)[-1])
    peeked = re.search(r"^([0-9a-f]{32})$", sections.get("peek", ""), re.M)
    if len(halfwords) != 8 or not peeked or "".join(halfwords) != peeked.group(1):
        fail("x/8xh and the engine's peek differ:\n%s%s" % (sections.get("x"), sections.get("peek")))
    if pc_of(sections["steppc"]) != read_inputs:
        fail("stepi from frame's bsr did not reach read_inputs: %s" % sections["steppc"])
    if not re.search(r"Hardware watchpoint 2: .*\n\s*\nOld value = (-?\d+)\nNew value = (-?\d+)",
                     sections.get("watchcont", "")):
        fail("the watchpoint on frame_bin was not hit:\n" + sections.get("watchcont", ""))
    if pc_of(sections["watchpc"]) != after:
        fail("the watchpoint stopped at %s, not after the addq.l at %x" % (sections["watchpc"], writer))
    finish(runner, log)


def c_program(args, run, env):
    game = prepare_c(args, run)
    source = os.path.join(args.source, "tests", "gdb", "c_program", "main.c")
    with open(source) as f:
        line = next(i for i, text in enumerate(f, 1) if "the test's breakpoint line" in text)
    runner = start_runner(args, run, env, game, ["--frames", "1000000", "--gdb", "0"])
    port = wait_for_port(runner)
    sections, log = run_gdb(args, run, env, args.elf, port, [
        ("break", "break main.c:%d" % line),
        ("cont", "continue"),
        ("total1", "print total"),
        ("next", "next"),
        ("sum", "print last_sum"),
        ("cont2", "continue"),
        ("total2", "print total"),
        ("regs", "info registers"),
        ("monitor", "monitor registers"),
        ("delete", "delete 1"),
        ("watch", "watch counter"),
        ("watchcont", "continue"),
        ("kill", "kill"),
    ])
    if not re.search(r"Breakpoint 1, main \(\) at .*main\.c:%d" % line, sections.get("cont", "")):
        fail("break main.c:%d was not hit:\n%s" % (line, log))
    if "$1 = 3" not in sections.get("total1", ""):
        fail("print total after the first pass: %s" % sections.get("total1"))
    if not re.search(r"^%d\s+counter = counter \+ 1;" % (line + 1), sections.get("next", ""), re.M):
        fail("next did not go to line %d:\n%s" % (line + 1, sections.get("next")))
    if "$2 = 3" not in sections.get("sum", ""):
        fail("print last_sum: %s" % sections.get("sum"))
    if "$3 = 6" not in sections.get("total2", ""):
        fail("print total after the second pass: %s" % sections.get("total2"))
    check_registers_match(sections, "regs", monitor_registers(sections.get("monitor", "")))
    if not re.search(r"Old value = 1\nNew value = 2", sections.get("watchcont", "")):
        fail("watch counter:\n" + sections.get("watchcont", ""))
    finish(runner, log)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--runner", "--gdb", "--work", "--elf", "--nm", "--objdump", "--source"):
        parser.add_argument(option, required=True)
    parser.add_argument("--romset")
    parser.add_argument("--rom")
    parser.add_argument("mode", choices=["demo", "c"])
    args = parser.parse_args()
    run = os.path.join(args.work, args.mode)
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    env = private_env(run)
    (demo if args.mode == "demo" else c_program)(args, run, env)
    print("gdb session on the %s: passed" % args.mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
