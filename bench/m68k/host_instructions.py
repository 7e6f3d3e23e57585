#!/usr/bin/env python3
"""Host instructions per emulated 68000 instruction, per benchmark program and for the mix.

    bench/m68k/host_instructions.py [M68K_BENCH] [--short N] [--long N] [--only PROGRAM...]

Runs m68k-bench under callgrind for two run lengths (million cycles per program, 10 and 30 by
default) with its counting pass left out, and divides the difference of the instructions the host
executed by the difference of the emulated instructions the counting pass reports for the same two
lengths. Start-up, loading and the tables cancel out in the differences.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

PROGRAMS = ["sieve", "crc32", "sort", "movem", "muldiv", "handler"]


def host_instructions(bench, million, program):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        args = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, bench, str(million),
                "timed-only"] + ([program] if program else [])
        run = subprocess.run(args, capture_output=True, text=True)
        found = re.search(r"Collected : (\d+)", run.stderr)
        if run.returncode != 0 or not found:
            sys.exit("callgrind run failed: " + " ".join(args) + "\n" + run.stderr[-2000:])
        return int(found.group(1))


def emulated_instructions(bench, million, program):
    args = [bench, str(million), "counted"] + ([program] if program else [])
    run = subprocess.run(args, capture_output=True, text=True)
    found = re.search(r"^mix: .*\((\d+) instructions\)", run.stdout, re.MULTILINE)
    if run.returncode != 0 or not found:
        sys.exit("counting run failed: " + " ".join(args) + "\n" + run.stdout + run.stderr)
    return int(found.group(1))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_bench = os.path.join(here, "..", "..", "build", "bench", "m68k", "m68k-bench")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench", nargs="?", default=default_bench, help="the m68k-bench program")
    parser.add_argument("--short", type=int, default=10, help="million cycles of the short run")
    parser.add_argument("--long", type=int, default=30, help="million cycles of the long run")
    parser.add_argument("--only", nargs="*", default=None,
                        help="programs to measure, 'mix' for the whole mix (default: each program and the mix)")
    options = parser.parse_args()
    if not os.access(options.bench, os.X_OK):
        sys.exit("no m68k-bench at " + options.bench + " (build it first)")
    if subprocess.run(["valgrind", "--version"], capture_output=True).returncode != 0:
        sys.exit("valgrind is needed")

    targets = [None if name == "mix" else name for name in options.only] if options.only else PROGRAMS + [None]
    print(f"{'program':<8} {'host instructions':>18} {'emulated':>12} {'per instruction':>16}")
    for program in targets:
        host = (host_instructions(options.bench, options.long, program) -
                host_instructions(options.bench, options.short, program))
        emulated = (emulated_instructions(options.bench, options.long, program) -
                    emulated_instructions(options.bench, options.short, program))
        print(f"{program or 'mix':<8} {host:>18,} {emulated:>12,} {host / emulated:>16.1f}", flush=True)


if __name__ == "__main__":
    main()
