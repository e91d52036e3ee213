"""The program under test in a real X server: started, found by its
controls' accessible names, driven through XTest and read back from the
screen and from its accessibility tree."""
import os
import re
import resource
import signal
import subprocess

import a11y
from waiting import Timeout, wait_until
from xsession import die_with_parent, stop_process

TITLE = "Tovanel  Version 3.1 "
# The controls that take text: the two memos and the focal length's edit.
TEXT_CONTROLS = [("text", "Calculation log"), ("text", "Description"), ("spin button", "Focal length")]
TEXT_CONTROL_IDS = ["log", "description", "focal-length"]
DRAWING_NAME = re.compile(r"Mirror drawing, focal length (-?\d+), (no rays|1 ray|(\d+) rays)")

WHITE, BLACK, RED, BLUE = "#FFFFFF", "#000000", "#FF0000", "#0000FF"


class ProgramExited(AssertionError):
    pass


def exit_text(status):
    if status is not None and status < 0:
        return f"killed by {signal.Signals(-status).name}"
    return f"exit status {status}"


def _limit_address_space(pid, limit):
    _, hard = resource.prlimit(pid, resource.RLIMIT_AS)
    resource.prlimit(pid, resource.RLIMIT_AS, (hard if limit is None else limit, hard))


class Tovanel:
    def __init__(self, path, screen, workdir, env=None, scale=1, label="program", on_start=None,
                 address_space=None):
        self.path = path
        self.screen = screen
        self.scale = scale
        self.stderr_path = os.path.join(workdir, f"{label}.log")
        runtime = os.path.join(workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # Nothing of the caller's desktop: its theme, scale or locale.
        environment = {k: v for k, v in os.environ.items()
                       if not k.startswith(("QT_", "GTK_", "XDG_CURRENT", "XDG_SESSION", "DESKTOP_"))
                       and k not in ("LC_ALL", "LANG", "LANGUAGE")}
        environment.update(DISPLAY=screen.d.get_display_name(), QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=runtime,
                           LANG="C.UTF-8", LC_ALL="C.UTF-8",
                           # GTK, loaded by the gtk3 theme, would register a
                           # second accessible application of its own.
                           NO_AT_BRIDGE="1")
        if scale != 1:
            environment["QT_SCALE_FACTOR"] = str(scale)
        environment.update(env or {})
        def prepare():
            die_with_parent()
            if address_space is not None:
                _limit_address_space(0, address_space)

        with open(self.stderr_path, "wb") as log:
            self.process = subprocess.Popen([path], env=environment, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT, preexec_fn=prepare)
        self.pid = self.process.pid
        if on_start is not None:
            on_start(self)
        self.app = a11y.application(self.pid, check=self.check)
        self.frame = a11y.find(self.app, "frame", TITLE)
        self.window = self.wait(self._main_window, what="the program's window on the screen")
        screen.watch_damage(self.window)
        self._controls = {}
        self._drawing = None

    # --- the process ------------------------------------------------------

    def check(self):
        """Raises once the program has ended."""
        status = self.process.poll()
        if status is not None:
            raise ProgramExited(f"the program ended ({exit_text(status)})")

    def wait(self, predicate, timeout=10.0, what="the condition"):
        return wait_until(predicate, timeout=timeout, what=what, check=self.check)

    def stderr(self):
        try:
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def pause(self):
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self):
        stop_process(self.process)

    def address_space(self):
        """The bytes of address space the program has mapped (VmSize)."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024
        raise AssertionError("no VmSize in the program's status")

    def limit_address_space(self, limit):
        """Sets the program's soft limit on its address space (RLIMIT_AS, as
        ulimit -v); None lifts it. The hard limit stays, so that the limit
        can be raised again."""
        _limit_address_space(self.pid, limit)

    # --- windows ----------------------------------------------------------

    def _main_window(self):
        for window in self.screen.client_windows(self.pid):
            if self.screen.window_name(window) == TITLE:
                return window
        return None

    def geometry(self):
        """The window's own area (without a frame) on the screen."""
        return self.screen.geometry(self.window)

    def other_windows(self):
        """Viewable named windows of the program besides the main one: the
        error boxes."""
        return [w for w in self.screen.client_windows(self.pid) if w.id != self.window.id]

    def sync(self, timeout=10.0):
        """Returns once the program's widgets have had all input made so
        far. Two pings: Qt answers the first where it reads X events, which
        queues the input for the widgets; the second comes a round of the
        event loop later, after that input was delivered."""
        self.check()
        for _ in range(2):
            self.screen.ping(self.window, timeout=timeout, check=self.check)

    def resize(self, width, height):
        """Asks for a new size of the window's own area and waits for it."""
        self.window.configure(width=width, height=height)
        self.screen.d.sync()
        self.wait(lambda: self.geometry()[2:] == (width, height),
                  what=lambda: f"the window at {width}x{height} (it is {self.geometry()[2:]})")
        self.sync()

    # --- error boxes ----------------------------------------------------------

    def boxes(self):
        """The error boxes open now, as (caption, texts of their labels)."""
        found = []
        for i in range(self.app.childCount):
            try:
                child = self.app.getChildAtIndex(i)
                if child is not None and child.getRoleName() in ("alert", "dialog"):
                    labels = [n.name for n in a11y.walk(child) if n.getRoleName() == "label" and n.name]
                    found.append((child.name, labels))
            except a11y.GLib.GError:
                # A box that is going away while it is read is gone.
                self.check()
        return found

    def expect_report(self, what, message, timeout=10.0):
        """Exactly one error box with the message appears; it is closed with
        Return. Returns its caption."""
        self.wait(self.boxes, timeout=timeout, what=f"{what}: an error box")
        # A second report queued with the first would be open once the
        # box's own event loop has gone round.
        self.sync()
        boxes = self.boxes()
        assert len(boxes) == 1, f"{what}: {len(boxes)} error boxes at once: {boxes}"
        caption, labels = boxes[0]
        assert message in labels, f"{what}: the box says {labels}, expected {message!r}"
        window = self.wait(self.other_windows, what=f"{what}: the error box on the screen")
        assert len(window) == 1, f"{what}: {len(window)} box windows"
        self.screen.focus(window[0])
        self.screen.key("Return")
        self.wait(lambda: not self.boxes() and not self.other_windows(),
                  what=f"{what}: the error box closing on Return")
        return caption

    def expect_quiet(self, what):
        """No error box comes: the input so far has been handled, and a few
        more rounds of the event loop (where a report queued by a paint would
        open its box) show none."""
        self.sync()
        for _ in range(3):
            boxes = self.boxes()
            assert not boxes, f"{what}: an error box appeared: {boxes}"
            self.screen.ping(self.window, check=self.check)

    # --- paints ---------------------------------------------------------------

    def paint_mark(self):
        """A mark to wait for a paint of the drawing after it."""
        return self.screen.damage_count(self.window)

    def drawing_in_window(self):
        """The drawing's rectangle relative to the window."""
        x, y, w, h = self.drawing_rect()
        wx, wy, _, _ = self.geometry()
        return x - wx, y - wy, w, h

    def wait_painted(self, mark, what):
        """Waits until the drawing has been drawn to the screen after the mark."""
        rect = self.drawing_in_window()
        self.wait(lambda: self.screen.damaged_since(self.window, mark, rect), what=f"{what}: a paint of the drawing")

    # --- controls -----------------------------------------------------------

    def control(self, role, name):
        key = (role, name)
        if key not in self._controls:
            self._controls[key] = a11y.find(self.frame, role, name)
        return self._controls[key]

    def to_screen(self, rect):
        """A rectangle from AT-SPI in screen pixels. Qt 6.4 reports AT-SPI
        extents in device-independent pixels, unscaled at a scale factor
        above 1; the window's own X geometry gives the mapping. This is the
        one place that relates the two."""
        fx, fy, fw, fh = a11y.extents(self.frame)
        wx, wy, ww, wh = self.geometry()
        sx, sy = ww / fw, wh / fh
        x, y, w, h = rect
        return (wx + round((x - fx) * sx), wy + round((y - fy) * sy), round(w * sx), round(h * sy))

    def extents(self, role, name):
        return self.to_screen(a11y.extents(self.control(role, name)))

    def centre(self, role, name):
        x, y, w, h = self.extents(role, name)
        return x + w // 2, y + h // 2

    def click_control(self, role, name):
        self.screen.click(*self.centre(role, name))

    def checked(self, role, name):
        return a11y.has_state(self.control(role, name), a11y.STATE_CHECKED)

    def toggle(self, name):
        """Clicks a check box and waits until it shows the click."""
        before = self.checked("check box", name)
        self.click_control("check box", name)
        self.wait(lambda: self.checked("check box", name) != before, what=f"{name} changing state")
        return not before

    def select(self, name):
        """Clicks a radio item and waits until it is the selected one."""
        self.click_control("radio button", name)
        self.wait(lambda: self.checked("radio button", name), what=f"{name} selected")

    def text_of(self, role, name):
        try:
            return a11y.text(self.control(role, name))
        except (NotImplementedError, a11y.GLib.GError):
            # A program that has just ended answers nothing.
            self.check()
            raise

    def place_caret(self, role, name):
        """Clicks into a text control, clear of the spin arrows, and moves the
        caret to the end of its text; returns the point clicked."""
        if role == "spin button":
            x, y, w, h = self.extents(role, name)
            point = (x + min(12 * self.scale, w // 3), y + h // 2)
        else:
            point = self.centre(role, name)
        self.screen.click(*point)
        self.screen.key("End" if role == "spin button" else "ctrl+End")
        return point

    def log(self):
        return self.text_of("text", "Calculation log")

    def spin_text(self):
        return self.text_of("spin button", "Focal length")

    def focus_spin(self):
        """Clicks into the focal length's text, clear of its arrows."""
        x, y, w, h = self.extents("spin button", "Focal length")
        self.screen.click(x + min(12 * self.scale, w // 3), y + h // 2)

    def type_focal(self, text):
        """Replaces the focal length's text by typing it; only digits and
        signs get through the keyboard. An empty text erases the field."""
        self.focus_spin()
        self.screen.key("ctrl+a")
        if text:
            self.screen.type(text)
        else:
            self.screen.key("BackSpace")
        self.wait(lambda: self.spin_text() == text, what=lambda: f"the focal length reading {text!r} "
                  f"(it reads {self.spin_text()!r})")

    # --- the drawing --------------------------------------------------------

    def drawing(self):
        # The object stays; its name changes with every paint that draws
        # another focal length or number of rays.
        if self._drawing is None:
            self._drawing = a11y.find(self.frame, "image", DRAWING_NAME)
        return self._drawing

    def drawing_name(self):
        name = self.drawing().name
        m = DRAWING_NAME.fullmatch(name)
        if not m:
            raise AssertionError(f"unexpected drawing name {name!r}")
        rays = 0 if m.group(2) == "no rays" else 1 if m.group(2) == "1 ray" else int(m.group(3))
        return int(m.group(1)), rays

    def wait_drawn(self, focal=None, rays=None, what=None):
        """Waits until the last paint drew this focal length and number of
        rays, as the drawing's accessible name tells; fails at once when it
        shows more rays than expected and than at the start."""
        start = self.drawing_name()[1]

        def reached():
            f, n = self.drawing_name()
            if rays is not None and n > max(rays, start):
                raise AssertionError(f"{what or 'drawing'}: {n} rays drawn, expected {rays}")
            return (focal is None or f == focal) and (rays is None or n == rays)
        return self.wait(reached, what=lambda: f"{what or 'drawing'}: focal length {focal}, {rays} rays "
                         f"(now {self.drawing_name()})")

    def drawing_rect(self):
        """The drawing on the screen in screen pixels."""
        return self.to_screen(a11y.extents(self.drawing()))

    def capture_drawing(self):
        x, y, w, h = self.drawing_rect()
        assert 0 <= x and 0 <= y and x + w <= self.screen.width and y + h <= self.screen.height, \
            f"the drawing at {x},{y} ({w}x{h}) lies off the {self.screen.width}x{self.screen.height} screen; " \
            f"the window is at {self.geometry()}"
        return Drawing(self.screen.capture(x, y, w, h), self.scale)

    def click_drawing(self, x, y, count=1):
        """Clicks drawing pixel (x, y), which may lie outside the drawing, on
        the upper left screen pixel of its block."""
        ox, oy, _, _ = self.drawing_rect()
        self.screen.click(ox + x * self.scale, oy + y * self.scale, count=count)

    def await_pixel(self, x, y, colour, what, timeout=10.0, negate=False):
        """Captures the drawing until pixel (x, y) has the colour (or, with
        negate, any other); returns that capture."""
        last = {}

        def shows():
            image = self.capture_drawing()
            last["colour"] = image.hex(x, y)
            return image if (last["colour"] == colour) != negate else None
        try:
            return self.wait(shows, timeout=timeout)
        except Timeout:
            raise AssertionError(f"{what}: drawing pixel ({x},{y}) stays {last.get('colour')}, "
                                 f"expected {'not ' if negate else ''}{colour}") from None


class Drawing:
    """A capture of the drawing, addressed in drawing pixels; at a scale
    above 1 each is a block of screen pixels."""

    def __init__(self, image, scale):
        self.image, self.scale = image, scale
        self.width, self.height = image.width // scale, image.height // scale

    def blurred_block(self):
        """The first drawing pixel (x, y) whose block of screen pixels is not
        of one colour, or None when every block is sharp."""
        s, w = self.scale, self.image.width
        values = self.image.pixels()
        for y in range(self.height):
            top = values[y * s * w:(y * s + 1) * w]
            # The block's other rows repeat its top row ...
            for j in range(1, s):
                row = values[(y * s + j) * w:(y * s + j + 1) * w]
                if row != top:
                    return next(i for i in range(w) if row[i] != top[i]) // s, y
            # ... and the top row repeats each block's first pixel.
            first = top[0::s]
            for i in range(1, s):
                for x, (a, b) in enumerate(zip(first, top[i::s])):
                    if a != b:
                        return x, y
        return None

    def block(self, x, y):
        s = self.scale
        return {self.image.hex(x * s + i, y * s + j) for i in range(s) for j in range(s)}

    def hex(self, x, y):
        colours = self.block(x, y)
        return colours.pop() if len(colours) == 1 else "mixed " + " ".join(sorted(colours))
