"""Builds the Debian packages once from a copy of the source tree, for the tests that take them
apart.

The copy holds what git tracks or would track, as it stands in the work tree, so the packages
are the ones the tree makes now; a tree that git does not hold (an unpacked source tarball) is
copied whole but for its build trees. The source package, the binary packages, the .changes
and .buildinfo files and the build's log go to --out; the tests run elsewhere, so the package's
own build runs none (nocheck).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def source_files(source):
    if not os.path.exists(os.path.join(source, ".git")):
        found = []
        for directory, dirs, files in os.walk(source):
            if "CMakeCache.txt" in files:  # a build tree
                dirs[:] = []
                continue
            found += [os.path.relpath(os.path.join(directory, name), source)
                      for name in files + [d for d in dirs
                                           if os.path.islink(os.path.join(directory, d))]]
        return sorted(found)
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True, capture_output=True).stdout
    return sorted({name for name in listed.decode().split("\0")
                   if name and os.path.lexists(os.path.join(source, name))})


def copy_tree(source, into):
    for name in source_files(source):
        target = os.path.join(into, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(source, name), target, follow_symlinks=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    work = tempfile.mkdtemp(prefix="quarn-deb-")
    try:
        tree = os.path.join(work, "quarn")
        copy_tree(args.source_dir, tree)
        env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck parallel=2")
        with open(os.path.join(args.out, "build.log"), "w") as log:
            done = subprocess.run(["dpkg-buildpackage", "-us", "-uc"], cwd=tree, env=env,
                                  stdout=log, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            with open(os.path.join(args.out, "build.log")) as log:
                print("".join(log.readlines()[-20:]), end="")
            sys.exit("dpkg-buildpackage failed (status %d): see %s"
                     % (done.returncode, os.path.join(args.out, "build.log")))
        for name in os.listdir(work):
            if name.endswith((".deb", ".dsc", ".tar.xz", ".changes", ".buildinfo")):
                shutil.move(os.path.join(work, name), args.out)
    finally:
        shutil.rmtree(work)
    print("ok")


main()
