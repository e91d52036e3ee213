#include "RasterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mirror {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// floor(a / m) for m > 0 (C++ division truncates toward zero).
Int128 floorDiv(Int128 a, Int128 m)
{
    Int128 q = a / m;
    if (a % m != 0 && a < 0) {
        --q;
    }
    return q;
}

// ceil(a / m) for m > 0.
Int128 ceilDiv(Int128 a, Int128 m)
{
    return -floorDiv(-a, m);
}

std::int64_t magnitude(std::int64_t v)
{
    return v < 0 ? -v : v;
}

// An inclusive column range; empty when lo > hi.
struct Span {
    std::int64_t lo = 1;
    std::int64_t hi = 0;

    bool empty() const { return lo > hi; }
};

// Columns of row j whose pixel centres lie in the ellipse inscribed in the
// box [l, r) x [t, b), with l < r and t < b. In doubled coordinates
// X = 2i + 1 - (l + r), Y = 2j + 1 - (t + b), A = r - l, B = b - t the test is
// X²B² + Y²A² <= A²B², written as X²B² <= A²(B² - Y²) so that no term
// exceeds 2^128 for any 32-bit box (|X| <= A, |Y| < B, A, B < 2^32).
// Since X has the parity opposite to A and Y the parity opposite to B, no
// pixel centre lies exactly on the curve (a parity argument modulo 8).
Span ellipseRow(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, std::int64_t j)
{
    if (j < t || j >= b) {
        return {};
    }
    const auto a = static_cast<std::uint64_t>(r - l);
    const auto bb = static_cast<std::uint64_t>(b - t);
    const auto y = static_cast<std::uint64_t>(magnitude(2 * j + 1 - (t + b)));
    const UInt128 b2 = UInt128(bb) * bb;
    const UInt128 bound = UInt128(a) * a * (b2 - UInt128(y) * y);
    const auto inside = [&](std::uint64_t x) { return UInt128(x) * x * b2 <= bound; };

    // Largest |X| ~ A * sqrt((B - |Y|)(B + |Y|)) / B; the estimate is off by a
    // tiny fraction only, so the exact corrections take a step or two.
    const double estimate = static_cast<double>(a)
        * std::sqrt(static_cast<double>(bb - y) * static_cast<double>(bb + y)) / static_cast<double>(bb);
    std::uint64_t x = estimate >= static_cast<double>(a) ? a : static_cast<std::uint64_t>(estimate);
    while (x > 0 && !inside(x)) {
        --x;
    }
    while (x < a && inside(x + 1)) {
        ++x;
    }
    // X = 2i + 1 - (l + r) always has the parity opposite to A.
    if (x % 2 == a % 2) {
        if (x == 0) {
            return {};
        }
        --x;
    }
    const auto half = static_cast<std::int64_t>(x);
    return {(l + r - 1 - half) / 2, (l + r - 1 + half) / 2};
}

