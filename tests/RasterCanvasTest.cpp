#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using mirror::clBlack;
using mirror::clBlue;
using mirror::clRed;
using mirror::clWhite;
using mirror::Color;
using mirror::Point;
using mirror::RasterCanvas;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using Pixel = std::pair<std::int64_t, std::int64_t>;
using PixelSet = std::set<Pixel>;

// Pen red, brush blue, so that a picture tells pen, brush and untouched apart.
RasterCanvas makeCanvas(std::int32_t width, std::int32_t height)
{
    RasterCanvas canvas(width, height);
    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);
    return canvas;
}

// The window [x, x + w) x [y, y + h) as text: '.' white, 'P' pen, 'B' brush.
std::string picture(const RasterCanvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    std::string text;
    for (std::int32_t j = y; j < y + h; ++j) {
        for (std::int32_t i = x; i < x + w; ++i) {
            const Color c = canvas.pixel(i, j);
            text += c == clWhite ? '.' : c == canvas.penColor() ? 'P' : c == canvas.brushColor() ? 'B' : '?';
        }
        text += '\n';
    }
    return text;
}

std::string picture(const RasterCanvas& canvas)
{
    return picture(canvas, 0, 0, canvas.width(), canvas.height());
}

std::string joinRows(const std::vector<std::string>& rows)
{
    std::string text;
    for (const auto& row : rows) {
        text += row + '\n';
    }
    return text;
}

PixelSet nonWhitePixels(const RasterCanvas& canvas)
{
    PixelSet set;
    for (std::int32_t j = 0; j < canvas.height(); ++j) {
        for (std::int32_t i = 0; i < canvas.width(); ++i) {
            if (canvas.pixel(i, j) != clWhite) {
                set.insert({i, j});
            }
        }
    }
    return set;
}

PixelSet clipped(const PixelSet& pixels, std::int64_t width, std::int64_t height)
{
    PixelSet set;
    for (const auto& [x, y] : pixels) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            set.insert({x, y});
        }
    }
    return set;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t m)
{
    return a / m - (a % m != 0 && (a < 0) != (m < 0) ? 1 : 0);
}

std::int64_t absolute(std::int64_t v)
{
    return v < 0 ? -v : v;
}

// Unclipped walk for moderate coordinates: one pixel per major step, end
// pixel left out; the minor coordinate is the integer closest to the ideal
// line, found by comparing the distances |m * d - ideal * d| of the two
// neighbouring integers, the smaller one winning a tie.
PixelSet referenceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    PixelSet set;
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    // An exact diagonal counts as x-major; either choice gives the same pixels there, as both
    // coordinates then move by one per step.
    const bool xMajor = absolute(dx) >= absolute(dy);
    const std::int64_t d = xMajor ? absolute(dx) : absolute(dy);
    // When both points coincide d is 0 and the loop body, with its division by d, never runs.
    // Stopping before d is what leaves the end pixel out.
    for (std::int64_t k = 0; k < d; ++k) {
        const std::int64_t major = xMajor ? x0 + (dx > 0 ? k : -k) : y0 + (dy > 0 ? k : -k);
        const std::int64_t minorDelta = xMajor ? dy : dx;
        // The ideal minor coordinate multiplied by d, which keeps the comparison in exact
        // integers. From (0, 0) to (2, 1), step k = 1 gives 0 * 2 + 1 * 1 = 1, meaning y = 1/2.
        const std::int64_t scaledIdeal = (xMajor ? y0 : x0) * d + k * minorDelta;
        const std::int64_t below = floorDiv(scaledIdeal, d);
        const std::int64_t above = below + 1;
        // The comparison must stay strict: at a tie it fails and the lower neighbour is kept. In
        // the example above both distances are 1, so y = 0.
        const std::int64_t minor =
            absolute(above * d - scaledIdeal) < absolute(below * d - scaledIdeal) ? above : below;
        // Major and minor are put back into (x, y) order, which is swapped for steep lines.
        set.insert(xMajor ? Pixel{major, minor} : Pixel{minor, major});
    }
    return set;
}

// With end points at the limits of 32 bits, k * minorDelta can come close to 2^64, more than a
// signed 64-bit integer holds. __int128 is a compiler extension, and __extension__ keeps pedantic
// builds from warning about it.
__extension__ typedef __int128 Int128;

