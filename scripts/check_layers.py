#!/usr/bin/env python3
"""Fails when an include points upward in the library layering.

Each folder of the engine is one library and may include only the folders
listed for it here (docs/architecture.md draws the same picture). The
programs that drive the emulator (the desktop, the libretro core, the
headless runner) reach control/ only through its interfaces,
control/engine.h, the debugger's control/debug.h and its inspector's
control/chip_view.h, and the program's symbols and the reload watch
(control/symbols.h, control/reload_watch.h). The desktop frontend
(desktop/) is on top: nothing below it, nor any tool, includes anything of
it; its hosts (desktop/sdl, desktop/headless) include the frontend's host
interface and data, and the frontend includes neither host. SDL and ImGui
headers are included in desktop/sdl only, libretro's in libretro/ only.
Benchmarks, tests and the demo may include anything.
"""
import pathlib
import re
import sys

ALLOWED = {
    "base": set(),
    "cpu68k": set(),
    "z80": set(),
    "platform": {"platform"},
    "video": {"base", "cpu68k", "platform"},
    "machine": {"base", "cpu68k", "z80", "video", "sound", "platform"},
    "sound": {"base", "z80"},
    "control": {"base", "cpu68k", "z80", "video", "machine", "sound", "platform"},
    "desktop": {"base", "control", "platform"},
    "libretro": {"base", "control", "platform"},
}
ENGINE_USERS = ("desktop", "libretro", "tools/headless")
ENGINE_HEADERS = ("control/engine.h", "control/debug.h", "control/chip_view.h", "control/symbols.h",
                  "control/reload_watch.h")
HOST_HEADERS = re.compile(r"^(SDL|imgui|libretro)", re.I)
CORE = {"base", "cpu68k", "z80", "video", "machine", "sound", "control"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FRONTEND = "desktop"
FRONTEND_HOSTS = ("desktop/sdl/", "desktop/headless/")
# Where a system header of a host library may be included.
HOST_LIBRARIES = {
    "SDL": re.compile(r"^SDL", re.I),
    "ImGui": re.compile(r"^imgui", re.I),
    "libretro": re.compile(r"^libretro", re.I),
}
HOST_LIBRARY_HOMES = {"SDL": ("desktop/sdl/",), "ImGui": ("desktop/sdl/",), "libretro": ("libretro/",)}
FREE = ("tests/", "bench/", "demo/")
SKIPPED = ("build", ".git")


def sources(root):
    """Every C++ source of the repository, with its path from the root."""
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root).as_posix()
        if relative.split("/", 1)[0].startswith(SKIPPED):
            continue
        if path.suffix in (".h", ".cpp", ".inc") and path.is_file():
            yield relative, path


def includes(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(2)


def frontend_faults(root):
    """The frontend on top, its hosts beside it, SDL, ImGui and libretro at home."""
    faults = []
    for relative, path in sources(root):
        free = relative.startswith(FREE)
        for number, kind, name in includes(path):
            where = f"{relative}:{number}"
            if kind == "<":
                for library, pattern in HOST_LIBRARIES.items():
                    if pattern.match(name) and not free and not relative.startswith(HOST_LIBRARY_HOMES[library]):
                        faults.append(f"{where}: {library}'s <{name}> outside " +
                                      " and ".join(HOST_LIBRARY_HOMES[library]))
                continue
            if name.startswith(FRONTEND + "/") and not free and not relative.startswith(FRONTEND + "/"):
                faults.append(f"{where}: nothing below the desktop frontend includes {name}")
            host = next((h for h in FRONTEND_HOSTS if name.startswith(h)), None)
            if host and relative.startswith(FRONTEND + "/") and not relative.startswith(host):
                faults.append(f"{where}: only {host} and the tests include {name}")
    return faults


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".inc") or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                where = f"{path.relative_to(root)}:{number}"
                if kind == "<":
                    if folder in CORE and HOST_HEADERS.match(name):
                        faults.append(f"{where}: the core includes the host header <{name}>")
                    continue
                target = name.split("/", 1)[0] if "/" in name else folder
                if target != folder and target in ALLOWED and target not in allowed:
                    faults.append(f"{where}: {folder}/ may not include {name}")
    for folder in ENGINE_USERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) == '"' and match.group(2).startswith("control/") \
                        and match.group(2) not in ENGINE_HEADERS:
                    faults.append(f"{path.relative_to(root)}:{number}: {folder}/ reaches control/ "
                                  f"only through {' and '.join(ENGINE_HEADERS)}, not {match.group(2)}")
    faults += frontend_faults(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering (docs/architecture.md)")
        return 1
    print("layering: every include points downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
