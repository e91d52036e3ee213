"""The X side of a real-window test: an Xvfb server, an optional window
manager, and one client connection (python-xlib) that reads the screen,
makes input through XTest and finds and measures windows."""
import ctypes
import os
import select
import signal
import struct
import subprocess
import time
import zlib
from collections import Counter

from Xlib import X, XK, Xatom, display as xdisplay, error as xerror
from Xlib.ext import damage
from Xlib.protocol import event as xevent

from waiting import Timeout, wait_until


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """Run in a child before it starts (preexec_fn): it gets SIGTERM when the
    test process ends, so that a test worker that crashes leaves no X server,
    window manager or program behind."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class Xvfb:
    """An X server on a display it picks itself (-displayfd), with one screen
    of the given size and 24-bit colour."""

    def __init__(self, width, height, log_path):
        self.width, self.height = width, height
        self.log_path = log_path
        read_end, write_end = os.pipe()
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_end], stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        os.close(write_end)
        try:
            self.name = ":" + self._read_display(read_end)
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def _read_display(self, fd, timeout=20.0):
        # Xvfb writes the number once it accepts clients.
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"Xvfb did not report a display within {timeout:g} s")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise RuntimeError(f"Xvfb exited with status {self.process.wait()}")
                text += chunk
        return text.decode().strip()

    def stop(self):
        stop_process(self.process)


def stop_process(process, timeout=5.0):
    """Ends a process this test started: TERM (continued first, should it be
    stopped), then KILL when it does not go."""
    if process.poll() is not None:
        return
    for sig in (signal.SIGCONT, signal.SIGTERM):
        try:
            process.send_signal(sig)
        except ProcessLookupError:
            return
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Image:
    """Pixels read from the screen, 32 bits a pixel in the server's order
    (blue, green, red, unused on this little-endian 24-bit visual)."""

    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.data = data

    def rgb(self, x, y):
        """The colour of the pixel at (x, y) relative to the image."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x},{y}) outside a {self.width}x{self.height} image")
        i = 4 * (y * self.width + x)
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return r, g, b

    def hex(self, x, y):
        return "#%02X%02X%02X" % self.rgb(x, y)

    def pixels(self):
        """Every pixel's colour as 0xRRGGBB, row by row."""
        return [v & 0xFFFFFF for (v,) in struct.iter_unpack("<I", self.data)]

    def colours(self):
        return Counter(self.pixels())

    def save_png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            row = self.data[4 * y * self.width:4 * (y + 1) * self.width]
            rgb = bytearray(3 * self.width)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += rgb

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