// Walks a line along its major axis: steps k = 0 .. d-1 with d = |majorDelta| > 0
// and |minorDelta| <= d, major coordinate majorStart + sign * k and minor
// coordinate the integer nearest to minorStart + k * minorDelta / d, halves
// rounded down:
//   minor(k) = minorStart + ceil((2k * minorDelta - d) / 2d)
//            = minorStart + floor((2k * minorDelta + d - 1) / 2d).
// Only the steps with both coordinates inside [0, majorSize) x [0, minorSize)
// are visited.
// The walk writes by buffer index: majorStride and minorStride are the
// offsets of one step along each axis (1 for a column, the width for a row).
void walkLine(std::int64_t majorStart, std::int64_t minorStart, std::int64_t majorDelta, std::int64_t minorDelta,
              std::int64_t majorSize, std::int64_t minorSize, std::uint32_t* buffer, std::ptrdiff_t majorStride,
              std::ptrdiff_t minorStride, std::uint32_t color)
{
    if (majorSize <= 0 || minorSize <= 0) {
        return;
    }
    const std::int64_t d = magnitude(majorDelta);
    const std::int64_t sign = majorDelta > 0 ? 1 : -1;

    Int128 kFrom = 0;
    Int128 kTo = d - 1;
    if (sign > 0) {
        kFrom = std::max<Int128>(kFrom, -majorStart);
        kTo = std::min<Int128>(kTo, majorSize - 1 - majorStart);
    } else {
        kFrom = std::max<Int128>(kFrom, majorStart - (majorSize - 1));
        kTo = std::min<Int128>(kTo, majorStart);
    }

    // The steps whose minor coordinate lies on the surface, from
    // minor(k) = minorStart + floor((2k * minorDelta + d - 1) / 2d):
    // minor(k) >= 0      <=> 2k * minorDelta >= 1 - d - 2d * minorStart,
    // minor(k) <= size-1 <=> 2k * minorDelta <= 2d * (size - minorStart) - d.
    const Int128 twoD = Int128(2) * d;
    if (minorDelta > 0) {
        kFrom = std::max(kFrom, ceilDiv(1 - d - twoD * minorStart, Int128(2) * minorDelta));
        kTo = std::min(kTo, floorDiv(twoD * (minorSize - minorStart) - d, Int128(2) * minorDelta));
    } else if (minorDelta < 0) {
        kFrom = std::max(kFrom, ceilDiv(d - twoD * (minorSize - minorStart), Int128(-2) * minorDelta));
        kTo = std::min(kTo, floorDiv(twoD * minorStart + d - 1, Int128(-2) * minorDelta));
    } else if (minorStart < 0 || minorStart >= minorSize) {
        return;
    }
    if (kFrom > kTo) {
        return;
    }

    // minor = minorStart + floor(c / 2d) with remainder rest in [0, 2d); each
    // step adds 2 * minorDelta to c, which moves the quotient by at most one.
    const Int128 c = Int128(2) * kFrom * minorDelta + d - 1;
    const Int128 q = floorDiv(c, twoD);
    auto rest = static_cast<std::int64_t>(c - q * twoD);
    const auto minor = static_cast<std::int64_t>(minorStart + q);
    const auto major = static_cast<std::int64_t>(majorStart + sign * kFrom);
    const auto step = 2 * minorDelta;
    const auto modulus = 2 * d;
    const std::ptrdiff_t majorStep = sign * majorStride;
    std::ptrdiff_t at = major * majorStride + minor * minorStride;
    for (auto n = static_cast<std::int64_t>(kTo - kFrom); n >= 0; --n) {
        buffer[at] = color;
        at += majorStep;
        rest += step;
        if (rest >= modulus) {
            rest -= modulus;
            at += minorStride;
        } else if (rest < 0) {
            rest += modulus;
            at -= minorStride;
        }
    }
}

}  // namespace

RasterCanvas::RasterCanvas(std::int32_t width, std::int32_t height)
{
    resize(width, height);
}

void RasterCanvas::resize(std::int32_t width, std::int32_t height)
{
    surfaceWidth = std::max<std::int32_t>(width, 0);
    surfaceHeight = std::max<std::int32_t>(height, 0);
    buffer.assign(static_cast<std::size_t>(surfaceWidth) * static_cast<std::size_t>(surfaceHeight), clWhite);
}

Color RasterCanvas::pixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= surfaceWidth || y >= surfaceHeight) {
        return 0;
    }
    return buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(surfaceWidth) + static_cast<std::size_t>(x)];
}

void RasterCanvas::fillSpan(std::int64_t y, std::int64_t from, std::int64_t to, Color color)
{
    if (y < 0 || y >= surfaceHeight) {
        return;
    }
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, std::int64_t{surfaceWidth} - 1);
    if (from > to) {
        return;
    }
    const auto row = buffer.begin() + static_cast<std::ptrdiff_t>(y) * surfaceWidth;
    std::fill(row + static_cast<std::ptrdiff_t>(from), row + static_cast<std::ptrdiff_t>(to) + 1, color);
}

