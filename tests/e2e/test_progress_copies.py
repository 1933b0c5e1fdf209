"""Copies of the game recording wins in one progress file at the same time lose none of them:
every win of each is there once, as a whole line, in the order that copy recorded them."""
import os
import shutil
import subprocess
import tempfile

import quarntest as q

COPIES = 3
WINS = 200


def test(args):
    recorder = os.path.join(args.build_dir, "tests", "progressRecorder")
    directory = tempfile.mkdtemp(prefix="quarn-copies-")
    try:
        os.mkdir(os.path.join(directory, "sav"))
        children = [subprocess.Popen([recorder, "level/copy%d/" % copy, "0", str(WINS)],
                                     cwd=directory, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
                    for copy in range(COPIES)]
        for child in children:
            assert child.wait(120) == 0, child.stderr.read()
        with open(os.path.join(directory, "sav", "terminatedLevel.sav")) as f:
            lines = f.read().split("\n")
        assert lines[-1] == "", lines[-1]
        for copy in range(COPIES):
            own = [line for line in lines if line.startswith("level/copy%d/" % copy)]
            assert own == ["level/copy%d/%d" % (copy, n) for n in range(WINS)], (copy, len(own))
        assert len(lines) == COPIES * WINS + 1, len(lines)
        print("%d copies recorded %d wins each, none lost" % (COPIES, WINS))
    finally:
        shutil.rmtree(directory)


q.run(test)