class Screen:
    """One connection to the test's X server."""

    def __init__(self, name):
        self.d = wait_until(lambda: _try_open(name), timeout=10, what=f"connecting to {name}")
        if not self.d.has_extension("XTEST"):
            raise RuntimeError("the X server has no XTEST extension")
        # Requests about windows that have just gone (a program that
        # crashed) fail; what matters shows elsewhere.
        self.errors = []
        self.d.set_error_handler(lambda err, request: self.errors.append(err))
        self.root = self.d.screen().root
        geometry = self.root.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        self._keycodes = {}
        self._ping_serial = 0
        self._pongs = {}
        self._damage = {}
        # The DAMAGE protocol takes no request before the version is agreed.
        self.d.damage_query_version()
        self._damage_event = self.d.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        # Qt answers a ping on the root with StructureNotify | SubstructureRedirect.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.d.sync()

    def close(self):
        self.d.close()

    def atom(self, name):
        return self.d.intern_atom(name)

    # --- pixels ---------------------------------------------------------

    def capture(self, x, y, width, height):
        """The screen's pixels in a rectangle, which must lie on the screen."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise ValueError(f"{width}x{height}+{x}+{y} is not on the {self.width}x{self.height} screen")
        reply = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        if len(reply.data) != 4 * width * height:
            raise RuntimeError("the server's image format is not 32 bits a pixel")
        return Image(x, y, width, height, reply.data)

    # --- input ----------------------------------------------------------

    def move(self, x, y):
        self.d.xtest_fake_input(X.MotionNotify, x=x, y=y)
        self.d.sync()

    def press(self, button=1):
        self.d.xtest_fake_input(X.ButtonPress, button)
        self.d.sync()

    def release(self, button=1):
        self.d.xtest_fake_input(X.ButtonRelease, button)
        self.d.sync()

    def click(self, x, y, button=1, count=1):
        """Moves there and clicks `count` times in one go, so that a double
        click lies well within the double-click time; returns once the
        buttons have gone through (see thaw)."""
        self.d.xtest_fake_input(X.MotionNotify, x=x, y=y)
        for _ in range(count):
            self.d.xtest_fake_input(X.ButtonPress, button)
            self.d.xtest_fake_input(X.ButtonRelease, button)
        self.thaw(x, y)

    def clicks(self, points):
        """A click at each point, sent in one go without waiting for any: as
        fast as the X server takes them. Points next to each other must lie
        apart, or two clicks make a double click."""
        for x, y in points:
            self.d.xtest_fake_input(X.MotionNotify, x=x, y=y)
            self.d.xtest_fake_input(X.ButtonPress, 1)
            self.d.xtest_fake_input(X.ButtonRelease, 1)
        self.d.sync()

    def thaw(self, x, y):
        """A window manager that focuses on click holds the pointer frozen
        from a press until it has seen it; keys typed meanwhile would reach
        the program before the click. A one-pixel step sideways shows when
        the pointer moves again, and so that the buttons before it went
        through."""
        step = x + 1 if x + 1 < self.width else x - 1
        self.d.xtest_fake_input(X.MotionNotify, x=step, y=y)
        self.d.sync()
        wait_until(lambda: self.pointer() == (step, y), timeout=10, what="the pointer moving after a click")

    def pointer(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def keycode(self, keysym_name):
        """(keycode, needs shift) of a key name as in keysymdef ('Return',
        'a', 'plus')."""
        if keysym_name not in self._keycodes:
            keysym = XK.string_to_keysym(keysym_name)
            if keysym == X.NoSymbol and len(keysym_name) == 1:
                keysym = ord(keysym_name)
            codes = sorted(self.d.keysym_to_keycodes(keysym), key=lambda c: c[1])
            codes = [c for c in codes if c[1] in (0, 1)]
            if not codes:
                raise ValueError(f"no key makes {keysym_name!r}")
            self._keycodes[keysym_name] = (codes[0][0], codes[0][1] == 1)
        return self._keycodes[keysym_name]

    def key(self, *combos):
        """Presses key combinations such as 'ctrl+a', 'Return', 'alt+7',
        'shift+Insert' one after the other."""
        modifiers = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}
        for combo in combos:
            *mods, name = combo.split("+") if combo != "+" else ["plus"]
            held = [self.keycode(modifiers[m])[0] for m in mods]
            code, shift = self.keycode(name)
            if shift and "shift" not in mods:
                held.append(self.keycode("Shift_L")[0])
            for c in held:
                self.d.xtest_fake_input(X.KeyPress, c)
            self.d.xtest_fake_input(X.KeyPress, code)
            self.d.xtest_fake_input(X.KeyRelease, code)
            for c in reversed(held):
                self.d.xtest_fake_input(X.KeyRelease, c)
        self.d.sync()

    def type(self, text):
        names = {"+": "plus", "-": "minus", " ": "space", ".": "period", ",": "comma", "$": "dollar"}
        self.key(*(names.get(ch, ch) for ch in text))

    # --- windows --------------------------------------------------------

    def _tree(self, window):
        try:
            children = window.query_tree().children
        except xerror.XError:
            return
        for child in children:
            yield child
            yield from self._tree(child)

    def property(self, window, name, type_=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self.atom(name), type_)
        except xerror.XError:
            return None
        return None if reply is None else reply.value

    def window_name(self, window):
        value = self.property(window, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        if value is None:
            value = self.property(window, "WM_NAME", Xatom.STRING)
        if value is None:
            return None
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def client_windows(self, pid):
        """The viewable windows that the process with this id made and named."""
        found = []
        for window in self._tree(self.root):
            owner = self.property(window, "_NET_WM_PID", Xatom.CARDINAL)
            if owner is None or owner[0] != pid or not self.viewable(window):
                continue
            if self.window_name(window) is not None:
                found.append(window)
        return found

    def geometry(self, window):
        """(x, y, width, height) of the window's own area on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, g.width, g.height

    def frame_extents(self, window):
        """(left, right, top, bottom) that a window manager adds around it."""
        value = self.property(window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(value) if value is not None and len(value) == 4 else (0, 0, 0, 0)

    def work_area(self):
        """(x, y, width, height) free of panels: the window manager's
        _NET_WORKAREA, the whole screen without one."""
        value = self.property(self.root, "_NET_WORKAREA", Xatom.CARDINAL)
        if value is not None and len(value) >= 4:
            return tuple(value[:4])
        return 0, 0, self.width, self.height

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def ping(self, window, timeout=10.0, check=None):
        """Round trip through the program's event loop: Qt answers
        _NET_WM_PING on the root window once it has handled every X event
        sent to it before, the input made here included."""
        self._ping_serial += 1
        serial = self._ping_serial
        message = xevent.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                       data=(32, [self.atom("_NET_WM_PING"), serial, window.id, 0, 0]))
        window.send_event(message, event_mask=0)
        self.d.flush()
        deadline = time.monotonic() + timeout
        while self._pongs.get(window.id, 0) < serial:
            if check is not None:
                check()
            if time.monotonic() >= deadline:
                raise AssertionError(f"the program did not answer a ping within {timeout:g} s (hung?)")
            self.pump(0.05)

    def pump(self, timeout=0.0):
        """Reads the events that have come, waiting up to `timeout` for one."""
        if not self.d.pending_events():
            select.select([self.d], [], [], timeout)
        while self.d.pending_events():
            e = self.d.next_event()
            if e.type == X.ClientMessage and e.client_type == self.atom("WM_PROTOCOLS"):
                protocol, serial, window = e.data[1][:3]
                if protocol == self.atom("_NET_WM_PING"):
                    self._pongs[window] = max(self._pongs.get(window, 0), serial)
            elif e.type == self._damage_event:
                self._damage.setdefault(e.drawable.id, []).append(
                    (e.area.x, e.area.y, e.area.width, e.area.height))

    def watch_damage(self, window):
        """Reports from now on every area of the window that is drawn to."""
        window.damage_create(damage.DamageReportRawRectangles)
        self._damage.setdefault(window.id, [])
        self.d.sync()

    def damage_count(self, window):
        self.pump()
        return len(self._damage.get(window.id, []))

    def damaged_since(self, window, count, rect):
        """Whether an area drawn to after the first `count` reports overlaps
        the rectangle (relative to the window)."""
        self.pump()
        x, y, w, h = rect
        return any(ax < x + w and x < ax + aw and ay < y + h and y < ay + ah
                   for ax, ay, aw, ah in self._damage.get(window.id, [])[count:])


