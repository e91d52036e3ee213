#!/usr/bin/env python3
"""The window's layout and texts, from ui/form/window.json, for each front end.

  form-layout.py window.json --header FormLayout.h
      the table that the Qt window builds its controls from (FormControl.h)
  form-layout.py window.json --page index.html.in index.html --home URL --description URL
      the web page: @FORM_TITLE@, @FORM_WIDTH@, @FORM_STYLE@ (the places, fonts
      and fixed colours) and @FORM_CONTROLS@ (the controls' elements) filled in
  form-layout.py window.json --script form-layout.js
      the same data for the page's script, as the constant formLayout

window.json holds the window (caption, design size, font, face colour), what
each kind of control is (a tab stop or not) and the controls in their order:
the stacking order (a later control lies above an earlier one), the page's
reading order and, among the tab stops, the tab order. Each control has a name,
a kind, a rectangle [left, top, width, height] at the design size or "dock":
"bottom" with a height, and as its kind needs: a text, the lines of a memo,
the items of a radio group with the page's name for them ("itemName"), an
initial "value", "bold", "align", fixed colours ("paper", "ink"), the name
and description a screen reader gives, the control a label names ("buddy")
and the label that describes a control ("describedBy").
"""

import argparse
import json
import os
import re
import sys


class FormError(Exception):
    pass


def load(path):
    with open(path, encoding="utf-8") as file:
        form = json.load(file)
    names = [control["name"] for control in form["controls"]]
    if len(set(names)) != len(names):
        raise FormError("a control's name is used twice")
    for control in form["controls"]:
        name = control["name"]
        if control["kind"] not in form["kinds"]:
            raise FormError(f"{name}: unknown kind {control['kind']!r}")
        if control.get("dock", "bottom") != "bottom":
            raise FormError(f"{name}: a control docks to the bottom edge only")
        if ("rect" in control) == ("dock" in control):
            raise FormError(f"{name}: give a rect or a dock")
        if "rect" in control and (len(control["rect"]) != 4 or not all(isinstance(v, int) for v in control["rect"])):
            raise FormError(f"{name}: a rect is four whole numbers")
        for key in ("buddy", "describedBy"):
            if key in control and control[key] not in names:
                raise FormError(f"{name}: {key} names no control")
        for key in ("paper", "ink"):
            if key in control and not re.fullmatch(r"#[0-9a-f]{6}", control[key]):
                raise FormError(f"{name}: {key} is not #rrggbb")
    if sum(control["kind"] == "spinEdit" for control in form["controls"]) > 1:
        raise FormError("the page styles one spin edit")
    return form


def control_text(control):
    if "lines" in control:
        return "\n".join(control["lines"])
    return control.get("text", "")


def content_size(form):
    """The client area's least size: the right edge of the rightmost control,
    the bottom of the lowest one with the docked controls below it."""
    placed = [control["rect"] for control in form["controls"] if "rect" in control]
    docked = sum(control["height"] for control in form["controls"] if "dock" in control)
    return max(r[0] + r[2] for r in placed), max(r[1] + r[3] for r in placed) + docked


def item_rects(form, control):
    """A radio group's items as RadioGroup::arrangeButtons places them: the
    height below the caption line shared equally, 8 pixels in from the left,
    the remainder of the division split above and below."""
    _, _, width, height = control["rect"]
    count = len(control["items"])
    space = height - form["window"]["font"]["lineHeight"] - 5
    item_height = space // count
    top = form["window"]["font"]["lineHeight"] + 1 + (space % count) // 2
    return [[8, top + i * item_height, width - 10, item_height] for i in range(count)]


def cpp_string(text):
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif char == "\n":
            out.append("\\n")
        elif 0x20 <= byte < 0x7F:
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def cpp_colour(value):
    return "-1" if value is None else "0x" + value[1:].upper()


