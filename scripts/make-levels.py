#!/usr/bin/env python3
"""Writes every shipped level.xml under data/level/ from the maps below (--check: only compare).

Map legend: '#' wall, '.' floor, an upper-case letter a square of that block at the start, the
same letter in lower case a target cell of its squares. A block's squares go to its target
cells in the same arrangement (one target each), unless the block is marked "choices": then
every square may end on any of its letter's target cells. Targets that lie under another
block's start go in the optional "goal" map, where only lower-case letters count.
"""

import argparse
import pathlib
import sys

CELL = 40

PACKS = {
    "1 Basics": [
        dict(name="1 Slide", escape="cursorWave", start="""
#######
#.....#
#.A..a#
#.....#
#######
"""),
        dict(name="2 Push", escape="progressiveBlur", start="""
#########
#A.BCa..#
#########
"""),
        dict(name="3 Walls", escape="flip3d", start="""
#########
#A..#...#
###.#.#.#
#...#.#.#
#.###.#.#
#.....#a#
#########
"""),
        dict(name="4 Rails", escape="cursorWave", blocks=dict(H="horizontal", V="vertical"),
             start="""
##########
#A..######
#..#######
##H.######
#...V...a#
#..#.#...#
##########
"""),
        dict(name="5 Ghosts", escape="progressiveBlur", solidity=dict(A=1, B=1, C=1, D=1),
             start="""
#########
#A.BCD.a#
#########
"""),
        dict(name="6 Choices", escape="flip3d", choices="A", start="""
#######
#..#.a#
#A.#..#
#.....#
#a.#.a#
#######
"""),
        dict(name="7 Big block", escape="cursorWave", start="""
#########
#AA.....#
#AA.....#
#...##..#
#...##aa#
#.....aa#
#########
"""),
    ],
    "2 Puzzles": [
        dict(name="1 Swap", escape="flip3d", start="""
#######
#AB.ba#
###.###
#######
"""),
        dict(name="2 Parking", escape="progressiveBlur",
             blocks=dict(R="horizontal", H="horizontal", K="horizontal", L="horizontal",
                         V="vertical", W="vertical"),
             start="""
########
#.HH...#
#..V...#
#RRV.W.#
#.KKKW.#
#....W.#
#...LL.#
########
""", goal="""
########
#......#
#......#
#....rr#
#......#
#......#
#......#
########
"""),
        dict(name="3 Crossing", escape="cursorWave",
             blocks=dict(A="horizontal", B="vertical", P="vertical"),
             solidity=dict(A=1, B=1), start="""
#######
#.....#
#A.BPa#
#..S..#
#..b..#
#######
"""),
        dict(name="4 Corner", escape="flip3d", start="""
########
#AA.B..#
#A..C..#
#..##..#
#...#aa#
#...#a.#
########
"""),
    ],
}


def grid(text):
    rows = [line for line in text.strip("\n").split("\n")]
    if len({len(r) for r in rows}) != 1:
        raise ValueError("rows of different lengths")
    return rows


def cells_of(rows, wanted):
    return [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == wanted]


def level_xml(spec):
    start = grid(spec["start"])
    goal = grid(spec["goal"]) if "goal" in spec else start
    width, height = len(start[0]), len(start)
    if len(goal) != height or len(goal[0]) != width:
        raise ValueError("the goal map is not the size of the start map")
    for x in range(width):
        for y in range(height):
            if (x in (0, width - 1) or y in (0, height - 1)) and start[y][x] != "#":
                raise ValueError(f"cell ({x}, {y}) of the edge is not a wall")

    lines = [
        f'<plateau sizex="{CELL}" sizey="{CELL}" casex="{width}" casey="{height}"/>',
        '<background src="background.png"/>',
        '<foreground src="foreground.png"/>',
        '<winEffect predefined="cursorWave"/>',
        f'<escapeEffect predefined="{spec["escape"]}"/>',
        '<block type="fixed">',
    ]
    lines += [f'    <carre x="{x}" y="{y}"/>' for x, y in cells_of(start, "#")]
    lines.append("</block>")

    letters = sorted({c for row in start for c in row if c.isupper()})
    for letter in letters:
        squares = cells_of(start, letter)
        targets = sorted(set(cells_of(start, letter.lower()) + cells_of(goal, letter.lower())),
                         key=lambda p: (p[1], p[0]))
        if letter in spec.get("choices", ""):
            per_square = [targets for _ in squares]
        elif not targets:
            per_square = [[] for _ in squares]
        else:
            if len(targets) != len(squares):
                raise ValueError(f"block {letter} has {len(squares)} squares and "
                                 f"{len(targets)} targets")
            dx, dy = targets[0][0] - squares[0][0], targets[0][1] - squares[0][1]
            if any((tx - sx, ty - sy) != (dx, dy)
                   for (sx, sy), (tx, ty) in zip(squares, targets)):
                raise ValueError(f"the targets of block {letter} are not its shape")
            per_square = [[t] for t in targets]
        attributes = ' type="movable"'
        direction = spec.get("blocks", {}).get(letter)
        if direction:
            attributes += f' direction="{direction}"'
        solidity = spec.get("solidity", {}).get(letter)
        if solidity:
            attributes += f' solidity="{solidity}"'
        lines.append(f"<block{attributes}>")
        for (x, y), ends in zip(squares, per_square):
            if not ends:
                lines.append(f'    <carre x="{x}" y="{y}"/>')
                continue
            lines.append(f'    <carre x="{x}" y="{y}">')
            lines += [f'        <possibleEndPosition x="{tx}" y="{ty}"/>' for tx, ty in ends]
            lines.append("    </carre>")
        lines.append("</block>")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="report level files that differ from the maps instead of writing")
    parser.add_argument("--level-dir", default=pathlib.Path(__file__).resolve().parent.parent
                        / "data" / "level", type=pathlib.Path)
    args = parser.parse_args()
    stale = []
    for pack, levels in PACKS.items():
        for spec in levels:
            path = args.level_dir / pack / spec["name"] / "level.xml"
            try:
                text = level_xml(spec)
            except ValueError as e:
                sys.exit(f"{pack}/{spec['name']}: {e}")
            if args.check:
                if not path.exists() or path.read_text() != text:
                    stale.append(str(path))
                continue
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print("level files that differ from scripts/make-levels.py:", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
