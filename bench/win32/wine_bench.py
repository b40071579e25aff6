#!/usr/bin/python3
"""The Windows program's process under Wine beside the Linux build's, each on
a private Xvfb with no window manager: wake-ups (context switches, voluntary
and involuntary, of every thread of the game's own process: not wineserver's)
and CPU (/proc/PID/task/*/schedstat) over a window of seconds on the title
screen at rest and in play (after Enter, the first level's play screen).
Wine's own threads in the game's process (its message and timer plumbing)
count with the game's, so the figures in play hold no target; at rest the
game itself waits for a message and its beat thread for a stopped timer.

Usage: wine_bench.py BUILD_DIR [--seconds 5]
  BUILD_DIR: the desktop build, with kopa and win-test/kopa.exe (win32_build)
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

here = pathlib.Path(__file__).resolve()
sys.path.insert(0, str(here.parents[1] / "process"))
sys.path.insert(0, str(here.parents[2] / "tests" / "win32"))
from process_bench import context_switches, cpu_ns  # noqa: E402
from wine_test import Display, Program, make_prefix  # noqa: E402


def windows_process(work):
    """The pid of the Wine process whose current folder is `work`."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cmdline = pathlib.Path(f"/proc/{entry}/cmdline").read_bytes()
            if b"kopa.exe" in cmdline and os.readlink(f"/proc/{entry}/cwd") == str(work):
                return int(entry)
        except OSError:
            continue
    return None


def measure(pid, seconds):
    switches, cpu = context_switches(pid), cpu_ns(pid)
    time.sleep(seconds)
    return context_switches(pid) - switches, (cpu_ns(pid) - cpu) / 1e6


def report(name, rest, play, seconds):
    print(f"{name:28s} at rest: {rest[0]:5d} wake-ups, {rest[1]:7.1f} ms CPU;"
          f" in play: {play[0]:5d} wake-ups ({play[0] / seconds:6.1f}/s), {play[1]:7.1f} ms CPU"
          f" over {seconds} s")


def bench_linux(build, seconds):
    display = Display()
    work = tempfile.mkdtemp(prefix="kopa-bench-")
    env = dict(os.environ, DISPLAY=display.name, DBUS_SESSION_BUS_ADDRESS="disabled:",
               LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([str(build / "kopa")], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        subprocess.run(["xdotool", "search", "--sync", "--name", "^ルルポ$"], env=env,
                       check=True, timeout=20, capture_output=True)
        time.sleep(1)
        rest = measure(proc.pid, seconds)
        subprocess.run(["xdotool", "search", "--name", "^ルルポ$", "windowfocus", "--sync",
                        "key", "Return"], env=env, check=True, timeout=10)
        time.sleep(1)
        play = measure(proc.pid, seconds)
    finally:
        proc.terminate()
        proc.wait()
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    report("Linux build (Qt, X11)", rest, play, seconds)


def bench_wine(build, seconds):
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="kopa-bench-prefix-")) / "prefix"
    make_prefix(prefix)
    os.environ["KOPA_WINE_PREFIX"] = str(prefix)
    program = Program(build / "win-test" / "kopa.exe")
    try:
        program.wait_for_window()
        pid = program.wait_for("the game's Wine process", lambda: windows_process(program.work))
        time.sleep(1)
        rest = measure(pid, seconds)
        program.key("Return")
        time.sleep(1)
        play = measure(pid, seconds)
        threads = len(os.listdir(f"/proc/{pid}/task"))
    finally:
        program.close()
        shutil.rmtree(prefix.parent, ignore_errors=True)
    report(f"Windows build (Wine, {threads} threads)", rest, play, seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--seconds", type=int, default=5)
    args = parser.parse_args()
    bench_linux(args.build.resolve(), args.seconds)
    bench_wine(args.build.resolve(), args.seconds)


if __name__ == "__main__":
    main()
