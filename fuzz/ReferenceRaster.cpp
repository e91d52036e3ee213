#include "ReferenceRaster.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>

#include "FuzzSupport.h"

using mirror::Color;
using mirror::Point;
using mirror::testsupport::CanvasCall;

namespace fuzzing {

namespace {

__extension__ typedef __int128 Int128;

// The bit of one of the picture's four colours; any other colour is a fault.
std::uint8_t colorBit(Color c)
{
    switch (c) {
    case mirror::clWhite:
        return 1;
    case mirror::clBlack:
        return 2;
    case mirror::clRed:
        return 4;
    case mirror::clBlue:
        return 8;
    default:
        fail("a drawing call used the colour %08" PRIx32, c);
    }
}

// ceil(a / m) for m > 0.
Int128 ceilDiv(Int128 a, Int128 m)
{
    const Int128 q = a / m;
    return (a % m != 0 && a > 0) ? q + 1 : q;
}

}  // namespace

void ReferenceRaster::reset(std::int32_t w, std::int32_t h)
{
    width = w;
    height = h;
    exact.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), mirror::clWhite);
    allowed.assign(exact.size(), 0);
}

void ReferenceRaster::set(std::int64_t x, std::int64_t y, Color color)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const auto i = static_cast<std::size_t>(y * width + x);
    exact[i] = color;
    allowed[i] = 0;
}

// A line leaves out its end pixel. Along the axis of the larger change
// (x on a tie) every step k = 0 .. d-1 gets one pixel, the other coordinate
// the integer nearest to start + k * delta / d, halves rounded down:
// ceil((2k * delta - d) / 2d).
void ReferenceRaster::line(Point from, Point to, Color color)
{
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t majorStart = xMajor ? from.x : from.y;
    const std::int64_t minorStart = xMajor ? from.y : from.x;
    const std::int64_t majorDelta = xMajor ? dx : dy;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t majorSize = xMajor ? width : height;
    const std::int64_t d = majorDelta < 0 ? -majorDelta : majorDelta;
    if (d == 0)
        return;
    const std::int64_t sign = majorDelta > 0 ? 1 : -1;
    // The major coordinates of the steps, cut to the surface.
    const std::int64_t first = sign > 0 ? majorStart : majorStart - d + 1;
    const std::int64_t last = sign > 0 ? majorStart + d - 1 : majorStart;
    for (std::int64_t major = std::max<std::int64_t>(first, 0); major <= std::min(last, majorSize - 1); ++major) {
        const std::int64_t k = sign > 0 ? major - majorStart : majorStart - major;
        const auto minor =
            static_cast<std::int64_t>(minorStart + ceilDiv(Int128(2) * k * minorDelta - d, Int128(2) * d));
        if (xMajor)
            set(major, minor, color);
        else
            set(minor, major, color);
    }
}

void ReferenceRaster::apply(const CanvasCall& call)
{
    switch (call.kind) {
    case CanvasCall::MoveTo:
        position = {call.x1, call.y1};
        return;
    case CanvasCall::LineTo:
        if (call.from != position)
            fail("lineTo to %d,%d drew from %d,%d, the position is %d,%d", call.x1, call.y1, call.from.x, call.from.y,
                 position.x, position.y);
        colorBit(call.pen);
        line(position, {call.x1, call.y1}, call.pen);
        position = {call.x1, call.y1};
        return;
    default:
        break;
    }
    const std::int64_t l = std::min(call.x1, call.x2);
    const std::int64_t r = std::max(call.x1, call.x2);
    const std::int64_t t = std::min(call.y1, call.y2);
    const std::int64_t b = std::max(call.y1, call.y2);
    const std::uint8_t shapeBits = colorBit(call.pen) | colorBit(call.brush);
    // A single-pixel box is a closed outline of no length: nothing is drawn.
    if (r - l == 1 && b - t == 1)
        return;
    // Columns l .. r-1 and rows t .. b-1, on the surface.
    for (std::int64_t y = std::max<std::int64_t>(t, 0); y < std::min<std::int64_t>(b, height); ++y) {
        for (std::int64_t x = std::max<std::int64_t>(l, 0); x < std::min<std::int64_t>(r, width); ++x) {
            if (call.kind == CanvasCall::Rectangle) {
                const bool outline = x == l || x == r - 1 || y == t || y == b - 1;
                set(x, y, outline ? call.pen : call.brush);
            } else {
                const auto i = static_cast<std::size_t>(y * width + x);
                allowed[i] = static_cast<std::uint8_t>((allowed[i] ? allowed[i] : colorBit(exact[i])) | shapeBits);
            }
        }
    }
}

void ReferenceRaster::compare(const std::uint32_t* pixels) const
{
    for (std::size_t i = 0; i < exact.size(); ++i) {
        const Color c = pixels[i];
        const std::uint8_t bit = c == mirror::clWhite ? 1
            : c == mirror::clBlack                    ? 2
            : c == mirror::clRed                      ? 4
            : c == mirror::clBlue                     ? 8
                                                      : 0;
        if (bit == 0)
            fail("pixel %zu holds the colour %08" PRIx32, i, c);
        if (allowed[i] ? (allowed[i] & bit) == 0 : c != exact[i])
            fail("pixel (%zu,%zu) of %dx%d is %08" PRIx32 ", the drawing calls give %08" PRIx32 " (any of %x)",
                 i % static_cast<std::size_t>(width), i / static_cast<std::size_t>(width), width, height, c, exact[i],
                 allowed[i]);
    }
}

}  // namespace fuzzing
