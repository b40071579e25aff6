#!/usr/bin/python3
"""The Windows program under Wine, on a private Xvfb.

  wine_test.py prefix PREFIX [DPI]     make the throwaway Wine prefix (96 dpi)
  wine_test.py zip WIN_BUILD           the zip's files, kopa.exe's DLLs and size
  wine_test.py pictures EXE REFERENCES the client area of every recorded state
  wine_test.py clear EXE CLEAR_PLAN    a scripted game by real keys, brb.dat's bytes
  wine_test.py menus EXE               Alt+F, Alt+H, the About box, accelerators
  wine_test.py frame EXE               the outer size under openbox
  wine_test.py step EXE STATE_PICTURE  at 144 dpi: the pictures at 1.5, clicks
  wine_test.py locks PROBE             the copies' lock file, through every name
  wine_test.py links PROBE             a save through links writes their target
  wine_test.py document PROBE          the document's refusal of the progress files
  wine_test.py save-dialog EXE         the same through the real window's save chooser

The prefix maps the Japanese UI faces to the IPA fonts and sets the screen's
dots an inch (LogPixels) to 96, scale 1, or to the DPI given (144 for the
test at 1.5, in a prefix of its own). The tests that use it find it in
KOPA_WINE_PREFIX; each ends the prefix's processes (wineserver -k) when it
is done and waits for its server to go (wineserver -w). "wine32 is missing"
on stderr is Wine's noise, not the program's.
"""
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

# The shared module is read, never compiled into the checkout's tools/.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from xvfb_display import Display  # noqa: E402

# The faces the program and Wine's own menus and dialogs ask for, and the
# IPA font that stands in for each.
FACES = {
    "ＭＳ Ｐゴシック": "IPAPGothic", "MS PGothic": "IPAPGothic", "ＭＳ ゴシック": "IPAGothic",
    "MS Gothic": "IPAGothic", "MS UI Gothic": "IPAPGothic", "MS Shell Dlg": "IPAPGothic",
    "MS Shell Dlg 2": "IPAPGothic", "Tahoma": "IPAPGothic", "MS Sans Serif": "IPAPGothic",
}
CLIENT = (544, 506)  # the client area of a 550 by 550 window at Wine's metrics


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def wine_env(prefix, display):
    # Wine's own diagnoses (a desktop that could not start, say) reach the
    # console a failure prints; its other channels stay quiet.
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all,err+winediag", DISPLAY=display,
               WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def stop_wine(env):
    """Ends the prefix's processes and waits for its server to go: a program
    started while it is still going meets a dying server and fails."""
    run(["wineserver", "-k"], env=env, timeout=60)
    run(["wineserver", "-w"], env=env, timeout=60)


def run(args, env=None, timeout=60, **kw):
    return subprocess.run(args, env=env, timeout=timeout, capture_output=True, text=True, **kw)


