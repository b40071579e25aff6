#!/usr/bin/env python3
"""Takes the README's screenshots of the three screens from the real program.

Runs build/kopa under its own Xvfb (no window manager, so the window sits at
the top-left corner and a screenshot of a 550x550 screen is the window), with a
progress file in a private directory that has every level cleared and some
best scores, so that the title shows the level selector and the records button.

Usage: make_screenshots.py [BUILD_DIR] [OUT_DIR]   (defaults: build docs/screenshots)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xvfb_display import Display


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "docs/screenshots")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kopa-shots-")
    xvfb = Display("550x550x24")
    env = dict(os.environ, DISPLAY=xvfb.name, DBUS_SESSION_BUS_ADDRESS="disabled:")
    env.pop("QT_QPA_PLATFORM", None)
    game = None

    def x(*args):
        return subprocess.run(["xdotool", *args], env=env, check=True, timeout=15,
                              capture_output=True, text=True).stdout.strip()

    def shot(name):
        subprocess.run(["import", "-window", "root", os.path.join(out, name)], env=env,
                       check=True, timeout=15)

    try:
        subprocess.run([os.path.join(build, "kopa_progress"), "write",
                        os.path.join(work, "brb.dat"), "5", "38", "41", "29", "33", "24"],
                       check=True)
        game = subprocess.Popen([os.path.join(build, "kopa")], cwd=work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = x("search", "--sync", "--name", "ルルポ")
        x("windowfocus", "--sync", window)
        time.sleep(1.0)
        # The view sits below the menu bar: find where the dark blue title begins.
        shot("title.png")
        # The records screen: the records button, bottom right of the view.
        menu = menu_height(os.path.join(out, "title.png"))
        x("mousemove", "--window", window, "505", str(465 + menu), "click", "1")
        time.sleep(1.0)
        shot("records.png")
        x("mousemove", "--window", window, "505", str(465 + menu), "click", "1")
        time.sleep(1.0)
        # A game on level 3, caught mid-move.
        x("key", "Up", "sleep", "0.4", "key", "Up", "sleep", "0.4", "key", "Return")
        time.sleep(1.5)
        x("key", "h")
        time.sleep(0.45)
        shot("play.png")
    finally:
        if game:
            game.terminate()
            game.wait(timeout=5)
        xvfb.close()
        shutil.rmtree(work, ignore_errors=True)
    print("screenshots in", out)


def menu_height(png):
    """Rows above the first dark blue (0x000040) pixel in column 10."""
    text = subprocess.run(["convert", png, "-crop", "1x80+10+0", "+repage", "txt:-"],
                          check=True, capture_output=True, text=True).stdout
    for line in text.splitlines()[1:]:
        position, _, rest = line.partition(":")
        if "#000040" in rest.upper():
            return int(position.split(",")[1])
    raise RuntimeError("no title screen in the screenshot")


if __name__ == "__main__":
    sys.exit(main())
