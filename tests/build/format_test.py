#!/usr/bin/python3
"""Every C++ file the checkout tracks is laid out as .clang-format says:
each file is given to clang-format as it is, and a file it would change is
named with its first line that changes. Where the folder is no git checkout
its C++ files outside the build folders are taken. Files named instead of a
folder are checked as they are, one ending in .txt as the C++ file its name
without .txt would be: the check's own fixtures are no tracked C++ files.

  format_test.py FOLDER
  format_test.py FILE...
"""

import os
import pathlib
import shutil
import subprocess
import sys

SUFFIXES = (".cpp", ".h")


def files_of(folder):
    listed = subprocess.run(["git", "-C", folder, "ls-files", "-z"], capture_output=True)
    if listed.returncode == 0:
        names = [n for n in listed.stdout.decode().split("\0") if n]
    else:
        names = []
        for root, dirs, files in os.walk(folder):
            dirs[:] = [d for d in dirs if not d.startswith("build") and not d.startswith(".")]
            names += [os.path.relpath(os.path.join(root, f), folder) for f in files]
    return sorted(folder / n for n in names if n.endswith(SUFFIXES))


def first_change(original, formatted):
    for number, (a, b) in enumerate(zip(original.splitlines(), formatted.splitlines()), 1):
        if a != b:
            return number, a
    return min(len(original.splitlines()), len(formatted.splitlines())) + 1, ""


def main():
    named = [pathlib.Path(a) for a in sys.argv[1:]]
    tool = shutil.which("clang-format")
    if not tool:
        print("clang-format is not installed (the package clang-format brings it)")
        return 1
    faults = 0
    paths = files_of(named[0]) if len(named) == 1 and named[0].is_dir() else named
    for path in paths:
        name = path.name
        # The name clang-format takes the language and the .clang-format from.
        assumed = str(path.resolve())
        assumed = assumed[:-4] if assumed.endswith(".txt") else assumed
        original = path.read_text(encoding="utf-8")
        result = subprocess.run([tool, "--style=file", f"--assume-filename={assumed}"],
                                input=original, capture_output=True, text=True)
        if result.returncode != 0:
            print(f"{path}: clang-format failed: {result.stderr.strip()}")
            faults += 1
        elif result.stdout != original:
            line, text = first_change(original, result.stdout)
            print(f"{path}:{line}: not as clang-format lays it out: {text.strip()}")
            faults += 1
    print(f"{len(paths)} file(s), {faults} not formatted "
          f"(clang-format -i FILE lays one out)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