def make_prefix(prefix, dpi="96"):
    prefix = pathlib.Path(prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    display = Display()
    try:
        env = wine_env(prefix, display.name)
        started = time.monotonic()
        boot = run(["wine", "wineboot", "-i"], env=env, timeout=150)
        run(["wineserver", "-w"], env=env, timeout=60)
        if not (prefix / "system.reg").exists():
            fail("wineboot made no prefix: " + boot.stderr[-2000:])
        lines = ["Windows Registry Editor Version 5.00", "",
                 "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]"]
        lines += [f'"{face}"="{font}"' for face, font in FACES.items()]
        lines += ["", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                  f'"LogPixels"=dword:{int(dpi):08x}']
        reg = prefix / "kopa-fonts.reg"
        reg.write_bytes(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
        run(["wine", "regedit", "/S", "Z:" + str(reg).replace("/", "\\")], env=env)
        run(["wineserver", "-w"], env=env, timeout=60)
        user = (prefix / "user.reg").read_text(errors="replace")
        if "IPAPGothic" not in user:
            fail("the font faces did not reach the prefix's registry")
        if f'"LogPixels"=dword:{int(dpi):08x}' not in user:
            fail(f"LogPixels {dpi} did not reach the prefix's registry")
        print(f"prefix made in {time.monotonic() - started:.1f} s")
    finally:
        display.close()


class Program:
    """kopa(_test).exe under Wine on a private Xvfb (with openbox, if asked)."""

    def __init__(self, exe, args=(), manager=False):
        self.prefix = os.environ.get("KOPA_WINE_PREFIX")
        if not self.prefix or not pathlib.Path(self.prefix, "system.reg").exists():
            fail("no Wine prefix (KOPA_WINE_PREFIX; made by the test win32_prefix)")
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="kopa-wine-"))
        self.log = self.work / "log.txt"
        self.exe = exe
        self.args = list(args)
        if str(exe).endswith("kopa_test.exe"):
            self.args = ["--test-log", self.windows_path(self.log)] + self.args
        self.with_manager = manager
        self.restarted = False
        self.start()
        self.window = None

    def start(self):
        """The X server, the window manager if asked, and the program."""
        self.display = Display("1280x1024x24")
        self.env = wine_env(self.prefix, self.display.name)
        self.manager = None
        if self.with_manager:
            self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        self.console = open(self.work / "console.txt", "w")
        self.proc = subprocess.Popen(["wine", str(self.exe)] + self.args, cwd=self.work,
                                     env=self.env, stdout=self.console, stderr=subprocess.STDOUT)

    def stop(self):
        stop_wine(self.env)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.console.close()
        if self.manager:
            self.manager.terminate()
            self.manager.wait()
        self.display.close()

    @staticmethod
    def windows_path(path):
        return "Z:" + str(path).replace("/", "\\")

    def xdotool(self, *args, check=True):
        result = run(["xdotool"] + list(args), env=self.env, timeout=30)
        if check and result.returncode != 0:
            fail(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout.strip()

    def windows_named(self, name):
        result = run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env)
        return result.stdout.split()

    def wait_for(self, what, check, seconds=60):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = check()
            if value:
                return value
            if self.proc.poll() is not None:
                console = (self.work / "console.txt").read_text(errors="replace")
                # Under a heavy load Wine now and then fails to load its X
                # driver on a server that has just started, and the window
                # cannot be made: Wine's failure, not the program's. Once,
                # the program starts again on a new server.
                if "nodrv_CreateWindow" in console and not self.restarted:
                    print("Wine loaded no display driver; starting again: " + console[-300:])
                    self.restarted = True
                    self.stop()
                    self.log.unlink(missing_ok=True)
                    self.start()
                    continue
                fail(f"the program ended (exit {self.proc.returncode}) before {what}: "
                     + console[-2000:])
            time.sleep(0.05)
        fail(f"no {what} within {seconds} s")

    def wait_for_window(self):
        """The main window, once its first paint gave it the game's title."""
        self.window = self.wait_for("main window titled ルルポ",
                                    lambda: (self.windows_named("^ルルポ$") or [None])[0])
        return self.window

    def log_lines(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def wait_for_line(self, what, test, after=0, seconds=30):
        def found():
            lines = self.log_lines()
            for i in range(after, len(lines)):
                if test(lines[i]):
                    return i + 1
            return 0
        return self.wait_for(f"log line {what}", found, seconds)

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("key", "--window", self.window, *keys)

    def screenshot(self, window):
        shot = self.work / "shot.png"
        result = run(["import", "-window", str(window), str(shot)], env=self.env, timeout=60)
        if result.returncode != 0:
            fail("import failed: " + result.stderr)
        return shot

    def close(self):
        self.stop()
        shutil.rmtree(self.work, ignore_errors=True)


def rgb(image, width, height, left=0, top=0):
    """The pixels of a part of a picture, three bytes each."""
    result = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{left}+{top}",
                             "+repage", "-depth", "8", "rgb:-"], capture_output=True, timeout=60)
    if result.returncode != 0:
        fail("convert failed: " + result.stderr.decode())
    return result.stdout


def read_ppm(path):
    """Width, height and the RGB bytes of a binary PPM."""
    data = pathlib.Path(path).read_bytes()
    magic, width, height, top, pixels = data.split(maxsplit=4)
    if magic != b"P6" or top != b"255":
        fail(f"{path} is no 8-bit binary PPM")
    return int(width), int(height), pixels


def size_of(image):
    out = run(["identify", "-format", "%w %h", str(image)]).stdout.split()
    return int(out[0]), int(out[1])