// The ellipse read pixel by pixel from the rules of the pen's walk, for boxes
// up to 3·10^9 pixels across (where every conic value fits 127 bits). In
// doubled coordinates about the box's centre, x = |2i - (l + r - 1)| and
// y = |2j - (t + b - 1)|, with α = r - l - 1, β = b - t - 1 and
// F(x, y) = x²β² + y²α² - α²β²: x is the row pixel of row y when it beats
// its inner neighbour (|F(x, y)| < |F(x - 2, y)|, or x <= 1) and is no worse
// than its outer one; y is the column pixel of column x when it is no worse
// than its inner neighbour (or y <= 1) and beats its outer one. A pixel is
// outline when it is its row's pixel, or its column's pixel and either
// y <= 1 or the next row's pixel lies beyond x; fill when inside (F < 0)
// and not outline. Boxes 1 or 2 pixels across are all pen, 1 x 1 nothing.
std::string referenceEllipse(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, std::int32_t width,
                             std::int32_t height)
{
    if (l > r) {
        std::swap(l, r);
    }
    if (t > b) {
        std::swap(t, b);
    }
    const Int128 alpha = r - l - 1;
    const Int128 beta = b - t - 1;
    const auto f = [&](Int128 x, Int128 y) {
        const Int128 value = x * x * beta * beta + y * y * alpha * alpha - alpha * alpha * beta * beta;
        return value < 0 ? -value : value;
    };
    const auto rowPixel = [&](Int128 x, Int128 y) { return (x <= 1 || f(x, y) < f(x - 2, y)) && f(x, y) <= f(x + 2, y); };
    const auto columnPixel = [&](Int128 x, Int128 y) { return (y <= 1 || f(x, y) <= f(x, y - 2)) && f(x, y) < f(x, y + 2); };
    std::string text;
    for (std::int64_t j = 0; j < height; ++j) {
        for (std::int64_t i = 0; i < width; ++i) {
            char c = '.';
            if (i >= l && i < r && j >= t && j < b) {
                if (r - l <= 2 || b - t <= 2) {
                    c = r - l == 1 && b - t == 1 ? '.' : 'P';
                } else {
                    const Int128 x = absolute(2 * i - (l + r - 1));
                    const Int128 y = absolute(2 * j - (t + b - 1));
                    const bool outline =
                        rowPixel(x, y) || (columnPixel(x, y) && (y <= 1 || f(x + 2, y - 2) < f(x, y - 2)));
                    const bool inside = x * x * beta * beta + y * y * alpha * alpha < alpha * alpha * beta * beta;
                    c = outline ? 'P' : inside ? 'B' : '.';
                }
            }
            text += c;
        }
        text += '\n';
    }
    return text;
}

struct Box {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

}  // namespace

