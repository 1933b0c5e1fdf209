"""Drives the built game under X for end-to-end tests: run directory, windows, input, pixels."""
import argparse
import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    return parser.parse_args()


def project_version(args):
    """The version the build was configured with, from its CMake cache."""
    with open(os.path.join(args.build_dir, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)


def runnable_by_anyone(program):
    """A copy of `program` that any user can run, in a directory of its own: a test that runs it
    as another user may find the build in a directory only its owner can enter, as root's home
    is. The caller removes the copy's directory."""
    directory = tempfile.mkdtemp(prefix="quarn-program-")
    os.chmod(directory, 0o755)
    copy = os.path.join(directory, os.path.basename(program))
    shutil.copy2(program, copy)
    return copy


def fixture(name):
    return os.path.join(HERE, "fixtures", name)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True).stdout


def find_windows(title):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                            capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


def window_size(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


class Picture:
    """A screenshot of one window, read from ImageMagick's binary PPM."""

    def __init__(self, window):
        data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def lit(self, x0, y0, x1, y1, threshold=60):
        """How many pixels of the rectangle [x0, x1) x [y0, y1) are brighter than threshold."""
        count = 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                if max(self.at(x, y)) > threshold:
                    count += 1
        return count


class X11:
    """Just enough Xlib to ask a window to close the way a window manager's close button does."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 12)]

    def __init__(self):
        self.lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    def close_window(self, window):
        display = self.lib.XOpenDisplay(None)
        if not display:
            raise RuntimeError("cannot open the X display")
        try:
            event = X11.ClientMessage()
            event.type = 33  # ClientMessage
            event.window = window
            event.message_type = self.lib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = self.lib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.data[1] = 0  # CurrentTime
            self.lib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            self.lib.XFlush(display)
        finally:
            self.lib.XCloseDisplay(display)


class Special:
    """A file that no copy of a tree can carry: a FIFO, a link (to a device, or to itself), or a
    sparse file of a given size."""
    FIFO, LOOP = "fifo", "loop"

    def __init__(self, kind):
        self.kind = kind

    def make(self, path):
        if self.kind == Special.FIFO:
            os.mkfifo(path)
        elif self.kind == Special.LOOP:
            os.symlink(os.path.basename(path), path)
        elif isinstance(self.kind, int):
            with open(path, "wb") as f:
                f.truncate(self.kind)
        else:
            os.symlink(self.kind, path)


class Game:
    """The game started in a fresh run directory: the staged data, a chosen level tree, sav/.
    `special` lists files made in that directory once the tree is copied: (path, Special).
    Given `beside`, another Game, it is a second copy of the game started in that one's
    directory instead, as by the same player. `env` changes the environment (None removes a
    variable); `preexec` runs in the game's process before it starts (limits, a user);
    `prepare`, given the directory, runs once its files are made; `program` replaces the built
    game."""

    def __init__(self, args, levels=None, progress=None, special=(), beside=None, env=None,
                 preexec=None, prepare=None, program=None):
        self.owns_dir = beside is None
        if beside is not None:
            self.dir = beside.dir
        else:
            self.dir = tempfile.mkdtemp(prefix="quarn-e2e-")
            for name in ("img", "font", "postEffect"):
                shutil.copytree(os.path.join(args.run_dir, name), os.path.join(self.dir, name))
            shutil.copytree(levels or os.path.join(args.run_dir, "level"),
                            os.path.join(self.dir, "level"))
            os.mkdir(os.path.join(self.dir, "sav"))
        if progress is not None:
            with open(self.progress_path(), "w") as f:
                f.write(progress)
        for path, kind in special:
            kind.make(os.path.join(self.dir, path))
        if prepare is not None:
            prepare(self.dir)
        self.lines = []
        environment = dict(os.environ)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.proc = subprocess.Popen([program or args.game], cwd=self.dir, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=environment,
                                     preexec_fn=preexec)
        self.stderr = []
        self.readers = [threading.Thread(target=self._collect, args=(stream, into), daemon=True)
                        for stream, into in ((self.proc.stdout, self.lines),
                                             (self.proc.stderr, self.stderr))]
        for reader in self.readers:
            reader.start()

    @staticmethod
    def _collect(stream, into):
        for line in stream:
            into.append(line.rstrip("\n"))

    def progress_path(self):
        return os.path.join(self.dir, "sav", "terminatedLevel.sav")

    def progress(self):
        with open(self.progress_path(), "rb") as f:
            return f.read()

    def wait_window(self, title, size=None, timeout=15, other_than=()):
        """The id of a visible window with this title (and size), once it has shown up."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("the game ended (status %d) while waiting for %s"
                                     % (self.proc.returncode, title))
            for window in find_windows(title):
                if window in other_than:
                    continue
                try:
                    if size is None or window_size(window) == size:
                        return window
                except subprocess.CalledProcessError:
                    pass  # the window went away between search and geometry
            time.sleep(0.05)
        raise AssertionError("no window %r of size %s within %d s" % (title, size, timeout))

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the game did not end within %d s" % timeout)

    def wait_output(self, timeout=5):
        """Once the game has ended: every line it wrote is in lines and stderr."""
        for reader in self.readers:
            reader.join(timeout)

    def wait_line(self, text, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.lines:
                return
            time.sleep(0.05)
        raise AssertionError("%r not printed; standard output was %r" % (text, self.lines))

    def finish(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.owns_dir:
            shutil.rmtree(self.dir, ignore_errors=True)


def free_display():
    """The name of an X display that no server answers on."""
    for number in range(5999, 5000, -1):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) \
                and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("every display number is taken")


# Pauses long enough for a 30 frames per second loop to see each action.
def settle(seconds=0.15):
    time.sleep(seconds)


def move(window, x, y):
    xdotool("mousemove", "--window", window, x, y)
    settle()


def focus(window):
    """Gives the window the keyboard and the game's input: with two games open, the one opened
    last has it."""
    xdotool("windowfocus", "--sync", window)
    settle()


def press(window, x, y):
    move(window, x, y)
    xdotool("mousedown", 1)
    settle()


def release():
    xdotool("mouseup", 1)
    settle()


def click(window, x, y):
    press(window, x, y)
    release()


def drag(window, start, end, steps=6):
    """Press at start, glide to end in a few moves so the block can follow, release."""
    press(window, *start)
    for i in range(1, steps + 1):
        move(window, start[0] + (end[0] - start[0]) * i // steps,
             start[1] + (end[1] - start[1]) * i // steps)
    settle(0.3)
    release()


def key(name):
    """Holds a key briefly for the focused window: a press and release in one instant can slip
    between two frames. Not sent to a window by id: the key's window may be gone at the release,
    and a release that fails leaves the key down for every later window."""
    xdotool("keydown", name)
    settle(0.1)
    xdotool("keyup", name)
    settle()


def run(test):
    """Runs one test function with the parsed arguments and reports its outcome."""
    args = parse_args()
    test(args)
    print("ok")
