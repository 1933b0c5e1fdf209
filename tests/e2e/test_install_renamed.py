"""The installed launcher carries a 0.2.0 progress file over renamed levels, once and safely.

A player of 0.2.0 who solved every level starts the installed game: the progress file is
rewritten from the install's table of renamed levels, so that it marks every installed level,
keeps every other line where it was, and is never rewritten again. The program is replaced by a
stand-in, since only the launcher is under test.
"""
import fcntl
import os
import shutil
import subprocess
import tempfile
import time

import quarntest as q

OLD_RECORD = q.fixture(os.path.join("progress-0.2.0", "terminatedLevel.sav"))
# The longest the launcher waits for a lock the game holds, and a margin for a busy machine.
LOCK_WAIT = 2
SLACK = 3


def read(path):
    with open(path, "rb") as f:
        return f.read()


def table_of(data):
    """The install's table of renamed levels: old path to new path."""
    renamed = {}
    with open(os.path.join(data, "renamedLevels.tsv"), "rb") as f:
        for line in f.read().splitlines():
            if not line.startswith(b"#"):
                old, new = line.split(b"\t")
                renamed[old] = new
    return renamed


def installed_levels(data):
    top = os.path.join(data, "level")
    return {("level/%s/%s" % (pack, level)).encode()
            for pack in os.listdir(top) if os.path.isdir(os.path.join(top, pack))
            for level in os.listdir(os.path.join(top, pack))
            if os.path.isdir(os.path.join(top, pack, level))}


class Launcher:
    """The installed launcher and the player directory it starts the game in."""

    def __init__(self, root, args):
        prefix = os.path.join(root, "prefix")
        subprocess.run(["cmake", "--install", args.build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "lib", "quarn", "quarn")
        with open(program, "w") as f:
            # The launcher first asks the program whether the display opens.
            f.write('#!/bin/sh\n[ "${1:-}" = --check-display ] && exit 0\nexit 7\n')
        self.launcher = os.path.join(prefix, "bin", "quarn")
        self.data = os.path.join(prefix, "share", "quarn")
        self.home = os.path.join(root, "home")
        self.sav = os.path.join(self.home, ".local", "share", "quarn", "sav")
        self.record = os.path.join(self.sav, "terminatedLevel.sav")
        self.lock = self.record + ".lock"
        self.stubs = os.path.join(root, "stubs")
        os.makedirs(self.stubs)

    def give_old_record(self):
        shutil.rmtree(self.sav, ignore_errors=True)
        os.makedirs(self.sav)
        shutil.copyfile(OLD_RECORD, self.record)
        os.chmod(self.record, 0o640)

    def stub(self, name, text):
        """A command of that name found before the system's, for the next start."""
        path = os.path.join(self.stubs, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + text)
        os.chmod(path, 0o755)

    def start(self, status=7):
        """Starts the launcher and checks how it ended; how long it took."""
        env = {"HOME": self.home, "DISPLAY": ":0",
               "PATH": self.stubs + os.pathsep + os.environ["PATH"]}
        began = time.monotonic()
        done = subprocess.run([self.launcher], env=env, capture_output=True, text=True)
        for name in os.listdir(self.stubs):
            os.remove(os.path.join(self.stubs, name))
        assert done.returncode == status, (done.returncode, done.stderr)
        return time.monotonic() - began

    def leftovers(self):
        return sorted(set(os.listdir(self.sav)) - {"terminatedLevel.sav",
                                                   "terminatedLevel.sav.lock"})


def expected_record(renamed):
    """The old record with each renamed line under its new path, in its place."""
    lines = []
    for line in read(OLD_RECORD).splitlines():
        while line in renamed:
            line = renamed[line]
        lines.append(line)
    return b"".join(line + b"\n" for line in lines)


def test(args):
    root = tempfile.mkdtemp(prefix="quarn-renamed-")
    try:
        game = Launcher(root, args)
        renamed = table_of(game.data)
        levels = installed_levels(game.data)
        old = read(OLD_RECORD).splitlines()
        assert renamed and set(renamed) <= set(old), "the fixture marks every renamed level"
        assert not set(renamed) & levels, "an old path is never used again"

        # Held by the game while the launcher starts: the launcher waits a little, gives up and
        # starts the game on the record as it was.
        game.give_old_record()
        with open(game.lock, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            took = game.start()
        assert LOCK_WAIT - 0.5 < took < LOCK_WAIT + SLACK, took
        assert read(game.record) == read(OLD_RECORD)

        # A start that fails or dies before its rename leaves the record whole; what a start
        # that died left behind is cleared by a start a while later.
        for command, failing, status in (("sync", "exit 1", 7), ("mv", "exit 1", 7),
                                         ("sync", 'kill -9 "$PPID"', -9),
                                         ("mv", 'kill -9 "$PPID"', 7)):
            game.stub(command, failing + "\n")
            game.start(status)
            assert read(game.record) == read(OLD_RECORD), (command, failing)
        assert game.leftovers(), "the start killed before its rename left its file"
        for name in game.leftovers():
            long_ago = time.time() - 120
            os.utime(os.path.join(game.sav, name), (long_ago, long_ago))

        # The game records a win after the launcher read the record: the launcher leaves the
        # game's record, and the next start renames what it holds then.
        won = b"level/09 Apex/1 Pebbles\nlevel/own/new\n"
        game.stub("flock", "printf '%s' > sav/won && /bin/mv sav/won sav/terminatedLevel.sav\n"
                  'exec "%s" "$@"\n' % (won.decode().replace("\n", "\\n"), shutil.which("flock")))
        game.start()
        assert read(game.record) == won, read(game.record)
        game.start()
        assert read(game.record) == b"level/10 Apex/1 Pebbles\nlevel/own/new\n"
        shutil.copyfile(OLD_RECORD, game.record)
        os.chmod(game.record, 0o640)

        # The rename happens under the game's lock: a game trying it then would not get it.
        game.stub("mv", 'if flock -n "%s" true; then echo free > "%s"; fi\nexec /bin/mv "$@"\n'
                  % (game.lock, os.path.join(root, "lock-was")))
        game.start()
        assert not os.path.exists(os.path.join(root, "lock-was")), "renamed without the lock"
        after = read(game.record)
        assert after == expected_record(renamed), after
        assert game.leftovers() == [], "a killed start's file is left: %s" % game.leftovers()
        assert os.stat(game.record).st_mode & 0o777 == 0o640
        marked = set(after.splitlines())
        assert levels <= marked, sorted(levels - marked)
        assert not set(renamed) & marked

        # Once: the next start leaves the rewritten record alone.
        before = os.stat(game.record)
        game.start()
        now = os.stat(game.record)
        assert (now.st_ino, now.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)

        # A record that already names a level's new path keeps it once.
        again = next(line for line in old if line in renamed)
        with open(game.record, "ab") as f:
            f.write(again + b"\n")
        game.start()
        assert read(game.record) == after, read(game.record)
        assert read(game.record).splitlines().count(renamed[again]) == 1
    finally:
        shutil.rmtree(root)


q.run(test)