def header(form):
    names = [control["name"] for control in form["controls"]]
    window = form["window"]
    font = window["font"]
    width, height = content_size(form)
    lines = [
        "// Made by ui/form/form-layout.py from ui/form/window.json.",
        "#pragma once",
        "",
        '#include "FormControl.h"',
        "",
        "namespace form {",
        "",
        f"enum Index : int {{ {', '.join(f'{name} = {i}' for i, name in enumerate(names))}, count = {len(names)} }};",
        "",
        "inline constexpr std::string_view fontSubstitutes[] = {"
        + ", ".join(cpp_string(s) for s in font["substitutes"]) + "};",
    ]
    for control in form["controls"]:
        if "items" in control:
            lines.append(f"inline constexpr std::string_view {control['name']}Items[] = {{"
                         + ", ".join(cpp_string(item) for item in control["items"]) + "};")
            lines.append(f"inline constexpr Rect {control['name']}ItemRects[] = {{"
                         + ", ".join("{" + ", ".join(map(str, r)) + "}" for r in item_rects(form, control)) + "};")
    lines += [
        "",
        f"inline constexpr Window window = {{{cpp_string(window['name'])}, {cpp_string(window['caption'])}, "
        f"{window['size'][0]}, {window['size'][1]}, {cpp_string(font['family'])}, fontSubstitutes, "
        f"{font['pixelSize']}, {font['lineHeight']}, {cpp_colour(window['face'])}, {width}, {height}}};",
        "",
        "inline constexpr Control controls[] = {",
    ]
    for control in form["controls"]:
        rect = control.get("rect", [0, 0, 0, control.get("height", 0)])
        items = f"{control['name']}Items" if "items" in control else "{}"
        item_places = f"{control['name']}ItemRects" if "items" in control else "{}"
        index = lambda key: str(names.index(control[key])) if key in control else "-1"
        fields = [
            cpp_string(control["name"]),
            f"Kind::{control['kind']}",
            "{" + ", ".join(map(str, rect)) + "}",
            "true" if "dock" in control else "false",
            cpp_string(control_text(control)),
            items,
            item_places,
            str(control.get("value", 0)),
            "true" if control.get("bold") else "false",
            "true" if control.get("align") == "center" else "false",
            cpp_colour(control.get("paper")),
            cpp_colour(control.get("ink")),
            cpp_string(control.get("accessibleName", "")),
            cpp_string(control.get("accessibleDescription", "")),
            index("buddy"),
            index("describedBy"),
            "true" if form["kinds"][control["kind"]]["tabStop"] else "false",
        ]
        lines.append("    {" + ", ".join(fields) + "},")
    lines += ["};", "", "}  // namespace form", ""]
    return "\n".join(lines)


def escape(text, attribute=False):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return text.replace('"', "&quot;") if attribute else text


def selector(control):
    return ".spin-edit" if control["kind"] == "spinEdit" else "#" + control["name"]


def style(form):
    window = form["window"]
    font = window["font"]
    families = ", ".join(f'"{f}"' if " " in f else f for f in [font["family"], *font["substitutes"]])
    width, height = content_size(form)
    rules = [
        f":root {{ --face: {window['face']}; }}",
        f"body {{ font: {font['pixelSize']}px {families}, sans-serif; }}",
        f"#{window['name']} {{ min-width: {width}px; min-height: {height}px; }}",
    ]
    for control in form["controls"]:
        if "rect" in control:
            left, top, w, h = control["rect"]
            place = [f"left: {left}px", f"top: {top}px", f"width: {w}px", f"height: {h}px"]
        else:
            place = ["left: 0", "right: 0", "bottom: 0", f"height: {control['height']}px"]
        if "paper" in control:
            place += [f"background: {control['paper']}", f"color: {control['ink']}"]
        if control["kind"] == "link":
            place += ["text-decoration: underline"]
        if control.get("bold"):
            place += ["font-weight: bold"]
        if control.get("align") == "center":
            place += ["text-align: center"]
        rules.append(f"{selector(control)} {{ {'; '.join(place)}; }}")
        if "items" in control:
            left, _, w, h = item_rects(form, control)[0]
            rules.append(f"#{control['name']} label {{ left: {left}px; width: {w}px; height: {h}px; }}")
    return "\n".join(rules)