def test_zip(build):
    build = pathlib.Path(build)
    zips = list(build.glob("kopa-*-windows-x64.zip"))
    if len(zips) != 1:
        fail(f"not one zip in {build}: {zips}")
    name = zips[0].name[:-len(".zip")]
    listed = run(["unzip", "-Z1", str(zips[0])]).stdout.split()
    wanted = {f"{name}/kopa.exe", f"{name}/LICENSE", f"{name}/ipa-font-license.txt",
              f"{name}/README.txt"}
    files = {entry for entry in listed if not entry.endswith("/")}
    if files != wanted:
        fail(f"the zip holds {sorted(files)}, not {sorted(wanted)}")
    readme = run(["unzip", "-p", str(zips[0]), f"{name}/README.txt"]).stdout
    for words in ("遊び方", "brb.dat", "%APPDATA%\\kopa\\brb.dat", "--user-data"):
        if words not in readme:
            fail(f"the README does not say {words}")
    exe = build / "kopa.exe"
    dump = run(["x86_64-w64-mingw32-objdump", "-p", str(exe)]).stdout
    dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
            if "DLL Name:" in line}
    own = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "msvcrt.dll"}
    if not dlls or not dlls <= own:
        fail(f"kopa.exe imports {sorted(dlls - own)} beside Windows' own DLLs")
    size = exe.stat().st_size
    print(f"kopa.exe: {size / 1e6:.2f} MB, imports {', '.join(sorted(dlls))}")
    if size > 3_000_000:
        fail(f"kopa.exe is {size} bytes, more than 3 MB")
    if "PerMonitorV2, PerMonitor" not in run(["strings", str(exe)]).stdout:
        fail("kopa.exe's manifest does not ask for per-monitor DPI awareness")


def recorded_states(state_picture):
    """Every recorded state's name, as the one table of them has it (the
    test seam plays the same table): state_picture --list prints them."""
    listed = run([state_picture, "--list"])
    states = listed.stdout.split()
    if listed.returncode != 0 or not states:
        fail("state_picture --list: " + listed.stderr)
    return states


def client_of(program):
    """The client area's size and the window's as the program logs them."""
    line = program.wait_for_line("window", lambda text: text.startswith("window="))
    lines = program.log_lines()
    client = tuple(int(v) for v in lines[line - 2][len("client="):].split("x"))
    return client, lines[line - 1][len("window="):]


def client_top(program, window, client):
    """Where the client area begins in a screenshot of the window: on bare
    Xvfb the X window is the menu bar and the client area."""
    shot = program.screenshot(window)
    shot_width, shot_height = size_of(shot)
    top = shot_height - client[1]
    if shot_width != client[0] or top <= 0:
        fail(f"the window is {shot_width}x{shot_height} for a client of {client}")
    return shot, top


def compare_states(exe, outer, states, expected):
    """Each of the recorded `states`' client area against expected(state,
    width, height), in a window of `outer` (WIDTHxHEIGHT) as Windows counts
    it."""
    failed = []
    for state in states:
        program = Program(exe, ["--test-state", state])
        try:
            window = program.wait_for_window()
            client, shown = client_of(program)
            if shown != outer:
                fail(f"{state}: the window's rectangle is {shown}, not {outer}")
            shot, top = client_top(program, window, client)
            width, height = client
            seen = rgb(shot, width, height, 0, top)
            want = expected(state, width, height)
            differ = 0 if seen == want else sum(
                1 for i in range(0, len(seen), 3) if seen[i:i + 3] != want[i:i + 3])
            print(f"{state}: {differ} of {width * height} pixels differ")
            if differ:
                failed.append(state)
        finally:
            program.close()
    if failed:
        fail("the client area is not the picture: " + ", ".join(failed))


def test_pictures(exe, references, state_picture):
    def recorded(state, width, height):
        if (width, height) != CLIENT:
            fail(f"{state}: the client area is {width}x{height}, not {CLIENT[0]}x{CLIENT[1]}")
        return rgb(pathlib.Path(references) / f"{state}.png", width, height)
    compare_states(exe, "550x550", recorded_states(state_picture), recorded)


# The step the prefix's 144 dpi comes to, in quarters, and a device edge at it.
STEP = 6


def edge(logical):
    return logical * STEP // 4


