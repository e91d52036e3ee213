"""Small builders of MathML markup for the description page."""

from html import escape


def mi(name):
    return f"<mi>{escape(name)}</mi>"


def mn(value):
    return f"<mn>{escape(str(value))}</mn>"


def mo(op):
    return f"<mo>{escape(op)}</mo>"


def row(*parts):
    return "<mrow>" + "".join(parts) + "</mrow>"


def frac(numerator, denominator):
    return f"<mfrac>{numerator}{denominator}</mfrac>"


def sup(base, exponent):
    return f"<msup>{base}{exponent}</msup>"


def sqrt(body):
    return f"<msqrt>{body}</msqrt>"


def paren(*parts):
    return row(mo("("), *parts, mo(")"))


def math(*parts, label):
    """A displayed formula; label is its reading for assistive technology."""
    return (f'<math display="block" aria-label="{escape(label, True)}">'
            + row(*parts) + "</math>")


def symbols(source):
    """Markup for a short formula written as space-separated tokens:
    names become <mi>, numbers <mn>, anything else <mo>."""
    parts = []
    for token in source.split():
        if token.replace(".", "", 1).replace("-", "", 1).isdigit():
            parts.append(mn(token))
        elif token.isalpha() or token in ("θ", "φ"):
            parts.append(mi(token))
        else:
            parts.append(mo(token))
    return "".join(parts)
