/*
 * Turns rectangles, ellipses and lines into a compact list of pixel stores and plays that list
 * back into a buffer. Shapes are clipped to the surface and reach store() one buffer index at a
 * time, which packs them into evenly spaced spans, grouped by runs of one color. Order is kept and
 * a pixel written twice stays recorded twice, so a replay repeats the writes, not just the final
 * picture.
 */
#include "PixelSpans.h"

#include <algorithm>

#include "EllipseRows.h"

namespace mirror::bench {

namespace {

// 2 * k * minorDelta in line() can reach about 2^65 for extreme 32-bit end points, too large for
// 64 bits.
__extension__ typedef __int128 Int128;

// floor(a / m) for m > 0.
Int128 floorDiv(Int128 a, Int128 m)
{
    const Int128 q = a / m;
    // Division truncates toward zero, so a negative inexact quotient is one too high: -1 / 8 gives
    // 0 with remainder -1, and the floor is -1.
    return (a % m != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

PixelSpans::PixelSpans(std::int32_t width, std::int32_t height)
    : surfaceWidth(std::max<std::int32_t>(width, 0)), surfaceHeight(std::max<std::int32_t>(height, 0))
{
}

void PixelSpans::clear()
{
    // Both lists must empty together: store() takes a non-empty paints as proof that spans.back()
    // exists.
    spans.clear();
    paints.clear();
    storeCount = 0;
}

void PixelSpans::replay(std::uint32_t* pixels) const
{
    // Runs on across the paints, since each one's end is an index into the whole span list.
    std::size_t i = 0;
    for (const Paint& paint : paints) {
        const Color color = paint.color;
        for (; i < paint.end; ++i) {
            const Span span = spans[i];
            std::uint32_t* at = pixels + span.start;
            if (span.step == 1) {
                std::fill_n(at, span.count, color);
                continue;
            }
            for (unsigned n = span.count; n > 0; --n, at += span.step)
                *at = color;
        }
    }
}

// Extends the last span where the store continues it.
void PixelSpans::store(std::int64_t index, Color color)
{
    ++storeCount;
    if (!paints.empty() && paints.back().color == color) {
        Span& last = spans.back();
        const std::int64_t step = index - last.start;
        // A lone store has no direction yet, so the second one sets the step: 10 then 611 gives
        // step 601, and 1212 continues it. Step 0, a repeated pixel, starts a new span.
        if (last.count == 1 && step != 0 && step >= -32768 && step <= 32767) {
            last.step = static_cast<std::int16_t>(step);
            last.count = 2;
            return;
        }
        // count has 16 bits, so a run of 70000 stores splits into 65535 and 4465.
        if (last.count > 1 && last.count < 0xFFFF && index == last.start + std::int64_t{last.count} * last.step) {
            ++last.count;
            return;
        }
    }
    spans.push_back({static_cast<std::uint32_t>(index), 1, 1});
    // The span is pushed first, so that end, which is exclusive, already covers it.
    if (paints.empty() || paints.back().color != color)
        paints.push_back({spans.size(), color});
    else
        paints.back().end = spans.size();
}

void PixelSpans::row(std::int64_t y, std::int64_t from, std::int64_t to, Color color)
{
    if (y < 0 || y >= surfaceHeight)
        return;
    for (std::int64_t x = std::max<std::int64_t>(from, 0); x <= std::min<std::int64_t>(to, surfaceWidth - 1); ++x)
        store(y * surfaceWidth + x, color);
}

void PixelSpans::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const std::int64_t l = std::min(left, right);
    const std::int64_t r = std::max(left, right);
    const std::int64_t t = std::min(top, bottom);
    const std::int64_t b = std::max(top, bottom);
    if (l == r || t == b || (r - l == 1 && b - t == 1))
        return;
    for (std::int64_t y = t; y < b; ++y) {
        if (y == t || y == b - 1) {
            row(y, l, r - 1, penColor());
        } else {
            row(y, l, l, penColor());
            // Empty when the rectangle is one or two columns wide.
            row(y, l + 1, r - 2, brushColor());
            row(y, r - 1, r - 1, penColor());
        }
    }
}

void PixelSpans::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const std::int64_t l = std::min(left, right);
    const std::int64_t r = std::max(left, right);
    const std::int64_t t = std::min(top, bottom);
    const std::int64_t b = std::max(top, bottom);
    if (l == r || t == b || (r - l == 1 && b - t == 1))
        return;
    const std::int64_t rowFrom = std::max<std::int64_t>(t, 0);
    const std::int64_t rowTo = std::min<std::int64_t>(b, surfaceHeight);
    if (r - l <= 2 || b - t <= 2) {
        for (std::int64_t y = rowFrom; y < rowTo; ++y)
            row(y, l, r - 1, penColor());
        return;
    }
    const EllipseRows rows(l, t, r, b);
    for (std::int64_t y = rowFrom; y < rowTo; ++y) {
        const EllipseRows::Row shape = rows.row(y);
        // No interior on this row: the outline's two sides meet.
        if (shape.innerLeft > shape.innerRight) {
            row(y, shape.outerLeft, shape.outerRight, penColor());
        } else {
            row(y, shape.outerLeft, shape.innerLeft - 1, penColor());
            row(y, shape.innerLeft, shape.innerRight, brushColor());
            row(y, shape.innerRight + 1, shape.outerRight, penColor());
        }
    }
}

// Step k = 0 .. d-1 along the axis of the larger change (x on a tie) is at
// major + sign k, minor + floor((2k minorDelta + d - 1) / 2d); the end pixel
// is left out.
void PixelSpans::line(Point from, Point to)
{
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t majorStart = xMajor ? from.x : from.y;
    const std::int64_t minorStart = xMajor ? from.y : from.x;
    const std::int64_t majorDelta = xMajor ? dx : dy;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t majorSize = xMajor ? surfaceWidth : surfaceHeight;
    const std::int64_t minorSize = xMajor ? surfaceHeight : surfaceWidth;
    const std::int64_t d = majorDelta < 0 ? -majorDelta : majorDelta;
    const std::int64_t sign = majorDelta < 0 ? -1 : 1;
    for (std::int64_t k = 0; k < d; ++k) {
        const std::int64_t major = majorStart + sign * k;
        if (sign > 0 ? major >= majorSize : major < 0)
            break;
        if (sign > 0 ? major < 0 : major >= majorSize) {
            // Jumps to the first step on the surface; the loop's ++k supplies the 1 taken off.
            // From major -5, k grows by 4 + 1 and major becomes 0.
            k += (sign > 0 ? -major : major - majorSize + 1) - 1;
            continue;
        }
        // Exact halves go to the lower coordinate: with d = 4 and k = 1, minorDelta 2 gives
        // floor(7 / 8) = 0 and -2 gives floor(-1 / 8) = -1.
        const auto minor =
            static_cast<std::int64_t>(minorStart + floorDiv(Int128(2) * k * minorDelta + d - 1, Int128(2) * d));
        if (minor < 0 || minor >= minorSize)
            continue;
        store(xMajor ? minor * surfaceWidth + major : major * surfaceWidth + minor, penColor());
    }
}

}  // namespace mirror::bench
