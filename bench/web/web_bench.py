#!/usr/bin/python3
"""Figures for the web page, printed against their targets (never a test).

  bench/web/web_bench.py [BUILD_DIR]     (BUILD_DIR: the desktop build, build/ by default)

- Page weight: everything the page a player opens loads (build-web/page/), as the
  browser counts it before compression. Target: at most 300 KB.
- First visit: every file the server sends on a first visit, the worker's
  install and what it keeps included, each gzipped at level 9 (as a host
  that compresses would send it), and how many were sent whole more than
  once. Target: at most 80 KB, none twice.
- First picture: from navigation to the title's first picture on the canvas
  in headless Chromium, against loading an empty page in the same run (the
  median of several loads each, the browser's cache off). Target: within 1 s.
- A tick in play: the page's tick (the game's tick, its render and the copy to
  the canvas) over the play ticks of a whole scripted game in the test build
  (BUILD_DIR/web-test/page/), against a play frame of the desktop's frame benchmark
  (bench/frame_bench, BM_PlayFrame). Target: within 1.3x.

Builds both pages with tools/web.sh first; BUILD_DIR must hold the desktop
build (frame_bench, tests/web/web_reference).
"""

import functools
import gzip
import http.server
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
LOADS = 10
GAMES = 5
EMPTY_PAGE = b"<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>empty</title></head><body></body></html>"


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    # Cross-origin isolation gives the page's clock its finest resolution.
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        if self.path == "/empty.html":
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(EMPTY_PAGE)))
            self.end_headers()
            self.wfile.write(EMPTY_PAGE)
            return
        super().do_GET()


def serve(directory):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=str(directory)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


class CountingHandler(Handler):
    """Notes the body of every answer: (path, bytes)."""
    sent = None

    def copyfile(self, source, outputfile):
        data = source.read()
        outputfile.write(data)
        self.sent.append((self.path.split("?")[0], data))


def first_visit(directory):
    """The bodies a first visit in a fresh browser fetched, its worker's
    install and keeping included: [(path, bytes)]."""
    sent = []
    handler = type("Counting", (CountingHandler,), {"sent": sent})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=str(directory)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    driver = browser(1, cache=True)
    try:
        driver.get(url)
        wait_for(driver, "return window.kopaPage ? true : null")
        driver.set_script_timeout(30)
        driver.execute_async_script("""const done = arguments[0];
            navigator.serviceWorker.ready.then(() => setTimeout(done, 1000));""")
    finally:
        driver.quit()
        server.shutdown()
    return sent


def browser(dpr, flags=(), cache=False):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-extensions",
                     f"--force-device-scale-factor={dpr}", "--window-size=800,900", *flags):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    if not cache:
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    return driver


def wait_for(driver, script, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        value = driver.execute_script(script)
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            sys.exit("the page did not come up: " + script)
        time.sleep(0.005)


def page_weight(driver, url):
    driver.get(url + "/index.html")
    wait_for(driver, "return window.kopaPage ? true : null")
    time.sleep(0.3)
    entries = driver.execute_script(
        "return performance.getEntriesByType('navigation').concat("
        "performance.getEntriesByType('resource')).map(e => [e.name, e.decodedBodySize]);")
    return [(name.rsplit("/", 1)[-1], size) for name, size in entries]


# Seen from outside the page: before any of the page's own scripts runs, the
# browser's canvas call that puts pixels on the screen is wrapped to note the
# time of its first use, which is the first picture.
WATCH_FIRST_PICTURE = """
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  if (window.kopaFirstPicture === undefined) window.kopaFirstPicture = performance.now();
  return put.apply(this, args);
};
"""


def first_pictures(driver, url):
    watch = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": WATCH_FIRST_PICTURE})
    game, empty = [], []
    for _ in range(LOADS):
        driver.get(url + "/empty.html")
        empty.append(wait_for(driver, "const n = performance.getEntriesByType('navigation')[0];"
                                      "return n && n.loadEventEnd > 0 ? n.loadEventEnd : null;"))
        driver.get(url + "/index.html")
        game.append(wait_for(driver, "return window.kopaFirstPicture ?? null;"))
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                           {"identifier": watch["identifier"]})
    return statistics.median(game), statistics.median(empty)


# Plays on the test page as the frame benchmark plays: a move of one, the
# slowest glide, again and again, the game started anew when it ends. Times
# every tick in play once the page has run long enough for the browser to
# have optimised its code: [[mid-move ms, ticks], [between moves ms, ticks]].
PLAY = """
const page = window.kopaPage;
const m = page.module;
const key = (name) => m._kopa_key(m.ccall('kopa_command_for_key', 'number', ['string'], [name]));
const mode = () => m._kopa_test_mode();
kopaTest.Hold();
const spent = [[0, 0], [0, 0]];
const start = () => {
  for (let i = 0; i < 200 && !(mode() === 0 && kopaTest.AtRest()); ++i) page.RunTicks(1);
  kopaTest.Script([0, 0, 0]);
  key('Enter');
  for (let i = 0; i < 200 && mode() !== 4; ++i) page.RunTicks(1);
  // A figure taken anywhere but on the play screen is no figure.
  if (mode() !== 4) throw new Error('no play screen after Enter (mode ' + mode() + ')');
};
start();
for (let round = 0; round < arguments[0]; ++round) {
  if (mode() !== 4) start();
  key('d');
  for (let i = 0; i < 30; ++i) {
    const playing = mode() === 4;
    const moving = m._kopa_test_moving();
    const before = performance.now();
    page.RunTicks(1);
    const took = performance.now() - before;
    if (round >= arguments[1] && playing && mode() === 4) {
      spent[moving ? 0 : 1][0] += took;
      spent[moving ? 0 : 1][1] += 1;
    }
  }
}
return spent;
"""
ROUNDS, WARM_UP = 600, 200


