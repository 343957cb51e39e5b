"""Drives worldpage on a compositor through a table of control states and checks, for each, every
device pixel of the view on the composed screen against the pixel rule (screen_rule does the
reading and the checking). The trackbars are moved over AT-SPI, the scale list by keys, as a user
would pick it. With --close, it then clicks the frame's close box.

  compositor_rule.py --desktop mutter|x11 --pid PID --ratio D --checker SCREEN_RULE --color RRGGBB
                     --work DIR [--close]

mutter: keys, the pointer and the screen go through mutter's RemoteDesktop and ScreenCast
interfaces, the screen as one PipeWire buffer. x11: the compositor runs in a window of an X server,
whose screen is read and whose keyboard and pointer are xdotool's.

It waits for as long as the program runs, never for a fixed time: a busy machine makes it slower,
not wrong. CTest's time-out is the last word on a hang."""

import argparse
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from program_on_atspi import descendants, find_application, running

SCALES = ["0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"]
# (X, Y, scale): both ends of every range, the middle, and offsets that leave the picture half out.
STATES = [
    (0, 0, "1.0"),
    (12, 4, "1.5"),
    (-250, -150, "0.2"),
    (250, 150, "3.0"),
    (-7, 3, "2.5"),
    (1, -1, "0.5"),
    (33, 17, "2.0"),
    (-100, 60, "1.5"),
    (5, 5, "3.0"),
    (249, -149, "0.5"),
    (-1, 0, "2.5"),
]
KEYSYMS = {"Home": 0xFF50, "Up": 0xFF52, "Down": 0xFF54, "Shift_L": 0xFFE1}
BTN_LEFT = 0x110


