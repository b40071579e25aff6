#!/usr/bin/python3
"""The web page in headless Chromium through Selenium.

Builds the test build of the page into the desktop build TREE (tools/web.sh
build-test TREE, which puts it in TREE/web-test/, and the player's page,
whose first visit is weighed, in TREE/web-page/), serves it on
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
import gzip
import http.server
import json
import os
import pathlib
import re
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


def test_page():
    """Where the browser tests' page is built."""
    return pathlib.Path(ARGS.tree) / "web-test" / "page"


def players_page():
    """Where the page a player gets is built beside it, for its weight."""
    return pathlib.Path(ARGS.tree) / "web-page" / "page"


def build_page():
    web_sh = pathlib.Path(ARGS.source) / "tools" / "web.sh"
    result = subprocess.run([str(web_sh), "build-test", ARGS.tree], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("tools/web.sh build-test failed:\n" + result.stdout + result.stderr)
    return test_page()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory, port=0):
    handler = functools.partial(QuietHandler, directory=str(directory))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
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
    """The desktop's side: web_reference on a script, in a directory of its own,
    at a whole scale or at a step of `quarters` (4 is 1, 6 is 1.5)."""

    def __init__(self, scale, script, progress=None, quarters=None):
        self.dir = tempfile.mkdtemp(prefix="kopa-web-reference-")
        self.path = os.path.join(self.dir, "brb.dat")
        if progress is not None:
            pathlib.Path(self.path).write_bytes(progress)
        lines = []
        for line in script:
            if line.startswith("picture "):
                line = "picture " + os.path.join(self.dir, line.split()[1] + ".ppm")
            lines.append(line)
        steps = quarters if quarters is not None else round(4 * scale)
        result = subprocess.run([ARGS.reference, "run", str(steps), self.path],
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


def edge(x, quarters):
    """The device pixel where game pixel x begins at a step of `quarters`."""
    return x * quarters // 4


class PageTest(unittest.TestCase):
    """One Chromium for the class at device pixel ratio DPR."""

    DPR = 2
    WINDOW = "800,900"
    GROUP = None  # each class names the CTest test it runs in
    # The driver turns the browser's throttling of hidden tabs' timers off;
    # players have it on.
    THROTTLED = False
    # The browser's settings beyond the download folder.
    PREFS = {}

    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service

        cls.downloads = tempfile.mkdtemp(prefix="kopa-web-downloads-")
        options = Options()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", f"--force-device-scale-factor={cls.DPR}",
                         f"--window-size={cls.WINDOW}", "--disable-extensions"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": cls.downloads,
            "download.prompt_for_download": False,
            **cls.PREFS,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        if cls.THROTTLED:
            options.add_experimental_option("excludeSwitches", [
                "disable-background-timer-throttling", "disable-backgrounding-occluded-windows",
                "disable-renderer-backgrounding"])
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

    def wait_for_glyphs(self):
        """Until the page fetches no step's glyphs (they came, or could not)."""
        deadline = time.monotonic() + 10
        while self.js("return kopaPage.fetching !== null"):
            self.assertLess(time.monotonic(), deadline, "the step's glyphs did not come")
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

    def upload(self, data, answer=None):
        """Picks a file of `data`; a question the page asks is answered `answer`
        (True: yes). Returns what the page said and the question, if any."""
        from selenium.webdriver.common.by import By

        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "brb.dat")
            pathlib.Path(path).write_bytes(data)
            self.js("document.getElementById('message').textContent = ''")
            self.driver.find_element(By.ID, "file").send_keys(path)
            question = self.answer(answer)
            deadline = time.monotonic() + 10
            while not self.js("return document.getElementById('message').textContent"):
                if time.monotonic() > deadline:
                    self.fail("no word after the upload")
                time.sleep(0.02)
        return self.js("return document.getElementById('message').textContent"), question

    def answer(self, answer):
        """Answers the page's question, if it asks one within a second."""
        from selenium.common.exceptions import NoAlertPresentException

        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            try:
                alert = self.driver.switch_to.alert
            except NoAlertPresentException:
                time.sleep(0.02)
                continue
            question = alert.text
            if answer:
                alert.accept()
            else:
                alert.dismiss()
            return question
        self.assertIsNone(answer, "the page asked nothing")
        return None


# Records the tests read and write, made by the desktop's own tool.
def records():
    with tempfile.TemporaryDirectory() as d:
        return {
            "three": progress_file(os.path.join(d, "a"), 3, 40, 12, 7, -1, -1),
            "all": progress_file(os.path.join(d, "b"), 5, 57, 0, -1, 99, 12),
        }


class PicturesTest(PageTest):
    GROUP = "pictures"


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
    GROUP = "progress"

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

    def test_a_desktop_file_uploads_and_shows_its_progress(self):
        table = records()
        self.open(table["three"])
        # The file clears more levels but has lower bests for levels 2 and 3.
        said, question = self.upload(table["all"], answer=True)
        self.assertIn("少なく", question)
        self.assertIn("読み込みました", said)
        self.assertEqual(base64.b64encode(table["all"]).decode(), self.stored())
        reference = Reference(self.DPR, ["picture title", "click 505 465", "tick 8",
                                         "picture records"], table["all"])
        self.js("kopaTest.Hold()")
        self.assertSamePicture(reference.pictures["title"], self.picture(), "uploaded title")
        pictures, _ = self.play(["click 505 465", "tick 8", "picture records"])
        self.assertSamePicture(reference.pictures["records"], pictures["records"], "records")

    def test_a_file_is_kept_whole_and_asked_about_when_it_lowers_or_ends_a_game(self):
        table = records()
        tail = bytes(range(256)) * 8
        # (what, stored, file, steps before, answer, taken)
        cases = [
            ("a tail after the record", table["three"], table["three"] + tail, [], None, True),
            ("fewer levels, kept", table["all"], table["three"], [], False, False),
            ("fewer levels, replaced", table["all"], table["three"], [], True, True),
            ("during a game, kept", None, table["all"], ["key Enter", "tick 20"], False, False),
            ("during a game, taken", None, table["all"], ["key Enter", "tick 20"], True, True),
        ]
        for what, stored, data, steps, answer, taken in cases:
            with self.subTest(what):
                self.open(stored)
                self.play(steps)
                before = self.stored()
                mode = self.mode()
                said, question = self.upload(data, answer)
                self.assertEqual(answer is not None, question is not None)
                if taken:
                    self.assertIn("読み込みました", said)
                    self.assertEqual(base64.b64encode(data).decode(), self.stored())
                    self.assertEqual(TITLE, self.mode()[0])
                else:
                    self.assertIn("そのまま", said)
                    self.assertEqual(before, self.stored())
                    self.assertEqual(mode, self.mode())
        with self.subTest("too large"):
            self.open(table["three"])
            said, _ = self.upload(table["all"] + bytes(64 * 1024))
            self.assertIn("64 KB", said)
            self.assertEqual(base64.b64encode(table["three"]).decode(), self.stored())

    def test_a_damaged_file_is_refused_and_nothing_replaced(self):
        table = records()
        cases = [("check bytes", damaged(table["all"]), "壊れて"),
                 ("short", table["all"][:150], "短すぎる"), ("empty", b"", "短すぎる")]
        for what, data, word in cases:
            with self.subTest(what):
                self.open(table["three"])
                before = self.picture()
                said, _ = self.upload(data)
                self.assertIn(word, said)
                self.assertIn("進行状況はそのまま", said)
                self.assertEqual(base64.b64encode(table["three"]).decode(), self.stored())
                self.js("kopaTest.Tick(5)")
                self.assertEqual(before, self.picture())


