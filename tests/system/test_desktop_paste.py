"""Pastes into the two memos and the focal length's edit: with no program
owning the clipboard or the primary selection nothing happens (no crash), a
clipboard owner's text goes in, and pastes of any size or kind go in as
plain text or do nothing, without blocking the window."""
import time

import pytest

from selection import SelectionOwner, clear_selections
from tovanel import TEXT_CONTROL_IDS as TARGET_IDS, TEXT_CONTROLS as TARGETS

# Ctrl+V and Shift+Insert paste the clipboard, the middle button the
# primary selection.
WAYS = {"ctrl+v": "CLIPBOARD", "shift+Insert": "CLIPBOARD", "middle-click": "PRIMARY"}
# The window answers again within this after a paste.
A_MOMENT = 2.0


def text_of(tovanel, target):
    return tovanel.text_of(*target)


def paste(tovanel, target, way):
    """Pastes the way given into the control; returns the seconds until the
    window has handled it."""
    point = tovanel.place_caret(*target)
    tovanel.sync()
    start = time.monotonic()
    if way == "middle-click":
        tovanel.screen.click(*point, button=2)
    else:
        tovanel.screen.key(way)
    tovanel.sync(timeout=10)
    return time.monotonic() - start


def went_in(before, after, text):
    """Whether `after` is `before` with `text` inserted at one place."""
    if len(after) != len(before) + len(text):
        return False
    i = after.find(text)
    while i >= 0:
        if after[:i] + after[i + len(text):] == before:
            return True
        i = after.find(text, i + 1)
    return False


def insertion(before, after):
    """The text one insertion at the caret made of `before`, or None when
    `after` is no such insertion."""
    start = 0
    while start < min(len(before), len(after)) and before[start] == after[start]:
        start += 1
    n = len(after) - len(before)
    if n < 0 or after[start + n:] != before[start:]:
        return None
    return after[start:start + n]


@pytest.mark.parametrize("way", list(WAYS))
@pytest.mark.parametrize("target", TARGETS, ids=TARGET_IDS)
def test_paste_with_no_owner_does_nothing(tovanel, screen, target, way):
    clear_selections(screen)
    before = text_of(tovanel, target)
    took = paste(tovanel, target, way)
    # What follows the paste's handler comes round too.
    after = text_of(tovanel, target)
    tovanel.sync()
    assert after == before
    assert took < A_MOMENT, f"the window was blocked for {took:.1f} s"


TEXT = "Tovanel 42 \u00b0"


@pytest.mark.parametrize("way", list(WAYS))
@pytest.mark.parametrize("target", TARGETS, ids=TARGET_IDS)
def test_paste_of_text_goes_in(tovanel, screen, target, way):
    offers = {"UTF8_STRING": TEXT.encode(), "text/plain;charset=utf-8": TEXT.encode()}
    with SelectionOwner(screen.d.get_display_name(), offers, selection=WAYS[way]):
        before = text_of(tovanel, target)
        took = paste(tovanel, target, way)
        after = text_of(tovanel, target)
    assert went_in(before, after, TEXT), f"{before[-40:]!r} became {after[-60:]!r}"
    assert took < A_MOMENT, f"the window was blocked for {took:.1f} s"


LONG = "0123456789" * 4000
# Without NUL, which ends the strings AT-SPI reads the text back in.
BINARY = bytes(range(1, 256)) * 4
HTML = b"<p><b>bold</b> and <i>italic</i></p>"

# Each kind: what the owner offers, and what may go in.
KINDS = {
    "empty": ({"UTF8_STRING": b""}, {""}),
    "40000-characters": ({"UTF8_STRING": LONG.encode()}, {LONG}),
    "binary-only": ({"application/octet-stream": BINARY}, {""}),
    "binary-as-text": ({"UTF8_STRING": BINARY}, None),
    "html-only": ({"text/html": HTML}, {"", "bold and italic"}),
}


@pytest.mark.parametrize("kind", list(KINDS))
@pytest.mark.parametrize("target", TARGETS, ids=TARGET_IDS)
def test_paste_of_any_size_or_kind_goes_in_as_plain_text_or_not_at_all(tovanel, screen, target, kind):
    offers, allowed = KINDS[kind]
    with SelectionOwner(screen.d.get_display_name(), offers):
        before = text_of(tovanel, target)
        took = paste(tovanel, target, "ctrl+v")
        tovanel.sync()
        after = text_of(tovanel, target)
    if allowed is not None:
        # A single-line edit takes what fits in its 32767 characters.
        if target[0] == "spin button" and kind == "40000-characters":
            allowed = allowed | {LONG[:32767 - len(before)]}
        assert any(went_in(before, after, text) for text in allowed), \
            f"{kind}: {before[-40:]!r} became {after[-60:]!r} ({len(after) - len(before):+} characters)"
    else:
        # Bytes that are no UTF-8 go in as the text they decode to, with
        # replacement characters, or not at all.
        text = insertion(before, after)
        assert text is not None, f"the text around the caret changed: {before[-40:]!r} became {after[-60:]!r}"
        decoded = set(BINARY.decode("utf-8", "replace"))
        assert set(text) <= decoded, f"{sorted(set(text) - decoded)[:10]} went in"
    assert took < A_MOMENT, f"the window was blocked for {took:.1f} s"
