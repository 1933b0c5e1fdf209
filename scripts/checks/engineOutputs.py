#!/usr/bin/env python3
"""Writes what the level tool's search and generator give on every shipped level and template,
under both rules and both metrics (the 472 runs an engine change must leave byte for byte):

    python3 scripts/checks/engineOutputs.py TOOL OUTDIR [--runs-at-once N] [--jobs N]
    diff -r BEFORE AFTER

Each run's standard output, standard error and exit status go to one file, and the positions
`generate` writes to a directory of its own.
"""
import argparse
import concurrent.futures
import os
import subprocess


def run(command, out_file, cwd=None):
    result = subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    with open(out_file, "w") as f:
        f.write(result.stdout)
        f.write("--- stderr\n" + result.stderr)
        f.write("--- status %d\n" % result.returncode)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("out")
    parser.add_argument("--runs-at-once", type=int, default=4)
    parser.add_argument("--jobs", type=int, default=3, help="generate's threads")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    out = os.path.abspath(args.out)
    variants = [(rules, metric) for rules in ("game", "classic") for metric in ("steps", "drags")]

    runs = []
    levels = os.path.join(root, "data", "level")
    for pack in sorted(os.listdir(levels)):
        for level in sorted(os.listdir(os.path.join(levels, pack)) if os.path.isdir(
                os.path.join(levels, pack)) else []):
            path = os.path.join("data", "level", pack, level)
            if not os.path.isfile(os.path.join(root, path, "level.xml")):
                continue
            for rules, metric in variants:
                name = "%s-%s-%s-%s.txt" % (pack.replace(" ", "_"), level, rules, metric)
                command = [tool, "solve", path, "--metric", metric]
                command += ["--classic"] if rules == "classic" else []
                runs.append((command, os.path.join(out, "solve", name), root))
    templates = os.path.join(root, "data", "templates")
    for name in sorted(os.listdir(templates)):
        for rules, metric in variants:
            here = os.path.join(out, "generate", "%s-%s-%s" % (name, rules, metric))
            os.makedirs(here, exist_ok=True)
            command = [tool, "generate", os.path.join(templates, name), "--metric", metric,
                       "--jobs", str(args.jobs)]
            command += ["--classic"] if rules == "classic" else []
            # Written where it runs, so that the paths it prints are the same whatever OUTDIR.
            runs.append((command, os.path.join(here, "output.txt"), here))
    os.makedirs(os.path.join(out, "solve"), exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(args.runs_at_once) as pool:
        for f in [pool.submit(run, *r) for r in runs]:
            f.result()
    print("%d runs written to %s" % (len(runs), out))


if __name__ == "__main__":
    main()
