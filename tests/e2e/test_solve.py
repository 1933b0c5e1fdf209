"""Solving a level records it, and the browser marks it as solved, also after a restart."""
import quarntest as q

BOARD = (192, 128)
MARK = (0, 251, 35, 280)  # where the solved mark of the first row stands


def open_browser(game):
    browser = game.wait_window("Quarn", (640, 480), timeout=10)
    q.settle(3)
    return browser


def test(args):
    game = q.Game(args, levels=q.fixture("play/level"))
    try:
        browser = open_browser(game)
        assert q.Picture(browser).lit(*MARK) == 0, "nothing is solved yet"
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD)
        q.settle(0.5)
        q.drag(board, (48, 48), (112, 48))  # two cells right: onto the target
        browser = game.wait_window("Quarn", (640, 480), other_than=[board])
        assert game.progress() == b"level/alpha/one\n"
        q.settle(3)
        assert q.Picture(browser).lit(*MARK) > 20, "the solved level has its mark"
        q.key("Escape")
        assert game.wait_exit() == 0
        recorded = game.progress()
    finally:
        game.finish()

    game = q.Game(args, levels=q.fixture("play/level"), progress=recorded.decode())
    try:
        browser = open_browser(game)
        assert q.Picture(browser).lit(*MARK) > 20, "the mark survives a restart"
        q.X11().close_window(browser)
        assert game.wait_exit() == 0
        assert game.progress() == recorded, "leaving writes nothing"
    finally:
        game.finish()


q.run(test)
