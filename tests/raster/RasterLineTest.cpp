#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RasterPicture.h"

using mirror::clBlack;
using mirror::clBlue;
using mirror::clRed;
using mirror::clWhite;
using mirror::Color;
using mirror::Point;
using mirror::RasterCanvas;
using namespace rastertest;

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t m) { return a / m - (a % m != 0 && (a < 0) != (m < 0) ? 1 : 0); }

// Unclipped walk for moderate coordinates: one pixel per major step, end
// pixel left out; the minor coordinate is the integer closest to the ideal
// line, found by comparing the distances |m * d - ideal * d| of the two
// neighbouring integers, the smaller one winning a tie.
PixelSet referenceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    PixelSet set;
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const bool xMajor = absolute(dx) >= absolute(dy);
    const std::int64_t d = xMajor ? absolute(dx) : absolute(dy);
    for (std::int64_t k = 0; k < d; ++k) {
        const std::int64_t major = xMajor ? x0 + (dx > 0 ? k : -k) : y0 + (dy > 0 ? k : -k);
        const std::int64_t minorDelta = xMajor ? dy : dx;
        const std::int64_t scaledIdeal = (xMajor ? y0 : x0) * d + k * minorDelta;
        const std::int64_t below = floorDiv(scaledIdeal, d);
        const std::int64_t above = below + 1;
        const std::int64_t minor =
            absolute(above * d - scaledIdeal) < absolute(below * d - scaledIdeal) ? above : below;
        set.insert(xMajor ? Pixel{major, minor} : Pixel{minor, major});
    }
    return set;
}

__extension__ typedef __int128 Int128;

Int128 floorDiv128(Int128 a, Int128 m) { return a / m - (a % m != 0 && (a < 0) != (m < 0) ? 1 : 0); }

// The line rule pixel by pixel in 128 bits, for any end points: step k of
// the d = max(|dx|, |dy|) steps (x on a tie) lies at major start + sign * k,
// and its minor coordinate is the integer closest to the ideal one,
// minor start + k * minorDelta / d, the smaller of two equally close ones.
// Only the steps whose major coordinate is on the surface are looked at, so
// that a line 2^32 pixels long takes no longer than a short one.
void referenceWalk(std::vector<Color>& pixels, std::int64_t width, std::int64_t height, Point from, Point to,
                   Color color)
{
    const Int128 dx = Int128{to.x} - from.x;
    const Int128 dy = Int128{to.y} - from.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const Int128 majorStart = xMajor ? from.x : from.y;
    const Int128 minorStart = xMajor ? from.y : from.x;
    const Int128 majorDelta = xMajor ? dx : dy;
    const Int128 minorDelta = xMajor ? dy : dx;
    const Int128 d = majorDelta < 0 ? -majorDelta : majorDelta;
    const std::int64_t majorSize = xMajor ? width : height;
    const std::int64_t minorSize = xMajor ? height : width;
    for (std::int64_t major = 0; major < majorSize; ++major) {
        const Int128 k = majorDelta > 0 ? major - majorStart : majorStart - major;
        if (k < 0 || k >= d) {
            continue;
        }
        // The ideal minor coordinate times d, and its neighbours below and above.
        const Int128 ideal = minorStart * d + k * minorDelta;
        const Int128 below = floorDiv128(ideal, d);
        const Int128 minor = (below + 1) * d - ideal < ideal - below * d ? below + 1 : below;
        if (minor < 0 || minor >= minorSize) {
            continue;
        }
        const Int128 x = xMajor ? Int128{major} : minor;
        const Int128 y = xMajor ? minor : Int128{major};
        pixels[static_cast<std::size_t>(y * width + x)] = color;
    }
}

}  // namespace

