"""ui/form/form-layout.py: forms it refuses, and texts that reach the C++
table and the page byte for byte."""

import ast
import copy
import importlib.util
import json
import pathlib
import subprocess
import sys

import pytest

FORM_DIR = pathlib.Path(__file__).resolve().parents[2] / "ui" / "form"
GENERATOR = FORM_DIR / "form-layout.py"
found = importlib.util.spec_from_file_location("form_layout", GENERATOR)
form_layout = importlib.util.module_from_spec(found)
found.loader.exec_module(form_layout)


def window_form():
    return json.loads((FORM_DIR / "window.json").read_text(encoding="utf-8"))


def run(tmp_path, form, *args):
    path = tmp_path / "form.json"
    path.write_text(json.dumps(form), encoding="utf-8")
    return subprocess.run([sys.executable, str(GENERATOR), str(path), *args], capture_output=True, text=True)


def control(form, name):
    return next(c for c in form["controls"] if c["name"] == name)


def twice(form):
    form["controls"].append(copy.deepcopy(form["controls"][0]))


BAD_FORMS = [
    ("a name used twice", twice, "used twice"),
    ("an unknown kind", lambda f: control(f, "Label1").update(kind="slider"), "unknown kind 'slider'"),
    ("no rect and no dock", lambda f: control(f, "Label1").pop("rect"), "give a rect or a dock"),
    ("a rect and a dock", lambda f: control(f, "Label1").update(dock="bottom"), "give a rect or a dock"),
    ("a dock at the top", lambda f: control(f, "StaticText1").update(dock="top"), "bottom edge only"),
    ("a rect of three numbers", lambda f: control(f, "Label1").update(rect=[1, 2, 3]), "four whole numbers"),
    ("a rect in fractions", lambda f: control(f, "Label1").update(rect=[1, 2, 3.5, 4]), "four whole numbers"),
    ("a buddy that is not there", lambda f: control(f, "Label2").update(buddy="SpinEdit2"), "buddy names no control"),
    ("a colour by name", lambda f: control(f, "Memo2").update(paper="yellow"), "paper is not #rrggbb"),
    ("no size", lambda f: f["window"].pop("size"), "no 'size'"),
]


@pytest.mark.parametrize("change,message", [case[1:] for case in BAD_FORMS], ids=[case[0] for case in BAD_FORMS])
def test_a_bad_form_is_refused_with_its_fault(tmp_path, change, message):
    form = window_form()
    change(form)
    result = run(tmp_path, form, "--header", str(tmp_path / "FormLayout.h"))
    assert result.returncode == 1
    assert message in result.stderr
    assert not (tmp_path / "FormLayout.h").exists()


@pytest.mark.parametrize("text", [
    "Click  to display  a ray ",
    'a "quoted" word and a \\ backslash',
    "two\nlines\n\n  ",
    "Brennweite (Größe",
    "",
])
def test_a_text_reaches_the_table_byte_for_byte(text):
    # A C string literal of these escapes reads as the same bytes in Python.
    assert ast.literal_eval("b" + form_layout.cpp_string(text)) == text.encode("utf-8")


def test_the_page_escapes_texts_and_addresses(tmp_path):
    form = window_form()
    control(form, "CreateBtn")["text"] = "New <Parabola> & more"
    template = tmp_path / "page.in"
    template.write_text('<title>@FORM_TITLE@</title>\n@FORM_CONTROLS@\n', encoding="utf-8")
    page = tmp_path / "page.html"
    result = run(tmp_path, form, "--page", str(template), str(page), "--home", 'https://a.example/?x=1&y="2"',
                 "--description", "https://b.example/")
    assert result.returncode == 0, result.stderr
    html = page.read_text(encoding="utf-8")
    assert '<button id="CreateBtn" type="button">New &lt;Parabola&gt; &amp; more</button>' in html
    assert 'href="https://a.example/?x=1&amp;y=&quot;2&quot;"' in html
    assert "<title>Tovanel  Version 3.1 </title>" in html


def test_a_page_that_names_an_unknown_part_is_refused(tmp_path):
    template = tmp_path / "page.in"
    template.write_text("@FORM_CONTROLS@ @FORM_FOOTER@\n", encoding="utf-8")
    result = run(tmp_path, window_form(), "--page", str(template), str(tmp_path / "page.html"))
    assert result.returncode == 1
    assert "unknown @FORM_FOOTER@" in result.stderr