def play_ticks(driver, url):
    """Microseconds a tick, mid-move and between moves: medians over runs."""
    mid, between = [], []
    for _ in range(GAMES):
        driver.get(url + "/index.html")
        wait_for(driver, "return window.kopaTest && kopaTest.Ready() ? true : null")
        driver.execute_script("localStorage.clear()")
        (mid_ms, mid_n), (between_ms, between_n) = driver.execute_script(PLAY, ROUNDS, WARM_UP)
        # Each measured round chose 1 and ran 30 ticks: both kinds of tick
        # must have been counted, mid-move ones in most rounds.
        if mid_n < ROUNDS - WARM_UP or between_n == 0:
            sys.exit(f"FAIL: the page's ticks were not in play as measured: {mid_n} mid-move, "
                     f"{between_n} between moves in {ROUNDS - WARM_UP} rounds")
        mid.append(mid_ms / mid_n * 1000.0)
        between.append(between_ms / between_n * 1000.0)
    return statistics.median(mid), mid_n, statistics.median(between), between_n


def desktop_play_frames(build):
    """The frame benchmark's play frames, microseconds: mid-move, between moves."""
    result = subprocess.run([str(build / "bench" / "frame_bench"), "--benchmark_filter=BM_Play"],
                            capture_output=True, text=True, check=True,
                            env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    figures = {}
    for label in ("play, mid-move", "play, between moves"):
        match = re.search(re.escape(label) + r"\s+[\d.]+\s+\(([\d.]+) us", result.stdout)
        if not match:
            sys.exit("frame_bench printed no " + label + ":\n" + result.stdout)
        figures[label] = float(match.group(1))
    return figures["play, mid-move"], figures["play, between moves"]


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    for flavour in ("build", "build-test"):
        subprocess.run([str(ROOT / "tools" / "web.sh"), flavour, str(build)], check=True,
                       stdout=subprocess.DEVNULL)
    player, player_url = serve(ROOT / "build-web" / "page")
    tester, tester_url = serve(build / "web-test" / "page")
    driver = browser(1)
    try:
        files = page_weight(driver, player_url)
        total = sum(size for _, size in files)
        print("Page weight (build-web/page/, before compression):")
        for name, size in files:
            print(f"  {name or 'index.html':<16} {size:>8,} bytes")
        print(f"  total            {total:>8,} bytes = {total / 1000:.1f} KB "
              f"(target at most 300 KB: {'met' if total <= 300_000 else 'NOT met'})")

        sent = first_visit(ROOT / "build-web" / "page")
        paths = [path for path, _ in sent]
        twice = sorted({path for path in paths if paths.count(path) > 1})
        packed = {path: len(gzip.compress(data, 9)) for path, data in sent}
        print("First visit (every file sent, gzip -9 each):")
        for path, size in sorted(packed.items()):
            print(f"  {path:<32} {size:>8,} bytes")
        weight = sum(packed.values())
        print(f"  total {len(packed)} files      {weight:>8,} bytes = {weight / 1000:.1f} KB "
              f"(target at most 80 KB: {'met' if weight <= 80_000 else 'NOT met'}); "
              f"sent whole twice: {', '.join(twice) or 'none'}")

        game, empty = first_pictures(driver, player_url)
        print(f"First picture of the title: {game:.0f} ms after navigation "
              f"(median of {LOADS}; target within 1000 ms: "
              f"{'met' if game <= 1000 else 'NOT met'})")
        print(f"Empty page loaded:          {empty:.0f} ms after navigation; "
              f"ratio {game / empty:.2f}")

        desktop_mid, desktop_between = desktop_play_frames(build)
        print(f"Desktop play frame (frame_bench): mid-move {desktop_mid:.1f} us, "
              f"between moves {desktop_between:.1f} us")
        for dpr in (1, 2):
            if dpr == 2:
                driver.quit()
                driver = browser(2)
            mid, mid_n, between, between_n = play_ticks(driver, tester_url)
            held = "target at most 1.3" if dpr == 1 else "the desktop at ratio 1, for scale"
            print(f"Page tick in play at ratio {dpr} (moves of one as in frame_bench: {mid_n} "
                  f"ticks mid-move, {between_n} between moves; median of {GAMES} runs):")
            for what, page, desk in (("mid-move", mid, desktop_mid),
                                     ("between moves", between, desktop_between)):
                verdict = ("met" if page <= 1.3 * desk else "NOT met") if dpr == 1 else ""
                print(f"  {what:<14} {page:7.1f} us; ratio {page / desk:.2f} ({held}"
                      f"{': ' + verdict if verdict else ''})")
    finally:
        driver.quit()
        player.shutdown()
        tester.shutdown()


if __name__ == "__main__":
    main()
