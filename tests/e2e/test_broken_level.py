"""A level description the reader rejects is reported and ends the game with status 0."""
import os

import quarntest as q


def test(args):
    game = q.Game(args, levels=q.fixture("broken/level"))
    try:
        browser = game.wait_window("Quarn", (640, 480), timeout=10)
        q.settle(0.5)
        q.click(browser, 100, 265)
        assert game.wait_exit() == 0
        assert game.lines == ["Erreur dans la description du niveau:error end of file"], game.lines
        assert not os.path.exists(game.progress_path())
    finally:
        game.finish()


q.run(test)
