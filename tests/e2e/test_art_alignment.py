"""The shipped level pictures line up with the blocks on screen, before and after a move."""
import os
import shutil
import subprocess
import tempfile

import quarntest as q

LEVEL = os.path.join("01 Start", "1 Slide")
CELL = 64
BOARD = (9 * CELL, 7 * CELL)
START = (3, 3)  # the red square's cell
MOVED = (5, 3)  # one short of its target, so the level goes on


def differing_pixels(shot, expected):
    """How many pixels differ by more than blending can round away."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", shot, expected,
                             "null:"], capture_output=True, text=True)
    if result.returncode > 1:
        raise AssertionError("compare failed: " + result.stderr)
    return int(float(result.stderr.split()[0]))


def screenshot(window, path):
    subprocess.run(["import", "-window", str(window), path], check=True)


def test(args):
    source = os.path.join(args.source_dir, "data", "level", LEVEL)
    background = os.path.join(source, "background.png")
    foreground = os.path.join(source, "foreground.png")
    work = tempfile.mkdtemp(prefix="quarn-art-")
    at_start = os.path.join(work, "start.png")
    after_move = os.path.join(work, "moved.png")
    # The board as the game should draw it: the background, then the pieces at their start.
    subprocess.run(["convert", background, foreground, "-composite", "-alpha", "off",
                    at_start], check=True)
    # After the move the square carries its cut of the foreground to its new cell.
    sx, sy = START[0] * CELL, START[1] * CELL
    mx, my = MOVED[0] * CELL, MOVED[1] * CELL
    subprocess.run(["convert", background, "(", foreground, "-crop",
                    "%dx%d+%d+%d" % (CELL, CELL, sx, sy), "+repage", ")", "-geometry",
                    "+%d+%d" % (mx, my), "-composite", "-alpha", "off", after_move], check=True)

    game = q.Game(args)
    try:
        game.wait_window("Brumold", (397, 264))
        browser = game.wait_window("Quarn", (640, 480), timeout=10)
        q.settle(3)  # the strip glides back to the first pack
        q.click(browser, 100, 265)  # its first level

        board = game.wait_window("Quarn", BOARD)
        q.settle(0.5)
        shot = os.path.join(work, "shot-start.png")
        screenshot(board, shot)
        assert differing_pixels(shot, at_start) == 0, "the board at its start"

        q.drag(board, (sx + CELL // 2, sy + CELL // 2), (mx + CELL // 2, my + CELL // 2))
        q.settle(0.3)
        shot = os.path.join(work, "shot-moved.png")
        screenshot(board, shot)
        assert differing_pixels(shot, after_move) == 0, "the square moved two cells"

        q.key("Escape")
        browser = game.wait_window("Quarn", (640, 480), other_than=[board])
        q.settle(0.5)
        q.key("Escape")
        assert game.wait_exit() == 0
    finally:
        game.finish()
        shutil.rmtree(work, ignore_errors=True)


q.run(test)
