"""What holds after each burst of the monkey's input: the program runs,
has written no sanitizer report, answers over X and AT-SPI, and after a
paint its log is the log of a windowless session fed the events it
recorded (TOVANEL_SESSION_RECORD), replayed by tovanel-render."""
import re
import subprocess

from Xlib import X, Xatom

import a11y
import monkey_window
from waiting import Timeout, wait_until

FAULT = re.compile(r"ERROR: \w+Sanitizer|runtime error:|tovanel: internal error|SUMMARY: \w+Sanitizer")
ANSWER_TIMEOUT = monkey_window.WAIT


def faults(stderr):
    """The lines of the program's output that tell of a fault."""
    return [line for line in stderr.splitlines() if FAULT.search(line)]


def window_types(tovanel, windows):
    screen = tovanel.screen
    return [[screen.d.get_atom_name(a) for a in screen.property(w, "_NET_WM_WINDOW_TYPE", Xatom.ATOM) or []]
            for w in windows]


def close_popups(tovanel, attempts=10):
    """Escape closes a menu level at a time; a press on the blank form at
    the window's corner closes whatever Escape does not."""
    for attempt in range(attempts):
        if not monkey_window.popups(tovanel):
            return
        if attempt < attempts - 1:
            tovanel.screen.key("Escape")
        else:
            x, y, _, _ = tovanel.geometry()
            tovanel.screen.click(x + 3, y + 3)
        tovanel.sync(timeout=ANSWER_TIMEOUT)
    left = monkey_window.popups(tovanel)
    assert not left, f"{len(left)} menus stay open: {window_types(tovanel, left)}"