class TabsTest(PageTest):
    """Two windows of the page share one record and never lower it."""

    GROUP = "progress"

    DPR = 1

    def shown(self):
        return self.js("return kopaTest.Shown()")

    def wait_for(self, script, what, *args):
        deadline = time.monotonic() + 10
        while not self.js(script, *args):
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.02)

    def two_windows(self, stored=None):
        """The page in this window with `stored`, then in a second one; both
        held. The second is current."""
        self.open(stored)
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("window")
        second = self.driver.current_window_handle
        self.addCleanup(self.close_window, second, first)
        self.driver.get(self.url)
        self.wait_ready()
        self.js("kopaTest.Hold()")
        return first, second

    def close_window(self, window, back_to):
        if window in self.driver.window_handles:
            self.driver.switch_to.window(window)
            self.driver.close()
        self.driver.switch_to.window(back_to)

    def test_two_windows_clearing_in_turn_lower_nothing(self):
        plan = plan_whole_game()
        first_choice = next(i for i, line in enumerate(plan) if line.split()[:2] in (
            ["key", k] for k in "dfghjk")) + 1
        tail = b"kept after the record, as a desktop save keeps it"
        with tempfile.TemporaryDirectory() as d:
            five = progress_file(os.path.join(d, "five"), 5, 99, 50, -1, -1, -1) + tail

        first, second = self.two_windows()

        # The first clears level 1; the second, at rest on its title, shows it.
        self.driver.switch_to.window(first)
        self.play(plan)
        cleared_once = base64.b64decode(self.stored())
        self.assertIn("cleared levels: 1", show_progress(cleared_once))
        self.driver.switch_to.window(second)
        self.wait_for("return kopaTest.Shown()[0] === 1", "the other title shows the clear")
        title = Reference(self.DPR, ["picture title"], cleared_once).pictures["title"]
        self.assertSamePicture(title, self.picture(), "the other window's title")

        # The second starts a game; meanwhile the first loads a file of five
        # levels with a best of 99 on the first.
        self.play(plan[:first_choice])
        self.driver.switch_to.window(first)
        said, _ = self.upload(five)
        self.assertIn("読み込みました", said)
        self.driver.switch_to.window(second)
        self.wait_for("return kopaPage.storedText === localStorage.getItem('kopa.brb.dat')",
                      "the other window took the stored record in")
        self.assertEqual(PLAYING, self.mode()[0], "a game is not disturbed")

        # The second clears level 1 with less than 99: nothing is lowered,
        # the file's tail stays, and its title shows the five levels once
        # back at rest.
        self.play(plan[first_choice:])
        stored = base64.b64decode(self.stored())
        self.assertEqual(show_progress(five), show_progress(stored))
        self.assertEqual(tail, stored[162:])
        self.assertEqual([5, [99, 50, -1, -1, -1]], self.shown())
        self.driver.switch_to.window(first)
        self.assertEqual([5, [99, 50, -1, -1, -1]], self.shown())
        self.driver.switch_to.window(second)
        self.driver.close()
        self.driver.switch_to.window(first)

    def test_the_records_screen_at_rest_shows_what_another_window_stored(self):
        table = records()
        with tempfile.TemporaryDirectory() as d:
            better = progress_file(os.path.join(d, "b"), 5, 70, 70, 70, 70, 70)
            higher = progress_file(os.path.join(d, "h"), 5, 70, 80, 70, 70, 70)
            merged = progress_file(os.path.join(d, "m"), 5, 70, 80, 70, 99, 70)
        first, second = self.two_windows(table["all"])
        self.play(["click 505 465", "tick 8"])
        self.assertTrue(self.js("return kopaTest.AtRest()"))

        # A file that raises every level but the fourth, which the player
        # agrees to lower: the other window takes it as it is, and stores
        # nothing back.
        self.driver.switch_to.window(first)
        said, question = self.upload(better, answer=True)
        self.assertIsNotNone(question)
        self.driver.switch_to.window(second)
        self.wait_for("return kopaTest.Shown()[1][0] === 70", "the records screen took it in")
        expected = Reference(self.DPR, ["click 505 465", "tick 8", "picture records"], better)
        self.assertSamePicture(expected.pictures["records"], self.picture(), "records")
        self.assertEqual([5, [70, 70, 70, 70, 70]], self.shown())
        self.assertEqual(show_progress(better), show_progress(base64.b64decode(self.stored())))

        # Another tab's store that holds less than this one in some way and
        # more in another: the merge is stored back at once.
        def store(record):
            self.js("localStorage.setItem('kopa.brb.dat', arguments[0])",
                    base64.b64encode(record).decode())

        store(higher)
        self.driver.switch_to.window(first)
        self.wait_for("return kopaTest.Shown()[1][1] === 80", "the first took it in")
        self.driver.switch_to.window(second)
        store(table["all"])
        self.wait_for("return localStorage.getItem('kopa.brb.dat') !== arguments[0]",
                      "the merge was stored back", base64.b64encode(table["all"]).decode())
        self.assertEqual(show_progress(merged), show_progress(base64.b64decode(self.stored())))


    def test_two_tabs_clearing_within_milliseconds_keep_the_better_best(self):
        """Both tabs clear level 1 at once, one with ten points fewer (ten
        choices refused while the piece moves): every trial ends with the
        better best stored and shown by both. Trials go on until twenty had
        their last ticks within 2 ms of each other (a loaded machine may
        leave some further apart, which count as trials of their own)."""
        plan = plan_whole_game()
        first_choice = next(i for i, line in enumerate(plan) if line.split()[:2] in (
            ["key", k] for k in "dfghjk")) + 1
        worse = plan[:first_choice] + ["key d"] * 10 + plan[first_choice:]
        # Each game up to its last tick, which ends it.
        last = {id(script): script.index("mode") - 1 for script in (plan, worse)}
        bests = [show_progress(Reference(self.DPR, script).progress) for script in (plan, worse)]
        self.assertNotEqual(bests[0], bests[1], "the two games score differently")
        better = max(bests, key=lambda shown: int(shown.split("level 1: ")[1].split()[0]))

        first, second = self.two_windows()
        apart = []
        trial = 0
        while sum(1 for ms in apart if ms <= 2) < 20:
            self.assertLess(trial, 60, f"fewer than 20 of 60 trials within 2 ms: {apart}")
            trial += 1
            with self.subTest(trial=trial):
                self.driver.switch_to.window(first)
                self.js("localStorage.clear()")
                for window, script in ((first, plan), (second, worse)):
                    self.driver.switch_to.window(window)
                    self.driver.get(self.url)
                    self.wait_ready()
                    self.js("kopaTest.Hold()")
                    self.play(script[:last[id(script)]])
                # Both last ticks at one moment of the shared clock: each tab
                # spins from a little before it.
                at = self.js("return Date.now()") + 400
                for window, script in ((first, plan), (second, worse)):
                    count = script[last[id(script)]]
                    self.driver.switch_to.window(window)
                    self.js("""const [at, count] = arguments;
                        window.kopaRace = null;
                        setTimeout(() => {
                          while (Date.now() < at) {}
                          const started = performance.timeOrigin + performance.now();
                          kopaTest.Tick(count);
                          window.kopaRace = started;
                        }, at - Date.now() - 20);""", at, int(count.split()[1]))
                started = []
                for window in (first, second):
                    self.driver.switch_to.window(window)
                    self.wait_for("return window.kopaRace !== null", "the last tick ran")
                    started.append(self.js("return window.kopaRace"))
                apart.append(abs(started[0] - started[1]))
                for window in (first, second):
                    self.driver.switch_to.window(window)
                    self.js("kopaTest.Tick(100)")  # back on the title, at rest
                    self.wait_for("return arguments[0] === kopaTest.Shown()[1][0]",
                                  "the tab shows the better best",
                                  int(better.split("level 1: ")[1].split()[0]))
                self.assertEqual(better, show_progress(base64.b64decode(self.stored())))
        print(f"{len(apart)} trials, last ticks apart: at most {max(apart):.1f} ms, median "
              f"{sorted(apart)[len(apart) // 2]:.1f} ms", file=sys.stderr)

    def test_a_store_from_another_tab_while_the_file_question_is_open_is_kept(self):
        """The player agrees to a file that lowers levels 2 and 3; meanwhile
        another tab stores a better level 2. Level 2 keeps that one; level 3
        is lowered as agreed."""
        from selenium.webdriver.common.by import By

        table = records()  # three: 3 levels, 40 12 7; all: 5 levels, 57 0 -1 99 12
        with tempfile.TemporaryDirectory() as d:
            meanwhile = progress_file(os.path.join(d, "m"), 3, 40, 30, 7, -1, -1)
            expected = progress_file(os.path.join(d, "e"), 5, 57, 30, -1, 99, 12)
            path = os.path.join(d, "brb.dat")
            pathlib.Path(path).write_bytes(table["all"])
            first, second = self.two_windows(table["three"])
            self.driver.switch_to.window(first)
            self.js("document.getElementById('message').textContent = ''")
            self.driver.find_element(By.ID, "file").send_keys(path)
            deadline = time.monotonic() + 10
            while True:
                try:
                    question = self.driver.switch_to.alert.text
                    break
                except Exception:
                    self.assertLess(time.monotonic(), deadline, "no question")
                    time.sleep(0.02)
            self.assertIn("少なく", question)
            self.driver.switch_to.window(second)
            self.js("localStorage.setItem('kopa.brb.dat', arguments[0])",
                    base64.b64encode(meanwhile).decode())
            self.driver.switch_to.window(first)
            self.driver.switch_to.alert.accept()
            self.wait_for("return document.getElementById('message').textContent !== ''",
                          "the page said nothing")
        self.assertIn("読み込みました", self.js(
            "return document.getElementById('message').textContent"))
        self.assertEqual(show_progress(expected), show_progress(base64.b64decode(self.stored())))
        self.assertEqual([5, [57, 30, -1, 99, 12]], self.shown())
        self.driver.switch_to.window(second)
        self.wait_for("return kopaTest.Shown()[1][1] === 30 && kopaTest.Shown()[0] === 5",
                      "the other tab took it in")
        self.assertEqual([5, [57, 30, -1, 99, 12]], self.shown())


