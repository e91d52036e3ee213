"""Typing into the calculation log and then a shortcut, as a user did who
crashed the window in seconds: a click in the log, "a", then Ctrl+C (or
another shortcut, a selection key, a capital letter); and a paste into the
log followed by Ctrl+A. The program lives on, and the next paint shows the
log again in place of what was typed."""
import pytest

import expected
from selection import SelectionOwner
from test_desktop_expose import cover_and_uncover as uncover

LOG = ("text", "Calculation log")
SHORTCUTS = ["ctrl+c", "ctrl+a", "ctrl+z", "ctrl+v", "ctrl+x", "ctrl+y", "shift+End", "shift+Home",
             "shift+Left", "A", "Return", "BackSpace"]


def cover_and_uncover(tovanel):
    """A window of the test's own over the program's and away again: the
    drawing is exposed and paints, which rebuilds the log."""
    mark = tovanel.paint_mark()
    uncover(tovanel)
    tovanel.wait_painted(mark, "the window uncovered")


def expect_log_after_paint(tovanel, what):
    tovanel.sync()
    cover_and_uncover(tovanel)
    want = expected.log_text(100)
    tovanel.wait(lambda: tovanel.log() == want,
                 what=lambda: f"{what}: the log after a paint reads {tovanel.log()[-80:]!r}")


@pytest.mark.parametrize("shortcut", SHORTCUTS)
def test_a_key_typed_into_the_log_then_a_shortcut(tovanel, shortcut):
    before = tovanel.log()
    tovanel.click_control(*LOG)
    tovanel.screen.key("a")
    tovanel.sync()
    assert len(tovanel.log()) == len(before) + 1, "the typed letter is not in the log"
    tovanel.screen.key(shortcut)
    tovanel.sync()
    expect_log_after_paint(tovanel, f"'a' then {shortcut}")


@pytest.mark.parametrize("then", ["ctrl+a", "ctrl+c", "shift+Home"])
def test_a_paste_into_the_log_then_a_shortcut(tovanel, screen, then):
    text = "pasted 42"
    offers = {"UTF8_STRING": text.encode(), "text/plain;charset=utf-8": text.encode()}
    with SelectionOwner(screen.d.get_display_name(), offers):
        tovanel.click_control(*LOG)
        tovanel.screen.key("ctrl+End", "ctrl+v")
        tovanel.sync()
        assert tovanel.log().endswith(text), "the pasted text is not in the log"
        tovanel.screen.key(then)
        tovanel.sync()
    expect_log_after_paint(tovanel, f"a paste then {then}")
