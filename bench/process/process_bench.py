#!/usr/bin/env python3
"""Process benchmark: the game against a bare Qt window of the same size.

Each program runs under its own Xvfb with no window manager. The baseline is
a window with the game's menu bar whose 550 by 550 view repaints every 50 ms.
Printed, as ratios within this one run:
  - start to first picture (median of several starts), seen from outside
    on the X display by first_picture (built with the tests),
  - CPU and wake-ups over a window of seconds on the title screen at rest
    and in play,
  - peak resident memory.
CPU is read from /proc/<pid>/task/*/schedstat (nanoseconds on a CPU), for the
program and for its X server. Wake-ups are the context switches, voluntary
and involuntary, of all the program's threads (/proc/<pid>/task/*/status):
each is a time the program was put back on a CPU.

With --wayland both programs are Wayland clients of weston (its X11 backend,
inside the private Xvfb, so that first_picture sees its output and xdotool's
real keys reach the programs through the compositor; qt6-wayland and weston
installed); the server's CPU is then weston's. The game's window, which
weston's shell gives the keyboard as it maps it, is found in weston's output
by its title screen's colour; no click is sent, as weston takes a click
where it last saw the pointer.

Every figure is taken in the state it names, checked on the screen as the X
server holds it (window_look, built with the tests): the title screen at
rest, or the play screen with its gauge moving tick by tick. A run that is
not there stops with an error and prints no figures.

Usage: process_bench.py BUILD_DIR [--seconds 10] [--starts 5] [--wayland]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The shared module is read, never compiled into the checkout's tools/.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xvfb_display import Display  # noqa: E402

# The title screen's ground, which the baseline window shows too: the first
# picture is the first moment a main window shows it.
TITLE_COLOUR = "000040"
# The play screen's ground.
PLAY_COLOUR = "80FFFF"
LOOK = None  # window_look, found in the build


class OutOfState(RuntimeError):
    """The program is not in the state a figure is taken in."""


def look(display, *arguments):
    """window_look on the display's root window: its output, or None."""
    env = dict(os.environ, DISPLAY=display.x_name)
    result = subprocess.run([LOOK, "root", *arguments], env=env, capture_output=True, text=True,
                            timeout=10)
    return result.stdout.strip() if result.returncode == 0 else None


def screen_box(display, colour):
    """The box of the screen that holds the colour, where that is 500 by 400
    or larger, as (x, y, w, h); else None."""
    found = look(display, "bounds", colour)
    if not found:
        return None
    box = tuple(int(n) for n in found.split())
    return box if box[2] >= 500 and box[3] >= 400 else None


def wait_for(seconds, check):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    return None


def expect_title(display):
    """The title screen, shown; its box."""
    box = wait_for(10, lambda: screen_box(display, TITLE_COLOUR))
    if not box:
        raise OutOfState("no title screen on the display")
    return box


def expect_play(display):
    """The play screen, and the game ticking: its gauge moves."""
    box = wait_for(10, lambda: screen_box(display, PLAY_COLOUR))
    if not box:
        raise OutOfState("no play screen on the display after Enter")
    area = [str(n) for n in box]
    first = look(display, "area", *area)
    if not wait_for(5, lambda: look(display, "area", *area) != first):
        raise OutOfState("the play screen stands still: no tick is counted")


def cpu_ns(pid):
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except FileNotFoundError:
        pass
    return total


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:",
                                        "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class XDisplay(Display):
    """The programs as X clients of a private Xvfb with no window manager."""

    watchable = True

    def __init__(self):
        super().__init__()
        self.x_name = self.name

    def client_env(self, env):
        env["DISPLAY"] = self.name
        env.pop("QT_QPA_PLATFORM", None)

    def press_enter(self):
        expect_title(self)
        env = dict(os.environ, DISPLAY=self.name)
        subprocess.run(["xdotool", "search", "--sync", "--name", "ルルポ", "windowfocus",
                        "--sync", "key", "Return"], env=env, check=True, timeout=10)
        expect_play(self)