def _try_open(name):
    try:
        return xdisplay.Display(name)
    except (xerror.DisplayError, ConnectionError, OSError):
        return None


class WindowManager:
    """openbox on the display, with its own empty configuration directory so
    that only the system's default configuration applies."""

    def __init__(self, name, screen, workdir, log_path):
        self.name = name
        config = os.path.join(workdir, "wm-config")
        os.makedirs(config, exist_ok=True)
        env = dict(os.environ, DISPLAY=screen.d.get_display_name(), XDG_CONFIG_HOME=config)
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen([name], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        selection = screen.atom("WM_S0")

        def owns():
            if self.process.poll() is not None:
                raise RuntimeError(f"{name} exited with status {self.process.returncode}")
            return screen.d.get_selection_owner(selection) != X.NONE

        # A window manager takes the WM_S0 selection once it manages the screen.
        wait_until(owns, timeout=20, what=f"{name} owning WM_S0")
        # openbox takes it before its event loop runs and drops the map
        # requests that come meanwhile: the program's window would stay
        # unmapped. So a window of our own is mapped, again while its map
        # request gets lost, until the window manager manages it.
        probe = screen.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        probe.set_wm_name("window manager probe")
        wm_state = screen.atom("WM_STATE")

        def managed():
            return probe.get_full_property(wm_state, X.AnyPropertyType) is not None

        for _ in range(40):
            probe.map()
            screen.d.sync()
            try:
                wait_until(managed, timeout=0.5, check=owns, what=f"{name} managing a window")
                break
            except Timeout:
                continue
        else:
            raise RuntimeError(f"{name} manages no window")
        probe.destroy()
        screen.d.sync()

    def stop(self):
        stop_process(self.process)
