"""The error box's caption: the executable's file name without directory,
cut at its first '.', every character after the first in lower case and the
first keeping its case."""
import os
import shutil

import pytest

import expected

# (the executable's name, the caption); None is the program as built.
CAPTIONS = [
    (None, "tovanel"),
    ("MirrorDemo.x86.bin", "Mirrordemo"),
    ("TOVANEL", "Tovanel"),
    ("mirror.Demo", "mirror"),
]


@pytest.mark.parametrize("name,caption", CAPTIONS, ids=[c for _, c in CAPTIONS])
def test_error_box_caption_is_the_program_name(launch, program_path, tmp_path, name, caption):
    path = None
    if name is not None:
        path = str(tmp_path / "bin" / name)
        os.makedirs(os.path.dirname(path))
        shutil.copy2(program_path, path)
    tovanel = launch(path=path)
    tovanel.type_focal("0")
    tovanel.click_control("push button", "New Parabola")
    shown = tovanel.expect_report("focal length 0, New Parabola", expected.fault_message(0))
    assert shown == caption
