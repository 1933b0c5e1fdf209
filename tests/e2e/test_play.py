"""A player drags a block on the board, leaves the level and then the game."""
import os
import re

import quarntest as q

BOARD = (192, 128)  # 6 x 4 cells of 32 pixels


def test(args):
    game = q.Game(args, levels=q.fixture("play/level"))
    try:
        splash = game.wait_window("Brumold", (397, 264))
        assert splash
        browser = game.wait_window("Quarn", (640, 480), timeout=10)
        q.settle(3)  # the strip glides from the last pack back to the first
        q.click(browser, 100, 265)  # first level row of the first pack

        board = game.wait_window("Quarn", BOARD)
        q.settle(0.5)
        before = q.Picture(board)
        assert before.lit(33, 33, 63, 63) == 30 * 30, "the white square stands in cell (1, 1)"
        assert before.lit(65, 33, 95, 63) == 0

        q.drag(board, (48, 48), (80, 48))  # one cell to the right, not the target
        game.wait_line('<carre x="1" y="1"/>')
        after = q.Picture(board)
        assert after.lit(33, 33, 63, 63) == 0, "the square has left cell (1, 1)"
        assert after.lit(65, 33, 95, 63) == 30 * 30, "and snapped into cell (2, 1)"

        q.key("Escape")
        browser = game.wait_window("Quarn", (640, 480), other_than=[board])
        q.settle(0.5)
        q.key("Escape")
        assert game.wait_exit() == 0
        # The click that chose the level may still be held when the board's first frame runs,
        # which then counts it as a press too: one line before the drag's own, at most.
        assert game.lines[-1] == '<carre x="1" y="1"/>' and len(game.lines) <= 2, game.lines
        assert all(re.fullmatch(r'<carre x="-?\d+" y="-?\d+"/>', line) for line in game.lines)
        assert not os.path.exists(game.progress_path()), "a level left unsolved is not recorded"
    finally:
        game.finish()


q.run(test)