class StartTest(PageTest):
    """A page that cannot start, or cannot use its storage, says why in
    Japanese."""

    GROUP = "page"
    DPR = 1

    def message(self):
        return self.js("return document.getElementById('message').textContent")

    def wait_for_message(self):
        deadline = time.monotonic() + 20
        while not self.message():
            self.assertLess(time.monotonic(), deadline, "the page said nothing")
            time.sleep(0.05)
        return self.message()

    def with_script(self, source):
        """`source` runs before the page's own scripts on every load from now
        until the test ends."""
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": source})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": added["identifier"]})

    def test_pages_that_cannot_start_say_why_and_what_to_do(self):
        page = test_page()
        with tempfile.TemporaryDirectory() as d:
            for name in os.listdir(page):
                if not name.endswith(".wasm"):
                    shutil.copy(page / name, d)
            without_wasm = serve(d)
            try:
                cases = [
                    ("opened from a file", (page / "index.html").resolve().as_uri(), "", "tools/web.sh serve"),
                    ("no WebAssembly", self.url, "delete window.WebAssembly;", "WebAssembly"),
                    ("the fetch fails",
                     f"http://127.0.0.1:{without_wasm.server_address[1]}/index.html", "",
                     "tools/web.sh serve"),
                ]
                for what, url, before, word in cases:
                    with self.subTest(what):
                        if before:
                            self.with_script(before)
                        self.driver.get(url)
                        said = self.wait_for_message()
                        self.assertIn(word, said)
                        self.assertTrue(self.js("return document.getElementById('message')"
                                                ".classList.contains('error')"))
                        self.assertTrue(self.js("return document.getElementById('save').disabled"))
                        self.doCleanups()
                        # What the browser itself logged of the failure is no
                        # error of the page's.
                        self.console_errors()
            finally:
                without_wasm.shutdown()

    def test_storage_that_cannot_be_read_or_written_is_told_apart(self):
        fail = ("Storage.prototype.{0} = function () {{"
                " throw new DOMException('refused', 'SecurityError'); }};")
        self.with_script(fail.format("getItem"))
        self.driver.get(self.url)
        self.wait_ready()
        said = self.message()
        self.assertIn("読み出せない", said)
        self.assertNotIn("書き込めない", said)
        self.doCleanups()

        self.open()
        self.with_script(fail.format("setItem"))
        self.driver.get(self.url)
        self.wait_ready()
        self.assertEqual("", self.message(), "reading works")
        said, _ = self.upload(records()["three"])
        self.assertIn("書き込めない", said)
        self.assertNotIn("読み出せない", said)


class BlockedStorageTest(StartTest):
    """A browser that keeps no site data for the page (cookies and site data
    blocked): the start says that clears will not be kept, and how to keep
    them; the game plays."""

    PREFS = {"profile.default_content_setting_values.cookies": 2}

    def test_the_start_says_clears_will_not_be_kept_and_how_to_keep_them(self):
        self.driver.get(self.url)
        self.wait_ready()
        self.assertRaises(Exception, self.js, "return localStorage.length")
        said = self.message()
        for words in ("読み込めず", "閉じると消えます", "「進行状況をファイルに保存」"):
            self.assertIn(words, said)
        self.js("kopaTest.Hold()")
        self.play(["draws 0 1 2", "key Enter", "tick 12"])
        self.assertEqual(PLAYING, self.mode()[0])
        # The browser's own word on the refused worker is no error of the page's.
        self.console_errors()

    # Those of StartTest need the storage.
    test_pages_that_cannot_start_say_why_and_what_to_do = None
    test_storage_that_cannot_be_read_or_written_is_told_apart = None


class PageFilesTest(PageTest):
    """What the page carries beside the game: a focus ring for the
    keyboard, its icons, its notices and its source."""

    GROUP = "page"
    DPR = 1

    def outline(self):
        return self.js("""const style = getComputedStyle(document.getElementById('game'));
            return [style.outlineStyle, style.outlineWidth, document.activeElement.id];""")

    def test_the_canvas_shows_a_ring_when_the_keyboard_brings_it_and_none_after_a_click(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        self.open()
        self.click(20, 20)
        self.assertEqual(["none", "game"], self.outline()[0::2], "after a click")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual("save", self.outline()[2])
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT) \
            .perform()
        style, width, focused = self.outline()
        self.assertEqual(["solid", "game"], [style, focused], "back by the keyboard")
        self.assertGreaterEqual(float(width.rstrip("px")), 2)

    def test_the_file_input_is_named_in_japanese(self):
        self.open()
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        names = [node.get("name", {}).get("value", "") for node in tree
                 if not node.get("ignored")]
        self.assertFalse([n for n in names if "Choose" in n or "No file" in n], names)
        self.assertTrue([n for n in names if "brb.dat" in n and "選" in n], names)

    def image(self, url):
        """Width, height and the RGBA bytes of the picture at `url`, as the
        browser decodes it."""
        width, height, data = self.driver.execute_async_script("""const [url, done] = arguments;
            const image = new Image();
            image.onload = () => {
              const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
              const context = canvas.getContext('2d');
              context.drawImage(image, 0, 0);
              const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
              let text = '';
              for (let i = 0; i < rgba.length; ++i) text += String.fromCharCode(rgba[i]);
              done([canvas.width, canvas.height, btoa(text)]);
            };
            image.onerror = () => done([0, 0, '']);
            image.src = url;""", url)
        return width, height, base64.b64decode(data)

    def test_the_manifest_and_the_page_name_icons_for_every_launcher(self):
        self.open()
        manifest_url = self.js("return document.querySelector('link[rel=manifest]').href")
        manifest = self.driver.execute_async_script(
            "fetch(arguments[0]).then((r) => r.json()).then(arguments[1])", manifest_url)
        icons = {(icon["sizes"], icon.get("purpose", "any")): icon["src"]
                 for icon in manifest["icons"]}
        for key in (("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")):
            with self.subTest(icon=key):
                self.assertIn(key, icons)
                url = self.js("return new URL(arguments[0], arguments[1]).href", icons[key],
                              manifest_url)
                width, height, rgba = self.image(url)
                side = int(key[0].split("x")[0])
                self.assertEqual((side, side), (width, height))
                if key[1] == "maskable":
                    # Opaque to the corners; outside the circle a mask always
                    # keeps (radius 0.4 of the side), nothing but the ground.
                    ground = rgba[0:4]
                    self.assertEqual(255, ground[3])
                    stray = 0
                    for y in range(0, side, 2):
                        for x in range(0, side, 2):
                            if (x + 0.5 - side / 2) ** 2 + (y + 0.5 - side / 2) ** 2 > \
                                    (0.4 * side) ** 2:
                                stray += rgba[4 * (y * side + x):4 * (y * side + x) + 4] != ground
                    self.assertEqual(0, stray, "piece outside the mask's circle")
        touch = self.js("return document.querySelector('link[rel=apple-touch-icon]').href")
        width, height, rgba = self.image(touch)
        self.assertEqual((180, 180), (width, height))
        self.assertEqual({255}, set(rgba[3::4]), "a home screen's icon is opaque")

    def test_the_notices_and_the_source_are_reachable_from_the_page(self):
        import tarfile
        import urllib.request
        from selenium.webdriver.common.by import By

        self.open()
        self.driver.find_element(By.LINK_TEXT, "ライセンスと著作権表示").click()
        deadline = time.monotonic() + 10
        while "notices" not in self.driver.current_url:
            self.assertLess(time.monotonic(), deadline, "the notices did not open")
            time.sleep(0.05)
        links = self.js("return [...document.querySelectorAll('a')].map((a) => a.href)")

        def fetched(url):
            with urllib.request.urlopen(url, timeout=30) as answer:
                return answer.read()

        texts = {url.rsplit("/", 1)[1]: url for url in links if url.endswith(".txt")}
        expected = {
            "LICENSE.txt": pathlib.Path(ARGS.source) / "LICENSE",
            "ipa-font-license.txt": pathlib.Path(ARGS.source) / "data" / "ipa-font-license.txt",
            "emscripten-copyright.txt": pathlib.Path("/usr/share/doc/emscripten/copyright"),
            "musl-copyright.txt":
                pathlib.Path("/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT"),
        }
        self.assertEqual(sorted(expected), sorted(texts))
        for name, path in expected.items():
            with self.subTest(name):
                self.assertEqual(path.read_bytes(), fetched(texts[name]))
        source = [url for url in links if url.endswith(".tar.gz")]
        self.assertEqual(1, len(source))
        self.driver.back()
        self.wait_ready()
        self.assertEqual(source[0], self.js("return document.getElementById('source').href"))
        with tempfile.TemporaryDirectory() as d:
            archive = pathlib.Path(d) / "source.tar.gz"
            archive.write_bytes(fetched(source[0]))
            with tarfile.open(archive) as tar:
                names = tar.getnames()
                for name in ("src/web/page/kopa_page.js", "tools/make_glyphs.cpp", "LICENSE",
                             "CMakeLists.txt"):
                    with self.subTest(name):
                        self.assertIn(f"kopa/{name}", names)
                        self.assertEqual((pathlib.Path(ARGS.source) / name).read_bytes(),
                                         tar.extractfile(f"kopa/{name}").read())
                self.assertFalse([n for n in names if n.startswith("kopa/build")], "no build")

    def test_a_host_may_give_the_sources_address_instead(self):
        address = "https://source.example/kopa.tar.gz"
        with tempfile.TemporaryDirectory() as d:
            parts = pathlib.Path(ARGS.tree).resolve() / "web-test" / "page-parts"
            subprocess.run(["cmake", f"-DPARTS={parts}",
                            f"-DPAGE_DIR={d}", "-DEXTRA_SCRIPT=kopa_test.js",
                            f"-DSOURCE_LINK={address}", "-P",
                            f"{ARGS.source}/src/web/page/make_page.cmake"],
                           check=True, capture_output=True)
            self.assertNotIn("kopa-source.tar.gz", os.listdir(d))
            for page in ("index.html", "notices.html"):
                with self.subTest(page):
                    self.assertIn(f'href="{address}"', (pathlib.Path(d) / page).read_text())


