#!/usr/bin/env python3
"""Soak run, by hand: plays 200 of the shipped levels in one process through the real window,
solving one, leaving the next, and so on: it solves, with the moves the level tool's solver
finds, the levels that take at most a few drags, and leaves every level in turn. Samples
the game's resident memory after every level and counts the frames the game puts on screen
(from outside, through the X DAMAGE extension: every frame drawn damages the window; a screen
at rest shows nothing new and damages nothing), then judges: the memory flat after the first
ten levels, the board and the browser at 30 frames per second while something moves on them.

    python3 scripts/checks/soak.py [--levels 200] [--max-drags 5] [--build-dir build]

It starts its own Xvfb server (through tests/withXvfb.py) unless $QUARN_SOAK_DISPLAY says it
runs inside one already."""
import argparse
import ctypes
import os
import re
import select
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import quarntest as q  # noqa: E402

BROWSER = (640, 480)
ROW_TOP, ROW_HEIGHT = 265, 30  # the middle of the first level row, and the rows' spacing
FRAME_MS = 1000 / 30


class FrameCounter:
    """Counts the frames displayed in a window: each display damages it, and the server stamps
    each damage event with its time in milliseconds. Runs on a connection of its own."""

    class DamageNotify(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                    ("level", ctypes.c_int), ("more", ctypes.c_int),
                    ("timestamp", ctypes.c_ulong), ("area", ctypes.c_short * 4),
                    ("geometry", ctypes.c_short * 4)]

    class Event(ctypes.Union):
        _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    damage = ctypes.cdll.LoadLibrary("libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageCreate.restype = ctypes.c_ulong
    # The window may go away while it is watched: X errors are then no reason to stop.
    ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x11.XSetErrorHandler(ignore)

    def __init__(self, window):
        self.stamps = []
        self.running = True
        self.thread = threading.Thread(target=self._watch, args=(window,), daemon=True)
        self.thread.start()

    def _watch(self, window):
        display = self.x11.XOpenDisplay(None)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage.XDamageCreate(display, window, 0)  # every damaging request reported
        self.x11.XSync(display, 0)
        event = self.Event()
        while self.running:
            select.select([self.x11.XConnectionNumber(display)], [], [], 0.05)
            while self.x11.XPending(display):
                self.x11.XNextEvent(display, ctypes.byref(event))
                if event.type == base.value:  # DamageNotify
                    notify = ctypes.cast(ctypes.pointer(event),
                                         ctypes.POINTER(self.DamageNotify)).contents
                    self.stamps.append(notify.timestamp)
        self.x11.XCloseDisplay(display)

    def stop(self):
        """The gaps between displayed frames, in milliseconds. Damage a frame makes in several
        requests comes within a few milliseconds: one frame."""
        self.running = False
        self.thread.join()
        frames = []
        for stamp in self.stamps:
            if not frames or stamp - frames[-1] > 4:
                frames.append(stamp)
        return [b - a for a, b in zip(frames, frames[1:])]


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def solution(tool, level):
    """The solver's moves: each a block's first cell and its steps, [(dx, dy, count)]."""
    out = subprocess.run([tool, "solve", level, "--metric", "drags"], capture_output=True,
                         text=True, check=True).stdout
    moves = []
    for line in out.splitlines():
        found = re.match(r"\s+\d+\. .* at \((\d+), (\d+)\): (.*)", line)
        if found:
            steps = []
            for word, count in re.findall(r"(right|left|up|down) (\d+)", found.group(3)):
                dx, dy = {"right": (1, 0), "left": (-1, 0), "down": (0, 1), "up": (0, -1)}[word]
                steps.append((dx, dy, int(count)))
            moves.append(((int(found.group(1)), int(found.group(2))), steps))
    if not moves:
        raise RuntimeError("no solution for %s:\n%s" % (level, out))
    return moves


def cell_size(level):
    with open(os.path.join(level, "level.xml")) as f:
        text = f.read()
    plateau = re.search(r"<plateau[^>]*>", text).group(0)
    return tuple(int(re.search(r'%s="(\d+)"' % name, plateau).group(1))
                 for name in ("sizex", "sizey", "casex", "casey"))


def play_moves(board, moves, sizex, sizey, before_last_release):
    """Drags each block along its path one cell at a time, as a player's hand would."""
    for number, ((column, row), steps) in enumerate(moves):
        x, y = column * sizex + sizex // 2, row * sizey + sizey // 2
        q.press(board, x, y)
        for dx, dy, count in steps:
            for _ in range(count):
                x, y = x + dx * sizex, y + dy * sizey
                q.move(board, x, y)
        q.settle(0.3)
        if number == len(moves) - 1:
            before_last_release()
        q.release()


def moving(gaps):
    """The gaps between frames shown one after the other while something moved: a screen at
    rest draws nothing, so longer gaps are rests, not late frames."""
    return [g for g in gaps if g <= 2.5 * FRAME_MS]


def summary(gaps):
    gaps = sorted(gaps)
    if not gaps:
        return "no frames"
    late = sum(g > 1.5 * FRAME_MS for g in gaps)
    paced = sorted(moving(gaps))
    return ("%d frames; gap median %d ms, 95th percentile %d ms, max %d ms; %d gaps over 50 ms; "
            "while moving: %d gaps, median %s ms" %
            (len(gaps) + 1, statistics.median(gaps), gaps[int(0.95 * len(gaps))], gaps[-1], late,
             len(paced), statistics.median(paced) if paced else "-"))


def soak(args):
    run_dir = os.path.join(args.build_dir, "run")
    tool = os.path.join(args.build_dir, "tools", "quarn-level")
    game_args = argparse.Namespace(game=os.path.join(run_dir, "quarn"), run_dir=run_dir)
    def entries(directory):  # as the catalogue lists them
        return sorted(n for n in os.listdir(directory)
                      if "." not in n and os.path.isdir(os.path.join(directory, n)))

    packs = entries(os.path.join(run_dir, "level"))
    levels = []  # (pack index, row, path)
    for p, pack in enumerate(packs):
        names = entries(os.path.join(run_dir, "level", pack))
        levels += [(p, r, os.path.join(run_dir, "level", pack, n)) for r, n in enumerate(names)]
    plans = {path: solution(tool, path) for _, _, path in levels}
    short = [level for level in levels if len(plans[level[2]]) <= args.max_drags]

    game = q.Game(game_args)
    memory, board_gaps, browser_gaps, level_seconds = [], [], [], []
    shown_pack = 0
    try:
        browser = game.wait_window("Quarn", BROWSER, timeout=20)
        q.settle(3)  # the strip glides back to the first pack
        for n in range(args.levels):
            started = time.time()
            solve = n % 2 == 0
            pack, row, path = short[n // 2 % len(short)] if solve else levels[n // 2 % len(levels)]
            # The strip's glides are the browser's frames that move.
            counter = FrameCounter(browser)
            while shown_pack != pack:  # the corners turn the strip, one pack a click
                q.click(browser, 540 if pack > shown_pack else 100, 100)
                shown_pack += 1 if pack > shown_pack else -1
                q.settle(1.5)
            q.settle(1)
            browser_gaps += counter.stop()
            sizex, sizey, casex, casey = cell_size(path)
            q.click(browser, 100, ROW_TOP + ROW_HEIGHT * row)
            board = game.wait_window("Quarn", (casex * sizex, casey * sizey), other_than=[browser])
            # The board's own frames: the end-of-level effects are not counted.
            counter = FrameCounter(board)
            q.settle(1)
            if solve:
                play_moves(board, plans[path], sizex, sizey,
                           lambda: board_gaps.extend(counter.stop()))
            else:
                board_gaps.extend(counter.stop())
                q.key("Escape")
            browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=20)
            if solve and ("level/%s/%s" % (packs[pack], os.path.basename(path))).encode() \
                    not in game.progress().split(b"\n"):
                raise AssertionError("level %d, %s, was not solved" % (n, path))
            q.settle(0.5)
            memory.append(resident_kb(game.proc.pid))
            level_seconds.append(time.time() - started)
            if n % 10 == 9:
                print("level %3d: resident %6.1f MB, %.1f s a level" %
                      (n + 1, memory[-1] / 1024, statistics.mean(level_seconds[-10:])),
                      flush=True)
        q.key("Escape")
        status = game.wait_exit(20)
    finally:
        game.finish()

    settled = memory[10:]
    early = statistics.median(settled[:20])
    late = statistics.median(settled[-20:])
    print("exit status %d after %d levels" % (status, len(memory)))
    print("resident memory: level 1 %.1f MB, level 10 %.1f MB, median of levels 11-30 %.1f MB, "
          "of the last 20 %.1f MB, highest after level 10 %.1f MB" %
          (memory[0] / 1024, memory[9] / 1024, early / 1024, late / 1024, max(settled) / 1024))
    # Every screen recreates the window, and each recreation keeps a few kilobytes inside Xlib
    # and Mesa until the display closes (bench/windowRecreate measures it without the game): the
    # trend shows such a slow climb, which the medians hide.
    trend = statistics.linear_regression(range(len(settled)), settled).slope
    print("trend after level 10: %+.1f KB a level" % trend)
    for first in range(0, len(memory), 20):
        row = " ".join("%.1f" % (kb / 1024) for kb in memory[first:first + 20])
        print("resident MB, levels %3d-%3d: %s" % (first + 1, min(first + 20, len(memory)), row))
    print("board:   " + summary(board_gaps))
    print("browser: " + summary(browser_gaps))
    # Noise: a few megabytes of allocator and driver caches.
    flat = late - early < max(4096, 0.05 * early)
    paced = all(moving(g) and abs(statistics.median(moving(g)) - FRAME_MS) < 3
                for g in (board_gaps, browser_gaps))
    print("memory flat: %s; pacing at 30 frames per second: %s" % (flat, paced))
    return 0 if status == 0 and flat and paced else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", type=int, default=200)
    parser.add_argument("--max-drags", type=int, default=5,
                        help="solve only the levels whose solution takes this many drags")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if args.levels < 31:
        parser.error("the memory curve needs at least 31 levels")
    args.build_dir = os.path.abspath(args.build_dir)
    if not os.environ.get("QUARN_SOAK_DISPLAY"):
        env = dict(os.environ, QUARN_SOAK_DISPLAY="1")
        return subprocess.call([sys.executable, os.path.join(ROOT, "tests", "withXvfb.py"),
                                sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                               env=env)
    return soak(args)


if __name__ == "__main__":
    sys.exit(main())
