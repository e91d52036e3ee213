"""A paint on restore and on uncovering: a focal length typed without any
other action takes effect when the window is shown again, minimised and
restored or covered and uncovered; the drawing shows the new mirror and the
log is rebuilt."""
import pytest

import a11y
from Xlib import X
from Xlib.protocol import event as xevent

import expected
from tovanel import BLACK, RED

FOCAL = 50


def client_message(screen, window, name, data):
    message = xevent.ClientMessage(window=window, client_type=screen.atom(name),
                                   data=(32, data + [0] * (5 - len(data))))
    screen.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    screen.d.sync()


def minimise_and_restore(tovanel):
    screen, window = tovanel.screen, tovanel.window
    placed = (tovanel.geometry(), a11y.extents(tovanel.frame))
    # ICCCM's request to iconify, then the pager's request to activate.
    client_message(screen, window, "WM_CHANGE_STATE", [3])
    tovanel.wait(lambda: not screen.viewable(window), what="the window minimised")
    client_message(screen, window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])
    tovanel.wait(lambda: screen.viewable(window), what="the window restored")
    # The window comes back where it was; the drawing is read from where the
    # program says it is once the program has heard so too.
    tovanel.wait(lambda: (tovanel.geometry(), a11y.extents(tovanel.frame)) == placed,
                 what="the window back in its place")


def cover_and_uncover(tovanel):
    screen = tovanel.screen
    x, y, w, h = tovanel.geometry()
    cover = screen.root.create_window(x, y, w, h, 0, X.CopyFromParent, override_redirect=True,
                                      background_pixel=screen.d.screen().black_pixel)
    cover.map()
    screen.d.sync()
    tovanel.wait(lambda: screen.viewable(cover), what="the cover on the window")
    cover.unmap()
    cover.destroy()
    screen.d.sync()


WAYS = [
    ("openbox", minimise_and_restore),
    ("openbox", cover_and_uncover),
    ("none", cover_and_uncover),
]


@pytest.mark.parametrize("window_manager,show_again", WAYS, indirect=["window_manager"],
                         ids=[f"{wm}-{way.__name__}" for wm, way in WAYS])
def test_shown_again_the_window_paints_the_typed_focal_length(tovanel, window_manager, show_again):
    tovanel.await_pixel(*expected.curve_point(100), BLACK, "the mirror at start")
    tovanel.type_focal(str(FOCAL))
    show_again(tovanel)
    tovanel.wait_drawn(focal=FOCAL, rays=0, what="the drawing shown again")
    # Red is the one colour that an exposed window not yet painted again
    # (black under X) cannot show by chance: wait for the new dot first.
    image = tovanel.await_pixel(*expected.focus_dot(FOCAL), RED, f"the focus dot for focal length {FOCAL}")
    assert image.hex(*expected.curve_point(FOCAL)) == BLACK
    assert image.hex(*expected.focus_dot(100)) != RED
    log = tovanel.log()
    assert f"Focal length = focus = {FOCAL}" in log.split("\n")[2]
    assert log == expected.log_text(FOCAL)
