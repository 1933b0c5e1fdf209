"""The Debian package: its control fields and contents, and a player's first game from it.

The package, built once for the package tests in the build's package/ directory, is unpacked
into a temporary root rather than installed, and its launcher is started as an unprivileged
player whose home is a temporary directory.
"""
import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import threading

import quarntest as q

BOARD = (192, 128)
MARK = (0, 251, 35, 280)  # where the solved mark of the first row stands
NAMES = (40, 251, 320, 320)  # the names of the first two levels
SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The player's own pack, a copy of a fixture: the leading "0 " puts it before installed packs.
DROPPED = "0 my pack"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def built_package(args):
    found = glob.glob(os.path.join(args.build_dir, "package", "quarn_*.deb"))
    assert len(found) == 1, found
    return found[0]


def owners(soname):
    """The packages holding a file of this name, as dpkg knows them."""
    listing = subprocess.run(["dpkg-query", "-S", "*/" + soname], capture_output=True,
                             text=True).stdout
    return {package.split(":")[0].strip() for line in listing.splitlines()
            for package in line.split(": ", 1)[0].split(",")}


def check_control(deb, program):
    fields = {name: run("dpkg-deb", "-f", deb, name).strip()
              for name in ("Package", "Architecture", "Section", "Depends")}
    assert fields["Package"] == "quarn"
    assert fields["Architecture"] == run("dpkg", "--print-architecture").strip()
    assert fields["Section"] == "games"
    depends = {re.match(r"[a-z0-9.+-]+", alternative.strip()).group(0)
               for dependency in fields["Depends"].split(",")
               for alternative in dependency.split("|")}
    assert {"libsfml-graphics2.5", "libsfml-window2.5", "libsfml-system2.5",
            "fonts-dejavu-core"} <= depends, depends
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", run("readelf", "-d", program))
    assert needed, "the program links shared libraries"
    for soname in needed:
        assert owners(soname) & depends, "no dependency provides %s: %s" % (soname, depends)


def files_under(top):
    found = set()
    for directory, dirs, files in os.walk(top):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(directory, name), top))
    return found


def check_contents(args, deb, root):
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner = line.split()[:2]
        assert owner == "root/root" and (mode[0] == "l" or mode[8] != "w"), line
    usr = os.path.join(root, "usr")
    program = os.path.join(usr, "lib", "quarn", "quarn")
    assert "path" not in run("readelf", "-d", program), "the program has a library search path"
    assert os.listdir(os.path.dirname(program)) == ["quarn"]
    assert os.access(os.path.join(usr, "games", "quarn"), os.X_OK)
    assert not os.path.exists(os.path.join(usr, "bin"))
    assert os.path.isfile(os.path.join(usr, "share", "man", "man6", "quarn.6.gz"))
    data = os.path.join(usr, "share", "quarn")
    # The level table in level/ is the level designer's; the table of renamed levels beside
    # the data is the launcher's.
    staged = {path for path in files_under(args.run_dir)
              if path.split(os.sep)[0] not in ("quarn", "lib", "sav")
              and path != os.path.join("level", "README.md")} | {"renamedLevels.tsv"}
    assert files_under(data) == staged, files_under(data) ^ staged
    font = os.path.join(data, "font", "Justus-Bold.ttf")
    assert os.path.normpath(os.path.join(os.path.dirname(font), os.readlink(font))) \
        == root + SYSTEM_FONT, os.readlink(font)
    return program


class Player(q.Game):
    """The unpacked launcher started as an unprivileged player with a home of their own."""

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


def test(args):
    root = tempfile.mkdtemp(prefix="quarn-package-")
    try:
        os.chmod(root, 0o755)
        deb = built_package(args)
        unpacked = os.path.join(root, "unpacked")
        run("dpkg-deb", "-x", deb, unpacked)
        program = check_contents(args, deb, unpacked)
        check_control(deb, program)
        # The system's fonts stand for the font package the game depends on.
        os.symlink("/usr/share/fonts", os.path.join(unpacked, "usr", "share", "fonts"))

        user = pwd.getpwnam("nobody") if os.geteuid() == 0 else pwd.getpwuid(os.geteuid())
        home = os.path.join(root, "home")
        player_dir = os.path.join(home, ".local", "share", "quarn")
        shutil.copytree(q.fixture("play/level/alpha"),
                        os.path.join(player_dir, "level", DROPPED))
        installed = os.path.join(unpacked, "usr", "share", "quarn")
        # The launcher links the installed pack directories, not the table of levels beside them.
        packs = sorted([os.path.basename(pack) for pack in
                        glob.glob(os.path.join(installed, "level", "*")) if os.path.isdir(pack)]
                       + [DROPPED])
        assert packs[0] == DROPPED, "an installed pack comes first: %s" % packs
        give(home, user)

        launcher = os.path.join(unpacked, "usr", "games", "quarn")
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


q.run(test)