def game_pixel(device):
    """The game pixel whose device pixels hold `device` at the step."""
    x = device * 4 // STEP + 1
    while edge(x) > device:
        x -= 1
    return x


# The START button of the title screen; it takes clicks strictly inside.
START = (170, 300, 370, 350)


def test_step(exe, state_picture):
    """At 144 dpi (scale 1.5, the prefix's own): the window's rectangle is
    its 550 logical pixels at the step, 825 device pixels; its client area
    is the pixel surface's own picture at 1.5 one to one (black beyond it,
    were the client larger) in every recorded state; and a click at a device
    pixel goes to the game pixel whose device pixels hold it, on either side
    of each edge of START."""
    pictures = pathlib.Path(tempfile.mkdtemp(prefix="kopa-step-"))
    try:
        states = recorded_states(state_picture)
        made = run([state_picture, str(pictures), str(STEP)] + states)
        if made.returncode != 0:
            fail("state_picture: " + made.stderr)

        def own(state, width, height):
            full_width, full_height, pixels = read_ppm(pictures / f"{state}.ppm")
            out = bytearray()
            for y in range(height):
                row = pixels[3 * full_width * y:3 * full_width * (y + 1)][:3 * width] \
                    if y < full_height else b""
                out += row + bytes(3 * width - len(row))
            return bytes(out)
        compare_states(exe, f"{edge(550)}x{edge(550)}", states, own)
    finally:
        shutil.rmtree(pictures, ignore_errors=True)

    left, top, right, bottom = START
    middle_x, middle_y = edge((left + right) // 2), edge((top + bottom) // 2)
    probes = []
    # On each edge the last device pixel whose game pixel misses and the
    # first whose game pixel hits (or the other way round).
    for first, last, across in ((edge(left) - 1, edge(left + 1), True),
                                (edge(right - 1) - 1, edge(right), True),
                                (edge(top) - 1, edge(top + 1), False),
                                (edge(bottom - 1) - 1, edge(bottom), False)):
        span = range(first, last + 1)
        lo, hi = (left, right) if across else (top, bottom)
        inside = [lo < game_pixel(d) < hi for d in span]
        turn = next(i for i in range(1, len(inside)) if inside[i] != inside[i - 1])
        for d in (span[turn - 1], span[turn]):
            probes.append(((d, middle_y) if across else (middle_x, d), lo < game_pixel(d) < hi))
    program = None
    try:
        for (x, y), hit in probes:
            if program is None:
                program = Program(exe)
                window = program.wait_for_window()
                client, _ = client_of(program)
                _, client_y = client_top(program, window, client)
            start = len(program.log_lines())
            # A click far off first, on nothing: two near ones would make a
            # double click, which is no click of the game.
            for at in ((2, 2), (x, y)):
                program.xdotool("mousemove", "--window", window, str(at[0]),
                                str(client_y + at[1]), "click", "1")
            # A key of no command after the click: once the view took it,
            # it took the click before.
            program.key("shift")
            program.wait_for_line("the key after the click", lambda line: line == "key=0", start)
            started = any(line.startswith("mode=1 ") for line in program.log_lines()[start:])
            print(f"device pixel ({x}, {y}), game pixel ({game_pixel(x)}, {game_pixel(y)}): "
                  + ("START" if started else "nothing"))
            if started != hit:
                fail(f"a click at device pixel ({x}, {y}) " + ("missed" if hit else "hit")
                     + " START")
            if started:
                program.close()
                program = None
    finally:
        if program is not None:
            program.close()


def test_clear(exe, plan_tool):
    expected = pathlib.Path(tempfile.mkdtemp(prefix="kopa-plan-"))
    planned = run([plan_tool, str(expected)])
    if planned.returncode != 0:
        fail("the plan tool: " + planned.stderr)
    keys = planned.stdout.split()
    print("choices:", " ".join(keys))
    program = Program(exe, ["--test-draws"])
    try:
        program.wait_for_window()
        program.key("Return")
        seen = program.wait_for_line("the play screen's opening",
                                     lambda line: line.startswith("mode=4 clock=1"))
        for number, key in enumerate(keys):
            if number > 0:
                # The next choice once the clock takes it.
                seen = program.wait_for_line(f"choice {number + 1} due",
                                             lambda line: line.startswith("mode=4 clock=2"), seen)
            program.key(key.lower())
            seen = program.wait_for_line(f"choice {number + 1} taken",
                                         lambda line: " clock=3 " in line or "mode=5" in line, seen)
        program.wait_for_line("the cleared level", lambda line: "cleared=1" in line, seen)
        saved = program.work / "brb.dat"
        want = (expected / "brb.dat").read_bytes()
        program.wait_for("brb.dat as the Linux build writes it",
                         lambda: saved.exists() and saved.read_bytes() == want, 10)
        print(f"brb.dat: {len(want)} bytes as the Linux build wrote them")
    finally:
        program.close()
        shutil.rmtree(expected, ignore_errors=True)


def test_menus(exe):
    program = Program(exe)
    try:
        window = program.wait_for_window()
        shown = set(program.windows_named("."))

        def popup():
            return set(program.windows_named(".")) - shown or set(
                run(["xdotool", "search", "--onlyvisible", "--class", "."],
                    env=program.env).stdout.split()) - shown - {window}

        for keys, what in ((("alt+f",), "the file menu"), (("alt+h",), "the help menu")):
            program.key(*keys)
            program.wait_for(what, lambda: popup(), 10)
            program.key("Escape")
            program.key("Escape")
            program.wait_for(f"{what} closed", lambda: not popup(), 10)
        program.key("alt+h")
        program.wait_for("the help menu", lambda: popup(), 10)
        program.key("Return")
        about = program.wait_for("the About box", lambda: program.windows_named("^Kopaのﾊﾞｰｼﾞｮﾝ情報$"), 10)
        program.xdotool("windowfocus", "--sync", about[0], check=False)
        program.xdotool("key", "--window", about[0], "Return")
        program.wait_for("the About box closed",
                         lambda: not program.windows_named("^Kopaのﾊﾞｰｼﾞｮﾝ情報$"), 10)
        # Ctrl+S: the document's save chooser, which Escape closes.
        program.key("ctrl+s")
        program.wait_for("the save chooser", lambda: program.windows_named("名前を付けて保存"), 15)
        program.key("Escape")
        program.wait_for("the save chooser closed",
                         lambda: not program.windows_named("名前を付けて保存"), 10)
        # Keys: the accelerators and Alt take theirs before the game; Ctrl
        # and Shift alone change nothing.
        start = len(program.log_lines())
        for keys in (("ctrl+n",), ("alt+d",), ("ctrl+d",), ("n",), ("shift+u",)):
            program.key(*keys)
        program.wait_for_line("the last key", lambda line: line == "key=27", start)
        # The modifier keys themselves reach the view as keys of no command (0).
        taken = [line for line in program.log_lines()[start:]
                 if line.startswith("key=") and line != "key=0"]
        if taken != ["key=21", "key=28", "key=27"]:
            fail(f"the game took {taken}, not D (Ctrl+D), N and U: Ctrl+N and Alt+D are no "
                 "game keys")
        program.key("alt+f")
        program.wait_for("the file menu", lambda: popup(), 10)
        program.key("x")
        program.wait_for("the program's end by its exit command",
                         lambda: program.proc.poll() is not None, 20)
    finally:
        program.close()


def test_frame(exe):
    """Under openbox: the window is 550 by 550 as Windows counts it (its
    rectangle, caption, menu bar and borders included), openbox keeps it at
    that client size and offers it no other. The frame around it is openbox's
    own, not Windows' caption and borders, so the outer size on this X screen
    is the client and menu bar plus openbox's frame: only a real Windows shows
    the real caption."""
    program = Program(exe, manager=True)
    try:
        window = program.wait_for_window()
        line = program.wait_for_line("window", lambda text: text.startswith("window="))
        outer = program.log_lines()[line - 1][len("window="):]
        if outer != "550x550":
            fail(f"the window's rectangle is {outer}, not 550x550")
        client = program.log_lines()[line - 2][len("client="):]
        time.sleep(0.5)
        geometry = program.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in geometry.splitlines())
        shown = (int(values["WIDTH"]), int(values["HEIGHT"]))
        width, height = (int(v) for v in client.split("x"))
        hints = run(["xprop", "-id", window, "WM_NORMAL_HINTS"], env=program.env).stdout
        extents = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=program.env).stdout
        print(f"window 550x550, client {client}; on X {shown[0]}x{shown[1]} with the menu bar, "
              f"openbox's frame {extents.split('=')[-1].strip()}")
        if shown[0] != width or shown[1] <= height:
            fail(f"openbox shows {shown[0]}x{shown[1]}, not the client {client} and the menu bar")
        fixed = f"{shown[0]} by {shown[1]}"
        if f"minimum size: {fixed}" not in hints or f"maximum size: {fixed}" not in hints:
            fail(f"the window offers openbox another size: {hints}")
    finally:
        program.close()


