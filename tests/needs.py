#!/usr/bin/env python3
"""Runs a test's command once the programs it needs are found; a missing one fails the test at
once, in one line naming it, instead of as a hang or a trace half-way through.

Usage: needs.py PROGRAM[,PROGRAM...] COMMAND [ARGUMENT...]
"""
import os
import shutil
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    missing = [name for name in sys.argv[1].split(",") if name and shutil.which(name) is None]
    if missing:
        sys.exit("this test needs %s, not found on PATH" % " and ".join(missing))
    os.execvp(sys.argv[2], sys.argv[2:])


main()
