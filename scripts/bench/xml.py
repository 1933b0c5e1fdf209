#!/usr/bin/env python3
"""The 10 MB level read and destroyed: the game's reader, the document model alone (the tree
built without reading) and pugixml, on the C library's allocator (xmlBench) and on mimalloc
(xmlBenchGameAllocator). Each benchmark runs in a process of its own, since what one leaves in
the C library's heap moves the next one's figure; the processes take turns, round after round,
pinned to one core. Prints each figure's median and its ratio to pugixml in the same round. A
build from before the model-alone benchmark gives the other two.

    python3 scripts/bench/xml.py [--build build-release] [--rounds 5] [--cpu 0]
"""
import argparse
import json
import os
import statistics
import subprocess

SUBJECTS = ("BM_quarnReader", "BM_quarnModelAlone", "BM_pugixml")
ALLOCATORS = (("C library", "xmlBench"), ("mimalloc", "xmlBenchGameAllocator"))


def median_ms(program, cpu, subject):
    """The median of five repetitions, or None when the program has no such benchmark."""
    out = subprocess.run(
        ["taskset", "-c", cpu, program, "--benchmark_filter=^%s/MB:10/free:1$" % subject,
         "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    if not out.strip():
        return None
    return next(b["cpu_time"] for b in json.loads(out)["benchmarks"]
                if b.get("aggregate_name") == "median")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build-release"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", default="0")
    args = parser.parse_args()
    times = {}
    for _ in range(args.rounds):
        for allocator, program in ALLOCATORS:
            for subject in SUBJECTS:
                times.setdefault((allocator, subject), []).append(
                    median_ms(os.path.join(args.build, "bench", program), args.cpu, subject))
    print("%-10s %-20s %9s %16s   %s" % ("allocator", "subject", "median", "x pugixml", "rounds"))
    for allocator, _ in ALLOCATORS:
        reference = times[(allocator, "BM_pugixml")]
        for subject in SUBJECTS:
            mine = times[(allocator, subject)]
            if None in mine:
                continue
            ratios = [m / r for m, r in zip(mine, reference)]
            print("%-10s %-20s %6.1f ms %16.2f   %s" % (
                allocator, subject[3:], statistics.median(mine), statistics.median(ratios),
                " ".join("%.1f" % m for m in mine)))


if __name__ == "__main__":
    main()