class WestonDisplay:
    """The programs as Wayland clients of weston, whose X11 backend shows its
    output in a window of a private Xvfb: keys and clicks sent there with
    xdotool go to the window weston has focused. first_picture cannot tell
    a client's window inside weston's output, so start-up is not timed."""

    watchable = False

    def __init__(self):
        self.x = Display("800x800x24")
        self.x_name = self.x.name
        self.runtime = tempfile.mkdtemp(prefix="kopa-wayland-")
        os.chmod(self.runtime, 0o700)
        env = dict(os.environ, DISPLAY=self.x.name, XDG_RUNTIME_DIR=self.runtime)
        self.proc = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--width=700", "--height=700",
             "--socket=kopa", "--idle-time=0"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = os.path.join(self.runtime, "kopa")
        deadline = time.time() + 10
        while not os.path.exists(socket):
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("weston did not start")
            time.sleep(0.05)
        time.sleep(1.0)  # its shell's panel and background come up

    def client_env(self, env):
        env.pop("DISPLAY", None)
        env.update(WAYLAND_DISPLAY="kopa", XDG_RUNTIME_DIR=self.runtime,
                   QT_QPA_PLATFORM="wayland")

    def press_enter(self):
        env = dict(os.environ, DISPLAY=self.x.name)
        # weston's shell gives a new window the keyboard: no click, which
        # weston would take where it last saw the pointer (at its top-left
        # corner it opens weston's terminal, which then takes the keys). The
        # game's window is found in weston's output by its title screen.
        expect_title(self)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True, timeout=10)
        expect_play(self)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.x.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def launch(cmd, display, workdir, watcher):
    """Starts the program and waits for its first picture, which `watcher`
    (first_picture) sees on the X display from outside; returns the process
    and the milliseconds from its start to that picture."""
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:")
    watch_env = dict(env, DISPLAY=display.x_name)
    display.client_env(env)
    if not display.watchable:
        proc = subprocess.Popen(cmd, env=env, cwd=workdir, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        expect_title(display)
        return proc, None
    watch = subprocess.Popen([watcher, TITLE_COLOUR, "20"], env=watch_env,
                             stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        watch.kill()
        raise RuntimeError("first_picture could not watch the display")
    start = time.time()
    proc = subprocess.Popen(cmd, env=env, cwd=workdir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    line = watch.stdout.readline()
    watch.wait()
    if line.startswith("first-picture "):
        return proc, (float(line.split()[1]) - start) * 1000.0
    proc.kill()
    raise RuntimeError(f"{cmd[0]} never showed its picture")


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def startup_ms(cmd, starts, workdir, watcher, make_display):
    times = []
    for _ in range(starts):
        display = make_display()
        try:
            proc, ms = launch(cmd, display, workdir, watcher)
            stop(proc)
            times.append(ms)
        finally:
            display.close()
    return statistics.median(times)


def cpu_share(proc, display, seconds):
    """CPU of the program and of its X server as % of one core over `seconds`,
    and the program's wake-ups a second."""
    w0 = context_switches(proc.pid)
    c0, x0, t0 = cpu_ns(proc.pid), cpu_ns(display.proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, x1, t1 = cpu_ns(proc.pid), cpu_ns(display.proc.pid), time.monotonic()
    w1 = context_switches(proc.pid)
    wall = (t1 - t0) * 1e9
    return (100.0 * (c1 - c0) / wall, 100.0 * (x1 - x0) / wall,
            (w1 - w0) * 1e9 / wall)


def steady(cmd, seconds, workdir, press_enter, watcher, make_display):
    display = make_display()
    try:
        proc, _ = launch(cmd, display, workdir, watcher)
        # Past start-up: without a window manager the game's window watches
        # for its frame for 3 s.
        time.sleep(3.5)
        if press_enter:
            display.press_enter()
        else:
            expect_title(display)
        own, server, wakeups = cpu_share(proc, display, seconds)
        # Still where the figures were meant to be taken.
        if press_enter:
            expect_play(display)
        else:
            expect_title(display)
        rss = peak_rss_kb(proc.pid)
        stop(proc)
        return own, server, wakeups, rss
    finally:
        display.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--wayland", action="store_true",
                        help="run both as Wayland clients of weston")
    args = parser.parse_args()
    shown = WestonDisplay if args.wayland else XDisplay
    game = [os.path.abspath(os.path.join(args.build, "kopa"))]
    base = [os.path.abspath(os.path.join(args.build, "bench", "baseline_window"))]
    watcher = os.path.abspath(os.path.join(args.build, "tests", "first_picture"))
    global LOOK
    LOOK = os.path.abspath(os.path.join(args.build, "tests", "window_look"))
    workdir = tempfile.mkdtemp(prefix="kopa-bench-")
    try:
        if shown.watchable:
            base_start = startup_ms(base, args.starts, workdir, watcher, shown)
            game_start = startup_ms(game, args.starts, workdir, watcher, shown)
        b_cpu, b_x, b_wake, b_rss = steady(base, args.seconds, workdir, False, watcher, shown)
        t_cpu, t_x, t_wake, t_rss = steady(game, args.seconds, workdir, False, watcher, shown)
        p_cpu, p_x, p_wake, p_rss = steady(game, args.seconds, workdir, True, watcher, shown)
    except OutOfState as error:
        print(f"FAIL: {error}: no figures", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    def ratio(a, b):
        return a / b if b > 0 else float("inf")

    if shown.watchable:
        print(f"start to first picture: baseline {base_start:.1f} ms, "
              f"game {game_start:.1f} ms, ratio {ratio(game_start, base_start):.2f}")
    server = "weston" if args.wayland else "X server"
    print(f"over {args.seconds:.0f} s: cpu (% of a core; {server} in brackets), wake-ups a second")
    print(f"  baseline       {b_cpu:6.2f} ({b_x:5.2f})  {b_wake:6.1f}/s")
    print(f"  game, title    {t_cpu:6.2f} ({t_x:5.2f})  {t_wake:6.1f}/s  "
          f"cpu ratio {ratio(t_cpu, b_cpu):.2f} (targets <= 0.10, <= 1 wake-up/s)")
    print(f"  game, in play  {p_cpu:6.2f} ({p_x:5.2f})  {p_wake:6.1f}/s  "
          f"cpu ratio {ratio(p_cpu, b_cpu):.2f} (targets <= 0.60, <= 25 wake-ups/s)")
    print(f"peak rss: baseline {b_rss / 1024:.1f} MB, game {max(t_rss, p_rss) / 1024:.1f} MB, "
          f"difference {(max(t_rss, p_rss) - b_rss) / 1024:+.1f} MB")


if __name__ == "__main__":
    sys.exit(main())
