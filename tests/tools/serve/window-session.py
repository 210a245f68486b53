#!/usr/bin/env python3
"""window-session.py BIN OUT: the sample in a real window, played with a real mouse and keyboard.

Starts a virtual display of its own (Xvfb, on a display number that Xvfb picks free), plays the
sample there with tools/serve/play-sample and the programs of BIN (in OUT), and works every control
of the README's table through the X server with xdotool: a drag of the stick, a held key, a tap on
the ground and on a monster, each button, a line typed into the chat (also while a key is held down
for the game, and one wider than the field), the smile button, a long line that fills the chat's
view, a link, a drag across the character panel's model, a tap on the minimap, a walk over the stone
between the maps and a link to a place of the other map. It reads what each move did from the lines
that window-watch.lua, run beside the game, logs of the game's state, and waits on them with
generous bounds, never on the picture. Fails when a control did not do its part, when two of the
interface's widgets were drawn over each other at any time, when the game ended early or when its
log holds an error line or a shader missing from the game's shader list. Ends only what it started,
by process id.
"""

import ctypes
import ctypes.util
import os
import re
import select
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
BOOT_SECONDS = 300  # packing, serving, the update and the login, under a software renderer
STEP_SECONDS = 45  # one control's outcome, on a loaded machine


class Failed(Exception):
    pass


def log(text):
    print("window-session: " + text, flush=True)


