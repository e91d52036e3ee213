"""A monkey: random real input to the window from a seed. Keys with every
modifier, mouse presses, drags, multiple clicks and the wheel over every
control and anywhere in the window, clipboard owners of every kind, resizes,
minimising and restoring; the error boxes the program opens get their share.
Each event is kept as one line of text, so that a failure can show the last
ones."""
import collections
import random

import a11y
from Xlib import X, Xatom, error as xerror
from Xlib.protocol import request as xrequest

import monkey_data
from monkey_window import WAIT, WindowMoves, boxes
from selection import SelectionOwner

MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}

SHORTCUTS = ["ctrl+c", "ctrl+v", "ctrl+x", "ctrl+z", "ctrl+y", "ctrl+a", "ctrl+shift+z", "shift+Insert",
             "ctrl+Insert", "shift+Delete", "shift+End", "shift+Home", "shift+Prior", "shift+Next",
             "shift+Left", "shift+Right", "shift+Up", "shift+Down", "ctrl+Left", "ctrl+Right", "ctrl+Up",
             "ctrl+Down", "ctrl+Home", "ctrl+End", "ctrl+shift+Home", "ctrl+shift+End", "ctrl+shift+Left",
             "ctrl+shift+Right", "Tab", "shift+Tab", "ctrl+Tab", "Return", "KP_Enter", "Escape", "BackSpace",
             "Delete", "space", "ctrl+BackSpace", "ctrl+Delete", "Menu", "shift+F10", "alt+a", "alt+7"]
NAVIGATION = ["Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next", "Insert", "Delete", "BackSpace",
              "Return", "Escape", "Tab", "space", "Menu", "Caps_Lock", "Pause"]
FUNCTION_KEYS = [f"F{n}" for n in range(1, 13)]
SIGNS = ["plus", "minus", "period", "comma", "dollar", "slash", "asterisk", "equal", "underscore",
         "numbersign", "percent", "ampersand", "parenleft", "parenright", "bracketleft", "bracketright",
         "semicolon", "colon", "apostrophe", "quotedbl", "less", "greater", "question", "exclam", "at",
         "asciicircum", "asciitilde", "grave", "backslash", "bar", "braceleft", "braceright"]
LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
DIGITS = [str(d) for d in range(10)]
# What openbox's own configuration binds: window management, not input to
# the program (closing it, sending it to another desktop, its menu).
OPENBOX_KEYS = {frozenset(k.split("+")) for k in
                ["ctrl+alt+Left", "ctrl+alt+Right", "ctrl+alt+Up", "ctrl+alt+Down", "shift+alt+Left",
                 "shift+alt+Right", "shift+alt+Up", "shift+alt+Down", "alt+F4", "alt+space", "alt+Print",
                 "Print", "ctrl+alt+Tab"]}
# Keys that move the focus on, which would reach the log: Tab, and the
# arrows on buttons and check boxes.
FOCUS_KEYS = {"Tab", "Left", "Right", "Up", "Down"}


