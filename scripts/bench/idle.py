#!/usr/bin/env python3
"""Idle cost: the CPU the game takes while its browser and a board sit still, beside a bare
SFML loop paced the same way and GNOME Klotski, each alone on one private Xvfb server.

    python3 scripts/bench/idle.py [--build build-release] [--seconds 20]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests"))
from withXvfb import start_xvfb  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime and stime, every thread


def xdotool(display, *args):
    result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True)
    return result.stdout.split()


def wait_window(display, name, other_than=(), timeout=20, by="--name"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = [w for w in xdotool(display, "search", "--onlyvisible", by, name)
                 if w not in other_than]
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError("no window named " + name)


def measure(pids, seconds):
    """CPU use in percent of one core over `seconds`, for each pid."""
    before = [cpu_seconds(p) for p in pids]
    start = time.time()
    time.sleep(seconds)
    wall = time.time() - start
    return [100 * (cpu_seconds(p) - b) / wall for p, b in zip(pids, before)]


def run_subject(name, command, setup, seconds, cwd=None, env=None):
    server, display = start_xvfb()
    env = dict(os.environ if env is None else env, DISPLAY=display)
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        setup(display)
        # The pointer away from every window, as a player who looks away.
        xdotool(display, "mousemove", "1270", "1010")
        time.sleep(1)
        program, xserver = measure([proc.pid, server.pid], seconds)
        return name, program, xserver
    finally:
        proc.terminate()
        proc.wait()
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()

    run = tempfile.mkdtemp(prefix="quarn-idle-")
    shutil.rmtree(run)
    shutil.copytree(os.path.join(args.build, "run"), run, symlinks=True)
    results = []
    try:
        def bare(display):
            wait_window(display, "^Quarn bare loop$")
            time.sleep(2)

        results.append(run_subject("bare SFML loop, 640 x 480",
                                   [os.path.join(args.build, "bench", "bareLoop")], bare,
                                   args.seconds))

        def browser(display):
            wait_window(display, "^Quarn$", timeout=20)
            time.sleep(4)  # the strip glides back to the first pack

        results.append(run_subject("game: browser", [os.path.join(run, "quarn")], browser,
                                   args.seconds, cwd=run))

        def board(display):
            shown = wait_window(display, "^Quarn$", timeout=20)
            time.sleep(4)
            xdotool(display, "mousemove", "--window", shown, "100", "265")
            time.sleep(0.2)
            # Held long enough for the frame loop's sampling to see it: the first level.
            xdotool(display, "mousedown", "1")
            time.sleep(0.15)
            xdotool(display, "mouseup", "1")
            wait_window(display, "^Quarn$", other_than=[shown])
            time.sleep(2)

        results.append(run_subject("game: board of the first level",
                                   [os.path.join(run, "quarn")], board, args.seconds, cwd=run))

        klotski = "/usr/games/gnome-klotski"
        if os.path.exists(klotski):
            def still(display):
                # Its title is the puzzle's name.
                wait_window(display, "gnome-klotski", timeout=30, by="--class")
                time.sleep(4)

            # Settings in memory and no accessibility bus: nothing of the desktop is running.
            env = dict(os.environ, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
            results.append(run_subject("GNOME Klotski, first puzzle", [klotski], still,
                                       args.seconds, env=env))
        else:
            print("GNOME Klotski is not installed (apt-get install gnome-klotski): left out")
    finally:
        shutil.rmtree(run, ignore_errors=True)

    bare_cpu = results[0][1]
    print("%-34s %10s %12s %10s" % ("over %g s" % args.seconds, "CPU %", "x bare loop",
                                    "Xvfb CPU %"))
    for name, program, xserver in results:
        print("%-34s %10.2f %12.2f %10.2f" % (name, program, program / bare_cpu, xserver))


if __name__ == "__main__":
    main()
