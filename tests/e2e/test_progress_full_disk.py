"""On a full disk or past a file-size limit a win is not recorded, the record already there stays
whole, nothing half-written is left beside it, and once there is room again the next win is
recorded."""
import errno
import os
import resource
import shutil
import subprocess
import sys
import tempfile

import quarntest as q

SKIP = 77  # ctest reads this status as a skipped test
PAGE = 4096
LONG = "level/full/" + "x" * 2000  # a few of these lines fill pages of the small disk


def record(recorder, directory, prefix, first, count=1, size_limit=None):
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))
    return subprocess.run([recorder, prefix, str(first), str(count)], cwd=directory,
                          capture_output=True, text=True,
                          preexec_fn=None if size_limit is None else limit)


def refused(failed, directory, before):
    """The recorder said it could not record, in one line, and left the record as it was."""
    assert failed.returncode == 1, (failed.returncode, failed.stdout, failed.stderr)
    assert failed.stderr == "fichier de sauvegarde inexistant\n", failed.stderr
    assert failed.stdout == ""
    assert content(directory) == before
    # Beside the record, only the lock that copies of the game take to record a win.
    assert sorted(os.listdir(os.path.join(directory, "sav"))) == [
        "terminatedLevel.sav", "terminatedLevel.sav.lock"]


def size_limits(recorder):
    """Former bugs: a write past ulimit -f killed the recorder, as the game, by SIGXFSZ, and left
    the half-written list beside the record."""
    directory = tempfile.mkdtemp(prefix="quarn-limit-")
    try:
        os.mkdir(os.path.join(directory, "sav"))
        done = record(recorder, directory, "level/limit/", 0, 3)
        assert done.returncode == 0, done.stderr
        before = content(directory)
        for limit in (10, len(before), len(before) + 5):
            refused(record(recorder, directory, "level/limit/", 3, size_limit=limit), directory,
                    before)
        done = record(recorder, directory, "level/limit/", 3)
        assert done.returncode == 0, done.stderr
        assert content(directory) == before + "level/limit/3\n"
    finally:
        shutil.rmtree(directory)


def content(directory):
    with open(os.path.join(directory, "sav", "terminatedLevel.sav")) as f:
        return f.read()


def fill(path):
    """Writes to the file until the disk is full; returns how much was written."""
    written = 0
    with open(path, "wb", buffering=0) as f:
        try:
            while True:
                written += f.write(b"\0" * PAGE)
        except OSError as error:
            assert error.errno == errno.ENOSPC, error
    return written


def test(args):
    recorder = os.path.join(args.build_dir, "tests", "progressRecorder")
    size_limits(recorder)
    disk = tempfile.mkdtemp(prefix="quarn-full-")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        os.rmdir(disk)
        print("skipped: no small file system can be mounted here: %s" % mounted.stderr.strip())
        sys.exit(SKIP)
    try:
        os.mkdir(os.path.join(disk, "sav"))
        done = record(recorder, disk, LONG, 0, 3)
        assert done.returncode == 0, done.stderr
        before = content(disk)
        assert before == "".join("%s%d\n" % (LONG, n) for n in range(3))

        # The disk full but for one page: the new list, two pages long, is written in part.
        filler = os.path.join(disk, "filler")
        size = fill(filler)
        os.truncate(filler, size - PAGE)
        for first in (3, 4):
            refused(record(recorder, disk, LONG, first), disk, before)
            # Not a byte left: even the first write fails.
            fill(os.path.join(disk, "filler more"))

        os.remove(filler)
        os.remove(os.path.join(disk, "filler more"))
        done = record(recorder, disk, LONG, 3)
        assert done.returncode == 0, done.stderr
        assert content(disk) == before + LONG + "3\n"
    finally:
        subprocess.run(["umount", disk], check=True)
        os.rmdir(disk)


q.run(test)
