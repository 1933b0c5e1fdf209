#!/usr/bin/env python3
"""Solver figures: the search benchmark (the whole reachable space of the classic 4 x 5 puzzle),
then the time to prove each shipped level's optimum with the level tool, the levels with the most
steps and with the most positions marked, beside the tool's run on the smallest level (its
start-up).

    python3 scripts/bench/solver.py [--build build-release] [--runs 5]
"""
import argparse
import os
import re
import statistics
import subprocess
import time


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build-release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    subprocess.run([os.path.join(args.build, "bench", "searchBench")], check=True)
    tool = os.path.join(args.build, "tools", "quarn-level")

    levels = os.path.join(root, "data", "level")
    rows = []
    for pack in sorted(os.listdir(levels)):
        if not os.path.isdir(os.path.join(levels, pack)):
            continue
        for level in sorted(os.listdir(os.path.join(levels, pack))):
            path = os.path.join(levels, pack, level)
            if not os.path.isfile(os.path.join(path, "level.xml")):
                continue
            times = []
            for _ in range(args.runs):
                start = time.perf_counter()
                result = subprocess.run([tool, "solve", path], capture_output=True, text=True)
                times.append(1000 * (time.perf_counter() - start))
            steps = re.search(r"solved in (\d+) steps", result.stdout)
            positions = re.search(r"positions explored: (\d+)", result.stdout)
            rows.append((pack + "/" + level, int(steps.group(1)) if steps else None,
                         int(positions.group(1)) if positions else 0,
                         statistics.median(times)))
    most_positions = max(rows, key=lambda r: r[2])
    most_steps = max(rows, key=lambda r: r[1] or 0)
    smallest = min(rows, key=lambda r: r[2])
    print("%-28s %6s %10s %9s" % ("level", "steps", "positions", "ms"))
    for name, steps, positions, ms in rows:
        mark = "".join(["  <- the most positions" if name == most_positions[0] else "",
                        "  <- the most steps" if name == most_steps[0] else ""])
        print("%-28s %6s %10d %9.1f%s" % (name, steps, positions, ms, mark))
    for what, row in (("the most positions", most_positions), ("the most steps", most_steps)):
        print("%s over the smallest level (the tool's start-up): %.2f x"
              % (what, row[3] / smallest[3]))


if __name__ == "__main__":
    main()
