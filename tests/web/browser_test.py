#!/usr/bin/python3
"""The web page in headless Chromium through Selenium.

Builds the test build of the page into the desktop build TREE (tools/web.sh
build-test TREE, which puts it in TREE/web-test/), serves it on
127.0.0.1 and plays it with real key and mouse events. Pictures are compared
pixel by pixel with the desktop's: web_reference plays the same script on the
real controller drawing into the pixel surface. Progress records are read with
the desktop's codec (kopa_progress). Exits 77 when the browser or Emscripten
cannot be installed here.

  browser_test.py --source DIR --tree TREE --reference WEB_REFERENCE --progress-tool KOPA_PROGRESS
"""

import argparse
import base64
import functools
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None
PACKAGES = ["emscripten", "chromium", "chromium-driver", "python3-selenium"]

# Controller modes.
TITLE, SWITCHING, PLAYING, GAME_ENDED, RECORDS = 0, 1, 4, 5, 8


def ensure_packages():
    """Installs the browser and Emscripten through the project's own list;
    exits 77 with a message if that cannot be done here."""
    setup = pathlib.Path(ARGS.source) / "tools" / "setup.sh"
    result = subprocess.run(
        ["bash", "-c", f'source "{setup}"; kopa_ensure_packages "$@"', "ensure", *PACKAGES],
        capture_output=True, text=True)
    if result.returncode != 0:
        print("SKIP: the browser tests need " + " ".join(PACKAGES) + ", which cannot be "
              "installed here:\n" + result.stdout + result.stderr)
        sys.exit(77)


def build_page():
    web_sh = pathlib.Path(ARGS.source) / "tools" / "web.sh"
    result = subprocess.run([str(web_sh), "build-test", ARGS.tree], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("tools/web.sh build-test failed:\n" + result.stdout + result.stderr)
    return pathlib.Path(ARGS.tree) / "web-test" / "page"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=str(directory))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def progress_file(path, cleared, *best):
    subprocess.run([ARGS.progress_tool, "write", str(path), str(cleared), *map(str, best)],
                   check=True, capture_output=True)
    return pathlib.Path(path).read_bytes()


def show_progress(data):
    """What the desktop's codec reads from the bytes, or None if it refuses them."""
    with tempfile.NamedTemporaryFile(suffix=".dat") as f:
        f.write(data)
        f.flush()
        result = subprocess.run([ARGS.progress_tool, "show", f.name], capture_output=True,
                                text=True)
    return result.stdout if result.returncode == 0 else None


def damaged(data, at=40):
    spoilt = bytearray(data)
    spoilt[at] ^= 0x5A
    return bytes(spoilt)


def read_ppm(path):
    data = pathlib.Path(path).read_bytes()
    magic, size, maximum, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and maximum == b"255"
    width, height = map(int, size.split())
    return width, height, pixels


def write_ppm(path, picture):
    width, height, pixels = picture
    pathlib.Path(path).write_bytes(b"P6\n%d %d\n255\n" % (width, height) + pixels)


class Reference:
    """The desktop's side: web_reference on a script, in a directory of its own."""

    def __init__(self, scale, script, progress=None):
        self.dir = tempfile.mkdtemp(prefix="kopa-web-reference-")
        self.path = os.path.join(self.dir, "brb.dat")
        if progress is not None:
            pathlib.Path(self.path).write_bytes(progress)
        lines = []
        for line in script:
            if line.startswith("picture "):
                line = "picture " + os.path.join(self.dir, line.split()[1] + ".ppm")
            lines.append(line)
        result = subprocess.run([ARGS.reference, "run", str(scale), self.path],
                                input="\n".join(lines) + "\n", capture_output=True, text=True,
                                timeout=120)
        if result.returncode != 0:
            raise RuntimeError("web_reference failed: " + result.stderr)
        self.modes = [tuple(map(int, line.split()[1:])) for line in result.stdout.splitlines()
                      if line.startswith("mode ")]
        self.pictures = {}
        for line in script:
            if line.startswith("picture "):
                name = line.split()[1]
                self.pictures[name] = read_ppm(os.path.join(self.dir, name + ".ppm"))
        self.progress = pathlib.Path(self.path).read_bytes() if os.path.exists(self.path) else None
        shutil.rmtree(self.dir)


def plan_whole_game():
    """A cleared game of the first level as a script, from web_reference."""
    with tempfile.TemporaryDirectory(prefix="kopa-web-plan-") as d:
        result = subprocess.run([ARGS.reference, "plan", os.path.join(d, "brb.dat")],
                                capture_output=True, text=True, timeout=120, check=True)
    return result.stdout.splitlines()