class KeysTest(PageTest):
    """A focused button takes Enter and Space; the game takes its keys
    otherwise, and no key scrolls the page while it has them."""

    GROUP = "page"
    DPR = 1
    WINDOW = "800,400"

    def test_a_focused_button_takes_enter_and_space(self):
        for key in ("Enter", " "):
            with self.subTest(key=key):
                self.open()
                self.js("document.getElementById('message').textContent = '';"
                        "document.getElementById('save').focus()")
                self.key(key)
                deadline = time.monotonic() + 5
                while "brb.dat" not in self.js(
                        "return document.getElementById('message').textContent"):
                    self.assertLess(time.monotonic(), deadline, "the button was not pressed")
                    time.sleep(0.02)
                self.assertEqual((TITLE, 0), self.mode(), "the game took no key")
        with self.subTest("a game key on a button"):
            self.open(records()["three"])
            self.js("document.getElementById('save').focus()")
            self.key("ArrowUp")
            self.assertEqual(SWITCHING, self.mode()[0])

    def test_no_key_scrolls_the_page_while_the_game_has_them(self):
        self.open()
        self.assertGreater(self.js("return document.documentElement.scrollHeight - innerHeight"),
                           100, "the page is taller than the window")
        self.play(["draws 0 1 2", "key Enter", "tick 12"])
        self.assertEqual(PLAYING, self.mode()[0])
        for key in (" ", "PageDown", "End", "ArrowDown", "ArrowRight", "d"):
            with self.subTest(key=key):
                from selenium.webdriver.common.keys import Keys
                self.key({"PageDown": Keys.PAGE_DOWN, "End": Keys.END,
                          "ArrowRight": Keys.ARROW_RIGHT}.get(key, key))
                self.assertEqual(0, self.js("return scrollY"))


class ClockTest(PageTest):
    """The page's own clock, not held."""

    GROUP = "clock"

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


def ticks_to_rest_after_one_choice(before):
    """How many ticks the desktop runs, from the first choice of a game on
    the tracks of draws 0 1 2, made `before` ticks after Enter, with no
    choice after it, until it is back on the title screen at rest; the game
    ends on time on the way."""
    script = ["draws 0 1 2", "key Enter", f"tick {before}", "key d"] + ["tick 1", "mode"] * 1200
    modes = Reference(1, script).modes
    ended = next(i for i, (mode, _) in enumerate(modes) if mode == GAME_ENDED)
    assert all(m == PLAYING for m, _ in modes[:ended])
    rest = next(i for i, (mode, countdown) in enumerate(modes)
                if i > ended and mode == TITLE and countdown == 0)
    return rest + 1


class FollowedClockTest(PageTest):
    """Ticks follow the page's clock, here a clock the test moves: however
    late the timers come, the 50 ms steps that passed are run, with one
    picture, up to a second and a half of them; a page that stood still
    longer does not drain the turn clock in one burst."""

    GROUP = "clock"

    DPR = 1

    def counts(self):
        return self.js("return kopaTest.Counts()")

    def advance(self, milliseconds):
        self.js("kopaTest.Advance(arguments[0])", milliseconds)

    def open_on_fake_clock(self):
        self.open(hold=False)
        self.js("kopaTest.FakeClock()")

    def test_thirty_seconds_late_run_thirty_ticks_drawn_once(self):
        self.open_on_fake_clock()
        self.js("kopaTest.Script(arguments[0])", [0, 1, 2])
        self.key("Enter")
        self.advance(12 * 50)
        self.assertEqual(PLAYING, self.mode()[0])
        ticks, pictures = self.counts()
        self.assertEqual(12, ticks)
        # Not a whole step: nothing runs; then the rest of it and 599 more
        # are due, of which the first 30 run, and the clock goes on from there.
        self.advance(49)
        self.assertEqual([ticks, pictures], self.counts())
        self.advance(30000 - 49)
        self.assertEqual([ticks + 30, pictures + 1], self.counts())
        reference = Reference(self.DPR, ["draws 0 1 2", "key Enter", "tick 42", "picture p"])
        self.assertSamePicture(reference.pictures["p"], self.picture(), "after 30 ticks")
        self.advance(50)
        self.assertEqual(ticks + 31, self.counts()[0])

    def test_a_game_left_alone_loses_on_time_and_then_rests(self):
        self.open_on_fake_clock()
        self.js("kopaTest.Script(arguments[0])", [0, 1, 2])
        self.key("Enter")
        self.advance(12 * 50)
        self.key("d")  # the first choice: from now on one a beat
        ticks = self.counts()[0]
        for _ in range(60):
            self.advance(1000)
        run = self.counts()[0] - ticks
        self.assertEqual(ticks_to_rest_after_one_choice(12), run, "ticks until rest, then none")
        self.assertTrue(self.js("return kopaTest.AtRest()"))
        self.assertIsNone(self.stored(), "a lost game saves nothing")
        self.advance(10000)
        self.assertEqual(ticks + run, self.counts()[0], "nothing made up at rest")


class HiddenTabTest(PageTest):
    """A tab hidden behind another, with the browser throttling its timers
    as players have it: the beat goes on."""

    GROUP = "hidden_tab"
    DPR = 1
    THROTTLED = True

    def now(self):
        return self.js("return [kopaPage.ticks, performance.now(), kopaPage.timers]")

    def hidden_for(self, seconds):
        shown = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.driver.get("about:blank")
        time.sleep(seconds)
        self.driver.close()
        self.driver.switch_to.window(shown)
        deadline = time.monotonic() + 5
        while self.js("return document.visibilityState") != "visible":
            self.assertLess(time.monotonic(), deadline, "the tab did not show again")
            time.sleep(0.02)
        time.sleep(0.2)

    def test_a_hidden_tab_runs_every_tick_and_a_game_left_there_loses_on_time(self):
        self.open(hold=False)
        self.js("kopaTest.Script(arguments[0])", [0, 1, 2])
        self.key("Enter")
        deadline = time.monotonic() + 10
        while self.mode()[0] != PLAYING:
            self.assertLess(time.monotonic(), deadline, "the play screen did not come")
            time.sleep(0.02)
        ticks, now, timers = self.now()
        self.hidden_for(30)
        ticks_after, now_after, timers_after = self.now()
        self.assertLess(timers_after - timers, 300, "hidden, the timers were throttled")
        self.assertAlmostEqual((now_after - now) / 50, ticks_after - ticks, delta=2)
        self.assertEqual(PLAYING, self.mode()[0], "no choice yet: no time limit")

        # Left hidden after a first choice, the game ends on time and is back
        # on the title screen at rest within 13 s.
        self.key("d")
        self.hidden_for(16)
        self.assertTrue(self.js("return kopaTest.AtRest()"))
        before, after = self.js("return [kopaPage.ticksAtKey, kopaPage.ticks]")
        self.assertEqual(ticks_to_rest_after_one_choice(before), after - before)