TEST(RasterCanvas, NewAndResizedSurfacesAreWhiteAndKeepPenBrushAndPosition)
{
    RasterCanvas canvas(4, 3);
    EXPECT_EQ(canvas.width(), 4);
    EXPECT_EQ(canvas.height(), 3);
    EXPECT_EQ(canvas.penColor(), clBlack);
    EXPECT_EQ(canvas.brushColor(), clWhite);
    EXPECT_EQ(canvas.penPos(), (Point{0, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(canvas.pixels(), canvas.pixels() + 12), std::vector<std::uint32_t>(12, clWhite));

    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);
    canvas.rectangle(0, 0, 4, 3);
    canvas.moveTo(2, 1);

    canvas.resize(5, 2);
    EXPECT_EQ(canvas.width(), 5);
    EXPECT_EQ(canvas.height(), 2);
    EXPECT_EQ(canvas.penColor(), clRed);
    EXPECT_EQ(canvas.brushColor(), clBlue);
    EXPECT_EQ(canvas.penPos(), (Point{2, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(canvas.pixels(), canvas.pixels() + 10), std::vector<std::uint32_t>(10, clWhite));

    // Row-major layout: pixel (x, y) is element y * width + x.
    canvas.lineTo(4, 1);
    EXPECT_EQ(canvas.pixels()[1 * 5 + 2], clRed);
    EXPECT_EQ(canvas.pixels()[1 * 5 + 3], clRed);
    EXPECT_EQ(canvas.pixels()[1 * 5 + 4], clWhite);
}

// Runs the drawing calls, extreme coordinates included, on surfaces without pixels, then resizes
// the same canvas and draws on it to show that its state survived.
TEST(RasterCanvas, EmptySurfaceDrawsNothingAndStaysUsable)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        // A negative size becomes 0, on its own axis alone: -3 x 4 turns into 0 x 4, not 0 x 0.
        std::int32_t expectedWidth;
        std::int32_t expectedHeight;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0}, {0, 7, 0, 7}, {7, 0, 7, 0}, {-3, 4, 0, 4}, {4, -1, 4, 0}, {kMin, kMin, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        RasterCanvas canvas = makeCanvas(c.width, c.height);
        EXPECT_EQ(canvas.width(), c.expectedWidth);
        EXPECT_EQ(canvas.height(), c.expectedHeight);
        canvas.rectangle(kMin, kMin, kMax, kMax);
        canvas.rectangle(0, 0, 3, 3);
        canvas.ellipse(kMin, kMin, kMax, kMax);
        canvas.ellipse(0, 0, 3, 3);
        canvas.moveTo(kMin, kMin);
        canvas.lineTo(kMax, kMax);
        canvas.lineTo(0, 5);
        // Must stay the last line before the resize, because its end point (5, 0) is where the
        // visible line further down starts.
        canvas.lineTo(5, 0);
        // The pen moves to the end point even though no pixel could be drawn.
        EXPECT_EQ(canvas.penPos(), (Point{5, 0}));
        // With no pixels, (0, 0) is outside the surface, and reading it yields 0 rather than a
        // colour.
        EXPECT_EQ(canvas.pixel(0, 0), 0u);

        // From (5, 0) to (0, 0) the pixels x = 5..1 are drawn; only x = 1 is visible.
        canvas.resize(2, 1);
        canvas.lineTo(0, 0);
        EXPECT_EQ(picture(canvas), ".P\n");
    }
}

// Compares whole 7 x 5 pictures, so a pixel drawn outside the expected shape fails as much as a
// missing one.
TEST(RasterCanvas, RectangleOutlinesWithPenAndFillsWithBrush)
{
    struct Case {
        const char* name;
        Box box;
        // One string per row from the top: P for a pen pixel, B for a brush pixel, a dot for an
        // untouched one.
        std::vector<std::string> expected;  // 7 x 5 surface
    };
    // Right and bottom are exclusive: {1, 1, 6, 5} covers columns 1 to 5 and rows 1 to 4, and
    // swapped corners give the same picture. In the clipped cases just the borders that lie on the
    // surface appear; for the whole plane they lie at the ends of the coordinate range, so the
    // surface shows nothing but brush.
    const std::vector<Case> cases = {
        {"frame and fill", {1, 1, 6, 5}, {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PPPPP."}},
        {"corners swapped", {6, 5, 1, 1}, {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PPPPP."}},
        {"one column", {2, 0, 3, 4}, {"..P....", "..P....", "..P....", "..P....", "......."}},
        // The pen's closed path through four coinciding corners has no length.
        {"single pixel", {2, 2, 3, 3}, {".......", ".......", ".......", ".......", "......."}},
        {"single pixel swapped", {3, 3, 2, 2}, {".......", ".......", ".......", ".......", "......."}},
        {"one by two", {4, 1, 5, 3}, {".......", "....P..", "....P..", ".......", "......."}},
        {"two by one", {4, 1, 6, 2}, {".......", "....PP.", ".......", ".......", "......."}},
        {"two rows", {0, 3, 3, 5}, {".......", ".......", ".......", "PPP....", "PPP...."}},
        {"zero width", {3, 0, 3, 5}, {".......", ".......", ".......", ".......", "......."}},
        {"zero height", {0, 2, 7, 2}, {".......", ".......", ".......", ".......", "......."}},
        {"clipped top left", {-3, -2, 4, 3}, {"BBBP...", "BBBP...", "PPPP...", ".......", "......."}},
        {"clipped bottom right", {4, 2, 9, 8}, {".......", ".......", "....PPP", "....PBB", "....PBB"}},
        {"whole plane", {kMin, kMin, kMax, kMax}, {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        {"whole plane swapped", {kMax, kMax, kMin, kMin}, {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        {"endless band", {kMin, 1, kMax, 4}, {".......", "PPPPPPP", "BBBBBBB", "PPPPPPP", "......."}},
        {"endless column", {5, kMin, 6, kMax}, {".....P.", ".....P.", ".....P.", ".....P.", ".....P."}},
        {"far away", {kMin, kMin, -1, -1}, {".......", ".......", ".......", ".......", "......."}},
        {"far right", {7, kMin, kMax, kMax}, {".......", ".......", ".......", ".......", "......."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas = makeCanvas(7, 5);
        // A position other than the default, so that the last check can tell an unmoved pen from
        // one reset to (0, 0) or left at a corner of the box.
        canvas.moveTo(3, 2);
        canvas.rectangle(c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(picture(canvas), joinRows(c.expected));
        EXPECT_EQ(canvas.penPos(), (Point{3, 2}));
    }
}

TEST(RasterCanvas, SixBySixEllipseIsARoundDot)
{
    RasterCanvas canvas = makeCanvas(500, 210);
    canvas.ellipse(488, 201, 494, 207);
    // Columns 486..495, rows 199..208. The curve is a circle of radius 2.5
    // through the centres of the border pixels: it misses the box's corners
    // and, at 45 degrees, passes between pixels, where the walk keeps the
    // inner pixel.
    const std::vector<std::string> expected = {
        "..........", "..........",
        "....PP....",
        "...PBBP...", "..PBBBBP..", "..PBBBBP..", "...PBBP...",
        "....PP....",
        "..........", "..........",
    };
    EXPECT_EQ(picture(canvas, 486, 199, 10, 10), joinRows(expected));
    EXPECT_EQ(nonWhitePixels(canvas).size(), 24u);
}

TEST(RasterCanvas, SmallEllipsesAsGdiDrawsThem)
{
    // Windows GDI's pictures (Wine's DIB engine): the curve through the
    // border pixels' centres, one pen pixel a column where it is flat and
    // one a row where it is steep.
    struct Case {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"circle of radius 1 misses the corners", 3, 3, {".P.", "PBP", ".P."}},
        {"four by four", 4, 4, {".PP.", "PBBP", "PBBP", ".PP."}},
        {"five by five", 5, 5, {".PPP.", "PBBBP", "PBBBP", "PBBBP", ".PPP."}},
        // At (±1, 1) from the tip the curve is nearer the top row, but the
        // step to the next row is diagonal: no corner pixel.
        {"tip keeps one pixel", 5, 7, {"..P..", ".PBP.", "PBBBP", "PBBBP", "PBBBP", ".PBP.", "..P.."}},
        {"side keeps one pixel", 7, 5, {"..PPP..", "PPBBBPP", "PBBBBBP", "PPBBBPP", "..PPP.."}},
        {"four by six", 4, 6, {".PP.", "PBBP", "PBBP", "PBBP", "PBBP", ".PP."}},
        {"eight by three", 8, 3, {"..PPPP..", "PPBBBBPP", "..PPPP.."}},
        // The pixel at 45 degrees is the nearest of its row and its column.
        {"nine by nine", 9, 9,
         {"...PPP...", ".PPBBBPP.", ".PBBBBBP.", "PBBBBBBBP", "PBBBBBBBP", "PBBBBBBBP", ".PBBBBBP.", ".PPBBBPP.",
          "...PPP..."}},
        // Column 8 of 10 would be a corner above row 3's pixel.
        {"eleven by eight", 11, 8,
         {"...PPPPP...", "..PBBBBBP..", ".PBBBBBBBP.", "PBBBBBBBBBP", "PBBBBBBBBBP", ".PBBBBBBBP.", "..PBBBBBP..",
          "...PPPPP..."}},
        // Equal |F| on both sides of the curve: a row takes the inner pixel,
        // a column the outer one.
        {"ten by nineteen", 10, 19,
         {"....PP....", "...PBBP...", "..PBBBBP..", ".PBBBBBBP.", ".PBBBBBBP.", ".PBBBBBBP.", "PBBBBBBBBP",
          "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", ".PBBBBBBP.",
          ".PBBBBBBP.", ".PBBBBBBP.", "..PBBBBP..", "...PBBP...", "....PP...."}},
        {"nineteen by ten", 19, 10,
         {".....PPPPPPPPP.....", "...PPBBBBBBBBBPP...", "..PBBBBBBBBBBBBBP..", ".PBBBBBBBBBBBBBBBP.",
          "PBBBBBBBBBBBBBBBBBP", "PBBBBBBBBBBBBBBBBBP", ".PBBBBBBBBBBBBBBBP.", "..PBBBBBBBBBBBBBP..",
          "...PPBBBBBBBBBPP...", ".....PPPPPPPPP....."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas = makeCanvas(c.width + 2, c.height + 2);
        canvas.ellipse(1, 1, 1 + c.width, 1 + c.height);
        EXPECT_EQ(picture(canvas, 1, 1, c.width, c.height), joinRows(c.expected));
        EXPECT_EQ(picture(canvas, 0, 0, c.width + 2, 1), std::string(static_cast<std::size_t>(c.width) + 2, '.') + '\n');
        // Drawn upside down (corners swapped), the same pixels.
        RasterCanvas swapped = makeCanvas(c.width + 2, c.height + 2);
        swapped.ellipse(1 + c.width, 1 + c.height, 1, 1);
        EXPECT_EQ(picture(swapped), picture(canvas));
    }
}

TEST(RasterCanvas, EllipseShapesAndExtremeBoxes)
{
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> expected;  // 7 x 8 surface
    };
    const std::vector<Case> cases = {
        {"single pixel", {1, 1, 2, 2}, {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"two by two", {0, 0, 2, 2}, {"PP.....", "PP.....", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"three by three", {0, 0, 3, 3}, {".P.....", "PBP....", ".P.....", ".......", ".......", ".......", ".......", "......."}},
        {"five by three", {1, 2, 6, 5}, {".......", ".......", "..PPP..", ".PBBBP.", "..PPP..", ".......", ".......", "......."}},
        {"four by one", {3, 7, 7, 8}, {".......", ".......", ".......", ".......", ".......", ".......", ".......", "...PPPP"}},
        // The curve runs down the centres of both columns: the whole box.
        {"two wide", {2, 0, 4, 8}, {"..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP..."}},
        {"two high", {1, 3, 6, 5}, {".......", ".......", ".......", ".PPPPP.", ".PPPPP.", ".......", ".......", "......."}},
        {"tall corners swapped", {6, 8, 1, -1},
         {"..PBP..", ".PBBBP.", ".PBBBP.", ".PBBBP.", ".PBBBP.", ".PBBBP.", "..PBP..", "...P..."}},
        {"whole plane", {kMin, kMin, kMax, kMax},
         {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        // Rows -5..4 of a band 2^32 - 1 wide: the visible columns are near its
        // centre, so only the last row (nothing below it) is outline.
        {"endless flat band", {kMin, -5, kMax, 5},
         {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "PPPPPPP", ".......", ".......", "......."}},
        {"endless band far below", {kMin, 1000, kMax, 1010},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"endless column far right", {1000, kMin, 1001, kMax},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"zero width", {3, 0, 3, 8}, {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        // The middle of a column 2^32 - 1 rows tall: pen, brush, pen.
        {"endless three-wide column", {2, kMin, 5, kMax},
         {"..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP.."}},
        // The top tip of an ellipse 2^32 - 7 wide: its top row runs far to
        // both sides.
        {"tip of an endless ellipse", {kMin, 3, kMax - 6, kMax},
         {".......", ".......", ".......", "PPPPPPP", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        // The corner of a box 2^31 across: the curve passes far inside it.
        {"corner of an endless box", {-10, -10, kMax, kMax},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas = makeCanvas(7, 8);
        canvas.moveTo(4, 4);
        canvas.ellipse(c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(picture(canvas), joinRows(c.expected));
        EXPECT_EQ(canvas.penPos(), (Point{4, 4}));
    }
}

TEST(RasterCanvas, EllipseMatchesThePixelByPixelReference)
{
    const std::vector<Box> boxes = {
        {0, 0, 12, 10},  {1, 1, 13, 8},   {2, 0, 5, 10},   {0, 3, 16, 6},    {3, 2, 10, 11},   {-7, -5, 9, 7},
        {6, 4, 25, 19},  {10, 9, 1, 0},   {-30, 2, 40, 9}, {4, -20, 11, 30}, {-2, -3, 18, 14}, {0, 0, 16, 12},
        {5, 5, 6, 12},   {1, 1, 15, 2},   {7, 1, 8, 2},    {-100, -90, 101, 95}, {3, 2, 6, 11},  {2, 1, 6, 12},
        {0, 4, 16, 7},   {1, 9, 15, 11},  {-3, -4, 19, 16},
        // Radius 1.2e9 around (c, c), c = -848528131 ~ 6 - 1.2e9 / sqrt(2): the
        // boundary crosses the surface near (7, 7) at 45 degrees.
        {-2048528131, -2048528131, 351471869, 351471869},
        // Tips of ellipses half a billion to two billion pixels long.
        {-99992, 2, 100008, kMax},
        {2, -99994, kMax, 100006},
        {kMin, -1000000000, 10, 1000000000},
        {kMax, 1500000000, 9, -1500000000},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.left << "," << box.top << "," << box.right << "," << box.bottom);
        RasterCanvas canvas = makeCanvas(16, 12);
        canvas.ellipse(box.left, box.top, box.right, box.bottom);
        EXPECT_EQ(picture(canvas), referenceEllipse(box.left, box.top, box.right, box.bottom, 16, 12));
    }

    // Every box up to 40 x 40, whole and with its top left quarter cut off
    // by the surface's corner.
    for (std::int32_t w = 0; w <= 40; ++w) {
        for (std::int32_t h = 0; h <= 40; ++h) {
            for (const std::int32_t at : {1, -w / 2}) {
                RasterCanvas canvas = makeCanvas(44, 44);
                canvas.ellipse(at, at + 1, at + w, at + 1 + h);
                if (picture(canvas) != referenceEllipse(at, at + 1, at + w, at + 1 + h, 44, 44)) {
                    ADD_FAILURE() << w << "x" << h << " at " << at;
                }
            }
        }
    }
}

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
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y << ")");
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
        {{0, 0}, {6, 3}}, {{0, 3}, {6, 0}}, {{1, 0}, {4, 6}}, {{5, 1}, {1, 7}},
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
        {{-10, -5}, {50, 25}},  {{50, 25}, {-10, -5}}, {{-7, 40}, {45, -3}},  {{20, -100}, {23, 100}},
        {{-1, 0}, {40, 29}},    {{39, 29}, {-1, -1}},  {{0, 30}, {40, 0}},    {{-3000, 14}, {3000, 15}},
        {{-50, -49}, {50, 51}}, {{39, -2}, {39, 31}},  {{40, 0}, {40, 29}},   {{-2999, 2999}, {2999, -2999}},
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
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y << ")");
        RasterCanvas canvas = makeCanvas(width, height);
        canvas.moveTo(c.from.x, c.from.y);
        canvas.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(nonWhitePixels(canvas), c.expected);
        EXPECT_EQ(canvas.penPos(), c.to);
    }
}

TEST(RasterCanvas, PenBrushAndPositionPersistAcrossCalls)
{
    RasterCanvas canvas(8, 8);
    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);

    // A polyline continues from where the previous lineTo ended; the shared
    // corner is drawn by the second segment.
    canvas.moveTo(1, 1);
    canvas.lineTo(5, 1);
    canvas.ellipse(0, 4, 3, 7);
    canvas.rectangle(5, 5, 8, 8);
    canvas.lineTo(5, 4);
    EXPECT_EQ(canvas.penPos(), (Point{5, 4}));
    EXPECT_EQ(canvas.penColor(), clRed);
    EXPECT_EQ(canvas.brushColor(), clBlue);
    const std::vector<std::string> expected = {
        "........", ".PPPPP..", ".....P..", ".....P..",
        ".P......", "PBP..PPP", ".P...PBP", ".....PPP",
    };
    EXPECT_EQ(picture(canvas), joinRows(expected));

    // Over the ellipse's top pixel, short of the end point.
    canvas.setPenColor(clBlack);
    canvas.lineTo(0, 4);
    EXPECT_EQ(canvas.pixel(5, 4), clBlack);
    EXPECT_EQ(canvas.pixel(1, 4), clBlack);
    EXPECT_EQ(canvas.pixel(0, 4), clWhite);
    EXPECT_EQ(canvas.penPos(), (Point{0, 4}));
}
