"""The program as AT-SPI shows it, for the desktop tests that drive it there: waiting for it for as
long as it runs, never for a fixed time, and walking its tree."""

import os
import sys
import time

import pyatspi


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def find_application(pid, name=None):
    """The program's application on the accessibility bus, once it shows a window there; with a
    name, only an application of that name."""
    while running(pid):
        for application in pyatspi.Registry.getDesktop(0):
            if (application is not None and application.get_process_id() == pid
                    and (name is None or application.name == name) and application.childCount > 0):
                return application
        time.sleep(0.2)
    sys.exit("the program ended before it showed on the accessibility bus")


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)
