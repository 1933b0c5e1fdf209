"""Level directories with bad values, played through the browser: each is reported in one line
or plays, and the game always ends with status 0, never with a crash or a hang."""
import functools
import os
import random
import resource
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

import quarntest as q

REPORT = "Erreur dans la description du niveau:"
CASE = "QUARN_BAD_LEVEL"  # set for a run of one refused level

# A 6 x 4 board of 32-pixel cells: walls around, one movable square at (1, 1) whose target is
# (3, 1). Dragging it two cells right solves the level.
WALLS = "".join('<carre x="%d" y="%d"/>' % (x, y) for x in range(6) for y in range(4)
                if x in (0, 5) or y in (0, 3))
BODY = ('<plateau sizex="32" sizey="32" casex="6" casey="4"/>\n<block type="fixed">%s</block>\n'
        '<block><carre x="1" y="1"><possibleEndPosition x="3" y="1"/></carre></block>\n' % WALLS)
BOARD = (192, 128)
SOLVE = ((48, 48), (112, 48))


def png(width, height, colour, claimed=None, packed=None):
    """A PNG of one colour, written by hand: no imaging package is needed. Its header may claim
    another size than its pixels have; `packed` may give its compressed rows ready made."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", *(claimed or (width, height)), 8, 2, 0, 0, 0)  # 8-bit RGB
    row = b"\0" + bytes(colour) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", packed or zlib.compress(row * height)) + chunk(b"IEND", b""))


def bmp(width, height, colour):
    """A 24-bit BMP of one colour, rows from the bottom, each padded to four bytes."""
    row = bytes(reversed(colour)) * width
    row += bytes(-len(row) % 4)
    pixels = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                          0, 0) + pixels)


def tga(width, height, colour):
    """An uncompressed 24-bit TGA of one colour."""
    return (struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
            + bytes(reversed(colour)) * (width * height))


def gif(width, height, colour):
    """A GIF of one colour: a palette of four, and every pixel's code after a clear code, so the
    codes stay three bits and no compression is needed."""
    bits = 0
    count = 0
    data = bytearray()
    for code in [4, 0] * (width * height) + [5]:
        bits |= code << count
        count += 3
        while count >= 8:
            data.append(bits & 0xff)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
            + bytes(colour) + bytes(9) + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
            + b"\2" + blocks + b"\0;")


@functools.lru_cache(maxsize=None)
def png_bomb():
    """A quarter of a megabyte of PNG that declares 9000 x 9000 pixels, every one of them there:
    more than the largest board either way."""
    side = 9000
    packer = zlib.compressobj(9)
    row = bytes(1 + 3 * side)
    return png(side, side, BLACK,
               packed=b"".join(packer.compress(row) for _ in range(side)) + packer.flush())


def ten_thousand_blocks():
    """100 x 101 cells of 6 pixels: a row of 100 movable squares, a free row, then 9,900 fixed
    blocks of one square. The first movable square's target is the cell below it."""
    parts = ['<plateau sizex="6" sizey="6" casex="100" casey="101"/>',
             '<block><carre x="0" y="0"><possibleEndPosition x="0" y="1"/></carre></block>']
    parts += ['<block><carre x="%d" y="0"/></block>' % x for x in range(1, 100)]
    parts += ['<block type="fixed"><carre x="%d" y="%d"/></block>' % (x, y)
              for y in range(2, 101) for x in range(100)]
    assert len(parts) == 10001
    return "\n".join(parts).encode()


def shows(colour, where, what):
    """A check of the board's screenshot: the pixel at `where` has about this colour."""
    def check(picture):
        seen = picture.at(*where)
        assert all(abs(a - b) < 40 for a, b in zip(seen, colour)), (what, seen)
    return check


def both(*checks):
    def check(picture):
        for c in checks:
            c(picture)
    return check


BLACK, WHITE, GREEN = (0, 0, 0), (255, 255, 255), (0, 200, 0)
JUNK = random.Random(6).randbytes(20000)

