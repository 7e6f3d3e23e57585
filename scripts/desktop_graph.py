#!/usr/bin/env python3
"""Prints the include graph of the desktop frontend and fails on a circle.

A unit is a header and the source of the same name (desktop/menu.h and
desktop/menu.cpp are the unit "menu"; desktop/sdl/sdl_ui.cpp is "sdl/sdl_ui").
An arrow goes from a unit to each unit one of its files includes. The
frontend's units must point one way: a circle (two units reaching each
other through their includes) fails the check.
"""
import pathlib
import re
import sys

FOLDER = "desktop"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def unit_of(relative):
    """desktop/sdl/sdl_ui.cpp -> sdl/sdl_ui"""
    return relative[len(FOLDER) + 1:].rsplit(".", 1)[0]


def read_graph(root):
    files, arrows = {}, {}
    for path in sorted((root / FOLDER).rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        unit = unit_of(relative)
        files.setdefault(unit, []).append(path.name)
        arrows.setdefault(unit, set())
        for line in path.read_text(errors="replace").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1).startswith(FOLDER + "/"):
                target = unit_of(match.group(1))
                if target != unit:
                    arrows[unit].add(target)
    return files, arrows


def circles(arrows):
    """The strongly connected groups of more than one unit (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(arrows.get(unit, ())):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == unit:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for unit in sorted(arrows):
        if unit not in index:
            visit(unit)
    return found


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    files, arrows = read_graph(root)
    print(f"{FOLDER}/: {len(files)} units, {sum(len(a) for a in arrows.values())} arrows")
    for unit in sorted(files):
        targets = ", ".join(sorted(arrows[unit])) or "-"
        print(f"  {unit} ({' '.join(sorted(files[unit]))}) -> {targets}")
    found = circles(arrows)
    for group in found:
        print("circle: " + " -> ".join(group + [group[0]]))
    if found:
        print(f"{len(found)} circle(s) among the units of {FOLDER}/")
        return 1
    print(f"{FOLDER}/ points one way: no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