def element(form, control, urls):
    name = control["name"]
    kind = control["kind"]
    text = escape(control_text(control))
    described = control.get("accessibleDescription")
    if "describedBy" in control:
        source = next(c for c in form["controls"] if c["name"] == control["describedBy"])
        described = " ".join(control_text(source).split())
    description = f' aria-description="{escape(described, True)}"' if described else ""
    label = f' aria-label="{escape(control["accessibleName"], True)}"' if "accessibleName" in control else ""
    if kind == "button":
        return f'<button id="{name}" type="button">{text}</button>'
    if kind == "label" and "buddy" in control:
        return f'<label id="{name}" for="{control["buddy"]}">{text}</label>'
    if kind == "label":
        return f'<div id="{name}">{text}</div>'
    if kind == "spinEdit":
        return "\n".join([
            '<div class="spin-edit">',
            f'  <input id="{name}" type="text" role="spinbutton" value="{control["value"]}" autocomplete="off"'
            ' spellcheck="false"',
            f"         {description.strip()}>",
            '  <button class="arrow up" type="button" tabindex="-1" aria-hidden="true"></button>',
            '  <button class="arrow down" type="button" tabindex="-1" aria-hidden="true"></button>',
            "</div>",
        ])
    if kind == "memo":
        return f'<textarea id="{name}"{label} spellcheck="false" autocomplete="off"></textarea>'
    if kind == "link":
        return (f'<a id="{name}" href="{escape(urls[control["url"]], True)}" target="_blank" rel="noopener"'
                f' tabindex="-1"\n  {description}>{text}</a>')
    if kind == "radioGroup":
        caption = control["itemName"] + "Caption"
        lines = [
            f'<div id="{name}" role="radiogroup" aria-labelledby="{caption}">',
            '  <div class="frame"></div>',
            f'  <span class="caption" id="{caption}">{text}</span>',
        ]
        for i, (item, rect) in enumerate(zip(control["items"], item_rects(form, control))):
            checked = " checked" if i == control["value"] else ""
            lines.append(f'  <label class="option" style="top: {rect[1]}px"><input type="radio"'
                         f' name="{control["itemName"]}" value="{i}"{checked} autocomplete="off">{escape(item)}</label>')
        return "\n".join(lines + ["</div>"])
    if kind == "checkBox":
        checked = " checked" if control["value"] else ""
        return f'<label class="option" id="{name}"><input type="checkbox"{checked} autocomplete="off">{text}</label>'
    if kind == "paintBox":
        _, _, w, h = control["rect"]
        return (f'<canvas id="{name}" width="{w}" height="{h}" role="img"{label}\n       '
                f"{description}></canvas>")
    if kind == "logView":
        return (f'<div id="{name}" role="textbox" aria-multiline="true"{label} contenteditable="plaintext-only"\n'
                '     spellcheck="false" translate="no"></div>')
    raise FormError(f"{name}: the page has no element for a {kind}")


def page(form, template, urls):
    values = {
        "FORM_TITLE": escape(form["window"]["caption"]),
        "FORM_WIDTH": str(form["window"]["size"][0]),
        "FORM_STYLE": style(form),
        "FORM_CONTROLS": "\n".join("  " + element(form, c, urls).replace("\n", "\n  ") for c in form["controls"]),
        "TOVANEL_HOME_URL": escape(urls["home"], True),
        "TOVANEL_DESCRIPTION_URL": escape(urls["description"], True),
    }

    def fill(match):
        if match.group(1) not in values:
            raise FormError(f"the page names an unknown @{match.group(1)}@")
        return values[match.group(1)]

    return re.sub(r"@([A-Z_]+)@", fill, template)


def script(form):
    return ("// Made by ui/form/form-layout.py from ui/form/window.json.\n"
            f"const formLayout = {json.dumps(form, ensure_ascii=False, indent=1)};\n")


def write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(description="The window's layout and texts for each front end.")
    parser.add_argument("form")
    parser.add_argument("--header")
    parser.add_argument("--page", nargs=2, metavar=("TEMPLATE", "OUTPUT"))
    parser.add_argument("--home", default="")
    parser.add_argument("--description", default="")
    parser.add_argument("--script")
    args = parser.parse_args()
    try:
        form = load(args.form)
        if args.header:
            write(args.header, header(form))
        if args.page:
            with open(args.page[0], encoding="utf-8") as file:
                template = file.read()
            write(args.page[1], page(form, template, {"home": args.home, "description": args.description}))
        if args.script:
            write(args.script, script(form))
    except KeyError as error:
        print(f"form-layout: {args.form}: no {error} where one is needed", file=sys.stderr)
        return 1
    except (FormError, ValueError) as error:
        print(f"form-layout: {args.form}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
