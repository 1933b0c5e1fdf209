"""The packages as installed in the system (the autopkgtest): both at the version of the source,
and a player's first game from the launcher on the system's PATH."""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import first_game  # noqa: E402

INSTALLED = "/usr/share/quarn"


def installed_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Status} ${Version}", package],
                          capture_output=True, text=True)
    assert done.returncode == 0 and done.stdout.startswith("install ok installed "), \
        "%s is not installed: %s" % (package, done.stdout + done.stderr)
    return done.stdout.rsplit(" ", 1)[1]


def main():
    with open(os.path.join(HERE, "..", "..", "debian", "changelog")) as f:
        version = re.match(r"quarn \((.*?)\)", f.read()).group(1)
    for package in ("quarn", "quarn-data"):
        assert installed_version(package) == version, (package, version)
    owner = subprocess.run(["dpkg-query", "-S", INSTALLED], capture_output=True,
                           text=True).stdout
    assert owner.startswith("quarn-data: "), owner
    first_game.play("/usr/games/quarn", INSTALLED)
    print("ok")


main()
