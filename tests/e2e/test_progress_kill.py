"""Killed at any moment while it records wins, the game keeps every level it recorded before the
kill, and the progress file holds nothing else than whole lines of recorded levels."""
import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import time

import quarntest as q

RUNS = 100
PREFIX = "level/kill/"
LINE = re.compile(r"level/kill/(\d+)")


def recorded(directory):
    """The numbers in the progress file, in file order; fails on anything but whole lines."""
    path = os.path.join(directory, "sav", "terminatedLevel.sav")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        content = f.read().decode()
    assert content.endswith("\n"), repr(content[-80:])
    numbers = []
    for line in content.split("\n")[:-1]:
        match = LINE.fullmatch(line)
        assert match, "a broken line: %r" % line
        numbers.append(int(match.group(1)))
    return numbers


def calibrate(recorder, directory):
    """Seconds from the start to the first record, and for each record after it: the kills
    must fall over that span, however fast the machine and the build."""
    os.mkdir(os.path.join(directory, "sav"))
    started = time.time()
    child = subprocess.Popen([recorder, PREFIX, "0", "21"], cwd=directory,
                             stdout=subprocess.PIPE, text=True)
    child.stdout.readline()
    first = time.time() - started
    child.communicate()
    each = (time.time() - started - first) / 20
    shutil.rmtree(os.path.join(directory, "sav"))
    return first, each


def test(args):
    recorder = os.path.join(args.build_dir, "tests", "progressRecorder")
    directory = tempfile.mkdtemp(prefix="quarn-kill-")
    chance = random.Random(2718)
    try:
        first_record, each_record = calibrate(recorder, directory)
        latest = 2 * first_record + 20 * each_record
        os.mkdir(os.path.join(directory, "sav"))
        reported = 0  # levels the recorder said it had recorded, over all runs
        mid_run = 0
        for run in range(RUNS):
            first = len(recorded(directory))
            child = subprocess.Popen([recorder, PREFIX, str(first), "1000000"], cwd=directory,
                                     stdout=subprocess.PIPE, text=True)
            time.sleep(chance.uniform(0.0, latest))
            child.send_signal(signal.SIGKILL)
            out = child.communicate()[0]
            assert child.returncode == -signal.SIGKILL, (run, child.returncode, out)
            said = [int(LINE.fullmatch(line).group(1)) for line in out.split("\n")[:-1]]
            assert said == list(range(first, first + len(said))), (run, first, said)
            numbers = recorded(directory)
            # One level after another, none twice; every level reported is there, and at most
            # the one being recorded at the kill is there without having been reported.
            assert numbers == list(range(len(numbers))), (run, numbers[-5:])
            assert first + len(said) <= len(numbers) <= first + len(said) + 1, \
                (run, first, len(said), len(numbers))
            reported += len(said)
            mid_run += bool(said)
        # The kills must fall while levels are being recorded, or this proves little.
        assert mid_run > RUNS // 3, mid_run
        assert reported > 2 * RUNS, reported
        leftovers = [n for n in os.listdir(os.path.join(directory, "sav"))
                     if n not in ("terminatedLevel.sav", "terminatedLevel.sav.lock")]
        print("%d levels recorded over %d kills, %d of which fell after a record; %d "
              "half-written files left beside the record" % (reported, RUNS, mid_run,
                                                            len(leftovers)))
    finally:
        shutil.rmtree(directory)


q.run(test)
