"""The installed menu entry, metainfo and icons pass their validators and name what is installed."""
import configparser
import os
import re
import shutil
import struct
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree

import quarntest as q

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path + " is no PNG"
    return struct.unpack(">II", head[16:24])


def validate(*command):
    """The validator passes the file without a remark, not even a pedantic one."""
    done = subprocess.run(command, capture_output=True, text=True)
    remarks = [line for line in done.stdout.splitlines() if re.match(r"[EWIP]: ", line)]
    assert done.returncode == 0 and not remarks, "%s:\n%s%s" % (" ".join(command), done.stdout,
                                                                done.stderr)


def test(args):
    prefix = tempfile.mkdtemp(prefix="quarn-desktop-")
    try:
        subprocess.run(["cmake", "--install", args.build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", "quarn.desktop")
        validate("desktop-file-validate", desktop)
        metainfos = os.listdir(os.path.join(share, "metainfo"))
        assert len(metainfos) == 1, metainfos
        metainfo = os.path.join(share, "metainfo", metainfos[0])
        validate("appstreamcli", "validate", "--pedantic", "--no-net", metainfo)

        component = ElementTree.parse(metainfo).getroot()
        assert metainfos[0] == component.findtext("id") + ".metainfo.xml"
        assert component.findtext("launchable[@type='desktop-id']") == "quarn.desktop"
        assert component.findtext("project_license") == "MIT"
        release = component.find("releases/release")
        assert release.get("version") == q.project_version(args), release.attrib

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop)
        entry = entry["Desktop Entry"]
        assert entry["Categories"] == "Game;LogicGame;"
        command = entry["Exec"].split()[0]
        assert os.access(os.path.join(prefix, "bin", command), os.X_OK), command
        assert component.findtext("provides/binary") == command

        icons = os.path.join(share, "icons", "hicolor")
        for size in ICON_SIZES:
            path = os.path.join(icons, "%dx%d" % (size, size), "apps", entry["Icon"] + ".png")
            assert png_size(path) == (size, size), path
        svg = ElementTree.parse(os.path.join(icons, "scalable", "apps", entry["Icon"] + ".svg"))
        assert svg.getroot().tag == "{http://www.w3.org/2000/svg}svg"
    finally:
        shutil.rmtree(prefix)


q.run(test)