std::optional<RasterCanvas::Box> RasterCanvas::visibleBox(std::int32_t left, std::int32_t top, std::int32_t right,
                                                         std::int32_t bottom) const
{
    Box box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom), 0, 0};
    if (box.l == box.r || box.t == box.b || box.r <= 0 || box.l >= surfaceWidth) {
        return std::nullopt;
    }
    box.rowFrom = std::max<std::int64_t>(box.t, 0);
    box.rowTo = std::min<std::int64_t>(box.b, surfaceHeight);
    if (box.rowFrom >= box.rowTo) {
        return std::nullopt;
    }
    return box;
}

void RasterCanvas::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const auto box = visibleBox(left, top, right, bottom);
    if (!box) {
        return;
    }
    const auto [l, t, r, b, rowFrom, rowTo] = *box;
    for (std::int64_t y = rowFrom; y < rowTo; ++y) {
        if (y == t || y == b - 1) {
            fillSpan(y, l, r - 1, pen);
        } else {
            fillSpan(y, l, l, pen);
            fillSpan(y, l + 1, r - 2, brush);
            fillSpan(y, r - 1, r - 1, pen);
        }
    }
}

void RasterCanvas::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const auto box = visibleBox(left, top, right, bottom);
    if (!box) {
        return;
    }
    const auto [l, t, r, b, rowFrom, rowTo] = *box;

    // A pixel of the set is outline when a 4-neighbour is outside the set:
    // the ends of its row span and the columns missing from the span above
    // or below. The spans are centred on the same column, so the interior of
    // a row is its span without the ends, cut to the spans above and below.
    Span above = ellipseRow(l, t, r, b, rowFrom - 1);
    Span current = ellipseRow(l, t, r, b, rowFrom);
    for (std::int64_t y = rowFrom; y < rowTo; ++y) {
        const Span below = ellipseRow(l, t, r, b, y + 1);
        if (!current.empty()) {
            Span inner{current.lo + 1, current.hi - 1};
            if (above.empty() || below.empty()) {
                inner = {};
            } else {
                inner.lo = std::max({inner.lo, above.lo, below.lo});
                inner.hi = std::min({inner.hi, above.hi, below.hi});
            }
            if (inner.empty()) {
                fillSpan(y, current.lo, current.hi, pen);
            } else {
                fillSpan(y, current.lo, inner.lo - 1, pen);
                fillSpan(y, inner.lo, inner.hi, brush);
                fillSpan(y, inner.hi + 1, current.hi, pen);
            }
        }
        above = current;
        current = below;
    }
}

void RasterCanvas::moveTo(std::int32_t x, std::int32_t y)
{
    position = {x, y};
}

void RasterCanvas::lineTo(std::int32_t x, std::int32_t y)
{
    const std::int64_t x0 = position.x;
    const std::int64_t y0 = position.y;
    const std::int64_t dx = std::int64_t{x} - x0;
    const std::int64_t dy = std::int64_t{y} - y0;
    position = {x, y};
    if (dx == 0 && dy == 0) {
        return;
    }
    if (dy == 0) {
        // A horizontal line (every incoming ray, the axis) is one run of its
        // row: columns x0 .. x-1 going right, x+1 .. x0 going left.
        fillSpan(y0, dx > 0 ? x0 : std::int64_t{x} + 1, dx > 0 ? std::int64_t{x} - 1 : x0, pen);
        return;
    }
    const std::ptrdiff_t row = surfaceWidth;
    if (magnitude(dx) >= magnitude(dy)) {
        walkLine(x0, y0, dx, dy, surfaceWidth, surfaceHeight, buffer.data(), 1, row, pen);
    } else {
        walkLine(y0, x0, dy, dx, surfaceHeight, surfaceWidth, buffer.data(), row, 1, pen);
    }
}

}  // namespace mirror
