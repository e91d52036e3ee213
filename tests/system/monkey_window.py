"""The monkey's changes to the window: resizes, minimising and showing
again, with and without a window manager."""
import a11y
from Xlib import X, Xatom, error as xerror
from Xlib.protocol import event as xevent

from waiting import Timeout
import form

# The window's design size, which shows every control without scroll bars.
DESIGN = form.DESIGN
# How long the program may not answer: a paste from a clipboard owner that
# vanished holds its event loop for Qt's clipboard timeout (5 s) each time,
# and a sanitizer build is slow.
WAIT = 30.0


def _override_redirect(window):
    try:
        return bool(window.get_attributes().override_redirect)
    except xerror.XError:
        return True


def boxes(tovanel):
    """The program's error boxes on the screen (its other managed windows)."""
    return [w for w in tovanel.other_windows() if not _override_redirect(w)]


def popups(tovanel):
    """Its menus on the screen; tool tips, which go by themselves, are left
    out."""
    screen = tovanel.screen
    tooltip = screen.atom("_NET_WM_WINDOW_TYPE_TOOLTIP")
    return [w for w in tovanel.other_windows() if _override_redirect(w)
            and tooltip not in (screen.property(w, "_NET_WM_WINDOW_TYPE", Xatom.ATOM) or [])]


class WindowMoves:
    """What the Monkey does to its window (self.t, self.screen, self.random,
    self.wm, self.avoid_log, self.minimised, self.placed, note, refresh,
    press_keys)."""

    def window_event(self):
        r = self.random
        roll = r.random()
        if self.minimised or roll < 0.25:
            self.show_again() if self.minimised else self.minimise()
        elif roll < 0.85:
            low = DESIGN if self.avoid_log else (1, 1)
            width = r.randrange(low[0], 1400)
            height = r.randrange(low[1], 1100)
            self.t.window.configure(width=width, height=height)
            self.screen.d.sync()
            self.note("resize", f"resize to {width}x{height}")
        else:
            self.t.window.configure(width=DESIGN[0], height=DESIGN[1])
            self.screen.d.sync()
            self.note("resize", "resize to the design size")
        self.t.sync(timeout=WAIT)
        self.refresh()

    def client_message(self, name, data):
        message = xevent.ClientMessage(window=self.t.window, client_type=self.screen.atom(name),
                                       data=(32, data + [0] * (5 - len(data))))
        self.screen.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.screen.d.sync()

    def minimise(self):
        """ICCCM's request to iconify, which openbox carries out (though not
        always while an error box is open); without a window manager the
        window is unmapped, as a minimiser would."""
        self.placed = self.t.wait(self.placement, timeout=WAIT, what="where the window is")
        hidden = lambda: not self.screen.viewable(self.t.window)  # noqa: E731
        if self.wm:
            self.client_message("WM_CHANGE_STATE", [3])
            try:
                self.t.wait(hidden, timeout=3.0)
            except Timeout:
                self.note("window", "minimise (openbox kept the window shown)")
                # If it minimises the window later after all, the window
                # may have moved by then.
                self.placed = None
                return
        else:
            self.t.window.unmap()
            self.screen.d.sync()
            self.t.wait(hidden, timeout=WAIT, what="the window minimised")
        # Openbox may show it again by itself for an error box.
        self.minimised = True
        self.note("window", "minimise")

    def placement(self):
        """The window's place on the screen and where the program says it
        is, or None while the program does not answer."""
        try:
            return self.t.geometry(), a11y.extents(self.t.frame)
        except (NotImplementedError, a11y.GLib.GError):
            return None

    def show_again(self):
        """The pager's request to activate the window, which openbox
        restores it on. While an error box is open openbox activates the
        box instead and leaves the window minimised: the user answers the
        box, with Return, and asks again. Without a window manager: a map."""
        viewable = lambda: self.screen.viewable(self.t.window)  # noqa: E731
        if not self.wm:
            self.t.window.map()
            self.screen.d.sync()
        for _ in range(20 if self.wm else 0):
            self.client_message("_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])
            try:
                self.t.wait(viewable, timeout=2.0)
                break
            except Timeout:
                for box in boxes(self.t):
                    self.screen.focus(box)
                    self.press_keys("Return")
                    self.note("box", "key Return in the error box to restore the window")
        self.t.wait(viewable, timeout=WAIT, what="the window restored")
        # Where the program says its controls are follows once it has heard
        # where the window went.
        if self.placed is not None:
            self.t.wait(lambda: self.placement() == self.placed, timeout=WAIT,
                        what=lambda: f"the window back at {self.placed} (it is at {self.placement()})")
        self.minimised = False
        self.note("window", "restore")