class PhoneTest(PageTest):
    """A phone's screen, 360 by 740 CSS pixels, played by taps alone."""

    GROUP = "phone"
    DPR = 1

    def phone(self, ratio):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 360, "height": 740, "deviceScaleFactor": ratio, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled",
                        {"enabled": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def tap_game(self, gx, gy):
        """A tap on the middle of game pixel (gx, gy)."""
        left, top, per_game_pixel = self.js("""const b = kopaPage.canvas.getBoundingClientRect();
            return [b.left, b.top, b.width / 550];""")
        self.tap(left + (gx + 0.5) * per_game_pixel, top + (gy + 0.5) * per_game_pixel)

    def tap_button(self, key):
        x, y = self.js("""const b = document.querySelector(`[data-key="${arguments[0]}"]`)
            .getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];""", key)
        self.tap(x, y)

    def play_by_taps(self, script):
        """The script's keys given as taps: the six numbers on their boxes in
        the picture, Enter and the scrolls on the thumb buttons."""
        thumbs = {"Enter": "enter", "ArrowUp": "up", "ArrowDown": "down"}
        modes, pictures = [], {}
        for line in script:
            step, *rest = line.split()
            if step == "key" and rest[0] in thumbs:
                self.tap_button(thumbs[rest[0]])
            elif step == "key":
                self.tap_game(100 + 40 * "dfghjk".index(rest[0]), 120)
            elif step == "mode":
                modes.append(self.mode())
            elif step == "picture":
                pictures[rest[0]] = self.picture()
            else:
                self.play([line])
        return modes, pictures

    def assertFitsWhole(self):
        box = self.js("""const b = kopaPage.canvas.getBoundingClientRect();
            const t = document.querySelector('.thumbs').getBoundingClientRect();
            return [b.left, b.top, b.right, b.bottom, t.bottom, innerWidth, visualViewport.scale,
                    getComputedStyle(kopaPage.canvas).touchAction,
                    getComputedStyle(document.querySelector('[data-key=up]')).touchAction];""")
        left, top, right, bottom, thumbs, width, zoom, canvas_touch, button_touch = box
        self.assertEqual(360, width)
        self.assertGreaterEqual(left, 0)
        self.assertLessEqual(right, 360)
        self.assertLessEqual(thumbs, 740, "the thumb buttons show under the picture")
        self.assertEqual(1, zoom)
        self.assertEqual("none", canvas_touch)
        self.assertEqual("manipulation", button_touch)
        return right - left

    def test_the_page_fits_a_phone_at_the_largest_crisp_scale(self):
        # (device pixel ratio, step in quarters, shown CSS width): the largest
        # step at which the picture and the thumb buttons under it fit 360 by
        # 740; at a ratio of 1 the picture is shrunk to the width, whole.
        cases = [(1, 4, 360), (2, 5, 687 / 2), (3, 7, 962 / 3), (4, 10, 1375 / 4)]
        for ratio, wanted, width in cases:
            with self.subTest(ratio=ratio):
                self.phone(ratio)
                self.open()
                self.assertEqual(wanted, self.js("return kopaTest.Scale()"))
                self.assertAlmostEqual(width, self.assertFitsWhole(), delta=ratio / 64 + 1e-3)
                # Two quick taps zoom nothing.
                self.tap_game(10, 10)
                self.tap_game(10, 10)
                self.assertEqual(1, self.js("return visualViewport.scale"))
                self.doCleanups()

    def test_a_whole_game_by_taps_alone(self):
        self.phone(2)
        plan = plan_whole_game()
        ended = plan.index("mode") + 1
        script = plan[:ended] + ["picture ended"] + plan[ended:] + ["picture title"]
        self.open()
        self.assertFitsWhole()
        reference = Reference(1, script, quarters=self.js("return kopaTest.Scale()"))
        modes, pictures = self.play_by_taps(script)
        self.assertEqual(reference.modes, modes)
        self.assertEqual(GAME_ENDED, modes[0][0])
        for name in ("ended", "title"):
            self.assertSamePicture(reference.pictures[name], pictures[name], name)
        self.assertEqual(show_progress(reference.progress),
                         show_progress(base64.b64decode(self.stored())))

    def test_the_thumb_buttons_scroll_the_track(self):
        self.phone(2)
        script = ["draws 0 1 2", "key Enter", "tick 12", "key ArrowDown", "tick 3",
                  "picture down", "key ArrowUp", "tick 3", "picture up"]
        self.open()
        reference = Reference(1, script, quarters=self.js("return kopaTest.Scale()"))
        _, pictures = self.play_by_taps(script)
        for name in ("down", "up"):
            self.assertSamePicture(reference.pictures[name], pictures[name], name)
        self.assertNotEqual(pictures["down"], pictures["up"])


class PhoneScreensTest(PageTest):
    """The screens of real phones, held upright and sideways: the board at
    the largest step at which it and the thumb buttons fit, all of them on
    the screen at once without scrolling, the buttons beside the board when
    the phone is held sideways; the canvas is the desktop's buffer at that
    step; a turn of the phone mid-game lays the page out anew."""

    GROUP = "phone"
    DPR = 1

    # (name, CSS width, height, device pixel ratio, step in quarters)
    SCREENS = [("Pixel 7", 412, 915, 2.625, 7), ("Pixel 7 sideways", 915, 412, 2.625, 7),
               ("iPhone SE", 375, 667, 2, 5), ("iPhone SE sideways", 667, 375, 2, 5)]

    def screen(self, width, height, ratio):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        super().tearDown()

    def boxes(self):
        """The viewport, the scroll, and the boxes of the canvas and the thumb buttons."""
        return self.js("""const box = (e) => { const b = e.getBoundingClientRect();
              return [b.left, b.top, b.right, b.bottom]; };
            return [innerWidth, innerHeight, scrollX, scrollY, box(kopaPage.canvas),
                    [...document.querySelectorAll('[data-key]')].map(box)];""")

    def assertAllOnScreen(self, what, width, height, sideways):
        seen_width, seen_height, scroll_x, scroll_y, canvas, buttons = self.boxes()
        self.assertEqual([width, height, 0, 0], [seen_width, seen_height, scroll_x, scroll_y],
                         what)
        for name, (left, top, right, bottom) in [("the board", canvas)] + list(
                zip(("up", "down", "enter"), buttons)):
            self.assertGreaterEqual(left, 0, f"{what}: {name}")
            self.assertGreaterEqual(top, 0, f"{what}: {name}")
            self.assertLessEqual(right, width, f"{what}: {name}")
            self.assertLessEqual(bottom, height, f"{what}: {name}")
            self.assertGreater(right - left, 40, f"{what}: {name} too narrow")
            self.assertGreater(bottom - top, 40, f"{what}: {name} too low")
        for left, top, right, bottom in buttons:
            if sideways:
                self.assertGreaterEqual(left, canvas[2], f"{what}: a button beside the board")
            else:
                self.assertGreaterEqual(top, canvas[3], f"{what}: a button under the board")
        return canvas[2] - canvas[0]

    def test_each_phone_shows_the_board_and_its_buttons_at_once(self):
        for name, width, height, ratio, wanted in self.SCREENS:
            with self.subTest(screen=name):
                self.screen(width, height, ratio)
                self.open()
                step = wanted
                self.assertEqual(step, self.js("return kopaTest.Scale()"), name)
                board = self.assertAllOnScreen(name, width, height, width > height)
                self.assertAlmostEqual(edge(550, step) / ratio, board, delta=1 / 64 + 1e-3,
                                       msg=name)
                if width < height:
                    self.assertGreater(board / width, 0.85, f"{name}: the board's share")
                canvas = self.js("return [kopaPage.canvas.width, kopaPage.canvas.height]")
                self.assertEqual([edge(550, step)] * 2, canvas, name)
                expected = Reference(1, ["picture title"], quarters=step).pictures["title"]
                self.assertSamePicture(expected, self.picture(), f"{name}: canvas")

    def test_a_turn_mid_game_lays_the_page_out_anew(self):
        script = ["draws 0 1 2", "key Enter", "tick 12", "key f", "tick 7"]
        name, width, height, ratio, wanted = self.SCREENS[0]
        self.screen(width, height, ratio)
        self.open()
        self.play(script)
        played = list(script)
        for turned, (w, h) in enumerate([(height, width), (width, height)]):
            self.screen(w, h, ratio)
            self.js("window.dispatchEvent(new Event('resize'))")
            self.driver.execute_async_script(
                "const done = arguments[0];"
                "requestAnimationFrame(() => requestAnimationFrame(() => done()));")
            self.play(["tick 3"])
            played.append("tick 3")
            what = f"turned {'sideways' if w > h else 'upright'}"
            step = self.js("return kopaTest.Scale()")
            self.assertEqual(wanted, step, what)
            self.assertAllOnScreen(what, w, h, w > h)
            expected = Reference(1, played + ["picture now"], quarters=step).pictures["now"]
            self.assertSamePicture(expected, self.picture(), what)


class Site:
    """One site (127.0.0.1 on one port) serving folders under paths, as
    {"/kopa/": folder}, noting every answer (path, status, body bytes, time);
    it can answer late or with an error status, and stop (offline) and start
    again on the same port."""

    def __init__(self, folders):
        self.folders = dict(folders)
        self.sent = []
        self.delay = 0
        self.status = None
        self.port = 0
        self.server = None
        self.lock = threading.Lock()
        self.start()

    def url(self, prefix):
        return f"http://127.0.0.1:{self.port}{prefix}"

    def note(self, path, status, size):
        with self.lock:
            self.sent.append((path.split("?")[0], status, size, time.monotonic()))

    def start(self):
        site = self

        class Handler(QuietHandler):
            def translate_path(self, path):
                path = path.split("?", 1)[0].split("#", 1)[0]
                for prefix, folder in site.folders.items():
                    if path.startswith(prefix):
                        return os.path.join(folder, path[len(prefix):])
                return "/nonexistent/"

            def do_GET(self):
                if site.delay:
                    time.sleep(site.delay)
                self.status, self.body = None, 0
                if site.status:
                    self.send_error(site.status)
                else:
                    super().do_GET()
                site.note(self.path, self.status, self.body)

            def send_response(self, code, message=None):
                self.status = code
                super().send_response(code, message)

            def copyfile(self, source, outputfile):
                data = source.read()
                outputfile.write(data)
                self.body += len(data)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def copy_page(to):
    shutil.copytree(test_page(), to, dirs_exist_ok=True)
    return to


def renamed_build(to):
    """A second build of the test page into `to`: the engine exports
    _kopa_ticks as _kopa_tick_run, and the page's script calls that."""
    with tempfile.TemporaryDirectory() as parts:
        shutil.copytree(pathlib.Path(ARGS.tree).resolve() / "web-test" / "page-parts", parts,
                        dirs_exist_ok=True)
        for name in ("kopa.js", "kopa_page.js"):
            path = pathlib.Path(parts) / name
            text = path.read_text()
            assert "_kopa_ticks" in text
            path.write_text(text.replace("_kopa_ticks", "_kopa_tick_run"))
        subprocess.run(["cmake", f"-DPARTS={parts}", f"-DPAGE_DIR={to}",
                        "-DEXTRA_SCRIPT=kopa_test.js", "-DSOURCE_LINK=kopa-source.tar.gz", "-P",
                        f"{ARGS.source}/src/web/page/make_page.cmake"],
                       check=True, capture_output=True)
    return to


def age_the_pages_own_files(folder, days=30):
    """index.html and the page's script as a host keeps them when a deploy
    copies only what changed: a month old."""
    then = time.time() - days * 86400
    for path in pathlib.Path(folder).iterdir():
        if path.name == "index.html" or path.name.startswith("kopa_page."):
            os.utime(path, (then, then))


def file_system_calls(engine):
    """The system calls (POSIX __syscall_*, WASI fd_*) among the functions
    the engine's script `engine` hands its wasm: each needs Emscripten's
    file system, which the page does not carry."""
    text = pathlib.Path(engine).read_text()
    imports = re.search(r"asmLibraryArg\s*=\s*\{([^}]*)\}", text)
    assert imports, f"no table of the wasm's imports in {engine}"
    called = re.findall(r":\s*(\w+)", imports.group(1))
    assert "_emscripten_resize_heap" in called, called
    return [name for name in called if re.match(r"_*(syscall_|fd_)", name)]


def build_of(folder):
    return re.search(r'name="kopa-build" content="([0-9a-f]+)"',
                     (pathlib.Path(folder) / "index.html").read_text()).group(1)


class WorkerTest(PageTest):
    """The worker: one build a visit, caches of their own scope, no wait for
    a slow or failing server, each file fetched once."""

    GROUP = "worker"
    DPR = 1

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kopa-web-site-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def forget(self, site):
        """No worker, cache or stored record of the site is left (each test
        starts a site of its own, on another port)."""
        self.driver.get("about:blank")
        self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": site.url(""), "storageTypes": "service_workers,cache_storage,local_storage"})

    def site(self, folders):
        site = Site(folders)
        self.addCleanup(site.stop)
        self.addCleanup(self.forget, site)
        return site

    def wait_for_worker(self):
        """Until a worker answers for the page; fails with what there is
        after 20 s."""
        state = self.driver.execute_async_script("""const done = arguments[0];
            const timer = setTimeout(() => navigator.serviceWorker.getRegistration().then((r) =>
              done(r ? [r.installing, r.waiting, r.active].map((w) => w && w.state) : 'none')),
              20000);
            navigator.serviceWorker.ready.then(() => {
              const ended = () => { clearTimeout(timer); done(null); };
              if (navigator.serviceWorker.controller) return ended();
              navigator.serviceWorker.addEventListener('controllerchange', ended);
            });""")
        self.assertIsNone(state, "no worker answers for the page (installing, waiting, active)")

    def caches(self):
        return sorted(self.driver.execute_async_script(
            "caches.keys().then(arguments[0], () => arguments[0](null))"))

    def wait_for_caches(self, expected, what):
        deadline = time.monotonic() + 20
        while self.caches() != sorted(expected):
            self.assertLess(time.monotonic(), deadline, f"{what}: {self.caches()}")
            time.sleep(0.05)

    def glyphs_kept(self, name):
        """The glyph files that the cache `name` holds."""
        urls = self.driver.execute_async_script("""const [name, done] = arguments;
            caches.open(name).then((cache) => cache.keys())
              .then((keys) => done(keys.map((key) => key.url)));""", name)
        return sorted(url.rsplit("/", 1)[1] for url in urls if "/glyphs-" in url)

    def cache_name(self, url, build):
        return f"kopa {url} {build}"

    def plays(self, url, what):
        """The page at `url` starts, one build throughout, and plays."""
        self.driver.get(url)
        self.wait_ready()
        self.js("kopaTest.Hold()")
        self.assertEqual(*self.js("return [kopaFiles.build, createKopa.build]"), what)
        pictures, _ = self.play(["draws 0 1 2", "key Enter", "tick 12", "picture play"])
        self.assertEqual(PLAYING, self.mode()[0], what)
        expected = Reference(1, ["draws 0 1 2", "key Enter", "tick 12", "picture play"])
        self.assertSamePicture(expected.pictures["play"], pictures["play"], what)
        return self.js("return kopaFiles.build")

    def test_a_new_build_with_old_file_times_runs_one_build_a_visit(self):
        one = copy_page(self.folder / "one")
        two = renamed_build(self.folder / "two")
        for folder in (one, two):
            age_the_pages_own_files(folder)
        served = self.folder / "served"
        shutil.copytree(one, served)
        site = self.site({"/kopa/": served})
        url = site.url("/kopa/")
        self.assertEqual(build_of(one), self.plays(url, "first visit"))
        self.wait_for_worker()
        self.wait_for_caches([self.cache_name(url, build_of(one))], "the first build is kept")
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual([], errors["installabilityErrors"])

        # The host puts the second build in place of the first.
        shutil.rmtree(served)
        shutil.copytree(two, served)
        self.assertEqual(build_of(one), self.plays(url, "the visit after the deploy"))
        self.wait_for_caches([self.cache_name(url, build_of(two))], "the second build replaces it")
        self.assertEqual(build_of(two), self.plays(url, "the next visit"))
        site.stop()
        self.assertEqual(build_of(two), self.plays(url, "offline"))
        site.start()

    def test_an_engine_of_another_build_is_refused(self):
        """A host that serves the page of one build with the engine of
        another under its name: the page reloads once, then says so, and the
        engine never runs."""
        one = copy_page(self.folder / "one")
        two = renamed_build(self.folder / "two")
        engine = json.loads(re.search(r'id="kopa-files"[^>]*>([^<]*)<',
                                      (one / "index.html").read_text()).group(1))["files"]["kopa.js"]
        other = json.loads(re.search(r'id="kopa-files"[^>]*>([^<]*)<',
                                     (two / "index.html").read_text()).group(1))["files"]["kopa.js"]
        shutil.copy(two / other, one / engine)
        site = self.site({"/kopa/": one})
        self.driver.get(site.url("/kopa/"))
        deadline = time.monotonic() + 20
        while not self.js("return document.getElementById('message').textContent"):
            self.assertLess(time.monotonic(), deadline, "the page said nothing")
            time.sleep(0.05)
        self.assertIn("別の版", self.js("return document.getElementById('message').textContent"))
        self.assertFalse(self.js("return Boolean(window.kopaPage)"))
        pages = [path for path, status, _, _ in site.sent if path == "/kopa/"]
        self.assertEqual(2, len(pages), "loaded twice: once more after the refusal")

    def test_two_copies_on_one_site_keep_their_own_caches(self):
        one = copy_page(self.folder / "one")
        two = renamed_build(self.folder / "two")
        main, beta = self.folder / "main", self.folder / "beta"
        shutil.copytree(one, main)
        shutil.copytree(one, beta)
        site = self.site({"/kopa/": main, "/kopa-beta/": beta})
        main_url, beta_url = site.url("/kopa/"), site.url("/kopa-beta/")
        # Caches that the page's first worker left, one of each copy, put
        # from a file of the site that is not the page (which would bring
        # its worker at once).
        self.driver.get(main_url + "LICENSE.txt")
        self.driver.execute_async_script("""const [main, beta, done] = arguments;
            Promise.all([['kopa-0123456789abcdef', main], ['kopa-fedcba9876543210', beta]]
              .map(([name, at]) => caches.open(name).then((cache) => Promise.all(
                ['', 'kopa.js', 'kopa.wasm'].map((file) => cache.put(at + file,
                  new Response('an old build')))))))
              .then(done);""", main_url, beta_url)
        self.console_errors()  # the site has no favicon.ico for the text file
        self.plays(main_url, "the main copy")
        self.wait_for_worker()
        self.wait_for_caches([self.cache_name(main_url, build_of(one)), "kopa-fedcba9876543210"],
                             "the main copy's old cache goes, the beta's stays")
        self.plays(beta_url, "the beta copy")
        self.wait_for_worker()
        self.wait_for_caches([self.cache_name(main_url, build_of(one)),
                              self.cache_name(beta_url, build_of(one))], "each copy keeps its own")

        # The beta copy updates; the main copy still plays offline, and so
        # does the beta: its new build keeps the glyphs its old one kept,
        # whether or not the visit that brought it names them.
        deadline = time.monotonic() + 20
        while not self.glyphs_kept(self.cache_name(beta_url, build_of(one))):
            self.assertLess(time.monotonic(), deadline, "the beta copy kept no glyphs")
            time.sleep(0.05)
        kept = self.glyphs_kept(self.cache_name(beta_url, build_of(one)))
        shutil.rmtree(beta)
        shutil.copytree(two, beta)
        self.plays(beta_url, "the beta copy after its update")
        self.wait_for_caches([self.cache_name(main_url, build_of(one)),
                              self.cache_name(beta_url, build_of(two))], "the beta's new build")
        self.assertEqual(kept, self.glyphs_kept(self.cache_name(beta_url, build_of(two))))
        site.stop()
        self.assertEqual(build_of(one), self.plays(main_url, "the main copy offline"))
        self.assertEqual(build_of(two), self.plays(beta_url, "the beta copy offline"))
        site.start()

    def visited_once(self):
        """The test page served at /kopa/ and visited once, its worker in
        place: the folder, the site and the page's address."""
        one = copy_page(self.folder / "one")
        site = self.site({"/kopa/": one})
        url = site.url("/kopa/")
        self.plays(url, "first visit")
        self.wait_for_worker()
        self.wait_for_caches([self.cache_name(url, build_of(one))], "kept")
        return one, site, url

    def test_a_late_or_failing_server_does_not_hold_up_a_return_visit(self):
        one, site, url = self.visited_once()
        for what, delay, status in (("3 s late", 3, None), ("503", 0, 503)):
            with self.subTest(what):
                site.delay, site.status = delay, status
                asked = time.monotonic()
                with site.lock:
                    site.sent.clear()
                self.driver.get(url)
                self.wait_ready()
                ready = time.monotonic()
                with site.lock:
                    answers = [(path, code, at) for path, code, _, at in site.sent]
                print(f"{what}: started in {ready - asked:.2f} s", file=sys.stderr)
                self.assertEqual([], [a for a in answers if a[2] < ready],
                                 "started before the server answered anything")
                self.assertEqual(build_of(one), self.js("return createKopa.build"))
                site.delay, site.status = 0, None
                # Whatever the server said meanwhile, the cache holds the
                # build's files as they were, none of them an error.
                statuses = self.driver.execute_async_script("""const [name, done] = arguments;
                    caches.open(name).then((cache) => cache.keys().then((keys) => Promise.all(
                      keys.map((key) => cache.match(key).then((r) => r.status))))).then(done);""",
                    self.cache_name(url, build_of(one)))
                self.assertTrue(statuses and all(code == 200 for code in statuses), statuses)
                # The browser's own complaint of a failed update check.
                self.console_errors()
        self.plays(url, "after the server is back")

    def test_offline_at_a_step_not_kept_the_page_starts_at_the_nearest_kept(self):
        """A visit at a ratio of 1 keeps step 4's glyphs; offline at a ratio
        of 2, whose step 8 was never fetched, the page starts at step 4."""
        _, site, url = self.visited_once()
        site.stop()
        self.at_ratio(2)
        # It plays, drawn as the desktop draws step 4, on a canvas of that size.
        self.plays(url, "offline at a ratio of 2")
        self.assertEqual([8, 4, 550, 550], self.js(
            "return [kopaPage.ChooseScale(), kopaTest.Scale(), kopaPage.canvas.width,"
            " kopaPage.canvas.height]"))
        # The browser's own complaints of step 8's fetches, and nothing else.
        self.wait_for_glyphs()
        for error in self.console_errors():
            self.assertRegex(error, r"/glyphs-8\.[0-9a-f]{10}\.bin - Failed to load resource")
        site.start()

    def at_ratio(self, ratio):
        """The browser at device pixel ratio `ratio` until the test ends."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 800, "height": 1300, "deviceScaleFactor": ratio, "mobile": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def first_visit(self, folder, site):
        """What the site sent for a first visit of the page in `folder`,
        each file once and none of those fetched only when asked for: each
        file's name and its size gzipped at level 9 (as a host that
        compresses sends it)."""
        time.sleep(0.5)  # what the page asked the worker to keep
        with site.lock:
            sent = list(site.sent)
        bodies = [path for path, status, size, _ in sent if status == 200]
        twice = sorted({path for path in bodies if bodies.count(path) > 1})
        self.assertEqual([], twice, f"sent whole more than once: {sent}")
        names = {path[len("/kopa/"):] or "index.html" for path in bodies}
        for name in names:
            self.assertFalse(re.search(r"\.txt$|source|notices|-512", name),
                             f"{name} is fetched only when asked for")
        return {name: len(gzip.compress((folder / name).read_bytes(), 9))
                for name in sorted(names) if (folder / name).is_file()}

    def test_the_first_visit_fetches_each_file_once(self):
        one, site, _ = self.visited_once()
        packed = self.first_visit(one, site)
        print(f"first visit: {len(packed)} files, {sum(packed.values()) / 1000:.1f} KB gzip -9",
              file=sys.stderr)

    def test_the_players_first_visit_weighs_80_kb_at_most_at_ratios_1_and_2(self):
        """The page a player gets (no test functions), visited once at a
        ratio of 1 and of 2, which draw at steps 4 and 8: every file the
        visit fetches, the worker's install included, weighs 80 KB at most
        gzipped. Most of it is the engine, whose script stays small only
        while it carries no file system: it calls none."""
        for ratio in (1, 2):
            with self.subTest(ratio=ratio):
                if ratio != 1:
                    self.at_ratio(ratio)
                folder = self.folder / f"player-{ratio}"
                shutil.copytree(players_page(), folder)
                site = self.site({"/kopa/": folder})
                url = site.url("/kopa/")
                self.driver.get(url)
                deadline = time.monotonic() + 30
                while not self.js("return Boolean(window.kopaPage) && kopaPage.fetching === null"):
                    self.assertLess(time.monotonic(), deadline,
                                    f"the page did not start: {self.console_errors()}")
                    time.sleep(0.02)
                self.assertEqual(550 * ratio, self.js("return kopaPage.canvas.width"))
                self.wait_for_worker()
                self.wait_for_caches([self.cache_name(url, build_of(folder))], "kept")
                packed = self.first_visit(folder, site)
                weight = sum(packed.values())
                print(f"the player's first visit at ratio {ratio}: {len(packed)} files, "
                      f"{weight / 1000:.1f} KB gzip -9: " +
                      ", ".join(f"{name} {size / 1000:.1f}" for name, size in packed.items()),
                      file=sys.stderr)
                self.assertIn(f"glyphs-{4 * ratio}", " ".join(packed))
                engine = [name for name in packed if re.fullmatch(r"kopa\.[0-9a-f]+\.js", name)]
                self.assertEqual(1, len(engine), packed)
                self.assertEqual([], file_system_calls(folder / engine[0]),
                                 "the engine calls into Emscripten's file system")
                self.assertLessEqual(weight, 80_000, f"the first visit weighs {packed}")


class RatioTest(PageTest):
    """A device pixel ratio (DPR) and a zoom: the picture at the ratio's
    nearest quarter step, one canvas pixel per device pixel on whole device
    pixels, as the desktop's buffer at that step, and clicks on the game
    pixel whose device pixels hold them. The class runs at a ratio of 1;
    those below at the others."""

    GROUP = "ratios"

    DPR = 1
    WINDOW = "800,1300"

    def set_ratio(self, ratio, width=800, height=1300, mobile=False):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        deadline = time.monotonic() + 5
        while self.js("return devicePixelRatio") != ratio:
            self.assertLess(time.monotonic(), deadline, "the ratio did not change")
            time.sleep(0.02)
        # A real zoom or a move to another screen sends a resize (and a change
        # of the resolution's media query); the emulated change may not.
        self.js("window.dispatchEvent(new Event('resize'))")
        # A step drawn for the first time waits for its glyphs.
        self.wait_for_glyphs()
        self.frames()

    def frames(self):
        """Two frames, so that the screen shows the page as it is laid out now."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        super().tearDown()

    # The step of each ratio, in quarters: the nearest, a tie to the lower.
    STEPS = {1: 4, 1.25: 5, 1.5: 6, 1.75: 7, 2: 8, 2.625: 10, 3: 12}

    def step_for(self, ratio):
        """The ratio's step, which the page must draw at."""
        step = self.STEPS[ratio]
        self.assertEqual(step, self.js("return kopaTest.Scale()"), f"the step at ratio {ratio}")
        return step

    def box(self):
        """The canvas's size in canvas pixels and its box in device pixels."""
        return self.js("""const c = kopaPage.canvas; const b = c.getBoundingClientRect();
            const r = devicePixelRatio;
            return [c.width, c.height, b.left * r, b.top * r, b.width * r, b.height * r];""")

    def assertOnWholeDevicePixels(self, q, what):
        width, height, left, top, box_width, box_height = self.box()
        # CSS lengths come in 64ths of a CSS pixel, the canvas's rounded down:
        # a box is within two of them of the device pixels it covers, which
        # the browser snaps it to.
        slack = 2 * self.js("return devicePixelRatio") / 64 + 1e-3
        self.assertEqual([edge(550, q)] * 2, [width, height], f"{what}: canvas pixels")
        for name, value in (("left", left), ("top", top), ("width", box_width),
                            ("height", box_height)):
            self.assertAlmostEqual(round(value), value, delta=slack, msg=f"{what}: {name}")
        self.assertAlmostEqual(edge(550, q), box_width, delta=slack, msg=f"{what}: one to one")
        return round(left), round(top)

    def on_screen(self, left, top, width, height):
        """What the screen shows there, device pixels, as RGB bytes: a
        screenshot, decoded by the browser itself."""
        self.frames()
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        parts = self.driver.execute_async_script("""
            const [data, left, top, width, height, done] = arguments;
            const image = new Image();
            image.onload = () => {
              const canvas = new OffscreenCanvas(width, height);
              const context = canvas.getContext('2d');
              context.drawImage(image, -left, -top);
              const rgba = context.getImageData(0, 0, width, height).data;
              const parts = [];
              let text = '';
              for (let i = 0; i < rgba.length; i += 4) {
                text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
                if (text.length >= 3 * 8192) { parts.push(btoa(text)); text = ''; }
              }
              parts.push(btoa(text));
              done(parts);
            };
            image.src = 'data:image/png;base64,' + data;""", shot["data"], left, top, width, height)
        return width, height, b"".join(base64.b64decode(p) for p in parts)

    def click_device(self, x, y):
        """A click at the centre of device pixel (x, y) of the viewport."""
        ratio = self.js("return devicePixelRatio")
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": (x + 0.5) / ratio, "y": (y + 0.5) / ratio,
                "button": "left", "clickCount": 1})

    def test_the_screen_shows_the_desktops_pixels_one_to_one(self):
        self.open()
        q = self.step_for(self.DPR)
        # The page fetched the glyphs of its own step alone.
        fetched = self.js("return performance.getEntriesByType('resource')"
                          ".map((e) => e.name).filter((name) => name.includes('/glyphs-'))")
        self.assertEqual(1, len(fetched), fetched)
        self.assertIn(f"/glyphs-{q}.", fetched[0])
        left, top = self.assertOnWholeDevicePixels(q, f"ratio {self.DPR}")
        expected = Reference(1, ["picture title"], quarters=q).pictures["title"]
        self.assertSamePicture(expected, self.picture(), f"ratio {self.DPR}: canvas")
        shown = self.on_screen(left, top, edge(550, q), edge(550, q))
        self.assertSamePicture(expected, shown, f"ratio {self.DPR}: on the screen")

    def test_every_click_lands_on_the_game_pixel_under_it(self):
        grid = [0, 1, 2, 137, 274, 275, 411, 548, 549]
        self.open()
        q = self.step_for(self.DPR)
        left, top = self.assertOnWholeDevicePixels(q, f"ratio {self.DPR}")
        missed = []
        for gy in grid:
            for gx in grid:
                # The first and the last device pixel of the game pixel.
                for first in (True, False):
                    x = edge(gx, q) if first else edge(gx + 1, q) - 1
                    y = edge(gy, q) if first else edge(gy + 1, q) - 1
                    self.click_device(left + x, top + y)
                    landed = self.js("return kopaTest.LastClick()")
                    if landed != [gx, gy]:
                        missed.append(((gx, gy), (x, y), landed))
        self.assertEqual([], missed)

    def test_a_zoom_mid_game_draws_the_game_anew_at_the_new_scale(self):
        if self.DPR != 1:
            self.skipTest("once, at a ratio of 1")
        start = ["draws 0 1 2", "key Enter", "tick 12", "key f", "tick 7"]
        steps = [(1, start), (2, ["key ArrowDown", "tick 3"]), (1.25, ["tick 40"]),
                 (3, ["key ArrowUp", "tick 3"]), (1.5, ["tick 5"]), (2.625, ["tick 2"])]
        self.open()
        self.set_ratio(1)
        played = []
        for ratio, script in steps:
            with self.subTest(ratio=ratio):
                self.set_ratio(ratio)
                q = self.step_for(ratio)
                self.play(script)
                played += script
                self.assertOnWholeDevicePixels(q, f"ratio {ratio}")
                expected = Reference(1, played + ["picture now"], quarters=q).pictures["now"]
                self.assertSamePicture(expected, self.picture(), f"ratio {ratio}")


