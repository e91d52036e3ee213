/*
 * Builds the SVG text by appending to a single string. The encode method writes the header,
 * background and group, then hands each operation to the function for its kind, which appends
 * nothing for an empty box or a line of no length. Coordinates are 64-bit integers printed in
 * whole or half units, so the decimals are exact.
 */
#include "SvgEncoder.h"

#include <algorithm>
#include <cstdio>

namespace mirror {

namespace {

std::string colour(Color c)
{
    // Seven characters and the terminating zero; the mask keeps the number to six digits, so 0xFF
    // gives #0000ff.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c & 0xFFFFFFu));
    return text;
}

std::string number(std::int64_t v) { return std::to_string(v); }

// Half of a whole number, written exactly.
std::string half(std::int64_t v)
{
    const std::int64_t whole = v / 2;
    if (v % 2 == 0)
        return std::to_string(whole);
    // Division rounds toward zero, so -1 has whole 0 and needs the written sign to give -0.5,
    // while -3 gives -1.5 by itself.
    return (v < 0 && whole == 0 ? "-0" : std::to_string(whole)) + ".5";
}

// A pixel index as the coordinate of its centre.
std::string centre(std::int64_t v) { return half(2 * v + 1); }

struct Box {
    std::int64_t l, t, r, b;
};

// The corners may come in any order; sorted, they give l <= r and t <= b. The 64-bit fields keep
// later sums and doublings from overflowing.
Box ordered(const DrawOperation& op)
{
    return {std::min(op.x1, op.x2), std::min(op.y1, op.y2), std::max(op.x1, op.x2), std::max(op.y1, op.y2)};
}

// The outline runs through the centres of the box's outer pixels: columns
// l .. r-1 and rows t .. b-1.
void rectangle(std::string& out, const DrawOperation& op)
{
    const Box box = ordered(op);
    if (box.r <= box.l || box.t >= box.b)
        return;
    // With l = 2 and r = 5, x is 2.5 and the width 2, so the outline ends at 4.5, the centre of
    // column 4.
    out += "<rect x=\"" + centre(box.l) + "\" y=\"" + centre(box.t) + "\" width=\"" + number(box.r - box.l - 1)
        + "\" height=\"" + number(box.b - box.t - 1) + "\" fill=\"" + colour(op.brush) + "\" stroke=\"" + colour(op.pen)
        + "\"/>\n";
}

void ellipse(std::string& out, const DrawOperation& op)
{
    const Box box = ordered(op);
    if (box.r <= box.l || box.t >= box.b)
        return;
    out += "<ellipse cx=\"" + half(box.l + box.r) + "\" cy=\"" + half(box.t + box.b) + "\" rx=\""
        + half(box.r - box.l - 1) + "\" ry=\"" + half(box.b - box.t - 1) + "\" fill=\"" + colour(op.brush)
        + "\" stroke=\"" + colour(op.pen) + "\"/>\n";
}

void line(std::string& out, const DrawOperation& op)
{
    // Without this the square caps would paint a dot for a line that goes nowhere.
    if (op.x1 == op.x2 && op.y1 == op.y2)
        return;
    out += "<line x1=\"" + centre(op.x1) + "\" y1=\"" + centre(op.y1) + "\" x2=\"" + centre(op.x2) + "\" y2=\""
        + centre(op.y2) + "\" stroke=\"" + colour(op.pen) + "\"/>\n";
}

}  // namespace

std::string SvgEncoder::encode(std::int32_t width, std::int32_t height, const std::vector<DrawOperation>& operations)
{
    const std::string w = number(std::max<std::int32_t>(width, 0));
    const std::string h = number(std::max<std::int32_t>(height, 0));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h
        + "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    out += "<g stroke-width=\"1\" stroke-linecap=\"square\" fill=\"none\">\n";
    for (const DrawOperation& op : operations) {
        switch (op.kind) {
        case DrawOperation::Kind::Rectangle:
            rectangle(out, op);
            break;
        case DrawOperation::Kind::Ellipse:
            ellipse(out, op);
            break;
        case DrawOperation::Kind::Line:
            line(out, op);
            break;
        }
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace mirror
