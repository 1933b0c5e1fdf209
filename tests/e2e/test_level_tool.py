"""The level tool on what a downloaded pack may hold: it never aborts or hangs, never writes
through a link, and its search stops at a memory limit with its limit status, 3."""
import os
import resource
import shutil
import subprocess
import tempfile

import quarntest as q

BIG = 64 << 20  # the memory limit given to the search


def sanitized(program):
    """Built with the address sanitizer, which maps more than any address-space limit allows and
    adds its own memory to every allocation."""
    return b"libasan" in subprocess.run(["ldd", program], capture_output=True).stdout


def run(command, cwd=None, address_space=None):
    """Status, output, errors and the peak resident kilobytes of one run of the tool."""
    def limit():
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, preexec_fn=limit)
    out, err = child.communicate(timeout=120)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return child.returncode, out, err, usage.ru_maxrss


def crowded_level(directory):
    """A 60 x 40 board inside a wall, with 600 blocks: each position of the search is large, and
    the positions many."""
    os.makedirs(directory)
    parts = ['<plateau sizex="8" sizey="8" casex="62" casey="42"/>',
             '<block type="fixed">%s</block>' % "".join(
                 '<carre x="%d" y="%d"/>' % (x, y) for x in range(62) for y in range(42)
                 if x in (0, 61) or y in (0, 41))]
    target = '<possibleEndPosition x="60" y="40"/>'
    for n, (x, y) in enumerate((x, y) for y in range(1, 41, 2) for x in range(1, 61, 2)):
        parts.append('<block><carre x="%d" y="%d">%s</carre></block>'
                     % (x, y, target if n == 0 else ""))
    with open(os.path.join(directory, "level.xml"), "w") as f:
        f.write("\n".join(parts))


def test(args):
    tool = os.path.join(args.build_dir, "tools", "quarn-level")
    work = tempfile.mkdtemp(prefix="quarn-tool-")
    try:
        level = os.path.join(work, "crowded")
        crowded_level(level)
        status, out, err, peak = run([tool, "solve", level, "--max-memory", "64M"])
        assert status == 3, (status, out, err)
        assert out.startswith(level + ": search stopped at the memory limit of 64 MB "
                              "(--max-memory) after "), out
        if not sanitized(tool):
            # The tables within the limit, and the program, its libraries and the level beside.
            assert peak * 1024 < BIG + (48 << 20), peak
            # No limit of its own but the address space: a failed allocation is the same stop.
            status, out, err, _ = run([tool, "solve", level], address_space=300 << 20)
            assert status == 3 and "search stopped at the memory limit" in out, (status, out, err)

        # A pack of files that are no files: findings, no hang, no abort.
        pack = os.path.join(work, "pack")
        good = os.path.join(args.source_dir, "tests", "tools", "fixtures", "levels", "good")
        for name, kind in (("fifo", q.Special(q.Special.FIFO)), ("zero", q.Special("/dev/zero")),
                           ("loop", q.Special(q.Special.LOOP))):
            shutil.copytree(good, os.path.join(pack, name))
            os.remove(os.path.join(pack, name, "level.xml"))
            kind.make(os.path.join(pack, name, "level.xml"))
        q.Special(q.Special.LOOP).make(os.path.join(pack, "entry"))
        shutil.copytree(good, os.path.join(pack, "plain"))
        status, out, err, _ = run([tool, "check", pack])
        assert status == 1 and err == "", (status, out, err)
        assert out.endswith("4 errors, 1 warning\n"), out

        # Pictures that are links to files elsewhere are replaced, and those files kept.
        victim = os.path.join(work, "victim")
        with open(victim, "w") as f:
            f.write("kept\n")
        drawn = os.path.join(pack, "drawn")
        shutil.copytree(good, drawn)
        for name in ("background.png", "foreground.png", "snapshot.png"):
            os.remove(os.path.join(drawn, name))
            os.symlink(victim, os.path.join(drawn, name))
        os.symlink(victim, os.path.join(pack, "cover.png"))
        for command in (["render", drawn], ["cover", pack]):
            status, out, err, _ = run([tool] + command)
            assert status == 0, (command, status, out, err)
        with open(victim) as f:
            assert f.read() == "kept\n"
        for picture in (os.path.join(drawn, "background.png"), os.path.join(pack, "cover.png")):
            assert not os.path.islink(picture) and os.path.getsize(picture) > 0, picture
    finally:
        shutil.rmtree(work)


q.run(test)
