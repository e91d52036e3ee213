"""Keys and the wheel: Alt with a letter or digit is a shortcut and types
nothing into the memos or the focal length; the mouse wheel over the focal
length steps it by one a notch, wrapping around the ends of the 32-bit
range."""
import pytest

from tovanel import TEXT_CONTROL_IDS, TEXT_CONTROLS

UP, DOWN = 4, 5


@pytest.mark.parametrize("key", ["alt+7", "alt+a"])
@pytest.mark.parametrize("target", TEXT_CONTROLS, ids=TEXT_CONTROL_IDS)
def test_alt_with_a_key_types_nothing(tovanel, target, key):
    tovanel.place_caret(*target)
    tovanel.sync()
    before = tovanel.text_of(*target)
    tovanel.screen.key(key)
    tovanel.sync()
    assert tovanel.text_of(*target) == before


# (text before, wheel button, notches, text after)
WHEEL = [
    ("100", UP, 1, "101"),
    ("100", DOWN, 1, "99"),
    ("100", UP, 3, "103"),
    ("0", DOWN, 2, "-2"),
    ("2147483647", UP, 1, "-2147483648"),
    ("-2147483648", DOWN, 1, "2147483647"),
]


@pytest.mark.parametrize("start,button,notches,after", WHEEL,
                         ids=[f"{s}-{'up' if b == UP else 'down'}-{n}" for s, b, n, _ in WHEEL])
def test_wheel_over_the_focal_length_steps_by_one_a_notch(tovanel, start, button, notches, after):
    if tovanel.spin_text() != start:
        tovanel.type_focal(start)
    x, y = tovanel.centre("spin button", "Focal length")
    tovanel.screen.move(x, y)
    for _ in range(notches):
        tovanel.screen.click(x, y, button=button)
    tovanel.sync()
    assert tovanel.spin_text() == after