class Mutter:
    """A remote-desktop session of mutter's with a screen cast of its monitor linked to it."""

    def __init__(self, work):
        self.work = work
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        desktop = self.proxy("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = self.call(desktop, "CreateSession")[0]
        self.session = self.proxy("org.gnome.Mutter.RemoteDesktop", path, ".Session")
        session_id = self.session.get_cached_property("SessionId").unpack()
        cast = self.proxy("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
        options = {"remote-desktop-session-id": GLib.Variant("s", session_id)}
        cast_session = self.proxy("org.gnome.Mutter.ScreenCast", self.call(cast, "CreateSession", "(a{sv})", (options,))[0], ".Session")
        self.stream_path = self.call(cast_session, "RecordMonitor", "(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)}))[0]
        stream = self.proxy("org.gnome.Mutter.ScreenCast", self.stream_path, ".Stream")
        nodes = []
        loop = GLib.MainLoop()

        def on_signal(_proxy, _sender, signal, parameters):
            if signal == "PipeWireStreamAdded":
                nodes.append(parameters.unpack()[0])
                loop.quit()

        stream.connect("g-signal", on_signal)
        self.call(self.session, "Start")
        loop.run()
        self.node = nodes[0]
        # The session's pointer comes to the windows with its first event; it rests in the corner,
        # away from the window, until the close box is clicked.
        self.move(0, 0)

    def move(self, x, y):
        self.call(self.session, "NotifyPointerMotionAbsolute", "(sdd)", (self.stream_path, float(x), float(y)))

    def proxy(self, name, path, suffix=""):
        interface = (name + suffix) if suffix else name
        return Gio.DBusProxy.new_sync(self.bus, 0, None, name, path, interface)

    @staticmethod
    def call(proxy, method, signature=None, arguments=None):
        parameters = GLib.Variant(signature, arguments) if signature else None
        result = proxy.call_sync(method, parameters, 0, -1, None)
        return result.unpack() if result else ()

    def key(self, name):
        for pressed in (True, False):
            self.call(self.session, "NotifyKeyboardKeysym", "(ub)", (KEYSYMS[name], pressed))

    def click(self, x, y):
        self.move(x, y)
        for pressed in (True, False):
            self.call(self.session, "NotifyPointerButton", "(ib)", (BTN_LEFT, pressed))

    def screen(self):
        """One buffer of the monitor's stream, as a PNG; its source option for screen_rule.

        Now and then PipeWire refuses the buffers a new reader of the stream is offered ("invalid
        memory type"), and that reader then waits for ever: it is stopped and another one started.
        The wait decides only when that happens, never what the test finds."""
        shot = os.path.join(self.work, "screen.png")
        command = ["gst-launch-1.0", "-q", "pipewiresrc", f"path={self.node}", "num-buffers=1", "!",
                   "videoconvert", "!", "pngenc", "!", "filesink", f"location={shot}"]
        for _ in range(5):
            try:
                subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
                return ["--png", shot]
            except subprocess.TimeoutExpired:
                continue
        sys.exit("mutter's screen cast gave no buffer to five readers in turn")


class X11:
    """A compositor in a window of an X server: xdotool's keyboard and pointer, the server's screen."""

    def __init__(self, work):
        # The pointer rests away from the window, so that no readout of a resting pointer shows.
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)

    @staticmethod
    def key(name):
        subprocess.run(["xdotool", "key", name], check=True)

    @staticmethod
    def click(x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    @staticmethod
    def screen():
        return ["--x11"]


def readout(view):
    view.clear_cache()
    return view.description


def wait_for(condition, pid, what):
    while not condition():
        if not running(pid):
            sys.exit(f"the program ended before {what}")
        time.sleep(0.05)


def has_state(node, state):
    node.clear_cache()
    return node.getState().contains(state)


def shown_scale(view):
    found = re.search(r"× ([0-9.]+) \+", readout(view))
    return SCALES.index(f"{float(found.group(1)):.1f}") if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", choices=["mutter", "x11"], required=True)
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--ratio", type=float, required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--color", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--close", action="store_true")
    parser.add_argument("--buffer", help="W,H: the window's buffer, which the screen must show unscaled")
    parser.add_argument("--known-resampling", action="store_true",
                        help="a window the compositor resampled is reported, not failed")
    options = parser.parse_args()

    application = find_application(options.pid)
    frame = next(child for child in application if child is not None and child.getRoleName() == "frame")
    by_role = {}
    for node in descendants(frame):
        by_role.setdefault(node.getRoleName(), []).append(node)
    sliders = by_role["slider"]
    scale_list = by_role["combo box"][0]
    view = by_role["image"][0]
    place = view.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    window_width = frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS).width
    view_option = f"{place.x},{place.y},{place.width},{place.height}"
    desktop = Mutter(options.work) if options.desktop == "mutter" else X11(options.work)

    # Keys reach the window once it is active and the list has the focus; the list is moved one
    # step at a time, each step seen in the readout before the next.
    wait_for(lambda: has_state(frame, pyatspi.STATE_ACTIVE), options.pid, "its window was active")
    scale_list.queryComponent().grabFocus()
    wait_for(lambda: has_state(scale_list, pyatspi.STATE_FOCUSED), options.pid, "its scale list had the focus")
    # The first key event of a new remote-desktop session is lost: one that changes nothing goes first.
    desktop.key("Shift_L")
    wait_for(lambda: shown_scale(view) is not None, options.pid, "its readout showed a scale")
    failures = []
    # Before the first state, the window may show the outline alone, painted before the reader
    # answered, or not be on the screen yet.
    previous = ["0,0,1.0,bare"]
    window = None
    resampled = None
    shown = (0, 0)
    for x, y, scale in STATES:
        # Every state the view passes through on its way may be what a screen read too early shows.
        at = shown_scale(view)
        sliders[0].queryValue().currentValue = x
        previous.append(f"{x},{shown[1]},{SCALES[at]}")
        sliders[1].queryValue().currentValue = y
        shown = (x, y)
        wanted = SCALES.index(scale)
        while at != wanted:
            previous.append(f"{x},{y},{SCALES[at]}")
            step = 1 if wanted > at else -1
            desktop.key("Down" if step > 0 else "Up")
            wait_for(lambda: shown_scale(view) == at + step, options.pid, f"its readout showed {SCALES[at + step]}")
            at += step
        expected = f"× {float(scale):g} + ({x}, {y})"
        wait_for(lambda: expected in readout(view) and "503.bmp" in readout(view), options.pid,
                 f"its readout showed {expected}")
        # A screen read before the compositor took the program's new frame shows an earlier state
        # whole; it is read again. Before the window is first seen exact, the screen is read again
        # until three reads in a row show it alike: the compositor may still be on its way to the
        # window's first frames at its scale. Any other difference is a fault.
        last_verdict = None
        alike = 0
        while True:
            command = [options.checker] + desktop.screen() + [
                "--ratio", str(options.ratio), "--view", view_option, "--state", f"{x},{y},{scale}",
                "--color", options.color, "--save", os.path.join(options.work, f"state-{x}-{y}-{scale}.png")]
            for earlier in previous:
                command += ["--previous", earlier]
            if options.buffer:
                command += ["--buffer", options.buffer]
            result = subprocess.run(command, capture_output=True, text=True)
            verdict = (result.stdout + result.stderr).strip()
            alike = alike + 1 if verdict == last_verdict else 1
            last_verdict = verdict
            arriving = result.returncode != 0 and window is None and not failures and alike < 3
            if result.returncode != 2 and not arriving:
                break
            if not running(options.pid):
                sys.exit("the program ended while its window was read")
        if result.returncode == 4 and options.known_resampling:
            resampled = verdict
            break
        if result.returncode != 0:
            failures.append(f"({x}, {y}) at {scale}: {verdict}")
        else:
            found = re.search(r"window at \((\d+), (\d+)\)", verdict)
            window = (int(found.group(1)), int(found.group(2)))
        previous = [f"{x},{y},{scale}"]

    if resampled:
        print(f"scale {options.ratio:g}: not read back, since the compositor resampled the window: {resampled}")
    else:
        print(f"scale {options.ratio:g}: {len(STATES) - len(failures)} of {len(STATES)} states exact")
    for failure in failures:
        print("FAIL:", failure)
    if options.close and window:
        # The close box stands at the title bar's right end, 2 pixels inside the border: a square
        # the title bar's height less 8, 4 pixels below its top. The title bar is as high as the
        # view lies below the client area's top, less the view's own 70.
        border = place.x - 5
        side = (place.y - 70) - 8
        centre_x = window_width - border - 2 - side / 2
        centre_y = 4 + side / 2
        # A click the program was not yet ready for (a busy machine) is given again, until the
        # program ends or has had a minute of clicks.
        for _ in range(30):
            desktop.click(window[0] + round(centre_x * options.ratio), window[1] + round(centre_y * options.ratio))
            if ended_within(options.pid, 2.0):
                break
    sys.exit(1 if failures else 0)


def ended_within(pid, seconds):
    for _ in range(int(seconds / 0.05)):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.05)
    return False


main()
