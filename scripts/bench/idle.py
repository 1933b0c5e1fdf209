#!/usr/bin/env python3
"""Idle cost: the CPU the game takes while its browser, a small board and a board of 10,000
blocks sit still, beside a bare SFML loop paced the same way and GNOME Klotski, each alone on one
private Xvfb server. The subjects run in turn, round after round, and within a round once for
each number of llvmpipe's drawing threads asked for (LP_NUM_THREADS; "default" leaves it unset),
the bare loop first; the figures are the medians of the rounds, each program's and its X
server's (which copies what the program shows into the screen), each beside the bare loop of the
same threads.

    python3 scripts/bench/idle.py [--build build-release] [--seconds 20] [--rounds 3]
                                  [--threads default,2,1]
"""
import argparse
import os
import shutil
import statistics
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


def large_board(run):
    """A pack sorted first, holding one level of 10,000 movable one-cell blocks of 8 pixels, and
    under them a fixed square whose target is the next cell: a fixed block never moves, so the
    click that opens the level, whose release tests the solution, cannot solve it."""
    level = os.path.join(run, "level", "0 Large", "1 Ten thousand")
    os.makedirs(level)
    with open(os.path.join(level, "level.xml"), "w") as f:
        f.write('<plateau sizex="8" sizey="8" casex="100" casey="101"/>\n')
        for y in range(100):
            for x in range(100):
                f.write('<block type="movable"><carre x="%d" y="%d"/></block>\n' % (x, y))
        f.write('<block type="fixed"><carre x="0" y="100">'
                '<possibleEndPosition x="1" y="100"/></carre></block>\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--threads", default="default",
                        help="llvmpipe's drawing threads, a comma-separated list: 1,2,default")
    args = parser.parse_args()
    settings = args.threads.split(",")

    run = tempfile.mkdtemp(prefix="quarn-idle-")
    shutil.rmtree(run)
    shutil.copytree(os.path.join(args.build, "run"), run, symlinks=True)
    large = tempfile.mkdtemp(prefix="quarn-idle-large-")
    shutil.rmtree(large)
    shutil.copytree(os.path.join(args.build, "run"), large, symlinks=True)
    large_board(large)

    def bare(display):
        wait_window(display, "^Quarn bare loop$")
        time.sleep(2)

    def browser(display):
        wait_window(display, "^Quarn$", timeout=20)
        # The strip glides back to the first pack in about 3 s, then its last tremors move it
        # by a pixel now and then for about 12 s: at rest only after that.
        time.sleep(15)

    def board(display):
        shown = wait_window(display, "^Quarn$", timeout=20)
        time.sleep(4)
        xdotool(display, "mousemove", "--window", shown, "100", "265")
        time.sleep(0.2)
        # Held long enough for the frame loop's sampling to see it: the first level.
        xdotool(display, "mousedown", "1")
        time.sleep(0.15)
        xdotool(display, "mouseup", "1")
        board = wait_window(display, "^Quarn$", other_than=[shown], timeout=60)
        time.sleep(4)
        # Still the board, not solved and back in the browser: measured at rest.
        if wait_window(display, "^Quarn$") != board:
            raise RuntimeError("the board did not stay: the click solved its level")

    # Each subject: its name, command, set-up, directory, environment, and whether llvmpipe
    # draws for it.
    subjects = [
        ("bare SFML loop, 640 x 480", [os.path.join(args.build, "bench", "bareLoop")], bare,
         None, None, True),
        ("game: browser", [os.path.join(run, "quarn")], browser, run, None, True),
        ("game: board of the first level", [os.path.join(run, "quarn")], board, run, None, True),
        ("game: board of 10,000 blocks", [os.path.join(large, "quarn")], board, large, None,
         True),
    ]
    klotski = "/usr/games/gnome-klotski"
    if os.path.exists(klotski):
        def still(display):
            # Its title is the puzzle's name.
            wait_window(display, "gnome-klotski", timeout=30, by="--class")
            time.sleep(4)

        # Settings in memory and no accessibility bus: nothing of the desktop is running.
        env = dict(os.environ, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
        subjects.append(("GNOME Klotski, first puzzle", [klotski], still, None, env, False))
    else:
        print("GNOME Klotski is not installed (apt-get install gnome-klotski): left out")

    def with_threads(env, setting):
        env = dict(os.environ if env is None else env)
        env.pop("LP_NUM_THREADS", None)
        if setting != "default":
            env["LP_NUM_THREADS"] = setting
        return env

    runs = [(setting, subject) for setting in settings for subject in subjects
            if subject[5] or setting == settings[0]]
    rounds = {(setting, subject[0]): [] for setting, subject in runs}
    try:
        for r in range(args.rounds):
            for setting, (name, command, setup, cwd, env, _) in runs:
                _, program, xserver = run_subject(name, command, setup, args.seconds, cwd=cwd,
                                                  env=with_threads(env, setting))
                rounds[setting, name].append((program, xserver))
                print("round %d  threads %-7s %-32s CPU %6.2f %%  Xvfb %6.2f %%" %
                      (r + 1, setting, name, program, xserver), flush=True)
    finally:
        shutil.rmtree(run, ignore_errors=True)
        shutil.rmtree(large, ignore_errors=True)

    bare_name = subjects[0][0]
    print("%-50s %10s %12s %10s %16s" % ("median of %d x %g s" % (args.rounds, args.seconds),
                                         "CPU %", "x bare loop", "Xvfb CPU %",
                                         "both x bare"))
    for setting, (name, *_) in runs:
        bare = rounds[setting if (setting, bare_name) in rounds else settings[0], bare_name]
        bare_cpu = statistics.median(p for p, _ in bare)
        bare_both = statistics.median(p + x for p, x in bare)
        program = statistics.median(p for p, _ in rounds[setting, name])
        xserver = statistics.median(x for _, x in rounds[setting, name])
        both = statistics.median(p + x for p, x in rounds[setting, name])
        print("%-50s %10.2f %12.2f %10.2f %16.2f" % ("threads %s: %s" % (setting, name), program,
                                                     program / bare_cpu, xserver,
                                                     both / bare_both))


if __name__ == "__main__":
    main()
