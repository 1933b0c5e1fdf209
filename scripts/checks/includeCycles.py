#!/usr/bin/env python3
"""Include cycles among the modules of the given folders, for a layered tree.

    includeCycles.py ROOT [FOLDER...]

A module is NAME.hpp with NAME.cpp beside it; it uses another when either file includes the
other's header (found beside the including file first, else anywhere in the folders). Prints
each set of modules that use one another round in a circle, and fails when there is one.
"""
import os
import re
import sys

root = sys.argv[1]
folders = sys.argv[2:] or ["src", "tools", "tests", "bench", "fuzz"]
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
files = []
for folder in folders:
    for dp, dn, fn in os.walk(os.path.join(root, folder)):
        dn[:] = [d for d in dn if d != "fixtures"]
        files += [os.path.join(dp, f) for f in fn if f.endswith((".cpp", ".hpp"))]
byName = {}
for f in files:
    byName.setdefault(os.path.basename(f), []).append(f)


def module(f):
    return os.path.relpath(os.path.splitext(f)[0], root)


graph = {}
for f in files:
    here = graph.setdefault(module(f), set())
    for name in include.findall(open(f, encoding="utf-8").read()):
        found = byName.get(os.path.basename(name), [])
        same = [g for g in found if os.path.dirname(g) == os.path.dirname(f)]
        for g in same or found:
            if module(g) != module(f):
                here.add(module(g))

# The strongly connected components (Tarjan): each of more than one module is a cycle.
index, low, stack, onStack, cycles = {}, {}, [], set(), []
sys.setrecursionlimit(10000)


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    onStack.add(v)
    for w in graph.get(v, ()):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in onStack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        part = []
        while True:
            w = stack.pop()
            onStack.discard(w)
            part.append(w)
            if w == v:
                break
        if len(part) > 1:
            cycles.append(sorted(part))


for v in sorted(graph):
    if v not in index:
        visit(v)
for part in cycles:
    print("include cycle: " + " ".join(part))
print("%d modules, %d include lines followed, %d cycles" %
      (len(graph), sum(len(e) for e in graph.values()), len(cycles)))
sys.exit(1 if cycles else 0)
