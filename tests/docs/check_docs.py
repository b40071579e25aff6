#!/usr/bin/env python3
"""Holds the project's documents to the tree they describe.

Usage: check_docs.py --source DIR --build DIR --ctest CTEST --program KOPA
                     [--manual FILE] [--document FILE]... [--expect FILE]

For every document (README.md and docs/HACKING.md unless named):
- every path it names in backticks, in a code block or as a link exists: in
  the source tree, or under the build tree when it begins with build/ (globs
  must match; the folders of other presets, which this build does not fill,
  are let be);
- every test it names (Suite.Name, or a CTest name in the rules table) is one
  that ctest lists, and in the rules table is defined in the file named
  beside it;
- every identifier it names in backticks (CamelCase, snake_case, Class::Member)
  occurs in the source tree or among the tests;
- every label it names as `ctest -L LABEL` holds at least one test;
- a table of layers (Rank, Folder) gives each folder of src/ the rank the
  layering test gives it, and leaves none out;
- every e-mail address it gives is the one debian/control or
  debian/copyright names;
- `kopa --help` and the manual page's OPTIONS list the same options, and
  every key of a document's key table is in both;
- what it says of a few things the tree can show, where it says it (the
  MEANINGS table): where ./run builds and what it starts, what the menu
  entry runs, the exit statuses of the program without a display and with a
  wrong command line, --help and --version without a display, the
  package's Depends, Suggests and program folder, where the Windows build
  puts kopa.exe; each of those claims must be made by one document at least,
  or its check would hold nothing.
Prints one line for each claim that does not hold, then a count; exits 1 if
there is any. With --expect, prints the difference from the expected lines
and exits 0 only when the faults are exactly those."""

import argparse
import json
import os
import pathlib
import re
import subprocess
import sys

BACKTICKED = re.compile(r"`([^`\n]+)`")
FENCE = re.compile(r"^```")
LINK = re.compile(r"\]\(([^)\s#]+)\)")
# Suite.Name, or Instance/Suite.Name/Parameter as ctest lists it.
GTEST_NAME = re.compile(r"^[A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*$")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*(\(\))?$")
PATH_WORD = re.compile(r"^\.?/?[A-Za-z0-9_.\-]+(/[A-Za-z0-9_.\-*]*)+$")
LABEL = re.compile(r"ctest[^`\n]*?\s-L\s+([A-Za-z0-9_]+)")
TEST_DEFINITION = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,\s*(\w+)\s*\)",
                             re.MULTILINE)
# Files searched for identifiers the documents name.
CORPUS_SUFFIXES = {".h", ".cpp", ".in", ".py", ".sh", ".txt", ".cmake", ".json", ".js", ".html",
                   ".desktop", ".xml", ".6"}
CORPUS_FOLDERS = ("src", "tests", "tools", "bench", "fuzz", "data", "debian", "docs", ".ci")


def backticked(text):
    """The backticked spans of text outside code blocks, and the lines of its
    code blocks."""
    spans, block, inside = [], [], False
    for line in text.splitlines():
        if FENCE.match(line):
            inside = not inside
            continue
        if inside:
            block.append(line.split("#", 1)[0])
        else:
            spans.extend(BACKTICKED.findall(line))
    return spans, block


def tables(text):
    """Each markdown table as (header cells, rows of cells)."""
    found, lines = [], text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-| :]+\|$",
                                                                        lines[i + 1]):
            header = [c.strip() for c in lines[i].strip("|").split("|")]
            rows, i = [], i + 2
            while i < len(lines) and lines[i].startswith("|"):
                rows.append([c.strip() for c in lines[i].strip("|").split("|")])
                i += 1
            found.append((header, rows))
        else:
            i += 1
    return found