def start_display(errors):
    """An Xvfb of our own on a free display; returns the process and the display's name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        # -noreset: the server would start over whenever its last client left, turning away one
        # that connects in that moment (the game, while xdotool's short calls come and go).
        ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=errors)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 60
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip().isdigit():
        xvfb.terminate()
        xvfb.wait()
        raise Failed("the virtual display did not start")
    return xvfb, ":" + number.strip().decode()


class Game:
    """The game's process group (play-sample, the server and the player) and what its watcher said."""

    def __init__(self, out, display):
        self.out = out
        self.display = display
        self.log_path = os.path.join(out, "window.log")
        self.done_path = os.path.join(out, "window.done")
        if os.path.exists(self.done_path):
            os.remove(self.done_path)
        env = dict(os.environ, DISPLAY=display, VESK_WATCH_DONE=self.done_path)
        env.pop("WAYLAND_DISPLAY", None)
        self.env = env
        self.log_file = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [os.path.join(ROOT, "tools", "serve", "play-sample"), BIN, out, "--script",
             os.path.join(HERE, "window-watch.lua"), "--size", "1280x720"],
            stdout=self.log_file, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env,
            start_new_session=True)
        self.reader = open(self.log_path, "r", errors="replace")
        self.pending = ""
        self.state, self.at, self.said = {}, {}, []
        self.overlaps = set()  # widgets drawn over each other, as the watcher saw them at any time
        self.window = None

    # What the watcher logs.
    def poll(self):
        self.pending += self.reader.read()
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            if line.startswith("[watch] state "):
                self.state = dict(w.split("=", 1) for w in line[len("[watch] state "):].split())
                if self.state.get("overlaps", "-") != "-":
                    self.overlaps.update(self.state["overlaps"].split(","))
            elif line.startswith("[watch] at "):
                self.at = dict(w.split("=", 1) for w in line[len("[watch] at "):].split())
            elif line.startswith("[watch] said "):
                self.said.append(line[len("[watch] said "):])

    def wait(self, what, done, seconds=STEP_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            self.poll()
            if self.state and done():
                return
            if self.process.poll() is not None:
                raise Failed("the game ended (status %d) while waiting for %s" % (self.process.returncode, what))
            if time.monotonic() > deadline:
                raise Failed("no %s within %d s (last state: %s)" % (what, seconds, self.state_line()))
            time.sleep(0.05)

    def state_line(self):
        return " ".join("%s=%s" % kv for kv in self.state.items())

    def pos(self):
        return tuple(float(v) for v in self.state["pos"].split(","))

    def moved_from(self, start):
        return sum((a - b) ** 2 for a, b in zip(self.pos(), start)) ** 0.5

    def where(self, name):
        """A place that the watcher logged, in the window's pixels from its top left, for xdotool."""
        self.wait("a place for " + name, lambda: self.at.get(name, "-") != "-")
        x, y = (float(v) for v in self.at[name].split(","))
        height = int(self.at["screen"].split("x")[1])
        return int(round(x)), int(round(height - y))

    def still(self):
        self.wait("the avatar and the camera at rest", lambda: self.state["moving"] == "false"
                  and self.state["settled"] == "true" and self.state["thumb"] in ("0,0", "-"))

    # The X server's mouse and keyboard.
    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise Failed("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout.strip()

    def find_window(self):
        deadline = time.monotonic() + BOOT_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failed("the game ended (status %d) before its window showed" % self.process.returncode)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vesk$"], env=self.env,
                                   capture_output=True, text=True, timeout=60).stdout.split()
            if found:
                self.window = found[0]
                self.xdotool("windowfocus", self.window)
                return
            time.sleep(0.2)
        raise Failed("no window")

    def move(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))

    def tap(self, name):
        x, y = self.where(name)
        self.move(x, y)
        self.xdotool("click", "1")

    def drag(self, name, dx, dy, steps=12):
        """Presses at a place and moves by (dx, dy) in steps; the button stays down."""
        x, y = self.where(name)
        self.move(x, y)
        self.xdotool("mousedown", "1")
        try:
            for i in range(1, steps + 1):
                self.move(x + dx * i // steps, y + dy * i // steps)
                time.sleep(0.03)  # a pointer's pace: the moves spread over frames
        except Failed:
            self.xdotool("mouseup", "1")
            raise

    def brightness(self, x, y):
        """How bright the X server shows a pixel of the window (0..255, the mean of its channels)."""
        shell = self.xdotool("getwindowgeometry", "--shell", self.window)
        geometry = dict(line.split("=", 1) for line in shell.split())
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise Failed("cannot open the display to read a pixel")
        try:
            image = x11.XGetImage(display, x11.XDefaultRootWindow(display), int(geometry["X"]) + x,
                                  int(geometry["Y"]) + y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                raise Failed("cannot read the pixel at %d,%d" % (x, y))
            pixel = x11.XGetPixel(image, 0, 0)
            x11.XDestroyImage(image)
        finally:
            x11.XCloseDisplay(display)
        return ((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) / 3

    def finish(self):
        with open(self.done_path, "w"):
            pass
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass

    def end(self):
        if self.process.poll() is None:
            for sig, grace in ((signal.SIGTERM, 20), (signal.SIGKILL, 10)):
                try:
                    os.killpg(self.process.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    self.process.wait(timeout=grace)
                    break
                except subprocess.TimeoutExpired:
                    continue
        self.log_file.close()


def steps(game):
    """Each control in turn, each from a world at rest; yields (name, function)."""

    def stick():
        game.still()
        start = game.pos()
        game.drag("stick", 0, -70)  # up the screen: the avatar walks north
        try:
            game.wait("the stick's thumb off its centre", lambda: game.state["thumb"] not in ("0,0", "-"))
            game.wait("the avatar walked by the stick", lambda: game.moved_from(start) > 1)
            if int(game.state["inring"]) < 0:
                raise Failed("the thumb left its ring")
        finally:
            game.xdotool("mouseup", "1")
        game.wait("the thumb back at its centre", lambda: game.state["thumb"] == "0,0")

    def key_hold():
        game.still()
        start = game.pos()
        game.xdotool("keydown", "w")
        try:
            game.wait("the avatar walked by the held key", lambda: game.moved_from(start) > 1)
        finally:
            game.xdotool("keyup", "w")
        game.still()

    def ground():
        game.still()
        start = game.pos()
        game.tap("ground")
        game.wait("a walk to the tapped ground", lambda: game.moved_from(start) > 1)

    def mount():
        game.still()
        start = game.pos()
        game.tap("mount")
        game.wait("the avatar mounted", lambda: game.state["riding"] == "true")
        if game.moved_from(start) > 0.05 or game.state["moving"] == "true":
            raise Failed("the press on the mount button walked the avatar")
        game.tap("mount")
        game.wait("the avatar dismounted", lambda: game.state["riding"] == "false")

    def strike(how):
        def run():
            game.still()
            blows = int(game.state["blows"])
            if how == "space":
                game.xdotool("key", "space")
            elif how == "monster":
                # Monsters wander: a tap may come down where one was a moment ago, so a few tries.
                for _ in range(4):
                    game.tap(how)
                    try:
                        game.wait("a blow at the tapped monster", lambda: int(game.state["blows"]) > blows, 15)
                        return
                    except Failed:
                        game.still()
            else:
                game.tap(how)
            game.wait("a blow by the " + how, lambda: int(game.state["blows"]) > blows)
        return run

    def speech():
        game.still()
        start, heard = game.pos(), len(game.said)
        game.tap("speech")
        game.wait("the line said and the guide's answer with a link",
                  lambda: len(game.said) >= heard + 2 and int(game.state["links"]) > 0)
        if game.moved_from(start) > 0.05:
            raise Failed("the press on the speech button walked the avatar")

    def typed():
        game.still()
        game.tap("field")
        game.wait("the chat's field focused", lambda: game.state["focused"] == "true")
        start, blows, heard = game.pos(), game.state["blows"], len(game.said)
        line = "wasd and space stay in the field"
        game.xdotool("type", "--delay", "40", line)
        game.xdotool("key", "Return")
        game.wait("the typed line in the chat", lambda: any(s.endswith(": " + line) for s in game.said[heard:]))
        if game.moved_from(start) > 0.05 or game.state["blows"] != blows:
            raise Failed("typing into the field also walked or struck")

    def wide_line():
        # Wider than the field, it stays on one row, scrolled so that its end and the caret show.
        game.still()
        game.tap("field")
        game.wait("the chat's field focused", lambda: game.state["focused"] == "true")
        heard = len(game.said)
        line = "a line typed on well past the right end of the chat's field"
        game.xdotool("type", "--delay", "30", line)
        game.wait("the whole line on one row of the field with the caret in sight", lambda: game.state["fieldlen"]
                  == str(len(line)) and game.state["fieldfits"] == "true", 10)
        # The caret at the end of the line shows against the bar just after it.
        x, y = game.where("caret")
        if game.brightness(x, y) - game.brightness(x + 4, y) < 60:
            raise Failed("the caret does not show against the field (%.0f on %.0f)"
                         % (game.brightness(x, y), game.brightness(x + 4, y)))
        # A press on the field's left part puts the caret there.
        field_x, field_y = game.where("field")
        game.move(field_x - 120, field_y)
        game.xdotool("click", "1")
        game.wait("the caret at the press on the field's left part", lambda: game.at.get("caret", "-") != "-"
                  and float(game.at["caret"].split(",")[0]) < field_x - 60, 10)
        game.xdotool("key", "Return")
        game.wait("the wide line in the chat", lambda: any(s.endswith(": " + line) for s in game.said[heard:]))

    def smile():
        game.still()
        heard = len(game.said)
        game.tap("smile")
        game.wait("the smile in the chat", lambda: any(s.endswith(": #101") for s in game.said[heard:]))

    def link():
        game.still()
        start = game.pos()
        game.tap("link")
        game.wait("the walk that the link names", lambda: game.moved_from(start) > 1)

    def held_into_field():
        # A key held for the game, then a press on the field: its repeats are not typed.
        game.still()
        start = game.pos()
        game.xdotool("keydown", "w")
        try:
            game.wait("the avatar walked by the held key", lambda: game.moved_from(start) > 1)
            game.tap("field")
            game.wait("the chat's field focused", lambda: game.state["focused"] == "true")
            time.sleep(1.5)  # well past the keyboard's repeat delay
        finally:
            game.xdotool("keyup", "w")
        heard = len(game.said)
        game.xdotool("type", "--delay", "40", "ok")
        game.xdotool("key", "Return")
        game.wait("the typed line in the chat", lambda: len(game.said) > heard)
        if not game.said[heard].endswith(": ok"):
            raise Failed("the held key typed into the field: " + game.said[heard])

    def cut_line():
        # A message of two rows, then two of one: the two rows reach above the view, and the part
        # of them inside it shows instead of an empty row.
        game.still()
        game.tap("field")
        game.wait("the chat's field focused", lambda: game.state["focused"] == "true")
        heard = len(game.said)
        game.xdotool("type", "--delay", "20", "a message long enough to take two rows of the chat's view")
        game.xdotool("key", "Return")
        game.wait("the long line and its answer", lambda: len(game.said) >= heard + 2)
        game.tap("speech")
        game.wait("the said line and its answer", lambda: len(game.said) >= heard + 4)
        game.wait("the chat's view filled to its top", lambda: int(game.state["chatgap"]) < 26, 10)

    def model():
        game.still()
        start = game.pos()
        game.tap("bag")
        game.wait("the character panel", lambda: game.state["panel"] == "true")
        if game.moved_from(start) > 0.05:
            raise Failed("the press on the bag button walked the avatar")
        angle = float(game.state["angle"])
        game.drag("model", 150, 0, steps=15)
        game.xdotool("mouseup", "1")
        game.wait("the model turned by the drag", lambda: abs(float(game.state["angle"]) - angle) > 30)
        if game.moved_from(start) > 0.05:
            raise Failed("the drag across the model walked the avatar")
        game.tap("bag")
        game.wait("the panel closed", lambda: game.state["panel"] == "false")

    def arrow():
        game.tap("arrow")
        game.wait("content level 1 fetched", lambda: game.state["level"] == "done", 120)
        game.wait("the valley's postcard", lambda: game.state["postcard"] == "true")
        game.tap("postcard")
        game.wait("the postcard put away", lambda: game.state["postcard"] == "false")

    def minimap():
        game.still()
        start = game.pos()
        game.tap("minimap")
        game.wait("the walk to the minimap's tapped place", lambda: game.moved_from(start) > 1)

    def portal():
        for there in ("Grotto", "Meadow"):
            game.still()
            game.tap("portal")
            game.wait("the walk over the stone to the " + there, lambda: game.state["map"] == there
                      and game.state["ready"] == "true", 90)

    def link_elsewhere():
        # The guide's terrace is in the meadow: from the grotto its link leads over the stone and on.
        game.still()
        game.tap("portal")
        game.wait("the walk over the stone to the Grotto", lambda: game.state["map"] == "Grotto"
                  and game.state["ready"] == "true", 90)
        for _ in range(3):
            game.poll()
            if game.at.get("link", "-") != "-":
                break
            game.still()
            heard = len(game.said)
            game.tap("speech")
            game.wait("the guide's answer", lambda: len(game.said) >= heard + 2)
            time.sleep(0.5)  # the watcher logs where the new link is drawn
        game.still()
        game.tap("link")
        game.wait("the avatar on the meadow's terrace", lambda: game.state["map"] == "Meadow"
                  and game.pos()[1] > 1.2, 120)

    return [
        ("a drag of the stick", stick),
        ("a held key", key_hold),
        ("a tap on the ground", ground),
        ("the mount button", mount),
        ("a tap on a monster", strike("monster")),
        ("the sword button", strike("sword")),
        ("Space", strike("space")),
        ("the speech button", speech),
        ("a link in the chat", link),
        ("a line typed into the chat", typed),
        ("a line wider than the chat's field", wide_line),
        ("the smile button", smile),
        ("a key held while pressing on the chat's field", held_into_field),
        ("a message partly above the chat's view", cut_line),
        ("the bag button and a drag across the model", model),
        ("the arrow button, and a tap on the postcard", arrow),
        ("a tap on the minimap", minimap),
        ("the stone between the maps, reached by the minimap", portal),
        ("a link to a place of the other map", link_elsewhere),
    ]


def stop_on_signal(number, frame):
    raise SystemExit(128 + number)  # through the clean-up below: nothing of ours is left running


def main():
    global BIN
    signal.signal(signal.SIGTERM, stop_on_signal)
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n")[0], file=sys.stderr)
        return 2
    BIN = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    began = time.monotonic()
    failures = []
    with open(os.path.join(out, "xvfb.log"), "w") as errors:
        xvfb, display = start_display(errors)
        game = None
        try:
            game = Game(out, display)
            game.find_window()
            game.wait("the game's start", lambda: game.state.get("ready") == "true", BOOT_SECONDS)
            log("the game stands on %s after %.0f s" % (display, time.monotonic() - began))
            for name, run in steps(game):
                at = time.monotonic()
                try:
                    run()
                    log("%s: works (%.1f s)" % (name, time.monotonic() - at))
                except Failed as e:
                    failures.append(name)
                    log("%s: FAILED: %s" % (name, e))
            game.finish()
        except Failed as e:
            failures.append("the session")
            log("FAILED: %s" % e)
        finally:
            if game:
                game.end()
            xvfb.terminate()
            try:
                xvfb.wait(timeout=20)
            except subprocess.TimeoutExpired:
                xvfb.kill()
                xvfb.wait()
    if game and game.overlaps:
        failures.append("widgets drawn over each other")
        log("widgets drawn over each other: " + ", ".join(sorted(game.overlaps)))
    errors = []
    # An error line, or a shader that the game asks for and the sample's shader list lacks.
    pattern = re.compile(r" \[(SYS_)?(ERROR|EXCEPT|CRITICAL)\]: |在ShaderList中找不到shader")
    logs = [os.path.join(out, "window.log")]
    log_dir = os.path.join(out, "data", "log")
    if os.path.isdir(log_dir):
        logs += [os.path.join(log_dir, f) for f in sorted(os.listdir(log_dir))]
    for path in logs:
        with open(path, errors="replace") as f:
            errors += [line.rstrip() for line in f if pattern.search(line)]
    if errors:
        failures.append("the game's log")
        log("error lines in the game's log:\n" + "\n".join(errors))
    log("%d s in all" % (time.monotonic() - began))
    if failures:
        log("failed: " + ", ".join(failures) + " (the game's output is in %s)" % os.path.join(out, "window.log"))
        return 1
    log("every control works")
    return 0


if __name__ == "__main__":
    sys.exit(main())
