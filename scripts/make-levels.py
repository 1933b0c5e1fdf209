#!/usr/bin/env python3
"""Writes every shipped level.xml under data/level/ from the maps below (--check: only compare).

Map legend: '#' wall, '.' floor, an upper-case letter a square of that block at the start, the
same letter in lower case a target cell of its squares. A block's squares go to its target
cells in the same arrangement (one target each), unless the block is in "choices": then every
square may end on any of its letter's target cells. Targets that lie under another block's
start go in the optional "goal" map, where only lower-case letters count.

Each level names its win effect ("win") and its escape effect ("escape"); "horizontal" and
"vertical" list the blocks that move only that way, "solidity" gives blocks that pass through
the blocks of the same number. A pack's levels are listed by rising optimal steps (see
scripts/level-table.py), and the browser shows 8 of them at most.
"""

import argparse
import pathlib
import sys

CELL = 40

PACKS = {
    "1 Basics": [
        dict(name="1 Slide", win="cursorWave", escape="cursorWave", start="""
#######
#.....#
#.A..a#
#.....#
#######
"""),
        dict(name="2 Colours", win="NONE", escape="progressiveBlur", start="""
#######
#..a..#
#.B.A.#
#..b..#
#######
"""),
        dict(name="3 Choices", win="cursorWave", escape="flip3d", choices="A", start="""
#########
#a.....a#
#.......#
#...A...#
#.......#
#a.....a#
#########
"""),
        dict(name="4 Push", win="cursorWave", escape="NONE", start="""
###########
#A.BC..abc#
###########
"""),
        dict(name="5 Walls", win="NONE", escape="flip3d", start="""
########
#A#...a#
#.#.####
#..B...#
########
"""),
        dict(name="6 Rails", win="cursorWave", escape="progressiveBlur", horizontal="H",
             vertical="V", start="""
##########
#A..######
#..#######
##H.######
#...V...a#
#..#.#...#
##########
"""),
        dict(name="7 Ghosts", win="cursorWave", escape="cursorWave",
             solidity=dict(A=1, B=1, C=1, D=1, E=1), start="""
#########
#A..BC..#
#######D#
#a...E..#
#########
"""),
        dict(name="8 Big block", win="NONE", escape="flip3d", start="""
############
#AA..#.....#
#AA..#.....#
#....B.....#
#....C.....#
######.....#
#aa........#
#aa........#
############
"""),
    ],
    "2 Puzzles": [
        dict(name="1 Swap", win="cursorWave", escape="flip3d", start="""
#######
#AB.ba#
###.###
#######
"""),
        dict(name="2 Crossing", win="NONE", escape="cursorWave", horizontal="A", vertical="BP",
             solidity=dict(A=1, B=1), start="""
#######
#.....#
#A.BPa#
#..S..#
#..b..#
#######
"""),
        dict(name="3 Corner", win="cursorWave", escape="progressiveBlur", start="""
########
#AA.B..#
#A..C..#
#..##..#
#...#aa#
#...#a.#
########
"""),
        dict(name="4 Box", win="cursorWave", escape="NONE", start="""
#########
#..C.####
#BCC....#
#B......#
#B.AA...#
#..A.####
#########
""", goal="""
#########
#....####
#....aab#
#....acb#
#....ccb#
#....####
#########
"""),
        dict(name="5 Shunting", win="NONE", escape="flip3d", start="""
############
#####.######
#ABCD......#
############
""", goal="""
############
############
#......dcba#
############
"""),
        dict(name="6 Ghost guard", win="cursorWave", escape="progressiveBlur",
             solidity=dict(G=1, H=1, I=1, J=1), start="""
######
#BAAC#
#BAAC#
#DEEF#
#DGHF#
#I..J#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="7 Ghost lot", win="NONE", escape="cursorWave", horizontal="RBG",
             vertical="ACDEFHI", solidity=dict(C=1, G=1, H=1, R=1), start="""
##########
#.IGG.C###
#.IADFC###
#RRADFCrr#
#..EDH.###
#..E.H.###
#..EBB.###
##########
"""),
        dict(name="8 Two exits", win="cursorWave", escape="flip3d", horizontal="RABFIK",
             vertical="SCDEGHJ", start="""
##########
#...SFF###
#.GJSKK###
#.GJRRDrr#
#.CHAAD###
#.CHBBE###
#..II.E###
####s#####
####s#####
##########
"""),
    ],
    "3 Parking": [
        dict(name="1 Morning", win="cursorWave", escape="progressiveBlur", horizontal="RBCEH",
             vertical="ADFG", start="""
##########
#.EEHHH###
#......###
#..RR.Frr#
#.BBBAF###
#G..DAF###
#G..DCC###
##########
"""),
        dict(name="2 School run", win="NONE", escape="cursorWave", horizontal="RABEH",
             vertical="CDFG", start="""
##########
#.D..HH###
#.D..F.###
#.RRCF.rr#
#.G.CF.###
#.GBBEE###
#...AA.###
##########
"""),
        dict(name="3 Market day", win="cursorWave", escape="flip3d", horizontal="RBFGJK",
             vertical="ACDEHI", start="""
##########
#IEGGJJ###
#IE.D..###
#.RRD..rr#
#H.KKA.###
#HCBBA.###
#.CFF..###
##########
"""),
        dict(name="4 Lunch hour", win="NONE", escape="NONE", horizontal="RABCDFI", vertical="EGH",
             start="""
##########
#...BB.###
#II.GE.###
#.RRGE.rr#
#FFFGCC###
#H..DDD###
#H.AA..###
##########
"""),
        dict(name="5 Roadworks", win="cursorWave", escape="progressiveBlur", horizontal="RDHIK",
             vertical="ABCEFGJ", start="""
##########
#DD...C###
#..KKGC###
#RRA.G.rr#
#EJAHHF###
#EJA.BF###
#III.BF###
##########
"""),
        dict(name="6 Late shift", win="NONE", escape="cursorWave", horizontal="RABCDEF",
             vertical="GHIJK", start="""
##########
#DDDI.G###
#..HIJG###
#RRH.J.rr#
#KFFF..###
#KCCAAA###
#.EEBB.###
##########
"""),
        dict(name="7 Match day", win="cursorWave", escape="flip3d", horizontal="RBCFGJ",
             vertical="ADEHIKLM", start="""
##########
#D.GGEK###
#D..MEK###
#ARRME.rr#
#AILBBH###
#AILCCH###
#.FF.JJ###
##########
"""),
        dict(name="8 Gridlock", win="NONE", escape="NONE", horizontal="RCEH", vertical="ABDFGIJK",
             start="""
##########
#.ICC..###
#.IJKHH###
#RRJK.Brr#
#EE.FGB###
#..DFGA###
#..D..A###
##########
"""),
    ],
    "4 Classics": [
        dict(name="1 Eight", win="cursorWave", escape="flip3d", start="""
#####
#ABC#
#DEF#
#GH.#
#####
""", goal="""
#####
#...#
#...#
#..a#
#####
"""),
        dict(name="2 Low tray", win="NONE", escape="progressiveBlur", start="""
#######
#BAACD#
#BAACD#
#EFFGH#
#I...J#
#######
""", goal="""
#######
#.....#
#.....#
#.aa..#
#.aa..#
#######
"""),
        dict(name="3 Fifteen", win="cursorWave", escape="NONE", start="""
######
#ABCD#
#EFGH#
#IJKL#
#MNO.#
######
""", goal="""
######
#....#
#....#
#....#
#...a#
######
"""),
        dict(name="4 Foal", win="cursorWave", escape="cursorWave", start="""
######
#BAAC#
#BAAC#
#DEFG#
#H..I#
######
""", goal="""
######
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="5 Two guards", win="NONE", escape="flip3d", start="""
######
#BAAC#
#BAAC#
#DEFG#
#HIJK#
#L..M#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="6 Three bars", win="cursorWave", escape="progressiveBlur", start="""
######
#BAAC#
#BAAC#
#DDEE#
#FGHI#
#J..K#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="7 Stable", win="NONE", escape="cursorWave", start="""
######
#HAAG#
#CAAG#
#EEJJ#
#BIID#
#F..D#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="8 Red donkey", win="cursorWave", escape="flip3d", start="""
######
#BAAC#
#BAAC#
#DEEF#
#DGHF#
#I..J#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
    ],
    "5 Marathon": [
        dict(name="1 Two ways", win="NONE", escape="flip3d", horizontal="RABHIJ",
             vertical="SCDEFGK", start="""
##########
#K.III.###
#K..S..###
#RRGS.Drr#
#.CGBBD###
#.CAAEF###
#JJHHEF###
####s#####
####s#####
##########
"""),
        dict(name="2 Rush", win="cursorWave", escape="progressiveBlur", horizontal="RACIKL",
             vertical="BDEFGHJ", start="""
##########
#II.E..###
#...E.H###
#RRBDJHrr#
#KKBDJG###
#F.BCCG###
#F.AALL###
##########
"""),
        dict(name="3 Jam", win="NONE", escape="cursorWave", horizontal="RBDGHJK", vertical="ACEFI",
             start="""
##########
#JJF.BB###
#KKF...###
#RRF..Crr#
#I.GG.C###
#IDDE.A###
#HHHE.A###
##########
"""),
        dict(name="4 Deadlock", win="cursorWave", escape="NONE", horizontal="RDEJ",
             vertical="ABCFGHIK", start="""
##########
#...K..###
#..CK..###
#RRCF.Arr#
#EECFBA###
#IHJJBG###
#IHDDBG###
##########
"""),
        dict(name="5 Wide pass", win="cursorWave", escape="flip3d", start="""
#######
#AAHHG#
#AABFG#
#JJBFE#
#ICD..#
#######
""", goal="""
#######
#.....#
#.....#
#...aa#
#...aa#
#######
"""),
        dict(name="6 Tall tower", win="NONE", escape="progressiveBlur", start="""
######
#IAAC#
#HAAC#
#HBLJ#
#DDLJ#
#KKEE#
#G..F#
######
""", goal="""
######
#....#
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="7 Mule", win="cursorWave", escape="cursorWave", start="""
######
#DAAB#
#DAAB#
#GGEF#
#CCHH#
#I..J#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
        dict(name="8 Summit", win="NONE", escape="flip3d", start="""
######
#HAAF#
#DAAJ#
#DCII#
#BCEE#
#B..G#
######
""", goal="""
######
#....#
#....#
#....#
#.aa.#
#.aa.#
######
"""),
    ],
}


WIN_EFFECTS = ("NONE", "cursorWave")
ESCAPE_EFFECTS = ("NONE", "cursorWave", "progressiveBlur", "flip3d")
KEYS = {"name", "win", "escape", "start", "goal", "horizontal", "vertical", "solidity", "choices"}
# The board window must fit the smallest screen the game is meant for.
SCREEN = (1280, 1024)
# What a level directory holds when this script and the level tool made it.
MADE_FILES = {"level.xml", "background.png", "foreground.png", "snapshot.png"}


def grid(text):
    rows = text.strip("\n").split("\n")
    if len({len(r) for r in rows}) != 1:
        raise ValueError("rows of different lengths")
    return rows


def cells_of(rows, wanted):
    return [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == wanted]


def block_attributes(plan, letter):
    attributes = ' type="movable"'
    if letter in plan.get("horizontal", ""):
        attributes += ' direction="horizontal"'
    elif letter in plan.get("vertical", ""):
        attributes += ' direction="vertical"'
    solidity = plan.get("solidity", {}).get(letter)
    if solidity:
        attributes += f' solidity="{solidity}"'
    return attributes


def level_xml(plan):
    unknown = set(plan) - KEYS
    if unknown:
        raise ValueError(f"unknown keys {', '.join(sorted(unknown))}")
    if plan["win"] not in WIN_EFFECTS:
        raise ValueError(f"win effect {plan['win']} is not one of {', '.join(WIN_EFFECTS)}")
    if plan["escape"] not in ESCAPE_EFFECTS:
        raise ValueError(f"escape effect {plan['escape']} is not one of "
                         f"{', '.join(ESCAPE_EFFECTS)}")
    start = grid(plan["start"])
    goal = grid(plan["goal"]) if "goal" in plan else start
    width, height = len(start[0]), len(start)
    if len(goal) != height or len(goal[0]) != width:
        raise ValueError("the goal map is not the size of the start map")
    if width * CELL > SCREEN[0] or height * CELL > SCREEN[1]:
        raise ValueError(f"a board of {width}x{height} cells does not fit a screen of "
                         f"{SCREEN[0]}x{SCREEN[1]} pixels")
    for x in range(width):
        for y in range(height):
            if (x in (0, width - 1) or y in (0, height - 1)) and start[y][x] != "#":
                raise ValueError(f"cell ({x}, {y}) of the edge is not a wall")
    letters = sorted({c for row in start for c in row if c.isupper()})
    named = set(plan.get("horizontal", "") + plan.get("vertical", "") + plan.get("choices", ""))
    named |= set(plan.get("solidity", {}))
    named |= {c.upper() for row in start + goal for c in row if c.islower()}
    if named - set(letters):
        raise ValueError(f"no block {', '.join(sorted(named - set(letters)))} on the map")

    lines = [
        f'<plateau sizex="{CELL}" sizey="{CELL}" casex="{width}" casey="{height}"/>',
        '<background src="background.png"/>',
        '<foreground src="foreground.png"/>',
        f'<winEffect predefined="{plan["win"]}"/>',
        f'<escapeEffect predefined="{plan["escape"]}"/>',
        '<block type="fixed">',
    ]
    lines += [f'    <carre x="{x}" y="{y}"/>' for x, y in cells_of(start, "#")]
    lines.append("</block>")

    for letter in letters:
        squares = cells_of(start, letter)
        targets = sorted(set(cells_of(start, letter.lower()) + cells_of(goal, letter.lower())),
                         key=lambda p: (p[1], p[0]))
        if letter in plan.get("choices", ""):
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
        lines.append(f"<block{block_attributes(plan, letter)}>")
        for (x, y), ends in zip(squares, per_square):
            if not ends:
                lines.append(f'    <carre x="{x}" y="{y}"/>')
                continue
            lines.append(f'    <carre x="{x}" y="{y}">')
            lines += [f'        <possibleEndPosition x="{tx}" y="{ty}"/>' for tx, ty in ends]
            lines.append("    </carre>")
        lines.append("</block>")
    return "\n".join(lines) + "\n"


def unmade_directories(level_dir):
    """Pack and level directories on disk that no map makes."""
    found = []
    if not level_dir.is_dir():
        return found
    for pack in sorted(p for p in level_dir.iterdir() if p.is_dir()):
        if pack.name not in PACKS:
            found.append(pack)
            continue
        names = {plan["name"] for plan in PACKS[pack.name]}
        found += [level for level in sorted(pack.iterdir())
                  if level.is_dir() and level.name not in names]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="report level files that differ from the maps instead of writing")
    parser.add_argument("--level-dir", default=pathlib.Path(__file__).resolve().parent.parent
                        / "data" / "level", type=pathlib.Path)
    args = parser.parse_args()
    stale = []
    for pack, levels in PACKS.items():
        for plan in levels:
            path = args.level_dir / pack / plan["name"] / "level.xml"
            try:
                text = level_xml(plan)
            except (ValueError, KeyError) as e:
                sys.exit(f"{pack}/{plan['name']}: {e}")
            if args.check:
                if not path.exists() or path.read_text() != text:
                    stale.append(str(path))
                continue
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    unmade = unmade_directories(args.level_dir)
    if not args.check:
        # A level taken out of the maps goes with its pictures; anything else is left alone.
        for level in [d for d in unmade if d.parent != args.level_dir]:
            if {f.name for f in level.iterdir()} <= MADE_FILES:
                for f in level.iterdir():
                    f.unlink()
                level.rmdir()
                unmade.remove(level)
    if stale:
        print("level files that differ from scripts/make-levels.py:", *stale, sep="\n  ")
    if unmade:
        print("directories that scripts/make-levels.py does not make:", *map(str, unmade),
              sep="\n  ")
    return 1 if stale or (unmade and args.check) else 0


if __name__ == "__main__":
    sys.exit(main())
