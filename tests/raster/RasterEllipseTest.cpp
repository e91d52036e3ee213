#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RasterCanvas.h"
#include "RasterPicture.h"

using mirror::Point;
using mirror::RasterCanvas;
using namespace rastertest;

namespace {

__extension__ typedef __int128 Int128;

// The ellipse read pixel by pixel from the rules of the pen's walk, for boxes
// with 2(α + 3)²(β + 3)² < 2^127, where every conic value fits. In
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
    const auto rowPixel = [&](Int128 x, Int128 y) {
        return (x <= 1 || f(x, y) < f(x - 2, y)) && f(x, y) <= f(x + 2, y);
    };
    const auto columnPixel = [&](Int128 x, Int128 y) {
        return (y <= 1 || f(x, y) <= f(x, y - 2)) && f(x, y) < f(x, y + 2);
    };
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

}  // namespace

TEST(RasterCanvas, SixBySixEllipseIsARoundDot)
{
    RasterCanvas canvas = makeCanvas(500, 210);
    canvas.ellipse(488, 201, 494, 207);
    // Columns 486..495, rows 199..208. The curve is a circle of radius 2.5
    // through the centres of the border pixels: it misses the box's corners
    // and, at 45 degrees, passes between pixels, where the walk keeps the
    // inner pixel.
    const std::vector<std::string> expected = {
        "..........", "..........", "....PP....", "...PBBP...", "..PBBBBP..",
        "..PBBBBP..", "...PBBP...", "....PP....", "..........", "..........",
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
        {"nine by nine",
         9,
         9,
         {"...PPP...", ".PPBBBPP.", ".PBBBBBP.", "PBBBBBBBP", "PBBBBBBBP", "PBBBBBBBP", ".PBBBBBP.", ".PPBBBPP.",
          "...PPP..."}},
        // Column 8 of 10 would be a corner above row 3's pixel.
        {"eleven by eight",
         11,
         8,
         {"...PPPPP...", "..PBBBBBP..", ".PBBBBBBBP.", "PBBBBBBBBBP", "PBBBBBBBBBP", ".PBBBBBBBP.", "..PBBBBBP..",
          "...PPPPP..."}},
        // Equal |F| on both sides of the curve: a row takes the inner pixel,
        // a column the outer one.
        {"ten by nineteen",
         10,
         19,
         {"....PP....", "...PBBP...", "..PBBBBP..", ".PBBBBBBP.", ".PBBBBBBP.", ".PBBBBBBP.", "PBBBBBBBBP",
          "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", "PBBBBBBBBP", ".PBBBBBBP.",
          ".PBBBBBBP.", ".PBBBBBBP.", "..PBBBBP..", "...PBBP...", "....PP...."}},
        {"nineteen by ten",
         19,
         10,
         {".....PPPPPPPPP.....", "...PPBBBBBBBBBPP...", "..PBBBBBBBBBBBBBP..", ".PBBBBBBBBBBBBBBBP.",
          "PBBBBBBBBBBBBBBBBBP", "PBBBBBBBBBBBBBBBBBP", ".PBBBBBBBBBBBBBBBP.", "..PBBBBBBBBBBBBBP..",
          "...PPBBBBBBBBBPP...", ".....PPPPPPPPP....."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas = makeCanvas(c.width + 2, c.height + 2);
        canvas.ellipse(1, 1, 1 + c.width, 1 + c.height);
        EXPECT_EQ(picture(canvas, 1, 1, c.width, c.height), joinRows(c.expected));
        EXPECT_EQ(picture(canvas, 0, 0, c.width + 2, 1),
                  std::string(static_cast<std::size_t>(c.width) + 2, '.') + '\n');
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
        {"single pixel",
         {1, 1, 2, 2},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"two by two",
         {0, 0, 2, 2},
         {"PP.....", "PP.....", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"three by three",
         {0, 0, 3, 3},
         {".P.....", "PBP....", ".P.....", ".......", ".......", ".......", ".......", "......."}},
        {"five by three",
         {1, 2, 6, 5},
         {".......", ".......", "..PPP..", ".PBBBP.", "..PPP..", ".......", ".......", "......."}},
        {"four by one",
         {3, 7, 7, 8},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "...PPPP"}},
        // The curve runs down the centres of both columns: the whole box.
        {"two wide",
         {2, 0, 4, 8},
         {"..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP...", "..PP..."}},
        {"two high",
         {1, 3, 6, 5},
         {".......", ".......", ".......", ".PPPPP.", ".PPPPP.", ".......", ".......", "......."}},
        {"one wide",
         {5, 1, 6, 7},
         {".......", ".....P.", ".....P.", ".....P.", ".....P.", ".....P.", ".....P.", "......."}},
        {"tall corners swapped",
         {6, 8, 1, -1},
         {"..PBP..", ".PBBBP.", ".PBBBP.", ".PBBBP.", ".PBBBP.", ".PBBBP.", "..PBP..", "...P..."}},
        {"whole plane",
         {kMin, kMin, kMax, kMax},
         {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        // Rows -5..4 of a band 2^32 - 1 wide: the visible columns are near its
        // centre, so only the last row (nothing below it) is outline.
        {"endless flat band",
         {kMin, -5, kMax, 5},
         {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "PPPPPPP", ".......", ".......", "......."}},
        {"endless band far below",
         {kMin, 1000, kMax, 1010},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"endless column far right",
         {1000, kMin, 1001, kMax},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"zero width",
         {3, 0, 3, 8},
         {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        // The middle of a column 2^32 - 1 rows tall: pen, brush, pen.
        {"endless three-wide column",
         {2, kMin, 5, kMax},
         {"..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP..", "..PBP.."}},
        // The top tip of an ellipse 2^32 - 7 wide: its top row runs far to
        // both sides.
        {"tip of an endless ellipse",
         {kMin, 3, kMax - 6, kMax},
         {".......", ".......", ".......", "PPPPPPP", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        // The corner of a box 2^31 across: the curve passes far inside it.
        {"corner of an endless box",
         {-10, -10, kMax, kMax},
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
        {0, 0, 12, 10},
        {1, 1, 13, 8},
        {2, 0, 5, 10},
        {0, 3, 16, 6},
        {3, 2, 10, 11},
        {-7, -5, 9, 7},
        {6, 4, 25, 19},
        {10, 9, 1, 0},
        {-30, 2, 40, 9},
        {4, -20, 11, 30},
        {-2, -3, 18, 14},
        {0, 0, 16, 12},
        {5, 5, 6, 12},
        {1, 1, 15, 2},
        {7, 1, 8, 2},
        {-100, -90, 101, 95},
        {3, 2, 6, 11},
        {2, 1, 6, 12},
        {0, 4, 16, 7},
        {1, 9, 15, 11},
        {-3, -4, 19, 16},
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

    // Random boxes from 3 to 2^31 pixels across (log-uniform) whose curve
    // passes through the surface's middle at a random angle.
    std::mt19937_64 random(4242);
    std::uniform_real_distribution<double> logExtent(std::log(3.0), std::log(2147483648.0));
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    int curvesInView = 0;
    for (int n = 0; n < 400; ++n) {
        const auto w = static_cast<std::int64_t>(std::exp(logExtent(random)));
        const auto h = static_cast<std::int64_t>(std::exp(logExtent(random)));
        const double theta = angle(random);
        const std::int64_t l = std::llround(8.0 - static_cast<double>(w - 1) / 2 * (1 + std::cos(theta)));
        const std::int64_t t = std::llround(6.0 - static_cast<double>(h - 1) / 2 * (1 + std::sin(theta)));
        const Box box{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(l + w),
                      static_cast<std::int32_t>(t + h)};
        RasterCanvas canvas = makeCanvas(16, 12);
        canvas.ellipse(box.left, box.top, box.right, box.bottom);
        const std::string expected = referenceEllipse(box.left, box.top, box.right, box.bottom, 16, 12);
        if (picture(canvas) != expected) {
            ADD_FAILURE() << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        }
        curvesInView += expected.find('P') != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(curvesInView, 390);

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