def close_boxes(tovanel, attempts=20):
    """Return on each error box, as the user would answer it, later Escape
    and a click on its button; a box that stays after all that is a
    fault."""
    screen = tovanel.screen
    first = monkey_window.boxes(tovanel)
    for attempt in range(attempts):
        open_now = monkey_window.boxes(tovanel)
        if not open_now:
            return
        for box in reversed(open_now):
            screen.focus(box)
            screen.key("Return" if attempt < attempts // 2 else "Escape")
        if attempt >= attempts - 3:
            _click_box_buttons(tovanel)
        tovanel.sync(timeout=ANSWER_TIMEOUT)
    left = monkey_window.boxes(tovanel)
    assert not left, (f"{len(left)} error boxes stay open after {attempts} rounds of Return, Escape and clicks: "
                      f"windows {[hex(w.id) for w in left]} (at first {[hex(w.id) for w in first]}), "
                      f"{window_types(tovanel, left)}, {_box_texts(tovanel)}")


def _click_box_buttons(tovanel):
    for node in _box_nodes(tovanel):
        for button in a11y.find_all(node, "push button"):
            try:
                tovanel.screen.click(*_centre(tovanel.to_screen(a11y.extents(button))))
            except (NotImplementedError, a11y.GLib.GError):
                pass


def _centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def _box_nodes(tovanel):
    try:
        return [tovanel.app.getChildAtIndex(i) for i in range(tovanel.app.childCount)
                if tovanel.app.getChildAtIndex(i).getRoleName() in ("alert", "dialog")]
    except a11y.GLib.GError:
        return []


def _box_texts(tovanel):
    try:
        return tovanel.boxes()
    except Exception as error:  # the program may not answer
        return f"(no answer over AT-SPI: {error})"


def paints(record_path):
    with open(record_path, encoding="utf-8", errors="replace") as f:
        return sum(1 for line in f if line.rstrip("\n") == "paint")


def force_paint(tovanel, record_path):
    """Covers the window with a window of its own and uncovers it: the
    exposed drawing paints, which rebuilds the log (text typed into it
    goes). Returns once the program has recorded that paint and handled
    everything before it."""
    screen = tovanel.screen
    before = paints(record_path)
    x, y, w, h = tovanel.geometry()
    cover = screen.root.create_window(x, y, w, h, 0, X.CopyFromParent, override_redirect=True,
                                      background_pixel=screen.d.screen().black_pixel)
    cover.map()
    screen.d.sync()
    tovanel.wait(lambda: screen.viewable(cover), timeout=ANSWER_TIMEOUT, what="the cover on the window")
    cover.unmap()
    cover.destroy()
    screen.d.sync()
    tovanel.wait(lambda: paints(record_path) > before, timeout=ANSWER_TIMEOUT,
                 what="a paint of the drawing after it was uncovered")
    tovanel.sync(timeout=ANSWER_TIMEOUT)


def settle(m, record_path):
    """Ends a burst: the window shown again at a size that shows the
    drawing, menus and boxes closed, a paint. Boxes that the paint opened
    are closed too."""
    t = m.t
    # Openbox may also carry out a minimise it seemed to refuse (while an
    # error box was open) once the box has gone.
    if m.minimised or not t.screen.viewable(t.window):
        m.show_again()
    close_popups(t)
    close_boxes(t)
    _, _, w, h = t.geometry()
    if w < monkey_window.DESIGN[0] or h < monkey_window.DESIGN[1]:
        t.window.configure(width=monkey_window.DESIGN[0], height=monkey_window.DESIGN[1])
        t.screen.d.sync()
        try:
            t.wait(lambda: t.geometry()[2:] == monkey_window.DESIGN, timeout=ANSWER_TIMEOUT,
                   what="the window back at its design size")
        except Timeout:
            # A window manager may keep it smaller: the drawing need only show.
            pass
    t.sync(timeout=ANSWER_TIMEOUT)
    force_paint(t, record_path)
    close_boxes(t)
    m.refresh()


def describe(tovanel):
    """The window's state as X sees it, for a failure's report."""
    try:
        screen, window = tovanel.screen, tovanel.window
        focus = screen.d.get_input_focus().focus
        states = screen.property(window, "_NET_WM_STATE", Xatom.ATOM) or []
        wm_state = screen.property(window, "WM_STATE")
        return (f"window {'shown' if screen.viewable(window) else 'not shown'} at {tovanel.geometry()}, "
                f"WM_STATE {list(wm_state) if wm_state is not None else None}, "
                f"_NET_WM_STATE {[screen.d.get_atom_name(a) for a in states]}, desktop "
                f"{screen.property(window, '_NET_WM_DESKTOP', Xatom.CARDINAL)} of "
                f"{screen.property(screen.root, '_NET_CURRENT_DESKTOP', Xatom.CARDINAL)}, "
                f"{len(monkey_window.boxes(tovanel))} error boxes, {len(monkey_window.popups(tovanel))} menus, "
                f"input focus on {getattr(focus, 'id', focus):#x} (the window is {window.id:#x})")
    except Exception as error:  # the X server may be gone with the failure
        return f"unknown ({error})"


def replayed_log(render, record_path):
    """The log that tovanel-render writes for the recorded session; a
    failing paint exits with 1 and still writes it."""
    run = subprocess.run([render, "--script", record_path, "--log", "-"], capture_output=True, timeout=300)
    assert run.returncode in (0, 1), \
        f"tovanel-render refused the recorded session (status {run.returncode}): {run.stderr.decode()[-2000:]}"
    return run.stdout.decode("utf-8", "replace")


def first_difference(have, want):
    a, b = have.split("\n"), want.split("\n")
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"line {i + 1} of the window's log is {x[:120]!r}, the replay's {y[:120]!r}"
    return f"the window's log has {len(a)} lines, the replay's {len(b)}"


def check(tovanel, record_path, render):
    """The program alive and answering, no fault reported, and its log the
    replay's. Returns the number of log lines."""
    tovanel.check()
    reported = faults(tovanel.stderr())
    assert not reported, "the program reported a fault:\n" + "\n".join(reported[:20])
    tovanel.sync(timeout=ANSWER_TIMEOUT)
    shown = wait_until(lambda: _log_or_none(tovanel), timeout=ANSWER_TIMEOUT, check=tovanel.check,
                       what="the log read over AT-SPI")[0]
    want = replayed_log(render, record_path)
    # The replay ends each line; the window's text has no last line end.
    want = want[:-1] if want.endswith("\n") else want
    assert shown == want, f"the window's log is not the replay's: {first_difference(shown, want)}"
    return shown.count("\n") + 1


def _log_or_none(tovanel):
    """The log in a tuple (it may be empty), None while AT-SPI gives no
    answer."""
    try:
        return (tovanel.log(),)
    except a11y.GLib.GError:
        return None
