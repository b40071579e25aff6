#!/usr/bin/env python3
"""Shows that the table of recorded screens fails a row whose picture is wrong.

Usage: wrong_picture_test.py CORE_TESTS REFERENCES

Runs the table (States/PixelReferences.*) of the core tests binary against
copies of the recorded pictures with one of them spoilt, once for each way
of spoiling it below, and checks that the spoilt row fails, saying where,
and that every other row still passes; and once against unspoilt copies,
where every row passes.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

TABLE = "States/PixelReferences"
TEST = "EveryVisiblePixelIsTheRecordedOne"


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def read_rgb_png(path):
    """The rows of an 8-bit RGB PNG without interlacing, as bytearrays."""
    with open(path, "rb") as f:
        data = f.read()
    header = next(body for kind, body in chunks(data) if kind == b"IHDR")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, 2, 0):
        raise SystemExit(f"{path}: not 8-bit RGB without interlacing")
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == b"IDAT"))
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def write_rgb_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def one_pixel_off(folder, name, x, y):
    """The pixel (x, y) of NAME.png one step bluer in its blue."""
    path = os.path.join(folder, name + ".png")
    width, height, rows = read_rgb_png(path)
    rows[y][3 * x + 2] ^= 1
    write_rgb_png(path, width, height, rows)


def swapped(folder, name, other):
    shutil.copy(os.path.join(folder, other + ".png"), os.path.join(folder, name + ".png"))


def missing(folder, name):
    os.remove(os.path.join(folder, name + ".png"))


# Each way of spoiling a row: the row, what is done to its picture, and what
# its failure must say.
CASES = [
    ("play_moving", lambda f: one_pixel_off(f, "play_moving", 271, 333),
     "1 pixels differ: (271, 333)"),
    ("records", lambda f: swapped(f, "records", "title_after_records"), "pixels differ"),
    ("title", lambda f: missing(f, "title"), "the recorded picture is missing"),
]


def run_table(core_tests, folder, work):
    """{row: failure text, "" if it passed} for every row of the table."""
    report = os.path.join(work, "report.json")
    environment = dict(os.environ, KOPA_REFERENCES_DIR=folder)
    subprocess.run([core_tests, f"--gtest_filter={TABLE}.{TEST}/*",
                    f"--gtest_output=json:{report}"],
                   env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=100, check=False)
    with open(report) as f:
        results = json.load(f)
    rows = {}
    for suite in results["testsuites"]:
        for test in suite["testsuite"]:
            row = test["name"].split("/", 1)[1]
            rows[row] = " ".join(failure["failure"] for failure in test.get("failures", []))
    return rows


def main():
    core_tests, references = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory(prefix="kopa-wrong-picture-") as work:
        folder = os.path.join(work, "references")
        shutil.copytree(references, folder)
        rows = run_table(core_tests, folder, work)
        if not rows:
            problems.append("the table has no rows")
        problems += [f"unspoilt: {row} failed: {text}" for row, text in rows.items() if text]
        for row, spoil, said in CASES:
            shutil.rmtree(folder)
            shutil.copytree(references, folder)
            spoil(folder)
            rows = run_table(core_tests, folder, work)
            if row not in rows:
                problems.append(f"{row}: no such row in the table")
                continue
            if said not in rows[row]:
                problems.append(f"{row} spoilt: its failure does not say {said!r}: {rows[row]!r}")
            problems += [f"{row} spoilt: {other} failed too" for other, text in rows.items()
                         if other != row and text]
            print(f"{row} spoilt: fails, saying {said!r}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