for _ratio in (1.25, 1.5, 1.75, 2, 2.625, 3):
    _name = "RatioTest_" + str(_ratio).replace(".", "_")
    globals()[_name] = type(_name, (RatioTest,), {"DPR": _ratio})


def test_classes():
    return [c for c in globals().values()
            if isinstance(c, type) and issubclass(c, PageTest) and c is not PageTest]


def run_group(group, groups):
    """The classes of one group; every class must be in one of `groups`."""
    strays = sorted(c.__name__ for c in test_classes() if c.GROUP not in groups)
    if strays:
        sys.exit("test classes in no group that CTest runs: " + ", ".join(strays))
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in test_classes()
                               if c.GROUP == group)
    if suite.countTestCases() == 0:
        sys.exit(f"no tests in group {group}")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


def main():
    global ARGS, SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--progress-tool", required=True)
    parser.add_argument("--build-only", action="store_true",
                        help="only build the test page, for the groups to share")
    parser.add_argument("--group", help="run this group of classes on the page built already")
    parser.add_argument("--groups", default="", help="every group, comma-separated")
    ARGS, rest = parser.parse_known_args()
    ensure_packages()
    if ARGS.build_only:
        build_page()
        return 0
    if ARGS.group:
        page = test_page()
        if not (page / "index.html").exists():
            sys.exit(f"no test page in {page}: browser_test.py --build-only first")
    else:
        page = build_page()
    SERVER = serve(page)
    try:
        if ARGS.group:
            return run_group(ARGS.group, ARGS.groups.split(","))
        unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
    finally:
        SERVER.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