# Pictures the decoders that SFML bundles cannot take: a Radiance HDR file whose first scanline
# is cut short (the decoder loops for ever), a JPEG that trips an assertion in the decoder, a
# BMP that declares 33 million x 12 pixels.
HDR = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 16\n\x02\x02\x00\x10"
with open(os.path.join(q.HERE, "..", "fixtures", "jpeg-assert.jpg"), "rb") as f:
    JPEG_ASSERT = f.read()
BMP_BOMB = (b"BM" + struct.pack("<IHHI", 74, 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, 33554432, 12, 1, 32, 0, 0, 2835, 2835, 0, 0)
            + bytes(20))
# A GIF whose screen is 65,535 pixels a side, with nothing behind its header.
GIF_BOMB = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0) + b";"
FIFO = q.Special(q.Special.FIFO)
PICTURES = '<background src="b.png"/><foreground src="f.png"/>'
NO_PICTURES = both(shows(BLACK, (100, 100), "no background"),
                   shows(WHITE, (48, 48), "a white square"))
# The covers of the packs of the played levels, in turn: none of them loads, the third being
# larger than the browser takes.
COVERS = [HDR, JPEG_ASSERT, lambda: png(2049, 2049, GREEN), FIFO, BMP_BOMB]

# What the reader says of a document it rejects.
READER = {'error "<" expected', "error end of file", "error we lack a text", 'error "=" expected',
          'error ">" expected', "incorrect close tags", "error: end of tags ",
          "error nesting too deep"}

# Levels the game refuses: the name of the level, its level.xml (bytes, None for a directory in
# its place, or a special file) and the report's message (None: any of the reader's; UNOPENED:
# the one for a file that cannot be opened as a description).
UNOPENED = object()
REFUSED = [
    ("zero", BODY.encode() + b'<plateau sizex="0"/>', "error invalid board size"),
    ("negative", BODY.encode() + b'<plateau casey="-4"/>', "error invalid board size"),
    ("huge", b'<plateau sizex="1e12"/>', "error number out of range"),
    ("too wide", b'<plateau sizex="65536" casex="65536"/>', "error invalid board size"),
    ("far", BODY.encode() + b'<block><carre x="1e9" y="2"/></block>', "error number out of range"),
    ("deep", b"<a>" * 100000 + b"</a>" * 100000, "error nesting too deep"),
    ("junk", JUNK, None),
    ("tag junk", b"<plateau " + JUNK, None),
    ("crlf", BODY.replace("\n", "\r\n").encode(), 'error "<" expected'),
    ("many squares", b'<plateau sizex="1" sizey="1"/>' + b"<block><carre/></block>" * 70000,
     "error too many squares"),
    # No regular file of at most 256 MB: none blocks, none is read through.
    ("directory", None, UNOPENED),
    ("fifo", FIFO, UNOPENED),
    ("device", q.Special("/dev/zero"), UNOPENED),
    ("sparse", q.Special(8 << 30), UNOPENED),
]

# Progress files that cannot be read whole: the game goes on without a list, and a win leaves
# them as they are.
PROGRESS = [
    ("fifo progress", FIFO),
    ("device progress", q.Special("/dev/zero")),
    ("sparse progress", q.Special(8 << 30)),
]