def program_without_display(checker, arguments):
    """The program's exit status and its output (stdout, stderr), started
    with no display to open."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run([checker.program] + arguments, capture_output=True, text=True,
                          env=environment, timeout=30, check=False)
    return done.returncode, done.stdout, done.stderr


def run_builds_into(checker, match):
    """./run builds with one preset and starts the program of its tree."""
    script = (checker.source / "run").read_text(encoding="utf-8")
    preset = re.search(r"^\s*kopa_build (\w+)", script, re.MULTILINE)
    if not preset:
        return "./run builds with no preset"
    folder = checker.preset_folder(preset.group(1))
    if folder != match.group(1):
        return f"./run builds with the preset {preset.group(1)}, into {folder}/"
    if not re.search(rf"^exec \./{re.escape(folder)}/kopa\b", script, re.MULTILINE):
        return f"./run does not start {folder}/kopa"
    return None


def menu_entry_runs(checker, match):
    entries = sorted((checker.source / "data").glob("*.desktop"))
    lines = [line for entry in entries for line in
             entry.read_text(encoding="utf-8").splitlines() if line.startswith("Exec=")]
    if f"Exec=kopa {match.group(1)}" not in lines:
        return f"the menu entry runs {', '.join(lines) or 'nothing'}"
    return None


def ends_with_status(arguments):
    def check(checker, match):
        status, _, errors = program_without_display(checker, arguments)
        if status != int(match.group(1)):
            return f"{' '.join(['kopa'] + arguments)} ends with status {status}"
        if match.group(0).find("one line") >= 0 and len(errors.splitlines()) != 1:
            return f"it says {len(errors.splitlines())} lines: {errors!r}"
        return None
    return check


def works_without_display(checker, match):
    for option in ("--help", "--version"):
        status, out, _ = program_without_display(checker, [option])
        if status != 0 or not out.strip():
            return f"kopa {option} without a display ends with status {status}, printing {out!r}"
    return None


def package_field(field):
    def check(checker, match):
        control = (checker.source / "debian/control").read_text(encoding="utf-8")
        binary = control.split("\nPackage: kopa\n", 1)[-1]
        line = re.search(rf"^{field}: (.*)$", binary, re.MULTILINE)
        names = [n.strip().split()[0] for n in line.group(1).split(",")] if line else []
        if match.group(1) not in names:
            return f"the package's {field} are {', '.join(names) or 'none'}"
        return None
    return check


def package_program_folder(checker, match):
    rules = (checker.source / "debian/rules").read_text(encoding="utf-8")
    folder = re.search(r"-DCMAKE_INSTALL_BINDIR=(\S+)", rules)
    if not folder or folder.group(1) != match.group(1):
        return f"debian/rules installs it in {folder.group(1) if folder else 'bin'}"
    return None


def windows_program_folder(checker, match):
    folder = checker.preset_folder("windows")
    if folder != match.group(1):
        return f"the windows preset builds into {folder}/"
    return None


# Claims a document makes in so many words (matched with its lines joined,
# in either case), and what shows whether each holds: a check that returns
# what it found instead, or None.
MEANINGS = [
    (r"\./run\s+# [^`]*?builds into ([\w-]+)/", run_builds_into),
    (r"the program is `([\w-]+)/kopa`", run_builds_into),
    (r"Started from the desktop's menu \(`kopa ([-\w]+)`\)", menu_entry_runs),
    (r"a wrong command line ends with status (\d+)", ends_with_status(["--no-such-option"])),
    (r"Without a display, or with one that cannot be opened, the program says so in one "
     r"line and ends with status (\d+)", ends_with_status([])),
    (r"`kopa --help` and `--version` work anywhere", works_without_display),
    (r"depends on `([\w.+-]+)`", package_field("Depends")),
    (r"suggests `([\w.+-]+)`", package_field("Suggests")),
    (r"puts the program in `/usr/(\w+)`", package_program_folder),
    (r"`([\w-]+)/kopa\.exe`", windows_program_folder),
]


class Checker:
    def __init__(self, args):
        self.source = pathlib.Path(args.source).resolve()
        self.build = pathlib.Path(args.build).resolve()
        self.ctest = args.ctest
        self.program = args.program
        self.manual = pathlib.Path(args.manual) if args.manual else self.source / "docs/kopa.6"
        self.faults = []
        self.claims_made = set()
        self.tests = self.list_tests()
        # Other build trees (build-asan/...) are made by ./test, not by this one.
        self.roots = {p.name for p in self.source.iterdir() if not p.name.startswith("build")}
        self.roots.add("build")
        self.other_trees = self.preset_trees()
        self.corpus = self.read_corpus()

    def preset_trees(self):
        """The build folders of the presets other than build/ itself, which
        this tree's build does not fill (build/web-test/ is the browser
        test's, made when it runs)."""
        presets = self.source / "CMakePresets.json"
        if not presets.is_file():
            return []
        trees = []
        for preset in json.loads(presets.read_text(encoding="utf-8")).get("configurePresets", []):
            tree = preset.get("binaryDir", "").replace("${sourceDir}/", "")
            if tree and tree != "build":
                trees.append(tree)
        return trees

    def preset_folder(self, name):
        """The build folder of a configure preset, through what it inherits."""
        presets = {p["name"]: p for p in json.loads(
            (self.source / "CMakePresets.json").read_text(encoding="utf-8"))["configurePresets"]}
        preset = presets.get(name)
        while preset is not None and "binaryDir" not in preset and preset.get("inherits"):
            preset = presets.get(preset["inherits"])
        if preset is None or "binaryDir" not in preset:
            return None
        return preset["binaryDir"].replace("${sourceDir}/", "")

    def check_meanings(self, document, text):
        flat = " ".join(text.split())
        for pattern, check in MEANINGS:
            for match in re.finditer(pattern, flat, re.IGNORECASE):
                self.claims_made.add(pattern)
                found = check(self, match)
                if found:
                    self.fault(document, f"says '{match.group(0)}', but {found}")

    def fault(self, document, message):
        self.faults.append(f"{document}: {message}")

    def list_tests(self, label=None):
        command = [self.ctest, "-N"] + (["-L", label] if label else [])
        out = subprocess.run(command, cwd=self.build, capture_output=True, text=True,
                             timeout=120).stdout
        return set(re.findall(r"^\s*Test\s+#\d+: (\S+)$", out, re.MULTILINE))

    def read_corpus(self):
        texts = []
        for path in sorted(self.source.rglob("*")):
            relative = path.relative_to(self.source)
            if relative.parts[0] not in CORPUS_FOLDERS and len(relative.parts) > 1:
                continue
            if relative.parts[:2] == ("tests", "docs"):
                continue  # the wrong claims of the check's own test
            if path.is_file() and (path.suffix in CORPUS_SUFFIXES or path.name in (
                    "run", "test", "rules", "control", "copyright")):
                texts.append(path.read_text(encoding="utf-8", errors="replace"))
        return "\n".join(texts)

    def test_exists(self, name):
        if name in self.tests:
            return True
        return any(re.fullmatch(rf"(\w+/)?{re.escape(name)}(/\w+)?", t) for t in self.tests)

    def path_exists(self, word):
        word = word.rstrip(".,;:")
        if word.startswith("./"):
            word = word[2:]
        parts = word.split("/")
        if parts[0] not in self.roots:
            return None  # not a path of this tree
        if any(word == tree or word.startswith(tree + "/") for tree in self.other_trees):
            return None  # made by another flavour's build
        base = self.build if parts[0] == "build" else self.source
        rest = "/".join(parts[1:] if parts[0] == "build" else parts).rstrip("/")
        if not rest:
            return base.exists()
        if "*" in rest:
            return any(base.glob(rest))
        return (base / rest).exists()

    def check_paths(self, document, words):
        for word in words:
            if PATH_WORD.match(word) and self.path_exists(word) is False:
                self.fault(document, f"names {word}, which does not exist")

    def check_names(self, document, spans):
        for span in spans:
            span = span.strip()
            if GTEST_NAME.match(span):
                if not self.test_exists(span):
                    self.fault(document, f"names the test {span}, which ctest does not list")
                continue
            if not IDENTIFIER.match(span) or len(span) < 4:
                continue
            last = span.removesuffix("()").split("::")[-1]
            named = "_" in last or re.search(r"[a-z][A-Z]|^[A-Z][a-z]+[A-Z]", last)
            if not named:
                continue
            if last in self.tests or re.search(rf"(?<![\w]){re.escape(last)}(?![\w])",
                                               self.corpus):
                continue
            self.fault(document, f"names {span}, which occurs nowhere in the tree")

    def check_labels(self, document, text):
        for label in sorted(set(LABEL.findall(text))):
            if not self.list_tests(label):
                self.fault(document, f"names the label {label}, which no test carries")

    def check_rules_table(self, document, text):
        for header, rows in tables(text):
            if "Held by" not in header:
                continue
            column = header.index("Held by")
            for row in rows:
                cell = row[column] if column < len(row) else ""
                names = BACKTICKED.findall(cell)
                files = [n for n in names if "/" in n]
                tests = [n for n in names if "/" not in n]
                if not tests:
                    self.fault(document, f"the rule '{row[0]}' names no test")
                definitions = set()
                for name in files:
                    path = self.source / name
                    if not path.is_file():
                        self.fault(document, f"the rule '{row[0]}' names {name}, "
                                   "which does not exist")
                        continue
                    definitions |= {f"{s}.{n}" for s, n in
                                    TEST_DEFINITION.findall(path.read_text(encoding="utf-8"))}
                for name in tests:
                    if not self.test_exists(name):
                        self.fault(document, f"the rule '{row[0]}' names the test {name}, "
                                   "which ctest does not list")
                    elif GTEST_NAME.match(name) and name not in definitions:
                        self.fault(document, f"the rule '{row[0]}': {name} is not defined in "
                                   f"{', '.join(files) or 'a file named beside it'}")

    def check_help(self, documents):
        out = subprocess.run([self.program, "--help"], capture_output=True, text=True,
                             timeout=30).stdout
        manual = self.manual.read_text(encoding="utf-8")
        manual_text = manual.replace("\\-", "-").replace("\\(em", "")
        # The options are those the manual's OPTIONS section sets as words of
        # their own (macro lines), and those --help prints before its keys.
        section = re.search(r"^\.SH OPTIONS\n(.*?)(?=^\.SH )", manual_text,
                            re.MULTILINE | re.DOTALL)
        macro_lines = "\n".join(line for line in (section.group(1) if section else "").splitlines()
                                if line.startswith("."))
        help_part = out.split("\nKeys:")[0]
        manual_options, help_options = (
            set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*|--(?=[\s,;]|$))", part, re.MULTILINE))
            for part in (macro_lines, help_part))
        for option in sorted(help_options - manual_options):
            self.fault(self.manual.name, f"lacks {option}, which kopa --help lists")
        for option in sorted(manual_options - help_options):
            self.fault(self.manual.name, f"lists {option}, which kopa --help does not")
        for document, text in documents:
            for header, rows in tables(text):
                if not header or header[0] != "Key":
                    continue
                for row in rows:
                    for key in re.split(r",\s*|\s+", row[0].replace("`", "")):
                        if not key:
                            continue
                        if not re.search(rf"(?<![\w+]){re.escape(key)}(?![\w+])", out):
                            self.fault(document, f"names the key {key}, "
                                       "which kopa --help does not")
                        if not re.search(rf"(?<![\w+]){re.escape(key)}(?![\w+])", manual_text):
                            self.fault(document, f"names the key {key}, "
                                       f"which {self.manual.name} does not")

    def check_layers_table(self, document, text):
        """A table with the columns Rank and Folder must give every folder of
        src/ the rank that the layering test gives it."""
        ranks_file = self.source / "tests/layers/check_layers.py"
        ranks = {folder: int(rank) for folder, rank in
                 re.findall(r'^\s*"(\w+)": (\d+),', ranks_file.read_text(encoding="utf-8"),
                            re.MULTILINE)}
        for header, rows in tables(text):
            if header[:2] != ["Rank", "Folder"]:
                continue
            listed = set()
            for row in rows:
                for folder in re.findall(r"`src/(\w+)/`", row[1]):
                    listed.add(folder)
                    if folder not in ranks:
                        self.fault(document, f"puts src/{folder}/ in the layers, "
                                   "which check_layers.py does not")
                    elif str(ranks[folder]) != row[0]:
                        self.fault(document, f"puts src/{folder}/ at rank {row[0]}, "
                                   f"check_layers.py at {ranks[folder]}")
            left_out = sorted(set(ranks) - listed)
            if left_out:
                self.fault(document, f"the layers table leaves out {', '.join(left_out)}")

    def check_addresses(self, document, text):
        """Every e-mail address given is the one the package names."""
        package = "\n".join((self.source / "debian" / name).read_text(encoding="utf-8")
                             for name in ("control", "copyright"))
        for address in sorted(set(re.findall(r"[\w.+-]+@[\w-]+(?:\.[\w-]+)+", text))):
            if address not in package:
                self.fault(document, f"gives the address {address}, "
                           "which debian/control and debian/copyright do not")

    def run(self, documents):
        read = []
        for document in documents:
            path = pathlib.Path(document)
            text = path.read_text(encoding="utf-8")
            name = path.name
            read.append((name, text))
            spans, block = backticked(text)
            words = [w for s in spans for w in s.split()]
            words += [w for line in block for w in line.split()]
            words += LINK.findall(text)
            self.check_paths(name, words)
            self.check_names(name, spans)
            self.check_labels(name, text)
            self.check_rules_table(name, text)
            self.check_layers_table(name, text)
            self.check_addresses(name, text)
            self.check_meanings(name, text)
        self.check_help(read)
        # A claim reworded so that its pattern no longer finds it goes
        # unchecked: that is a fault of its own.
        for pattern, _ in MEANINGS:
            if pattern not in self.claims_made:
                self.faults.append(f"no document makes the claim '{pattern}' checks")
        return self.faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--manual")
    parser.add_argument("--document", action="append")
    parser.add_argument("--expect")
    args = parser.parse_args()
    documents = args.document or [f"{args.source}/README.md", f"{args.source}/docs/HACKING.md"]
    faults = Checker(args).run(documents)
    if args.expect:
        expected = [line for line in pathlib.Path(args.expect).read_text(
            encoding="utf-8").splitlines() if line]
        missed = [line for line in expected if line not in faults]
        extra = [line for line in faults if line not in expected]
        for line in missed:
            print(f"not caught: {line}")
        for line in extra:
            print(f"not expected: {line}")
        print(f"{len(faults)} claim(s) caught, {len(missed)} missed, {len(extra)} unexpected")
        return 1 if missed or extra else 0
    for line in faults:
        print(line)
    print(f"{len(faults)} claim(s) that do not hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
