"""An X selection owner (the clipboard or the primary selection) that offers
data in the targets it is given, served from a thread with its own
connection: what a program that copied something does for a paste."""
import os
import select
import threading

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent, request as xrequest

from waiting import wait_until


class SelectionOwner:
    def __init__(self, display_name, offers, selection="CLIPBOARD"):
        """offers maps target names ('UTF8_STRING', 'text/html') to bytes."""
        self.d = xdisplay.Display(display_name)
        self.selection = self.d.intern_atom(selection)
        self.offers = {self.d.intern_atom(name): (name, data) for name, data in offers.items()}
        self.targets = self.d.intern_atom("TARGETS")
        limit = 4 * self.d.display.info.max_request_length - 64
        for name, data in offers.items():
            # Whole in one property change: larger data would need INCR.
            if len(data) > limit:
                raise ValueError(f"{len(data)} bytes of {name} exceed one request ({limit})")
        root = self.d.screen().root
        self.window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                         event_mask=X.PropertyChangeMask)
        # The selection is taken at a real server time, as ICCCM asks.
        self.window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"tovanel test selection")
        self.d.flush()
        stamp = None
        while stamp is None:
            e = self.d.next_event()
            if e.type == X.PropertyNotify:
                stamp = e.time
        self.time = stamp
        self._take()
        self._stop_r, self._stop_w = os.pipe()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _take(self):
        self.window.set_selection_owner(self.selection, self.time)
        self.d.sync()
        if self.d.get_selection_owner(self.selection) != self.window:
            raise RuntimeError("could not take the selection")

    def _serve(self):
        fd = self.d.fileno()
        while True:
            if not self.d.pending_events():
                ready, _, _ = select.select([fd, self._stop_r], [], [])
                if self._stop_r in ready:
                    return
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.SelectionRequest:
                    self._answer(e)
                elif e.type == X.SelectionClear:
                    return

    def _answer(self, e):
        prop = e.property if e.property != X.NONE else e.target
        if e.target == self.targets:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [self.targets, *self.offers])
        elif e.target in self.offers:
            e.requestor.change_property(prop, e.target, 8, self.offers[e.target][1])
        else:
            prop = X.NONE
        notify = xevent.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                        target=e.target, property=prop)
        e.requestor.send_event(notify, event_mask=0)
        self.d.flush()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        os.write(self._stop_w, b"x")
        self.thread.join(5)
        os.close(self._stop_r)
        os.close(self._stop_w)
        self.d.close()


def clear_selections(screen):
    """Leaves the clipboard and the primary selection with no owner."""
    for name in ("CLIPBOARD", "PRIMARY"):
        xrequest.SetSelectionOwner(display=screen.d.display, window=X.NONE, selection=screen.atom(name),
                                   time=X.CurrentTime)
    screen.d.sync()
    wait_until(lambda: all(screen.d.get_selection_owner(screen.atom(n)) == X.NONE
                           for n in ("CLIPBOARD", "PRIMARY")), timeout=5, what="the selections without owner")
