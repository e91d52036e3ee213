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
    def __init__(self, display_name, offers, selection="CLIPBOARD", vanish=False):
        """offers maps target names ('UTF8_STRING', 'text/html') to bytes;
        data larger than one request goes in pieces (ICCCM's INCR). With
        vanish the owner closes its connection at the first request,
        unanswered, as a program that crashes on it."""
        self.d = xdisplay.Display(display_name)
        # A requestor that went away meanwhile (a program that crashed)
        # makes the answers to it fail; that shows elsewhere.
        self.d.set_error_handler(lambda error, request: None)
        self.selection = self.d.intern_atom(selection)
        self.offers = {self.d.intern_atom(name): (name, data) for name, data in offers.items()}
        self.targets = self.d.intern_atom("TARGETS")
        self.incr = self.d.intern_atom("INCR")
        self.vanish = vanish
        self.closed = False
        self.chunk = 4 * self.d.display.info.max_request_length - 64
        # (requestor window id, property) -> [window, target, bytes still to send]
        self._transfers = {}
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
                    if self.vanish:
                        self.closed = True
                        self.d.close()
                        return
                    self._answer(e)
                elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
                    self._next_piece(e.window.id, e.atom)
                elif e.type == X.SelectionClear:
                    # Transfers under way still end.
                    if not self._transfers:
                        return

    def _answer(self, e):
        prop = e.property if e.property != X.NONE else e.target
        if e.target == self.targets:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [self.targets, *self.offers])
        elif e.target in self.offers and len(self.offers[e.target][1]) > self.chunk:
            # The requestor deletes the property to ask for each piece.
            data = self.offers[e.target][1]
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            self._transfers[(e.requestor.id, prop)] = [e.requestor, e.target, data]
            e.requestor.change_property(prop, self.incr, 32, [len(data)])
        elif e.target in self.offers:
            e.requestor.change_property(prop, e.target, 8, self.offers[e.target][1])
        else:
            prop = X.NONE
        notify = xevent.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                        target=e.target, property=prop)
        e.requestor.send_event(notify, event_mask=0)
        self.d.flush()

    def _next_piece(self, window_id, prop):
        transfer = self._transfers.get((window_id, prop))
        if transfer is None:
            return
        window, target, data = transfer
        piece, transfer[2] = data[:self.chunk], data[self.chunk:]
        # The empty piece ends the transfer.
        if not piece:
            del self._transfers[(window_id, prop)]
        window.change_property(prop, target, 8, piece)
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
        if not self.closed:
            self.d.close()


def clear_selections(screen):
    """Leaves the clipboard and the primary selection with no owner."""
    for name in ("CLIPBOARD", "PRIMARY"):
        xrequest.SetSelectionOwner(display=screen.d.display, window=X.NONE, selection=screen.atom(name),
                                   time=X.CurrentTime)
    screen.d.sync()
    wait_until(lambda: all(screen.d.get_selection_owner(screen.atom(n)) == X.NONE
                           for n in ("CLIPBOARD", "PRIMARY")), timeout=5, what="the selections without owner")
