#!/usr/bin/env python3
"""Checks that every #include "folder/..." in src/ points to the folder's own
layer or one below it. Usage: check_layers.py SRC_DIR. Prints each include
that points up or sideways and exits 1 if there is any."""

import pathlib
import re
import sys

# Lower numbers lie lower. Folders of one rank do not include each other.
RANKS = {
    "gfx": 0,  # the drawing surface and the random source
    "scene": 1,  # components, scenes, tween, command codes
    "progress": 1,  # the progress file: codec, tables, file
    "pixels": 1,  # the pixel surface every front end draws the game on
    "board": 2,  # squares, tracks, the board view and the piece
    "widgets": 2,  # captions, number text, buttons and the level selector
    "title": 3,  # the three screens
    "play": 3,
    "records": 3,
    "game": 4,  # the controller
    "shell": 5,  # the Qt front end
    "web": 5,  # the browser front end
    "win32": 5,  # the Windows front end
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANKS:
            faults.append(f"{path}: folder '{folder}' has no layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = match.group(1).split("/")[0]
            if target == folder:
                continue
            if target not in RANKS:
                faults.append(f"{path}:{number}: includes '{match.group(1)}' of no layer")
            elif RANKS[target] >= RANKS[folder]:
                how = "up" if RANKS[target] > RANKS[folder] else "sideways"
                faults.append(f"{path}:{number}: {folder}/ includes {target}/ ({how})")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) out of layer")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
