"""Copies of the game recording wins in one progress file at the same time lose none of them:
every win of each is there once, as a whole line, in the order that copy recorded them."""
import os
import shutil
import subprocess
import tempfile

import quarntest as q

COPIES = 3
WINS = 200


def nobody():
    """Gives up root, which writes in every directory."""
    os.setgid(65534)
    os.setuid(65534)


def read_only_sav(directory):
    """A sav/ the copies cannot write in, holding a record and a lock they can use."""
    os.chmod(directory, 0o755)
    for name in ("terminatedLevel.sav", "terminatedLevel.sav.lock"):
        path = os.path.join(directory, "sav", name)
        with open(path, "w"):
            pass
        os.chmod(path, 0o666)
    os.chmod(os.path.join(directory, "sav"), 0o555)


# Where the copies record: a preparation of their directory, and what they run as.
ROWS = [
    ("sav/ writable", lambda directory: None, None),
    # The record is rewritten in place, under the lock made before sav/ was made read-only.
    ("sav/ read-only", read_only_sav, nobody),
]


def copies(recorder, name, prepare, preexec):
    directory = tempfile.mkdtemp(prefix="quarn-copies-")
    try:
        os.mkdir(os.path.join(directory, "sav"))
        prepare(directory)
        children = [subprocess.Popen([recorder, "level/copy%d/" % copy, "0", str(WINS)],
                                     cwd=directory, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, preexec_fn=preexec)
                    for copy in range(COPIES)]
        for child in children:
            assert child.wait(120) == 0, (name, child.stderr.read())
        with open(os.path.join(directory, "sav", "terminatedLevel.sav")) as f:
            lines = f.read().split("\n")
        assert lines[-1] == "", (name, lines[-1])
        for copy in range(COPIES):
            own = [line for line in lines if line.startswith("level/copy%d/" % copy)]
            assert own == ["level/copy%d/%d" % (copy, n) for n in range(WINS)], \
                (name, copy, len(own))
        assert len(lines) == COPIES * WINS + 1, (name, len(lines))
        print("%s: %d copies recorded %d wins each, none lost" % (name, COPIES, WINS))
    finally:
        os.chmod(os.path.join(directory, "sav"), 0o755)
        shutil.rmtree(directory)


def test(args):
    recorder = os.path.join(args.build_dir, "tests", "progressRecorder")
    for name, prepare, preexec in ROWS:
        copies(recorder, name, prepare, preexec)


q.run(test)
