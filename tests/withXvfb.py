#!/usr/bin/env python3
"""Runs a command under a private Xvfb server, so tests never share a display or its focus."""
import os
import subprocess
import sys


def start_xvfb():
    """A private Xvfb server and its display name, once it is ready."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
         "-screen", "0", "1280x1024x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def main():
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    try:
        code = subprocess.call(sys.argv[1:], env=env)
    finally:
        server.terminate()
        server.wait()
    sys.exit(code)


if __name__ == "__main__":
    main()
