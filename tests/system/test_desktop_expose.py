"""A paint on restore and on uncovering: a focal length typed without any
other action takes effect when the window is shown again, minimised and
restored or covered and uncovered; the drawing shows the new mirror and the
log is rebuilt."""
import pytest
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
    # ICCCM's request to iconify, then the pager's request to activate.
    client_message(screen, window, "WM_CHANGE_STATE", [3])
    tovanel.wait(lambda: not screen.viewable(window), what="the window minimised")
    client_message(screen, window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])
    tovanel.wait(lambda: screen.viewable(window), what="the window restored")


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
    image = tovanel.await_pixel(*expected.curve_point(FOCAL), BLACK, f"the mirror for focal length {FOCAL}")
    assert image.hex(*expected.focus_dot(FOCAL)) == RED
    log = tovanel.log()
    assert f"Focal length = focus = {FOCAL}" in log.split("\n")[2]
    assert log == expected.log_text(FOCAL)
