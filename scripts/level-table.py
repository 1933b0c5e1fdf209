#!/usr/bin/env python3
"""Writes data/level/README.md: every shipped level with what `quarn-level solve` finds for it.

Run it after changing a level (scripts/make-levels.py); the tool tests compare the table with
the search, so a table left behind fails there.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

HEADER = """\
# The levels

Every pack and level that Quarn ships, with its shortest solutions under the game's rules as
`quarn-level solve` finds them:

- steps: one-cell steps of the held block (a step that pushes a chain of blocks counts once);
- drags: holds of one block, whatever path it takes and whatever it pushes;
- positions: the positions the search for the fewest steps explored.

A pack's levels rise in steps. To change a level, edit its map in `scripts/make-levels.py` and
run that script, then `scripts/make-art.sh` for the pictures and `scripts/level-table.py` for
this table, which the tool tests check against the search.

| Pack | Level | Steps | Drags | Positions |
|---|---|---:|---:|---:|
"""


def catalogue_names(directory):
    """Entries the game's catalogue takes, in its byte order."""
    return sorted((e.name for e in directory.iterdir() if "." not in e.name and e.is_dir()),
                  key=lambda n: n.encode())


def solve(tool, level, metric):
    result = subprocess.run([str(tool), "solve", str(level), "--metric", metric],
                            capture_output=True, text=True)
    solved = re.search(r": solved in (\d+) ", result.stdout)
    positions = re.search(r"^positions explored: (\d+)$", result.stdout, re.M)
    if result.returncode != 0 or not solved or not positions:
        raise RuntimeError(f"{level}: solve --metric {metric} gave status {result.returncode}:\n"
                           f"{result.stdout}{result.stderr}")
    return int(solved.group(1)), int(positions.group(1))


def row(tool, pack, level):
    steps, positions = solve(tool, level, "steps")
    drags, _ = solve(tool, level, "drags")
    return f"| {pack} | {level.name} | {steps} | {drags} | {positions} |\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", type=pathlib.Path,
                        default=ROOT / "build" / "tools" / "quarn-level")
    parser.add_argument("--level-dir", type=pathlib.Path, default=ROOT / "data" / "level")
    args = parser.parse_args()
    levels = [(pack, args.level_dir / pack / name)
              for pack in catalogue_names(args.level_dir)
              for name in catalogue_names(args.level_dir / pack)]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        rows = list(pool.map(lambda job: row(args.tool, *job), levels))
    readme = args.level_dir / "README.md"
    readme.write_text(HEADER + "".join(rows) + after_table(readme))
    return 0


def after_table(readme):
    """What the README says after its table (other sections are kept as they are)."""
    if not readme.exists():
        return ""
    lines = readme.read_text().splitlines(keepends=True)
    header_end = len(HEADER.splitlines())
    rest = lines[header_end:]
    while rest and rest[0].startswith("|"):
        rest.pop(0)
    return "".join(rest)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        sys.exit(str(e))
