"""The Debian packages: their control fields and contents, and a player's first game from them.

The packages, built once for the package tests in the build's package/ directory, are unpacked
into one temporary root rather than installed, and the launcher is started from there.
"""
import glob
import os
import re
import subprocess
import tempfile

import first_game
import quarntest as q

SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def built_package(args, name):
    found = glob.glob(os.path.join(args.build_dir, "package", "%s_*.deb" % name))
    assert len(found) == 1, found
    return found[0]


def owners(path):
    """The packages holding a file at this path (a pattern), as dpkg knows them."""
    listing = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True).stdout
    return {package.split(":")[0].strip() for line in listing.splitlines()
            for package in line.split(": ", 1)[0].split(",")}


def fields(deb, *names):
    return {name: run("dpkg-deb", "-f", deb, name).strip() for name in names}


def depends(field):
    """The packages of a Depends field, each with the version it asks for or None."""
    found = {}
    for dependency in field.split(","):
        for alternative in dependency.split("|"):
            match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?::any)?\s*(?:\((.*)\))?\s*", alternative)
            assert match, "unreadable dependency: %r" % alternative
            found[match.group(1)] = match.group(2)
    return found


def check_control(args, deb, data_deb, program):
    version = q.project_version(args)
    own = fields(deb, "Package", "Version", "Architecture", "Section", "Depends")
    assert own["Package"] == "quarn"
    assert own["Version"] == version
    assert own["Architecture"] == run("dpkg", "--print-architecture").strip()
    assert own["Section"] == "games"
    needs = depends(own["Depends"])
    # The program and its data come from one build: any other pair may not match.
    assert needs.get("quarn-data") == "= " + version, own["Depends"]
    assert {"libsfml-graphics2.5", "libsfml-window2.5", "libsfml-system2.5"} <= set(needs), needs
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", run("readelf", "-d", program))
    assert needed, "the program links shared libraries"
    for soname in needed:
        assert owners("*/" + soname) & set(needs), "no dependency provides %s: %s" % (soname,
                                                                                    needs)

    data = fields(data_deb, "Package", "Version", "Architecture", "Multi-Arch", "Section",
                  "Depends")
    assert data["Package"] == "quarn-data"
    assert data["Version"] == version
    assert data["Architecture"] == "all"
    assert data["Multi-Arch"] == "foreign"
    assert data["Section"] == "games"
    # The browser font is a link into the font package.
    assert owners(SYSTEM_FONT) & set(depends(data["Depends"])), data["Depends"]


def files_under(top):
    found = set()
    for directory, dirs, files in os.walk(top):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(directory, name), top))
    return found


def check_modes(deb):
    listing = run("dpkg-deb", "-c", deb).splitlines()
    for line in listing:
        mode, owner = line.split()[:2]
        assert owner == "root/root" and (mode[0] == "l" or mode[8] != "w"), line
    return {line.split(" ./", 1)[1].rstrip("/").split(" -> ")[0] for line in listing
            if " ./" in line and not line.endswith(" ./")}


def inside(path, top):
    return path == top or path.startswith(top + "/")


def check_contents(args, deb, data_deb, root):
    program_files = check_modes(deb)
    data_files = check_modes(data_deb)
    # Each package keeps to its side: what differs between architectures, or what does not.
    shared = "usr/share/quarn"
    assert not [p for p in program_files if inside(p, shared)], "the program's package holds data"
    assert {p for p in data_files if not inside(p, "usr/share/doc")} \
        == {"usr", "usr/share", shared} | {shared + "/" + p
                                         for p in files_under(os.path.join(root, shared))}, \
        "the data package holds more than the data"

    usr = os.path.join(root, "usr")
    program = os.path.join(usr, "lib", "quarn", "quarn")
    assert "path" not in run("readelf", "-d", program), "the program has a library search path"
    assert os.listdir(os.path.dirname(program)) == ["quarn"]
    assert os.access(os.path.join(usr, "games", "quarn"), os.X_OK)
    assert not os.path.exists(os.path.join(usr, "bin"))
    assert os.path.isfile(os.path.join(usr, "share", "man", "man6", "quarn.6.gz"))
    data = os.path.join(usr, "share", "quarn")
    # The level table in level/ is the level designer's; the table of renamed levels beside
    # the data is the launcher's.
    staged = {path for path in files_under(args.run_dir)
              if path.split(os.sep)[0] not in ("quarn", "lib", "sav")
              and path != os.path.join("level", "README.md")} | {"renamedLevels.tsv"}
    assert files_under(data) == staged, files_under(data) ^ staged
    font = os.path.join(data, "font", "Justus-Bold.ttf")
    assert os.path.normpath(os.path.join(os.path.dirname(font), os.readlink(font))) \
        == root + SYSTEM_FONT, os.readlink(font)
    return program


def test(args):
    with tempfile.TemporaryDirectory(prefix="quarn-package-") as root:
        os.chmod(root, 0o755)
        deb = built_package(args, "quarn")
        data_deb = built_package(args, "quarn-data")
        for package in (deb, data_deb):
            run("dpkg-deb", "-x", package, root)
        program = check_contents(args, deb, data_deb, root)
        check_control(args, deb, data_deb, program)
        # The system's fonts stand for the font package the data depends on.
        os.symlink("/usr/share/fonts", os.path.join(root, "usr", "share", "fonts"))
        first_game.play(os.path.join(root, "usr", "games", "quarn"),
                        os.path.join(root, "usr", "share", "quarn"))


q.run(test)
