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
  every key of a document's key table is in both.
Prints one line for each claim that does not hold, then a count; exits 1 if
there is any. With --expect, prints the difference from the expected lines
and exits 0 only when the faults are exactly those."""

import argparse
import json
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


class Checker:
    def __init__(self, args):
        self.source = pathlib.Path(args.source).resolve()
        self.build = pathlib.Path(args.build).resolve()
        self.ctest = args.ctest
        self.program = args.program
        self.manual = pathlib.Path(args.manual) if args.manual else self.source / "docs/kopa.6"
        self.faults = []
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
        self.check_help(read)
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