class Monkey(WindowMoves):
    """Random input to one program window. With avoid_log no input reaches
    the calculation log: no press or drag in it, no key that moves the focus
    and no resize below the design size (which would scroll it elsewhere)."""

    def __init__(self, tovanel, seed, window_manager, avoid_log=False, history=40):
        self.t = tovanel
        self.screen = tovanel.screen
        self.random = random.Random(seed)
        self.wm = window_manager is not None
        self.avoid_log = avoid_log
        self.recent = collections.deque(maxlen=history)
        self.counts = collections.Counter()
        self.owner = None
        self.minimised = False
        self.placed = None
        self.open_boxes = []
        self.events = 0
        self.keys = [k for k in LETTERS + DIGITS + SIGNS + NAVIGATION + FUNCTION_KEYS if self._has_key(k)]
        self.targets = []
        self.refresh()

    # --- bookkeeping --------------------------------------------------------

    def note(self, kind, text):
        self.events += 1
        self.counts[kind] += 1
        self.recent.append(f"{self.events}: {text}")
        if self.wm:
            desktop = self.screen.property(self.screen.root, "_NET_CURRENT_DESKTOP", Xatom.CARDINAL)
            # The input is meant for the program, not for openbox's own
            # bindings: one that took the desktop away is a gap in the monkey.
            assert desktop is None or desktop[0] == 0, f"openbox went to desktop {desktop[0]} after: {text}"

    def _has_key(self, name):
        try:
            self.screen.keycode(name)
            return True
        except ValueError:
            return False

    def refresh(self):
        """The window's area and the rectangle of every accessible control
        in it, on the screen."""
        self.window_rect = self.t.geometry()
        self.targets = []
        for node in a11y.walk(self.t.frame):
            rect = None if node is self.t.frame else self._screen_rect(node)
            if rect is not None and rect[2] > 0 and rect[3] > 0:
                self.targets.append((f"{node.getRoleName()} {node.name!r}"[:60], rect))
        log = self.t.control("text", "Calculation log")
        self.log_rect = self.t.wait(lambda: self._screen_rect(log), timeout=WAIT, what="where the log is")

    def _screen_rect(self, node):
        try:
            return self.t.to_screen(a11y.extents(node))
        except (NotImplementedError, a11y.GLib.GError):
            return None

    def in_log(self, x, y, margin=4):
        lx, ly, lw, lh = self.log_rect
        return lx - margin <= x < lx + lw + margin and ly - margin <= y < ly + lh + margin

    # --- one event ------------------------------------------------------------

    def step(self):
        """One random event. The error boxes open (looked for at every
        fourth event) take half the input while there are any."""
        r = self.random
        if self.events % 4 == 0:
            self.open_boxes = boxes(self.t)
        if self.open_boxes and r.random() < 0.5:
            return self.box_input(r.choice(self.open_boxes))
        roll = r.random()
        if roll < 0.42:
            self.key_event()
        elif roll < 0.50:
            self.typing()
        elif roll < 0.88:
            self.mouse_event()
        elif roll < 0.94:
            self.clipboard()
        else:
            self.window_event()

    def combo(self):
        r = self.random
        roll = r.random()
        if roll < 0.35:
            combo = r.choice(SHORTCUTS)
        else:
            name = r.choice(self.keys)
            mods = [m for m in ("ctrl", "shift", "alt") if r.random() < 0.2]
            combo = "+".join(mods + [name])
        parts = set(combo.split("+"))
        if self.wm and parts in OPENBOX_KEYS:
            return None
        if self.avoid_log and parts & FOCUS_KEYS:
            return None
        return combo

    def keys_allowed(self):
        """Whether keys may go: with avoid_log, only once the program has
        handled the input so far and the log has not got the focus, by
        whatever way (the mouse event done instead moves it on)."""
        if not self.avoid_log or self.minimised:
            return True
        self.t.sync(timeout=WAIT)
        focused = self.t.wait(self._log_focus, timeout=WAIT, what="the log's state")[0]
        return not focused

    def _log_focus(self):
        try:
            return (a11y.has_state(self.t.control("text", "Calculation log"), a11y.STATE_FOCUSED),)
        except (NotImplementedError, a11y.GLib.GError):
            return None

    def key_event(self):
        if not self.keys_allowed():
            return self.mouse_event()
        combo = self.combo()
        if combo is None:
            return self.key_event()
        self.press_keys(combo)
        self.note("key", f"key {combo}")

    def typing(self):
        """A few characters in a row, digits and signs most, so that the
        focal length's edit gets numbers."""
        r = self.random
        if not self.keys_allowed():
            return self.mouse_event()
        pool = r.choice([DIGITS + ["minus", "plus"], LETTERS, DIGITS + SIGNS + LETTERS])
        names = [r.choice(pool) for _ in range(1 + r.randrange(8))]
        for name in names:
            self.press_keys(name)
        self.note("typing", "type " + " ".join(names))

    def press_keys(self, combo):
        """Presses and releases a combination such as 'ctrl+shift+Left'."""
        *mods, name = combo.split("+")
        held = [self.screen.keycode(MODIFIERS[m])[0] for m in mods]
        code, shift = self.screen.keycode(name)
        if shift and "shift" not in mods:
            held.append(self.screen.keycode("Shift_L")[0])
        d = self.screen.d
        for c in held:
            d.xtest_fake_input(X.KeyPress, c)
        d.xtest_fake_input(X.KeyPress, code)
        d.xtest_fake_input(X.KeyRelease, code)
        for c in reversed(held):
            d.xtest_fake_input(X.KeyRelease, c)
        d.sync()

    # --- the mouse ------------------------------------------------------------

    def point(self):
        """A point on a control (most often) or anywhere in the window, and
        what it is on."""
        r = self.random
        for _ in range(50):
            if self.targets and r.random() < 0.75:
                name, (x, y, w, h) = r.choice(self.targets)
                px, py = x + r.randrange(w), y + r.randrange(h)
            else:
                name = "window"
                x, y, w, h = self.window_rect
                px, py = x + r.randrange(max(w, 1)), y + r.randrange(max(h, 1))
            if self.allowed(px, py):
                return name, (px, py)
        x, y, w, h = self.t.geometry()
        return "window centre", (x + w // 2, y + h // 2)

    def allowed(self, x, y, inside=None):
        """Whether a press may go to the point: on the screen, not in the
        log when it is avoided, and under a window manager inside the window
        (or the given window) where it is now: openbox binds buttons and the
        wheel on the desktop and on its frame (its menus, another desktop,
        closing, minimising), and it may have moved the window since the
        controls were measured."""
        if not (0 <= x < self.screen.width - 1 and 0 <= y < self.screen.height):
            return False
        if self.avoid_log and self.in_log(x, y):
            return False
        if not self.wm:
            return True
        try:
            wx, wy, ww, wh = self.screen.geometry(inside or self.t.window)
        except xerror.XError:
            return False
        return wx <= x < wx + ww and wy <= y < wy + wh

    def mouse_event(self):
        # Under openbox a minimised window leaves the desktop under the
        # pointer, whose buttons and wheel it binds (its menus, another
        # desktop): a key instead.
        if self.wm and self.minimised:
            return self.key_event()
        r = self.random
        name, (x, y) = self.point()
        roll = r.random()
        if roll < 0.40:
            self.screen.click(x, y)
            self.note("click", f"click at {x},{y} on {name}")
        elif roll < 0.50:
            count = 2 + (r.random() < 0.35)
            self.screen.click(x, y, count=count)
            self.note("multiple click", f"{count} clicks at {x},{y} on {name}")
        elif roll < 0.55:
            self.screen.click(x, y, button=3)
            self.note("right click", f"right click at {x},{y} on {name}")
        elif roll < 0.60:
            self.screen.click(x, y, button=2)
            self.note("middle click", f"middle click at {x},{y} on {name}")
        elif roll < 0.66:
            mods = r.choice([["shift"], ["ctrl"], ["ctrl", "shift"]])
            self.modified_click(mods, x, y)
            self.note("modified click", f"{'+'.join(mods)}+click at {x},{y} on {name}")
        elif roll < 0.82:
            self.drag(name, x, y)
        else:
            button = r.choice([4, 5, 4, 5, 6, 7])
            notches = 1 + r.randrange(6)
            self.screen.move(x, y)
            for _ in range(notches):
                self.screen.d.xtest_fake_input(X.ButtonPress, button)
                self.screen.d.xtest_fake_input(X.ButtonRelease, button)
            self.screen.d.sync()
            self.note("wheel", f"wheel button {button} x{notches} at {x},{y} on {name}")

    def modified_click(self, mods, x, y):
        d = self.screen.d
        held = [self.screen.keycode(MODIFIERS[m])[0] for m in mods]
        for c in held:
            d.xtest_fake_input(X.KeyPress, c)
        self.screen.click(x, y)
        for c in reversed(held):
            d.xtest_fake_input(X.KeyRelease, c)
        d.sync()

    def drag(self, name, x, y):
        """Pressed at one point, moved in a few steps to another (in the
        window or anywhere on the screen) and released there."""
        r = self.random
        if r.random() < 0.8:
            end_name, (ex, ey) = self.point()
        else:
            # Anywhere: the program holds the pointer from the press on.
            end_name, ex, ey = "screen", r.randrange(self.screen.width - 1), r.randrange(self.screen.height)
            if self.avoid_log and self.in_log(ex, ey):
                ex, ey = x, y
        button = 1 if r.random() < 0.85 else r.choice([2, 3])
        d = self.screen.d
        d.xtest_fake_input(X.MotionNotify, x=x, y=y)
        d.xtest_fake_input(X.ButtonPress, button)
        steps = 1 + r.randrange(6)
        for i in range(1, steps + 1):
            d.xtest_fake_input(X.MotionNotify, x=x + (ex - x) * i // steps, y=y + (ey - y) * i // steps)
        d.xtest_fake_input(X.ButtonRelease, button)
        self.screen.thaw(ex, ey)
        self.note("drag", f"drag with button {button} from {x},{y} on {name} to {ex},{ey} on {end_name}")

    # --- error boxes ----------------------------------------------------------

    def box_input(self, box):
        """A key or a click for an error box. The box is focused first, as a
        window manager does for a new window (without one, nothing would)."""
        r = self.random
        try:
            x, y, w, h = self.screen.geometry(box)
        except xerror.XError:
            # Closed since it was seen.
            self.open_boxes = []
            return self.step()
        # A box that has just closed leaves the keys and the click to the
        # window under it.
        if r.random() < 0.5 and self.keys_allowed():
            self.screen.focus(box)
            keys = ["Return", "Escape", "space", "ctrl+c"] + ([] if self.avoid_log else ["Tab", "shift+Tab"])
            combo = r.choice(keys if r.random() < 0.7 else [self.combo() or "Return"])
            self.press_keys(combo)
            self.note("box", f"key {combo} in the error box")
        else:
            px, py = x + r.randrange(max(w, 1)), y + r.randrange(max(h, 1))
            if not self.allowed(px, py, inside=box):
                return self.mouse_event()
            self.screen.click(px, py, count=1 + (r.random() < 0.2))
            self.note("box", f"click at {px},{py} in the error box at {x},{y} {w}x{h}")

    # --- the clipboard --------------------------------------------------------

    def clipboard(self):
        """A new owner of the clipboard or the primary selection, or none."""
        r = self.random
        selection = "CLIPBOARD" if r.random() < 0.7 else "PRIMARY"
        self.drop_owner()
        kind, offers = monkey_data.clipboard_offer(r)
        if kind == "no owner":
            # The program may take it again at once (a copy on its way).
            xrequest.SetSelectionOwner(display=self.screen.d.display, window=X.NONE,
                                       selection=self.screen.atom(selection), time=X.CurrentTime)
            self.screen.d.sync()
        else:
            self.owner = SelectionOwner(self.screen.d.get_display_name(), offers, selection=selection,
                                        vanish=kind == "vanishing")
            if kind == "gone":
                # Took the selection and went away before anyone asked.
                self.drop_owner()
        size = sum(len(v) for v in offers.values())
        self.note("clipboard", f"{selection}: {kind} ({size} bytes in {', '.join(offers) or 'no target'})")

    def drop_owner(self):
        if self.owner is not None:
            self.owner.stop()
            self.owner = None

    def close(self):
        self.drop_owner()
