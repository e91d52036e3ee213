"""The program's controls as a screen reader sees them: AT-SPI over the test
session's accessibility bus. The program exposes them with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; several programs may be registered at
once, so an application is picked by its process id."""
import re

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402

from waiting import wait_until  # noqa: E402


def application(pid, timeout=20.0, check=None):
    """The registered application of the process, once it shows a window."""
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    # Every read goes to the program: a cached name or child
                    # list could lag behind it.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except GLib.GError:
                continue
        return None

    return wait_until(find, timeout=timeout, check=check,
                      what=f"an accessible application of process {pid}", interval=0.02)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def matches(node, role, name):
    if role is not None and node.getRoleName() != role:
        return False
    if name is None:
        return True
    if isinstance(name, re.Pattern):
        return name.fullmatch(node.name or "") is not None
    return node.name == name


def find_all(root, role=None, name=None):
    return [node for node in walk(root) if matches(node, role, name)]


def find(root, role=None, name=None):
    found = find_all(root, role, name)
    if len(found) != 1:
        raise LookupError(f"{len(found)} accessible objects with role {role!r} and name {name!r}, expected 1")
    return found[0]


def extents(node):
    """(x, y, width, height) on the screen, as the program reports it."""
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def text(node):
    return node.queryText().getText(0, -1)


def has_state(node, state):
    return node.getState().contains(state)


STATE_CHECKED = pyatspi.STATE_CHECKED
STATE_SHOWING = pyatspi.STATE_SHOWING
STATE_FOCUSED = pyatspi.STATE_FOCUSED
