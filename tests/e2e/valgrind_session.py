"""One session of the game under valgrind's memcheck, run by hand (scripts/checks/valgrind-session.sh):
the browser, a level solved with its effect, a level left with its effect, quit. Passes when
memcheck finds no error and nothing definitely lost outside what tests/valgrind.supp names.
Everything runs some fifty times slower under valgrind, so every wait is long."""
import glob
import os
import re
import stat
import sys
import tempfile
import time

import quarntest as q

BROWSER = (640, 480)
BOARD = (192, 128)
WAVE_ROW = 295  # "wave": the cursor wave when solved, the flip when left
LOG = os.environ.get("QUARN_VALGRIND_LOG", os.path.join(tempfile.gettempdir(), "quarn-memcheck.log"))


def slow_click(window, x, y):
    q.move(window, x, y)
    q.settle(4)
    q.xdotool("mousedown", 1)
    q.settle(6)  # a frame must see the button down
    q.xdotool("mouseup", 1)


def wrapper(args, directory):
    """A program that runs the game under memcheck, for the test helpers that start the game.
    Mesa unloads its driver at the exit, after which what the driver's own data still points
    to looks lost: the driver is loaded with the program instead, so that it stays."""
    path = os.path.join(directory, "quarn-memcheck")
    suppressions = os.path.join(args.source_dir, "tests", "valgrind.supp")
    drivers = glob.glob("/usr/lib/*/dri/swrast_dri.so")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n%sexec valgrind --tool=memcheck --leak-check=full "
                "--show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=40 "
                "--gen-suppressions=all --error-exitcode=99 --suppressions=%s --log-file=%s "
                "%s \"$@\"\n" % ("LD_PRELOAD=%s " % drivers[0] if drivers else "",
                                    suppressions, LOG, args.game))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def session(args):
    directory = tempfile.mkdtemp(prefix="quarn-memcheck-")
    args.game = wrapper(args, directory)
    game = q.Game(args, levels=q.fixture("effects/level"))
    started = time.time()
    try:
        browser = game.wait_window("Quarn", BROWSER, timeout=900)
        q.settle(20)
        slow_click(browser, 100, WAVE_ROW)
        board = game.wait_window("Quarn", BOARD, timeout=900)
        q.settle(20)
        q.move(board, 48, 48)
        q.settle(4)
        q.xdotool("mousedown", 1)
        for x in (64, 80, 96, 112):
            q.settle(6)
            q.move(board, x, 48)
        q.settle(10)
        q.xdotool("mouseup", 1)  # on the target: the cursor wave, then the record
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=900)
        assert game.progress() == b"level/alpha/wave\n", game.progress()
        q.settle(20)
        slow_click(browser, 100, WAVE_ROW)
        board = game.wait_window("Quarn", BOARD, other_than=[browser], timeout=900)
        q.settle(20)
        q.key("Escape")  # left: the flip. An event, seen however slow the frames: held
        # longer, the key would repeat into the browser.
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=900)
        q.settle(20)
        q.key("Escape")
        status = game.wait_exit(1800)
    finally:
        game.finish()
        os.remove(os.path.join(directory, "quarn-memcheck"))
        os.rmdir(directory)
    with open(LOG) as f:
        log = f.read()
    summary = [line.split("== ", 1)[-1] for line in log.splitlines()
               if re.search(r"ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|"
                            r"still reachable|suppressed:", line)]
    print("session of %.0f s under memcheck, exit status %d; log in %s"
          % (time.time() - started, status, LOG))
    print("\n".join(summary))
    assert status == 0, "memcheck found errors or definite leaks: see %s" % LOG


def main():
    args = q.parse_args()
    session(args)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
