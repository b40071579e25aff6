#!/usr/bin/env python3
"""Checks that the game's picture at device pixel ratio 2 is drawn at that
resolution, not enlarged: fills land on whole 2 by 2 blocks, and give the
picture at ratio 1 again when each block is read as one pixel; texts are drawn
at twice the size with edges finer than a block, in their two colours only.

Usage: sharp_picture_check.py TITLE1.png PLAY1.png TITLE2.png PLAY2.png
(window screenshots at ratios 1 and 2 of the title and of the play screen
just after START). Prints one line per failed check; exit status 1 if any.
"""
import subprocess
import sys

TITLE_BLUE = (0, 0, 64)
PLAY_CYAN = (128, 255, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
VIEW = 550  # the view's logical width

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


class Picture:
    def __init__(self, path):
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True).stdout
        # P6 header: magic, width, height, maximum, each followed by white space.
        fields = []
        at = 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            start = at
            while not ppm[at:at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        self.path = path
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def view_top(self, colour):
        """First row of column 10 with the view's background colour."""
        for y in range(self.height):
            if self.pixel(10, y) == colour:
                return y
        return None


class View:
    """The view of a screenshot in logical coordinates at ratio `scale`."""

    def __init__(self, picture, scale, background):
        self.picture = picture
        self.scale = scale
        self.top = picture.view_top(background)
        if self.top is None:
            raise RuntimeError(f"{picture.path}: no view found")

    def physical(self, x, y):
        """Physical pixel (x, y) of the view."""
        return self.picture.pixel(x, self.top + y)

    def block(self, x, y):
        """The scale by scale pixels of logical pixel (x, y)."""
        n = self.scale
        return [self.physical(n * x + i, n * y + j) for j in range(n) for i in range(n)]


def check_fills(name, sharp, plain, area, compare=True):
    """Every logical pixel of `area` (left, top, right, bottom) is one uniform
    block at ratio 2, and the same colour as at ratio 1 when `compare`."""
    left, top, right, bottom = area
    mixed = []
    different = []
    colours = set()
    for y in range(top, bottom):
        for x in range(left, right):
            block = sharp.block(x, y)
            colours.add(block[0])
            if any(p != block[0] for p in block):
                mixed.append((x, y))
            elif compare and block[0] != plain.physical(x, y):
                different.append((x, y))
    if mixed:
        fail(f"{name}: {len(mixed)} logical pixels are not whole 2x2 blocks, first {mixed[0]}")
    if different:
        x, y = different[0]
        fail(f"{name}: {len(different)} blocks differ from ratio 1, first ({x}, {y}): "
             f"{sharp.block(x, y)[0]} against {plain.physical(x, y)}")
    if len(colours) < 2:
        fail(f"{name}: the area holds no edge at all ({colours})")


def ink_box(view, area, background, physical_pixels):
    """Bounding box, in the view's physical pixels, of the pixels of the
    logical `area` that differ from `background`, and the set of colours."""
    left, top, right, bottom = (v * view.scale for v in area)
    box = None
    colours = set()
    for y in range(top, bottom):
        for x in range(left, right):
            p = view.physical(x, y)
            colours.add(p)
            if p != background:
                if box is None:
                    box = [x, y, x, y]
                else:
                    box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                physical_pixels.append((x, y))
    return box, colours


def check_text(name, sharp, plain, area, ink, background):
    """A text drawn at the higher resolution: two colours, ink twice as large
    as at ratio 1, and edges that cut through 2x2 blocks."""
    plain_pixels, sharp_pixels = [], []
    plain_box, _ = ink_box(plain, area, background, plain_pixels)
    sharp_box, colours = ink_box(sharp, area, background, sharp_pixels)
    if plain_box is None or sharp_box is None:
        fail(f"{name}: no text found")
        return
    if colours != {ink, background}:
        fail(f"{name}: colours other than the text's and its ground: {sorted(colours)[:6]}")
    for i, what in enumerate(["left", "top", "right", "bottom"]):
        if abs(sharp_box[i] - 2 * plain_box[i]) > 3:
            fail(f"{name}: ink {what} edge at {sharp_box[i]}, not about twice {plain_box[i]}")
    left, top, right, bottom = area
    blocks = 0
    split = 0
    for y in range(top, bottom):
        for x in range(left, right):
            block = sharp.block(x, y)
            if any(p == ink for p in block):
                blocks += 1
                if any(p != block[0] for p in block):
                    split += 1
    # Enlarging the ratio 1 picture would leave every block whole.
    if split < blocks // 10 or split < 20:
        fail(f"{name}: only {split} of {blocks} inked blocks have finer edges; "
             "the text looks enlarged, not drawn at the screen's resolution")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    title1, play1, title2, play2 = (Picture(p) for p in sys.argv[1:])
    for picture, scale in [(title1, 1), (play1, 1), (title2, 2), (play2, 2)]:
        if not abs(picture.width - VIEW * scale) <= 10:
            fail(f"{picture.path}: window {picture.width} wide, not about {VIEW * scale}")
    t1, p1 = View(title1, 1, TITLE_BLUE), View(play1, 1, PLAY_CYAN)
    t2, p2 = View(title2, 2, TITLE_BLUE), View(play2, 2, PLAY_CYAN)
    if t2.top % 2 or p2.top % 2:
        fail(f"the view starts at row {t2.top}, inside a logical pixel")

    # The START button's outline and ground, left of its text.
    check_fills("START button", t2, t1, (150, 280, 230, 370))
    # The play screen's frames: the status panel's, the board's and the
    # viewport's top, with the gauge box beside them.
    check_fills("board frame", p2, p1, (30, 140, 510, 196))
    check_fills("status frame", p2, p1, (30, 5, 60, 100))
    # The gauge runs with the clock, so it is compared with nothing.
    check_fills("gauge", p2, p1, (360, 20, 480, 90), compare=False)
    # Squares and the stubs between them (the track is new every game).
    for left in (225, 295, 365):
        check_fills(f"squares and stubs at x {left}", p2, p1, (left, 195, left + 20, 470),
                    compare=False)

    check_text("title ルルポ", t2, t1, (150, 80, 400, 150), WHITE, TITLE_BLUE)
    check_text("START", t2, t1, (240, 310, 310, 345), BLACK, WHITE)

    if not failures:
        print("sharp picture: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
