"""The level's chosen effects play before the browser comes back."""
import time

import quarntest as q

BOARD = (192, 128)


def solve_and_time(game, row_y):
    """Solves the level of a row; seconds from the release until the browser is back."""
    browser = game.wait_window("Quarn", (640, 480), timeout=10)
    q.settle(3)
    q.click(browser, 100, row_y)
    board = game.wait_window("Quarn", BOARD)
    q.settle(0.5)
    q.press(board, 48, 48)
    for x in (64, 80, 96, 112):
        q.move(board, x, 48)
    q.settle(0.3)
    q.xdotool("mouseup", 1)
    released = time.time()
    game.wait_window("Quarn", (640, 480), other_than=[board])
    return time.time() - released


def test(args):
    game = q.Game(args, levels=q.fixture("effects/level"))
    try:
        without = solve_and_time(game, 265)  # "still": no effect
        wave = solve_and_time(game, 295)  # "wave": the cursor wave, 1.6 seconds
        assert without < 1.0, without
        assert wave > 1.4, wave
        assert wave - without > 1.2, (wave, without)
        assert game.progress() == b"level/alpha/still\nlevel/alpha/wave\n"
        game.wait_window("Quarn", (640, 480))
        q.key("Escape")
        assert game.wait_exit() == 0
    finally:
        game.finish()


q.run(test)
