"""Copies of the game recording wins in one progress file at the same time lose none of them:
every win of each is there once, as a whole line, in the order that copy recorded them, even
when one of them is stopped (Ctrl-Z) in the middle of a record."""
import os
import random
import shutil
import signal
import subprocess
import tempfile
import time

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


STOPS = 10
PATIENCE = 1.0  # how long a win waits for another copy's lock


def stopped_copy(recorder):
    """A copy recording wins is stopped at random moments, most of them while it holds the
    lock, and another copy records a win each time. Former bugs: that win waited for good; and,
    recorded without the lock, it was lost when the stopped copy went on and put in place the
    list it had made before."""
    directory = tempfile.mkdtemp(prefix="quarn-stopped-")
    chance = random.Random(1618)
    try:
        os.mkdir(os.path.join(directory, "sav"))
        # What it says goes to a file: a pipe left unread would soon hold it up.
        report = open(os.path.join(directory, "report"), "w+")
        stopped = subprocess.Popen([recorder, "level/stopped/", "0", "1000000"], cwd=directory,
                                   stdout=report)
        held = 0
        for stop in range(STOPS):
            time.sleep(chance.uniform(0.02, 0.1))
            stopped.send_signal(signal.SIGSTOP)
            started = time.time()
            other = subprocess.run([recorder, "level/other/", str(stop), "1"], cwd=directory,
                                   capture_output=True, text=True, timeout=30)
            took = time.time() - started
            assert other.returncode == 0, (stop, other.stderr)
            assert took < 2 * PATIENCE, (stop, took)
            held += took >= PATIENCE
            stopped.send_signal(signal.SIGCONT)
        time.sleep(0.2)
        stopped.send_signal(signal.SIGKILL)
        stopped.wait()
        report.seek(0)
        said = report.read().split("\n")[:-1]
        report.close()
        with open(os.path.join(directory, "sav", "terminatedLevel.sav")) as f:
            lines = f.read().split("\n")[:-1]
        others = [line for line in lines if line.startswith("level/other/")]
        assert others == ["level/other/%d" % stop for stop in range(STOPS)], others
        own = [line for line in lines if line.startswith("level/stopped/")]
        assert own[:len(said)] == said, (len(own), len(said))
        # The stops must fall while the copy holds the lock, or this proves little.
        assert held > STOPS // 3, held
        print("a copy stopped %d times, %d of them holding the lock: no win lost"
              % (STOPS, held))
    finally:
        shutil.rmtree(directory)


def test(args):
    recorder = os.path.join(args.build_dir, "tests", "progressRecorder")
    for name, prepare, preexec in ROWS:
        program = q.runnable_by_anyone(recorder) if preexec is nobody else recorder
        try:
            copies(program, name, prepare, preexec)
        finally:
            if program != recorder:
                shutil.rmtree(os.path.dirname(program))
    stopped_copy(recorder)


q.run(test)
