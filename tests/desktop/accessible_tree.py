"""Walks worldpage's window over AT-SPI as a screen reader would, and moves the first trackbar
through its value interface: every control is named and described, the trackbars tell their
ranges, and the view announces its changed readout. Usage: accessible_tree.py NAME PID.

It waits for the program for as long as the program runs, never for a fixed time: a busy machine
makes it slower, not wrong. CTest's time-out is the last word on a program that hangs."""

import sys

import pyatspi
from gi.repository import GLib

from program_on_atspi import descendants, find_application, running

TITLE = "GDI+  ワールド座標系の座標値に変換"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


program_pid = int(sys.argv[2])
application = find_application(program_pid, sys.argv[1])
frames = [child for child in application if child is not None and child.getRoleName() == "frame"]
check(len(frames) == 1, f"one frame, got {[f.getRoleName() for f in application]}")
frame = frames[0]
check(frame.name == TITLE, f"the frame is named by the title, got {frame.name!r}")

by_role = {}
for node in descendants(frame):
    by_role.setdefault(node.getRoleName(), []).append(node)

sliders = by_role.get("slider", [])
expected_sliders = [
    ("絵の横方向のオフセット X (ピクセル)", "絵を左右に動かします。-250 から 250 ピクセルまで。", -250, 250),
    ("絵の縦方向のオフセット Y (ピクセル)", "絵を上下に動かします。-150 から 150 ピクセルまで。", -150, 150),
]
check(len(sliders) == 2, f"two sliders, got {len(sliders)}")
for slider, (name, description, low, high) in zip(sliders, expected_sliders):
    value = slider.queryValue()
    check(slider.name == name, f"slider named {name!r}, got {slider.name!r}")
    check(slider.description == description, f"slider described {description!r}, got {slider.description!r}")
    check((value.minimumValue, value.maximumValue, value.currentValue) == (low, high, 0),
          f"slider {name}: range {low}..{high} at 0, got {value.minimumValue}..{value.maximumValue} at {value.currentValue}")

lists = by_role.get("combo box", [])
check(len(lists) == 1 and lists[0].name == "絵のスケール S", f"the list is named for the scale, got {[l.name for l in lists]}")
items = [node.name for node in by_role.get("list item", [])]
check(items == ["0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"], f"the seven scales as items, got {items}")

images = by_role.get("image", [])
check(len(images) == 1, f"one image, got {len(images)}")
view = images[0]
check(view.name == "ワールド座標からページ座標への変換", f"the view's name, got {view.name!r}")
check(view.description.startswith("ワールド変換: ページ = ワールド × 1 + (0, 0)"), f"the view described by the readout, got {view.description!r}")
check(view.getState().contains(pyatspi.STATE_FOCUSABLE), "the view takes the keyboard focus")

# The first trackbar moved as assistive technology moves it; the view says its readout changed.
# The program learns of a new listener from the registry on its own time, and a change made before
# that is announced to no one: until an announcement arrives, the trackbar is moved off and back
# again now and then, each move a change the program announces once it knows of the listener.
announced = []
moves = []


def on_description(event):
    if event.source == view:
        announced.append(event.source.description)
        if "(120, 0)" in event.source.description:
            pyatspi.Registry.stop()


def move_trackbar():
    if not running(program_pid):
        failures.append("the program ended while its readout was awaited")
        pyatspi.Registry.stop()
        return False
    if len(moves) >= 120:
        failures.append(f"no announcement of the readout after {len(moves)} moves of the trackbar")
        pyatspi.Registry.stop()
        return False
    value = sliders[0].queryValue()
    if moves:
        value.currentValue = 119
    value.currentValue = 120
    moves.append(120)
    return True


pyatspi.Registry.registerEventListener(on_description, "object:property-change:accessible-description")
GLib.idle_add(lambda: move_trackbar() and False)
GLib.timeout_add(1000, move_trackbar)
pyatspi.Registry.start()
check(any("(120, 0)" in text for text in announced), f"the new readout announced, got {announced}")
check(sliders[0].queryValue().currentValue == 120, "the trackbar moved")

for failure in failures:
    print("FAIL:", failure)
print("the window over AT-SPI:", "as a screen reader needs it" if not failures else f"{len(failures)} faults")
sys.exit(1 if failures else 0)