class Probe:
    """progress_probe.exe under Wine, in a folder of its own (no display: it
    opens no window). With local=False a run has no %LOCALAPPDATA%, as a copy
    of a user without one (cmd takes the variable out of its environment)."""

    def __init__(self, exe):
        self.exe = pathlib.Path(exe).resolve()
        self.prefix = os.environ.get("KOPA_WINE_PREFIX")
        if not self.prefix or not pathlib.Path(self.prefix, "system.reg").exists():
            fail("no Wine prefix (KOPA_WINE_PREFIX; made by the test win32_prefix)")
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="kopa-probe-"))
        self.env = wine_env(self.prefix, "")
        self.env.pop("DISPLAY")
        self.running = []

    def command(self, args, local):
        if local:
            return ["wine", str(self.exe)] + list(args)
        return ["wine", "cmd", "/c", "set LOCALAPPDATA=&& " + Program.windows_path(self.exe) + " "
                + " ".join(args)]

    def once(self, *args, local=True):
        # A run that waits for a line finds the end of its input at once.
        result = run(self.command(args, local), env=self.env, cwd=self.work, timeout=60,
                     input="")
        # Every command says what it did: a run that says nothing did not
        # run, and its standard error tells why.
        if not result.stdout.strip():
            fail(f"progress_probe {' '.join(args)} said nothing (exit {result.returncode}): "
                 + result.stderr[-2000:])
        return result.stdout.splitlines()

    def start(self, *args, local=True):
        """A run that keeps what it took until release(); its first line."""
        proc = subprocess.Popen(self.command(args, local), env=self.env, cwd=self.work,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        self.running.append(proc)
        ready, _, _ = select.select([proc.stdout], [], [], 60)
        if not ready:
            fail(f"progress_probe {' '.join(args)} said nothing within 60 s")
        return proc, proc.stdout.readline().strip()

    def release(self, proc):
        proc.communicate("\n", timeout=30)
        self.running.remove(proc)

    def lock_folder(self):
        users = pathlib.Path(self.prefix, "drive_c", "users")
        return users / os.environ.get("USER", "root") / "AppData" / "Local" / "kopa"

    def lock_file(self, record):
        """The lock file of `record` (the prefix's folder keeps those of
        earlier tests too): named after its volume and its inode, which is
        the file index Wine gives."""
        inode = f"{record.stat().st_ino:x}"
        found = [path for path in self.lock_folder().glob(f"kopa-*-{inode}.lock")
                 if re.fullmatch(f"kopa-[0-9a-f]+-{inode}[.]lock", path.name)]
        if len(found) != 1:
            fail(f"{self.lock_folder()} holds {found}, not one kopa-VOLUME-{inode}.lock")
        return found[0]

    def close(self):
        for proc in self.running:
            proc.kill()
            proc.wait()
        stop_wine(self.env)
        shutil.rmtree(self.work, ignore_errors=True)


def progress_files(probe):
    """real/brb.dat saved twice (made, then written over under the lock),
    with another name of each kind: link.dat (a
    symbolic link), hard.dat (a hard link) and folder/brb.dat (through a
    link to its folder)."""
    (probe.work / "real").mkdir()
    for _ in range(2):
        if probe.once("save", "real/brb.dat", "1") != ["saved"]:
            fail("a first save of real/brb.dat did not happen")
    os.symlink("real/brb.dat", probe.work / "link.dat")
    os.link(probe.work / "real" / "brb.dat", probe.work / "hard.dat")
    os.symlink("real", probe.work / "folder")
    return probe.work / "real" / "brb.dat"


# The copies' lock: (what, the holder's command and name, whether it has
# %LOCALAPPDATA%, the saver's name and whether it has one, the save's
# answer). "hold" takes the lock as a save under way does, "hold-load" as a
# start reading the file does; "read-lock" locks the record shared as any
# program that may read it can, another account's too.
LOCK_CASES = [
    ("a save under way defers another", "hold", "real/brb.dat", True, "real/brb.dat", True,
     "deferred"),
    ("the lock is the same through a link", "hold", "real/brb.dat", True, "link.dat", True,
     "deferred"),
    ("through a hard link", "hold", "hard.dat", True, "real/brb.dat", True, "deferred"),
    ("through a link to the folder", "hold", "folder/brb.dat", True, "link.dat", True,
     "deferred"),
    ("a start reading defers a save", "hold-load", "real/brb.dat", True, "link.dat", True,
     "deferred"),
    ("a copy without a lock folder still waits", "hold", "real/brb.dat", True, "real/brb.dat",
     False, "deferred"),
    ("and is waited for", "hold", "real/brb.dat", False, "link.dat", True, "deferred"),
    ("a reader's lock on the record defers", "read-lock", "real/brb.dat", True, "real/brb.dat",
     True, "deferred"),
]


def test_locks(exe):
    probe = Probe(exe)
    try:
        record = progress_files(probe)
        lock = probe.lock_file(record)
        held = record.read_bytes()
        for what, command, name, local, saved, saver_local, want in LOCK_CASES:
            holder, said = probe.start(command, name, local=local)
            if said not in ("held", "locked"):
                fail(f"{what}: {command} {name} said {said}")
            if command == "hold":
                # Never broken: a second copy does not get it either.
                _, again = probe.start("hold", saved, local=saver_local)
                if again != "busy":
                    fail(f"{what}: a second copy took the lock ({again})")
                probe.release(probe.running[-1])
            answer = probe.once("save", saved, "5", local=saver_local)
            probe.release(holder)
            print(f"{what}: {answer}")
            if answer != [want] or record.read_bytes() != held:
                fail(f"{what}: the save said {answer}, not {want}, or changed the file")
        # The lock file is the copies' own: a start reading the file leaves
        # the record free for any reader.
        loading, _ = probe.start("hold-load", "real/brb.dat")
        reader = probe.once("read-lock", "real/brb.dat")
        probe.release(loading)
        if reader[:1] != ["locked"]:
            fail(f"a start reading the file kept a reader out of it: {reader}")
        if probe.once("save", "link.dat", "5") != ["saved"] or record.read_bytes() == held:
            fail("the save once every lock went did not write the file")
        # Without a lock folder the record itself is locked, and no lock
        # file is made.
        lock.unlink()
        if probe.once("save", "real/brb.dat", "4", local=False) != ["saved"] or lock.exists():
            fail("a copy without %LOCALAPPDATA% made a lock file or did not save")
        print(f"lock file {lock.name} in {lock.parent}")
    finally:
        probe.close()


def test_links(exe):
    probe = Probe(exe)
    try:
        progress_files(probe)
        real = Program.windows_path(probe.work / "real")
        for given, resolved in (("link.dat", real + "\\brb.dat"), ("hard.dat", None),
                                ("folder\\brb.dat", real + "\\brb.dat"),
                                ("folder\\new.dat", real + "\\new.dat")):
            answer = probe.once("resolve", given)
            want = resolved or Program.windows_path(probe.work / given)
            if answer != [want]:
                fail(f"{given} leads to {answer}, not {want}")
        # A save through each link writes the file they lead to, the same
        # bytes a save in a folder of its own writes, and leaves the links.
        (probe.work / "alone").mkdir()
        for cleared, name in enumerate(("link.dat", "folder/brb.dat"), start=2):
            if probe.once("save", name, str(cleared)) != ["saved"]:
                fail(f"the save through {name} did not happen")
            probe.once("save", "alone/brb.dat", str(cleared))
            want = (probe.work / "alone" / "brb.dat").read_bytes()
            if (probe.work / "real" / "brb.dat").read_bytes() != want:
                fail(f"the save through {name} did not write real/brb.dat")
        beside = sorted(path.name for path in probe.work.iterdir())
        if beside != ["alone", "folder", "hard.dat", "link.dat", "real"] or not (
                (probe.work / "link.dat").is_symlink() and (probe.work / "folder").is_symlink()):
            fail(f"the saves left {beside} beside the links")
        if (probe.work / "hard.dat").read_bytes() != want:
            fail("the hard link no longer names the progress file")
        print("saves through a link and a folder's link wrote real\\brb.dat")
    finally:
        probe.close()


def test_document(exe):
    probe = Probe(exe)
    try:
        record = progress_files(probe)
        backup = probe.work / "real" / ".brb.dat.kopa-backup"
        backup.write_bytes(b"a backup")
        (probe.work / "other.txt").write_bytes(b"someone's text")
        lock = probe.lock_file(record)
        # (the progress file as the program has it, the file chosen, refused)
        cases = [("link.dat", "real\\brb.dat", True), ("link.dat", "link.dat", True),
                 ("real\\brb.dat", "hard.dat", True),
                 ("link.dat", "folder\\brb.dat", True),
                 ("link.dat", "real\\.brb.dat.kopa-backup", True),
                 ("link.dat", Program.windows_path(lock), True), ("link.dat", "other.txt", False)]
        for progress, chosen, refused in cases:
            files = {path: path.read_bytes() for path in (record, backup, lock)}
            answer = probe.once("doc-save", progress, chosen)
            print(f"{chosen} with {progress}: {answer[:1]}")
            if not refused:
                if answer[:1] != ["saved"]:
                    fail(f"the document refused {chosen}: {answer}")
                continue
            want = [f"{chosen} に保存できません。", f"ゲームの進行状況のファイル ({progress}) です。"]
            if answer != ["refused"] + want:
                fail(f"saving onto {chosen} with {progress}: {answer}, not the refusal {want}")
            if any(path.read_bytes() != held for path, held in files.items()):
                fail(f"saving onto {chosen} changed a progress file")
        if (probe.work / "other.txt").read_bytes() != b"" or record.read_bytes() == b"":
            fail("the document did not empty other.txt, or emptied brb.dat")
    finally:
        probe.close()


def test_save_dialog(exe):
    """Ctrl+S, brb.dat typed into the save chooser and the overwrite
    confirmed: the program says no in a message box and brb.dat stays."""
    program = Program(exe)
    try:
        program.wait_for_window()
        record = program.work / "brb.dat"
        program.wait_for("brb.dat written at the start",
                         lambda: record.exists() and record.stat().st_size >= 160, 20)
        held = record.read_bytes()
        program.key("ctrl+s")
        chooser = program.wait_for("the save chooser",
                                   lambda: program.windows_named("^名前を付けて保存$"), 15)[0]
        program.xdotool("windowfocus", "--sync", chooser, check=False)
        program.xdotool("type", "--window", chooser, "--delay", "20", "brb.dat")
        program.xdotool("key", "--window", chooser, "Return")
        # The chooser asks before it names a file that is there; Enter says yes.
        program.wait_for("the question whether to replace brb.dat",
                         lambda: len(program.windows_named("^名前を付けて保存$")) > 1, 15)
        asked = [w for w in program.windows_named("^名前を付けて保存$") if w != chooser][0]
        program.xdotool("windowfocus", "--sync", asked, check=False)
        program.xdotool("key", "--window", asked, "Return")
        refusal = program.wait_for("the refusal", lambda: program.windows_named("^Kopa$"), 15)[0]
        if record.read_bytes() != held:
            fail("the save onto brb.dat through the chooser changed it")
        program.xdotool("windowfocus", "--sync", refusal, check=False)
        program.xdotool("key", "--window", refusal, "Return")
        program.wait_for("the refusal closed", lambda: not program.windows_named("^Kopa$"), 10)
        if record.read_bytes() != held or program.proc.poll() is not None:
            fail("brb.dat changed, or the program ended, after the refusal")
        print("the save chooser's brb.dat was refused; brb.dat is as it was")
    finally:
        program.close()


def main():
    command, args = sys.argv[1], sys.argv[2:]
    tests = {"prefix": make_prefix, "zip": test_zip, "pictures": test_pictures,
             "clear": test_clear, "menus": test_menus, "frame": test_frame, "step": test_step,
             "locks": test_locks, "links": test_links, "document": test_document,
             "save-dialog": test_save_dialog}
    tests[command](*args)
    print("PASS")


if __name__ == "__main__":
    main()
