#!/usr/bin/env python3
"""The largest source files, classes and functions under the given folders, by lines.

    sizes.py ROOT [FOLDER...] [--top N]      (default: tools, the top 5)

Files count every line; a class, struct or function runs from the line of its name to its
closing brace, as Universal Ctags (Debian's universal-ctags) finds them; lambdas count inside
their function.
"""
import argparse
import os
import subprocess

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("folders", nargs="*", default=["tools"])
parser.add_argument("--top", type=int, default=5)
args = parser.parse_args()
files = []
for folder in args.folders:
    for dp, dn, fn in os.walk(os.path.join(args.root, folder)):
        dn[:] = [d for d in dn if d != "fixtures"]
        files += sorted(os.path.join(dp, f) for f in fn if f.endswith((".cpp", ".hpp")))
sized = sorted(((sum(1 for _ in open(f, encoding="utf-8")), f) for f in files), reverse=True)
tags = subprocess.run(["ctags", "--fields=+neKZ", "--language-force=c++", "-f", "-"] + files,
                      capture_output=True, text=True, check=True).stdout
units = {"class": [], "function": []}
for line in tags.splitlines():
    name, path, *rest = line.split("\t")
    fields = dict(f.split(":", 1) for f in rest if ":" in f)
    kind = {"class": "class", "struct": "class", "function": "function"}.get(
        next((f for f in rest if f in ("class", "struct", "function")), ""))
    if not kind or name.startswith("__anon") or "end" not in fields:
        continue
    scope = fields.get("class", fields.get("struct", fields.get("namespace", "")))
    scope = "" if scope.startswith("__anon") else scope
    lines = int(fields["end"]) - int(fields["line"]) + 1
    units[kind].append((lines, "%s%s" % (scope + "::" if scope else "", name),
                        "%s:%s" % (os.path.relpath(path, args.root), fields["line"])))
rel = lambda f: os.path.relpath(f, args.root)
print("files:")
for n, f in sized[:args.top]:
    print("  %5d  %s" % (n, rel(f)))
for kind in ("class", "function"):
    print(kind + "es:" if kind == "class" else kind + "s:")
    for n, name, where in sorted(units[kind], reverse=True)[:args.top]:
        print("  %5d  %s  (%s)" % (n, name, where))