TEST(RasterCanvas, LinesInAllOctantsLightExactPixelsWithoutEndPoint)
{
    struct Case {
        Point from;
        Point to;
        PixelSet expected;
    };
    // Slopes of 1/2 put the ideal line half-way between two pixels at every
    // other step; the smaller coordinate is taken there.
    const std::vector<Case> cases = {
        {{10, 10}, {14, 12}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
        {{10, 10}, {12, 14}, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
        {{10, 10}, {8, 14}, {{10, 10}, {9, 11}, {9, 12}, {8, 13}}},
        {{10, 10}, {6, 12}, {{10, 10}, {9, 10}, {8, 11}, {7, 11}}},
        {{10, 10}, {6, 8}, {{10, 10}, {9, 9}, {8, 9}, {7, 8}}},
        {{10, 10}, {8, 6}, {{10, 10}, {9, 9}, {9, 8}, {8, 7}}},
        {{10, 10}, {12, 6}, {{10, 10}, {10, 9}, {11, 8}, {11, 7}}},
        {{10, 10}, {14, 8}, {{10, 10}, {11, 9}, {12, 9}, {13, 8}}},
        // Ideal y = 10 + 0.4 k: 10, 10.4, 10.8, 11.2, 11.6.
        {{10, 10}, {15, 12}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}},
        {{15, 12}, {10, 10}, {{15, 12}, {14, 12}, {13, 11}, {12, 11}, {11, 10}}},
        {{1, 1}, {4, 2}, {{1, 1}, {2, 1}, {3, 2}}},
        {{10, 10}, {13, 13}, {{10, 10}, {11, 11}, {12, 12}}},
        {{10, 10}, {7, 13}, {{10, 10}, {9, 11}, {8, 12}}},
        {{10, 10}, {7, 7}, {{10, 10}, {9, 9}, {8, 8}}},
        {{10, 10}, {13, 7}, {{10, 10}, {11, 9}, {12, 8}}},
        {{10, 10}, {13, 10}, {{10, 10}, {11, 10}, {12, 10}}},
        {{10, 10}, {10, 7}, {{10, 10}, {10, 9}, {10, 8}}},
        {{10, 10}, {11, 10}, {{10, 10}}},
        {{10, 10}, {10, 10}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y
                                        << ")");
        RasterCanvas canvas = makeCanvas(20, 20);
        canvas.moveTo(c.from.x, c.from.y);
        canvas.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(nonWhitePixels(canvas), c.expected);
        EXPECT_EQ(canvas.penPos(), c.to);
        EXPECT_EQ(canvas.pixel(c.from.x, c.from.y) == clRed, c.from != c.to);
    }
}

TEST(RasterCanvas, HalfWayTiesTakeTheSmallerCoordinateInBothDirections)
{
    {
        RasterCanvas canvas = makeCanvas(4, 4);
        canvas.lineTo(2, 1);
        EXPECT_EQ(nonWhitePixels(canvas), (PixelSet{{0, 0}, {1, 0}}));
    }
    {
        RasterCanvas canvas = makeCanvas(4, 4);
        canvas.moveTo(2, 1);
        canvas.lineTo(0, 0);
        EXPECT_EQ(nonWhitePixels(canvas), (PixelSet{{2, 1}, {1, 0}}));
    }

    // Reversing a segment lights the same pixels, apart from which end is
    // left out.
    const std::vector<std::pair<Point, Point>> segments = {
        {{0, 0}, {6, 3}},  {{0, 3}, {6, 0}},  {{1, 0}, {4, 6}},  {{5, 1}, {1, 7}},
        {{0, 1}, {10, 6}}, {{2, 2}, {12, 8}}, {{0, 0}, {11, 5}}, {{3, 9}, {9, 0}},
    };
    for (const auto& [a, b] : segments) {
        SCOPED_TRACE(testing::Message() << "(" << a.x << "," << a.y << ")<->(" << b.x << "," << b.y << ")");
        RasterCanvas forward = makeCanvas(16, 16);
        forward.moveTo(a.x, a.y);
        forward.lineTo(b.x, b.y);
        RasterCanvas backward = makeCanvas(16, 16);
        backward.moveTo(b.x, b.y);
        backward.lineTo(a.x, a.y);
        PixelSet forwardWithEnd = nonWhitePixels(forward);
        forwardWithEnd.insert({b.x, b.y});
        PixelSet backwardWithEnd = nonWhitePixels(backward);
        backwardWithEnd.insert({a.x, a.y});
        EXPECT_EQ(forwardWithEnd, backwardWithEnd);
        EXPECT_EQ(nonWhitePixels(forward), referenceLine(a.x, a.y, b.x, b.y));
    }
}

TEST(RasterCanvas, ClippedLinesMatchTheUnclippedReferenceWalk)
{
    constexpr std::int32_t width = 40;
    constexpr std::int32_t height = 30;
    std::vector<std::pair<Point, Point>> segments = {
        {{-10, -5}, {50, 25}},  {{50, 25}, {-10, -5}}, {{-7, 40}, {45, -3}}, {{20, -100}, {23, 100}},
        {{-1, 0}, {40, 29}},    {{39, 29}, {-1, -1}},  {{0, 30}, {40, 0}},   {{-3000, 14}, {3000, 15}},
        {{-50, -49}, {50, 51}}, {{39, -2}, {39, 31}},  {{40, 0}, {40, 29}},  {{-2999, 2999}, {2999, -2999}},
    };
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int32_t> near(-50, 90);
    for (int n = 0; n < 200; ++n) {
        segments.push_back({{near(random), near(random)}, {near(random), near(random)}});
    }
    // Long segments through a point c of the surface: b = c + (c - a) * s / 4.
    std::uniform_int_distribution<std::int32_t> far(-3000, 3000);
    std::uniform_int_distribution<std::int32_t> insideX(0, width - 1);
    std::uniform_int_distribution<std::int32_t> insideY(0, height - 1);
    std::uniform_int_distribution<std::int32_t> scale(1, 8);
    for (int n = 0; n < 200; ++n) {
        const Point a{far(random), far(random)};
        const Point c{insideX(random), insideY(random)};
        const std::int32_t s = scale(random);
        segments.push_back({a, {c.x + (c.x - a.x) * s / 4, c.y + (c.y - a.y) * s / 4}});
    }
    std::size_t visibleSegments = 0;
    for (const auto& [a, b] : segments) {
        SCOPED_TRACE(testing::Message() << "(" << a.x << "," << a.y << ")->(" << b.x << "," << b.y << ")");
        RasterCanvas canvas = makeCanvas(width, height);
        canvas.moveTo(a.x, a.y);
        canvas.lineTo(b.x, b.y);
        const PixelSet expected = clipped(referenceLine(a.x, a.y, b.x, b.y), width, height);
        EXPECT_EQ(nonWhitePixels(canvas), expected);
        visibleSegments += expected.empty() ? 0 : 1;
    }
    // The random segments must exercise clipping, not just miss the surface.
    EXPECT_GE(visibleSegments, 250u);

    // Every segment between points of a frame around a 6 x 5 surface: each
    // way a short line can enter and leave across the four borders.
    for (std::int32_t x0 = -4; x0 <= 9; ++x0) {
        for (std::int32_t y0 = -4; y0 <= 8; ++y0) {
            for (std::int32_t x1 = -4; x1 <= 9; ++x1) {
                for (std::int32_t y1 = -4; y1 <= 8; ++y1) {
                    RasterCanvas canvas = makeCanvas(6, 5);
                    canvas.moveTo(x0, y0);
                    canvas.lineTo(x1, y1);
                    const PixelSet expected = clipped(referenceLine(x0, y0, x1, y1), 6, 5);
                    if (nonWhitePixels(canvas) != expected) {
                        ADD_FAILURE() << "(" << x0 << "," << y0 << ")->(" << x1 << "," << y1 << ")";
                    }
                }
            }
        }
    }
}

TEST(RasterCanvas, LinesWithExtremeEndPointsLightExactlyTheVisiblePixels)
{
    constexpr std::int32_t width = 600;
    constexpr std::int32_t height = 300;
    const auto row = [](std::int64_t y, std::int64_t fromX, std::int64_t toX) {
        PixelSet set;
        for (std::int64_t x = fromX; x <= toX; ++x) {
            set.insert({x, y});
        }
        return set;
    };
    PixelSet diagonal;
    for (std::int64_t i = 0; i < height; ++i) {
        diagonal.insert({i, i});
    }
    // y = x / 2 with the ties at odd x rounded down.
    PixelSet halfSlope;
    for (std::int64_t x = 0; x < width; ++x) {
        halfSlope.insert({x, x / 2});
    }
    PixelSet column;
    for (std::int64_t y = 0; y < height; ++y) {
        column.insert({7, y});
    }

    struct Case {
        Point from;
        Point to;
        PixelSet expected;
    };
    const std::vector<Case> cases = {
        {{591, 204}, {kMin, 204}, row(204, 0, 591)},
        {{kMin, 204}, {591, 204}, row(204, 0, 590)},
        {{0, 0}, {2000000000, 2000000000}, diagonal},
        {{kMin, kMin}, {kMax, kMax}, diagonal},
        {{kMax, kMax}, {kMin, kMin}, diagonal},
        {{-2000000000, -1000000000}, {2000000000, 1000000000}, halfSlope},
        {{2000000000, 1000000000}, {-2000000000, -1000000000}, halfSlope},
        // At x = 0 the ideal y is 2^31 / (2^32 - 1), just above one half.
        {{kMin, 0}, {kMax, 1}, row(1, 0, width - 1)},
        {{kMax, 1}, {kMin, 0}, row(1, 0, width - 1)},
        {{7, kMax}, {7, kMin}, column},
        // x + y = -1 stays off the surface.
        {{kMax, kMin}, {kMin, kMax}, {}},
        {{kMin, kMax}, {kMax, kMax}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y
                                        << ")");
        RasterCanvas canvas = makeCanvas(width, height);
        canvas.moveTo(c.from.x, c.from.y);
        canvas.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(nonWhitePixels(canvas), c.expected);
        EXPECT_EQ(canvas.penPos(), c.to);
    }
}

TEST(RasterCanvas, RandomLinesLightTheSameWholeBufferAsAPerPixelReference)
{
    struct Surface {
        std::int32_t width;
        std::int32_t height;
        int lines;
    };
    const std::vector<Surface> surfaces = {
        {1, 1, 6000},  {1, 9, 6000},  {9, 1, 6000},   {2, 3, 6000},   {7, 5, 12000},   {13, 11, 12000},
        {31, 2, 8000}, {3, 40, 8000}, {64, 64, 8000}, {97, 61, 8000}, {601, 409, 600},
    };
    std::mt19937_64 random(20240611);
    const auto pick = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const auto toInt32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kMin, kMax));
    };
    // A coordinate on an axis of the given size: on the surface, just around
    // its edges, well outside, near the ends of the 32-bit range, or where
    // the clipping changes from 64 to 128 bits.
    const auto coordinate = [&](std::int64_t size) -> std::int64_t {
        switch (pick(0, 7)) {
        case 0:
        case 1:
            return pick(0, size - 1);
        case 2:
        case 3:
            return pick(-3, size + 2);
        case 4:
            return pick(-5000, size + 5000);
        case 5:
            return pick(0, 1) == 0 ? kMin + pick(0, 3) : kMax - pick(0, 3);
        case 6:
            return pick(kMin, kMax);
        default:
            return (pick(0, 1) == 0 ? -1 : 1) * (std::int64_t{1} << 30) + pick(-3, 3);
        }
    };
    for (const Surface& surface : surfaces) {
        SCOPED_TRACE(testing::Message() << surface.width << "x" << surface.height);
        RasterCanvas canvas(surface.width, surface.height);
        std::vector<Color> expected(static_cast<std::size_t>(surface.width) * surface.height, clWhite);
        for (int n = 0; n < surface.lines; ++n) {
            const Point from{toInt32(coordinate(surface.width)), toInt32(coordinate(surface.height))};
            Point to{toInt32(coordinate(surface.width)), toInt32(coordinate(surface.height))};
            // Directions where the walk's steps are regular or degenerate
            // (along an axis, diagonal, one off either, a small ratio), and
            // lines from anywhere through a point of the surface.
            const std::int64_t run = pick(-700, 700);
            switch (pick(0, 9)) {
            case 0:
                to = {toInt32(from.x + run), from.y};
                break;
            case 1:
                to = {from.x, toInt32(from.y + run)};
                break;
            case 2:
                to = {toInt32(from.x + run), toInt32(from.y + (pick(0, 1) == 0 ? run : -run))};
                break;
            case 3:
                to = {toInt32(from.x + run), toInt32(from.y + run + pick(-1, 1))};
                break;
            case 4:
                to = {toInt32(from.x + run * pick(-3, 3)), toInt32(from.y + run * pick(-3, 3))};
                break;
            case 5:
            case 6: {
                const std::int64_t cx = pick(0, surface.width - 1);
                const std::int64_t cy = pick(0, surface.height - 1);
                const std::int64_t s = pick(1, 8);
                to = {toInt32(cx + (cx - from.x) * s / 4), toInt32(cy + (cy - from.y) * s / 4)};
                break;
            }
            default:
                break;
            }
            const Color color = 0xFF000000u | static_cast<Color>(n * 2654435761u & 0xFFFFFFu);
            canvas.setPenColor(color);
            canvas.moveTo(from.x, from.y);
            canvas.lineTo(to.x, to.y);
            referenceWalk(expected, surface.width, surface.height, from, to, color);
            if (!std::equal(expected.begin(), expected.end(), canvas.pixels())) {
                ADD_FAILURE() << "(" << from.x << "," << from.y << ")->(" << to.x << "," << to.y << ")";
                break;
            }
        }
    }
}
