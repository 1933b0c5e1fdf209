"""The installed launcher builds the player's directory from the install and never harms it.

The installed program is replaced by a stand-in that reports where and how it was started, so
that each start can be checked on disk without a window; asked whether the display opens, the
stand-in asks the built game.
"""
import inspect
import os
import shlex
import shutil
import socket
import subprocess
import tempfile

import quarntest as q

PAIRS = 20
# Shell syntax in the names: the launcher must use them as names, never run them.
ODD = "a b $(touch pwned) `touch pwned` ;touch pwned\n*"

STAND_IN = """#!/bin/sh
if [ "$*" = --check-display ]; then
    exec %s --check-display
fi
printf '%%s\\0' "$PWD" "$@" > "$QUARN_REPORT"
exit 7
"""
DISPLAY = os.environ["DISPLAY"]  # the test's own X server


def install(args, prefix):
    subprocess.run(["cmake", "--install", args.build_dir, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "lib", "quarn", "quarn")
    with open(program, "w") as f:
        f.write(STAND_IN % shlex.quote(os.path.abspath(args.game)))
    os.chmod(program, 0o755)
    # The test decides which packs the install holds.
    shutil.rmtree(os.path.join(prefix, "share", "quarn", "level"), ignore_errors=True)
    for name in ("img", "postEffect", "level"):
        os.makedirs(os.path.join(prefix, "share", "quarn", name), exist_ok=True)


def add_pack(prefix, name):
    os.makedirs(os.path.join(prefix, "share", "quarn", "level", name, "first"))


class Start:
    """One run of a launcher with the given environment; the stand-in reports into report."""

    def __init__(self, root, launcher, env, arguments=(), report="report", wait=True):
        self.report_path = os.path.join(root, report)
        if os.path.exists(self.report_path):
            os.remove(self.report_path)
        env = dict(env, QUARN_REPORT=self.report_path, PATH=os.environ["PATH"])
        self.proc = subprocess.Popen([launcher, *arguments], env=env, cwd=root,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if wait:
            self.wait()

    def wait(self):
        self.stdout, self.stderr = self.proc.communicate()
        self.status = self.proc.returncode
        self.report = None
        if os.path.exists(self.report_path):
            with open(self.report_path) as f:
                self.report = f.read().split("\0")[:-1]
        return self


def links(data, *packs):
    """The level/ entries that link to these installed packs."""
    return {name: os.path.join(data, "level", name) for name in packs}


def entries(directory):
    """Each entry of a directory: the link's target for a link, "dir" or "file" otherwise."""
    found = {}
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.islink(path):
            found[name] = os.readlink(path)
        else:
            found[name] = "dir" if os.path.isdir(path) else "file"
    return found


def check_player_dir(home, data, packs):
    """home holds links to data's img, font, postEffect, a real sav/, and exactly these packs."""
    assert entries(home) == {"img": os.path.join(data, "img"),
                             "font": os.path.join(data, "font"),
                             "postEffect": os.path.join(data, "postEffect"),
                             "level": "dir", "sav": "dir"}, entries(home)
    assert entries(os.path.join(home, "level")) == packs, entries(os.path.join(home, "level"))


def tree(top):
    """Every path under top, as entries() describes it; links are not followed."""
    found = {}
    for directory, dirs, files in os.walk(top):
        for name, kind in entries(directory).items():
            found[os.path.relpath(os.path.join(directory, name), top)] = kind
    return found


def concurrent_starts(root, prefix, launcher, data, packs):
    """Pairs of starts at once, each pair on a fresh player directory: both starts of a pair get
    to the game, each directory is whole, and nothing appears inside the install."""
    before = tree(prefix)
    homes = [os.path.join(root, "pair%d" % pair) for pair in range(PAIRS)]
    starts = [Start(root, launcher, {"HOME": home, "DISPLAY": DISPLAY},
                    report="report%d.%d" % (pair, one), wait=False)
              for pair, home in enumerate(homes) for one in range(2)]
    for started in [started.wait() for started in starts]:
        assert started.status == 7, (started.status, started.stderr)
    for home in homes:
        check_player_dir(home=os.path.join(home, ".local", "share", "quarn"), data=data,
                         packs=packs)
    assert tree(prefix) == before, set(tree(prefix).items()) ^ set(before.items())


def options_and_display(root, launcher, version):
    """The launcher's options work without a display or a home; the game starts only with no
    argument and an X display it can open. Without one, the game's one line says which, and
    nothing is made."""
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime)
    socket.socket(socket.AF_UNIX).bind(os.path.join(runtime, "wayland-0"))
    socket.socket(socket.AF_UNIX).bind(os.path.join(runtime, "wayland-5"))
    with open(os.path.join(runtime, "wayland-1"), "w"):
        pass
    home = os.path.join(root, "options")
    usage = "usage: quarn [--help | --version]\n"
    unset = "quarn: cannot open an X display: DISPLAY is not set\n"
    free = q.free_display()
    rows = [
        # line, arguments, environment, status, standard output, standard error
        (lineno(), ["--version"], {}, 0, "quarn %s\n" % version, ""),
        (lineno(), ["--help"], {}, 0, usage, ""),
        (lineno(), ["--x"], {"DISPLAY": DISPLAY}, 2, "", usage),
        (lineno(), ["-h"], {}, 2, "", usage),
        (lineno(), ["--help", "--version"], {}, 2, "", usage),
        (lineno(), ["--version", "more"], {}, 2, "", usage),
        (lineno(), ["level"], {}, 2, "", usage),
        (lineno(), [""], {}, 2, "", usage),
        (lineno(), [], {"DISPLAY": DISPLAY}, 7, "", ""),
        (lineno(), [], {}, 1, "", unset),
        (lineno(), [], {"DISPLAY": ""}, 1, "", unset),
        (lineno(), [], {"XDG_RUNTIME_DIR": runtime}, 1, "", unset),
        (lineno(), [], {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-1"}, 1, "",
         unset),
        (lineno(), [], {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-2"}, 1, "",
         unset),
        (lineno(), [], {"WAYLAND_DISPLAY": "wayland-0"}, 1, "", unset),
        # Former bugs: DISPLAY named no server, or only a Wayland socket was there (the game
        # draws on X only): the game started, and the graphics library aborted it.
        (lineno(), [], {"DISPLAY": free}, 1, "", 'quarn: cannot open the X display "%s"\n' % free),
        (lineno(), [], {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-5"}, 1, "",
         unset),
        (lineno(), [], {"WAYLAND_DISPLAY": os.path.join(runtime, "wayland-5")}, 1, "", unset),
    ]
    for line, arguments, env, status, stdout, stderr in rows:
        shutil.rmtree(home, ignore_errors=True)
        started = Start(root, launcher, dict(env, HOME=home), arguments)
        where = "row of line %d: %r" % (line, (started.status, started.stdout, started.stderr))
        assert started.status == status, where
        assert started.stdout.startswith(stdout) and (stdout or not started.stdout), where
        assert started.stderr.startswith(stderr) and started.stderr.count("\n") == bool(stderr), \
            where
        assert (started.report is not None) == (status == 7), where
        assert os.path.exists(home) == (status == 7), "%s: the player directory" % where


def lineno():
    return inspect.currentframe().f_back.f_lineno


def test(args):
    root = tempfile.mkdtemp(prefix="quarn-launcher-")
    try:
        prefix = os.path.join(root, "pre" + ODD)
        install(args, prefix)
        add_pack(prefix, "pack1")
        add_pack(prefix, "pack2")
        add_pack(prefix, "mine")
        data = os.path.join(prefix, "share", "quarn")
        launcher = os.path.join(prefix, "bin", "quarn")
        home = os.path.join(root, "home" + ODD)
        player = os.path.join(home, ".local", "share", "quarn")
        env = {"HOME": home, "DISPLAY": DISPLAY}

        # The player dropped a pack of their own, and one named like an installed pack.
        for name in ("own", "mine"):
            os.makedirs(os.path.join(player, "level", name, "level1"))
        started = Start(root, launcher, env)
        assert started.status == 7, (started.status, started.stderr)
        assert started.report == [player], started.report
        packs = dict(links(data, "pack1", "pack2"), own="dir", mine="dir")
        check_player_dir(home=player, data=data, packs=packs)
        assert os.listdir(os.path.join(player, "level", "mine")) == ["level1"]
        assert os.listdir(os.path.join(player, "sav")) == [], "no progress is made up"

        # A second start, after the game recorded progress, reuses everything as it is.
        progress = os.path.join(player, "sav", "terminatedLevel.sav")
        with open(progress, "wb") as f:
            f.write(b"level/own/level1\n")
        before = os.stat(progress)
        assert Start(root, launcher, env).report == [player]
        check_player_dir(home=player, data=data, packs=packs)
        after = os.stat(progress)
        assert (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)

        # An upgrade that adds one pack and drops another.
        add_pack(prefix, "pack3")
        shutil.rmtree(os.path.join(data, "level", "pack2"))
        assert Start(root, launcher, env).report == [player]
        del packs["pack2"]
        packs.update(links(data, "pack3"))
        check_player_dir(home=player, data=data, packs=packs)

        # The install moves to another prefix, started through a link from the player's PATH.
        moved = os.path.join(root, "moved" + ODD)
        shutil.move(prefix, moved)
        data = os.path.join(moved, "share", "quarn")
        os.symlink(os.path.join(moved, "bin", "quarn"), os.path.join(root, "quarn"))
        assert Start(root, os.path.join(root, "quarn"), env).report == [player]
        packs.update(links(data, "pack1", "pack3"))
        check_player_dir(home=player, data=data, packs=packs)
        launcher = os.path.join(moved, "bin", "quarn")

        # XDG_DATA_HOME decides when it is an absolute path, as the XDG rules say.
        elsewhere = os.path.join(root, "data" + ODD)
        started = Start(root, launcher, dict(env, XDG_DATA_HOME=elsewhere))
        assert started.report == [os.path.join(elsewhere, "quarn")], started.report
        check_player_dir(home=os.path.join(elsewhere, "quarn"), data=data,
                         packs=links(data, "pack1", "pack3", "mine"))
        for ignored in ("", "relative/dir"):
            assert Start(root, launcher, dict(env, XDG_DATA_HOME=ignored)).report == [player]

        concurrent_starts(root, moved, launcher, data, links(data, "pack1", "pack3", "mine"))

        options_and_display(root, launcher, q.project_version(args))

        started = Start(root, launcher, {"DISPLAY": DISPLAY})
        assert started.status != 0 and started.report is None
        assert "HOME" in started.stderr, started.stderr

        for top, dirs, files in os.walk(root):
            assert "pwned" not in dirs + files, "a path was run as a command in " + top
    finally:
        shutil.rmtree(root)


q.run(test)
