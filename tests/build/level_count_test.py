#!/usr/bin/python3
"""A changed level count stops the build at every table written out level
by level, instead of building with the new level's entries taken as zeros.

On a copy of the checkout LevelCount (src/gfx/levels.h) is raised by one,
and every source file of the build tree that includes that header is
compiled again (syntax only, with the build's own command). Each source file
that holds a table written with ByLevel, itself or in a header of its own
folder, must stop on a level check's static assertion, and no file may stop
on anything else. Before that the sources are read for tables sized by
LevelCount with a brace list, which a changed count would pad or cut
without a word.

  level_count_test.py SOURCE_DIR BUILD_DIR
  level_count_test.py --read-only FOLDER   (only the reading, of FOLDER's .txt files)
"""

import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

# The copy is made as the flavours test makes it; no bytecode is left in the
# checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).parent))
from flavours_test import copy_checkout  # noqa: E402

HEADER = pathlib.Path("src/gfx/levels.h")
# A table sized by the level count and filled from a brace list.
SIZED_TABLE = re.compile(r"(\[LevelCount\]|PerLevel<[^;=]*>|std::array<[^;=]*,\s*LevelCount>)"
                         r"\s*\w*\s*=?\s*\{\s*[^}\s]")


def sized_tables(folder, suffixes=(".h", ".cpp")):
    """The tables sized by LevelCount and written as a brace list."""
    found = []
    for path in sorted(folder.rglob("*")):
        if path.suffix not in suffixes:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if SIZED_TABLE.search(line):
                found.append(f"{path.relative_to(folder)}:{number}: a table sized by LevelCount "
                             f"from a brace list: write it with ByLevel or EachLevel")
    return found


TABLE = re.compile(r"\bByLevel\s*(<[^>]*>)?\s*\(\{")


def holds_table(path):
    """Whether a source file, or a header of its own folder, holds a level table."""
    for candidate in [path] + sorted(path.parent.glob("*.h")):
        if TABLE.search(candidate.read_text(errors="replace")):
            if candidate == path or candidate.name in path.read_text(errors="replace"):
                return True
    return False


def includers(build, source):
    """The build's compile commands whose sources include the levels header."""
    commands = json.loads(subprocess.run(["ninja", "-C", str(build), "-t", "compdb"],
                                         capture_output=True, text=True, check=True).stdout)
    header = str(source / HEADER)
    chosen = {}
    for entry in commands:
        if not entry["file"].endswith(".cpp") or not entry["file"].startswith(str(source) + "/"):
            continue
        if entry["file"].startswith(str(build) + "/"):
            continue
        deps = subprocess.run(["ninja", "-C", str(build), "-t", "deps", entry["output"]],
                              capture_output=True, text=True).stdout
        if header in deps.split():
            chosen.setdefault(entry["file"], entry)
    return list(chosen.values())


def syntax_only(entry, source, build, copy):
    """The entry's command on the copy, checking syntax only; its diagnostics."""
    words = shlex.split(entry["command"])
    command = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MT", "-MF"):
            skip = True
            continue
        if word == "-MD":
            continue
        # Generated files stay the build's; the sources are the copy's.
        word = word.replace(str(build), "\0").replace(str(source), str(copy))
        command.append(word.replace("\0", str(build)))
    command.append("-fsyntax-only")
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return result.returncode, result.stderr


def main():
    if sys.argv[1] == "--read-only":
        faults = sized_tables(pathlib.Path(sys.argv[2]), (".txt",))
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    source = pathlib.Path(sys.argv[1]).resolve()
    build = pathlib.Path(sys.argv[2]).resolve()
    faults = []
    for folder in ("src", "tests", "fuzz", "bench", "tools"):
        faults += sized_tables(source / folder)
    entries = includers(build, source)
    with tempfile.TemporaryDirectory(prefix="kopa-levels-") as work:
        copy = pathlib.Path(work)
        copy_checkout(source, copy)
        header = copy / HEADER
        text = header.read_text()
        count = int(re.search(r"LevelCount = (\d+);", text).group(1))
        header.write_text(text.replace(f"LevelCount = {count};", f"LevelCount = {count + 1};"))
        workers = min(8, max(1, (os.cpu_count() or 2) // 2))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(lambda e: syntax_only(e, source, build, copy), entries))
        tables = stopped = 0
        for entry, (status, errors) in zip(entries, results):
            name = os.path.relpath(entry["file"], source)
            checked = False
            for line in errors.splitlines():
                if " error: " not in line:
                    continue
                if "static assertion failed" in line and "level" in line:
                    checked = True
                else:
                    faults.append(f"{name}: with {count + 1} levels: {line.strip()}")
            if holds_table(copy / name):
                tables += 1
                if checked:
                    stopped += 1
                else:
                    faults.append(f"{name}: holds a table of levels but builds with "
                                  f"{count + 1} levels")
        print(f"{len(entries)} source file(s) with {count + 1} levels: {stopped} of the {tables} "
              f"that hold a table of levels stop on a level check")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