class PageTest(unittest.TestCase):
    """One Chromium for the class at device pixel ratio DPR."""

    DPR = 2

    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service

        cls.downloads = tempfile.mkdtemp(prefix="kopa-web-downloads-")
        options = Options()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", f"--force-device-scale-factor={cls.DPR}",
                         "--window-size=800,900", "--disable-extensions"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": cls.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_script_timeout(60)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})
        cls.url = f"http://127.0.0.1:{SERVER.server_address[1]}/index.html"

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def tearDown(self):
        self.assertEqual([], self.console_errors(), "console errors")

    def assertLoadsAtTheGameSize(self):
        self.open()
        self.assertEqual([], self.console_errors())
        size = self.js("const c = kopaPage.canvas; const b = c.getBoundingClientRect();"
                       "return [b.width, b.height, c.width, c.height, devicePixelRatio,"
                       "getComputedStyle(c).imageRendering];")
        self.assertEqual([550, 550, 550 * self.DPR, 550 * self.DPR, self.DPR, "pixelated"], size)
        text = self.js("return document.body.innerText")
        for label in ("Enter", "進行状況をファイルに保存", "ファイルから進行状況を読み込む"):
            self.assertIn(label, text)

    # The page.

    def console_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_ready(self):
        deadline = time.monotonic() + 30
        while not self.js("return Boolean(window.kopaTest && kopaTest.Ready())"):
            if time.monotonic() > deadline:
                self.fail("the page did not start: " + repr(self.console_errors()))
            time.sleep(0.02)

    def open(self, stored=None, hold=True):
        """The page afresh; `stored` (bytes, or a str as it stands) in local storage first."""
        self.driver.get(self.url)
        self.wait_ready()
        self.js("localStorage.clear()")
        if stored is not None:
            text = stored if isinstance(stored, str) else base64.b64encode(stored).decode()
            self.js("localStorage.setItem('kopa.brb.dat', arguments[0])", text)
        self.driver.get(self.url)
        self.wait_ready()
        if hold:
            self.js("kopaTest.Hold()")

    def stored(self):
        return self.js("return localStorage.getItem('kopa.brb.dat')")

    def mode(self):
        return tuple(self.js("return kopaTest.Mode()"))

    def key(self, name):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        keys = {"Enter": Keys.ENTER, "ArrowUp": Keys.ARROW_UP, "ArrowDown": Keys.ARROW_DOWN}
        ActionChains(self.driver).send_keys(keys.get(name, name)).perform()

    def click(self, x, y):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By

        canvas = self.driver.find_element(By.ID, "game")
        # Offsets count from the element's centre.
        ActionChains(self.driver).move_to_element_with_offset(canvas, x - 275, y - 275) \
            .click().perform()

    def picture(self):
        width, height, parts = self.js("return kopaTest.Picture()")
        return width, height, b"".join(base64.b64decode(p) for p in parts)

    def play(self, script):
        """Plays the script's steps on the page: pictures by name and modes."""
        pictures, modes = {}, []
        for line in script:
            step, *rest = line.split()
            if step == "draws":
                self.js("kopaTest.Script(arguments[0])", [int(v) for v in rest])
            elif step == "key":
                self.key(rest[0])
            elif step == "click":
                self.click(int(rest[0]), int(rest[1]))
            elif step == "tick":
                self.js("kopaTest.Tick(arguments[0])", int(rest[0]))
            elif step == "picture":
                pictures[rest[0]] = self.picture()
            elif step == "mode":
                modes.append(self.mode())
            else:
                raise ValueError(line)
        return pictures, modes

    def assertSamePicture(self, expected, actual, what):
        self.assertEqual(expected[:2], actual[:2], f"{what}: picture size")
        if expected[2] == actual[2]:
            return
        width = expected[0]
        differing = [i // 3 for i in range(0, len(expected[2]), 3)
                     if expected[2][i:i + 3] != actual[2][i:i + 3]]
        keep = pathlib.Path(tempfile.mkdtemp(prefix="kopa-web-failure-"))
        write_ppm(keep / "desktop.ppm", expected)
        write_ppm(keep / "page.ppm", actual)
        first = [(i % width, i // width) for i in differing[:5]]
        self.fail(f"{what}: {len(differing)} pixels differ, first at {first}; "
                  f"both pictures kept in {keep}")

    def assertPlaysLikeTheDesktop(self, script, progress=None, what=""):
        self.open(progress)
        reference = Reference(self.DPR, script, progress)
        pictures, modes = self.play(script)
        self.assertEqual(reference.modes, modes, f"{what}: modes")
        for name, expected in reference.pictures.items():
            self.assertSamePicture(expected, pictures[name], f"{what}: {name}")
        return reference, pictures


# Records the tests read and write, made by the desktop's own tool.
def records():
    with tempfile.TemporaryDirectory() as d:
        return {
            "three": progress_file(os.path.join(d, "a"), 3, 40, 12, 7, -1, -1),
            "all": progress_file(os.path.join(d, "b"), 5, 57, 0, -1, 99, 12),
        }


class PicturesTest(PageTest):

    # (what, stored record, script)
    CASES = [
        ("title", None, ["picture title"]),
        ("title, a level raised", "three", ["key ArrowUp", "tick 1", "picture pressed",
                                            "tick 5", "picture raised", "key u", "tick 5",
                                            "key n", "tick 5", "picture lowered"]),
        ("play screen", None, ["draws 0 1 2", "key Enter", "tick 12", "picture opening",
                               "key f", "tick 7", "picture moving", "key ArrowDown", "tick 3",
                               "picture scrolled", "tick 150", "picture later"]),
        ("play screen by clicks", "three", ["draws 1 2 0 4 1", "click 210 415", "tick 6",
                                            "click 270 325", "tick 12", "click 130 120",
                                            "tick 4", "picture clicked"]),
        # Two clicks on one spot in quick succession would be a double click.
        ("records screen", "all", ["click 505 465", "tick 8", "picture records",
                                   "click 515 470", "tick 8", "picture back"]),
    ]

    def test_loads_with_no_console_error_at_the_game_size(self):
        self.assertLoadsAtTheGameSize()

    def test_pictures_are_the_desktops(self):
        table = records()
        for what, stored, script in self.CASES:
            with self.subTest(what):
                self.assertPlaysLikeTheDesktop(script, table.get(stored), what)

    def test_enter_brings_the_play_screen_after_the_desktops_delay(self):
        script = ["key Enter"] + ["tick 1", "mode"] * 14
        reference, _ = self.assertPlaysLikeTheDesktop(script, what="Enter")
        modes = [m for m, _ in reference.modes]
        self.assertEqual(SWITCHING, modes[0])
        self.assertIn(PLAYING, modes)

    def test_keys_with_alt_ctrl_or_meta_are_the_browsers(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        self.open(records()["three"])
        before = self.picture()
        for modifier in (Keys.ALT, Keys.CONTROL, Keys.META):
            ActionChains(self.driver).key_down(modifier).send_keys(Keys.ARROW_UP) \
                .key_up(modifier).perform()
            self.assertEqual((TITLE, 0), self.mode())
        self.js("kopaTest.Tick(10)")
        self.assertEqual(before, self.picture())
        self.key("U")  # Shift does not change a key
        self.assertEqual((SWITCHING, 4), self.mode())


class PicturesAtOneTest(PicturesTest):
    """The same at a device pixel ratio of 1."""

    DPR = 1


class ProgressTest(PageTest):
    def test_a_whole_game_clears_and_keeps_its_record(self):
        plan = plan_whole_game()
        ended = plan.index("mode") + 1
        script = plan[:ended] + ["picture ended"] + plan[ended:] + ["picture title"]
        # A damaged record is left alone until this game's clear replaces it.
        spoilt = damaged(records()["three"])
        self.open(spoilt)
        self.assertEqual(base64.b64encode(spoilt).decode(), self.stored())
        reference = Reference(self.DPR, script, spoilt)
        pictures, modes = self.play(script)
        self.assertEqual(reference.modes, modes)
        self.assertEqual(GAME_ENDED, modes[0][0])
        for name in ("ended", "title"):
            self.assertSamePicture(reference.pictures[name], pictures[name], name)
        width, _, pixels = pictures["ended"]
        n = self.DPR
        message = [pixels[3 * (y * width + x):3 * (y * width + x) + 3]
                   for y in range(30 * n, 80 * n) for x in range(70 * n, 340 * n)]
        self.assertIn(b"\xff\xff\xff", message, "the ending's message is shown")

        record = base64.b64decode(self.stored())
        self.assertEqual(162, len(record))
        shown = show_progress(record)
        self.assertIsNotNone(shown, "the desktop's codec reads the stored record")
        self.assertIn("cleared levels: 1", shown)
        self.assertEqual(show_progress(reference.progress), shown)

        # Opened again, the page shows the level selector from the record.
        self.driver.refresh()
        self.wait_ready()
        self.js("kopaTest.Hold()")
        title = Reference(self.DPR, ["picture title"], record).pictures["title"]
        self.assertSamePicture(title, self.picture(), "reloaded title")
        fresh = Reference(self.DPR, ["picture title"]).pictures["title"]
        self.assertNotEqual(fresh, title, "the selector shows")

    def test_a_damaged_record_is_ignored_and_left_as_it_is(self):
        fresh = Reference(self.DPR, ["picture title"]).pictures["title"]
        sound = records()["three"]
        cases = [("check bytes", damaged(sound)), ("short", sound[:100]),
                 ("not base64", "this is not a record"), ("empty", b"")]
        for what, stored in cases:
            with self.subTest(what):
                self.open(stored)
                as_stored = stored if isinstance(stored, str) else base64.b64encode(stored).decode()
                self.assertSamePicture(fresh, self.picture(), what)
                self.play(["draws 0 0 0", "key Enter", "tick 30", "key d", "tick 40"])
                self.assertEqual(PLAYING, self.mode()[0])
                self.assertEqual(as_stored, self.stored())

    def wait_for_download(self, before):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            names = set(os.listdir(self.downloads)) - before
            done = [n for n in names if not n.endswith(".crdownload")]
            if done:
                time.sleep(0.1)
                return pathlib.Path(self.downloads) / done[0]
            time.sleep(0.05)
        self.fail("no file was downloaded")

    def test_save_downloads_a_file_the_desktop_reads(self):
        from selenium.webdriver.common.by import By

        three = records()["three"]
        cases = [("stored", three, show_progress(three)),
                 ("none stored", None, show_progress(Reference(1, []).progress)),
                 ("damaged stored", damaged(three), show_progress(Reference(1, []).progress))]
        for what, stored, expected in cases:
            with self.subTest(what):
                self.open(stored)
                before = set(os.listdir(self.downloads))
                self.driver.find_element(By.ID, "save").click()
                path = self.wait_for_download(before)
                data = path.read_bytes()
                path.unlink()
                self.assertEqual("brb.dat", path.name)
                self.assertEqual(162, len(data))
                self.assertEqual(expected, show_progress(data))
                self.assertIn("brb.dat", self.js("return document.getElementById('message').textContent"))

    def upload(self, data):
        from selenium.webdriver.common.by import By

        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "brb.dat")
            pathlib.Path(path).write_bytes(data)
            self.js("document.getElementById('message').textContent = ''")
            self.driver.find_element(By.ID, "file").send_keys(path)
            deadline = time.monotonic() + 10
            while not self.js("return document.getElementById('message').textContent"):
                if time.monotonic() > deadline:
                    self.fail("no word after the upload")
                time.sleep(0.02)
        return self.js("return document.getElementById('message').textContent")

    def test_a_desktop_file_uploads_and_shows_its_progress(self):
        table = records()
        self.open(table["three"])
        said = self.upload(table["all"])
        self.assertIn("読み込みました", said)
        self.assertEqual(base64.b64encode(table["all"]).decode(), self.stored())
        reference = Reference(self.DPR, ["picture title", "click 505 465", "tick 8",
                                         "picture records"], table["all"])
        self.js("kopaTest.Hold()")
        self.assertSamePicture(reference.pictures["title"], self.picture(), "uploaded title")
        pictures, _ = self.play(["click 505 465", "tick 8", "picture records"])
        self.assertSamePicture(reference.pictures["records"], pictures["records"], "records")

    def test_a_damaged_file_is_refused_and_nothing_replaced(self):
        table = records()
        cases = [("check bytes", damaged(table["all"]), "壊れて"),
                 ("short", table["all"][:150], "短すぎる"), ("empty", b"", "短すぎる")]
        for what, data, word in cases:
            with self.subTest(what):
                self.open(table["three"])
                before = self.picture()
                said = self.upload(data)
                self.assertIn(word, said)
                self.assertIn("進行状況はそのまま", said)
                self.assertEqual(base64.b64encode(table["three"]).decode(), self.stored())
                self.js("kopaTest.Tick(5)")
                self.assertEqual(before, self.picture())


class ClockTest(PageTest):
    """The page's own clock, not held."""

    def ticks(self):
        return self.js("return kopaPage.ticks")

    def test_ticks_in_play_and_none_at_rest(self):
        self.open(hold=False)
        time.sleep(0.3)
        self.assertEqual(0, self.ticks(), "nothing ticks on the title screen at rest")
        self.key("Enter")
        deadline = time.monotonic() + 10
        while self.mode()[0] != PLAYING:
            self.assertLess(time.monotonic(), deadline, "the play screen did not come")
            time.sleep(0.02)
        started = self.ticks()
        self.assertGreaterEqual(started, 10)
        time.sleep(0.5)
        self.assertGreater(self.ticks(), started, "the play screen ticks")


def main():
    global ARGS, SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--progress-tool", required=True)
    ARGS, rest = parser.parse_known_args()
    ensure_packages()
    SERVER = serve(build_page())
    try:
        unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
    finally:
        SERVER.shutdown()


if __name__ == "__main__":
    main()