# Levels that play. Each: name, level.xml, other files (bytes, a function that makes them or a
# special file), board size, a check of the board's look, and how to end it: solve or leave.
PLAYED = [
    ("far square", BODY + '<block><carre x="5000" y="-3000"/></block>', {}, BOARD,
     shows(WHITE, (48, 48), "the movable square"), "solve"),
    ("ten thousand", ten_thousand_blocks(), {}, (600, 606),
     shows(WHITE, (3, 3), "the first movable square"), ((3, 3), (3, 9))),
    ("fifty megabytes", BODY + ("\t" * 99 + "\n") * (50 * 1024 * 1024 // 100), {}, BOARD,
     shows(WHITE, (48, 48), "the movable square"), "solve"),
    ("nested", "<note>" * 4000 + "</note>" * 4000 + BODY, {}, BOARD,
     shows(WHITE, (48, 48), "the movable square"), "solve"),
    ("missing pictures", '<background src="none.png"/><foreground src="none.png"/>' + BODY, {},
     BOARD, shows(WHITE, (48, 48), "a white square"), "solve"),
    ("corrupt pictures", '<background src="b.png"/><foreground src="f.png"/>' + BODY,
     {"b.png": JUNK, "f.png": png(192, 128, GREEN)[:60]}, BOARD,
     shows(WHITE, (48, 48), "a white square"), "solve"),
    # Headers that claim 100,000 x 100,000 pixels, with next to nothing behind them.
    ("claimed size", '<background src="b.png"/><foreground src="f.png"/>' + BODY,
     {"b.png": png(1, 1, GREEN, claimed=(100000, 100000)),
      "f.png": png(1, 1, GREEN, claimed=(100000, 100000))[:33]}, BOARD,
     shows(WHITE, (48, 48), "a white square"), "solve"),
    ("empty pictures", '<background src="b.png"/><foreground src="f.png"/>' + BODY,
     {"b.png": b"", "f.png": b""}, BOARD, shows(WHITE, (48, 48), "a white square"), "solve"),
    # Wider than the largest board, and than many graphics cards' textures: neither loads.
    ("wide pictures", '<background src="b.png"/><foreground src="f.png"/>' + BODY,
     {"b.png": png(20000, 128, (255, 0, 0)), "f.png": png(20000, 128, GREEN)}, BOARD,
     lambda p: (shows(BLACK, (100, 100), "no background")(p),
                shows(WHITE, (48, 48), "no foreground")(p)), "solve"),
    ("outside picture", '<background src="../../../img/accueil.png"/>' + BODY, {}, BOARD,
     shows(BLACK, (100, 100), "no picture from outside level/"), "solve"),
    # BMP, TGA and GIF pictures, whatever their names.
    ("BMP pictures", PICTURES + BODY, {"b.png": bmp(192, 128, (0, 0, 200)), "f.png": bmp(192, 128, GREEN)},
     BOARD, both(shows((0, 0, 200), (100, 100), "the background"),
                 shows(GREEN, (48, 48), "the square's piece")), "solve"),
    ("TGA pictures", PICTURES + BODY, {"b.png": tga(192, 128, (0, 0, 200)), "f.png": tga(192, 128, GREEN)},
     BOARD, both(shows((0, 0, 200), (100, 100), "the background"),
                 shows(GREEN, (48, 48), "the square's piece")), "solve"),
    ("GIF pictures", PICTURES + BODY, {"b.png": gif(192, 128, (0, 0, 200)), "f.png": gif(192, 128, GREEN)},
     BOARD, both(shows((0, 0, 200), (100, 100), "the background"),
                 shows(GREEN, (48, 48), "the square's piece")), "solve"),
    # Pictures in other formats, or larger than the largest board, whatever their names, and
    # files that are no pictures: none blocks, none is read through.
    ("HDR pictures", PICTURES + BODY, {"b.png": HDR, "f.png": HDR}, BOARD, NO_PICTURES, "solve"),
    ("JPEG assert", PICTURES + BODY, {"b.png": JPEG_ASSERT, "f.png": JPEG_ASSERT}, BOARD,
     NO_PICTURES, "solve"),
    ("BMP bomb", PICTURES + BODY, {"b.png": BMP_BOMB, "f.png": BMP_BOMB}, BOARD, NO_PICTURES,
     "solve"),
    ("GIF bomb", PICTURES + BODY, {"b.png": GIF_BOMB, "f.png": GIF_BOMB}, BOARD, NO_PICTURES,
     "solve"),
    ("PNG bomb", PICTURES + BODY, {"b.png": png_bomb, "f.png": png_bomb}, BOARD, NO_PICTURES,
     "solve"),
    ("FIFO pictures", PICTURES + BODY, {"b.png": FIFO, "f.png": FIFO}, BOARD, NO_PICTURES,
     "solve"),
]

# Wins recorded under what a player's system may impose. Each: name, a preparation of the run
# directory, what the game's process is started with, whether the win is recorded, and the lines
# the game writes on standard error.
SAVE_FAILED = "fichier de sauvegarde inexistant"
VSYNC = "Setting vertical sync not supported"  # the graphics library's, under Xvfb
OLD_PROGRESS = "level/pack/0 an earlier win\n"


def nobody():
    """Run as a user who is no owner of the run directory, as root would write everywhere."""
    os.setgid(65534)
    os.setuid(65534)


def size_limit(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def read_only_sav(record_mode):
    def prepare(directory):
        os.chmod(directory, 0o755)
        os.chmod(os.path.join(directory, "sav", "terminatedLevel.sav"), record_mode)
        os.chmod(os.path.join(directory, "sav"), 0o555)
    return prepare


AT_A_WIN = [
    ("read-only progress", read_only_sav(0o644), nobody, False, [SAVE_FAILED]),
    # Former bugs: under a file-size limit (ulimit -f) the game was killed by SIGXFSZ and left a
    # half-written file beside the record. The write fails: the old record stays whole, nothing
    # is left beside it, and one line says so.
    ("size limit", None, size_limit(10), False, [SAVE_FAILED]),
    ("size limit at the record's size", None, size_limit(len(OLD_PROGRESS)), False,
     [SAVE_FAILED]),
    ("size limit past the record", None, size_limit(len(OLD_PROGRESS) + 5), False,
     [SAVE_FAILED]),
    # Former bugs: no new file can be made beside the record, and the win was lost.
    ("read-only sav", read_only_sav(0o666), nobody, True, []),
]

# Another copy of the game holds the progress file's lock for good (stopped with Ctrl-Z while it
# recorded a win) when this one wins. Each: name, what the player does while the win waits,
# and the earliest and latest the win may be recorded, in seconds after the release that won.
# Former bugs: the game froze in the lock, its window dead and its close button without effect,
# and killing it lost the win.
PATIENCE = 1.0


def stretch(board):
    """The board window made twice as large: the game draws it again, the square on its
    target, though the win waits."""
    q.xdotool("windowsize", board, 2 * BOARD[0], 2 * BOARD[1])
    q.settle(0.3)
    shot = q.Picture(board)
    assert (shot.width, shot.height) == (2 * BOARD[0], 2 * BOARD[1])
    shows(WHITE, (224, 96), "the square on its target, drawn again")(shot)
    shows(BLACK, (96, 96), "the square's first cell, drawn again")(shot)


HELD_LOCK = [
    ("held lock", lambda board: None, PATIENCE, PATIENCE + 1),
    ("held lock, window drawn", stretch, PATIENCE, PATIENCE + 1),
    # The player will not wait: the win is recorded at once.
    ("held lock, window closed", lambda board: q.X11().close_window(board), 0, PATIENCE - 0.1),
    ("held lock, Escape", lambda board: q.key("Escape"), 0, PATIENCE - 0.1),
]

# Displays that cannot be opened, and the one line the game says it with (None: unset).
NO_DISPLAY = [
    ("display unset", None, "quarn: cannot open an X display: DISPLAY is not set"),
    ("empty display", "", "quarn: cannot open an X display: DISPLAY is not set"),
    ("malformed display", "no display here",
     'quarn: cannot open the X display "no display here"'),
    # Former bugs: the graphics library aborted the game (SIGABRT).
    ("no server", q.free_display(), 'quarn: cannot open the X display "%s"' % q.free_display()),
]

BROWSER = (640, 480)
ROWS = 8  # the browser lists this many levels of a pack


def make_levels(root, pack, levels, cover=None):
    """Writes the pack's levels, their names numbered first so that they list in this order, and
    its cover. Gives the levels' paths and the special files to make in the game's directory."""
    paths, special = [], []

    def put(relative, data):
        if isinstance(data, q.Special):
            special.append((os.path.join("level", relative), data))
            return
        with open(os.path.join(root, relative), "wb") as f:
            f.write(data() if callable(data) else data)

    os.makedirs(os.path.join(root, pack), exist_ok=True)
    if cover is not None:
        put(os.path.join(pack, "cover.png"), cover)
    for i, (name, description, files) in enumerate(levels):
        relative = os.path.join(pack, "%d %s" % (i + 1, name))
        os.makedirs(os.path.join(root, relative))
        if description is None:
            os.mkdir(os.path.join(root, relative, "level.xml"))
        else:
            put(os.path.join(relative, "level.xml"),
                description.encode() if isinstance(description, str) else description)
        for file, data in files.items():
            put(os.path.join(relative, file), data)
        paths.append("level/" + relative)
    return paths, special


def open_browser(game):
    browser = game.wait_window("Quarn", BROWSER, timeout=60)
    q.settle(1.5)  # the strip comes to rest
    return browser


def refused(args, root, name, description, message):
    levels = os.path.join(root, "refused " + name)
    paths, special = make_levels(levels, "pack", [(name, description, {})])
    game = q.Game(args, levels=levels, special=special)
    try:
        browser = open_browser(game)
        q.click(browser, 100, 265)
        assert game.wait_exit(60) == 0, name
        if message is UNOPENED:
            message = "error with the filename:%s/level.xml" % paths[0]
        expected = [REPORT + m for m in (READER if message is None else [message])]
        assert len(game.lines) == 1 and game.lines[0] in expected, (name, game.lines)
    finally:
        game.finish()
        shutil.rmtree(levels)


def no_display(args, root, name, display, line):
    """Without a display to open, the game says which in one line and ends with status 1,
    having touched nothing."""
    levels = os.path.join(root, name)
    make_levels(levels, "pack", [("one", BODY, {})])
    game = q.Game(args, levels=levels, progress="level/pack/1 one\n", env={"DISPLAY": display})
    try:
        assert game.wait_exit(10) == 1, (name, game.proc.returncode)
        game.wait_output()
        assert game.stderr == [line], (name, game.stderr)
        assert game.lines == [], (name, game.lines)
        assert game.progress() == b"level/pack/1 one\n"
        assert os.listdir(os.path.join(game.dir, "sav")) == ["terminatedLevel.sav"]
    finally:
        game.finish()
        shutil.rmtree(levels)


def win_recorded(args, root, name, prepare, preexec, recorded, complaint):
    """The level is solved, the game goes back to the browser and on: the progress file holds
    the win or is as it was, with nothing beside it but the lock if one could be made."""
    levels = os.path.join(root, name)
    paths, _ = make_levels(levels, "pack", [("one", BODY, {})])
    program = q.runnable_by_anyone(args.game) if preexec is nobody else None
    game = q.Game(args, levels=levels, progress=OLD_PROGRESS, prepare=prepare, preexec=preexec,
                  program=program)
    try:
        browser = open_browser(game)
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.settle(1)
        q.drag(board, *SOLVE)
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        q.settle(1)
        q.key("Escape")
        assert game.wait_exit(60) == 0, name
        game.wait_output()
        assert game.progress().decode() == OLD_PROGRESS + (paths[0] + "\n" if recorded else ""), \
            (name, game.progress())
        assert [line for line in game.stderr if line != VSYNC] == complaint, (name, game.stderr)
        beside = set(os.listdir(os.path.join(game.dir, "sav"))) - {"terminatedLevel.sav.lock"}
        assert beside == {"terminatedLevel.sav"}, (name, beside)
    finally:
        game.finish()
        shutil.rmtree(levels)
        if program is not None:
            shutil.rmtree(os.path.dirname(program))


def held_lock(args, root, name, action, earliest, latest):
    """The win waits for the lock at most its patience, the board's window alive meanwhile,
    and is recorded; the game goes on."""
    levels = os.path.join(root, name)
    paths, _ = make_levels(levels, "pack", [("one", BODY, {})])
    game = q.Game(args, levels=levels, progress=OLD_PROGRESS)
    lock = os.path.join(game.dir, "sav", "terminatedLevel.sav.lock")
    holder = subprocess.Popen(["flock", "--no-fork", lock, "sleep", "300"])
    try:
        while subprocess.run(["flock", "--nonblock", lock, "true"]).returncode == 0:
            q.settle(0.05)  # the other copy has not taken it yet
        browser = open_browser(game)
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.settle(1)
        q.press(board, *SOLVE[0])
        for i in range(1, 7):
            q.move(board, SOLVE[0][0] + (SOLVE[1][0] - SOLVE[0][0]) * i // 6, SOLVE[0][1])
        q.settle(0.3)
        record = []  # when the win reached the file, in seconds after the release

        def watch():
            while time.time() < released + 10 and not record and os.path.exists(game.dir):
                if game.progress().decode() != OLD_PROGRESS:
                    record.append(time.time() - released)
                time.sleep(0.01)
        released = time.time()
        q.xdotool("mouseup", 1)
        watcher = threading.Thread(target=watch)
        watcher.start()
        q.settle(0.1)
        action(board)
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        watcher.join()
        assert record and earliest <= record[0] <= latest, (name, record)
        assert game.progress().decode() == OLD_PROGRESS + paths[0] + "\n", game.progress()
        q.settle(1)
        q.key("Escape")
        assert game.wait_exit(60) == 0, name
        game.wait_output()
        assert [line for line in game.stderr if line != VSYNC] == [], (name, game.stderr)
        assert holder.poll() is None, "the other copy still holds the lock"
    finally:
        holder.kill()
        holder.wait()
        game.finish()
        shutil.rmtree(levels)


def progress_kept(args, root, name, kind):
    levels = os.path.join(root, name)
    make_levels(levels, "pack", [("one", BODY, {})])
    game = q.Game(args, levels=levels, special=[(os.path.join("sav", "terminatedLevel.sav"), kind)])
    try:
        before = os.lstat(game.progress_path())
        browser = open_browser(game)
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.settle(1)
        q.drag(board, *SOLVE)
        game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        q.settle(0.5)
        q.key("Escape")
        assert game.wait_exit(60) == 0, name
        after = os.lstat(game.progress_path())
        assert ((after.st_ino, after.st_mode, after.st_size, after.st_mtime_ns)
                == (before.st_ino, before.st_mode, before.st_size, before.st_mtime_ns)), name
    finally:
        game.finish()
        shutil.rmtree(levels)


def two_copies(args, root, name):
    """Two copies of the game in one player's directory, each started before the other's win:
    both wins are recorded."""
    levels = os.path.join(root, name)
    paths, _ = make_levels(levels, "pack", [("one", BODY, {}), ("two", BODY, {})])
    first = q.Game(args, levels=levels)
    second = None
    try:
        browsers = [open_browser(first)]
        second = q.Game(args, beside=first)
        browsers.append(second.wait_window("Quarn", BROWSER, other_than=browsers, timeout=60))
        q.settle(1.5)
        # The second copy wins first, then the first copy, whose list was read before that win.
        for game, copy, row in ((second, 1, 1), (first, 0, 0)):
            q.focus(browsers[copy])
            q.click(browsers[copy], 100, 265 + 30 * row)
            board = game.wait_window("Quarn", BOARD, timeout=60)
            q.settle(1)
            q.drag(board, *SOLVE)
            browsers[copy] = game.wait_window("Quarn", BROWSER, timeout=60,
                                              other_than=[board, browsers[1 - copy]])
            q.settle(1)
        for game, browser in ((first, browsers[0]), (second, browsers[1])):
            q.X11().close_window(browser)
            assert game.wait_exit(60) == 0, name
        assert sorted(first.progress().decode().split("\n")) == ["", paths[0], paths[1]], \
            first.progress()
    finally:
        if second is not None:
            second.finish()
        first.finish()
        shutil.rmtree(levels)


def line_feed_name(args, root, name):
    """A level whose name holds a line feed is left out of the browser: its win would be
    recorded as two lines, the first of them another level's."""
    levels = os.path.join(root, name)
    paths, _ = make_levels(levels, "pack", [("one", BODY, {})])
    hidden = os.path.join(levels, "pack", "1 one\nsolved too")
    os.mkdir(hidden)
    with open(os.path.join(hidden, "level.xml"), "w") as f:
        f.write(BODY)
    game = q.Game(args, levels=levels)
    try:
        browser = open_browser(game)
        shot = q.Picture(browser)
        assert shot.lit(35, 252, 320, 280) > 20, "the first level is listed"
        assert shot.lit(0, 282, 320, 480) == 0, "nothing is listed below it"
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.settle(1)
        q.drag(board, *SOLVE)
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        q.X11().close_window(browser)
        assert game.wait_exit(60) == 0, name
        assert game.progress().decode() == paths[0] + "\n", game.progress()
    finally:
        game.finish()
        shutil.rmtree(levels)


def long_names(args, root, name):
    """A pack named by 255 bytes and a level named by 255 bytes that are no UTF-8: the label fits
    under the cover, cut with an ellipsis, the level's name stays in its row, the level plays and
    its win is recorded, and neither name costs memory to speak of."""
    levels = os.path.join(root, name)
    pack = "(" + "W" * 254
    level = bytes(0x80 + i % 0x7f for i in range(255))
    directory = os.path.join(levels.encode(), pack.encode(), level)
    os.makedirs(directory)
    with open(os.path.join(directory, b"level.xml"), "w") as f:
        f.write(BODY)
    game = q.Game(args, levels=levels)
    try:
        browser = open_browser(game)
        shot = q.Picture(browser)
        lit = [x for x in range(640) if shot.lit(x, 202, x + 1, 240) > 0]
        assert lit and 300 - 76 <= lit[0] and lit[-1] <= 300 + 76, ("the label", lit[:1], lit[-1:])
        row = [x for x in range(640) if shot.lit(x, 252, x + 1, 280) > 0]
        assert row and row[0] >= 35 and row[-1] < 320, ("the level's name", row[:1], row[-1:])
        with open("/proc/%d/status" % game.proc.pid) as f:
            peak = [int(line.split()[1]) for line in f if line.startswith("VmHWM")][0]
        # The labels' fitting took gigabytes; the sanitizers' own memory stays well below this.
        assert peak < 1024 * 1024, "%d kB at most" % peak
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.settle(1)
        q.drag(board, *SOLVE)
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        q.X11().close_window(browser)
        assert game.wait_exit(60) == 0, name
        assert game.progress() == b"level/" + pack.encode() + b"/" + level + b"\n", game.progress()
    finally:
        game.finish()
        shutil.rmtree(levels)


def huge_window(args, root, name):
    """The board stretched by the player past the largest texture (16384 pixels here): its win
    effect cannot capture the window and plays nothing, and the win is recorded."""
    levels = os.path.join(root, name)
    description = ('<plateau sizex="32" sizey="32" casex="6" casey="4"/>'
                   '<winEffect predefined="cursorWave"/>'
                   '<block><carre x="1" y="0"><possibleEndPosition x="3" y="0"/></carre></block>')
    paths, _ = make_levels(levels, "pack", [("tall", description, {})])
    game = q.Game(args, levels=levels)
    try:
        browser = open_browser(game)
        q.click(browser, 100, 265)
        board = game.wait_window("Quarn", BOARD, timeout=60)
        q.xdotool("windowmove", board, 0, 0)
        q.xdotool("windowsize", board, BOARD[0], 17000)
        game.wait_window("Quarn", (BOARD[0], 17000), timeout=30)
        q.settle(1)
        # The square's row 0 lies in the window's top 4250 pixels.
        q.drag(board, (48, 500), (112, 500))
        browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
        q.X11().close_window(browser)
        assert game.wait_exit(60) == 0, name
        assert game.progress().decode() == paths[0] + "\n", game.progress()
    finally:
        game.finish()
        shutil.rmtree(levels)


# The cases that need a game of their own, by name: a refused level ends its game, and a
# progress file belongs to the game, or to two copies of it.
ALONE = dict(
    [(name, functools.partial(refused, name=name, description=description, message=message))
     for name, description, message in REFUSED]
    + [(name, functools.partial(progress_kept, name=name, kind=kind)) for name, kind in PROGRESS]
    + [(name, functools.partial(no_display, name=name, display=display, line=line))
       for name, display, line in NO_DISPLAY]
    + [(name, functools.partial(win_recorded, name=name, prepare=prepare, preexec=preexec,
                                recorded=recorded, complaint=complaint))
       for name, prepare, preexec, recorded, complaint in AT_A_WIN]
    + [(name, functools.partial(held_lock, name=name, action=action, earliest=earliest,
                                latest=latest))
       for name, action, earliest, latest in HELD_LOCK]
    + [("two copies", functools.partial(two_copies, name="two copies")),
       ("line-feed name", functools.partial(line_feed_name, name="line-feed name")),
       ("long names", functools.partial(long_names, name="long names")),
       ("huge window", functools.partial(huge_window, name="huge window"))])


def played(args, root, between):
    """Plays every level of PLAYED in one run; `between` is called after each level."""
    levels = os.path.join(root, "played")
    packs = [PLAYED[first:first + ROWS] for first in range(0, len(PLAYED), ROWS)]
    paths, special = [], []
    for number, cases in enumerate(packs):
        made = make_levels(levels, "pack%d" % number,
                           [(name, text, files) for name, text, files, *_ in cases],
                           COVERS[number % len(COVERS)])
        paths.append(made[0])
        special += made[1]
    game = q.Game(args, levels=levels, special=special)
    solved = []

    def cover_stands_in(number):
        """The shown pack's cover is the white square that stands in for a picture."""
        shows(WHITE, (300, 100), "the cover of pack %d" % number)(q.Picture(browser))

    try:
        browser = open_browser(game)
        for number, cases in enumerate(packs):
            if number > 0:
                q.click(browser, 540, 100)  # the right corner: the next pack
                q.settle(1.5)
            cover_stands_in(number)
            for row, (name, _, _, size, look, action) in enumerate(cases):
                q.click(browser, 100, 265 + 30 * row)
                board = game.wait_window("Quarn", size, timeout=60)
                q.settle(1)
                look(q.Picture(board))
                if action == "leave":
                    q.key("Escape")
                else:
                    q.drag(board, *(SOLVE if action == "solve" else action))
                    solved.append(paths[number][row])
                browser = game.wait_window("Quarn", BROWSER, other_than=[board], timeout=60)
                q.settle(1.5)
                cover_stands_in(number)
                assert game.progress().decode().split("\n")[:-1] == solved, (name, game.progress())
                between()
        q.key("Escape")
        assert game.wait_exit(60) == 0
        assert not [line for line in game.lines if line.startswith(REPORT)], game.lines
    finally:
        game.finish()


def test(args):
    root = tempfile.mkdtemp(prefix="quarn-bad-levels-")
    try:
        case = os.environ.get(CASE)
        if case is not None:
            ALONE[case](args, root)
            return
        # Each game of its own has its three seconds of splash: a few at a time run beside the
        # played levels, each on its own display.
        waiting = list(ALONE)
        running, failed = [], []
        command = ["python3", os.path.join(args.source_dir, "tests", "withXvfb.py"), "python3",
                   os.path.abspath(__file__), "--game", args.game, "--run-dir", args.run_dir,
                   "--source-dir", args.source_dir, "--build-dir", args.build_dir]

        def start_some():
            for name, child in list(running):
                if child.poll() is not None:
                    running.remove((name, child))
                    output = child.communicate()[0]
                    if child.returncode != 0:
                        failed.append("%s:\n%s" % (name, output))
            while waiting and len(running) < 3:
                name = waiting.pop(0)
                child = subprocess.Popen(command, env=dict(os.environ, **{CASE: name}),
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                         text=True)
                running.append((name, child))

        try:
            start_some()
            played(args, root, start_some)
            while running or waiting:
                running[0][1].wait(timeout=120)
                start_some()
        finally:
            for _, child in running:
                child.kill()
                child.wait()
        assert not failed, "\n".join(failed)
    finally:
        shutil.rmtree(root)


q.run(test)
