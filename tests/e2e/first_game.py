"""A player's first game from an installed Quarn: the launcher, started as an unprivileged player
whose home is a temporary directory, plays a level of the player's own pack and keeps the win.

Shared by the package's end-to-end test, on the packages unpacked into a temporary root, and by
the package's autopkgtest, on the packages installed in the system.
"""
import glob
import os
import pwd
import shutil
import subprocess
import tempfile
import threading

import quarntest as q

BOARD = (192, 128)
MARK = (0, 251, 35, 280)  # where the solved mark of the first row stands
NAMES = (40, 251, 320, 320)  # the names of the first two levels
# The player's own pack, a copy of a fixture: the leading "0 " puts it before installed packs.
DROPPED = "0 my pack"


class Player(q.Game):
    """The launcher started as an unprivileged player with a home of their own."""

    def __init__(self, launcher, home, user):
        self.dir = home
        self.home = home
        command = [launcher]
        if os.geteuid() == 0:
            command = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
                       "--clear-groups", "--"] + command
        env = {"HOME": home, "DISPLAY": os.environ["DISPLAY"], "PATH": "/usr/bin:/bin"}
        self.lines, self.stderr = [], []
        self.proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        for stream, into in ((self.proc.stdout, self.lines), (self.proc.stderr, self.stderr)):
            threading.Thread(target=self._collect, args=(stream, into), daemon=True).start()

    def progress_path(self):
        return os.path.join(self.home, ".local", "share", "quarn", "sav", "terminatedLevel.sav")

    def finish(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def give(top, user):
    for directory, dirs, files in os.walk(top):
        for name in [directory] + [os.path.join(directory, n) for n in dirs + files]:
            os.lchown(name, user.pw_uid, user.pw_gid)


def play_first_level(player):
    try:
        browser = player.wait_window("Quarn", (640, 480), timeout=10)
        q.settle(3)  # the strip glides from the last pack back to the first
        q.click(browser, 100, 265)
        board = player.wait_window("Quarn", BOARD)
        q.settle(0.5)
        q.drag(board, (48, 48), (112, 48))  # two cells right: onto the target
        browser = player.wait_window("Quarn", (640, 480), other_than=[board])
        q.settle(0.5)
        q.key("Escape")
        assert player.wait_exit() == 0, player.stderr
    finally:
        player.finish()


def play(launcher, installed):
    """Plays a first game with the launcher at `launcher`, whose data is installed at
    `installed`, then starts it again to see the win kept."""
    root = tempfile.mkdtemp(prefix="quarn-player-")
    try:
        os.chmod(root, 0o755)
        user = pwd.getpwnam("nobody") if os.geteuid() == 0 else pwd.getpwuid(os.geteuid())
        home = os.path.join(root, "home")
        player_dir = os.path.join(home, ".local", "share", "quarn")
        shutil.copytree(q.fixture("play/level/alpha"),
                        os.path.join(player_dir, "level", DROPPED))
        # The launcher links the installed pack directories, not the table of levels beside them.
        packs = sorted([os.path.basename(pack) for pack in
                        glob.glob(os.path.join(installed, "level", "*")) if os.path.isdir(pack)]
                       + [DROPPED])
        assert len(packs) > 1, "no pack installed in %s" % installed
        assert packs[0] == DROPPED, "an installed pack comes first: %s" % packs
        give(home, user)

        player = Player(launcher, home, user)
        play_first_level(player)
        expected = ("level/%s/one\n" % DROPPED).encode()
        assert player.progress() == expected, player.progress()
        assert os.stat(player.progress_path()).st_uid == user.pw_uid
        for name in ["img", "font", "postEffect"] + ["level/" + pack for pack in packs[1:]]:
            assert os.readlink(os.path.join(player_dir, name)) == os.path.join(installed, name)
        assert not os.path.islink(os.path.join(player_dir, "level", DROPPED))

        # A second start finds the progress where the first left it.
        player = Player(launcher, home, user)
        try:
            browser = player.wait_window("Quarn", (640, 480), timeout=10)
            q.settle(3)
            shown = q.Picture(browser)
            assert shown.lit(*MARK) > 20, "the solved level has its mark"
            assert shown.lit(*NAMES) > 100, "no level names: the font link leads to no font"
            q.X11().close_window(browser)
            assert player.wait_exit() == 0, player.stderr
        finally:
            player.finish()
        assert player.progress() == expected
    finally:
        shutil.rmtree(root)
