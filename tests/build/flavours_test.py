#!/usr/bin/python3
"""Every build flavour of CMakePresets.json writes only into its own build
folder: on a copy of the checkout, each flavour is configured as its preset
says, and the copy is compared before and after (a file made or changed
anywhere but the flavour's build folder fails), then every output the
flavour's build would make is checked to lie in that folder, and the folder
itself must be one the checkout ignores and no other flavour's: configuring
one flavour never changes how another's folder is built. A flavour whose toolchain is not
installed is skipped with a word.

  flavours_test.py SOURCE_DIR
"""

import fnmatch
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


def copy_checkout(source, copy):
    """The files the checkout holds (tracked, and new ones not ignored), or the
    whole folder where it is no git checkout."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode != 0:
        shutil.copytree(source, copy, symlinks=True)
        return
    for name in listed.stdout.decode().split("\0"):
        path = pathlib.Path(source, name)
        if name and path.is_file():
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, copy / name, follow_symlinks=False)


def snapshot(root):
    """Every path under root with its size and time of change."""
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = pathlib.Path(folder, name)
            info = path.lstat()
            state[path] = (info.st_size, info.st_mtime_ns, info.st_mode)
    return state


def presets(source):
    """The configure presets, each with what it inherits resolved."""
    table = {p["name"]: p for p in json.loads((source / "CMakePresets.json").read_text())
             ["configurePresets"]}

    def resolved(name):
        preset = dict(table[name])
        inherits = preset.pop("inherits", [])
        merged = {}
        for parent in [inherits] if isinstance(inherits, str) else inherits:
            for key, value in resolved(parent).items():
                merged.setdefault(key, value)
        variables = dict(merged.get("cacheVariables", {}))
        variables.update(preset.get("cacheVariables", {}))
        merged.update(preset)
        merged["cacheVariables"] = variables
        return merged

    return [resolved(name) for name in table]


def ignored_folders(source):
    """The patterns of .gitignore that name folders at the top of the checkout."""
    ignore = source / ".gitignore"
    lines = ignore.read_text().splitlines() if ignore.exists() else []
    return [line.strip("/") for line in lines if line.startswith("/") and line.endswith("/")]


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    faults = []
    with tempfile.TemporaryDirectory(prefix="kopa-flavours-") as work:
        work = pathlib.Path(work)
        copy = work / "source"
        copy.mkdir()
        copy_checkout(source, copy)
        # The page takes its glyph table from a desktop build; any file will
        # do for configuring.
        table = work / "glyph_table.cpp"
        table.write_text("")
        folders = ignored_folders(copy)
        owners = {}
        for preset in presets(copy):
            name = preset["name"]
            binary = pathlib.Path(preset["binaryDir"].replace("${sourceDir}", str(copy)))
            if binary in owners:
                faults.append(f"{name}: its build folder {binary.relative_to(copy)}/ is "
                              f"{owners[binary]}'s too")
                continue
            owners[binary] = name
            toolchain = preset.get("toolchainFile")
            if toolchain and not pathlib.Path(toolchain).exists():
                print(f"{name}: skipped, {toolchain} is not installed")
                continue
            top = binary.relative_to(copy).parts[0]
            if not any(fnmatch.fnmatch(top, pattern) for pattern in folders):
                faults.append(f"{name}: its build folder {top}/ is not one the checkout ignores")
            known = len(faults)
            before = snapshot(copy)
            command = ["cmake", "--preset", name]
            if "KOPA_GLYPH_TABLE" in preset["cacheVariables"]:
                command.append(f"-DKOPA_GLYPH_TABLE={table}")
            result = subprocess.run(command, cwd=copy, capture_output=True, text=True)
            if result.returncode != 0:
                faults.append(f"{name}: configuring failed:\n{result.stdout}{result.stderr}")
                continue
            after = snapshot(copy)
            for path in sorted(set(after) | set(before)):
                # A new folder changes its parent: the folders above the build
                # folder may change, nothing else outside it.
                if before.get(path) != after.get(path) and binary not in path.parents \
                        and path != binary and path not in binary.parents:
                    faults.append(f"{name}: configuring wrote {path.relative_to(copy)} "
                                  f"outside {binary.relative_to(copy)}/")
            targets = subprocess.run(["ninja", "-C", str(binary), "-t", "targets", "all"],
                                     capture_output=True, text=True, check=True).stdout
            for line in targets.splitlines():
                output, rule = line.rsplit(": ", 1)
                if rule == "phony":  # CMake's own inputs, named so that Ninja knows them
                    continue
                path = pathlib.Path(os.path.normpath(binary / output))
                if binary not in path.parents:
                    faults.append(f"{name}: the build makes {output} outside "
                                  f"{binary.relative_to(copy)}/")
            if len(faults) == known:
                print(f"{name}: writes only into {binary.relative_to(copy)}/")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
