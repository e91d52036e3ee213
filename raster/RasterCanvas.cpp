#include "RasterCanvas.h"

#include <algorithm>
#include <cstddef>

#include "EllipseRows.h"

namespace mirror {

namespace {

__extension__ typedef __int128 Int128;

// floor(a / m) and ceil(a / m) for m > 0 (C++ division truncates toward
// zero), in 64 or 128 bits.
template <typename I> I floorDiv(I a, I m)
{
    I q = a / m;
    if (a % m != 0 && a < 0) {
        --q;
    }
    return q;
}

template <typename I> I ceilDiv(I a, I m) { return -floorDiv<I>(-a, m); }

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// The steps k of a line walk that lie on the surface, and the walk's state
// at the first of them: kFrom > kTo when there is none.
struct Steps {
    std::int64_t kFrom;
    std::int64_t kTo;
    std::int64_t minor;  // minor coordinate at kFrom
    std::int64_t rest;  // in [0, 2d)
};

// For the walk of walkLine below. I is wide enough for the products:
// 128 bits in general, 64 where every coordinate and delta lies below 2^30.
template <typename I>
Steps visibleSteps(std::int64_t majorStart, std::int64_t minorStart, std::int64_t majorDelta, std::int64_t minorDelta,
                   std::int64_t majorSize, std::int64_t minorSize)
{
    constexpr Steps none{1, 0, 0, 0};
    const std::int64_t d = magnitude(majorDelta);
    I kFrom = 0;
    I kTo = d - 1;
    if (majorDelta > 0) {
        kFrom = std::max<I>(kFrom, -majorStart);
        kTo = std::min<I>(kTo, majorSize - 1 - majorStart);
    } else {
        kFrom = std::max<I>(kFrom, majorStart - (majorSize - 1));
        kTo = std::min<I>(kTo, majorStart);
    }

    // The steps whose minor coordinate lies on the surface, from
    // minor(k) = minorStart + floor((2k * minorDelta + d - 1) / 2d):
    // minor(k) >= 0      <=> 2k * minorDelta >= 1 - d - 2d * minorStart,
    // minor(k) <= size-1 <=> 2k * minorDelta <= 2d * (size - minorStart) - d.
    const I twoD = I(2) * d;
    if (minorDelta > 0) {
        kFrom = std::max(kFrom, ceilDiv<I>(1 - d - twoD * minorStart, I(2) * minorDelta));
        kTo = std::min(kTo, floorDiv<I>(twoD * (minorSize - minorStart) - d, I(2) * minorDelta));
    } else if (minorDelta < 0) {
        kFrom = std::max(kFrom, ceilDiv<I>(d - twoD * (minorSize - minorStart), I(-2) * minorDelta));
        kTo = std::min(kTo, floorDiv<I>(twoD * minorStart + d - 1, I(-2) * minorDelta));
    } else if (minorStart < 0 || minorStart >= minorSize) {
        return none;
    }
    if (kFrom > kTo) {
        return none;
    }
    // minor = minorStart + floor(c / 2d) with remainder rest in [0, 2d).
    const I c = I(2) * kFrom * minorDelta + d - 1;
    const I q = floorDiv<I>(c, twoD);
    return {static_cast<std::int64_t>(kFrom), static_cast<std::int64_t>(kTo), static_cast<std::int64_t>(minorStart + q),
            static_cast<std::int64_t>(c - q * twoD)};
}

// Stores count pixels from buffer index at on, stride apart; a contiguous
// run (stride 1 or -1) is one fill.
template <bool Contiguous>
void storeRun(std::uint32_t* buffer, std::ptrdiff_t at, std::ptrdiff_t stride, std::int64_t count, std::uint32_t color)
{
    if constexpr (Contiguous) {
        std::fill_n(buffer + (stride > 0 ? at : at - static_cast<std::ptrdiff_t>(count) + 1), count, color);
    } else {
        for (; count > 0; --count, at += stride) {
            buffer[at] = color;
        }
    }
}

// Stores the count pixels of a walk in runs: within a run the index moves by
// inRun, from a run's last pixel to the next run's first by between. The
// state u in [0, modulus) grows by t <= modulus each step; a step where it
// reaches modulus (and drops by it) ends a run. Every run but the first and
// the last has q = floor(modulus / t) or q + 1 pixels: from u in [0, t)
// right after a run, the next one ends after ceil((modulus - u) / t) steps,
// which is q + 1 where u < rem = modulus - q t and q otherwise, and leaves
// u - rem, plus t after a long run. So a run is q stores, a count fixed for
// the line that the branch predictor learns, and one more store that for a
// short run repeats the q-th; the long-or-short choice is arithmetic on a
// mask, with no branch to mispredict.
template <bool Contiguous>
void storeRuns(std::uint32_t* buffer, std::ptrdiff_t at, std::ptrdiff_t inRun, std::ptrdiff_t between,
               std::int64_t count, std::int64_t u, std::int64_t t, std::int64_t modulus, std::uint32_t color)
{
    if (t == 0) {
        storeRun<Contiguous>(buffer, at, inRun, count, color);
        return;
    }
    // The first run starts wherever clipping put the first pixel.
    const std::int64_t first = (modulus - u + t - 1) / t;
    if (first >= count) {
        storeRun<Contiguous>(buffer, at, inRun, count, color);
        return;
    }
    storeRun<Contiguous>(buffer, at, inRun, first, color);
    at += static_cast<std::ptrdiff_t>(first - 1) * inRun + between;
    count -= first;
    u += first * t - modulus;

    const std::int64_t q = modulus / t;
    if (count > q) {
        const std::int64_t rem = modulus - q * t;
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(q - 1) * inRun;
        const std::ptrdiff_t next = last + between;
        do {
            const std::int64_t longRun = -static_cast<std::int64_t>(u < rem);
            storeRun<Contiguous>(buffer, at, inRun, q, color);
            buffer[at + last + (inRun & longRun)] = color;
            at += next + (inRun & longRun);
            u += (t & longRun) - rem;
            count -= q - longRun;
        } while (count > q);
    }
    // The last run, cut short by the end or the clipping; with nothing left,
    // at may lie off the surface.
    if (count > 0) {
        storeRun<Contiguous>(buffer, at, inRun, count, color);
    }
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
    const auto onAxis = [](std::int64_t v, std::int64_t size) {
        return static_cast<std::uint64_t>(v) < static_cast<std::uint64_t>(size);
    };
    Steps steps;
    if (onAxis(majorStart, majorSize) && onAxis(majorStart + majorDelta, majorSize) && onAxis(minorStart, minorSize)
        && onAxis(minorStart + minorDelta, minorSize)) {
        // Both ends on the surface, so is every step: the walk from k = 0.
        steps = {0, d - 1, minorStart, d - 1};
    } else {
        constexpr std::int64_t small = std::int64_t{1} << 30;
        const bool fits = magnitude(majorStart) < small && magnitude(minorStart) < small && d < small
            && majorSize < small && minorSize < small;
        steps = fits ? visibleSteps<std::int64_t>(majorStart, minorStart, majorDelta, minorDelta, majorSize, minorSize)
                     : visibleSteps<Int128>(majorStart, minorStart, majorDelta, minorDelta, majorSize, minorSize);
        if (steps.kFrom > steps.kTo) {
            return;
        }
    }

    // Each step adds 2 |minorDelta| to a remainder in [0, 2d) that counts
    // toward the next step of the minor coordinate (for a falling one, the
    // remainder mirrored), and takes that step when it reaches 2d. Up to a
    // slope of one half those steps are the rarer ones and end runs along
    // the major axis; beyond it the steps without one are, and end diagonal
    // runs: the same walk with the remainder mirrored and 2d - 2 |minorDelta|
    // added.
    const std::int64_t modulus = 2 * d;
    const std::int64_t twice = 2 * magnitude(minorDelta);
    const std::int64_t rest = minorDelta >= 0 ? steps.rest : modulus - 1 - steps.rest;
    const std::ptrdiff_t majorStep = majorDelta > 0 ? majorStride : -majorStride;
    const std::ptrdiff_t minorStep = minorDelta >= 0 ? minorStride : -minorStride;
    // An index into the buffer: it fits, the step being on the surface.
    const auto at = static_cast<std::ptrdiff_t>(
        (majorStart + (majorDelta > 0 ? steps.kFrom : -steps.kFrom)) * majorStride + steps.minor * minorStride);
    const std::int64_t count = steps.kTo - steps.kFrom + 1;
    if (twice > d) {
        storeRuns<false>(buffer, at, majorStep + minorStep, majorStep, count, modulus - 1 - rest, modulus - twice,
                         modulus, color);
    } else if (majorStride == 1) {
        storeRuns<true>(buffer, at, majorStep, majorStep + minorStep, count, rest, twice, modulus, color);
    } else {
        storeRuns<false>(buffer, at, majorStep, majorStep + minorStep, count, rest, twice, modulus, color);
    }
}

}  // namespace

RasterCanvas::RasterCanvas(std::int32_t width, std::int32_t height) { resize(width, height); }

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
    // The outline is the closed pen path through the four corner pixels;
    // for a single pixel all four coincide and the path draws nothing.
    if (r - l == 1 && b - t == 1) {
        return;
    }
    for (std::int64_t y = rowFrom; y < rowTo; ++y) {
        if (y == t || y == b - 1) {
            fillSpan(y, l, r - 1, penColor());
        } else {
            fillSpan(y, l, l, penColor());
            fillSpan(y, l + 1, r - 2, brushColor());
            fillSpan(y, r - 1, r - 1, penColor());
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
    // One or two pixels across, the curve runs along the box's border
    // pixels and the pen covers the whole box; a single pixel is a closed
    // path of no length and draws nothing.
    if (r - l <= 2 || b - t <= 2) {
        if (r - l == 1 && b - t == 1) {
            return;
        }
        for (std::int64_t y = rowFrom; y < rowTo; ++y) {
            fillSpan(y, l, r - 1, penColor());
        }
        return;
    }
    const EllipseRows rows(l, t, r, b);
    for (std::int64_t y = rowFrom; y < rowTo; ++y) {
        const EllipseRows::Row row = rows.row(y);
        if (row.innerLeft > row.innerRight) {
            fillSpan(y, row.outerLeft, row.outerRight, penColor());
        } else {
            fillSpan(y, row.outerLeft, row.innerLeft - 1, penColor());
            fillSpan(y, row.innerLeft, row.innerRight, brushColor());
            fillSpan(y, row.innerRight + 1, row.outerRight, penColor());
        }
    }
}

void RasterCanvas::line(Point from, Point to)
{
    const std::int64_t x0 = from.x;
    const std::int64_t y0 = from.y;
    const std::int64_t x = to.x;
    const std::int64_t y = to.y;
    const std::int64_t dx = x - x0;
    const std::int64_t dy = y - y0;
    const Color pen = penColor();
    if (dx == 0 && dy == 0) {
        return;
    }
    if (dy == 0) {
        // A horizontal line (every incoming ray, the axis) is one run of its
        // row: columns x0 .. x-1 going right, x+1 .. x0 going left.
        fillSpan(y0, dx > 0 ? x0 : x + 1, dx > 0 ? x - 1 : x0, pen);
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
