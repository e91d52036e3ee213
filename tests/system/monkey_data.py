"""What the monkey's clipboard owners offer: random contents of every kind
a program may have copied."""

# Focal lengths that draw, that fail (0, a text that reads as 0) and that
# lie at the ends of the 32-bit range.
FOCAL_TEXTS = ["100", "0", "-1", "1", "50", "abc", "2147483647", "-2147483648", "0x40", "$7F", "  12",
               "1.5", "", "-", "99999999999", "536870912"]


def _text(r):
    roll = r.random()
    if roll < 0.4:
        return r.choice(FOCAL_TEXTS)
    if roll < 0.7:
        return "".join(r.choice("0123456789-+ abcxyz\t.,$") for _ in range(r.randrange(1, 40)))
    if roll < 0.85:
        # Lines of text, and characters beyond ASCII and the BMP.
        return "\n".join(r.choice(["Tovanel", "\u00b0 \u00e9 \u4e2d", "\U0001f600", "12", ""])
                         for _ in range(r.randrange(1, 30)))
    return "9" * r.randrange(1000, 70000)


def _huge(r):
    """One to four megabytes: a random line repeated, one line or many."""
    line = "".join(r.choice("0123456789 abcdef") for _ in range(r.randrange(1, 200)))
    separator = r.choice(["", "\n"])
    size = r.randrange(1, 5) * 1024 * 1024
    return (line + separator) * (size // (len(line) + len(separator)) + 1)


def _binary(r):
    return bytes(r.randrange(1, 256) for _ in range(r.randrange(1, 3000)))


def clipboard_offer(r):
    """(kind, {target name: bytes}) of a random clipboard owner. The kinds
    "no owner" (the selection has none), "gone" (an owner that took it and
    exited) and "vanishing" (an owner that exits at the first request,
    unanswered) are not served."""
    roll = r.random()
    if roll < 0.10:
        return "no owner", {}
    if roll < 0.45:
        data = _text(r).encode()
        return "text", {"UTF8_STRING": data, "text/plain;charset=utf-8": data}
    if roll < 0.55:
        data = _huge(r).encode()
        return "huge text", {"UTF8_STRING": data, "text/plain;charset=utf-8": data}
    if roll < 0.65:
        html = f"<p><b>{_text(r)}</b> <i>x</i></p>".encode()
        offers = {"text/html": html}
        if r.random() < 0.5:
            offers["UTF8_STRING"] = _text(r).encode()
        return "html", offers
    if roll < 0.78:
        target = r.choice(["UTF8_STRING", "text/plain;charset=utf-8", "STRING", "application/octet-stream"])
        return "binary", {target: _binary(r)}
    if roll < 0.84:
        return "empty", {r.choice(["UTF8_STRING", "text/plain"]): b""}
    if roll < 0.92:
        return "gone", {"UTF8_STRING": _text(r).encode()}
    return "vanishing", {"UTF8_STRING": _text(r).encode(), "text/plain;charset=utf-8": b"x"}
